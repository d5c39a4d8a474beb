// The application object of the recorder: runs the main window; the process ends when the
// window's ordered shut-down has ended.
#pragma once

namespace dvr {

class CDvrMainDlg;

// Shows the started main window and runs until its ordered shut-down has ended; returns the
// exit code. Hiding the window (into the notification area) or closing the last other window
// ends nothing: the recorder ends only through its shut-down.
int RunMainWindow(CDvrMainDlg& dialog);

// A termination signal (system shut-down, service stop) closes the window in order; a message
// box open at that moment goes with it, so the process ends.
void CloseOnTerminationSignal(CDvrMainDlg& dialog);

class CDvrApp {
public:
    // Runs the whole program and returns the process exit code.
    int InitInstance();
    int ExitInstance() { return 0; }
};

}  // namespace dvr
