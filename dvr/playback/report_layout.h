// The layout of a printed event report, as plain arithmetic on device units: how many rows a
// page holds under the header block and the row of column titles and above the footer, how
// many pages the rows take, where each column starts when the table is stretched to the
// printable width; and the texts of the print job's progress.
#pragma once

#include <string>
#include <vector>

namespace dvr {

struct ReportMetrics {
    int printableWidth = 0;
    int printableHeight = 0;
    int headerHeight = 0;  // the header block: the taller of the header text and page number
    int footerHeight = 0;
    int bodyLine = 0;               // the body font's line height (with its 4 units of room)
    std::vector<int> columnWidths;  // as the list shows them
    int rows = 0;
};

struct ReportLayout {
    bool fits = false;  // at least one row fits a page
    int rowsPerPage = 0;
    int pages = 0;
    int rowHeight = 0;                 // a body line and one unit for the rule
    int titleTop = 0;                  // the column titles, from the printable top
    int rowsTop = 0;                   // the first row
    std::vector<int> columnPositions;  // count + 1 offsets from the printable left
    // Each row's lines (one row never takes more than a page) and the first row of each page,
    // the row count behind the last.
    std::vector<int> rowLines;
    std::vector<int> pageStarts;
};

// rowLines: the lines of text each row needs when its cells wrap; a row left out needs one.
ReportLayout LayoutReport(const ReportMetrics& metrics, const std::vector<int>& rowLines = {});

// The table stretched to the printable width: count + 1 offsets from the printable left.
std::vector<int> ColumnPositions(const std::vector<int>& widths, int printableWidth);

// The rows (0-based, end exclusive) of a page (1-based). The last page's grid runs on below
// its rows with empty ruled one-line rows, so it is as long as a full page.
struct PageRows {
    int first = 0;
    int end = 0;
    int emptyRows = 0;
};
PageRows RowsOfPage(const ReportLayout& layout, int page);

// The lines a row takes on paper.
int LinesOfRow(const ReportLayout& layout, int row);

// The user's page-number text with its first "%d" replaced by the page and its second by the
// page count; nothing else in it is interpreted.
std::string FormatPageNumber(const std::string& format, int page, int pages);

// Pages in the order they are printed: a range typed backwards prints backwards; both ends are
// kept within minPage..maxPage.
std::vector<int> PageOrder(int first, int last, int minPage, int maxPage);

// The estimate of the time left: "%d minuti, %d secondi" from 61 seconds, "%d secondi" below
// (or "??" when it is 0) when the job has more than one page, nothing for a single page.
std::string TimeLeftText(int pageCount, int pagesDone, int msPerPage);

}  // namespace dvr
