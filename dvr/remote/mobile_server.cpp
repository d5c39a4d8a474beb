/*
 * Serves one phone at a time on a TCP listener. Received bytes go through the command reader, and
 * each whole code is executed in turn, with replies sent as decimal text. A picture request
 * (301-304) sets the channel's mobileRequest flag and pauses execution. Execution resumes when
 * SendSnapshot, finished with a frame, posts PictureDone through the host's UI-thread runner, or
 * when the wait timer gives up. The current connection is guarded by phoneLock_ and the last JPEG
 * by pictureLock_.
 */
#include "dvr/remote/mobile_server.h"

#include <chrono>

#include "dvr/core/event_log.h"
#include "dvr/core/string_ids.h"
#include "dvr/remote/alert_options.h"
#include "dvr/video/frame_format.h"
#include "dvr/video/jpeg_encoder.h"
#include "platform/clock.h"
#include "platform/strings.h"

namespace dvr {

namespace {
constexpr int kListenBacklog = 5;
constexpr const char* kCameraOffReply = "905";  // no line feed
constexpr const char* kExitReply = "999\n";
// A picture request waits for the channel's next frame; without one by then it is given up.
constexpr int kPictureWaitMs = 3000;

double MonotonicNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

// The reader counts seconds, so phonePartialMs is divided by 1000: 2000 ms gives 2.0.
MobileServer::MobileServer(MobileServerState state, RemoteHost& host, platform::TcpLimits limits,
                           RemoteTimings timings)
    : state_(state),
      host_(host),
      listener_(limits),
      reader_(timings.phonePartialMs / 1000.0),
      connectionLog_(timings) {
    listener_.onAccept = [this](std::shared_ptr<platform::TcpConnection> phone) {
        OnAccept(std::move(phone));
    };
}

MobileServer::~MobileServer() {
    // The listener is closed first, so no phone is accepted during destruction. The current
    // phone's callbacks capture this, so they are cleared.
    listener_.Close();
    if (auto phone = Phone()) {
        phone->onReadable = nullptr;
        phone->onClosed = nullptr;
    }
}

bool MobileServer::Start(uint16_t port, const std::string& address) {
    for (int ch = 1; ch <= kChannels; ++ch) {
        state_.remote.mobileRequest[ch] = 0;
    }
    return listener_.Listen(port, kListenBacklog, address);
}

bool MobileServer::PhoneConnected() const {
    auto phone = Phone();
    return phone && phone->IsOpen();
}

// Returns a copy of the pointer taken under the lock. The caller keeps the connection alive while
// using it, even if another thread replaces or drops it.
std::shared_ptr<platform::TcpConnection> MobileServer::Phone() const {
    std::lock_guard<std::mutex> lock(phoneLock_);
    return phone_;
}

void MobileServer::OnAccept(std::shared_ptr<platform::TcpConnection> phone) {
    // One phone is served: an earlier one is closed before the new one takes its place.
    std::shared_ptr<platform::TcpConnection> earlier;
    {
        std::lock_guard<std::mutex> lock(phoneLock_);
        // Only the swap happens under the lock. The earlier phone's callbacks are cleared before
        // it is closed, so its close runs no handler.
        earlier = std::move(phone_);
        phone_ = phone;
    }
    if (earlier) {
        earlier->onReadable = nullptr;
        earlier->onClosed = nullptr;
        earlier->Close();
    }
    reader_.Clear();
    pictureWaiting_ = false;
    pictureTimer_.Stop();
    for (int ch = 1; ch <= kChannels; ++ch) {
        state_.remote.mobileRequest[ch] = 0;
    }
    std::weak_ptr<platform::TcpConnection> weak = phone;
    phone->onReadable = [this] { OnReceive(); };
    // A weak pointer, so the connection does not own itself. OnExit runs only while the closed
    // connection is still the current phone, so a replaced phone's late close leaves the new
    // session alone.
    phone->onClosed = [this, weak] {
        if (weak.lock() == Phone()) {
            OnExit();
        }
    };
}

void MobileServer::OnReceive() {
    auto phone = Phone();
    if (!phone || pictureWaiting_) {
        return;  // while a picture is made, what follows stays unread
    }
    reader_.Feed(phone->Receive(phone->Available()), MonotonicNow());
    ExecuteReady();
}

void MobileServer::ExecuteReady() {
    auto phone = Phone();
    // Stops as soon as a command starts a picture. The rest stays queued in the reader until
    // PictureDone.
    while (phone && !pictureWaiting_) {
        auto command = reader_.Next();
        if (!command) {
            break;
        }
        Execute(*command);
        if (Phone() != phone) {
            return;  // the phone was let go (500): what it sent after is not served
        }
    }
}

// The picture's header has gone (or the picture was given up): the commands after it go on,
// then what came meanwhile.
void MobileServer::PictureDone() {
    // Both the timer and a posted resume can arrive; whichever comes second does nothing.
    if (!pictureWaiting_) {
        return;
    }
    pictureWaiting_ = false;
    pictureTimer_.Stop();
    ExecuteReady();
    auto phone = Phone();
    // Commands run above may have started another picture. Only if not are bytes that arrived
    // meanwhile read now, since OnReceive left them unread.
    if (!pictureWaiting_ && phone && phone->Available() > 0) {
        OnReceive();
    }
}

void MobileServer::OnExit() {
    if (auto phone = Phone()) {
        Send(phone, kExitReply);  // to a phone that is gone: it simply fails
    }
    for (int ch = 1; ch <= kChannels; ++ch) {
        state_.remote.mobileRequest[ch] = 0;
    }
    // Logged before DropPhone, while the peer address can still be read for the log gate.
    LogPhoneConnection(IDS_MOBILE_EXIT);
    host_.UpdateChannelCaptions(0, kCaptionRemoteClear, false);
    DropPhone();
}

void MobileServer::DropPhone() {
    std::shared_ptr<platform::TcpConnection> phone;
    {
        std::lock_guard<std::mutex> lock(phoneLock_);
        // Emptied under the lock before closing, so Phone() returns null from here on and
        // ExecuteReady stops.
        phone = std::move(phone_);
    }
    if (phone) {
        phone->onReadable = nullptr;
        phone->onClosed = nullptr;
        phone->Close();
    }
    reader_.Clear();
    pictureWaiting_ = false;
    pictureTimer_.Stop();
}

bool MobileServer::Send(const std::shared_ptr<platform::TcpConnection>& phone,
                        const std::string& bytes) {
    return phone && phone->Send(bytes);
}

void MobileServer::SendReply(const std::string& reply) {
    Send(Phone(), reply);
}

PerChannel<bool> MobileServer::CamerasOn() const {
    PerChannel<bool> on{};
    for (int ch = 1; ch <= kChannels; ++ch) {
        on[ch] = state_.channels.cameraOn[ch] != 0;
    }
    return on;
}

void MobileServer::Execute(int code) {
    ChannelState& channels = state_.channels;
    RemoteState& remote = state_.remote;
    auto phone = Phone();
    if (!IsMobileCommand(code)) {
        return;  // any other number: no reply, nothing changes
    }
    if (code == 100) {
        ReplyConnection();
        LogPhoneConnection(IDS_MOBILE_CONNECTION);
    } else if (code == 176 || code == 200 || code == 240) {
        // 176 gives width 120, 200 gives 160 and 240 gives 240. Each of them replies with prefix
        // 200.
        remote.mobileSnapshotWidth = code == 176 ? 120 : code == 200 ? 160 : 240;
        ReplyCameraStatus(200);
    } else if (code >= 301 && code <= 304) {
        // 303 picks channel 3. A camera that is off gets "905" and no picture starts.
        const int ch = code - 300;
        if (!channels.cameraOn[ch]) {
            Send(phone, kCameraOffReply);
            return;
        }
        host_.UpdateChannelCaptions(ch, kCaptionPhoneMarker, false);
        // Execution pauses here. The timer clears the request and resumes if no frame comes within
        // kPictureWaitMs.
        pictureWaiting_ = true;
        pictureTimer_.Start(kPictureWaitMs, [this, ch] {
            state_.remote.mobileRequest[ch] = 0;
            PictureDone();
        });
        remote.mobileRequest[ch] = 1;  // the channel's next frame makes the picture
    } else if (code >= 400 && code <= 403) {
        SendPictureBytes();
    } else if (code == 500) {
        // The reply goes out before the drop, and ExecuteReady then sees that the phone changed.
        Send(phone, kExitReply);
        host_.UpdateChannelCaptions(0, kCaptionRemoteClear, false);
        DropPhone();
    } else if (code == 600 || code == 900) {
        ReplyCameraStatus(code);
    } else if ((code >= 601 && code <= 604) || (code >= 901 && code <= 904)) {
        // 903 answers with channel 3's mode digit: "9033\n" for a recording channel.
        ReplyControlMode(code, code % 100);
    } else if (code >= 605 && code <= 616) {
        // The codes split into four channels of three: 605 is channel 1 with second argument 1,
        // and 609 (k 4) is channel 2 with 2. The status reply is sent even when the lock blocks
        // the change.
        const int k = code - 605;
        if (!state_.lock.locked) {
            host_.RemoteChannelControl(1 + k / 3, 1 + k % 3);
        }
        ReplyCameraStatus(600);
    } else if (code == 700) {
        ReplyAlertOptions(0);
    } else if (code >= 701 && code <= 704) {
        ReplyAlertOptions(code - 700);
    } else if ((code >= 705 && code <= 716) || code == 800 || code == 801) {
        ChangeAlerts(code);
    }
}

void MobileServer::ReplyCameraStatus(int prefix) {
    int digits[4];
    for (int ch = 1; ch <= kChannels; ++ch) {
        digits[ch - 1] = state_.channels.cameraOn[ch] ? 1 : 0;
    }
    Send(Phone(), DigitsReply(prefix, digits));
}

void MobileServer::ReplyControlMode(int code, int ch) {
    const ChannelActivities activities = ReadChannelActivities(state_.channels);
    Send(Phone(), std::to_string(code) + std::to_string(ChannelModeDigit(activities[ch])) + "\n");
}

// Channel 0 gives all four alert digits. Otherwise the flags follow: 702 with only SMS on replies
// "702010\n".
void MobileServer::ReplyAlertOptions(int ch) {
    const AllAlertOptions all = ReadAlertOptions(state_.options, state_.alarm);
    if (ch == 0) {
        const PerChannel<bool> on = CamerasOn();
        int digits[4];
        for (int c = 1; c <= kChannels; ++c) {
            digits[c - 1] = AlertDigit(all[c], on[c]);
        }
        Send(Phone(), DigitsReply(700, digits));
        return;
    }
    const AlertOptions& options = all[ch];
    Send(Phone(), std::to_string(700 + ch) + (options.sound == 1 ? "1" : "0") +
                      (options.sms == 1 ? "1" : "0") + (options.vms == 1 ? "1" : "0") + "\n");
}

// Prefix 101 means the summary found an active option, 102 a suspended one, and 100 neither.
void MobileServer::ReplyConnection() {
    const AllAlertOptions all = ReadAlertOptions(state_.options, state_.alarm);
    const PerChannel<bool> on = CamerasOn();
    int digits[4];
    for (int ch = 1; ch <= kChannels; ++ch) {
        digits[ch - 1] = AlertDigit(all[ch], on[ch]);
    }
    Send(Phone(), DigitsReply(100 + MobileAlertSummary(all, on), digits));
}

void MobileServer::ChangeAlerts(int code) {
    const AllAlertOptions before = ReadAlertOptions(state_.options, state_.alarm);
    AllAlertOptions after = before;
    const PerChannel<bool> on = CamerasOn();
    const bool locked = state_.lock.locked != 0;
    int reply = 0;  // 0: the channel's options follow
    int ch = 0;
    if (code >= 705 && code <= 716) {
        // 705-708 switch sound on channels 1-4, 709-712 SMS, and 713-716 VMS. For example, 710
        // gives k 5, which is channel 2 and SMS.
        const int k = code - 705;
        ch = 1 + k % 4;
        if (!locked) {
            (k < 4 ? ToggleSound : k < 8 ? ToggleSms : ToggleVms)(after[ch]);
        }
    } else if (code == 800) {
        // While locked nothing is resumed and the reply is 100. Otherwise the reply is 101 when
        // any option came back.
        const bool any = !locked && ResumeAlerts(after, on);
        reply = any ? 101 : 100;
    } else {
        if (!locked) {
            SuspendAlerts(after, on);
        }
        reply = 102;
    }
    // Stored even when locked or unchanged; only keys that differ from before are written.
    StoreAlertOptions(after, before, state_.options, state_.alarm,
                      [this](int channel, const std::string& key, int value) {
                          host_.WriteMotionKey(channel, key, value);
                      });
    // A switch replies with that channel's flags, read again from the stored state.
    if (reply == 0) {
        ReplyAlertOptions(ch);
        return;
    }
    int digits[4];
    for (int c = 1; c <= kChannels; ++c) {
        digits[c - 1] = AlertDigit(after[c], on[c]);
    }
    Send(Phone(), DigitsReply(reply, digits));
}

void MobileServer::SendPictureBytes() {
    std::vector<uint8_t> bytes = LastPicture();
    if (bytes.empty()) {
        return;  // no picture made yet: nothing to send
    }
    auto phone = Phone();
    if (!Send(phone, std::string(bytes.begin(), bytes.end()))) {
        // A failed send empties the picture, so a later 40x sends nothing, and the phone is
        // closed.
        std::lock_guard<std::mutex> lock(pictureLock_);
        picture_.clear();
        if (phone) {
            phone->Close();
        }
    }
}

std::vector<uint8_t> MobileServer::LastPicture() const {
    std::lock_guard<std::mutex> lock(pictureLock_);
    return picture_;
}

void MobileServer::SendSnapshot(int ch, const uint8_t* bits,
                                const platform::BITMAPINFOHEADER& header) {
    // These returns come before Resume exists, so no PictureDone is posted for them.
    if (ch < 1 || ch > kChannels || bits == nullptr) {
        return;
    }
    // Whatever becomes of the picture, the commands waiting behind it go on afterwards.
    std::weak_ptr<int> alive = alive_;
    // The destructor posts PictureDone on every later return, the failed encode included. The weak
    // pointer makes the posted call do nothing once alive_ is gone.
    struct Resume {
        MobileServer& server;
        std::weak_ptr<int> alive;
        ~Resume() {
            server.host_.RunOnUiThread([server = &server, alive = alive] {
                if (alive.lock()) {
                    server->PictureDone();
                }
            });
        }
    } resume{*this, alive};
    CJpegEncoder encoder;
    const std::size_t bytes = PaddedRowBytes(header.biWidth) * std::size_t(header.biHeight);
    if (encoder.SetImage(header, bits, bytes) == 0) {
        return;  // no picture: the previous one stays
    }
    std::vector<uint8_t> jpeg = encoder.EncodeKeptImage();
    // Channel 2 with a 5120-byte JPEG gives "3025120\n"; the bytes themselves go out on a 40x
    // request.
    const std::string head = std::to_string(300 + ch) + std::to_string(jpeg.size()) + "\n";
    std::lock_guard<std::mutex> lock(pictureLock_);
    picture_ = std::move(jpeg);
    auto phone = Phone();
    if (!Send(phone, head)) {
        // A failed send drops the picture and the phone's connection.
        picture_.clear();
        if (phone) {
            phone->Close();
        }
    }
}

// A phone that says hello or goodbye over and over fills the log only up to its share.
void MobileServer::LogPhoneConnection(int stringId) {
    // With no phone the address is empty, so all such lines share one gate entry.
    const auto phone = Phone();
    connectionLog_.Log(
        phone ? phone->PeerAddress() : std::string(), platform::Clock().MonotonicSeconds(),
        [&] { LogPhone(stringId); }, [&] { LogPhone(IDS_CONNECTIONS_NOT_LOGGED); });
}

void MobileServer::LogPhone(int stringId) {
    const std::string text = Blank(platform::Strings::Get(stringId));
    host_.AddEventLine(EventHeader(host_.LocalNow(), " PHO"), text);
    host_.WriteLog(kEventSystem, 0, text);
}

}  // namespace dvr
