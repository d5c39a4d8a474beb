// The application object of the recorder: runs the main window modally; the process ends
// when it ends.
#pragma once

namespace dvr {

class CDvrApp {
public:
    // Runs the whole program and returns the process exit code.
    int InitInstance();
    int ExitInstance() { return 0; }
};

}  // namespace dvr
