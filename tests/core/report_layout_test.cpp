// The printed report's layout and the print job's texts as plain functions.
#include "dvr/playback/report_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dvr::ReportMetrics;

TEST(ReportLayout, RowsPerPagePagesAndColumnScaling) {
    struct Case {
        const char* what;
        ReportMetrics metrics;
        int rowsPerPage;
        int pages;
        std::vector<int> positions;
    };
    // 1,000 units high, header 100, footer 50, body line 20 (+1 per row): 830 / 21 - 1 = 38.
    const ReportMetrics base{800, 1000, 100, 50, 20, {100, 200, 100}, 20};
    ReportMetrics fullPage = base;
    fullPage.rows = 38;
    ReportMetrics oneMore = base;
    oneMore.rows = 39;
    ReportMetrics none = base;
    none.rows = 0;
    ReportMetrics bare = base;
    bare.headerHeight = 0;  // no header text, no page number
    bare.rows = 120;
    ReportMetrics twenty = base;
    twenty.printableHeight = 100 + 20 + 50 + 21 * 21;  // exactly 20 rows
    const std::vector<Case> cases = {
        {"a quarter, a half and a quarter", base, 38, 1, {0, 200, 600, 800}},
        {"a full page is one page", fullPage, 38, 1, {0, 200, 600, 800}},
        {"one row more takes a second page", oneMore, 38, 2, {0, 200, 600, 800}},
        {"no rows still make a page", none, 38, 1, {0, 200, 600, 800}},
        {"no header block", bare, 43, 3, {0, 200, 600, 800}},
        {"twenty rows at twenty a page", twenty, 20, 1, {0, 200, 600, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const dvr::ReportLayout layout = dvr::LayoutReport(c.metrics);
        EXPECT_TRUE(layout.fits);
        EXPECT_EQ(layout.rowsPerPage, c.rowsPerPage);
        EXPECT_EQ(layout.pages, c.pages);
        EXPECT_EQ(layout.columnPositions, c.positions);
        EXPECT_EQ(layout.titleTop, c.metrics.headerHeight);
        EXPECT_EQ(layout.rowsTop, c.metrics.headerHeight + 20);
    }
    // Odd widths are truncated, never past the printable width.
    ReportMetrics odd = base;
    odd.printableWidth = 1001;
    odd.columnWidths = {135, 45, 165};
    EXPECT_EQ(dvr::LayoutReport(odd).columnPositions, (std::vector<int>{0, 391, 522, 1001}));
}

TEST(ReportLayout, FontsOrMarginsWithoutRoomForARowAreRefused) {
    const ReportMetrics cases[] = {
        {800, 200, 100, 50, 20, {100}, 5},    // room for no row after the titles
        {800, 1000, 100, 50, 500, {100}, 5},  // a huge body font
        {0, 1000, 100, 50, 20, {100}, 5},     // margins wider than the page
        {800, -20, 0, 0, 20, {100}, 5},
    };
    for (const ReportMetrics& metrics : cases) {
        const dvr::ReportLayout layout = dvr::LayoutReport(metrics);
        EXPECT_FALSE(layout.fits);
        EXPECT_EQ(layout.pages, 0);
    }
}

TEST(ReportLayout, TheLastPageRunsPastTheRowsWithEmptyCells) {
    const dvr::ReportLayout layout = dvr::LayoutReport({800, 1000, 100, 50, 20, {1}, 100});
    ASSERT_EQ(layout.pages, 3);
    const dvr::PageRows last = dvr::RowsOfPage(layout, 3);
    EXPECT_EQ(last.first, 76);
    EXPECT_EQ(last.end, 100);
    EXPECT_EQ(last.emptyRows, 14);  // rows 100-113 are empty ruled rows
}

// Rows whose texts wrap take as many lines as they need; one that no longer fits the page in
// hand opens the next, and none takes more than a page.
TEST(ReportLayout, WrappedRowsTakeTheirLinesAndOpenTheNextPageWhole) {
    const ReportMetrics metrics{800, 1000, 100, 50, 20, {1}, 5};
    const dvr::ReportLayout layout = dvr::LayoutReport(metrics, {30, 3, 5, 1, 99});
    ASSERT_EQ(layout.rowsPerPage, 38);
    ASSERT_EQ(layout.pages, 3);
    EXPECT_EQ(layout.rowLines, (std::vector<int>{30, 3, 5, 1, 38}));
    const dvr::PageRows first = dvr::RowsOfPage(layout, 1);
    EXPECT_EQ(std::make_pair(first.first, first.end), std::make_pair(0, 3));
    EXPECT_EQ(first.emptyRows, 0);
    const dvr::PageRows second = dvr::RowsOfPage(layout, 2);
    EXPECT_EQ(std::make_pair(second.first, second.end), std::make_pair(3, 4));
    const dvr::PageRows last = dvr::RowsOfPage(layout, 3);
    EXPECT_EQ(std::make_pair(last.first, last.end), std::make_pair(4, 5));
    EXPECT_EQ(last.emptyRows, 0);
}

TEST(ReportTexts, OnlyTheFirstTwoPageNumbersAreFilledIn) {
    const std::pair<const char*, const char*> cases[] = {
        {"Page %d of %d", "Page 2 of 3"},
        {"%d/%d/%d", "2/3/%d"},
        {"%s %n %x %%d", "%s %n %x %2"},
        {"%", "%"},
        {"", ""},
        {"Seite %d", "Seite 2"},
    };
    for (const auto& [format, text] : cases) {
        EXPECT_EQ(dvr::FormatPageNumber(format, 2, 3), text) << format;
    }
}

TEST(ReportTexts, PagesInTheirOrderAndTheTimeLeft) {
    EXPECT_EQ(dvr::PageOrder(5, 2, 1, 9), (std::vector<int>{5, 4, 3, 2}));
    EXPECT_EQ(dvr::PageOrder(0, 99, 1, 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(dvr::PageOrder(3, 3, 1, 4), (std::vector<int>{3}));
    struct Case {
        int pages;
        int done;
        int msPerPage;
        const char* text;
    };
    const Case cases[] = {
        {1, 1, 0, ""},  // one page: no estimate
        {1, 1, 90000, "1 minuti, 30 secondi"},
        {5, 1, 0, "??"},  // nothing measured yet
        {5, 2, 15000, "60 secondi"},
        {5, 1, 12200, "1 minuti, 1 secondi"},
        {5, 5, 3000, "3 secondi"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dvr::TimeLeftText(c.pages, c.done, c.msPerPage), c.text)
            << c.pages << " " << c.done << " " << c.msPerPage;
    }
}

}  // namespace
