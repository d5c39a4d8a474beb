// Names a disk hands the player and the recorder: a recording's file name gives its kind or
// none, a channel name becomes one safe folder name, and the search's dates are checked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dvr/playback/recording_search.h"
#include "dvr/video/recording_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    const char kind = dvr::RecordingKindOf(name);
    if (kind != 0 && kind != dvr::kContinuousKind && kind != dvr::kMotionKind) {
        std::abort();
    }
    if (kind != 0 && name[dvr::kRecordingKindIndex] != kind) {
        std::abort();  // the list shows the letter at its place
    }
    const std::string folder = dvr::SafeFolderName(name);
    if (folder.empty() || folder == "." || folder == ".." ||
        folder.find('/') != std::string::npos) {
        std::abort();
    }
    for (const char c : folder) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            std::abort();
        }
    }
    const std::size_t half = size / 2;
    const int fromHour = size > 0 ? data[0] % 30 : 0;
    const int toHour = size > 1 ? data[1] % 30 : 0;
    if (const auto keys =
            dvr::MakeSearchKeys(name.substr(0, half), fromHour, name.substr(half), toHour)) {
        if (keys->from > keys->to) {
            std::abort();
        }
    }
    return 0;
}
