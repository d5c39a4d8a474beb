// The main window's clock: text drawn as seven-segment glyphs, lit segments over dim ones.
#pragma once

#include <QColor>
#include <QLine>
#include <QString>
#include <QWidget>
#include <ctime>
#include <string>
#include <vector>

namespace dvr {

// Segment thickness t and length w, both from the control's height.
struct ClockMetrics {
    int t = 1;
    int w = 1;
};
ClockMetrics ClockMetricsForHeight(int height);

// Bits: 0x80 top, 0x40 upper right, 0x20 lower right, 0x10 bottom, 0x08 lower left,
// 0x04 upper left, 0x02 middle. 0 for "." and ":" (they have glyphs of their own) and for
// characters the clock cannot show.
unsigned GlyphMask(char c);
// Left edge of each character's cell.
std::vector<int> ClockCellPositions(const std::string& text, ClockMetrics m);
// One segment (a single bit of the mask) of the cell at x.
QLine SegmentLine(unsigned bit, int x, ClockMetrics m);
// The strokes that light character c in the cell at x.
std::vector<QLine> GlyphLines(char c, int x, ClockMetrics m);
// The unlit colour when none was given: each component of the lit one divided by 3.
QColor DimOf(const QColor& lit);

class CDigitalClock : public QWidget {
    Q_OBJECT
public:
    explicit CDigitalClock(QWidget* parent = nullptr);

    // COLORREF 0xBBGGRR; kSystemColour (-1) for the lit colour means the button text colour.
    void SetSegmentColor(unsigned colorRef);
    void SetDimSegmentColor(unsigned colorRef);
    void SetDrawDimSegments(bool on);
    // The current local time in strftime's format; also renews the time stamp.
    void SetTime(const char* format);
    void SetTime(const char* format, const std::tm& now);
    void SetText(const QString& text);

    QString Text() const { return m_text; }
    // " [MM/DD hh:mm:ss]" of the last SetTime.
    std::string TimeStamp() const { return m_timeStamp; }
    QColor SegmentColor() const { return m_lit; }
    QColor DimSegmentColor() const;
    // Fixed at the first paint.
    ClockMetrics Metrics() const { return m_metrics; }
    bool MetricsReady() const { return m_metricsReady; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    std::string m_timeStamp;
    QColor m_background{0, 0, 0};
    QColor m_lit{0, 255, 0};
    QColor m_dim;
    bool m_dimGiven = false;
    bool m_drawDim = true;
    bool m_metricsReady = false;
    ClockMetrics m_metrics;
};

}  // namespace dvr
