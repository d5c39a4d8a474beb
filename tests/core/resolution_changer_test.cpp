// The capture size change of a channel against a host that records what the window would do.
#include "dvr/admin/resolution_changer.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {

using dvr::ResolutionOutcome;

// Stands in for the window: every call is recorded instead of acted on, and RestartCapture reads
// the options the changer has already updated, so a test sees which size and rate were in force at
// each restart attempt.
class FakeResolutionHost : public dvr::ResolutionHost {
public:
    explicit FakeResolutionHost(const dvr::OperatingOptions& options) : options_(options) {}
    bool RestartCapture(int ch) override {
        // Encodes each attempt as resolution times 100 plus display rate, so resolution 2 at 15
        // frames is 215 and resolution 1 at 25 frames is 125.
        restarts.push_back(options_.channel[ch].resolution * 100 +
                           options_.channel[ch].displayRate);
        // Succeeds only once more restarts are recorded than failures: with failures 1 the first
        // call fails (1 > 1 is false) and the second succeeds.
        return restarts.size() > failures;
    }
    void CaptureRestarted(int ch) override { restarted.push_back(ch); }
    void LogSpeedEvent(int ch, const std::string& text) override {
        events.push_back(std::to_string(ch) + ":" + text);
    }
    void SettingsNotWritten(const std::string&) override { ++unwritten; }

    std::size_t failures = 0;   // the first restarts that fail
    std::vector<int> restarts;  // resolution x 100 + display rate at each restart
    std::vector<int> restarted;
    std::vector<std::string> events;
    int unwritten = 0;

private:
    // Refers to the fixture's options, which are declared before host, so they already exist when
    // host binds to them.
    const dvr::OperatingOptions& options_;
};

class ResolutionChangerTest : public ::testing::Test {
protected:
    // Builds a new changer for each call over the fixture's shared state, so a second Change in
    // one test sees what the first left behind.
    ResolutionOutcome Change(int ch, int resolution, bool automatic = false) {
        dvr::ResolutionChanger changer(channels, screen, options, file, avi, host);
        return changer.Change(ch, resolution, automatic);
    }
    // Every test works on channel 1, so only the CH1 section is read; an empty result means the
    // changer wrote nothing for that key.
    std::optional<std::string> Stored(const std::string& key) { return file.Find("CH1", key); }

    testing_support::ScopedEnglishTexts texts;
    testing_support::TempDir dir;
    platform::ProfileFile file{dir.file("DERUDUZI.dll")};
    dvr::ChannelState channels;
    dvr::ScreenMode screen;
    dvr::OperatingOptions options;
    dvr::CAviRecorder avi;
    FakeResolutionHost host{options};
};

TEST_F(ResolutionChangerTest, HighResolutionStartsAtFifteenFramesAtMost) {
    options.channel[1].displayRate = 25;
    options.channel[1].recordRate = 20;
    // Display 25 and record 20 are both cut to 15, and the single restart runs at 215, after the
    // options have already changed.
    EXPECT_EQ(Change(1, 2), ResolutionOutcome::Changed);
    EXPECT_EQ(host.restarts, std::vector<int>{215});
    EXPECT_EQ(options.channel[1].resolution, 2);
    EXPECT_EQ(options.channel[1].displayRate, 15);
    EXPECT_EQ(options.channel[1].recordRate, 15);
    EXPECT_EQ(Stored("RESOLUTION"), "2");
    EXPECT_EQ(Stored("PREVIEW_RATE"), "15");
    EXPECT_EQ(Stored("FRAME_RATE"), "15");
    EXPECT_EQ(host.restarted, std::vector<int>{1});
    EXPECT_EQ(host.events,
              (std::vector<std::string>{"1:The change of screen speed:15",
                                        "1:The change of recroding speed:15",
                                        "1:change of screen quality:High Resolution"}));
    EXPECT_EQ(channels.frameSeen[1], 1);

    // Back to 320x240: the rates stay as they are.
    EXPECT_EQ(Change(1, 1), ResolutionOutcome::Changed);
    EXPECT_EQ(options.channel[1].displayRate, 15);
    EXPECT_EQ(host.events.back(), "1:change of screen quality:normal resolution");
}

TEST_F(ResolutionChangerTest, ABusyOrEnlargedChannelIsRefusedAndKeepsItsSize) {
    // Recording, motion and an enlarged view each refuse the change on their own; each flag is
    // cleared before the next is set, so only one is up at a time.
    channels.recording[1] = 1;
    EXPECT_EQ(Change(1, 2), ResolutionOutcome::Refused);
    channels.recording[1] = 0;
    channels.motionOn[1] = 1;
    EXPECT_EQ(Change(1, 2), ResolutionOutcome::Refused);
    channels.motionOn[1] = 0;
    screen.enlarged[1] = 1;
    EXPECT_EQ(Change(1, 2), ResolutionOutcome::Refused);
    EXPECT_TRUE(host.restarts.empty());
    EXPECT_EQ(options.channel[1].resolution, 1);
    EXPECT_FALSE(Stored("RESOLUTION"));
    // The camera watch's restart keeps the enlarged view.
    EXPECT_EQ(Change(1, 2, true), ResolutionOutcome::Changed);
    // An automatic change logs its own text instead of the manual quality message.
    EXPECT_EQ(host.events.back(), "1:Changing auto-screen quality:High Resolution");
}

TEST_F(ResolutionChangerTest, AFailedRestartPutsTheOldSizeBackInForce) {
    options.channel[1].displayRate = 25;
    host.failures = 1;
    EXPECT_EQ(Change(1, 2), ResolutionOutcome::Failed);
    // The new size did not start; the old one runs again.
    EXPECT_EQ(host.restarts, (std::vector<int>{215, 125}));
    EXPECT_EQ(options.channel[1].resolution, 1);
    EXPECT_EQ(options.channel[1].displayRate, 25);
    EXPECT_FALSE(Stored("RESOLUTION"));
    EXPECT_FALSE(Stored("PREVIEW_RATE"));
    EXPECT_TRUE(host.events.empty());
    EXPECT_TRUE(host.restarted.empty());
}

}  // namespace
