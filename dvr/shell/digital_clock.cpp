/*
 * Draws a text as seven-segment glyphs. At the first paint, ClockMetricsForHeight sizes the
 * strokes from the widget's height. ClockCellPositions then places each character's cell, and
 * GlyphLines turns each character into strokes through GlyphMask and SegmentLine. SetTime formats
 * a time into the text with strftime and records a stamp, while the colour setters store colours
 * and ask for a repaint.
 */
#include "dvr/shell/digital_clock.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <cstdio>

#include "dvr/shell/colour_label.h"
#include "dvr/shell/ui_colour.h"

namespace dvr {

namespace {
// The seven segment bits in mask order; 0x01 is not a segment, and every mask GlyphMask returns
// has it clear.
constexpr unsigned kSegmentBits[] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02};
}  // namespace

ClockMetrics ClockMetricsForHeight(int height) {
    ClockMetrics m;
    // Truncated, never below 1: a height of 30 gives t = 1 (from 1.8) and w = 10 (from 10.5).
    m.t = std::max(1, static_cast<int>(height * 0.06));
    m.w = std::max(1, static_cast<int>(height * 0.35));
    return m;
}

// For example, '7' is 0xE0: top 0x80 plus upper right 0x40 plus lower right 0x20.
unsigned GlyphMask(char c) {
    switch (c) {
        case '0':
            return 0xFC;
        case '1':
            return 0x60;
        case '2':
            return 0xDA;
        case '3':
            return 0xF2;
        case '4':
            return 0x66;
        case '5':
            return 0xB6;
        case '6':
            return 0xBE;
        case '7':
            return 0xE0;
        case '8':
            return 0xFE;
        case '9':
            return 0xF6;
        case '-':
            return 0x02;
        default:
            return 0;
    }
}

// A colon's cell starts t + w after the previous cell, the character after a colon starts w + 1
// after it, and any other character starts w + 4t after it. With t = 1 and w = 10, "12:3" gives
// cells 0, 14, 25, 36.
std::vector<int> ClockCellPositions(const std::string& text, ClockMetrics m) {
    std::vector<int> cells;
    int x = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0) {
            if (text[i] == ':') {
                x += m.t + m.w;
            } else if (text[i - 1] == ':') {
                x += m.w + 1;
            } else {
                x += m.w + 4 * m.t;
            }
        }
        cells.push_back(x);
    }
    return cells;
}

// Horizontal strokes run from x + 2t to x + w, and vertical ones sit at x + t or x + w + t. The
// upper and lower halves are split around the middle stroke at y = w + 3t. Any other bit gives a
// null line.
QLine SegmentLine(unsigned bit, int x, ClockMetrics m) {
    const int t = m.t;
    const int w = m.w;
    switch (bit) {
        case 0x80:
            return QLine(x + 2 * t, t, x + w, t);
        case 0x40:
            return QLine(x + w + t, 2 * t, x + w + t, w + 2 * t);
        case 0x20:
            return QLine(x + w + t, w + 4 * t, x + w + t, 2 * w + 3 * t);
        case 0x10:
            return QLine(x + 2 * t, 2 * w + 4 * t, x + w, 2 * w + 4 * t);
        case 0x08:
            return QLine(x + t, w + 4 * t, x + t, 2 * w + 3 * t);
        case 0x04:
            return QLine(x + t, 2 * t, x + t, w + 2 * t);
        case 0x02:
            return QLine(x + 2 * t, w + 3 * t, x + w, w + 3 * t);
        default:
            return QLine();
    }
}

// '.' and ':' have mask 0, so they get their own short dashes here; a character the clock cannot
// show yields no lines.
std::vector<QLine> GlyphLines(char c, int x, ClockMetrics m) {
    const int t = m.t;
    const int w = m.w;
    if (c == '.') {
        return {QLine(x + 2 * t, 2 * w + 4 * t, x + w / 2, 2 * w + 4 * t)};
    }
    if (c == ':') {
        return {QLine(x + 4 * t, w, x + w / 2 + 2 * t, w),
                QLine(x + 4 * t, 2 * w + t, x + w / 2 + 2 * t, 2 * w + t)};
    }
    std::vector<QLine> lines;
    const unsigned mask = GlyphMask(c);
    for (unsigned bit : kSegmentBits) {
        if (mask & bit) {
            lines.push_back(SegmentLine(bit, x, m));
        }
    }
    return lines;
}

// Integer division drops alpha and rounds down: the default lit (0, 255, 0) dims to (0, 85, 0).
QColor DimOf(const QColor& lit) {
    return QColor(lit.red() / 3, lit.green() / 3, lit.blue() / 3);
}

CDigitalClock::CDigitalClock(QWidget* parent) : QWidget(parent) {
    // paintEvent fills the whole rectangle itself, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CDigitalClock::SetSegmentColor(unsigned colorRef) {
    // The palette colour is read now; a later palette change is not followed.
    m_lit = colorRef == kSystemColour ? QApplication::palette().color(QPalette::ButtonText)
                                      : FromColorRef(colorRef);
    update();
}

void CDigitalClock::SetDimSegmentColor(unsigned colorRef) {
    // From here on DimSegmentColor returns this colour instead of deriving it from the lit one.
    m_dim = FromColorRef(colorRef);
    m_dimGiven = true;
    update();
}

void CDigitalClock::SetDrawDimSegments(bool on) {
    m_drawDim = on;
    update();
}

QColor CDigitalClock::DimSegmentColor() const {
    return m_dimGiven ? m_dim : DimOf(m_lit);
}

void CDigitalClock::SetTime(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    SetTime(format, local);
}

void CDigitalClock::SetTime(const char* format, const std::tm& now) {
    char text[64] = {};
    std::strftime(text, sizeof(text), format, &now);
    char stamp[40];
    // tm_mon counts from 0, hence + 1: 5 March 09:07:03 gives " [03/05 09:07:03]".
    std::snprintf(stamp, sizeof(stamp), " [%02d/%02d %02d:%02d:%02d]", now.tm_mon + 1, now.tm_mday,
                  now.tm_hour, now.tm_min, now.tm_sec);
    m_timeStamp = stamp;
    SetText(QString::fromLocal8Bit(text));
}

void CDigitalClock::SetText(const QString& text) {
    m_text = text;
    update();
}

void CDigitalClock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    // Computed once; later resizes keep the first metrics.
    if (!m_metricsReady) {
        m_metrics = ClockMetricsForHeight(height());
        m_metricsReady = true;
    }
    // Converted to UTF-8 bytes; a non-ASCII character becomes bytes with mask 0 and leaves its
    // cells empty.
    const std::string text = m_text.toStdString();
    const std::vector<int> cells = ClockCellPositions(text, m_metrics);
    const QPen dimPen(DimSegmentColor(), m_metrics.t, Qt::SolidLine, Qt::RoundCap);
    const QPen litPen(m_lit, m_metrics.t, Qt::SolidLine, Qt::RoundCap);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Colons draw only their lit dashes. Every other cell first gets all seven segments in the
        // dim pen (when enabled), then its lit strokes on top.
        if (c == ':') {
            painter.setPen(litPen);
        } else {
            if (m_drawDim) {
                painter.setPen(dimPen);
                for (unsigned bit : kSegmentBits) {
                    painter.drawLine(SegmentLine(bit, cells[i], m_metrics));
                }
            }
            painter.setPen(litPen);
        }
        for (const QLine& line : GlyphLines(c, cells[i], m_metrics)) {
            painter.drawLine(line);
        }
    }
}

}  // namespace dvr
