// Stands in for MessageBox: every message box of the programs goes through ShowMessageBox.
// Tests install an answerer (ScopedMessageBoxAnswerer) that records each call and returns a
// scripted button. Otherwise the presenter that a program with windows installs at start-up
// asks the user (platform/ui/message_box_dialog.h); with neither, the text goes to standard
// error and the box counts as dismissed, so code without windows never blocks on a question.
#pragma once

#include <functional>
#include <string>

#include "platform/hook_slot.h"

class QWidget;

namespace platform {

// Button sets and results keep their Windows numbers.
enum MessageBoxButtons { MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4 };
enum MessageBoxIcon {
    MB_ICONNONE = 0x00,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40
};
enum MessageBoxResult { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

struct MessageBoxCall {
    std::string text;
    std::string caption;
    int buttons = MB_OK;
    int icon = MB_ICONNONE;
};

using MessageBoxAnswerer = std::function<int(const MessageBoxCall&)>;
using MessageBoxPresenter = std::function<int(QWidget* parent, const MessageBoxCall&)>;

// Shows the box (or asks the installed answerer) and returns the button pressed.
int ShowMessageBox(QWidget* parent, const std::string& text, const std::string& caption,
                   int buttons = MB_OK, int icon = MB_ICONNONE);

// The program's way of asking the user; installed once at start-up.
HookSlot<MessageBoxPresenter>& MessageBoxPresenterSlot();

// Installs an answerer for its lifetime and restores the previous one afterwards.
HookSlot<MessageBoxAnswerer>& MessageBoxAnswererSlot();

class ScopedMessageBoxAnswerer : public ScopedHook<MessageBoxAnswerer> {
public:
    explicit ScopedMessageBoxAnswerer(MessageBoxAnswerer fn)
        : ScopedHook(MessageBoxAnswererSlot(), std::move(fn)) {}
};

// A program that has closed in order (its files named, its end logged) may still have a
// command on the stack of its user-interface thread that waits in a box: a termination signal
// or the scheduled exit closed the program from inside that box's loop. Such a command must
// not go on. From the close on, a box that returns, or that is asked for, ends the process
// with the close's exit code instead of returning to its caller, so no command behind a box
// can carry on after the program's end.
void EndProgramAtBoxes(int exitCode);
// A new main window in this process (a test's next window) takes boxes as usual again.
void ResumeBoxes();
// The same for a dialog's modal loop that returns: once the program has closed, the process
// ends here instead of going back to the command that opened the dialog.
void EndIfProgramEnded();

// How the process ends at a box; must not return. By default the process exits at once with
// the code (everything was closed and flushed by the close). Tests make it throw instead.
using ProgramEnding = std::function<void(int exitCode)>;
HookSlot<ProgramEnding>& ProgramEndingSlot();
[[noreturn]] void ExitProcessNow(int exitCode);

class ScopedProgramEnding : public ScopedHook<ProgramEnding> {
public:
    explicit ScopedProgramEnding(ProgramEnding fn)
        : ScopedHook(ProgramEndingSlot(), std::move(fn)) {}
};

}  // namespace platform
