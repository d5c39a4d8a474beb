/*
 * Tests for the synthetic camera and the parts around it: the motion script that says when each
 * channel's object moves or its stream stalls, the environment settings for noise and frame kind,
 * the painted picture, the streaming source and the device listing that offers synthetic cameras.
 * Frames arrive on the source's own thread, so FrameLog stores each one under a mutex and lets a
 * test wait on a condition variable for a count or a sample time. Config parses a script into a
 * SyntheticCameraConfig. A source is started with a size, a rate and FrameLog's callback, and
 * stopped before its frames are read back.
 */
#include "platform/capture_synthetic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/capture_source.h"
#include "platform/synthetic_motion_script.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::ScopedEnv;

using platform::CaptureStart;
using platform::SyntheticCameraConfig;
using platform::SyntheticCaptureSource;
using platform::SyntheticMotionScript;

// Frames as the streaming thread hands them over, copied.
struct Frame {
    // Seconds from the start of the stream; the first frame of each start is at 0.
    double sampleTime;
    // The size of the buffer as it arrived, in bytes.
    long length;
    std::vector<uint8_t> bgr;
};

// takeBuffers: each frame's buffer is swapped away, as the recording takes it, so the source
// fills a new one every time.
class FrameLog {
public:
    explicit FrameLog(bool takeBuffers = false) : takeBuffers_(takeBuffers) {}
    platform::FrameCallback Callback() {
        // The callback keeps a pointer to this log, so the log must outlive the thread that calls
        // it.
        return [this](double sampleTime, std::vector<uint8_t>& frame) {
            std::lock_guard<std::mutex> lock(mutex_);
            std::vector<uint8_t> kept;
            if (takeBuffers_) {
                kept.swap(frame);
            } else {
                kept = frame;
            }
            // The length is taken from the kept buffer, so it is the frame's size whether the
            // buffer was copied or swapped.
            frames_.push_back({sampleTime, long(kept.size()), std::move(kept)});
            // notify_all wakes both WaitFor and WaitForTime, whichever is waiting.
            arrived_.notify_all();
        };
    }
    // Waits for n frames; the long timeout only guards against a hang, it measures nothing.
    bool WaitFor(size_t n) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Returns false only if the 60 s pass without the count being reached; the tests assert on
        // it.
        return arrived_.wait_for(lock, std::chrono::seconds(60),
                                 [&] { return frames_.size() >= n; });
    }
    // Waits for a frame whose sample time is at least seconds.
    bool WaitForTime(double seconds) {
        std::unique_lock<std::mutex> lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::seconds(60), [&] {
            // Only the newest frame is checked, because sample times rise frame by frame.
            return !frames_.empty() && frames_.back().sampleTime >= seconds;
        });
    }
    std::vector<Frame> Frames() {
        std::lock_guard<std::mutex> lock(mutex_);
        // A copy is returned, so a test can read it while the thread may still push frames.
        return frames_;
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex_);
        return frames_.size();
    }

private:
    const bool takeBuffers_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Frame> frames_;
};

// Averages all three channels of one stored row. Row 0 is the bottom of the picture. At width 320
// it sums 960 bytes.
double RowMean(const std::vector<uint8_t>& bgr, int width, int row) {
    double sum = 0;
    for (int i = 0; i < width * 3; ++i) {
        sum += bgr[static_cast<size_t>(row) * width * 3 + i];
    }
    return sum / (width * 3);
}

SyntheticCameraConfig Config(int channel, const char* script, double sigma = 0, uint32_t seed = 1) {
    SyntheticCameraConfig config;
    config.channel = channel;
    std::string error;
    // value() throws if the text does not parse, so only valid scripts may be passed here.
    config.script = SyntheticMotionScript::Parse(script, &error).value();
    // A sigma of 0 adds no noise, so frames of a still object are byte-equal.
    config.noiseSigma = sigma;
    config.seed = seed;
    return config;
}

// --- the motion script ---

TEST(SyntheticMotionScriptTest, ValidScriptsSayWhenEachChannelMoves) {
    struct Probe {
        int channel;
        double seconds;
        bool moves;
    };
    // An empty or blank script lets every channel move at all times. A window a-b is half-open: in
    // 1:5-10, 5 moves and 10 does not. Channels not named (3 and 4 here) always move, and none
    // means never. Spaces around tokens, the case of NONE, numbers like .25 and 2., several
    // windows for one channel and a repeated none are all accepted.
    const struct {
        const char* text;
        std::vector<Probe> probes;
    } cases[] = {
        {"", {{1, 0, true}, {4, 1000, true}}},
        {"  ", {{2, 3, true}}},
        {"1:5-10,2:none",
         {{1, 4.99, false},
          {1, 5, true},
          {1, 9.99, true},
          {1, 10, false},
          {2, 0, false},
          {2, 7, false},
          {3, 7, true},
          {4, 0, true}}},
        {" 1 : 0.5 - 1.5 , 3 : NONE ", {{1, 0.4, false}, {1, 1, true}, {3, 0, false}}},
        {"4:0-1,4:3-4", {{4, 0.5, true}, {4, 2, false}, {4, 3.5, true}, {4, 4, false}}},
        {"2:.25-2.", {{2, 0.2, false}, {2, 0.25, true}, {2, 1.99, true}}},
        {"3:none,3:none", {{3, 1, false}}},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto script = SyntheticMotionScript::Parse(c.text, &error);
        ASSERT_TRUE(script.has_value()) << c.text << ": " << error;
        for (const auto& probe : c.probes) {
            EXPECT_EQ(script->Moves(probe.channel, probe.seconds), probe.moves)
                << c.text << " channel " << probe.channel << " at " << probe.seconds;
        }
    }
}

TEST(SyntheticMotionScriptTest, BadScriptsAreRefusedWithAReason) {
    // Refused forms include: channels outside 1 to 4, windows whose end is not after their start,
    // signs, inf, nan and exponents, empty items, none mixed with windows for one channel in
    // either order, separators other than commas, and a channel number too long to hold.
    const char* cases[] = {
        "garbage",
        "1",
        "1:",
        ":1-2",
        "0:1-2",
        "5:1-2",
        "-1:1-2",
        "x:1-2",
        "1:2-1",
        "1:3-3",
        "1:-1-2",
        "1:1--2",
        "1:a-b",
        "1:1-",
        "1:-2",
        "1:1-2,",
        ",1:1-2",
        "1:1-2,,2:none",
        "1:none,1:1-2",
        "1:1-2,1:none",
        "1:inf-5",
        "1:nan-1",
        "1:1e3-2e3",
        "1:+1-2",
        "1:1.2.3-4",
        "1:1-2;2:none",
        "1:sometimes",
        "1 1-2",
        "\x01\xff:\x80",
        "99999999999:1-2",
    };
    for (const char* text : cases) {
        std::string error;
        EXPECT_FALSE(SyntheticMotionScript::Parse(text, &error).has_value()) << text;
        // Every refusal also fills in the reason.
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(SyntheticMotionScriptTest, MovingTimeCountsOnlyTheWindows) {
    std::string error;
    // MovingSeconds(ch, t) is the time spent moving between 0 and t. For channel 1, at 7 s it is 7
    // − 5 = 2, and at 20 s it is the whole window, 5. Channel 3's windows 0-2 and 1-3 join into
    // 0-3, so the answer is 3.
    const auto script = SyntheticMotionScript::Parse("1:5-10,2:none,3:0-2,3:1-3", &error).value();
    EXPECT_DOUBLE_EQ(script.MovingSeconds(1, 3), 0);
    EXPECT_DOUBLE_EQ(script.MovingSeconds(1, 7), 2);
    EXPECT_DOUBLE_EQ(script.MovingSeconds(1, 20), 5);
    EXPECT_DOUBLE_EQ(script.MovingSeconds(2, 20), 0);
    EXPECT_DOUBLE_EQ(script.MovingSeconds(3, 10), 3);  // overlapping windows count once
    // Channel 4 is not named, so it moves the whole time: 6.5.
    EXPECT_DOUBLE_EQ(script.MovingSeconds(4, 6.5), 6.5);
}

TEST(SyntheticMotionScriptTest, EnvironmentScriptFallsBackToMovingWhenBad) {
    {
        ScopedEnv motion("NORVI_SYNTHETIC_MOTION", "2:none");
        EXPECT_FALSE(platform::SyntheticMotionScriptFromEnvironment().Moves(2, 1));
    }
    // An unknown word makes the script from the environment fall back to moving everywhere. The
    // complaint on stderr names the variable.
    ScopedEnv motion("NORVI_SYNTHETIC_MOTION", "2:never");
    testing::internal::CaptureStderr();
    const auto script = platform::SyntheticMotionScriptFromEnvironment();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(script.Moves(2, 1));
    EXPECT_NE(said.find("NORVI_SYNTHETIC_MOTION"), std::string::npos) << said;
}

TEST(SyntheticConfigTest, NoiseComesFromTheEnvironmentWhenValid) {
    const struct {
        const char* value;
        double sigma;
    } cases[] = {{nullptr, 0}, {"", 0},     {"2.5", 2.5}, {"0", 0},
                 {"-1", 0},    {"loud", 0}, {"3x", 0},    {"inf", 0}};
    for (const auto& c : cases) {
        ScopedEnv noise("NORVI_SYNTHETIC_NOISE", c.value);
        testing::internal::CaptureStderr();
        const auto config = platform::SyntheticConfigFromEnvironment(3);
        testing::internal::GetCapturedStderr();
        EXPECT_DOUBLE_EQ(config.noiseSigma, c.sigma) << (c.value ? c.value : "(unset)");
        // The channel passed in is kept, whatever the noise value.
        EXPECT_EQ(config.channel, 3);
    }
}

TEST(SyntheticConfigTest, FrameKindComesFromTheEnvironment) {
    using platform::SyntheticFrames;
    const struct {
        const char* value;
        SyntheticFrames frames;
        bool complains;
    } cases[] = {
        {nullptr, SyntheticFrames::kDrawn, false},       {"drawn", SyntheticFrames::kDrawn, false},
        {"prepared", SyntheticFrames::kPrepared, false}, {"yuyv", SyntheticFrames::kYuyv, false},
        {"YUYV", SyntheticFrames::kDrawn, true},         {"mjpeg", SyntheticFrames::kDrawn, true}};
    for (const auto& c : cases) {
        ScopedEnv frames("NORVI_SYNTHETIC_FRAMES", c.value);
        testing::internal::CaptureStderr();
        const auto config = platform::SyntheticConfigFromEnvironment(1);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(config.frames, c.frames) << (c.value ? c.value : "(unset)");
        // A complaint is judged by whether anything at all reached stderr.
        EXPECT_EQ(!said.empty(), c.complains) << said;
    }
}

// --- the picture ---

TEST(SyntheticPictureTest, IsBottomUpWithAnObjectMotionDetectionCanSee) {
    for (const auto& [width, height] : {std::pair{320, 240}, std::pair{640, 480}}) {
        std::vector<uint8_t> background(static_cast<size_t>(width) * height * 3);
        platform::PaintSyntheticBackground(width, height, background.data());
        // The sky is bright: the first stored row is the bottom of the picture.
        EXPECT_LT(RowMean(background, width, 0) + 60, RowMean(background, width, height - 1));

        auto picture = background;
        platform::PaintSyntheticObject(width, height, 0, picture.data());
        size_t changed = 0;
        for (size_t i = 0; i < picture.size(); i += 3) {
            // Only green, the middle byte of each BGR triple, is compared.
            const int diff = std::abs(int(picture[i + 1]) - int(background[i + 1]));
            changed += diff > 50 ? 1 : 0;
        }
        // A square a fifth of the height, about half of it far from the background.
        const size_t side = height / 5;
        // At 240 rows the side is 48, so between 768 and 2304 pixels must change by more than 50
        // levels.
        EXPECT_GT(changed, side * side / 3) << width;
        EXPECT_LE(changed, side * side) << width;

        auto later = background;
        // At time 0.5 the object has moved, so the picture differs from the one at time 0.
        platform::PaintSyntheticObject(width, height, 0.5, later.data());
        EXPECT_NE(later, picture);
    }
}

// --- the running source ---

TEST(SyntheticCaptureSourceTest, DeliversBottomUpFramesOfTheAskedSize) {
    for (const auto& [width, height] : {std::pair{320, 240}, std::pair{640, 480}}) {
        FrameLog log;
        SyntheticCaptureSource source(Config(1, ""));
        ASSERT_EQ(source.Start(width, height, 30, log.Callback()), CaptureStart::kStarted);
        EXPECT_TRUE(source.Running());
        ASSERT_TRUE(log.WaitFor(3));
        source.Stop();
        EXPECT_FALSE(source.Running());
        const auto frames = log.Frames();
        EXPECT_DOUBLE_EQ(frames.front().sampleTime, 0);
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].length, long(width) * height * 3);
            // Each frame is bottom-up: its first stored row is darker than its last.
            EXPECT_LT(RowMean(frames[i].bgr, width, 0), RowMean(frames[i].bgr, width, height - 1));
            if (i > 0) {
                // Sample times rise strictly from frame to frame.
                EXPECT_GT(frames[i].sampleTime, frames[i - 1].sampleTime);
            }
        }
    }
}

TEST(SyntheticCaptureSourceTest, RefusesOtherSizesAndBadArguments) {
    FrameLog log;
    SyntheticCaptureSource source(Config(1, ""));
    // Only 320×240 and 640×480 are offered; 320×480 mixes the two and is refused as a mode.
    EXPECT_EQ(source.Start(352, 288, 30, log.Callback()), CaptureStart::kModeNotOffered);
    EXPECT_EQ(source.Start(320, 480, 30, log.Callback()), CaptureStart::kModeNotOffered);
    EXPECT_EQ(source.Start(0, 0, 30, log.Callback()), CaptureStart::kModeNotOffered);
    // A bad rate or a null callback is a failure, not a missing mode.
    EXPECT_EQ(source.Start(320, 240, 0, log.Callback()), CaptureStart::kFailed);
    EXPECT_EQ(source.Start(320, 240, -5, log.Callback()), CaptureStart::kFailed);
    EXPECT_EQ(source.Start(320, 240, std::nan(""), log.Callback()), CaptureStart::kFailed);
    EXPECT_EQ(source.Start(320, 240, 30, nullptr), CaptureStart::kFailed);
    // None of the refused starts left the source running.
    EXPECT_FALSE(source.Running());
    ASSERT_EQ(source.Start(320, 240, 30, log.Callback()), CaptureStart::kStarted);
    // A second Start while running fails without stopping the first.
    EXPECT_EQ(source.Start(320, 240, 30, log.Callback()), CaptureStart::kFailed);
}

TEST(SyntheticCaptureSourceTest, ObjectMovesOnlyInsideItsWindow) {
    const SyntheticCameraConfig config = Config(2, "2:0.3-0.6");
    FrameLog log;
    SyntheticCaptureSource source(config);
    ASSERT_EQ(source.Start(320, 240, 25, log.Callback()), CaptureStart::kStarted);
    // Waiting until 1 s means the frames cover the times before, inside and after the 0.3-0.6
    // window.
    ASSERT_TRUE(log.WaitForTime(1.0));
    source.Stop();
    const auto frames = log.Frames();
    int differing = 0;
    int equalBefore = 0;
    int equalAfter = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        const double a = config.script.MovingSeconds(2, frames[i - 1].sampleTime);
        const double b = config.script.MovingSeconds(2, frames[i].sampleTime);
        const bool same = frames[i - 1].bgr == frames[i].bgr;
        // Equal moving time means a still object, and with no noise the frames must be byte-equal.
        // A gain of at least 0.01 s means the frames must differ. Smaller gains, at a window's
        // edge, are not judged either way.
        if (a == b) {
            EXPECT_TRUE(same) << "still, yet changed at " << frames[i].sampleTime;
            (frames[i].sampleTime < 0.3 ? equalBefore : equalAfter) += same ? 1 : 0;
        } else if (b - a >= 0.01) {
            EXPECT_FALSE(same) << "moving, yet unchanged at " << frames[i].sampleTime;
            differing += same ? 0 : 1;
        }
    }
    // Each phase must have been seen at least once, so the test cannot pass on too few frames.
    EXPECT_GT(differing, 0);
    EXPECT_GT(equalBefore, 0);
    EXPECT_GT(equalAfter, 0);
}

// A stall is a camera that hangs: no frame in its span, the object's path unchanged by it.
TEST(SyntheticMotionScriptTest, StallsStopTheFramesOfTheirChannel) {
    std::string error;
    // A stall is written ch:stall:a-b, in any letter case. An open end such as 1- lasts for good.
    // A stall may sit beside a motion window for the same channel.
    const auto script = SyntheticMotionScript::Parse("1:stall:2-4, 2:STALL:1-, 2:0-5", &error);
    ASSERT_TRUE(script.has_value()) << error;
    EXPECT_FALSE(script->Stalls(1, 1.99));
    EXPECT_TRUE(script->Stalls(1, 2));
    EXPECT_FALSE(script->Stalls(1, 4));
    EXPECT_TRUE(script->Stalls(2, 1e9));  // from 1 s on for good
    EXPECT_FALSE(script->Stalls(3, 3));
    // A stall does not count as naming the channel's motion, so channel 1 still moves everywhere.
    EXPECT_FALSE(script->Lists(1));  // a stall says nothing of the motion
    EXPECT_TRUE(script->Moves(1, 3));
    EXPECT_TRUE(script->Moves(2, 3));
    for (const char* bad :
         {"1:stall", "1:stall:", "1:stall:3-2", "1:stall:x-", "1:stall 1-2", "1:stall:-2"}) {
        EXPECT_FALSE(SyntheticMotionScript::Parse(bad, &error).has_value()) << bad;
    }

    FrameLog log;
    SyntheticCaptureSource source(Config(3, "3:stall:0.2-0.5"));
    ASSERT_EQ(source.Start(320, 240, 25, log.Callback()), CaptureStart::kStarted);
    ASSERT_TRUE(log.WaitForTime(0.7));
    source.Stop();
    int inStall = 0;
    int after = 0;
    for (const auto& frame : log.Frames()) {
        // At 25 fps the 0.3 s stall would hold about 7 frames; none may carry a time inside it,
        // and frames must resume after it.
        inStall += frame.sampleTime >= 0.2 && frame.sampleTime < 0.5 ? 1 : 0;
        after += frame.sampleTime >= 0.5 ? 1 : 0;
    }
    EXPECT_EQ(inStall, 0);
    EXPECT_GT(after, 0);
}

TEST(SyntheticCaptureSourceTest, ScriptAppliesToItsOwnChannelOnly) {
    const struct {
        int channel;
        bool moves;
    } cases[] = {{1, false}, {2, true}};
    for (const auto& c : cases) {
        FrameLog log;
        // The script names channel 1 only, so the channel 2 source keeps moving.
        SyntheticCaptureSource source(Config(c.channel, "1:none"));
        ASSERT_EQ(source.Start(320, 240, 30, log.Callback()), CaptureStart::kStarted);
        ASSERT_TRUE(log.WaitFor(4));
        source.Stop();
        const auto frames = log.Frames();
        for (size_t i = 1; i < frames.size(); ++i) {
            // Every consecutive pair must differ exactly when the channel moves.
            EXPECT_EQ(frames[i - 1].bgr != frames[i].bgr, c.moves) << "channel " << c.channel;
        }
    }
}

TEST(SyntheticCaptureSourceTest, NoiseChangesPixelsReproducibly) {
    auto firstFrame = [](const SyntheticCameraConfig& config) {
        FrameLog log;
        SyntheticCaptureSource source(config);
        EXPECT_EQ(source.Start(320, 240, 30, log.Callback()), CaptureStart::kStarted);
        EXPECT_TRUE(log.WaitFor(2));
        source.Stop();
        return log.Frames();
    };
    // These runs give a clean frame, two runs with sigma 8 and seed 7, and one run with sigma 8
    // and seed 8.
    const auto clean = firstFrame(Config(1, "1:none", 0));
    const auto noisy = firstFrame(Config(1, "1:none", 8, 7));
    const auto again = firstFrame(Config(1, "1:none", 8, 7));
    const auto otherSeed = firstFrame(Config(1, "1:none", 8, 8));
    ASSERT_GE(noisy.size(), 2u);

    // Noise moves pixels by about sigma, and differs from frame to frame of a still object.
    double total = 0;
    for (size_t i = 0; i < clean[0].bgr.size(); ++i) {
        total += std::abs(int(noisy[0].bgr[i]) - int(clean[0].bgr[i]));
    }
    const double meanChange = total / clean[0].bgr.size();
    // A mean change between 2 and 12 levels fits noise of sigma 8 after rounding and clamping.
    EXPECT_GT(meanChange, 2.0);
    EXPECT_LT(meanChange, 12.0);
    // The object is still (1:none), so any difference between the two frames comes from noise
    // alone.
    EXPECT_NE(noisy[0].bgr, noisy[1].bgr);
    // The generator is seeded: the same seed gives the same frame.
    EXPECT_EQ(noisy[0].bgr, again[0].bgr);
    EXPECT_NE(noisy[0].bgr, otherSeed[0].bgr);
}

// A prepared camera hands out the frames a drawing camera would draw, in turn and round again;
// a YUYV camera the same pictures after a round trip through YUYV, a few levels off at most.
TEST(SyntheticCaptureSourceTest, PreparedAndYuyvFramesComeInTurn) {
    constexpr double kFps = 50;
    SyntheticCameraConfig config = Config(1, "", 4, 3);
    // The frames a drawing camera would paint for this config, size and rate, one for each
    // prepared slot.
    const auto drawn =
        platform::DrawSyntheticFrames(config, 320, 240, kFps, platform::kPreparedFrames);
    ASSERT_EQ(drawn.size(), size_t(platform::kPreparedFrames));
    EXPECT_NE(drawn[0], drawn[1]);
    for (const auto kind :
         {platform::SyntheticFrames::kPrepared, platform::SyntheticFrames::kYuyv}) {
        config.frames = kind;
        // Buffers are taken, so the source cannot hand out one stored buffer more than once.
        FrameLog log(true);
        SyntheticCaptureSource source(config);
        ASSERT_EQ(source.Start(320, 240, kFps, log.Callback()), CaptureStart::kStarted);
        // Three frames more than the cycle holds, so the sequence wraps round to its start.
        ASSERT_TRUE(log.WaitFor(platform::kPreparedFrames + 3));
        source.Stop();
        for (const Frame& frame : log.Frames()) {
            // The expected frame is round(t × fps) modulo the cycle; for example, t = 0.02 s at 50
            // fps is frame 1.
            const auto index = std::lround(frame.sampleTime * kFps) % platform::kPreparedFrames;
            const std::vector<uint8_t>& expected = drawn[size_t(index)];
            ASSERT_EQ(frame.bgr.size(), expected.size());
            if (kind == platform::SyntheticFrames::kPrepared) {
                EXPECT_EQ(frame.bgr, expected) << frame.sampleTime;
                continue;
            }
            double total = 0;
            for (size_t i = 0; i < expected.size(); ++i) {
                total += std::abs(int(frame.bgr[i]) - int(expected[i]));
            }
            // Chroma is shared by two pixels, so the chequered square's edges differ most.
            EXPECT_LT(total / double(expected.size()), 4.0) << frame.sampleTime;
            // The YUYV frames still keep the bottom row darker than the top.
            EXPECT_LT(RowMean(frame.bgr, 320, 0), RowMean(frame.bgr, 320, 239));
        }
    }
}

TEST(SyntheticCaptureSourceTest, StopJoinsAndRestartBeginsAgain) {
    FrameLog slow, fast, again;  // outlive the source, whose thread calls into them
    SyntheticCaptureSource source(Config(1, ""));
    // At one frame a second the thread is waiting when Stop comes, and must be woken.
    ASSERT_EQ(source.Start(320, 240, 1, slow.Callback()), CaptureStart::kStarted);
    ASSERT_TRUE(slow.WaitFor(1));
    source.Stop();
    EXPECT_FALSE(source.Running());
    source.Stop();  // harmless

    ASSERT_EQ(source.Start(320, 240, 100, fast.Callback()), CaptureStart::kStarted);
    ASSERT_TRUE(fast.WaitFor(3));
    source.Stop();
    const size_t seen = fast.Count();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // No frame arrived in the 100 ms after Stop returned, so Stop has joined the thread.
    EXPECT_EQ(fast.Count(), seen) << "a frame came after Stop returned";

    ASSERT_EQ(source.Start(640, 480, 30, again.Callback()), CaptureStart::kStarted);
    ASSERT_TRUE(again.WaitFor(1));
    // A restart begins its sample times at 0 again and takes the new size.
    EXPECT_DOUBLE_EQ(again.Frames().front().sampleTime, 0);
    EXPECT_EQ(again.Frames().front().length, 640L * 480 * 3);
}

TEST(SyntheticCaptureSourceTest, DestructionStopsTheStream) {
    FrameLog log;
    {
        SyntheticCaptureSource source(Config(1, ""));
        ASSERT_EQ(source.Start(320, 240, 100, log.Callback()), CaptureStart::kStarted);
        ASSERT_TRUE(log.WaitFor(1));
    }
    const size_t seen = log.Count();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Destroying the source ends delivery just as Stop does.
    EXPECT_EQ(log.Count(), seen) << "a frame came after the source was gone";
}

// --- the device listing ---

TEST(SyntheticCaptureSourceTest, BrightnessAndContrastChangeThePictureAtOnce) {
    const struct {
        int level, brightness, contrast, expected;
    } levels[] = {
        {100, 0, 100, 100}, {100, 50, 100, 150}, {250, 50, 100, 255}, {10, -100, 100, 0},
        {100, 0, 200, 72},  {200, 0, 50, 164},   {128, 0, 0, 128},    {0, 0, 150, 0},
    };
    for (const auto& l : levels) {
        EXPECT_EQ(platform::AdjustLevel(l.level, l.brightness, l.contrast), l.expected)
            << l.level << " " << l.brightness << " " << l.contrast;
    }

    SyntheticCaptureSource source(Config(1, "1:none"));
    const std::vector<platform::CaptureControl> controls = source.Controls();
    ASSERT_EQ(controls.size(), 2u);
    // The source offers exactly two controls, brightness and then contrast, and contrast starts at
    // 100.
    EXPECT_EQ(controls[0].id, platform::kControlBrightness);
    EXPECT_EQ(controls[1].id, platform::kControlContrast);
    EXPECT_EQ(controls[1].value, 100);
    // 101 is refused as outside brightness's range.
    EXPECT_FALSE(source.SetControl(platform::kControlBrightness, 101));
    EXPECT_FALSE(source.SetControl(0x00980902, 10));  // saturation it does not have

    FrameLog log;
    ASSERT_EQ(source.Start(320, 240, 50, log.Callback()), CaptureStart::kStarted);
    ASSERT_TRUE(log.WaitFor(1));
    // Row 60 lies in the sky area; its mean before the change is the baseline.
    const double plain = RowMean(log.Frames().back().bgr, 320, 60);
    ASSERT_TRUE(source.SetControl(platform::kControlBrightness, 40));
    EXPECT_EQ(source.Controls()[0].value, 40);
    // The next frame painted after the change is brighter by the setting.
    const size_t seen = log.Count();
    // Two more frames are waited for, since one may have been painted before the change took hold.
    ASSERT_TRUE(log.WaitFor(seen + 2));
    // That row must be about 40 levels brighter, within 2 levels for rounding and clamping.
    EXPECT_NEAR(RowMean(log.Frames().back().bgr, 320, 60), plain + 40, 2.0);
    source.Stop();
}

TEST(CaptureDevicesTest, SyntheticCamerasAsTheEnvironmentAsks) {
    const struct {
        const char* value;
        int synthetic;
    } cases[] = {{"1", 1},  {"2", 2},    {"4", 4}, {"7", 4},   {"99999999999999999999", 4},
                 {"0", 0},  {"-1", 0},   {"", 0},  {"two", 0}, {"2x", 0},
                 {" 3", 0}, {nullptr, 0}};
    for (const auto& c : cases) {
        const std::string label = c.value ? c.value : "(unset)";
        ScopedEnv cameras("NORVI_SYNTHETIC_CAMERAS", c.value);
        testing::internal::CaptureStderr();
        const auto devices = platform::CaptureDevices();
        testing::internal::GetCapturedStderr();
        EXPECT_LE(devices.size(), 4u) << label;
        if (c.synthetic == 0) {
            for (const auto& device : devices) {
                // With no synthetic cameras, only real /dev/video paths may be listed, and there
                // may be none.
                EXPECT_EQ(device.path.rfind("/dev/video", 0), 0u) << label << " " << device.path;
            }
            continue;
        }
        ASSERT_EQ(devices.size(), size_t(c.synthetic)) << label;
        std::set<std::string> paths;
        for (const auto& device : devices) {
            EXPECT_EQ(device.name, platform::kSyntheticCameraName);
            paths.insert(device.path);
            const auto source = platform::OpenCaptureSource(device);
            // Each synthetic device must open a source named as the device.
            ASSERT_NE(source, nullptr) << device.path;
            EXPECT_EQ(source->Name(), device.name);
        }
        // Every listed synthetic camera has its own path.
        EXPECT_EQ(paths.size(), devices.size()) << label;
    }
}

TEST(CaptureDevicesTest, UnknownPathsOpenNothing) {
    for (const char* path : {"", "camera", "synthetic:", "synthetic:0", "synthetic:5",
                             "synthetic:x", "synthetic:1x", "dev/video0"}) {
        EXPECT_EQ(platform::OpenCaptureSource({"x", path}), nullptr) << path;
    }
}

}  // namespace
