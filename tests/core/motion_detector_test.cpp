#include "dvr/video/motion_detector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <iostream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dvr/core/main_dialog_state.h"
#include "dvr/core/settings_store.h"
#include "dvr/video/motion_picture.h"
#include "platform/capture_synthetic.h"
#include "platform/synthetic_motion_script.h"

namespace {

using dvr::CMotionDetector;
using dvr::DetectionResult;
using dvr::MotionVerdict;
namespace motion = dvr::motion;

using Frame = std::vector<uint8_t>;
constexpr int kW = 320;
constexpr int kH = 240;

uint8_t* Pixel(Frame& frame, int row, int x) {
    return &frame[(std::size_t(row) * kW + x) * 3];
}

// A picture whose grey mean is exactly `mean`: a fine chequer of mean - 3 and mean + 3, with
// the colour channels spread around the grey value so the grey formula matters.
Frame Textured(int mean) {
    Frame frame(dvr::kSmallFrameBytes);
    for (int row = 0; row < kH; ++row) {
        for (int x = 0; x < kW; ++x) {
            const int level = (row + x) % 2 ? mean + 3 : mean - 3;
            uint8_t* p = Pixel(frame, row, x);
            p[0] = uint8_t(level + 1);
            p[1] = uint8_t(level);
            p[2] = uint8_t(level - 1);
        }
    }
    return frame;
}

Frame Uniform(int level) {
    return Frame(dvr::kSmallFrameBytes, uint8_t(level));
}

// Adds delta to every channel of the pixels of buffer rows [row, row + height) and columns
// [x, x + width).
void Raise(Frame& frame, int row, int x, int height, int width, int delta) {
    for (int r = row; r < row + height; ++r) {
        for (int c = x; c < x + width; ++c) {
            uint8_t* p = Pixel(frame, r, c);
            for (int i = 0; i < 3; ++i) {
                p[i] = uint8_t(std::clamp(p[i] + delta, 0, 255));
            }
        }
    }
}

void Paint(Frame& frame, int row, int x, int height, int width, int level) {
    for (int r = row; r < row + height; ++r) {
        for (int c = x; c < x + width; ++c) {
            std::fill_n(Pixel(frame, r, c), 3, uint8_t(level));
        }
    }
}

// Raises `count` 8x8 patches, each around one whole 4x4 block of row 120 with a border of two
// pixels, so that smoothing leaves the block's 16 pixels changed by about delta while no other
// block gets more than half its pixels changed.
Frame WithChangedBlocks(const Frame& base, int count, int delta) {
    Frame frame = base;
    for (int k = 0; k < count; ++k) {
        Raise(frame, 118, 18 + 28 * k, 8, 8, delta);
    }
    return frame;
}

bool SameResult(const DetectionResult& a, const DetectionResult& b) {
    return a.verdict == b.verdict && a.count == b.count && a.changedPixels == b.changedPixels &&
           a.changedBlocks == b.changedBlocks;
}

std::string Describe(const DetectionResult& r) {
    return "verdict " + std::to_string(int(r.verdict)) + " count " + std::to_string(r.count) +
           " pixels " + std::to_string(r.changedPixels) + " blocks " +
           std::to_string(r.changedBlocks);
}

dvr::ChannelOptions Manual(int threshold1, int threshold2) {
    dvr::ChannelOptions options;
    options.motionAuto = 0;
    options.detectorThreshold1 = threshold1;
    options.detectorThreshold2 = threshold2;
    return options;
}

dvr::ChannelOptions WithArea(dvr::ChannelOptions options, int x1, int y1, int x2, int y2) {
    dvr::ApplyMotionArea(options, x1, y1, x2, y2);
    return options;
}

class MotionDetectorTest : public ::testing::Test {
protected:
    void SetUp() override { detector.Init(); }

    DetectionResult Compare(const Frame& reference, const Frame& current, int ch = 1) {
        EXPECT_TRUE(detector.ResetReference(reference.data(), ch));
        return detector.DetectCh1(current.data(), ch, kW, kH, 1);
    }

    CMotionDetector detector;
};

// The brightness bands of the automatic thresholds, at both ends of each band: a change just
// above the band's difference threshold in the band's minimum number of blocks is motion; one
// block fewer, or a change below the threshold, is not.
TEST_F(MotionDetectorTest, AutomaticThresholdsFollowTheMeanBrightness) {
    struct Band {
        int mean;
        int difference;
        int minimumBlocks;
    };
    const Band bands[] = {{40, 10, 10}, {41, 20, 2},  {100, 20, 2},
                          {101, 30, 2}, {200, 30, 2}, {201, 35, 2}};
    for (const Band& band : bands) {
        SCOPED_TRACE("mean " + std::to_string(band.mean));
        const Frame reference = Textured(band.mean);
        const int above = band.difference + 3;
        const int below = band.difference - 1;

        const DetectionResult enough =
            Compare(reference, WithChangedBlocks(reference, band.minimumBlocks, above));
        EXPECT_EQ(enough.verdict, MotionVerdict::Motion) << Describe(enough);
        EXPECT_EQ(enough.changedBlocks, band.minimumBlocks);
        const dvr::WorkingThresholds working = detector.Thresholds(1);
        EXPECT_EQ(working.difference, band.difference);
        EXPECT_EQ(working.block, 16);
        EXPECT_EQ(working.minimumBlocks, band.minimumBlocks);

        const DetectionResult tooFew =
            Compare(reference, WithChangedBlocks(reference, band.minimumBlocks - 1, above));
        EXPECT_EQ(tooFew.verdict, MotionVerdict::None) << Describe(tooFew);
        EXPECT_EQ(tooFew.count, band.minimumBlocks - 1);

        const DetectionResult tooWeak =
            Compare(reference, WithChangedBlocks(reference, band.minimumBlocks, below));
        EXPECT_EQ(tooWeak.verdict, MotionVerdict::None) << Describe(tooWeak);
        EXPECT_EQ(tooWeak.changedBlocks, 0);
    }
    // In the dark band two changed blocks are not enough.
    const Frame dark = Textured(40);
    EXPECT_EQ(Compare(dark, WithChangedBlocks(dark, 2, 30)).verdict, MotionVerdict::None);
}

TEST_F(MotionDetectorTest, IdenticalFramesAreNoMotionInEveryMode) {
    const dvr::ChannelOptions modes[] = {
        dvr::ChannelOptions{},
        Manual(1, 1),
        WithArea(dvr::ChannelOptions{}, 100, 80, 180, 140),
        WithArea(Manual(1, 1), 0, 0, 320, 239),
    };
    const Frame pictures[] = {Textured(20), Textured(120), Uniform(0), Uniform(255)};
    for (std::size_t m = 0; m < std::size(modes); ++m) {
        detector.SetChannelParameters(1, modes[m]);
        for (const Frame& picture : pictures) {
            const DetectionResult result = Compare(picture, picture);
            EXPECT_EQ(result.verdict, MotionVerdict::None) << "mode " << m;
            EXPECT_EQ(result.changedPixels, 0) << "mode " << m;
        }
    }
}

TEST_F(MotionDetectorTest, ChangeInsideTheTimeStampZoneIsIgnored) {
    const Frame reference = Textured(120);
    Frame current = reference;
    Paint(current, 4, 148, 8, 172, 255);  // buffer rows 4-11, columns 148-319
    EXPECT_EQ(Compare(reference, current).verdict, MotionVerdict::None);
    // Also with an area that covers the zone.
    detector.SetChannelParameters(1, WithArea(dvr::ChannelOptions{}, 100, 180, 320, 240));
    const DetectionResult inArea = Compare(reference, current);
    EXPECT_EQ(inArea.verdict, MotionVerdict::None) << Describe(inArea);
    // The same change just above the zone is motion.
    Frame above = reference;
    Paint(above, 16, 148, 8, 172, 255);
    EXPECT_EQ(Compare(reference, above).verdict, MotionVerdict::Motion);
}

TEST_F(MotionDetectorTest, WholePictureChanges) {
    // Every examined pixel differs: 4,800 blocks less the 86 of the time-stamp zone.
    const DetectionResult black = Compare(Uniform(128), Uniform(0));
    EXPECT_EQ(black.verdict, MotionVerdict::WholeChange);
    EXPECT_EQ(black.count, (4800 - 86) * 16);
    EXPECT_EQ(black.changedPixels, black.count);

    // The lower two thirds brighten: fewer than 65,000 pixels but more than 2,499 blocks.
    const Frame reference = Textured(50);
    Frame current = reference;
    Raise(current, 0, 0, 160, kW, 100);
    const DetectionResult lower = Compare(reference, current);
    EXPECT_EQ(lower.verdict, MotionVerdict::WholeChange) << Describe(lower);
    EXPECT_LT(lower.changedPixels, 65000);
    EXPECT_EQ(lower.count, lower.changedBlocks);
    EXPECT_EQ(lower.count, 40 * 80 - 86);
}

TEST_F(MotionDetectorTest, AreaOfEightyBySixty) {
    const dvr::ChannelOptions options = WithArea(dvr::ChannelOptions{}, 100, 80, 180, 140);
    ASSERT_TRUE(options.hasArea);
    EXPECT_EQ(options.areaPixelLimit, 4320);
    EXPECT_EQ(options.blockLimit, 240);
    detector.SetChannelParameters(1, options);
    const dvr::MotionParameters p = detector.ChannelParameters(1);
    EXPECT_EQ(p.area.firstColumn, 100);
    EXPECT_EQ(p.area.endColumn, 180);
    EXPECT_EQ(p.area.firstRow, 100);  // 240 - 140
    EXPECT_EQ(p.area.endRow, 160);    // 240 - 80

    const Frame reference = Textured(90);
    Frame current = reference;
    Paint(current, 100, 100, 60, 80, 250);
    const DetectionResult whole = Compare(reference, current);
    EXPECT_EQ(whole.verdict, MotionVerdict::WholeChange) << Describe(whole);
    EXPECT_EQ(whole.count, 80 * 60);

    // A moving square inside the area is motion; outside it, only the whole picture sees it.
    Frame before = reference;
    Frame after = reference;
    Paint(before, 120, 120, 16, 16, 230);
    Paint(after, 120, 128, 16, 16, 230);
    const DetectionResult inside = Compare(before, after);
    EXPECT_EQ(inside.verdict, MotionVerdict::Motion) << Describe(inside);
    EXPECT_GE(inside.count, 2);

    before = reference;
    after = reference;
    Paint(before, 40, 20, 16, 16, 230);
    Paint(after, 40, 28, 16, 16, 230);
    EXPECT_EQ(Compare(before, after).verdict, MotionVerdict::None);
    detector.SetChannelParameters(1, dvr::ChannelOptions{});
    EXPECT_EQ(Compare(before, after).verdict, MotionVerdict::Motion);
}

// A small area whose changed-block count lies between 2 and 100 is still told apart: motion
// below the block limit, a whole change at it.
TEST_F(MotionDetectorTest, SmallAreaKeepsMotionApartFromWholeChange) {
    const dvr::ChannelOptions options = WithArea(dvr::ChannelOptions{}, 40, 40, 120, 100);
    detector.SetChannelParameters(1, options);
    const Frame reference = Textured(90);
    Frame current = reference;
    Paint(current, 180, 60, 12, 12, 250);  // picture rows 48-59
    const DetectionResult some = Compare(reference, current);
    EXPECT_EQ(some.verdict, MotionVerdict::Motion) << Describe(some);
    EXPECT_GT(some.count, 1);
    EXPECT_LT(some.count, options.blockLimit);
}

TEST_F(MotionDetectorTest, ManualTwentySixteenEqualsAutomaticForMidBrightness) {
    const Frame reference = Textured(70);
    std::vector<Frame> currents;
    for (int delta : {19, 21, 23, 40}) {
        for (int blocks : {1, 2, 3}) {
            currents.push_back(WithChangedBlocks(reference, blocks, delta));
        }
    }
    Frame square = reference;
    Paint(square, 60, 60, 16, 16, 200);
    currents.push_back(square);
    for (const Frame& current : currents) {
        detector.SetChannelParameters(1, dvr::ChannelOptions{});
        const DetectionResult automatic = Compare(reference, current);
        detector.SetChannelParameters(1, Manual(20, 16));
        const DetectionResult manual = Compare(reference, current);
        EXPECT_TRUE(SameResult(automatic, manual))
            << Describe(automatic) << " vs " << Describe(manual);
    }
}

TEST_F(MotionDetectorTest, ThresholdsAndAreaAreClamped) {
    struct Case {
        int threshold1, threshold2, difference, block;
    };
    const Case cases[] = {{0, 0, 1, 1}, {-5, -1, 1, 1}, {300, 17, 255, 16}, {25, 8, 25, 8}};
    for (const Case& c : cases) {
        detector.SetChannelParameters(1, Manual(c.threshold1, c.threshold2));
        const dvr::MotionParameters p = detector.ChannelParameters(1);
        EXPECT_FALSE(p.automatic);
        EXPECT_EQ(p.differenceThreshold, c.difference) << c.threshold1;
        EXPECT_EQ(p.blockThreshold, c.block) << c.threshold2;
    }
    // A block threshold above 16 could never be reached; clamped, a full block change counts.
    const Frame reference = Textured(70);
    detector.SetChannelParameters(1, Manual(20, 40));
    EXPECT_EQ(Compare(reference, WithChangedBlocks(reference, 2, 30)).verdict,
              MotionVerdict::Motion);

    // An area narrower or lower than a block is no area; corners outside the picture are cut.
    dvr::MotionParameters thin;
    thin.hasArea = true;
    thin.area = {10, 13, 10, 200};
    detector.SetChannelParameters(1, thin);
    EXPECT_FALSE(detector.ChannelParameters(1).hasArea);
    dvr::MotionParameters wide;
    wide.hasArea = true;
    wide.area = {-40, 900, 230, 400};
    wide.areaPixelLimit = 100;
    wide.areaBlockLimit = 5;
    detector.SetChannelParameters(1, wide);
    const dvr::MotionParameters cut = detector.ChannelParameters(1);
    EXPECT_TRUE(cut.hasArea);
    EXPECT_EQ(cut.area.firstColumn, 0);
    EXPECT_EQ(cut.area.endColumn, 320);
    EXPECT_EQ(cut.area.firstRow, 230);
    EXPECT_EQ(cut.area.endRow, 240);
    // The top block row of that area reaches past the picture and is examined without harm.
    Frame top = reference;
    Paint(top, 228, 0, 12, 320, 200);
    EXPECT_EQ(Compare(reference, top).verdict, MotionVerdict::WholeChange);
}

TEST_F(MotionDetectorTest, BadCallsFindNothing) {
    const Frame frame = Textured(100);
    const Frame black = Uniform(0);
    ASSERT_TRUE(detector.ResetReference(frame.data(), 2));
    EXPECT_EQ(detector.DetectCh2(nullptr, 2, kW, kH, 1).verdict, MotionVerdict::None);
    EXPECT_EQ(detector.DetectCh2(black.data(), 0, kW, kH, 1).verdict, MotionVerdict::None);
    EXPECT_EQ(detector.DetectCh2(black.data(), 5, kW, kH, 1).verdict, MotionVerdict::None);
    EXPECT_EQ(detector.DetectCh2(black.data(), 2, 640, 480, 2).verdict, MotionVerdict::None);
    EXPECT_FALSE(detector.ResetReference(frame.data(), 9));
    EXPECT_FALSE(detector.ResetReference(nullptr, 1));
    // The four entry points are the same procedure on the channel they are given.
    EXPECT_EQ(detector.DetectCh2(black.data(), 2, kW, kH, 1).verdict, MotionVerdict::WholeChange);
    EXPECT_EQ(detector.DetectCh3(frame.data(), 2, kW, kH, 1).verdict, MotionVerdict::None);
    EXPECT_EQ(detector.DetectCh4(black.data(), 2, kW, kH, 1).verdict, MotionVerdict::WholeChange);

    detector.FreeBuffers();
    EXPECT_EQ(detector.DetectCh2(black.data(), 2, kW, kH, 1).verdict, MotionVerdict::None);
    EXPECT_FALSE(detector.ResetReference(frame.data(), 2));
    detector.Init();
    EXPECT_TRUE(detector.ResetReference(frame.data(), 2));

    CMotionDetector notBuilt;
    EXPECT_EQ(notBuilt.DetectCh1(frame.data(), 1, kW, kH, 1).verdict, MotionVerdict::None);
    EXPECT_FALSE(notBuilt.ResetReference(frame.data(), 1));
}

// Taking the detection's own picture as the reference decides every later frame exactly as
// smoothing the same frame again does, in both implementations; without a picture examined since
// the last reference there is nothing to take.
TEST_F(MotionDetectorTest, DetectedPictureAsReferenceEqualsAReset) {
    platform::SyntheticCameraConfig camera;
    camera.noiseSigma = 3;
    const auto frames = platform::DrawSyntheticFrames(camera, kW, kH, 15, 12);
    for (const auto path : {motion::KernelPath::Best, motion::KernelPath::Portable}) {
        CMotionDetector smoothed;
        CMotionDetector taken;
        for (CMotionDetector* d : {&smoothed, &taken}) {
            d->Init();
            d->SetKernelPath(path);
            ASSERT_TRUE(d->ResetReference(frames[0].data(), 3));
        }
        EXPECT_FALSE(taken.TakeDetectedAsReference(3));
        for (size_t i = 1; i < frames.size(); ++i) {
            const DetectionResult a = smoothed.DetectCh3(frames[i].data(), 3, kW, kH, 1);
            const DetectionResult b = taken.DetectCh3(frames[i].data(), 3, kW, kH, 1);
            EXPECT_TRUE(SameResult(a, b)) << i << ": " << Describe(a) << " / " << Describe(b);
            ASSERT_TRUE(smoothed.ResetReference(frames[i].data(), 3));
            ASSERT_TRUE(taken.TakeDetectedAsReference(3));
            EXPECT_FALSE(taken.TakeDetectedAsReference(3));  // taken once only
        }
    }
    // A refused detection examined nothing; a reset since the detection leaves nothing to take.
    const Frame frame = Textured(100);
    ASSERT_TRUE(detector.ResetReference(frame.data(), 1));
    detector.DetectCh1(frame.data(), 1, 640, 480, 1);
    EXPECT_FALSE(detector.TakeDetectedAsReference(1));
    detector.DetectCh1(frame.data(), 1, kW, kH, 1);
    ASSERT_TRUE(detector.ResetReference(frame.data(), 1));
    EXPECT_FALSE(detector.TakeDetectedAsReference(1));
    EXPECT_FALSE(detector.TakeDetectedAsReference(0));
}

// Every channel has its own reference, so two poll threads may examine two channels at once.
TEST_F(MotionDetectorTest, ChannelsAreIndependentAcrossThreads) {
    const Frame still = Textured(90);
    Frame moved = still;
    Paint(moved, 60, 60, 16, 16, 220);
    ASSERT_TRUE(detector.ResetReference(still.data(), 1));
    ASSERT_TRUE(detector.ResetReference(moved.data(), 2));
    std::vector<DetectionResult> first(50), second(50);
    std::thread a([&] {
        for (auto& r : first) {
            r = detector.DetectCh1(moved.data(), 1, kW, kH, 1);
        }
    });
    std::thread b([&] {
        for (auto& r : second) {
            r = detector.DetectCh2(moved.data(), 2, kW, kH, 1);
        }
    });
    a.join();
    b.join();
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].verdict, MotionVerdict::Motion);
        EXPECT_TRUE(SameResult(first[i], first[0]));
        EXPECT_EQ(second[i].verdict, MotionVerdict::None);
        EXPECT_EQ(second[i].changedPixels, 0);
    }
}

// The smoothing works in place, so a pixel's window already holds the smoothed values left of
// and below it; the ring outside the picture repeats the edge, so a flat picture stays flat.
TEST(MotionPictureTest, SmoothingIsInPlaceWithReplicatedBorder) {
    for (motion::KernelPath path : {motion::KernelPath::Portable, motion::KernelPath::Best}) {
        motion::SmoothingScratch scratch;
        scratch.Allocate();
        std::vector<uint8_t> plane(motion::kPlaneBytes, 0);

        const Frame flat = Uniform(77);
        EXPECT_EQ(motion::SmoothFrame(flat.data(), scratch, plane.data(), path), 77u * 76800u);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                ASSERT_EQ(plane[motion::PlaneIndex(y, x)], 77) << y << "," << x;
            }
        }

        Frame spot = Uniform(0);
        Paint(spot, 5, 5, 1, 1, 90);
        Paint(spot, 239, 100, 1, 1, 50);  // the top row and the right column stay grey
        Paint(spot, 100, 319, 1, 1, 60);
        motion::SmoothFrame(spot.data(), scratch, plane.data(), path);
        auto at = [&](int y, int x) { return int(plane[motion::PlaneIndex(y, x)]); };
        EXPECT_EQ(at(4, 4), 10);  // 90 / 9
        EXPECT_EQ(at(4, 5), 11);  // (10 + 90) / 9, its left neighbour already smoothed
        EXPECT_EQ(at(4, 6), 11);  // (11 + 90) / 9
        EXPECT_EQ(at(4, 7), 1);   // 11 / 9
        EXPECT_EQ(at(239, 100), 50);
        EXPECT_EQ(at(100, 319), 60);
        EXPECT_EQ(at(239, 99), 0);
        EXPECT_EQ(at(100, 318), (60 + at(99, 317) + at(99, 318) + at(99, 319) + at(100, 317)) / 9);
    }
}

// The vector implementation must give exactly what the portable one gives.
TEST(MotionPictureTest, VectorAndPortableImplementationsAgree) {
    if (!motion::VectorKernelsAvailable()) {
        GTEST_SKIP() << "no vector implementation on this processor";
    }
    std::mt19937 random(7);
    motion::SmoothingScratch scratch;
    scratch.Allocate();
    std::vector<uint8_t> portable(motion::kPlaneBytes, 0);
    std::vector<uint8_t> vector(motion::kPlaneBytes, 0);
    std::vector<uint8_t> reference(motion::kPlaneBytes, 0);
    std::vector<Frame> frames = {Uniform(255), Uniform(0), Textured(100)};
    for (int i = 0; i < 6; ++i) {
        Frame noise(dvr::kSmallFrameBytes);
        for (auto& byte : noise) {
            byte = uint8_t(random() >> (i % 2 ? 24 : 28));  // full range and dark
        }
        frames.push_back(noise);
    }
    motion::SmoothFrame(frames[2].data(), scratch, reference.data(), motion::KernelPath::Portable);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const uint32_t sumP = motion::SmoothFrame(frames[f].data(), scratch, portable.data(),
                                                  motion::KernelPath::Portable);
        const uint32_t sumV =
            motion::SmoothFrame(frames[f].data(), scratch, vector.data(), motion::KernelPath::Best);
        EXPECT_EQ(sumP, sumV) << "frame " << f;
        for (int y = 0; y < motion::kPlaneRows - 1; ++y) {
            for (int x = 0; x < motion::kPlaneStride - motion::kPlaneMargin; ++x) {
                ASSERT_EQ(portable[motion::PlaneIndex(y, x)], vector[motion::PlaneIndex(y, x)])
                    << "frame " << f << " at " << y << "," << x;
            }
        }
        const motion::BlockGrid grids[] = {
            {}, {100, 180, 100, 160}, {3, 320, 231, 240}, {145, 151, 0, 17}};
        for (const motion::BlockGrid& grid : grids) {
            for (int threshold : {1, 10, 35, 255}) {
                for (int blockThreshold : {0, 1, 9, 16}) {
                    const motion::ChangeCount a =
                        motion::CountChanges(vector.data(), reference.data(), grid, threshold,
                                             blockThreshold, motion::KernelPath::Portable);
                    const motion::ChangeCount b =
                        motion::CountChanges(vector.data(), reference.data(), grid, threshold,
                                             blockThreshold, motion::KernelPath::Best);
                    EXPECT_EQ(a.changedPixels, b.changedPixels) << f << " " << threshold;
                    EXPECT_EQ(a.changedBlocks, b.changedBlocks) << f << " " << threshold;
                }
            }
        }
    }
    // With a block threshold of 0 even the blocks of the time-stamp zone count.
    EXPECT_EQ(motion::CountChanges(reference.data(), reference.data(), {}, 10, 0).changedBlocks,
              4800);
    EXPECT_EQ(motion::CountChanges(reference.data(), reference.data(), {}, 10, 1).changedBlocks, 0);
}

// Sensor noise of sigma 5 on a still synthetic camera, a minute of frames at 10 a second,
// evaluated as motion processing does (the reference is the previous evaluated frame): no
// motion and no whole change. The camera runs faster than 10 frames a second here; with a
// still object the frames are the same whatever their times.
TEST(MotionNoiseTest, StillSyntheticCameraWithNoiseShowsNoMotion) {
    CMotionDetector detector;
    detector.Init();
    platform::SyntheticCameraConfig config;
    config.channel = 1;
    std::string error;
    config.script = platform::SyntheticMotionScript::Parse("1:none", &error).value();
    config.noiseSigma = 5;
    config.seed = 11;
    platform::SyntheticCaptureSource camera(config);

    constexpr int kFrames = 600;
    std::mutex mutex;
    std::condition_variable done;
    int seen = 0;
    int motion = 0;
    int whole = 0;
    int maxPixels = 0;
    int maxBlocks = 0;
    int difference = 0;
    ASSERT_EQ(camera.Start(kW, kH, 1000,
                           [&](double, std::vector<uint8_t>& frame) {
                               std::lock_guard lock(mutex);
                               const uint8_t* bgr = frame.data();
                               if (seen > kFrames || frame.size() != dvr::kSmallFrameBytes) {
                                   return;
                               }
                               if (seen > 0) {
                                   const DetectionResult r = detector.DetectCh1(bgr, 1, kW, kH, 1);
                                   motion += r.verdict == MotionVerdict::Motion ? 1 : 0;
                                   whole += r.verdict == MotionVerdict::WholeChange ? 1 : 0;
                                   maxPixels = std::max(maxPixels, r.changedPixels);
                                   maxBlocks = std::max(maxBlocks, r.changedBlocks);
                                   difference = detector.Thresholds(1).difference;
                               }
                               detector.ResetReference(bgr, 1);
                               if (++seen > kFrames) {
                                   done.notify_all();
                               }
                           }),
              platform::CaptureStart::kStarted);
    {
        std::unique_lock lock(mutex);
        // The long timeout only guards against a hang; it measures nothing.
        ASSERT_TRUE(done.wait_for(lock, std::chrono::minutes(5), [&] { return seen > kFrames; }));
    }
    camera.Stop();
    std::cout << "[ noise    ] " << kFrames << " evaluations: motion " << motion
              << ", whole change " << whole << ", most changed pixels " << maxPixels
              << ", most changed blocks " << maxBlocks << ", difference threshold " << difference
              << "\n";
    EXPECT_EQ(motion, 0);
    EXPECT_EQ(whole, 0);
}

}  // namespace
