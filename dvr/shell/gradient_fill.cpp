/*
 * CGradientFill keeps colours and equal stops. Bands splits the length with SplitByStops into one
 * stretch per pair of neighbouring colours and fills each stretch with BuildBands. Draw then lays
 * the bands as rows or columns of the rectangle.
 */
#include "dvr/shell/gradient_fill.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "dvr/shell/ui_colour.h"

namespace dvr {

std::vector<int> SplitByStops(int length, const std::vector<double>& stopPercents) {
    std::vector<int> ends;
    double sum = 0;
    for (size_t i = 0; i < stopPercents.size(); ++i) {
        sum += stopPercents[i];
        const bool last = i + 1 == stopPercents.size();
        // Running percentages, truncated and clamped: length 101 with stops 50 and 50 gives ends
        // 50 and 101.
        ends.push_back(last ? length
                            : std::clamp(static_cast<int>(length * sum * 0.01), 0, length));
    }
    return ends;
}

std::vector<GradientBand> BuildBands(const QColor& from, const QColor& to, int start, int length,
                                     int maxBands) {
    if (length <= 0) {
        return {};
    }
    const int dr = to.red() - from.red();
    const int dg = to.green() - from.green();
    const int db = to.blue() - from.blue();
    int count = std::max({std::abs(dr), std::abs(dg), std::abs(db)});
    // The largest component step, capped by maxBands and the pixel count and never below 1. Black
    // to (0, 0, 200) over 100 pixels gives 100 bands of one pixel each.
    count = std::max(1, std::min({count, maxBands, length}));
    std::vector<GradientBand> bands;
    bands.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Each band ends where the next begins, so the remainder of length / count is spread
        // over the bands instead of being left unpainted at the end.
        const int begin = static_cast<int>(static_cast<long long>(length) * i / count);
        // Length 10 over 3 bands gives begins 0, 3, 6 and ends 3, 6, 10, so the bands are 3, 3 and
        // 4 pixels long.
        const int end = static_cast<int>(static_cast<long long>(length) * (i + 1) / count);
        // Band i takes from + delta * i / count in integer steps, so band 0 is exactly `from`.
        const QColor colour(from.red() + dr * i / count, from.green() + dg * i / count,
                            from.blue() + db * i / count);
        bands.push_back({start + begin, end - begin, colour});
    }
    return bands;
}

void CGradientFill::SetColors(const std::vector<QColor>& colours) {
    m_colours = colours;
    m_stops.clear();
    if (colours.size() >= 2) {
        // Three colours give two stops of 50; fewer than two colours leave no stops.
        m_stops.assign(colours.size() - 1, 100.0 / static_cast<double>(colours.size() - 1));
    }
}

void CGradientFill::SetColorRefs(const std::vector<unsigned>& colorRefs) {
    std::vector<QColor> colours;
    for (unsigned c : colorRefs) {
        colours.push_back(FromColorRef(c));
    }
    SetColors(colours);
}

std::vector<GradientBand> CGradientFill::Bands(int length, int maxBands) const {
    std::vector<GradientBand> bands;
    // No length or no colours: no bands. One colour: a single band over the whole length.
    if (length <= 0 || m_colours.empty()) {
        return bands;
    }
    if (m_colours.size() == 1) {
        bands.push_back({0, length, m_colours[0]});
        return bands;
    }
    const std::vector<int> ends = SplitByStops(length, m_stops);
    int begin = 0;
    for (size_t i = 0; i < ends.size(); ++i) {
        // A stretch of zero length (neighbouring ends equal) makes BuildBands return nothing for
        // that pair.
        const auto part =
            BuildBands(m_colours[i], m_colours[i + 1], begin, ends[i] - begin, maxBands);
        bands.insert(bands.end(), part.begin(), part.end());
        begin = ends[i];
    }
    return bands;
}

void CGradientFill::Draw(QPainter& painter, const QRect& rect, Qt::Orientation orientation) const {
    const bool down = orientation == Qt::Vertical;
    for (const GradientBand& band : Bands(down ? rect.height() : rect.width())) {
        const QRect area =
            down ? QRect(rect.left(), rect.top() + band.start, rect.width(), band.length)
                 : QRect(rect.left() + band.start, rect.top(), band.length, rect.height());
        painter.fillRect(area, band.colour);
    }
}

}  // namespace dvr
