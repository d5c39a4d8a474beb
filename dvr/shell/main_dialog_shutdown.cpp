// The steps of the main window's shut-down; their order is in shutdown_order.cpp.
#include "dvr/core/event_log.h"
#include "dvr/shell/main_dialog.h"
#include "platform/message_box.h"
#include "platform/power.h"
#include "platform/timer_host.h"
#include "platform/ui/modal_loops.h"

namespace dvr {

void CDvrMainDlg::ClearAlarmSuspensions() {
    for (int ch = 1; ch <= kChannels; ++ch) {
        m_alarm.suspendedSound[ch] = 0;
        m_alarm.suspendedMessage[ch] = 0;
    }
    m_alarm.stopped = 0;
}

void CDvrMainDlg::LogChannelEnd(int ch, int kind, const std::string& text) {
    WriteLog(kind, ch, text);
}

void CDvrMainDlg::KillTimer(int id) {
    m_timers->Kill(id);
}

void CDvrMainDlg::StopWorkers() {
    // Frames stop first, then the threads that take them, each joined before anything they
    // use goes.
    for (int ch = 1; ch <= kChannels; ++ch) {
        m_captureGraph.StopChannelGraph(ch, false);
    }
    m_motion->StopPollThread();
    m_recording->StopRecordThreads();
    StopDiskCleanup();
    StopWebStream();
    // A close that comes while a box or dialog waits for the user (a termination signal, the
    // scheduled exit) ends that loop too, or the window's own loop could never return. It ends
    // here, before the end is logged: a dialog's work (a backup copy) stops with its dialog,
    // and nothing of it is written after "program exit".
    platform::ui::EndModalLoops(this);
}

void CDvrMainDlg::LogProgramExit(const std::string& text) {
    if (!m_started) {
        return;
    }
    WriteLog(kEventSystem, 0, text);
    AddEventLine(SystemEventHeader(m_env.clock->LocalNow()), Blank(text));
}

void CDvrMainDlg::FreeBuffers() {
    m_motionDetector.FreeBuffers();
    for (int ch = 1; ch <= kChannels; ++ch) {
        std::lock_guard<std::mutex> lock(m_remote.webFrames[ch].lock);
        m_remote.webFrames[ch].frame.clear();
        m_remote.webFrames[ch].ready = 0;
        m_remote.webWanted[ch] = 0;
    }
}

// The settings program is ended with the other settings program work
// (main_dialog_settings_program.cpp).
// The user guide opens in the desktop's browser, which is not ours to end.
void CDvrMainDlg::EndHelpViewer() {}

void CDvrMainDlg::RemoveTrayIcon() {
    HideTrayIcon();
}

void CDvrMainDlg::DeleteRuntimeMenu() {}

// Events and locks are owned by their objects and go with them.
void CDvrMainDlg::CloseEvents() {}

void CDvrMainDlg::EndDialog() {
    done(m_exitCode);
    // The command that opened that box must not go on once it returns: the box ends the
    // process there instead.
    platform::EndProgramAtBoxes(m_exitCode);
    emit Ended(m_exitCode);
}

void CDvrMainDlg::PowerOff() {
    platform::PowerOffComputer();
}

}  // namespace dvr
