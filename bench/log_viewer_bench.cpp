// The event-log viewer as the user meets it: the real window shown, "Search start" clicked, and
// the time until the search has ended and the window with its list is painted, against a plain
// read() of the same day files measured in the same run:
//   viewer_s          seconds from the click to the painted list (goals: 365 days under 1,
//                     3,650 days under 3)
//   viewer_to_read    that time / reading the same bytes
//   rss_growth_mib    the resident memory's peak during the search above what it was before the
//                     click (goal: under 300 for 3,650 days)
//   sort_s            seconds from sorting the full list by its event column (as a click on the
//                     heading does) to the list painted
//   rows              the rows listed (every line of every day)
// BM_EventLogViewer/365 and /3650: one and ten years of 2,000-line days, every line listed.
// Figures are medians over the iterations; the memory figure is the largest.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPrinter>
#include <QTableView>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/log_days.h"
#include "dvr/core/control_ids.h"
#include "dvr/playback/log_query.h"
#include "dvr/playback/playback_host.h"
#include "dvr/playback/ui/event_log_dlg.h"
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

// The viewer over the days of logs, its dates picked, shown and not yet searched.
std::unique_ptr<dvr::CEventLogDlg> ViewerOver(ViewerHost& host, const bench::LogDays& logs) {
    auto dates = std::make_shared<std::vector<std::string>>(
        std::vector<std::string>{bench::DayText(logs.from), bench::DayText(logs.to)});
    dvr::EventLogPrompts prompts;
    prompts.pickDate = [dates](QWidget*, const std::string&) {
        std::string date = dates->front();
        dates->erase(dates->begin());
        return date;
    };
    auto viewer = std::make_unique<dvr::CEventLogDlg>(host, nullptr, prompts);
    viewer->setAttribute(Qt::WA_DeleteOnClose, false);
    viewer->OnPickFromDate();
    viewer->OnPickToDate();
    viewer->show();
    return viewer;
}

void BM_EventLogViewer(benchmark::State& state) {
    const int days = int(state.range(0));
    constexpr int kLines = 2000;
    const bench::LogDays& logs = bench::MakeLogDays(days, kLines);
    if (!logs.folder.Ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::vector<char> buffer(dvr::kLogChunkBytes);
    bench::ReadAllFiles(logs.files, buffer);  // both sides start from the page cache
    ViewerHost host(logs.folder.Path());
    std::vector<double> viewerSeconds;
    std::vector<double> ratios;
    std::vector<double> sortSeconds;
    double growth = 0;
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
        // Wakes the wait below now and then, so its time bound holds.
        QTimer tick;
        tick.start(20);
        state.ResumeTiming();

        const auto click = Clock::now();
        static_cast<QAbstractButton*>(viewer->Control(dvr::IDC_LOG_SEARCH))->click();
        while (viewer->SearchesFinished() == 0 && Seconds(click) < 600) {
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        viewer->repaint();  // the list as the user then sees it
        viewerSeconds.push_back(Seconds(click));
        ratios.push_back(viewerSeconds.back() / read);

        state.PauseTiming();
        growth = std::max(growth, PeakResidentMiB() - before);
        const auto sorting = Clock::now();
        viewer->List()->sortByColumn(2, Qt::AscendingOrder);
        viewer->repaint();
        sortSeconds.push_back(Seconds(sorting));
        rows = viewer->RowCount();
        timedOut = timedOut || viewer->SearchesFinished() == 0;
        viewer->close();
        viewer.reset();
        QApplication::processEvents();
        malloc_trim(0);
        state.ResumeTiming();
    }
    if (timedOut || rows != days * kLines) {
        state.SkipWithError("the viewer did not list every line");
    }
    state.counters["viewer_s"] = bench::Median(viewerSeconds);
    state.counters["viewer_to_read"] = bench::Median(ratios);
    state.counters["rss_growth_mib"] = growth;
    state.counters["sort_s"] = bench::Median(sortSeconds);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_EventLogViewer)->Arg(365)->Arg(3650)->Iterations(3)->Unit(benchmark::kMillisecond);

// Printing the listed lines: seconds from the job's start to its first page printed (the list
// measured into rows and pages, the window meanwhile held), against the same job with every
// cell's text laid out, in the same run:
//   print_start_s     seconds to the first page
//   to_every_layout   that time / the time with every cell laid out
// BM_EventLogPrintStart/30: a month of 2,000-line days (the reference takes too long on more).
void BM_EventLogPrintStart(benchmark::State& state) {
    const int days = int(state.range(0));
    constexpr int kLines = 2000;
    const bench::LogDays& logs = bench::MakeLogDays(days, kLines);
    if (!logs.folder.Ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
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
        report.SetParent(&viewer);
        report.SetMainWindow(&viewer);
        report.SetList(viewer.List());
        report.SetHeaderText(viewer.PrintTitle());
        report.SetFooterText(dvr::kReportFooter);
        report.SetPageFormat(dvr::kReportPageFormat);
        report.layOutEveryCell = layOutEveryCell;
        report.askOptions = [](dvr::CPrintOptionDlg& dialog) {
            dialog.accept();
            return true;
        };
        report.askPrinter = [&pdf](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            return true;
        };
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
    if (viewer.RowCount() != days * kLines) {
        state.SkipWithError("the viewer did not list every line");
    }
    state.counters["print_start_s"] = bench::Median(printSeconds);
    state.counters["to_every_layout"] = bench::Median(ratios);
    state.counters["rows"] = viewer.RowCount();
}
BENCHMARK(BM_EventLogPrintStart)->Arg(30)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
