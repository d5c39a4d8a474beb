/*
 * Sends an empty reload request to the recorder's main window and maps the optional answer: no
 * value means NotRunning, false means NoAnswer.
 */
#include "settings_app/reload_request.h"

#include "dvr/core/program_names.h"
#include "platform/window_directory.h"

namespace trendlomark {

ReloadResult RequestRecorderReload(int timeoutMs) {
    const auto answer = platform::WindowDirectory::SendCopyData(
        dvr::kMainCaption, dvr::kReloadSettingsRequest, QByteArray(), timeoutMs);
    if (!answer) {
        return ReloadResult::NotRunning;
    }
    return *answer ? ReloadResult::Reloaded : ReloadResult::NoAnswer;
}

}  // namespace trendlomark
