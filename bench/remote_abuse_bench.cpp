// The remote servers of the real main window (offscreen, synthetic cameras) under abuse from
// loopback clients on a thread of their own, while the window's loop runs:
//
//   WebGuessRate: password guessing from one address with 1 and with 100 connections, each
//   guessing again at once after every answer and coming back at once when closed. Counters:
//     guesses_per_s_1, guesses_per_s_100   wrong passwords answered per second (goal: at most 1)
//     unguarded_per_s                      the same single guesser against a server whose delay
//                                          is set to 0, in the same run: the reference
//     ratio_100                            guesses_per_s_100 / unguarded_per_s
//     log_lines_1, log_lines_100           sign-in refusal lines in the day's log (one a burst)
//   NORVI_BENCH_SECONDS (default 10) sets each window.
//
//   WebGuessAcrossAddresses: guessing from 200 source addresses (127.0.0.10 to 127.0.0.209),
//   8 connections at a time, one password each; a guesser hangs up when nothing came within
//   10 ms (or at once on Busy) and comes again from the next address; the right password is
//   guess 150. Counters:
//     checks_per_s         passwords the server checked per second, in all (goal: at most 2)
//     quick_per_s          answers that came within the 10 ms (what the hang-up reads)
//     found                1 when the guessers saw the right password signed in, else 0
//     patient_answers_per_s  the same 200 addresses, each waiting up to 3 s for its answer
//     ref_checks_per_s, ref_quick_per_s, ref_found   the hurried guessers against a server
//                          without delay or spacing, in the same run: the reference
//     checks_ratio         checks_per_s / ref_checks_per_s
//   NORVI_BENCH_SECONDS (default 10) sets each window.
//
//   WebSignInUnderFlood: a host (127.0.0.2) reconnects 8 connections without the password as
//   fast as they are closed; the real viewer (127.0.0.1) tries every 0.5 s, signs in, then asks
//   for frames of channel 1 for 3 s, one request per frame. Counters:
//     signin_s, quiet_signin_s     from the viewer's first try to its LoginOk, with the flood
//                                  and without it (the reference, same run; goal: within 2 s)
//     tries                        the viewer's tries under the flood
//     frames_per_s, quiet_frames_per_s, frames_ratio   frames received per second
//     flood_connections            the host's connections during the window
//
//   WebSignInUnderGuessing/<hosts>: 16, 64 or 200 hosts (127.0.1.1, ...) guess wrong passwords,
//   one connection each, guessing again after every refusal and coming back as soon as closed;
//   once a wrong password of every host has been judged, the real viewer (127.0.0.1) tries as in
//   WebSignInUnderFlood. Counters:
//     signin_s, quiet_signin_s     from the viewer's first try to its LoginOk, under the guessing
//                                  and without it (the reference, same run; goal: within 5 s)
//     tries                        the viewer's tries under the guessing
//     judged_per_s                 passwords judged per second in all, from the first guess to
//                                  the viewer's last frame (goal: at most 2)
//     frames_per_s, quiet_frames_per_s, frames_ratio   frames received per second
//     warm_up_s                    until a wrong password of every host had been judged
//     connections_per_s            the hosts' connections per second
//
//   StatusNonReaders: 32 status clients that ask all the time and never read (one that is
//   closed comes back at once) while channel 1 records. Counters:
//     rss_start_mib, rss_peak_mib, rss_after_mib   resident memory before, at the most during,
//                                                  and a few seconds after the clients left
//     growth_mib                                   rss_peak - rss_start (goal: under 20)
//     growth_ratio                                 growth_mib / rss_start_mib
//     after_mib                                    rss_after - rss_start
//     quiet_growth_mib, quiet_after_mib            the same of a window without clients, in
//                                                  the same run: the reference
//     frames_per_slot, quiet_frames_per_slot       frames recorded / (seconds x record rate)
//   NORVI_BENCH_SECONDS (default 60) sets the window.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "bench/remote_recorder.h"
#include "dvr/core/event_log.h"
#include "dvr/core/string_ids.h"
#include "dvr/remote/status_block.h"
#include "dvr/remote/status_server.h"
#include "dvr/remote/web_packet.h"
#include "dvr/remote/web_server.h"
#include "dvr/shell/main_dialog.h"
#include "platform/message_box.h"
#include "platform/strings.h"
#include "resources/strings/norvi_strings.h"
#include "tests/support/guess_flood.h"
#include "tests/support/source_connect.h"

namespace {

using bench::Pump;
using Recorder = bench::RemoteRecorder;

// A non-blocking connection under way (-1 when no socket could be made): a client thread must
// never wait in connect while the server's backlog is full.
int Connect(uint16_t port, int receiveBuffer = 0) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return -1;
    }
    if (receiveBuffer > 0) {
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
        errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Guessers on `connections` sockets for `seconds`: each sends a wrong password whenever it has
// its answer (or is let in), and reconnects at once when closed. Wrong passwords answered.
int Guess(uint16_t port, int connections, double seconds) {
    struct Guesser {
        int fd = -1;
        std::string pending;
    };
    dvr::WebPacket login;
    login.SetType(dvr::kWebLogin);
    login.SetText("guess");
    const std::string guess(login.View());
    std::vector<Guesser> guessers(static_cast<std::size_t>(connections));
    const auto open = [&](Guesser& g) {
        g.fd = Connect(port);
        g.pending.clear();
    };
    for (Guesser& g : guessers) {
        open(g);
    }
    int refused = 0;
    const double end = bench::WallSeconds() + seconds;
    std::vector<pollfd> polls(guessers.size());
    while (bench::WallSeconds() < end) {
        for (std::size_t i = 0; i < guessers.size(); ++i) {
            if (guessers[i].fd < 0) {
                open(guessers[i]);
            }
            polls[i] = {guessers[i].fd, POLLIN, 0};
        }
        if (::poll(polls.data(), polls.size(), 20) <= 0) {
            continue;
        }
        for (std::size_t i = 0; i < guessers.size(); ++i) {
            Guesser& g = guessers[i];
            if (g.fd < 0 || (polls[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::recv(g.fd, buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                continue;
            }
            if (n <= 0) {
                ::close(g.fd);
                g.fd = -1;
                continue;
            }
            g.pending.append(buffer, std::size_t(n));
            while (g.pending.size() >= dvr::kWebPacketSize) {
                const uint8_t type = uint8_t(g.pending[56]);
                g.pending.erase(0, dvr::kWebPacketSize);
                if (type == dvr::kWebBadPassword) {
                    ++refused;
                }
                if (type == dvr::kWebBadPassword || type == dvr::kWebAccepted) {
                    ::send(g.fd, guess.data(), guess.size(), MSG_NOSIGNAL);
                }
            }
        }
    }
    for (Guesser& g : guessers) {
        if (g.fd >= 0) {
            ::close(g.fd);
        }
    }
    return refused;
}

// The guess rate against one window of the program; the refusal lines of its log when asked.
std::optional<double> GuessRate(const dvr::RemoteTimings& timings, int connections, double seconds,
                                int* logLines = nullptr) {
    Recorder recorder;
    if (!recorder.Start(timings)) {
        return std::nullopt;
    }
    const uint16_t port = recorder.dialog->Web()->Port();
    std::atomic<bool> done{false};
    int refused = 0;
    std::thread attacker([&] {
        refused = Guess(port, connections, seconds);
        done = true;
    });
    while (!done) {
        Pump(0.02);
    }
    attacker.join();
    Pump(0.2);
    if (logLines != nullptr) {
        const std::string log = recorder.Log();
        const std::string text =
            "127.0.0.1:" + dvr::Blank(platform::Strings::Get(dvr::IDS_WEB_SIGN_IN_REFUSED));
        *logLines = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
            ++*logLines;
        }
        if (const auto at = log.find(text); at != std::string::npos) {
            const auto start = log.rfind('\n', at);
            const auto from = start == std::string::npos ? 0 : start + 1;
            std::fprintf(stderr, "%d connection(s), log line: %s\n", connections,
                         log.substr(from, log.find('\r', at) - from).c_str());
        }
    }
    return double(refused) / seconds;
}

// The reference server: no delay after a wrong password and no spacing between checks.
dvr::RemoteTimings Unguarded() {
    dvr::RemoteTimings timings;
    timings.signInDelayMs = 0;
    timings.signInDelayMostMs = 0;
    timings.signInCheckSpacingMs = 0;
    return timings;
}

void WebGuessRate(benchmark::State& state) {
    const double seconds = bench::EnvironmentInt("NORVI_BENCH_SECONDS", 10);
    for (auto _ : state) {
        const dvr::RemoteTimings unguarded = Unguarded();
        int lines1 = 0;
        int lines100 = 0;
        const auto reference = GuessRate(unguarded, 1, seconds);
        const auto one = GuessRate(dvr::RemoteTimings(), 1, seconds, &lines1);
        const auto hundred = GuessRate(dvr::RemoteTimings(), 100, seconds, &lines100);
        if (!reference || !one || !hundred) {
            state.SkipWithError("the program did not start");
            return;
        }
        state.counters["unguarded_per_s"] = *reference;
        state.counters["guesses_per_s_1"] = *one;
        state.counters["guesses_per_s_100"] = *hundred;
        state.counters["ratio_100"] = *reference > 0 ? *hundred / *reference : 0;
        state.counters["log_lines_1"] = lines1;
        state.counters["log_lines_100"] = lines100;
    }
}
BENCHMARK(WebGuessRate)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

int ConnectFrom(const std::string& source, uint16_t port) {
    return testing_support::ConnectFromSource(source, port);
}

std::string Source(int n) {
    return testing_support::LoopbackSource(n);
}

std::string LoginRecord(const std::string& password) {
    dvr::WebPacket login;
    login.SetType(dvr::kWebLogin);
    login.SetPassword(password);
    return std::string(login.View());
}

// One connection's bytes as they come; false once the server has closed it.
bool ReadInto(int fd, std::string& pending) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            pending.append(buffer, std::size_t(n));
            continue;
        }
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOTCONN);
    }
}

// The next record's type byte, taken from pending (-1: no whole record yet).
int TakeRecord(std::string& pending) {
    if (pending.size() < dvr::kWebPacketSize) {
        return -1;
    }
    const int type = uint8_t(pending[56]);
    pending.erase(0, dvr::kWebPacketSize);
    return type;
}

struct GuessFigures {
    int quick = 0;    // answers within the hang-up time
    int answers = 0;  // all answers
    bool found = false;
};

// Guessers from 200 addresses, 8 connections at a time, one password each: one waits
// `patience` for its answer, then hangs up and comes again from the next address.
GuessFigures GuessFromAddresses(uint16_t port, std::chrono::milliseconds patience, double seconds) {
    using Clock = std::chrono::steady_clock;
    struct Guesser {
        int fd = -1;
        std::string pending;
        bool asked = false;
        Clock::time_point askedAt;
    };
    GuessFigures figures;
    std::vector<Guesser> guessers(8);
    int guess = 0;
    int address = 0;
    const double end = bench::WallSeconds() + seconds;
    std::vector<pollfd> polls(guessers.size());
    while (bench::WallSeconds() < end) {
        for (Guesser& g : guessers) {
            bool done = g.fd < 0 || !ReadInto(g.fd, g.pending) ||
                        (g.asked && Clock::now() - g.askedAt > patience);
            for (int type = TakeRecord(g.pending); type >= 0 && !done;
                 type = TakeRecord(g.pending)) {
                if (!g.asked && type == dvr::kWebAccepted) {
                    ++guess;
                    const std::string login =
                        LoginRecord(guess == 150 ? "plumo" : "guess" + std::to_string(guess));
                    ::send(g.fd, login.data(), login.size(), MSG_NOSIGNAL);
                    g.asked = true;
                    g.askedAt = Clock::now();
                } else if (type == dvr::kWebBusy) {
                    done = true;
                } else if (g.asked) {
                    ++figures.answers;
                    figures.quick += Clock::now() - g.askedAt <= std::chrono::milliseconds(10);
                    figures.found = figures.found || type == dvr::kWebLoginOk;
                    done = true;
                }
            }
            if (done) {
                if (g.fd >= 0) {
                    ::close(g.fd);
                }
                g.fd = ConnectFrom(Source(10 + address++ % 200), port);
                g.pending.clear();
                g.asked = false;
            }
        }
        for (std::size_t i = 0; i < guessers.size(); ++i) {
            polls[i] = {guessers[i].fd, POLLIN, 0};
        }
        ::poll(polls.data(), polls.size(), 1);
    }
    for (Guesser& g : guessers) {
        if (g.fd >= 0) {
            ::close(g.fd);
        }
    }
    return figures;
}

struct AddressWindow {
    double checksPerSecond = 0;
    GuessFigures figures;
    double seconds = 0;
    bool ok = false;
};

AddressWindow GuessWindow(const dvr::RemoteTimings& timings, std::chrono::milliseconds patience,
                          double seconds) {
    AddressWindow window;
    Recorder recorder;
    if (!recorder.Start(timings)) {
        return window;
    }
    const uint16_t port = recorder.dialog->Web()->Port();
    const long long checksBefore = recorder.dialog->Web()->PasswordChecks();
    std::atomic<bool> done{false};
    const double start = bench::WallSeconds();
    std::thread attacker([&] {
        window.figures = GuessFromAddresses(port, patience, seconds);
        done = true;
    });
    while (!done) {
        Pump(0.02);
    }
    attacker.join();
    window.seconds = bench::WallSeconds() - start;
    window.checksPerSecond =
        double(recorder.dialog->Web()->PasswordChecks() - checksBefore) / window.seconds;
    window.ok = true;
    return window;
}

void WebGuessAcrossAddresses(benchmark::State& state) {
    const double seconds = bench::EnvironmentInt("NORVI_BENCH_SECONDS", 10);
    for (auto _ : state) {
        const dvr::RemoteTimings unguarded = Unguarded();
        const AddressWindow reference =
            GuessWindow(unguarded, std::chrono::milliseconds(10), seconds);
        const AddressWindow hurried =
            GuessWindow(dvr::RemoteTimings(), std::chrono::milliseconds(10), seconds);
        const AddressWindow patient =
            GuessWindow(dvr::RemoteTimings(), std::chrono::milliseconds(3000), seconds);
        if (!reference.ok || !hurried.ok || !patient.ok) {
            state.SkipWithError("the program did not start");
            return;
        }
        state.counters["checks_per_s"] = hurried.checksPerSecond;
        state.counters["quick_per_s"] = hurried.figures.quick / hurried.seconds;
        state.counters["found"] = hurried.figures.found ? 1 : 0;
        state.counters["patient_answers_per_s"] = patient.figures.answers / patient.seconds;
        state.counters["patient_checks_per_s"] = patient.checksPerSecond;
        state.counters["ref_checks_per_s"] = reference.checksPerSecond;
        state.counters["ref_quick_per_s"] = reference.figures.quick / reference.seconds;
        state.counters["ref_found"] = reference.figures.found ? 1 : 0;
        state.counters["checks_ratio"] =
            reference.checksPerSecond > 0 ? hurried.checksPerSecond / reference.checksPerSecond : 0;
    }
}
BENCHMARK(WebGuessAcrossAddresses)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Waits for the next whole record on a blocking-by-poll connection (-1: none in time, or closed).
int NextRecord(int fd, std::string& pending, double timeout) {
    const double end = bench::WallSeconds() + timeout;
    for (;;) {
        if (const int type = TakeRecord(pending); type >= 0) {
            return type;
        }
        if (!ReadInto(fd, pending) || bench::WallSeconds() >= end) {
            return -1;
        }
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 5);
    }
}

// Waits for the next frame record and its picture, passing other records by.
bool NextFrame(int fd, std::string& pending, double timeout) {
    const double end = bench::WallSeconds() + timeout;
    for (;;) {
        if (pending.size() >= dvr::kWebPacketSize) {
            if (uint8_t(pending[56]) != dvr::kWebFrame) {
                pending.erase(0, dvr::kWebPacketSize);
                continue;
            }
            uint32_t length = 0;
            std::memcpy(&length, pending.data() + 112, sizeof length);
            if (pending.size() >= dvr::kWebPacketSize + length) {
                pending.erase(0, dvr::kWebPacketSize + length);
                return true;
            }
        }
        if (!ReadInto(fd, pending) || bench::WallSeconds() >= end) {
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 5);
    }
}

struct ViewerFigures {
    double signInSeconds = -1;  // -1: never signed in
    int tries = 0;
    double framesPerSecond = 0;
};

// The real viewer from 127.0.0.1: a try every 0.5 s (for at most 10 s) until it signs in, then
// one frame request of channel 1 per frame received for frameSeconds.
ViewerFigures RealViewer(uint16_t port, double frameSeconds) {
    ViewerFigures figures;
    const double first = bench::WallSeconds();
    int fd = -1;
    std::string pending;
    while (figures.signInSeconds < 0 && bench::WallSeconds() - first < 10.0) {
        const double tryAt = first + 0.5 * figures.tries;
        while (bench::WallSeconds() < tryAt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ++figures.tries;
        fd = ConnectFrom("127.0.0.1", port);
        pending.clear();
        if (fd >= 0 && NextRecord(fd, pending, 1.0) == dvr::kWebAccepted) {
            const std::string login = LoginRecord("plumo");
            ::send(fd, login.data(), login.size(), MSG_NOSIGNAL);
            if (NextRecord(fd, pending, 3.0) == dvr::kWebLoginOk) {
                figures.signInSeconds = bench::WallSeconds() - first;
                break;
            }
        }
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
    if (figures.signInSeconds < 0) {
        return figures;
    }
    dvr::WebPacket request;
    request.SetType(dvr::kWebFrame);
    request.SetChannel(1);
    request.SetWanted(1, 1);
    const std::string ask(request.View());
    int frames = 0;
    const double start = bench::WallSeconds();
    while (bench::WallSeconds() - start < frameSeconds) {
        ::send(fd, ask.data(), ask.size(), MSG_NOSIGNAL);
        if (!NextFrame(fd, pending, 1.0)) {
            break;
        }
        ++frames;
    }
    figures.framesPerSecond = frames / (bench::WallSeconds() - start);
    ::close(fd);
    return figures;
}

// The window with channel 1's camera on, for a viewer to watch.
bool StartWatched(Recorder& recorder) {
    if (!recorder.Start(dvr::RemoteTimings())) {
        return false;
    }
    recorder.dialog->OnChannel(1);
    recorder.dialog->OnCameraOn();
    return true;
}

// RealViewer on a thread of its own while this one turns the window's loop.
ViewerFigures WatchWhileTheLoopTurns(uint16_t port) {
    ViewerFigures figures;
    std::atomic<bool> done{false};
    std::thread viewer([&] {
        figures = RealViewer(port, 3.0);
        done = true;
    });
    while (!done) {
        Pump(0.02);
    }
    viewer.join();
    return figures;
}

struct FloodWindow {
    ViewerFigures viewer;
    int floodConnections = 0;
    bool ok = false;
};

// The viewer's window with a reconnecting host on 127.0.0.2 (flood) or without one.
FloodWindow ViewerWindow(bool flood) {
    FloodWindow window;
    Recorder recorder;
    if (!StartWatched(recorder)) {
        return window;
    }
    const uint16_t port = recorder.dialog->Web()->Port();
    std::atomic<bool> stop{false};
    std::atomic<int> connections{0};
    std::thread host;
    if (flood) {
        host = std::thread([&] {
            std::vector<int> fds(8, -1);
            std::vector<std::string> pendings(fds.size());
            std::vector<pollfd> polls(fds.size());
            while (!stop) {
                for (std::size_t i = 0; i < fds.size(); ++i) {
                    if (fds[i] < 0 || !ReadInto(fds[i], pendings[i])) {
                        if (fds[i] >= 0) {
                            ::close(fds[i]);
                        }
                        fds[i] = ConnectFrom(Source(2), port);
                        pendings[i].clear();
                        ++connections;
                    }
                    pendings[i].clear();  // read and never answered
                    polls[i] = {fds[i], POLLIN, 0};
                }
                ::poll(polls.data(), polls.size(), 2);
            }
            for (int fd : fds) {
                if (fd >= 0) {
                    ::close(fd);
                }
            }
        });
        // The host is at it before the viewer comes.
        while (connections < 20) {
            Pump(0.01);
        }
        Pump(0.5);
    }
    const int connectionsBefore = connections;
    window.viewer = WatchWhileTheLoopTurns(port);
    window.floodConnections = connections - connectionsBefore;
    stop = true;
    if (host.joinable()) {
        host.join();
    }
    Pump(0.2);
    window.ok = true;
    return window;
}

void WebSignInUnderFlood(benchmark::State& state) {
    for (auto _ : state) {
        const FloodWindow quiet = ViewerWindow(false);
        const FloodWindow flooded = ViewerWindow(true);
        if (!quiet.ok || !flooded.ok) {
            state.SkipWithError("the program did not start");
            return;
        }
        state.counters["signin_s"] = flooded.viewer.signInSeconds;
        state.counters["quiet_signin_s"] = quiet.viewer.signInSeconds;
        state.counters["tries"] = flooded.viewer.tries;
        state.counters["frames_per_s"] = flooded.viewer.framesPerSecond;
        state.counters["quiet_frames_per_s"] = quiet.viewer.framesPerSecond;
        state.counters["frames_ratio"] =
            quiet.viewer.framesPerSecond > 0
                ? flooded.viewer.framesPerSecond / quiet.viewer.framesPerSecond
                : 0;
        state.counters["flood_connections"] = flooded.floodConnections;
    }
}
BENCHMARK(WebSignInUnderFlood)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

struct GuessingWindow {
    ViewerFigures viewer;
    double warmUpSeconds = 0;
    double judgedPerSecond = 0;
    double connectionsPerSecond = 0;
    bool ok = false;
};

// The viewer's window while `hosts` hosts guess wrong passwords (testing_support::GuessFlood),
// from the moment a wrong password of every host has been judged: until then a host that never
// guessed cannot be told from the viewer.
GuessingWindow ViewerThroughGuessing(int hosts) {
    GuessingWindow window;
    Recorder recorder;
    if (!StartWatched(recorder)) {
        return window;
    }
    dvr::WebServer& web = *recorder.dialog->Web();
    const long long checksBefore = web.PasswordChecks();
    const double start = bench::WallSeconds();
    testing_support::GuessFlood flood(hosts, testing_support::GuessingIPv4Host, web.Port());
    while (web.HostsWithFailures() < std::size_t(hosts)) {
        if (bench::WallSeconds() - start > hosts + 60.0) {
            return window;
        }
        Pump(0.05);
    }
    window.warmUpSeconds = bench::WallSeconds() - start;
    window.viewer = WatchWhileTheLoopTurns(web.Port());
    const double seconds = bench::WallSeconds() - start;
    window.judgedPerSecond = double(web.PasswordChecks() - checksBefore) / seconds;
    window.connectionsPerSecond = flood.Connections() / seconds;
    flood.Stop();
    Pump(0.2);
    window.ok = true;
    return window;
}

void WebSignInUnderGuessing(benchmark::State& state) {
    const int hosts = int(state.range(0));
    for (auto _ : state) {
        const FloodWindow quiet = ViewerWindow(false);
        const GuessingWindow flooded = ViewerThroughGuessing(hosts);
        if (!quiet.ok || !flooded.ok) {
            state.SkipWithError("the program did not start, or the hosts never all guessed");
            return;
        }
        state.counters["signin_s"] = flooded.viewer.signInSeconds;
        state.counters["quiet_signin_s"] = quiet.viewer.signInSeconds;
        state.counters["tries"] = flooded.viewer.tries;
        state.counters["judged_per_s"] = flooded.judgedPerSecond;
        state.counters["frames_per_s"] = flooded.viewer.framesPerSecond;
        state.counters["quiet_frames_per_s"] = quiet.viewer.framesPerSecond;
        state.counters["frames_ratio"] =
            quiet.viewer.framesPerSecond > 0
                ? flooded.viewer.framesPerSecond / quiet.viewer.framesPerSecond
                : 0;
        state.counters["warm_up_s"] = flooded.warmUpSeconds;
        state.counters["connections_per_s"] = flooded.connectionsPerSecond;
    }
}
BENCHMARK(WebSignInUnderGuessing)
    ->Arg(16)
    ->Arg(64)
    ->Arg(200)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

struct MemoryWindow {
    double rssStart = 0;
    double rssPeak = 0;
    double rssAfter = 0;
    double framesPerSlot = 0;
    int connections = 0;
    bool ok = false;
};

// One window of the recorder with channel 1 recording, with `clients` status clients that ask
// all the time and never read (0: none, the reference).
MemoryWindow RecordWithNonReaders(int clients, double seconds) {
    MemoryWindow result;
    Recorder recorder;
    if (!recorder.Start(dvr::RemoteTimings())) {
        return result;
    }
    dvr::CDvrMainDlg& dialog = *recorder.dialog;
    dialog.OnChannel(1);
    dialog.OnCameraOn();
    dialog.OnRecord();
    Pump(2.0);
    result.rssStart = bench::ResidentMiB();
    const int framesStart = dialog.m_avi.MainFrameCount(1);
    const double wallStart = bench::WallSeconds();
    const uint16_t port = dialog.Status()->Port();

    dvr::StatusBlock query;
    query.type = dvr::kStatusQuery;
    const auto encoded = query.Encode();
    std::string burst;
    for (int i = 0; i < 256; ++i) {
        burst.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
    }
    std::atomic<bool> done{false};
    std::atomic<int> connections{0};
    std::thread askers([&] {
        std::vector<int> fds(std::size_t(clients), -1);
        const double end = bench::WallSeconds() + seconds;
        while (bench::WallSeconds() < end) {
            for (int& fd : fds) {
                if (fd < 0) {
                    fd = Connect(port, 4096);
                    ++connections;
                }
                if (fd >= 0 &&
                    ::send(fd, burst.data(), burst.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
                    errno != EAGAIN && errno != EWOULDBLOCK) {
                    ::close(fd);
                    fd = -1;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (int fd : fds) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
        done = true;
    });
    result.rssPeak = result.rssStart;
    while (!done) {
        Pump(0.1);
        result.rssPeak = std::max(result.rssPeak, bench::ResidentMiB());
    }
    askers.join();
    const double wall = bench::WallSeconds() - wallStart;
    const int frames = dialog.m_avi.MainFrameCount(1) - framesStart;
    Pump(3.0);  // the clients' closes are seen and their buffers let go
    result.rssAfter = bench::ResidentMiB();
    result.framesPerSlot = double(frames) / (wall * dialog.m_options.channel[1].recordRate);
    result.connections = connections.load();
    result.ok = true;
    return result;
}

void StatusNonReaders(benchmark::State& state) {
    const double seconds = bench::EnvironmentInt("NORVI_BENCH_SECONDS", 60);
    for (auto _ : state) {
        const MemoryWindow quiet = RecordWithNonReaders(0, seconds);
        const MemoryWindow abused = RecordWithNonReaders(32, seconds);
        if (!quiet.ok || !abused.ok) {
            state.SkipWithError("the program did not start");
            return;
        }
        state.counters["rss_start_mib"] = abused.rssStart;
        state.counters["rss_peak_mib"] = abused.rssPeak;
        state.counters["rss_after_mib"] = abused.rssAfter;
        state.counters["growth_mib"] = abused.rssPeak - abused.rssStart;
        state.counters["after_mib"] = abused.rssAfter - abused.rssStart;
        state.counters["quiet_growth_mib"] = quiet.rssPeak - quiet.rssStart;
        state.counters["quiet_after_mib"] = quiet.rssAfter - quiet.rssStart;
        state.counters["growth_ratio"] = (abused.rssPeak - abused.rssStart) / abused.rssStart;
        state.counters["frames_per_slot"] = abused.framesPerSlot;
        state.counters["quiet_frames_per_slot"] = quiet.framesPerSlot;
        state.counters["connections"] = abused.connections;
    }
}
BENCHMARK(StatusNonReaders)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
