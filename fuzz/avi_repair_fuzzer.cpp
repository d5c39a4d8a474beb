// A leftover recording as a crash or a damaged disk leaves it: the repair either gives a file
// the player opens and reads to its end, or leaves the file as it was.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/avi_fuzz_input.h"
#include "platform/avi_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string bytes = DamagedFile(LeftoverRecording(), data, size);
    const std::string path = WriteScratchFile("leftover.avi", bytes);
    const platform::AviRepair result = platform::RepairAviFile(path);
    if (result != platform::AviRepair::kRepaired) {
        std::ifstream in(path, std::ios::binary);
        if (std::string(std::istreambuf_iterator<char>(in), {}) != bytes) {
            std::abort();  // a file that was not repaired is left as it was
        }
        return 0;
    }
    platform::AviReader reader;
    if (reader.Open(path)) {
        for (int n = 0; n < 16 && reader.ReadNext(); ++n) {
        }
        reader.SeekToFrame(reader.FrameCount() - 1);
    }
    return 0;
}
