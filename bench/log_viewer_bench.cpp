// The event-log viewer as the user meets it: the real window shown, "Search start" clicked, and
// the time until the search has ended and the window with its list is painted, against a plain
// read() of the same day files measured in the same run:
//   viewer_s          seconds from the click to the painted list (goals: 365 days under 1 (0.5
//                     with distinct texts), 3,650 days under 3)
//   viewer_to_read    that time / reading the same bytes
//   rss_growth_mib    the resident memory's peak during the search above what it was before the
//                     click (goal: under 500, and under the files' bytes, for 3,650 days)
//   files_mib         the day files' bytes
//   held_s            the longest the window's event loop was held while the list filled (a
//                     timer's lateness; goal: under 0.3)
//   sort_<column>_s   seconds from a click on the column's heading (event, channel, then time
//                     again) to the list shown in that order and painted (goal: under 5)
//   sort_held_s       the longest the event loop was held during those sorts (goal: under 0.5)
//   rows              the rows listed (every line of every day)
// BM_EventLogViewer/<days>/<shape>: 365 or 3,650 days of 2,000 lines; shape 0 the same texts every
// day, 1 every line a distinct text, 2 the clock set back an hour every day, 3 the last day ending
// in 64 MiB of zero bytes without a line end (see bench/log_days.h).
// Figures are medians over the iterations; the memory and hold figures are the largest.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/log_days.h"
#include "dvr/core/control_ids.h"
#include "dvr/playback/log_query.h"
#include "dvr/playback/playback_host.h"
#include "dvr/playback/ui/event_log_dlg.h"
#include "dvr/playback/ui/print_job_base.h"
#include "dvr/playback/ui/report_printer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The main window as far as the viewer asks it: the program folder and a clock.
class ViewerHost : public dvr::PlaybackHost {
public:
    explicit ViewerHost(std::string folder) : folder_(std::move(folder)) {}
    std::string ChannelName(int ch) const override { return "CH" + std::to_string(ch); }
    std::string RecordRoot() const override { return folder_; }
    std::string BackupRoot() const override { return folder_; }
    std::string ProgramFolderPath() const override { return folder_; }
    const platform::Clock& HostClock() const override { return clock_; }
    const platform::Storage& HostStorage() const override { return platform::SystemStorage(); }
    std::string SettingsPath() const override { return folder_ + "settings.ini"; }
    bool ConfirmPlaybackUser() override { return false; }
    void LogSystemEvent(int, const std::string&) override {}
    void WriteSystemLog(int, const std::string&) override {}
    bool AnyChannelBusy() const override { return false; }

private:
    std::string folder_;
    platform::ManualClock clock_{platform::LocalTimeToEpoch(2026, 12, 31, 12, 0, 0)};
};

using bench::PeakResidentMiB;
using bench::ResetPeakResident;

// The benches' days have 2,000 lines each.
constexpr int kLogLines = 2000;

// The days of logs a bench runs on; null (the bench skipped) when they cannot be written.
const bench::LogDays* LogDaysOf(benchmark::State& state, int days,
                                bench::LogShape shape = bench::LogShape::Repeated) {
    const bench::LogDays& logs = bench::MakeLogDays(days, kLogLines, shape);
    if (!logs.folder.Ok()) {
        state.SkipWithError("no temporary folder");
        return nullptr;
    }
    return &logs;
}

// The viewer over the days of logs, its dates picked, shown and not yet searched.
std::unique_ptr<dvr::CEventLogDlg> ViewerOver(
    ViewerHost& host, const bench::LogDays& logs,
    std::function<void(QWidget*, QAbstractItemView*, const std::string&)> print = {}) {
    auto dates = std::make_shared<std::vector<std::string>>(
        std::vector<std::string>{bench::DayText(logs.from), bench::DayText(logs.to)});
    dvr::EventLogPrompts prompts;
    prompts.pickDate = [dates](QWidget*, const std::string&) {
        std::string date = dates->front();
        dates->erase(dates->begin());
        return date;
    };
    prompts.print = std::move(print);
    auto viewer = std::make_unique<dvr::CEventLogDlg>(host, nullptr, prompts);
    viewer->setAttribute(Qt::WA_DeleteOnClose, false);
    viewer->OnPickFromDate();
    viewer->OnPickToDate();
    viewer->show();
    return viewer;
}

// The longest the event loop went without turning while it runs: the lateness of a timer that
// asks to run every few milliseconds.
class LoopHold {
public:
    LoopHold() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const auto now = Clock::now();
            longest_ = std::max(longest_, std::chrono::duration<double>(now - last_).count());
            last_ = now;
        });
        last_ = Clock::now();
        timer_.start(kIntervalMs);
    }
    // Up to now: a loop held until now has not turned since.
    double Seconds() const {
        const double now = std::chrono::duration<double>(Clock::now() - last_).count();
        return std::max(0.0, std::max(longest_, now) - kIntervalMs / 1000.0);
    }

private:
    static constexpr int kIntervalMs = 5;
    QTimer timer_;
    Clock::time_point last_;
    double longest_ = 0;
};

// Turns the event loop until the viewer has listed (and ordered) everything, at most 10 minutes.
template <typename Done>
void RunUntil(Done done) {
    const auto start = Clock::now();
    while (!done() && Seconds(start) < 600) {
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void BM_EventLogViewer(benchmark::State& state) {
    const int days = int(state.range(0));
    const bench::LogDays* made = LogDaysOf(state, days, bench::LogShape(state.range(1)));
    if (made == nullptr) {
        return;
    }
    const bench::LogDays& logs = *made;
    std::vector<char> buffer(dvr::kLogChunkBytes);
    // Both sides start from the page cache.
    const double filesMiB = double(bench::ReadAllFiles(logs.files, buffer)) / (1 << 20);
    ViewerHost host(logs.folder.Path());
    std::vector<double> viewerSeconds;
    std::vector<double> ratios;
    std::vector<std::vector<double>> sortSeconds(3);
    double growth = 0;
    double held = 0;
    double sortHeld = 0;
    int rows = 0;
    bool timedOut = false;
    for (auto _ : state) {
        const auto reading = Clock::now();
        benchmark::DoNotOptimize(bench::ReadAllFiles(logs.files, buffer));
        const double read = Seconds(reading);

        state.PauseTiming();
        std::unique_ptr<dvr::CEventLogDlg> viewer = ViewerOver(host, logs);
        QApplication::processEvents();
        malloc_trim(0);
        const double before = bench::ResidentMiB();
        ResetPeakResident();
        state.ResumeTiming();

        const auto click = Clock::now();
        {
            const LoopHold hold;
            static_cast<QAbstractButton*>(viewer->Control(dvr::IDC_LOG_SEARCH))->click();
            RunUntil([&] {
                return viewer->SearchesFinished() > 0 && !viewer->SearchRunning() &&
                       !viewer->Ordering();
            });
            viewer->repaint();  // the list as the user then sees it
            held = std::max(held, hold.Seconds());
        }
        viewerSeconds.push_back(Seconds(click));
        ratios.push_back(viewerSeconds.back() / read);

        state.PauseTiming();
        growth = std::max(growth, PeakResidentMiB() - before);
        // Each heading clicked as the user clicks it: event, channel, then time again.
        QHeaderView& header = *viewer->List()->horizontalHeader();
        const int columns[] = {2, 1, 0};
        for (size_t i = 0; i < 3; ++i) {
            const LoopHold hold;
            const auto sorting = Clock::now();
            header.setSortIndicator(columns[i], Qt::DescendingOrder);
            RunUntil([&] { return !viewer->SearchRunning() && !viewer->Ordering(); });
            viewer->repaint();
            sortSeconds[i].push_back(Seconds(sorting));
            sortHeld = std::max(sortHeld, hold.Seconds());
        }
        rows = viewer->RowCount();
        timedOut = timedOut || viewer->SearchesFinished() == 0;
        viewer->close();
        viewer.reset();
        QApplication::processEvents();
        malloc_trim(0);
        state.ResumeTiming();
    }
    if (timedOut || rows != days * kLogLines) {
        state.SkipWithError("the viewer did not list every line");
    }
    state.counters["viewer_s"] = bench::Median(viewerSeconds);
    state.counters["viewer_to_read"] = bench::Median(ratios);
    state.counters["rss_growth_mib"] = growth;
    state.counters["files_mib"] = filesMiB;
    state.counters["held_s"] = held;
    state.counters["sort_event_s"] = bench::Median(sortSeconds[0]);
    state.counters["sort_channel_s"] = bench::Median(sortSeconds[1]);
    state.counters["sort_time_s"] = bench::Median(sortSeconds[2]);
    state.counters["sort_held_s"] = sortHeld;
    state.counters["rows"] = rows;
}
BENCHMARK(BM_EventLogViewer)
    ->ArgsProduct({{365, 3650}, {0, 1, 2, 3}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The viewer's report of list, printed to pdf with the option and printer dialogs confirmed at
// once.
void PrepareReport(dvr::CReportPrinter& report, QWidget* parent, QAbstractItemView* list,
                   const std::string& title, const std::string& pdf) {
    report.SetParent(parent);
    report.SetMainWindow(parent);
    report.SetTitle(title);
    report.SetList(list);
    report.SetHeaderText(title);
    report.SetFooterText(dvr::kReportFooter);
    report.SetPageFormat(dvr::kReportPageFormat);
    report.askOptions = [](dvr::CPrintOptionDlg& dialog) {
        dialog.accept();
        return true;
    };
    report.askPrinter = [pdf](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
}

// Printing the listed lines: seconds from the job's start to its first page printed (the list
// measured into rows and pages, the window meanwhile held), against the same job with every
// cell's text laid out, in the same run:
//   print_start_s     seconds to the first page
//   to_every_layout   that time / the time with every cell laid out
// BM_EventLogPrintStart/30: a month of 2,000-line days (the reference takes too long on more).
void BM_EventLogPrintStart(benchmark::State& state) {
    const int days = int(state.range(0));
    const bench::LogDays* made = LogDaysOf(state, days);
    if (made == nullptr) {
        return;
    }
    const bench::LogDays& logs = *made;
    ViewerHost host(logs.folder.Path());
    const std::unique_ptr<dvr::CEventLogDlg> shown = ViewerOver(host, logs);
    dvr::CEventLogDlg& viewer = *shown;
    static_cast<QAbstractButton*>(viewer.Control(dvr::IDC_LOG_SEARCH))->click();
    const auto click = Clock::now();
    while (viewer.SearchesFinished() == 0 && Seconds(click) < 600) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    const std::string pdf = logs.folder.Path() + "print.pdf";
    const auto firstPage = [&](bool layOutEveryCell) {
        dvr::CReportPrinter report;
        PrepareReport(report, &viewer, viewer.List(), viewer.PrintTitle(), pdf);
        report.layOutEveryCell = layOutEveryCell;
        double seconds = 0;
        const auto start = Clock::now();
        report.afterPage = [&](int, dvr::CPrintProgressDlg& progress) {
            seconds = Seconds(start);
            progress.OnCancel();
        };
        QPrinter printer(QPrinter::HighResolution);
        report.Print(printer);
        return seconds;
    };
    std::vector<double> printSeconds;
    std::vector<double> ratios;
    for (auto _ : state) {
        printSeconds.push_back(firstPage(false));
        state.PauseTiming();
        ratios.push_back(printSeconds.back() / firstPage(true));
        state.ResumeTiming();
    }
    if (viewer.RowCount() != days * kLogLines) {
        state.SkipWithError("the viewer did not list every line");
    }
    state.counters["print_start_s"] = bench::Median(printSeconds);
    state.counters["to_every_layout"] = bench::Median(ratios);
    state.counters["rows"] = viewer.RowCount();
}
BENCHMARK(BM_EventLogPrintStart)->Arg(30)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Printing a long list as the user meets it: Print clicked in the real viewer (the option and
// printer dialogs confirmed at once, the job printing to a PDF), Cancel clicked in the progress
// window a fifth of a second after it shows, against the same job left to run to its first page
// (what the window waited for before the progress window showed), in the same run:
//   progress_s        seconds from the click to the progress window shown (goal: under 0.5)
//   cancel_s          seconds from Cancel to the job's end (goal: under 0.5)
//   held_s            the longest the window's event loop was held from the click to the end
//   first_page_s      the reference: from the click to the first page printed
//   progress_to_first_page   progress_s / first_page_s
// BM_EventLogPrintCancel/365 and /3650: one and ten years of 2,000-line days.
void BM_EventLogPrintCancel(benchmark::State& state) {
    const int days = int(state.range(0));
    const bench::LogDays* made = LogDaysOf(state, days);
    if (made == nullptr) {
        return;
    }
    const bench::LogDays& logs = *made;
    ViewerHost host(logs.folder.Path());
    const std::string pdf = logs.folder.Path() + "print.pdf";
    bool toFirstPage = false;
    Clock::time_point shown{};
    Clock::time_point cancelled{};
    Clock::time_point firstPage{};
    const auto print = [&](QWidget* parent, QAbstractItemView* list, const std::string& title) {
        dvr::CReportPrinter report;
        PrepareReport(report, parent, list, title, pdf);
        report.afterPage = [&](int, dvr::CPrintProgressDlg& progress) {
            firstPage = Clock::now();
            progress.OnCancel();
        };
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<dvr::CPrintProgressDlg*>(window);
                if (progress == nullptr || !progress->isVisible()) {
                    continue;
                }
                if (shown == Clock::time_point{}) {
                    shown = Clock::now();
                } else if (!toFirstPage && cancelled == Clock::time_point{} &&
                           Seconds(shown) >= 0.2) {
                    cancelled = Clock::now();
                    progress->findChild<QPushButton*>("2")->click();
                }
            }
        });
        watch.start(1);
        QPrinter printer(QPrinter::HighResolution);
        report.Print(printer);
    };
    const std::unique_ptr<dvr::CEventLogDlg> viewer = ViewerOver(host, logs, print);
    static_cast<QAbstractButton*>(viewer->Control(dvr::IDC_LOG_SEARCH))->click();
    RunUntil([&] { return viewer->SearchesFinished() > 0 && !viewer->SearchRunning(); });
    std::vector<double> progressSeconds;
    std::vector<double> cancelSeconds;
    std::vector<double> firstPageSeconds;
    std::vector<double> ratios;
    double held = 0;
    bool missed = false;
    for (auto _ : state) {
        for (bool reference : {false, true}) {
            toFirstPage = reference;
            shown = cancelled = firstPage = Clock::time_point{};
            const LoopHold hold;
            const auto click = Clock::now();
            static_cast<QAbstractButton*>(viewer->Control(dvr::IDC_LOG_PRINT))->click();
            const auto ended = Clock::now();
            if (reference) {
                missed = missed || firstPage == Clock::time_point{};
                firstPageSeconds.push_back(
                    std::chrono::duration<double>(firstPage - click).count());
                continue;
            }
            held = std::max(held, hold.Seconds());
            missed = missed || cancelled == Clock::time_point{};
            progressSeconds.push_back(std::chrono::duration<double>(shown - click).count());
            cancelSeconds.push_back(std::chrono::duration<double>(ended - cancelled).count());
        }
        ratios.push_back(progressSeconds.back() / firstPageSeconds.back());
    }
    if (missed || viewer->RowCount() != days * kLogLines) {
        state.SkipWithError("the job was not cancelled as planned");
    }
    state.counters["progress_s"] = bench::Median(progressSeconds);
    state.counters["cancel_s"] = bench::Median(cancelSeconds);
    state.counters["held_s"] = held;
    state.counters["first_page_s"] = bench::Median(firstPageSeconds);
    state.counters["progress_to_first_page"] = bench::Median(ratios);
}
BENCHMARK(BM_EventLogPrintCancel)
    ->Arg(365)
    ->Arg(3650)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
