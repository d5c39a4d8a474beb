#include "platform/message_box.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
// Nobody can be asked: the box is reported and taken as closed without a choice.
int Unanswered(const MessageBoxCall& call) {
    std::fprintf(stderr, "%s: %s\n", call.caption.c_str(), call.text.c_str());
    switch (call.buttons) {
        case MB_OK:
            return IDOK;
        case MB_YESNO:
            return IDNO;
        default:
            return IDCANCEL;
    }
}

std::atomic<bool> programEnded{false};
std::atomic<int> endedExitCode{0};

int Ask(QWidget* parent, const MessageBoxCall& call) {
    if (const MessageBoxAnswerer answerer = MessageBoxAnswererSlot().Get()) {
        return answerer(call);
    }
    if (const MessageBoxPresenter presenter = MessageBoxPresenterSlot().Get()) {
        return presenter(parent, call);
    }
    return Unanswered(call);
}
}  // namespace

int ShowMessageBox(QWidget* parent, const std::string& text, const std::string& caption,
                   int buttons, int icon) {
    EndIfProgramEnded();
    const int answer = Ask(parent, MessageBoxCall{text, caption, buttons, icon});
    // The program may have closed while the box was open: its close ended the box's loop.
    EndIfProgramEnded();
    return answer;
}

// The command that asked is not returned to once the program has closed.
void EndIfProgramEnded() {
    if (!programEnded.load()) {
        return;
    }
    const int code = endedExitCode.load();
    if (const ProgramEnding ending = ProgramEndingSlot().Get()) {
        ending(code);
    }
    ExitProcessNow(code);
}

void EndProgramAtBoxes(int exitCode) {
    endedExitCode = exitCode;
    programEnded = true;
}

void ResumeBoxes() {
    programEnded = false;
}

void ExitProcessNow(int exitCode) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

HookSlot<ProgramEnding>& ProgramEndingSlot() {
    static HookSlot<ProgramEnding> slot;
    return slot;
}

HookSlot<MessageBoxAnswerer>& MessageBoxAnswererSlot() {
    static HookSlot<MessageBoxAnswerer> slot;
    return slot;
}

HookSlot<MessageBoxPresenter>& MessageBoxPresenterSlot() {
    static HookSlot<MessageBoxPresenter> slot;
    return slot;
}

}  // namespace platform
