#include "dvr/playback/recording_delete.h"

#include <filesystem>
#include <system_error>

namespace dvr {

DeleteOutcome DeleteRecordings(const std::string& root, const std::vector<RecordingRow>& rows) {
    DeleteOutcome outcome;
    outcome.gone.reserve(rows.size());
    for (const RecordingRow& row : rows) {
        const std::filesystem::path path = RecordingPath(root, row);
        std::error_code error;
        const bool wasThere = std::filesystem::is_regular_file(path, error);
        // A second try, as a file still held by a closing reader may refuse the first.
        bool removed = wasThere && std::filesystem::remove(path, error);
        if (wasThere && !removed) {
            removed = std::filesystem::remove(path, error);
        }
        const bool gone = !std::filesystem::exists(path, error) && !error;
        outcome.gone.push_back(gone);
        outcome.deleted += removed && gone ? 1 : 0;
    }
    return outcome;
}

}  // namespace dvr
