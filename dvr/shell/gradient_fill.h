// Fills a rectangle with colour bands that blend from one colour to the next. The length is
// split by stops; between two colours there are as many bands as the largest component step
// (bounded by a maximum and by the pixels), and the bands share out the division remainder so
// that every pixel is painted.
#pragma once

#include <QColor>
#include <QRect>
#include <vector>

class QPainter;

namespace dvr {

struct GradientBand {
    int start;  // pixels from the start of the fill
    int length;
    QColor colour;
};

// End position of each stop along length (stop widths in percent); the last one ends at
// length whatever the percentages add up to.
std::vector<int> SplitByStops(int length, const std::vector<double>& stopPercents);
// The bands from `from` to `to` over [start, start + length).
std::vector<GradientBand> BuildBands(const QColor& from, const QColor& to, int start, int length,
                                     int maxBands);

class CGradientFill {
public:
    static constexpr int kMaxBands = 256;

    virtual ~CGradientFill() = default;

    // N colours with N - 1 stops of equal width.
    void SetColors(const std::vector<QColor>& colours);
    // COLORREF 0xBBGGRR values.
    void SetColorRefs(const std::vector<unsigned>& colorRefs);
    const std::vector<QColor>& Colors() const { return m_colours; }
    const std::vector<double>& Stops() const { return m_stops; }

    // Every band over a length, in order.
    std::vector<GradientBand> Bands(int length, int maxBands = kMaxBands) const;
    // Bands run down the rectangle for Qt::Vertical, across it for Qt::Horizontal.
    virtual void Draw(QPainter& painter, const QRect& rect,
                      Qt::Orientation orientation = Qt::Vertical) const;

private:
    std::vector<QColor> m_colours;
    std::vector<double> m_stops;
};

}  // namespace dvr
