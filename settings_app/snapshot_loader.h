// The recorder's latest picture of a channel ("Imsi1".."Imsi4" in the program folder), the
// background on which the user draws the channel's motion area.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings_app/settings_editor.h"

namespace trendlomark {

constexpr int kSnapshotWidth = 320;
constexpr int kSnapshotHeight = 240;
constexpr int kSnapshotRowBytes = kSnapshotWidth * 3;
constexpr std::size_t kSnapshotBytes = std::size_t(kSnapshotRowBytes) * kSnapshotHeight;

// Reads exactly one 320 x 240 picture of bottom-up BGR rows. Nothing comes back unless the file
// starts with "BM", is a plain (uncompressed) 24-bit bottom-up picture of exactly that size,
// and holds all of its pixels at the offset its header names (the program then says
// "Bmp error!").
std::optional<std::vector<uint8_t>> LoadSnapshot(const std::string& path);

// Marks a stored area in the picture the way the recorder tints it: blue at full strength
// inside, a black border on its outermost pixels. Nothing for "no area" (all four 0).
void PaintStoredArea(std::vector<uint8_t>& pixels, const PictureRect& area);

}  // namespace trendlomark
