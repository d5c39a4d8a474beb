// Asks the running recorder to read the motion and alert settings again: the request goes to
// its main window over the local window socket and waits for the answer, at most timeoutMs.
#pragma once

namespace trendlomark {

enum class ReloadResult {
    NotRunning,  // no recorder window answered the call
    Reloaded,
    NoAnswer,  // the recorder took the call but did not answer in time
};

constexpr int kReloadTimeoutMs = 5000;

ReloadResult RequestRecorderReload(int timeoutMs = kReloadTimeoutMs);

}  // namespace trendlomark
