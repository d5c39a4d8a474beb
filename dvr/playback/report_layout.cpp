/*
 * Turns report metrics into page geometry. LayoutReport sizes a row from the body line and counts
 * how many rows fit between the column titles and the footer. It then splits the rows into pages
 * by their wrapped line counts and stretches the column widths across the page with
 * ColumnPositions. RowsOfPage and LinesOfRow read the pageStarts and rowLines that LayoutReport
 * filled, and return defaults for pages or rows out of range. The remaining helpers build the
 * print job's texts and page order and keep no state.
 */
#include "dvr/playback/report_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace dvr {

std::vector<int> ColumnPositions(const std::vector<int>& widths, int printableWidth) {
    // Negative widths count as 0. The sums are long long so that sum * printableWidth cannot
    // overflow int.
    long long total = 0;
    for (int width : widths) {
        total += std::max(0, width);
    }
    std::vector<int> positions{0};
    long long sum = 0;
    for (int width : widths) {
        sum += std::max(0, width);
        // Each offset is the running share of the total. For example, widths {100, 50, 50} on an
        // 800-unit page give 0, 400, 600, 800; a zero total gives all zeros.
        positions.push_back(total > 0 ? int(sum * printableWidth / total) : 0);
    }
    return positions;
}

ReportLayout LayoutReport(const ReportMetrics& metrics, const std::vector<int>& rowLines) {
    ReportLayout layout;
    layout.rowHeight = metrics.bodyLine + 1;
    layout.titleTop = metrics.headerHeight;
    layout.rowsTop = metrics.headerHeight + metrics.bodyLine;
    const int left = metrics.printableHeight - layout.rowsTop - metrics.footerHeight;
    // For example, printableHeight 1000, headerHeight 100, bodyLine 20 and footerHeight 60 give
    // rowHeight 21, rowsTop 120 and left 820; 820 / 21 = 39, less one gives 38 rows.
    layout.rowsPerPage = layout.rowHeight > 0 ? left / layout.rowHeight - 1 : 0;
    layout.fits = layout.rowsPerPage >= 1 && metrics.printableWidth > 0;
    if (!layout.fits) {
        layout.rowsPerPage = 0;
        layout.pages = 0;
        return layout;
    }
    // A page holds rowsPerPage lines; a row that no longer fits the page in hand opens the next.
    layout.pageStarts.push_back(0);
    int used = 0;
    for (int row = 0; row < metrics.rows; ++row) {
        const int wanted = size_t(row) < rowLines.size() ? rowLines[size_t(row)] : 1;
        // A row never takes more than a whole page, so a page never starts with a row that does
        // not fit. For example, with 38 lines a page, rows of 20, 15 and 5 lines put the third row
        // on page 2 (35 + 5 > 38).
        const int lines = std::clamp(wanted, 1, layout.rowsPerPage);
        layout.rowLines.push_back(lines);
        if (used + lines > layout.rowsPerPage) {
            layout.pageStarts.push_back(row);
            used = 0;
        }
        used += lines;
    }
    // With zero rows, pageStarts is {0}, so there is still one page, and the sentinel makes it {0,
    // 0}.
    layout.pages = int(layout.pageStarts.size());
    layout.pageStarts.push_back(metrics.rows);
    layout.columnPositions = ColumnPositions(metrics.columnWidths, metrics.printableWidth);
    return layout;
}

int LinesOfRow(const ReportLayout& layout, int row) {
    return row >= 0 && size_t(row) < layout.rowLines.size() ? layout.rowLines[size_t(row)] : 1;
}

PageRows RowsOfPage(const ReportLayout& layout, int page) {
    // An out-of-range page gives an empty range with no filler rows.
    if (page < 1 || page > layout.pages) {
        return {};
    }
    PageRows rows{layout.pageStarts[size_t(page) - 1], layout.pageStarts[size_t(page)], 0};
    if (page == layout.pages) {
        int used = 0;
        for (int row = rows.first; row < rows.end; ++row) {
            used += LinesOfRow(layout, row);
        }
        // Only the last page gets filler rows, up to a full page of lines; zero rows give
        // rowsPerPage empty rows.
        rows.emptyRows = std::max(0, layout.rowsPerPage - used);
    }
    return rows;
}

std::string FormatPageNumber(const std::string& format, int page, int pages) {
    std::string text;
    int replaced = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        // Only the first two "%d" are replaced: "Page %d of %d" with 3 and 10 gives "Page 3 of
        // 10"; a third "%d" stays as written.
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
    // Equal ends give a single page; first 5 and last 2 give 5, 4, 3, 2.
    const int step = first > last ? -1 : 1;
    std::vector<int> pages;
    for (int page = first; page != last + step; page += step) {
        pages.push_back(page);
    }
    return pages;
}

std::string TimeLeftText(int pageCount, int pagesDone, int msPerPage) {
    // The page in hand counts as still to do. For example, 10 pages, 4 done and 15000 ms a page
    // give 7 * 15000 / 1000 = 105 s, shown as "1 minuti, 45 secondi". Exactly 60 s stays in
    // seconds.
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
