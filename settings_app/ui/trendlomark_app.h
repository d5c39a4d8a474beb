// The application object of the settings program: one instance per user (a second start
// brings the first window forward and ends), the frame shown until OK or Cancel ends it.
#pragma once

namespace trendlomark {

class CTrendlomarkApp {
public:
    // Runs the whole program and returns the process exit code.
    int InitInstance();
};

}  // namespace trendlomark
