// The status server of the real main window (offscreen, synthetic cameras) with a client that
// polls it, on a thread of its own while the window's loop runs:
//
//   StatusPollerUnderChurn: a poller on one connection (127.0.0.1), answered once before the
//   window, asks once a second and waits up to a second for each answer; when the server has
//   closed it, that poll is lost and it connects again for the next. It polls against 64 hosts
//   (127.0.1.1, ...) each holding one connection that says nothing and comes again as soon as it
//   is closed, and the same poller with no one else, in the same run: the reference. Counters:
//     polls                       polls in each window
//     answered, quiet_answered    polls answered within a second, with the churn and without it
//     answered_ratio              answered / quiet_answered (goal: 1)
//     poller_closed               times the server closed the poller under the churn
//     churn_connections_per_s     the hosts' connections closed by the server and made again
//   NORVI_BENCH_SECONDS (default 18) sets the polls of each window, one a second.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "bench/bench_support.h"
#include "bench/remote_recorder.h"
#include "dvr/remote/status_block.h"
#include "dvr/remote/status_server.h"
#include "tests/support/silent_churn.h"
#include "tests/support/source_connect.h"

namespace {

// A connection from 127.0.0.1 once it stands (-1: none within a second).
int ConnectPoller(uint16_t port) {
    const int fd = testing_support::ConnectFromSource("127.0.0.1", port);
    pollfd p{fd, POLLOUT, 0};
    if (fd >= 0 && ::poll(&p, 1, 1000) == 1 && (p.revents & (POLLERR | POLLHUP)) == 0) {
        return fd;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return -1;
}

enum class Poll { kAnswered, kLate, kClosed };

// One Query and its answer within a second.
Poll AskOnce(int fd) {
    dvr::StatusBlock query;
    query.type = dvr::kStatusQuery;
    const auto bytes = query.Encode();
    if (fd < 0 || ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != ssize_t(bytes.size())) {
        return Poll::kClosed;
    }
    std::size_t got = 0;
    const double end = bench::WallSeconds() + 1.0;
    while (got < dvr::kStatusBlockSize) {
        const double left = end - bench::WallSeconds();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, int(left * 1000) + 1) != 1) {
            return Poll::kLate;
        }
        char buffer[dvr::kStatusBlockSize];
        const ssize_t n = ::recv(fd, buffer, dvr::kStatusBlockSize - got, 0);
        if (n <= 0) {
            return Poll::kClosed;
        }
        got += std::size_t(n);
    }
    return Poll::kAnswered;
}

struct PollWindow {
    int answered = 0;
    int pollerClosed = 0;
    double churnPerSecond = 0;
    bool ok = false;
};

// `polls` polls a second apart, with 64 silent reconnecting hosts (churn) or alone.
PollWindow PollUnder(bool churn, int polls) {
    PollWindow window;
    bench::RemoteRecorder recorder;
    if (!recorder.Start(dvr::RemoteTimings())) {
        return window;
    }
    const uint16_t port = recorder.dialog->Status()->Port();
    const std::size_t places = dvr::StatusServer::kMaxClients;
    // 1: the poller has been answered; 2: it may poll; 3: its polls are done; -1: never answered.
    std::atomic<int> stage{0};
    int comeBack = 0;
    double seconds = 0;
    std::unique_ptr<testing_support::SilentChurn> hosts;
    std::thread poller([&] {
        int fd = ConnectPoller(port);
        if (AskOnce(fd) != Poll::kAnswered) {
            stage = -1;
            return;
        }
        stage = 1;
        while (stage == 1) {  // until the churn is under way
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const int comeBackBefore = hosts ? hosts->ComeBack() : 0;
        const double first = bench::WallSeconds();
        for (int i = 0; i < polls; ++i) {
            while (bench::WallSeconds() < first + i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            const Poll result = AskOnce(fd);
            window.answered += result == Poll::kAnswered ? 1 : 0;
            if (result == Poll::kClosed) {
                ++window.pollerClosed;
                ::close(fd);
                fd = ConnectPoller(port);
            }
        }
        seconds = bench::WallSeconds() - first;
        comeBack = hosts ? hosts->ComeBack() - comeBackBefore : 0;
        if (fd >= 0) {
            ::close(fd);
        }
        stage = 3;
    });
    while (stage == 0) {
        bench::Pump(0.01);
    }
    if (stage == 1) {
        if (churn) {
            hosts = std::make_unique<testing_support::SilentChurn>(64, port);
            const double giveUp = bench::WallSeconds() + 10;
            while ((recorder.dialog->Status()->Clients() < places ||
                    hosts->ComeBack() < int(places)) &&
                   bench::WallSeconds() < giveUp) {
                bench::Pump(0.01);
            }
        }
        stage = 2;
        while (stage == 2) {
            bench::Pump(0.02);
        }
        window.ok = true;
    }
    poller.join();
    if (hosts) {
        hosts->Stop();
    }
    bench::Pump(0.2);
    window.churnPerSecond = seconds > 0 ? comeBack / seconds : 0;
    return window;
}

void StatusPollerUnderChurn(benchmark::State& state) {
    const int polls = bench::EnvironmentInt("NORVI_BENCH_SECONDS", 18);
    for (auto _ : state) {
        const PollWindow quiet = PollUnder(false, polls);
        const PollWindow churned = PollUnder(true, polls);
        if (!quiet.ok || !churned.ok) {
            state.SkipWithError("the program did not start or its first poll went unanswered");
            return;
        }
        state.counters["polls"] = polls;
        state.counters["answered"] = churned.answered;
        state.counters["quiet_answered"] = quiet.answered;
        state.counters["answered_ratio"] =
            quiet.answered > 0 ? double(churned.answered) / quiet.answered : 0;
        state.counters["poller_closed"] = churned.pollerClosed;
        state.counters["churn_connections_per_s"] = churned.churnPerSecond;
    }
}
BENCHMARK(StatusPollerUnderChurn)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
