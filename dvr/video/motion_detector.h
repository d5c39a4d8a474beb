// The motion detector: decides for one 320x240 frame of a channel whether it differs from the
// channel's reference picture enough to count as motion. Both pictures are grey and smoothed;
// they are compared in 4x4 blocks with difference thresholds that follow the picture's mean
// brightness (automatic) or come from the settings (manual), over the whole picture or the
// channel's motion area, always leaving out the zone where the time stamp is burned in.
//
// It also holds the address tables that it shares with the frame functions: the pixel offsets of
// a 320x240 frame and the tables that halve a 640x480 frame. Init builds them once at start-up,
// before any capture thread runs; afterwards they are only read, so any thread may use them
// without a lock.
//
// Every channel has its own reference, working buffers, thresholds and lock, all allocated by
// Init, so detections of different channels may run on different threads at once.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "dvr/video/frame_format.h"
#include "dvr/video/motion_picture.h"

namespace dvr {

struct ChannelOptions;

enum class MotionVerdict {
    None,         // nothing moved
    Motion,       // enough blocks changed
    WholeChange,  // the picture (or the area) as a whole changed: a camera or lighting change
};

// What one detection found. count is the changed-pixel count when a whole change was decided by
// pixels, else the changed-block count.
struct DetectionResult {
    MotionVerdict verdict = MotionVerdict::None;
    int count = 0;
    int changedPixels = 0;
    int changedBlocks = 0;
};

// The channel's detection parameters, as the settings give them.
struct MotionParameters {
    bool automatic = true;
    int differenceThreshold = 30;  // manual mode, 1..255
    int blockThreshold = 16;       // manual mode, 1..16
    bool hasArea = false;
    motion::BlockGrid area;  // columns and buffer rows, ends exclusive
    int areaPixelLimit = 0;
    int areaBlockLimit = 0;
};

// The thresholds the last detection of a channel worked with.
struct WorkingThresholds {
    int difference = 0;
    int block = 0;
    int minimumBlocks = 2;
};

class CMotionDetector {
public:
    static constexpr int kPixels = kSmallWidth * kSmallHeight;  // 76,800
    static constexpr int kChannelCount = 4;

    // Byte offsets that turn a 640x480 frame into a 320x240 one, indexed by the output row y
    // or column x.
    struct HalvingTables {
        std::array<int, kSmallHeight> pictureRow{};  // picture row y from the top: 229,440 - 960y
        std::array<int, kSmallHeight> sourceRow{};   // source row 2y: 2y x 1,920
        std::array<int, kSmallHeight> nextSourceRow{};    // source row 2y+1
        std::array<int, kSmallWidth> sourceColumn{};      // source column 2x: 2x x 3
        std::array<int, kSmallWidth> nextSourceColumn{};  // source column 2x+1
    };

    CMotionDetector() = default;
    virtual ~CMotionDetector() = default;
    CMotionDetector(const CMotionDetector&) = delete;
    CMotionDetector& operator=(const CMotionDetector&) = delete;

    // Builds the tables, allocates every channel's buffers (once; a second call keeps them) and
    // puts every channel back to automatic thresholds, no area, minimum block count 2.
    void Init();
    bool IsInitialised() const { return !pixelOffsets_.empty(); }

    // Entry i (= 320 x row + column) is 3i, the byte offset of that pixel; empty before Init.
    std::span<const int> PixelOffsets() const { return pixelOffsets_; }
    const HalvingTables& Halving() const { return halving_; }

    // Takes the channel's motion settings: automatic or manual thresholds (clamped to 1..255
    // and 1..16), the motion area turned into buffer rows (240 - y) and its two limits. An area
    // smaller than one block counts as no area.
    void SetChannelParameters(int channel, const ChannelOptions& options);
    void SetChannelParameters(int channel, const MotionParameters& parameters);
    MotionParameters ChannelParameters(int channel) const;

    // The detection of one channel against its reference; frame is a bottom-up 24-bit BGR
    // 320x240 picture (230,400 bytes). Other sizes, a null frame, a channel outside 1-4 or
    // buffers not allocated give MotionVerdict::None; scale is accepted and not needed.
    DetectionResult DetectCh1(const uint8_t* frame, int channel, int width, int height, int scale);
    DetectionResult DetectCh2(const uint8_t* frame, int channel, int width, int height, int scale);
    DetectionResult DetectCh3(const uint8_t* frame, int channel, int width, int height, int scale);
    DetectionResult DetectCh4(const uint8_t* frame, int channel, int width, int height, int scale);

    // Makes the frame (320x240) the channel's reference; false when it could not.
    bool ResetReference(const uint8_t* frame, int channel);
    // Makes the picture the channel's last detection examined its reference: the same as
    // ResetReference with that frame, without smoothing it again. False (nothing changed) when
    // no detection has examined a picture since the last reference was taken.
    bool TakeDetectedAsReference(int channel);

    WorkingThresholds Thresholds(int channel) const;

    // Releases every channel's buffers; detection and reset refuse until the next Init.
    void FreeBuffers();

    // Which implementation of the picture work runs; tests compare the two.
    void SetKernelPath(motion::KernelPath path) { kernelPath_ = path; }

private:
    struct Channel {
        mutable std::mutex lock;
        MotionParameters parameters;
        WorkingThresholds working;
        std::vector<uint8_t> reference;  // smoothed grey plane
        std::vector<uint8_t> current;    // smoothed grey plane of the frame being examined
        bool currentExamined = false;    // current holds the last detection's picture
        motion::SmoothingScratch scratch;
    };

    DetectionResult Detect(const uint8_t* frame, int channel, int width, int height);
    Channel* ChannelAt(int channel);
    const Channel* ChannelAt(int channel) const;

    std::vector<int> pixelOffsets_;
    HalvingTables halving_;
    std::array<Channel, kChannelCount + 1> channels_;  // index 0 unused
    motion::KernelPath kernelPath_ = motion::KernelPath::Best;
};

}  // namespace dvr
