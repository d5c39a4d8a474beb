/*
 * Tests for the capture graph, which turns the cameras it finds into four channel slots, builds a
 * capture for one channel and reports why a build failed. The graph takes a device-listing
 * function and, in some tests, a source factory, so ScriptedSource decides what Start returns
 * without any hardware. Every test follows the same call order: EnumVideoDevices, then
 * OrderDevices with its count, then BuildCaptureGraph for a channel, and for frames StillGraphPlay
 * as well. Message boxes go to a scoped answerer and texts are held to English, so failure
 * messages compare exactly.
 */
#include "dvr/video/capture_graph.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/message_box.h"
#include "tests/support/test_support.h"

using dvr::CCaptureGraph;
using platform::CaptureDeviceInfo;
using platform::CaptureStart;

namespace {

// A device that answers Start with a fixed outcome and never sends a frame.
class ScriptedSource : public platform::CaptureSource {
public:
    explicit ScriptedSource(CaptureStart outcome) : outcome_(outcome) {}
    CaptureStart Start(int, int, double, platform::FrameCallback) override {
        // Only a kStarted outcome marks the source running, so a refused start leaves Running
        // false, as with a device that never opened.
        running_ = outcome_ == CaptureStart::kStarted;
        return outcome_;
    }
    void Stop() override { running_ = false; }
    std::string Name() const override { return "scripted"; }
    bool Running() const override { return running_; }

private:
    CaptureStart outcome_;
    bool running_ = false;
};

// Paths are numbered by position in the list (/dev/video0, /dev/video1, ...), not by name, so
// duplicate names still get distinct paths.
std::vector<CaptureDeviceInfo> Devices(std::initializer_list<const char*> names) {
    std::vector<CaptureDeviceInfo> devices;
    int n = 0;
    for (const char* name : names) {
        devices.push_back({name, "/dev/video" + std::to_string(n++)});
    }
    return devices;
}

TEST(CaptureGraphTest, DevicesAreOrderedIntoChannels) {
    struct Case {
        std::vector<CaptureDeviceInfo> found;
        std::vector<std::string> channels;  // slot 1 upward
    };
    // Plain devices fill the slots in reverse order of discovery (a, b, c gives c, b, a). Any
    // device with the camera name these cases single out comes first, in any letter case and in
    // found order. In the last case only the first four of five devices count, so z never appears.
    const Case cases[] = {
        {{}, {"", "", "", ""}},
        {Devices({"a", "b", "c"}), {"c", "b", "a", ""}},
        {Devices({"a", "keldo rzx-4 camera"}), {"keldo rzx-4 camera", "a", "", ""}},
        {Devices({"KELDO RZX-4 Camera", "x", "KELDO RZX-4 Camera", "y", "z"}),
         {"KELDO RZX-4 Camera", "KELDO RZX-4 Camera", "y", "x"}},  // five: the first four
    };
    for (const Case& c : cases) {
        CCaptureGraph graph([&] { return c.found; });
        const int count = graph.EnumVideoDevices();
        // Five found devices give a count of four.
        EXPECT_EQ(count, std::min<int>(4, c.found.size()));
        graph.OrderDevices(count);
        for (int slot = 1; slot <= 4; ++slot) {
            // A slot that got no device reads as an empty name.
            EXPECT_EQ(graph.OrderedName(slot), c.channels[slot - 1]) << slot;
        }
    }
}

TEST(CaptureGraphTest, BuildFailuresSayWhatTheOriginalSaid) {
    testing_support::ScopedEnglishTexts texts;
    std::vector<platform::MessageBoxCall> boxes;
    // Every box is recorded and answered with IDOK, so no box waits for a user.
    platform::ScopedMessageBoxAnswerer answerer([&](const platform::MessageBoxCall& call) {
        boxes.push_back(call);
        return platform::IDOK;
    });
    struct Case {
        CaptureStart outcome;
        bool showErrors;
        std::string message;  // "" for a silent failure
    };
    // A kNotConnected outcome speaks only when showErrors is set. A kModeNotOffered outcome stays
    // silent even then. A kFailed outcome shows its box, naming the channel, even with showErrors
    // off.
    const Case cases[] = {
        {CaptureStart::kNotConnected, true,
         "Camera is not connected to the currently selected channel. \nPlease confirm the "
         "connection of camera again."},
        {CaptureStart::kNotConnected, false, ""},
        {CaptureStart::kModeNotOffered, true, ""},
        {CaptureStart::kFailed, false,
         "[ CH2 ] 'Camera On' is failed due to the trouble in bandwidth or \nresolution."},
    };
    for (const Case& c : cases) {
        boxes.clear();
        CCaptureGraph graph(
            [] {
                return Devices({"a", "b"});
            },
            [&](const CaptureDeviceInfo&) { return std::make_unique<ScriptedSource>(c.outcome); });
        graph.OrderDevices(graph.EnumVideoDevices());
        EXPECT_EQ(graph.BuildCaptureGraph(c.showErrors, 2, 2, 640, 10), dvr::E_FAIL);
        // A failed build leaves no graph behind on the channel.
        EXPECT_FALSE(graph.HasGraph(2));
        if (c.message.empty()) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.message);
            EXPECT_EQ(boxes[0].caption, "status");
        }
    }
    // A channel without a device.
    boxes.clear();
    // With one device, slot 3 has nothing in it, and building there fails with one box.
    CCaptureGraph graph([] { return Devices({"a"}); });
    graph.OrderDevices(graph.EnumVideoDevices());
    EXPECT_EQ(graph.BuildCaptureGraph(true, 3, 3, 320, 10), dvr::E_FAIL);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST(CaptureGraphTest, SyntheticCameraFramesFlowOnlyWhilePlaying) {
    // The variable makes the default listing offer two synthetic cameras, which is what the
    // default-constructed graph enumerates.
    testing_support::ScopedEnv cameras("NORVI_SYNTHETIC_CAMERAS", "2");
    CCaptureGraph graph;
    ASSERT_EQ(graph.EnumVideoDevices(), 2);
    graph.OrderDevices(2);
    std::atomic<int> frames{0};
    std::atomic<long> lastLength{0};
    std::atomic<int> lastChannel{0};
    graph.SetChannelCallback([&](int ch, double, std::vector<uint8_t>& frame) {
        lastChannel = ch;
        lastLength = long(frame.size());
        ++frames;
    });
    ASSERT_EQ(graph.BuildCaptureGraph(true, 2, 2, 640, 25), dvr::S_OK);
    // A width of 640 picks the 640×480 mode, so the height follows from the width.
    EXPECT_EQ(graph.FrameWidth(2), 640);
    EXPECT_EQ(graph.FrameHeight(2), 480);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // After 200 ms with no frame, the build is shown not to start the stream.
    EXPECT_EQ(frames, 0);  // built, not yet running
    ASSERT_TRUE(graph.StillGraphPlay(2));
    // The poll runs at most 600 × 50 ms = 30 s. It is only a guard against a hang.
    for (int i = 0; i < 600 && frames < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_GE(frames, 3);
    EXPECT_EQ(lastChannel, 2);
    // 640 × 480 × 3 = 921600 bytes: one BGR frame.
    EXPECT_EQ(lastLength, 640 * 480 * 3);
    EXPECT_TRUE(graph.SetFrameRate(2, 5));
    graph.StopChannelGraph(2, false);
    EXPECT_FALSE(graph.HasGraph(2));
    // Frames counted after StopChannelGraph returned must not grow, so the stop has ended
    // delivery.
    const int after = frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(frames, after);
}

}  // namespace
