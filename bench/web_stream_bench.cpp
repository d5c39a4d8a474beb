// One web viewer that asks for the next frame as soon as one arrives, against a synthetic
// camera at the display rate: "frames_vs_display" is the frames the viewer got per second over
// the display rate (goal 1.0), "delay_ms" / "delay_max_ms" the time from the grabber's hand-off
// to the viewer holding the whole frame (goal under 100 ms).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "dvr/remote/web_server.h"
#include "dvr/video/frame_format.h"
#include "dvr/video/frame_road.h"
#include "platform/ui_dispatch.h"

namespace {

using Clock = std::chrono::steady_clock;

// Lets the web server run without the main window: it accepts only the password "pw", gives "MAX"
// as the web time text and hands UI work to the Qt loop. Every other callback does nothing.
struct BenchHost : dvr::RemoteHost {
    std::tm LocalNow() const override { return platform::SystemClock().LocalNow(); }
    void AddEventLine(const std::string&, const std::string&) override {}
    void WriteLog(int, int, const std::string&) const override {}
    void UpdateChannelCaptions(int, int, bool) override {}
    void RemoteChannelControl(int, int) override {}
    void WriteMotionKey(int, const std::string&, int) override {}
    // The posted work runs only when the main thread turns the loop, which is why the benchmark
    // calls processEvents while the viewer runs.
    void RunOnUiThread(std::function<void()> work) override { platform::PostToUi(std::move(work)); }
    void RestartRemoteStatusTimer() override {}
    void StopRemoteStatusTimer() override {}
    bool CheckWebPassword(const std::string& password) const override { return password == "pw"; }
    std::string WebTimeText() const override { return "MAX"; }
    void WebViewerEnded(bool) override {}
    void ApplyChannelMode(int, int) override {}
};

// Keeps calling recv until exactly size bytes have arrived, so short reads are joined; false as
// soon as the peer closes or recv fails.
bool ReadAll(int fd, char* into, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::recv(fd, into + got, size - got, 0);
        if (n <= 0) {
            return false;
        }
        got += std::size_t(n);
    }
    return true;
}

// The send result is not checked; a failed send shows up as the next ReadAll failing. MSG_NOSIGNAL
// keeps a closed socket from raising SIGPIPE.
void SendRecord(int fd, const dvr::WebPacket& packet) {
    ::send(fd, packet.View().data(), packet.View().size(), MSG_NOSIGNAL);
}

void BM_WebStreamToOneViewer(benchmark::State& state) {
    // QCoreApplication keeps argc and argv for its whole life, so they are static. The application
    // is created once, and only when none exists yet.
    static int argc = 1;
    static char name[] = "norvi_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;

    dvr::ChannelState channels;
    dvr::OperatingOptions options;
    dvr::AlarmState alarm;
    dvr::RemoteState remote;
    dvr::ChannelSync sync;
    sync.webFrameEvent = std::make_unique<platform::AutoResetEvent>();
    // Channel 1 is the only camera, at the small capture size.
    channels.cameraOn[1] = 1;
    channels.captureWidth[1] = dvr::kSmallWidth;
    channels.captureHeight[1] = dvr::kSmallHeight;
    channels.snapshotCount[1] = 2;
    dvr::PublishedSettings settings;
    settings.Update([](dvr::RecorderSettings& next) { next.channel[1].timeStamp = 1; });
    const int displayRate = options.channel[1].displayRate;
    dvr::CMotionDetector tables;
    tables.Init();
    bench::NoFrameConsumers consumers;
    dvr::FrameRoad road({channels, settings, remote, sync}, tables, platform::SystemClock(),
                        "/nonexistent/", consumers);
    BenchHost host;
    dvr::WebServer server({channels, options, alarm, remote, sync}, host,
                          dvr::DefaultCompressorCatalog());
    // Port 0 lets the system choose a free loopback port, which Port() then reads back.
    if (!server.Start(0, "127.0.0.1")) {
        state.SkipWithError("no port");
        return;
    }
    const uint16_t port = server.Port();

    for (auto _ : state) {
        std::atomic<bool> stop{false};
        // The steady-clock time of the most recent hand-off, written by the camera and read by the
        // viewer.
        std::atomic<int64_t> handOffNs{0};
        // The camera: a moving picture at the display rate.
        std::thread camera([&] {
            std::vector<uint8_t> frame(dvr::kSmallFrameBytes);
            const auto start = Clock::now();
            for (int i = 0; !stop; ++i) {
                for (std::size_t p = 0; p < frame.size(); ++p) {
                    // Each frame differs from the last (byte p is p / 3 + 7i), so every frame is a
                    // new picture.
                    frame[p] = uint8_t(p / 3 + i * 7);
                }
                // A hand-off is stamped only when this OnFrame turns the web slot from not ready
                // to ready. A frame that arrives while the slot is still ready leaves the old
                // stamp.
                const bool before = remote.webFrames[1].ready != 0;
                road.OnFrame(1, double(i) / displayRate, frame.data(), long(frame.size()));
                if (!before && remote.webFrames[1].ready != 0) {
                    handOffNs = Clock::now().time_since_epoch().count();
                }
                // Sleeping until an absolute time measured from start keeps the rate from
                // drifting; at a rate of 10, the fourth frame (i = 3) waits until 400 ms after
                // start.
                std::this_thread::sleep_until(
                    start + std::chrono::microseconds(1'000'000 * (i + 1) / displayRate));
            }
        });
        std::atomic<int> frames{0};
        std::atomic<double> delaySum{0};
        std::atomic<double> delayMax{0};
        double seconds = 0;
        std::thread viewer([&] {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            // The server sends one record as soon as the connection is made, and it has to be read
            // before logging in.
            char record[dvr::kWebPacketSize];
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                !ReadAll(fd, record, sizeof record)) {
                // Setting stop on failure also ends the camera and the main loop; seconds stays 0,
                // so the counters report 0.
                stop = true;
                ::close(fd);
                return;
            }
            dvr::WebPacket login;
            login.SetType(dvr::kWebLogin);
            login.SetText("pw");
            SendRecord(fd, login);
            // The answer to the login is read off the socket but not checked.
            ReadAll(fd, record, sizeof record);
            dvr::WebPacket request;
            request.SetType(dvr::kWebFrame);
            request.SetChannel(1);
            request.SetWanted(1, 1);
            const auto start = Clock::now();
            std::vector<char> picture;
            // The viewer sends its next request only after the whole previous frame has arrived,
            // for three seconds.
            while (Clock::now() - start < std::chrono::seconds(3)) {
                SendRecord(fd, request);
                if (!ReadAll(fd, record, sizeof record)) {
                    break;
                }
                const dvr::WebPacket frame(reinterpret_cast<const uint8_t*>(record));
                // The header record gives the length of the picture bytes that follow it.
                picture.resize(frame.Length());
                if (!ReadAll(fd, picture.data(), picture.size())) {
                    break;
                }
                // The delay runs from the latest hand-off to the moment the last byte of the
                // picture arrives, in milliseconds.
                const double delay =
                    double(Clock::now().time_since_epoch().count() - handOffNs.load()) / 1e6;
                // The first frame counts toward frames but not toward the delays, which is why the
                // average divides by frames - 1.
                if (++frames == 1) {
                    continue;  // the first one waits for the compressor to open
                }
                delaySum = delaySum + delay;
                delayMax = std::max(delayMax.load(), delay);
            }
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            ::close(fd);
            // stop is set only after the socket is closed, so the main loop stops turning once the
            // viewer is gone.
            stop = true;
        });
        while (!stop) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        viewer.join();
        camera.join();
        // About 100 ms of events, so the server handles the closed connection before the counters
        // are set and the objects are torn down.
        for (int i = 0; i < 50; ++i) {  // the server sees the viewer go
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Counts the first frame too; for example, 45 frames in 3.0 s at a rate of 15 gives 45 / 3
        // / 15 = 1.0.
        state.counters["frames_vs_display"] = seconds > 0 ? frames / seconds / displayRate : 0;
        state.counters["delay_ms"] = frames > 1 ? delaySum.load() / (frames - 1) : 0;
        state.counters["delay_max_ms"] = delayMax.load();
    }
}
BENCHMARK(BM_WebStreamToOneViewer)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
