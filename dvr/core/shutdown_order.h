// The order in which the recorder closes: what a closing window does, step by step, against an
// interface the window implements, so the order itself is one function that tests can follow.
//
// The order guarantees:
//  - the end of each channel's work is logged while its flags still say what it was doing;
//  - no timer fires into the closing window once the clock and alarm timers are killed;
//  - the channels' files are closed and given their final names before the workers stop;
//  - every worker thread is stopped and joined before any buffer, lock or event it uses is
//    freed, and "program exit" is written after them, so it is the last line of the log;
//  - only the programs the recorder itself started are ended, never processes found by name.
#pragma once

#include <optional>
#include <string>

#include "dvr/core/channel_activity.h"

namespace dvr {

// What the close reads once, before its first step.
struct ShutdownFacts {
    bool mobileClientConnected = false;
    ChannelActivities channels{};
};

class ShutdownSteps {
public:
    virtual ~ShutdownSteps() = default;

    // The suspended sound and message of every channel and the alerts' stopped flag cleared.
    virtual void ClearAlarmSuspensions() = 0;
    // Sent to the connected mobile client as it stands ("999" and a line feed).
    virtual void ReplyMobileExit(const std::string& reply) = 0;
    // One line of the day log (not the on-screen list), the channel as its source.
    virtual void LogChannelEnd(int ch, int kind, const std::string& text) = 0;
    virtual void KillTimer(int id) = 0;
    // Flags off, open files closed and given their final names, capture stopped.
    virtual void ShutDownChannel(int ch) = 0;
    // Every worker (recording threads, poll, web stream, screen mode, disk clean-up) is told to
    // stop, woken and joined. No worker may wait on the UI thread while this runs: the UI thread
    // is the one waiting.
    virtual void StopWorkers() = 0;
    // The log (system event) and the on-screen list get the text.
    virtual void LogProgramExit(const std::string& text) = 0;
    // The motion detector's reference buffers, the web frame buffers and flags, the web
    // viewer's listener.
    virtual void FreeBuffers() = 0;
    // The settings program and the help viewer, each only when the recorder started it and it
    // still runs.
    virtual void EndSettingsProgram() = 0;
    virtual void EndHelpViewer() = 0;
    virtual void RemoveTrayIcon() = 0;
    virtual void DeleteRuntimeMenu() = 0;
    virtual void CloseEvents() = 0;
    // The modal dialog ends.
    virtual void EndDialog() = 0;
    // The computer powers off (through the session manager, never directly).
    virtual void PowerOff() = 0;
};

// The reply a connected mobile client gets when the recorder closes.
constexpr const char* kMobileExitReply = "999\n";

// The log line that ends a channel's work at close; none when the channel did nothing worth a
// line.
struct ChannelEndLine {
    int kind = 0;
    std::string text;
};
std::optional<ChannelEndLine> ChannelEndLineFor(const ChannelActivity& activity);

// The window's close, in order.
void RunShutdown(ShutdownSteps& steps, const ShutdownFacts& facts);

// The scheduled computer shut-down: the program closes first, then the computer powers off.
void RunShutdownAndPowerOff(ShutdownSteps& steps, const ShutdownFacts& facts);

}  // namespace dvr
