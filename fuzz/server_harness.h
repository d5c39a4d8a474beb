// What the server targets share: the recorder's state the servers read and change, a host that
// stands in for the main window, the event loop, and one loopback client per input that sends
// the fuzzer's bytes in pieces of fuzzer-chosen sizes and collects every reply. A server is
// driven through its real sockets, so the bytes take the path a peer's bytes take.
#pragma once

#include <QCoreApplication>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dvr/core/main_dialog_state.h"
#include "dvr/remote/remote_host.h"
#include "platform/tcp_listener.h"

namespace fuzzing {

// The main window as the servers see it: every call is taken, the ones that change the
// recorder change the state below, and work for the window thread runs at the next pump.
class FakeHost : public dvr::RemoteHost {
public:
    explicit FakeHost(dvr::ChannelState& channels) : channels_(channels) {}

    std::tm LocalNow() const override {
        std::tm now{};
        now.tm_year = 126;
        now.tm_mon = 11;
        now.tm_mday = 8;
        now.tm_hour = 8;
        return now;
    }
    void AddEventLine(const std::string&, const std::string&) override { ++events; }
    void WriteLog(int, int, const std::string&) const override {}
    void UpdateChannelCaptions(int channel, int, bool) override { CheckChannel(channel, true); }
    void RemoteChannelControl(int channel, int op) override {
        CheckChannel(channel, false);
        if (op < 1 || op > 3) {
            std::abort();
        }
        auto& flag = op == 1 ? channels_.motionOn[channel] : channels_.recording[channel];
        flag = flag ? 0 : 1;
    }
    void WriteMotionKey(int channel, const std::string&, int) override {
        CheckChannel(channel, false);
    }
    void RunOnUiThread(std::function<void()> work) override { queued.push_back(std::move(work)); }
    void RestartRemoteStatusTimer() override {}
    void StopRemoteStatusTimer() override {}
    bool CheckWebPassword(const std::string& password) const override {
        return password == kPassword;
    }
    std::string WebTimeText() const override { return "0"; }
    void WebViewerEnded(bool) override {}
    void ApplyChannelMode(int channel, int mode) override {
        CheckChannel(channel, false);
        if (mode < 1 || mode > 4) {
            std::abort();  // the server passed on a mode no client may ask for
        }
    }

    void RunQueued() {
        while (!queued.empty()) {
            auto work = std::move(queued.front());
            queued.erase(queued.begin());
            work();
        }
    }

    static constexpr const char* kPassword = "plumo";
    std::vector<std::function<void()>> queued;
    int events = 0;

private:
    // Channel 0 stands for "every channel" only where the captions are cleared.
    static void CheckChannel(int channel, bool zeroAllowed) {
        if (channel < (zeroAllowed ? 0 : 1) || channel > dvr::kChannels) {
            std::abort();
        }
    }
    dvr::ChannelState& channels_;
};

// The recorder's state at a typical moment: cameras 1 and 2 on, channel 1 recording; the
// input's first byte locks the system (bit 7) or switches the remote service off (bit 6).
struct RecorderState {
    explicit RecorderState(uint8_t scene) {
        for (int ch = 1; ch <= dvr::kChannels; ++ch) {
            channels.name[ch] = "Cam" + std::to_string(ch);
            remote.mobileSnapshotIdle[ch] = 1;
            remote.mobileResendIdle[ch] = 1;
        }
        channels.cameraOn[1] = 1;
        channels.cameraOn[2] = 1;
        channels.recording[1] = 1;
        lock.locked = scene & 0x80 ? 1 : 0;
        remote.serviceActive = scene & 0x40 ? 0 : 1;
    }
    dvr::ChannelState channels;
    dvr::OperatingOptions options;
    dvr::AlarmState alarm;
    dvr::SystemLock lock;
    dvr::RemoteState remote;
    dvr::ChannelSync sync;
    FakeHost host{channels};
};

}  // namespace fuzzing

// Every server target runs its sockets on this event loop, and a peer that goes away while a
// reply is written must not end the run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
    platform::IgnoreBrokenPipes();
    return 0;
}

namespace fuzzing {

// Lets the sockets and the host's queued work run until `done` or a short while has passed.
inline void Pump(FakeHost& host, const std::function<bool()>& done, int rounds = 40) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        host.RunQueued();
        if (done()) {
            return;
        }
    }
}

// One peer of a server on loopback.
class Peer {
public:
    bool Connect(uint16_t port, FakeHost& host, const std::function<bool()>& accepted) {
        socket_.connectToHost("127.0.0.1", port);
        if (!socket_.waitForConnected(1000)) {
            return false;
        }
        Pump(host, accepted);
        return true;
    }
    // Sends the stream in pieces of 1 to maxPiece bytes (sizes from seed), letting the server
    // read each piece before the next; afterPiece runs after each.
    void Send(std::string_view stream, unsigned seed, std::size_t maxPiece, FakeHost& host,
              const std::function<void()>& afterPiece = {}) {
        std::size_t at = 0;
        while (at < stream.size() && socket_.state() == QAbstractSocket::ConnectedState) {
            seed = seed * 1103515245u + 12345u;
            const std::size_t piece =
                std::min<std::size_t>(1 + (seed >> 16) % maxPiece, stream.size() - at);
            socket_.write(stream.data() + at, qint64(piece));
            socket_.waitForBytesWritten(100);
            at += piece;
            Pump(
                host, [] { return false; }, 2);
            if (afterPiece) {
                afterPiece();
            }
            Read();
        }
    }
    void Close(FakeHost& host) {
        socket_.disconnectFromHost();
        Pump(
            host, [] { return false; }, 3);
    }
    const std::string& Replies() {
        Read();
        return replies_;
    }

private:
    void Read() {
        const QByteArray bytes = socket_.readAll();
        replies_.append(bytes.constData(), std::size_t(bytes.size()));
    }
    QTcpSocket socket_;
    std::string replies_;
};

}  // namespace fuzzing
