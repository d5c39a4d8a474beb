// The phone server on TCP 7612: one phone at a time, no sign-in. Commands, the accept and the
// phone's close run on the user-interface thread; pictures are made on the channel's frame
// thread (SendSnapshot) and sent through the same connection's send queue.
//
// Besides the plain protocol: commands are reassembled across receives, a second phone replaces
// the first (which is closed first), the picture bytes are sent at once from the last picture,
// pictures are encoded in memory, and mode and alert changes are refused while the system is
// locked (the reply shows the unchanged state). A stray byte never puts the phone out of step
// (see MobileCommandReader), and replies keep the order of the commands: while a picture is
// being made, the commands after it wait (and are not read) until its header has gone, so the
// bytes asked for next are that picture's.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dvr/core/main_dialog_state.h"
#include "dvr/remote/connection_log_gate.h"
#include "dvr/remote/mobile_command_reader.h"
#include "dvr/remote/mobile_protocol.h"
#include "dvr/remote/remote_host.h"
#include "dvr/remote/remote_timings.h"
#include "platform/bitmap_types.h"
#include "platform/one_shot_timer.h"
#include "platform/tcp_listener.h"

namespace dvr {

struct MobileServerState {
    ChannelState& channels;
    OperatingOptions& options;
    AlarmState& alarm;
    SystemLock& lock;
    RemoteState& remote;
};

class MobileServer {
public:
    // What the phone may have waiting to be sent: a few replies and a picture or two. A phone
    // that asks for pictures and does not take them is closed there.
    static constexpr std::size_t kQueueCap = 256 * 1024;
    static platform::TcpLimits Limits() {
        platform::TcpLimits limits;
        limits.outputCap = kQueueCap;
        return limits;
    }

    MobileServer(MobileServerState state, RemoteHost& host, platform::TcpLimits limits = Limits(),
                 RemoteTimings timings = {});
    ~MobileServer();

    // Clears the picture requests and listens (backlog 5); false when the port is taken.
    bool Start(uint16_t port, const std::string& address = {});
    uint16_t Port() const { return listener_.Port(); }
    bool PhoneConnected() const;

    // Socket events (user-interface thread).
    void OnAccept(std::shared_ptr<platform::TcpConnection> phone);
    void OnReceive();
    void OnExit();

    // Executes one command (user-interface thread).
    void Execute(int code);

    // The frame thread of channel ch has scaled a frame for a picture request: it becomes the
    // last picture and its header is sent.
    void SendSnapshot(int ch, const uint8_t* bits, const platform::BITMAPINFOHEADER& header);
    // Shut-down: the connected phone gets this reply.
    void SendReply(const std::string& reply);

    std::vector<uint8_t> LastPicture() const;

private:
    // Runs the commands received so far, stopping while a picture is being made.
    void ExecuteReady();
    void PictureDone();  // user-interface thread
    void ReplyCameraStatus(int prefix);
    void ReplyControlMode(int code, int ch);
    void ReplyAlertOptions(int ch);
    void ReplyConnection();
    void ChangeAlerts(int code);
    void SendPictureBytes();
    void LogPhone(int stringId);
    void LogPhoneConnection(int stringId);
    void DropPhone();
    PerChannel<bool> CamerasOn() const;
    std::shared_ptr<platform::TcpConnection> Phone() const;
    bool Send(const std::shared_ptr<platform::TcpConnection>& phone, const std::string& bytes);

    MobileServerState state_;
    RemoteHost& host_;
    platform::TcpListener listener_;
    MobileCommandReader reader_;
    ConnectionLogGate connectionLog_;      // the phone's hello and goodbye lines
    bool pictureWaiting_ = false;          // user-interface thread
    platform::OneShotTimer pictureTimer_;  // a picture that never comes stops waiting
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // for work posted by frame threads

    mutable std::mutex phoneLock_;
    std::shared_ptr<platform::TcpConnection> phone_;

    mutable std::mutex pictureLock_;
    std::vector<uint8_t> picture_;  // the last picture prepared, whichever channel made it
};

}  // namespace dvr
