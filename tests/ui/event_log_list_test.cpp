// The event-log viewer's list as the user meets it: a long event read whole in its row's tip,
// every line kept through sorts by each column and through printing (PDF read back with
// pdftotext), and the list looked through while a search still runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dvr/core/control_ids.h"
#include "dvr/core/event_log.h"
#include "dvr/playback/ui/event_log_dlg.h"
#include "dvr/playback/ui/print_job_base.h"
#include "dvr/playback/ui/report_printer.h"
#include "platform/message_box.h"
#include "tests/support/ended_at_box.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_playback_host.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/support/test_support.h"
#include "tests/ui/report_pdf.h"

namespace dvr {
namespace {

namespace fs = std::filesystem;

std::string Line(int kind, int channel, int hour, int minute, int second, const std::string& text) {
    std::tm local{};
    local.tm_year = 126;
    local.tm_mon = 11;
    local.tm_mday = 9;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    return EventLogWriter::FormatLine(kind, channel, text, local) + "\r\n";
}

// A row as the list shows it: time, channel, event.
using Row = std::vector<std::string>;

std::vector<Row> ShownRows(const CEventLogDlg& viewer) {
    std::vector<Row> rows;
    for (int row = 0; row < viewer.Model().rowCount(); ++row) {
        rows.push_back({viewer.Model().Cell(row, 0).toStdString(),
                        viewer.Model().Cell(row, 1).toStdString(),
                        viewer.Model().Cell(row, 2).toStdString()});
    }
    return rows;
}

void ExpectSorted(const CEventLogDlg& viewer, int column, Qt::SortOrder order) {
    const std::vector<Row> shown = ShownRows(viewer);
    for (size_t row = 1; row < shown.size(); ++row) {
        const QString before = QString::fromStdString(shown[row - 1][size_t(column)]);
        const QString after = QString::fromStdString(shown[row][size_t(column)]);
        ASSERT_TRUE(order == Qt::AscendingOrder ? before <= after : before >= after)
            << row << ": " << shown[row - 1][size_t(column)] << " | " << shown[row][size_t(column)];
    }
}

void ClickHeading(QTableView& list, int column) {
    QHeaderView* header = list.horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &event);
    }
}

// A mouse click on a row in sight, as the user picks a line.
void ClickRow(QTableView& list, const QModelIndex& row) {
    const QPoint at = list.visualRect(row).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, list.viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &click);
    }
}

class EventLogList : public ::testing::Test, public testing_support::RecordedMessageBoxes {
protected:
    void SetUp() override {
        host.programFolder = folder.str() + "/";
        fs::create_directories(folder.path() / "LOG");
    }
    std::unique_ptr<CEventLogDlg> OpenViewer() {
        EventLogPrompts prompts;
        prompts.pickDate = [this](QWidget*, const std::string& today) {
            return pickedDate.empty() ? today : pickedDate;
        };
        auto viewer = std::make_unique<CEventLogDlg>(host, nullptr, prompts);
        viewer->setAttribute(Qt::WA_DeleteOnClose, false);
        viewer->show();
        return viewer;
    }

    testing_support::ScopedEnglishTexts texts;
    testing_support::TempDir folder;
    testing_support::FakePlaybackHost host;
    std::string pickedDate;
};

TEST_F(EventLogList, ALongEventReadsWholeInItsTipAndSortsAndPrintsKeepEveryLine) {
    const std::string longEvent =
        " ev07 Recording 20261209_0530_CH1.avi and 20261209_0545_CH1.avi of the front door "
        "camera could not be copied to the backup disk because it is full, so they were not "
        "deleted from the recording disk and stay in the list.";
    // Sources and kinds of every sort, one second written back (a clock set back).
    std::vector<Row> written;
    std::string day;
    for (int i = 0; i < 24; ++i) {
        const int channel = (i * 3) % 5;
        const int second = i == 15 ? 2 : i * 2;
        char marker[16];
        std::snprintf(marker, sizeof marker, " ev%02d", i);
        const std::string text =
            i == 7 ? longEvent : std::string(marker) + (i % 2 ? " Motion is detected" : " start");
        day += Line(2 + i % 11, channel, 5, 10, second, text);
        char time[32];
        std::snprintf(time, sizeof time, "2026-12-09 05:10:%02d", second);
        written.push_back({time, channel == 0 ? "SYS" : "CH" + std::to_string(channel), text});
    }
    testing_support::WriteFileBytes(folder.str() + "/LOG/20261209.dat", day);

    auto viewer = OpenViewer();
    QTableView& list = *viewer->List();
    static_cast<QAbstractButton*>(viewer->Control(IDC_LOG_SEARCH))->click();
    ASSERT_TRUE(testing_support::PumpUntil([&] { return viewer->SearchesFinished() > 0; }));
    std::vector<Row> shown = ShownRows(*viewer);
    ASSERT_EQ(shown.size(), written.size());
    EXPECT_EQ(shown[0][0], "2026-12-09 05:10:46");  // the newest first
    EXPECT_EQ(shown.back()[0], "2026-12-09 05:10:00");

    // The row of the long event cuts it; its tip holds it whole.
    const auto longRow = std::find_if(shown.begin(), shown.end(),
                                      [&](const Row& row) { return row[2] == longEvent; });
    ASSERT_NE(longRow, shown.end());
    const QModelIndex cell = list.model()->index(int(longRow - shown.begin()), 2);
    list.scrollTo(cell);
    QApplication::processEvents();
    EXPECT_GT(list.fontMetrics().horizontalAdvance(QString::fromStdString(longEvent)),
              list.visualRect(cell).width());
    for (int column : {0, 2}) {
        SCOPED_TRACE(column);
        QToolTip::hideText();
        const QRect place = list.visualRect(cell.siblingAtColumn(column));
        QHelpEvent hover(QEvent::ToolTip, place.center(),
                         list.viewport()->mapToGlobal(place.center()));
        QApplication::sendEvent(list.viewport(), &hover);
        ASSERT_TRUE(QToolTip::isVisible());
        QTextDocument tip;
        tip.setHtml(QToolTip::text());
        EXPECT_EQ(tip.toPlainText().toStdString(), longEvent);
    }
    QToolTip::hideText();

    // Each column's heading sorts by it, either way; every line stays, and so does the chosen
    // row on its line.
    list.selectRow(cell.row());
    std::vector<Row> sortedWritten = written;
    std::sort(sortedWritten.begin(), sortedWritten.end());
    for (int column : {1, 1, 2, 2, 0, 0}) {
        ClickHeading(list, column);
        const Qt::SortOrder order = list.horizontalHeader()->sortIndicatorOrder();
        SCOPED_TRACE(std::to_string(column) + (order == Qt::AscendingOrder ? " up" : " down"));
        EXPECT_EQ(list.horizontalHeader()->sortIndicatorSection(), column);
        ExpectSorted(*viewer, column, order);
        const QModelIndexList chosen = list.selectionModel()->selectedRows();
        ASSERT_EQ(chosen.size(), 1);
        EXPECT_EQ(viewer->Model().EventText(chosen[0].row()).toStdString(), longEvent);
        shown = ShownRows(*viewer);
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, sortedWritten);
    }

    // Printed as it stands, sorted by channel: every line, in the list's order.
    ClickHeading(list, 1);
    shown = ShownRows(*viewer);
    const std::string pdf = folder.file("events.pdf");
    CReportPrinter report;
    testing_support::PrepareReportToPdf(report, viewer.get(), &list, viewer->PrintTitle(), pdf);
    QPrinter printer(QPrinter::HighResolution);
    ASSERT_TRUE(report.Print(printer));
    const std::string printed = testing_support::PdfText(pdf);
    if (printed.empty()) {
        GTEST_SKIP() << "pdftotext is not installed (poppler-utils)";
    }
    size_t last = 0;
    for (const Row& row : shown) {
        const std::string marker = row[2].substr(1, 4) + " ";  // "ev07 "
        SCOPED_TRACE(marker);
        const size_t at = printed.find(marker);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(printed.find(marker, at + 1), std::string::npos);
        EXPECT_GT(at, last);
        last = at;
    }
}

// The search's thread can be done while the lines it found still wait for the window: until
// the last of them is listed, Print and Exit refuse as during the search. A window closed
// then searches anew when shown again.
TEST_F(EventLogList, PrintAndExitWaitForTheLastLinesFoundToBeListed) {
    std::string day;
    for (int i = 0; i < 2000; ++i) {
        day += Line(2, 1 + i % 4, i / 3600, i / 60 % 60, i % 60, " line " + std::to_string(i));
    }
    testing_support::WriteFileBytes(folder.str() + "/LOG/20261209.dat", day);
    std::vector<int> printedRows;
    EventLogPrompts prompts;
    prompts.pickDate = [](QWidget*, const std::string& today) { return today; };
    prompts.print = [&](QWidget*, QAbstractItemView* list, const std::string&) {
        printedRows.push_back(list->model()->rowCount());
    };
    CEventLogDlg viewer(host, nullptr, prompts);
    viewer.setAttribute(Qt::WA_DeleteOnClose, false);
    viewer.show();
    const auto click = [&](int id) { static_cast<QAbstractButton*>(viewer.Control(id))->click(); };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        click(IDC_LOG_SEARCH);
        // No events handled meanwhile: the lines found stay queued for the window. Reading one
        // day takes milliseconds; the wait is generous for slow (sanitised) builds.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        click(IDC_LOG_PRINT);
        EXPECT_TRUE(printedRows.empty());
        EXPECT_TRUE(boxes.empty());  // not "not found"
        if (round == 0) {
            click(IDC_LOG_EXIT);
            EXPECT_TRUE(viewer.isVisible());
            ASSERT_EQ(boxes.size(), 1u);  // "stop the search first"
            viewer.close();
            boxes.clear();
            viewer.show();
        }
    }
    ASSERT_TRUE(testing_support::PumpUntil([&] { return viewer.SearchesFinished() > 0; }));
    click(IDC_LOG_PRINT);
    EXPECT_EQ(printedRows, std::vector<int>{2000});
    EXPECT_TRUE(boxes.empty());
}

// A day file that a crash left ending in 64 MiB of zero bytes without a line end: its lines and
// the next day's are listed, and reading it takes no more memory than any other day.
TEST_F(EventLogList, ADayEndingInACrashsZeroBytesListsItsLinesInLittleMemory) {
    std::string day;
    for (int i = 0; i < 2000; ++i) {
        day += Line(2, 1 + i % 4, i / 3600, i / 60 % 60, i % 60, " line " + std::to_string(i));
    }
    testing_support::WriteFileBytes(folder.str() + "/LOG/20261208.dat",
                                    day + std::string(size_t(64) << 20, '\0'));
    testing_support::WriteFileBytes(folder.str() + "/LOG/20261209.dat",
                                    Line(12, 0, 8, 0, 0, " program start"));
    auto viewer = OpenViewer();
    // The window's first search lays out and paints what any search does.
    static_cast<QAbstractButton*>(viewer->Control(IDC_LOG_SEARCH))->click();
    ASSERT_TRUE(testing_support::PumpUntil([&] { return viewer->SearchesFinished() == 1; }));
    ASSERT_EQ(viewer->RowCount(), 1);
    pickedDate = "2026-12-08";
    static_cast<QAbstractButton*>(viewer->Control(IDC_LOG_FROM_CALENDAR))->click();

    const testing_support::PeakResidentGrowth growth;
    static_cast<QAbstractButton*>(viewer->Control(IDC_LOG_SEARCH))->click();
    ASSERT_TRUE(testing_support::PumpUntil([&] { return viewer->SearchesFinished() == 2; },
                                           std::chrono::seconds(30)));
    EXPECT_LT(growth.MiB(), 16.0);
    ASSERT_EQ(viewer->RowCount(), 2001);
    EXPECT_EQ(viewer->Model().EventText(0).toStdString(), " program start");
    EXPECT_EQ(viewer->Model().EventText(1).toStdString(), " line 1999");
    EXPECT_EQ(viewer->Model().EventText(2000).toStdString(), " line 0");
    EXPECT_TRUE(boxes.empty());
}

// Writes day-log lines into a named pipe that stands for a day file, a few at a time until
// told to end, so that the search reading it runs as long as the test wants.
class SlowDayFile {
public:
    SlowDayFile(const std::string& path, int firstLine, const std::string& text = " piped ")
        : path_(path), text_(text) {
        ::mkfifo(path.c_str(), 0600);
        writer_ = std::thread([this, firstLine] { Write(firstLine); });
    }
    ~SlowDayFile() {
        End();
        writer_.join();
        // A search still waiting to open the pipe gets it, empty, and reads to its end.
        const int fd = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
        }
        ::unlink(path_.c_str());
    }
    void End() { ending_ = true; }
    int Written() const { return written_; }

private:
    void Write(int line) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int fd = -1;
        // No reader yet: the pipe cannot be opened for writing without blocking.
        while (fd < 0 && !ending_ && std::chrono::steady_clock::now() < giveUp) {
            fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        while (fd >= 0 && !ending_ && std::chrono::steady_clock::now() < giveUp) {
            std::string lines;
            for (int i = 0; i < 20; ++i, ++line) {
                lines +=
                    Line(12, line % 5, 6, line / 60 % 60, line % 60, text_ + std::to_string(line));
            }
            if (::write(fd, lines.data(), lines.size()) == ssize_t(lines.size())) {
                written_ += 20;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        if (fd >= 0) {
            ::close(fd);  // the search reads to the end and finishes
        }
    }

    std::string path_;
    std::string text_;
    std::atomic<bool> ending_{false};
    std::atomic<int> written_{0};
    std::thread writer_;
};

TEST_F(EventLogList, TheListCanBeLookedThroughWhileASearchStillRuns) {
    // A day of 2,000 lines, then a day still being read.
    std::string day;
    for (int i = 0; i < 2000; ++i) {
        day += Line(2, 1 + i % 4, i / 3600, i / 60 % 60, i % 60, " line " + std::to_string(i));
    }
    testing_support::WriteFileBytes(folder.str() + "/LOG/20261208.dat", day);
    pickedDate = "2026-12-08";
    auto viewer = OpenViewer();
    static_cast<QAbstractButton*>(viewer->Control(IDC_LOG_FROM_CALENDAR))->click();
    pickedDate.clear();
    SlowDayFile running(folder.str() + "/LOG/20261209.dat", 0);

    QTableView& list = *viewer->List();
    static_cast<QAbstractButton*>(viewer->Control(IDC_LOG_SEARCH))->click();
    ASSERT_TRUE(testing_support::PumpUntil([&] { return viewer->RowCount() > 2000; }));
    ASSERT_TRUE(viewer->SearchRunning());
    EXPECT_TRUE(list.isVisible());
    const QModelIndex top = list.indexAt(QPoint(2, 2));
    ASSERT_TRUE(top.isValid());
    EXPECT_FALSE(top.data().toString().isEmpty());

    // A row clicked, then down to the last row and back up by a page, as the keys do.
    QApplication::processEvents();
    ClickRow(list, top);
    EXPECT_TRUE(list.selectionModel()->isRowSelected(top.row(), QModelIndex()));
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(&list, &end);
    QApplication::processEvents();
    EXPECT_GT(list.verticalScrollBar()->value(), 0);
    const QModelIndex bottom = list.indexAt(QPoint(2, list.viewport()->height() - 4));
    ASSERT_TRUE(bottom.isValid());
    EXPECT_GT(bottom.row(), 2000 - 40);
    const int atEnd = list.verticalScrollBar()->value();
    QKeyEvent pageUp(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    QApplication::sendEvent(&list, &pageUp);
    QApplication::processEvents();
    EXPECT_LT(list.verticalScrollBar()->value(), atEnd);
    EXPECT_TRUE(viewer->SearchRunning());

    // Sorted by event, then by channel meanwhile: the lines found later take their places in
    // that order.
    for (int column : {2, 1}) {
        ClickHeading(list, column);
        const int sortedAt = viewer->RowCount();
        ASSERT_TRUE(
            testing_support::PumpUntil([&] { return viewer->RowCount() > sortedAt + 100; }));
        EXPECT_TRUE(viewer->SearchRunning());
        ExpectSorted(*viewer, column, list.horizontalHeader()->sortIndicatorOrder());
    }
    running.End();
    ASSERT_TRUE(testing_support::PumpUntil([&] { return viewer->SearchesFinished() > 0; }));
    EXPECT_EQ(viewer->RowCount(), 2000 + running.Written());
    ExpectSorted(*viewer, 1, list.horizontalHeader()->sortIndicatorOrder());
    std::set<std::string> events;
    for (int row = 0; row < viewer->RowCount(); ++row) {
        events.insert(viewer->Model().EventText(row).toStdString());
    }
    EXPECT_EQ(int(events.size()), viewer->RowCount());
    EXPECT_EQ(events.count(" line 1999"), 1u);
    EXPECT_EQ(events.count(" piped " + std::to_string(running.Written() - 1)), 1u);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace dvr

namespace dvr {
namespace {

// The days of a user whose events all differ (counts, ids, file names) and whose clock is set back
// an hour at noon every day, more of them than the window orders at once; the last day was
// written by a clock that fell back weeks, and a day is still being read: every line is
// listed, in time order, and each heading sorts them on a thread of its own while the list
// answers a click and lines keep coming; the chosen line keeps its place.
TEST_F(EventLogList, DistinctEventsOutOfTimeOrderAreListedWholeAndSortedByEachHeading) {
    constexpr int kDays = 34;
    constexpr int kLinesADay = 2000;
    static_assert(kDays * kLinesADay > int(EventLogModel::kRowsOrderedAtOnce));
    std::set<std::string> written;
    for (int d = 0; d < kDays; ++d) {
        std::string day;
        std::tm date{};
        date.tm_year = 126;
        date.tm_mon = 10;
        date.tm_mday = d - 1;  // from 2026-10-30
        date.tm_hour = 12;
        std::mktime(&date);
        char name[32];
        std::snprintf(name, sizeof name, "%04d%02d%02d.dat", date.tm_year + 1900, date.tm_mon + 1,
                      date.tm_mday);
        if (d == kDays - 1) {
            date.tm_mon = 9;  // 2026-10-29, before every other line
            date.tm_mday = 29;
        }
        for (int i = 0; i < kLinesADay; ++i) {
            int seconds = i * 43;
            if (seconds >= 12 * 3600) {
                seconds -= 3600;  // the clock set back at noon
            }
            date.tm_hour = seconds / 3600;
            date.tm_min = seconds / 60 % 60;
            date.tm_sec = seconds % 60;
            const std::string text = " Motion is detected, event " + std::to_string(d) + "-" +
                                     std::to_string(i) + (i % 7 == 0 ? " by CH" : "");
            day += EventLogWriter::FormatLine(2 + i % 11, i % 5, text, date) + "\r\n";
            written.insert(text);
        }
        testing_support::WriteFileBytes(folder.str() + "/LOG/" + name, day);
    }
    pickedDate = "2026-10-30";
    auto viewer = OpenViewer();
    static_cast<QAbstractButton*>(viewer->Control(IDC_LOG_FROM_CALENDAR))->click();
    pickedDate.clear();
    SlowDayFile running(folder.str() + "/LOG/20261209.dat", 0, " Piped event ");

    QTableView& list = *viewer->List();
    static_cast<QAbstractButton*>(viewer->Control(IDC_LOG_SEARCH))->click();
    ASSERT_TRUE(testing_support::PumpUntil(
        [&] { return viewer->RowCount() > kDays * kLinesADay && !viewer->Ordering(); },
        std::chrono::seconds(60)));
    ASSERT_TRUE(viewer->SearchRunning());
    ExpectSorted(*viewer, 0, Qt::DescendingOrder);

    for (int column : {2, 1, 0}) {
        SCOPED_TRACE(column);
        ClickHeading(list, column);
        // The click has come back with the order still being worked out: the list answers
        // meanwhile, and a line picked now stays picked.
        EXPECT_TRUE(viewer->Ordering());
        const QModelIndex picked = list.indexAt(QPoint(2, list.viewport()->height() / 2));
        ASSERT_TRUE(picked.isValid());
        const QString pickedEvent = viewer->Model().EventText(picked.row());
        ClickRow(list, picked);
        ASSERT_TRUE(list.selectionModel()->isRowSelected(picked.row(), QModelIndex()));
        ASSERT_TRUE(testing_support::PumpUntil([&] { return !viewer->Ordering(); },
                                               std::chrono::seconds(60)));
        ExpectSorted(*viewer, column, list.horizontalHeader()->sortIndicatorOrder());
        const QModelIndexList chosen = list.selectionModel()->selectedRows();
        ASSERT_EQ(chosen.size(), 1);
        EXPECT_EQ(viewer->Model().EventText(chosen[0].row()), pickedEvent);
    }
    running.End();
    ASSERT_TRUE(testing_support::PumpUntil([&] { return viewer->SearchesFinished() > 0; },
                                           std::chrono::seconds(60)));
    EXPECT_FALSE(viewer->Ordering());
    ASSERT_EQ(viewer->RowCount(), kDays * kLinesADay + running.Written());
    ExpectSorted(*viewer, 0, list.horizontalHeader()->sortIndicatorOrder());
    std::set<std::string> shown;
    for (int row = 0; row < viewer->RowCount(); ++row) {
        shown.insert(viewer->Model().EventText(row).toStdString());
    }
    for (int line = 0; line < running.Written(); ++line) {
        written.insert(" Piped event " + std::to_string(line));
    }
    EXPECT_EQ(shown, written);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace dvr

namespace dvr {
namespace {

// Print on a list of 200,000 rows: the progress window is up before a row is measured, the window
// answers its timers while the rows are measured, and Cancel then ends the job before any page.
// The program closed (a termination signal) while a job runs: the job goes no further.
TEST_F(EventLogList, PrintingALongListShowsItsProgressAtOnceAndCancelOrACloseEndsIt) {
    for (int d = 0; d < 100; ++d) {
        std::string day;
        for (int i = 0; i < 2000; ++i) {
            day += Line(2 + i % 11, i % 5, i / 3600, i / 60 % 60, i % 60,
                        " Motion is detected, event " + std::to_string(d * 2000 + i));
        }
        testing_support::WriteFileBytes(
            folder.str() + "/LOG/" + testing_support::Numbered("", 20261001 + d) + ".dat", day);
    }
    const std::string pdf = folder.file("cancelled.pdf");
    int pagesPrinted = -1;
    int pagesLaidOut = -1;
    bool printed = true;
    EventLogPrompts prompts;
    prompts.pickDate = [](QWidget*, const std::string& today) {
        return today == "2026-12-09" ? std::string("2026-01-01") : today;
    };
    prompts.print = [&](QWidget* parent, QAbstractItemView* list, const std::string& title) {
        CReportPrinter report;
        testing_support::PrepareReportToPdf(report, parent, list, title, pdf);
        QPrinter printer(QPrinter::HighResolution);
        printed = report.Print(printer);
        pagesPrinted = report.PagesPrinted();
        pagesLaidOut = report.Layout().pages;
    };
    CEventLogDlg viewer(host, nullptr, prompts);
    viewer.setAttribute(Qt::WA_DeleteOnClose, false);
    viewer.show();
    viewer.OnPickFromDate();
    static_cast<QAbstractButton*>(viewer.Control(IDC_LOG_SEARCH))->click();
    ASSERT_TRUE(testing_support::PumpUntil(
        [&] { return viewer.SearchesFinished() > 0 && !viewer.SearchRunning(); },
        std::chrono::seconds(60)));
    ASSERT_EQ(viewer.RowCount(), 200000);

    // The user's clock ticks on; at its first tick with the progress window up, Cancel.
    int ticksWithProgress = 0;
    bool viewerEnabledMeanwhile = true;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<CPrintProgressDlg*>(window);
            if (progress != nullptr && progress->isVisible() && ticksWithProgress++ == 0) {
                viewerEnabledMeanwhile = viewer.isEnabled();
                progress->findChild<QPushButton*>("2")->click();
            }
        }
    });
    clock.start(1);
    static_cast<QAbstractButton*>(viewer.Control(IDC_LOG_PRINT))->click();
    clock.stop();
    EXPECT_GE(ticksWithProgress, 1);
    EXPECT_FALSE(viewerEnabledMeanwhile);  // the list stays as it is while it prints
    EXPECT_FALSE(printed);
    EXPECT_EQ(pagesPrinted, 0);
    EXPECT_EQ(pagesLaidOut, 0);  // cancelled while its rows were measured
    EXPECT_TRUE(viewer.isEnabled());
    EXPECT_TRUE(boxes.empty());

    // The close comes from the event loop the job turns, as the termination signal's does.
    ticksWithProgress = 0;
    pagesPrinted = -1;
    QObject::disconnect(&clock, nullptr, nullptr, nullptr);
    QObject::connect(&clock, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<CPrintProgressDlg*>(window) != nullptr && window->isVisible() &&
                ticksWithProgress++ == 0) {
                platform::EndProgramAtBoxes(0);
            }
        }
    });
    clock.start(1);
    std::optional<int> endedWith;
    try {
        viewer.OnPrint();
    } catch (const testing_support::EndedAtBox& ended) {
        endedWith = ended.exitCode;
    }
    clock.stop();
    platform::ResumeBoxes();
    EXPECT_EQ(endedWith, std::optional<int>(0)) << "the job went on after the close";
    EXPECT_EQ(pagesPrinted, -1);
    EXPECT_TRUE(viewer.isEnabled());
}

}  // namespace
}  // namespace dvr
