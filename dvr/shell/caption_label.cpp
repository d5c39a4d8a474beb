/*
 * Fits a caption to the label's width. ElideEnd and ElidePath take the measuring function as an
 * argument, so they are not tied to one font. Each returns the text unchanged when it fits, and
 * otherwise uses FitBeginning, a binary search for the longest prefix. The widget calls one of
 * them on every paint.
 */
#include "dvr/shell/caption_label.h"

#include <QApplication>
#include <QPainter>

namespace dvr {

namespace {
const QString kEllipsis = QStringLiteral("...");

// The longest beginning of text that fits together with suffix.
QString FitBeginning(const QString& text, const QString& suffix, int width,
                     const TextWidth& measure) {
    // Binary search on the prefix length: every length up to low fits with the suffix, and
    // rounding mid up keeps each step shrinking the range. If even the suffix alone is too wide,
    // the result is just the suffix, which is still wider than width.
    int low = 0;
    int high = text.size();
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (measure(text.left(mid) + suffix) <= width) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return text.left(low) + suffix;
}
}  // namespace

QString ElideEnd(const QString& text, int width, const TextWidth& measure) {
    if (measure(text) <= width) {
        return text;
    }
    return FitBeginning(text, kEllipsis, width, measure);
}

QString ElidePath(const QString& text, int width, const TextWidth& measure) {
    if (measure(text) <= width) {
        return text;
    }
    const qsizetype cut = std::max(text.lastIndexOf('/'), text.lastIndexOf('\\'));
    if (cut < 0) {
        return ElideEnd(text, width, measure);
    }
    // The last part keeps its separator, so "/data/rec/cam1.avi" can become "/data/r.../cam1.avi".
    const QString last = text.mid(cut);
    if (measure(kEllipsis + last) > width) {
        return ElideEnd(kEllipsis + last, width, measure);
    }
    return FitBeginning(text.left(cut), kEllipsis + last, width, measure);
}

CCaptionLabel::CCaptionLabel(int format, int ellipsisMode, QWidget* parent)
    : QWidget(parent), m_format(format), m_ellipsisMode(ellipsisMode) {}

void CCaptionLabel::SetText(const QString& text) {
    m_text = text;
    update();
}

QString CCaptionLabel::ShownText() const {
    const QFontMetrics metrics = fontMetrics();
    const TextWidth measure = [&metrics](const QString& s) { return metrics.horizontalAdvance(s); };
    return m_ellipsisMode > 0 ? ElidePath(m_text, width(), measure)
                              : ElideEnd(m_text, width(), measure);
}

void CCaptionLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QApplication::palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), m_format | Qt::TextSingleLine, ShownText());
}

}  // namespace dvr
