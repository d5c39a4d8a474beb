// A channel's motion keys ([CH<n>MOTION] TOPX, TOPY, BOTTOMX, BOTTOMY, the thresholds) as the
// settings file may hold them: the loaded area, whatever its corners, is what the detector
// compares and what the live picture tints, on frames of either size, and neither ever
// touches a byte outside its frame.
// The pictures never change, so each channel's reference is taken once; the loops over a
// frame's pixels are left out of the coverage tracing (pixel_loops_untraced.txt).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "dvr/core/settings_store.h"
#include "dvr/video/frame_format.h"
#include "dvr/video/motion_detector.h"
#include "dvr/video/motion_processing.h"
#include "fuzz/scratch_file.h"

namespace {

// A frame of exactly its size on the heap, so that a byte past it is caught; made once.
uint8_t* Frame(std::size_t bytes, uint8_t seed) {
    auto* frame = new uint8_t[bytes];
    for (std::size_t i = 0; i < bytes; ++i) {
        frame[i] = static_cast<uint8_t>(i * 13 + seed);
    }
    return frame;
}

uint8_t* const kReference = Frame(dvr::kSmallFrameBytes, 1);

// The detector with every channel's reference taken, made once.
dvr::CMotionDetector& Detector() {
    static dvr::CMotionDetector* detector = [] {
        auto* made = new dvr::CMotionDetector;
        made->Init();
        for (int ch = 1; ch <= dvr::kChannels; ++ch) {
            made->ResetReference(kReference, ch);
        }
        return made;
    }();
    return *detector;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    platform::ProfileFile file(WriteScratchFile(dvr::kSettingsFileName, bytes));
    dvr::SettingsStore store(file, ScratchFolder() + "/");
    for (int ch = 1; ch <= dvr::kChannels; ++ch) {
        dvr::ChannelOptions options;
        options.resolution = ch % 2 == 0 ? 2 : 1;
        std::vector<std::string> replaced;
        store.LoadMotion(ch, options, &replaced);
        static uint8_t* const moved = Frame(dvr::kSmallFrameBytes, 7);
        static uint8_t* const small = Frame(dvr::kSmallFrameBytes, 2);
        static uint8_t* const large = Frame(dvr::kLargeFrameBytes, 3);
        dvr::CMotionDetector& detector = Detector();
        detector.SetChannelParameters(ch, options);
        detector.DetectCh1(moved, ch, dvr::kSmallWidth, dvr::kSmallHeight, 1);
        // The live picture is tinted at the camera's size, whichever the setting says.
        dvr::MotionProcessing::TintMotionArea(small, dvr::kSmallWidth, dvr::kSmallHeight,
                                              options.area);
        dvr::MotionProcessing::TintMotionArea(large, dvr::kLargeWidth, dvr::kLargeHeight,
                                              options.area);
    }
    return 0;
}
