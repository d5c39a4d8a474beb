/*
 * Detects motion on each channel by smoothing a small frame into a grey plane and comparing it
 * with a stored reference plane, counting the pixels that differ beyond a threshold and the blocks
 * holding enough of them. Init fills the offset tables and allocates each channel's planes and
 * scratch. FreeBuffers releases them, after which detection and reference calls return empty
 * results or false until Init runs again. Each channel's lock guards its planes, parameters and
 * working thresholds. A reference comes either from ResetReference, which smooths a frame straight
 * into it, or from TakeDetectedAsReference, which swaps in the plane the last detection smoothed.
 */
#include "dvr/video/motion_detector.h"

#include <algorithm>

#include "dvr/core/main_dialog_state.h"

namespace dvr {

namespace {

// Whole-picture limits: so many changed pixels or blocks mean the picture itself changed.
constexpr int kWholePixelLimit = 65000;
constexpr int kWholeBlockLimit = 2499;  // more than this many blocks

constexpr int kBlockSide = 4;

// Chosen by mean grey level as {difference, block, minimum blocks}. The tests are strict, so a
// mean of exactly 200 gets {30, 16, 2} and a mean of 40 or less gets {10, 16, 10}.
WorkingThresholds AutomaticThresholds(int mean) {
    // A dark picture is noisier for its level: the difference threshold is low, so more blocks
    // must agree before it counts as motion.
    if (mean > 200) {
        return {35, 16, 2};
    }
    if (mean > 100) {
        return {30, 16, 2};
    }
    if (mean > 40) {
        return {20, 16, 2};
    }
    return {10, 16, 10};
}

// The count is the measure that crossed its limit; both totals go along unchanged.
DetectionResult WholeChange(const motion::ChangeCount& change, int count) {
    return {MotionVerdict::WholeChange, count, change.changedPixels, change.changedBlocks};
}

}  // namespace

// Planes are allocated only while empty, so a second Init keeps each channel's reference, but
// parameters and working thresholds always return to their defaults.
void CMotionDetector::Init() {
    pixelOffsets_.resize(kPixels);
    for (int i = 0; i < kPixels; ++i) {
        pixelOffsets_[i] = 3 * i;
    }
    constexpr int kSmallRow = kSmallWidth * 3;
    constexpr int kLargeRow = kLargeWidth * 3;
    for (int y = 0; y < kSmallHeight; ++y) {
        // Picture rows run in reverse: small row 0 is written kSmallHeight - 1 rows in, and each
        // small row y pairs source rows 2y and 2y + 1.
        halving_.pictureRow[y] = (kSmallHeight - 1 - y) * kSmallRow;
        halving_.sourceRow[y] = 2 * y * kLargeRow;
        halving_.nextSourceRow[y] = (2 * y + 1) * kLargeRow;
    }
    for (int x = 0; x < kSmallWidth; ++x) {
        halving_.sourceColumn[x] = 2 * x * 3;
        halving_.nextSourceColumn[x] = (2 * x + 1) * 3;
    }
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        Channel& channel = channels_[ch];
        std::lock_guard lock(channel.lock);
        if (channel.reference.empty()) {
            channel.reference.assign(motion::kPlaneBytes, 0);
            channel.current.assign(motion::kPlaneBytes, 0);
        }
        channel.scratch.Allocate();
        channel.parameters = MotionParameters{};
        channel.working = WorkingThresholds{};
    }
}

// Channels count from 1 to kChannelCount; any other number gives null, which every caller turns
// into an empty result or false.
CMotionDetector::Channel* CMotionDetector::ChannelAt(int channel) {
    return channel >= 1 && channel <= kChannelCount ? &channels_[channel] : nullptr;
}

const CMotionDetector::Channel* CMotionDetector::ChannelAt(int channel) const {
    return channel >= 1 && channel <= kChannelCount ? &channels_[channel] : nullptr;
}

// Only a motionAuto of exactly 1 selects automatic thresholds. Rows are flipped: a top of 10 and a
// bottom of 50 give buffer rows from kSmallHeight - 50 up to kSmallHeight - 10.
void CMotionDetector::SetChannelParameters(int channel, const ChannelOptions& options) {
    MotionParameters parameters;
    parameters.automatic = options.motionAuto == 1;
    parameters.differenceThreshold = options.detectorThreshold1;
    parameters.blockThreshold = options.detectorThreshold2;
    parameters.hasArea = options.hasArea;
    // The area is kept in picture coordinates with y from the top; the blocks run in buffer rows.
    parameters.area.firstColumn = options.area.left;
    parameters.area.endColumn = options.area.right;
    parameters.area.firstRow = kSmallHeight - options.area.bottom;
    parameters.area.endRow = kSmallHeight - options.area.top;
    parameters.areaPixelLimit = options.areaPixelLimit;
    parameters.areaBlockLimit = options.blockLimit;
    SetChannelParameters(channel, parameters);
}

void CMotionDetector::SetChannelParameters(int channel, const MotionParameters& parameters) {
    Channel* target = ChannelAt(channel);
    if (!target) {
        return;
    }
    MotionParameters p = parameters;
    // A difference threshold of 0 would count every pixel and one above 255 none; more than 16
    // pixels never differ in a block of 16.
    p.differenceThreshold = std::clamp(p.differenceThreshold, 1, 255);
    p.blockThreshold = std::clamp(p.blockThreshold, 1, kBlockSide * kBlockSide);
    motion::BlockGrid& area = p.area;
    // Each end is clamped to at least its start, so a reversed area becomes empty rather than
    // negative. It is then dropped as narrower or shorter than one block.
    area.firstColumn = std::clamp(area.firstColumn, 0, kSmallWidth);
    area.endColumn = std::clamp(area.endColumn, area.firstColumn, kSmallWidth);
    area.firstRow = std::clamp(area.firstRow, 0, kSmallHeight);
    area.endRow = std::clamp(area.endRow, area.firstRow, kSmallHeight);
    if (area.endColumn - area.firstColumn < kBlockSide ||
        area.endRow - area.firstRow < kBlockSide) {
        p.hasArea = false;
    }
    // Without an area, the grid and both area limits are reset, so Detect falls back to the
    // whole-picture limits.
    if (!p.hasArea) {
        p.area = motion::BlockGrid{};
        p.areaPixelLimit = 0;
        p.areaBlockLimit = 0;
    }
    // The checks run on a copy, and the lock is held only while storing it.
    std::lock_guard lock(target->lock);
    target->parameters = p;
}

MotionParameters CMotionDetector::ChannelParameters(int channel) const {
    const Channel* source = ChannelAt(channel);
    if (!source) {
        return {};
    }
    std::lock_guard lock(source->lock);
    return source->parameters;
}

WorkingThresholds CMotionDetector::Thresholds(int channel) const {
    const Channel* source = ChannelAt(channel);
    if (!source) {
        return {};
    }
    std::lock_guard lock(source->lock);
    return source->working;
}

// Each of the four channel entries ignores scale and shares Detect.
DetectionResult CMotionDetector::DetectCh1(const uint8_t* frame, int channel, int width, int height,
                                           int /*scale*/) {
    return Detect(frame, channel, width, height);
}

DetectionResult CMotionDetector::DetectCh2(const uint8_t* frame, int channel, int width, int height,
                                           int /*scale*/) {
    return Detect(frame, channel, width, height);
}

DetectionResult CMotionDetector::DetectCh3(const uint8_t* frame, int channel, int width, int height,
                                           int /*scale*/) {
    return Detect(frame, channel, width, height);
}

DetectionResult CMotionDetector::DetectCh4(const uint8_t* frame, int channel, int width, int height,
                                           int /*scale*/) {
    return Detect(frame, channel, width, height);
}

// Returns a default result for an unknown channel, a null frame, any size other than the small
// picture, or freed buffers.
DetectionResult CMotionDetector::Detect(const uint8_t* frame, int channel, int width, int height) {
    Channel* target = ChannelAt(channel);
    if (!target || !frame || width != kSmallWidth || height != kSmallHeight) {
        return {};
    }
    std::lock_guard lock(target->lock);
    if (target->reference.empty()) {
        return {};
    }
    // The frame is smoothed into current, not reference, and current is marked examined so
    // TakeDetectedAsReference may adopt it.
    const uint32_t sum =
        motion::SmoothFrame(frame, target->scratch, target->current.data(), kernelPath_);
    target->currentExamined = true;
    const int mean = int(sum / uint32_t(kPixels));  // of the grey values before smoothing
    const MotionParameters& p = target->parameters;
    WorkingThresholds& working = target->working;
    // Manual thresholds always require two changed blocks for motion.
    working = p.automatic ? AutomaticThresholds(mean)
                          : WorkingThresholds{p.differenceThreshold, p.blockThreshold, 2};

    const motion::BlockGrid grid = p.hasArea ? p.area : motion::BlockGrid{};
    const motion::ChangeCount change =
        motion::CountChanges(target->current.data(), target->reference.data(), grid,
                             working.difference, working.block, kernelPath_);
    // Pixels are tested before blocks, so when both limits are crossed the reported count is the
    // pixel total.
    if (p.hasArea) {
        // A limit of 0 (an area of one block) would report a whole change of nothing.
        if (change.changedPixels >= std::max(p.areaPixelLimit, 1)) {
            return WholeChange(change, change.changedPixels);
        }
        if (change.changedBlocks >= std::max(p.areaBlockLimit, 1)) {
            return WholeChange(change, change.changedBlocks);
        }
    } else {
        if (change.changedPixels >= kWholePixelLimit) {
            return WholeChange(change, change.changedPixels);
        }
        if (change.changedBlocks > kWholeBlockLimit) {
            return WholeChange(change, change.changedBlocks);
        }
    }
    // Below the whole-change limits, motion needs at least minimumBlocks changed blocks. For
    // example, with automatic thresholds on a dark picture, 9 blocks still give None.
    const MotionVerdict verdict =
        change.changedBlocks >= working.minimumBlocks ? MotionVerdict::Motion : MotionVerdict::None;
    return {verdict, change.changedBlocks, change.changedPixels, change.changedBlocks};
}

// The examined flag is cleared so a plane smoothed before this reset cannot be swapped in
// afterwards.
bool CMotionDetector::ResetReference(const uint8_t* frame, int channel) {
    Channel* target = ChannelAt(channel);
    if (!target || !frame) {
        return false;
    }
    std::lock_guard lock(target->lock);
    if (target->reference.empty()) {
        return false;
    }
    motion::SmoothFrame(frame, target->scratch, target->reference.data(), kernelPath_);
    target->currentExamined = false;
    return true;
}

// Works once per detection, because the swap clears the flag. It fails before any Detect and after
// a ResetReference.
bool CMotionDetector::TakeDetectedAsReference(int channel) {
    Channel* target = ChannelAt(channel);
    if (!target) {
        return false;
    }
    std::lock_guard lock(target->lock);
    if (!target->currentExamined || target->reference.empty()) {
        return false;
    }
    // Both planes come from the same smoothing, margins included; the old reference is
    // overwritten by the next detection.
    target->reference.swap(target->current);
    target->currentExamined = false;
    return true;
}

// Swapping with empty vectors releases their memory; the emptiness is what Detect and
// ResetReference test for.
void CMotionDetector::FreeBuffers() {
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        Channel& channel = channels_[ch];
        std::lock_guard lock(channel.lock);
        std::vector<uint8_t>().swap(channel.reference);
        std::vector<uint8_t>().swap(channel.current);
        channel.currentExamined = false;
        channel.scratch.Free();
    }
}

}  // namespace dvr
