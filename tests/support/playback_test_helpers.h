// Recordings for the player's tests: MP43 AVI files written by the recorder's own writer whose
// every picture shows its frame number as a pattern of light and dark cells, so a test reads
// back which frame is on screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace playback_testing {

// A bottom-up BGR24 picture that carries number (0..65535) in 16 cells.
std::vector<uint8_t> NumberedFrame(int width, int height, int number);
// The number a (decoded) picture carries; -1 when a cell reads neither light nor dark.
int ReadFrameNumber(const std::vector<uint8_t>& bits, int width, int height);

// Writes frames 0..count-1 as numbered pictures; false when the writer refuses.
bool WriteNumberedRecording(const std::string& path, int width, int height, int fps, int count);

// A recording's final name: "YYYY-MM-DD HHhMMmSSs-MM-DD HHhMMmSSs" + kind + ".VEXO" for the
// hour folder's date and hour and the given minute.
std::string RecordingName(const std::string& hourFolder, int minute, char kind);

// A large recording that costs no disk: a sparse file of that many bytes, whose reading gives
// zeros. False when it cannot be made.
bool WriteSparseFile(const std::string& path, uint64_t bytes);

}  // namespace playback_testing
