// A channel's snapshot file ("Imsi1".."Imsi4") as the settings program finds it: written by the
// recorder, cut short by a crash, or any other file of that name. The loader gives a whole
// 320 x 240 picture or nothing, and painting any stored area into it, whatever its corners,
// touches only the picture's bytes.
// The first byte chooses the file: odd, the bytes that follow then as many zero bytes as a
// picture's pixels (so a header the fuzzer makes up can be followed by a whole picture without
// the fuzzer writing 230,400 bytes); even, the bytes as they are. The last eight bytes, when
// there are that many, are the area's corners.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/scratch_file.h"
#include "settings_app/snapshot_loader.h"

namespace {

void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

int16_t Corner(const uint8_t* data) {
    int16_t value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 1) {
        bytes.append(trendlomark::kSnapshotBytes, '\0');
    }
    auto pixels = trendlomark::LoadSnapshot(WriteScratchFile("Imsi1", bytes));
    if (!pixels) {
        return 0;
    }
    Check(pixels->size() == trendlomark::kSnapshotBytes);
    Check(bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M');
    trendlomark::PictureRect area{100, 60, 220, 180};
    if (size >= 9) {
        const uint8_t* corners = data + size - 8;
        area = {Corner(corners), Corner(corners + 2), Corner(corners + 4), Corner(corners + 6)};
    }
    trendlomark::PaintStoredArea(*pixels, area);
    return 0;
}
