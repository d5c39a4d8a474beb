// Deleting recordings chosen in the player's list.
#pragma once

#include <string>
#include <vector>

#include "dvr/playback/recording_search.h"

namespace dvr {

struct DeleteOutcome {
    std::vector<bool> gone;  // per row: its file is no longer there
    int deleted = 0;         // files this call removed
};

// Deletes the file of every row under root (the root the rows were listed from). A row's file
// counts as gone when it is not there afterwards, whether this call or someone before removed
// it; only the files this call removed are counted as deleted.
DeleteOutcome DeleteRecordings(const std::string& root, const std::vector<RecordingRow>& rows);

}  // namespace dvr
