// A recording as a disk may hand it to the player: opening, reading on, seeking and showing
// pictures of a damaged file ends in a clear false, never in harm.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/avi_fuzz_input.h"
#include "platform/avi_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path =
        WriteScratchFile("read.avi", DamagedFile(ClosedRecording(), data, size));
    platform::AviReader reader;
    if (!reader.Open(path)) {
        return 0;
    }
    std::vector<uint8_t> picture;
    reader.Picture(picture);
    for (int n = 0; n < 12 && reader.ReadNext(); ++n) {
    }
    const int frames = reader.FrameCount();
    if (frames > 0) {
        const int wanted = size > 0 ? data[size - 1] % frames : 0;
        reader.KeyFrameAtOrBefore(wanted);
        reader.SeekToFrame(wanted);
        reader.SeekToFrame(frames - 1);
        reader.SeekToFrame(0);
    }
    if (reader.Picture(picture) && picture.size() != reader.PictureSize()) {
        std::abort();
    }
    return 0;
}
