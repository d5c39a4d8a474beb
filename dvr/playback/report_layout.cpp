#include "dvr/playback/report_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace dvr {

ReportLayout LayoutReport(const ReportMetrics& metrics) {
    ReportLayout layout;
    layout.rowHeight = metrics.bodyLine + 1;
    layout.titleTop = metrics.headerHeight;
    layout.rowsTop = metrics.headerHeight + metrics.bodyLine;
    const int left = metrics.printableHeight - layout.rowsTop - metrics.footerHeight;
    layout.rowsPerPage = layout.rowHeight > 0 ? left / layout.rowHeight - 1 : 0;
    layout.fits = layout.rowsPerPage >= 1 && metrics.printableWidth > 0;
    if (!layout.fits) {
        layout.rowsPerPage = 0;
        layout.pages = 0;
        return layout;
    }
    layout.pages = std::max(1, (metrics.rows + layout.rowsPerPage - 1) / layout.rowsPerPage);
    long long total = 0;
    for (int width : metrics.columnWidths) {
        total += std::max(0, width);
    }
    layout.columnPositions.push_back(0);
    long long sum = 0;
    for (int width : metrics.columnWidths) {
        sum += std::max(0, width);
        layout.columnPositions.push_back(total > 0 ? int(sum * metrics.printableWidth / total) : 0);
    }
    return layout;
}

PageRows RowsOfPage(const ReportLayout& layout, int page) {
    const int first = (page - 1) * layout.rowsPerPage;
    return {first, first + layout.rowsPerPage};
}

std::string FormatPageNumber(const std::string& format, int page, int pages) {
    std::string text;
    int replaced = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (replaced < 2 && format.compare(i, 2, "%d") == 0) {
            text += std::to_string(replaced == 0 ? page : pages);
            ++replaced;
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

std::vector<int> PageOrder(int first, int last, int minPage, int maxPage) {
    first = std::clamp(first, minPage, maxPage);
    last = std::clamp(last, minPage, maxPage);
    const int step = first > last ? -1 : 1;
    std::vector<int> pages;
    for (int page = first; page != last + step; page += step) {
        pages.push_back(page);
    }
    return pages;
}

std::string TimeLeftText(int pageCount, int pagesDone, int msPerPage) {
    const int seconds = int((long long)(pageCount - pagesDone + 1) * msPerPage / 1000);
    char text[64];
    if (seconds >= 61) {
        std::snprintf(text, sizeof text, "%d minuti, %d secondi", seconds / 60, seconds % 60);
        return text;
    }
    if (pageCount > 1) {
        if (seconds == 0) {
            return "??";
        }
        std::snprintf(text, sizeof text, "%d secondi", seconds);
        return text;
    }
    return {};
}

}  // namespace dvr
