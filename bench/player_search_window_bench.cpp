// The player's search as the user meets it: the real window shown over years of hour folders
// (every hour four channel folders with one recording each, sizes that differ), the whole
// range picked, "Search" clicked, and the time until the search has ended and the list is
// painted, against a plain walk of the same tree's folders measured in the same run:
//   search_s          seconds from the click to the painted list (goal: five years under 1)
//   search_to_walk    that time / walking every folder of the tree (readdir, nothing more)
//   held_max_s        the longest the window did not answer meanwhile (goal: at most 0.3)
//   rss_growth_mib    the resident memory's peak during the search above what it was before the
//                     click (goal: five years under 100)
//   sort_s            seconds from sorting the full list by its size column (as a click on the
//                     heading does) to the list painted
//   rows              the rows listed (every recording of the range)
// BM_PlayerSearchWindow/1 and /5: one and five years of hours. Figures are medians over the
// iterations; the memory and held figures are the largest.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "dvr/core/control_ids.h"
#include "dvr/playback/recording_search.h"
#include "dvr/playback/ui/player_dlg.h"
#include "platform/message_box.h"
#include "tests/support/fake_playback_host.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

constexpr int kChannels = 4;
// The last day of every tree; the range runs back from it.
constexpr int kLastYear = 2026;

struct HourTree {
    bench::TempFolder folder;
    std::string from;  // "YYYY-MM-DD"
    std::string to;
    int files = 0;
};

std::tm Day(int year, int month, int day) {
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    date.tm_hour = 12;
    std::mktime(&date);
    return date;
}

std::string DayText(const std::tm& date) {
    return dvr::DateText(date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
}

// `years` of days up to the end of kLastYear, every hour a folder with four channel folders
// and one recording in each. The recordings are sparse files of 100 KB to 1 MB, so the size
// column differs from row to row without filling the disk.
const HourTree& Hours(int years) {
    static std::map<int, std::unique_ptr<HourTree>> trees;
    std::unique_ptr<HourTree>& tree = trees[years];
    if (tree) {
        return *tree;
    }
    tree = std::make_unique<HourTree>();
    const auto made = Clock::now();
    const std::tm last = Day(kLastYear, 12, 31);
    const std::tm first = Day(kLastYear - years + 1, 1, 1);
    tree->from = DayText(first);
    tree->to = DayText(last);
    const std::string root = tree->folder.Path() + "rec/";
    for (std::tm date = first; DayText(date) <= tree->to; ++date.tm_mday, std::mktime(&date)) {
        for (int hour = 0; hour < 24; ++hour) {
            char folder[48];
            std::snprintf(folder, sizeof folder, "%04d%02d%02d%02d", date.tm_year + 1900,
                          date.tm_mon + 1, date.tm_mday, hour);
            for (int ch = 1; ch <= kChannels; ++ch) {
                const std::string channel = root + folder + "/CH" + std::to_string(ch) + "/";
                fs::create_directories(channel);
                char name[128];
                std::snprintf(name, sizeof name,
                              "%04d-%02d-%02d %02dh00m%02ds-%02d-%02d %02dh59m59s%c.VEXO",
                              date.tm_year + 1900, date.tm_mon + 1, date.tm_mday, hour, ch,
                              date.tm_mon + 1, date.tm_mday, hour, hour % 5 == 0 ? 'M' : 'S');
                const int file = ::open((channel + name).c_str(), O_WRONLY | O_CREAT, 0644);
                if (file >= 0) {
                    const off_t kilobytes = 100 + (tree->files * 7919) % 900;
                    (void)::ftruncate(file, kilobytes * 1024);
                    ::close(file);
                    ++tree->files;
                }
            }
        }
    }
    std::fprintf(stderr, "%d years of hour folders: %d recordings made in %.0f s\n", years,
                 tree->files, Seconds(made));
    return *tree;
}

// The longest the event loop went without turning while it is watched: a timer that asks to
// fire every few milliseconds and notes the largest gap between its turns.
class HeldWatch {
public:
    HeldWatch() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Turn(); });
    }
    void Start() {
        longest_ = 0;
        since_.start();
        timer_.start(2);
    }
    // Ends the watch; the time since the last turn counts as well.
    double Stop() {
        Turn();
        timer_.stop();
        return longest_;
    }

private:
    void Turn() {
        longest_ = std::max(longest_, double(since_.nsecsElapsed()) / 1e9);
        since_.restart();
    }
    QTimer timer_;
    QElapsedTimer since_;
    double longest_ = 0;
};

std::unique_ptr<dvr::CPlayerDlg> PlayerOver(testing_support::FakePlaybackHost& host,
                                            const HourTree& tree) {
    auto dates =
        std::make_shared<std::vector<std::string>>(std::vector<std::string>{tree.from, tree.to});
    dvr::PlayerPrompts prompts = dvr::StandardPlayerPrompts();
    prompts.pickDate = [dates](QWidget*, const std::string&) {
        std::string date = dates->front();
        dates->erase(dates->begin());
        return date;
    };
    auto player = std::make_unique<dvr::CPlayerDlg>(host, nullptr, prompts);
    player->setAttribute(Qt::WA_DeleteOnClose, false);
    player->OnPickFromDate();
    player->OnPickToDate();
    static_cast<QComboBox*>(player->Control(dvr::IDC_PLAYER_FROM_HOUR))->setCurrentIndex(0);
    static_cast<QComboBox*>(player->Control(dvr::IDC_PLAYER_TO_HOUR))->setCurrentIndex(23);
    player->show();
    return player;
}

void BM_PlayerSearchWindow(benchmark::State& state) {
    const int years = int(state.range(0));
    const HourTree& tree = Hours(years);
    if (!tree.folder.Ok() || tree.files == 0) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string root = tree.folder.Path() + "rec";
    bench::ReadEveryFolder(root);  // both sides start from the cache
    testing_support::FakePlaybackHost host;
    host.recordRoot = root;
    host.backupRoot = root;
    platform::ScopedMessageBoxAnswerer quiet([](const platform::MessageBoxCall&) { return 1; });
    std::vector<double> searchSeconds;
    std::vector<double> ratios;
    std::vector<double> sortSeconds;
    double held = 0;
    double growth = 0;
    int rows = 0;
    bool timedOut = false;
    for (auto _ : state) {
        const auto walking = Clock::now();
        benchmark::DoNotOptimize(bench::ReadEveryFolder(root));
        const double walk = Seconds(walking);

        state.PauseTiming();
        std::unique_ptr<dvr::CPlayerDlg> player = PlayerOver(host, tree);
        QApplication::processEvents();
        malloc_trim(0);
        const double before = bench::ResidentMiB();
        bench::ResetPeakResident();
        HeldWatch watch;
        state.ResumeTiming();

        watch.Start();
        const auto click = Clock::now();
        static_cast<QAbstractButton*>(player->Control(dvr::IDC_PLAYER_SEARCH))->click();
        while (player->SearchesFinished() == 0 && Seconds(click) < 600) {
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        player->repaint();  // the list as the user then sees it
        searchSeconds.push_back(Seconds(click));
        held = std::max(held, watch.Stop());
        ratios.push_back(searchSeconds.back() / walk);

        state.PauseTiming();
        growth = std::max(growth, bench::PeakResidentMiB() - before);
        const auto sorting = Clock::now();
        player->List()->sortByColumn(3, Qt::AscendingOrder);
        player->repaint();
        sortSeconds.push_back(Seconds(sorting));
        rows = player->RowCount();
        timedOut = timedOut || player->SearchesFinished() == 0;
        player->close();
        player.reset();
        QApplication::processEvents();
        malloc_trim(0);
        state.ResumeTiming();
    }
    if (timedOut || rows != tree.files) {
        state.SkipWithError("the player did not list every recording");
    }
    state.counters["search_s"] = bench::Median(searchSeconds);
    state.counters["search_to_walk"] = bench::Median(ratios);
    state.counters["held_max_s"] = held;
    state.counters["rss_growth_mib"] = growth;
    state.counters["sort_s"] = bench::Median(sortSeconds);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_PlayerSearchWindow)->Arg(1)->Arg(5)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
