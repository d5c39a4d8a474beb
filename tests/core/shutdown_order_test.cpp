/*
 * Runs the shutdown sequence against a fake that records each step and checks the order in which
 * the steps come. RecordingSteps turns every override into one fixed line in calls, so a test can
 * compare the whole sequence as a vector of strings or search it for prefixes. Each test fills
 * ShutdownFacts with the channels that are running and whether a mobile client is connected, then
 * calls RunShutdown or RunShutdownAndPowerOff. The fixture also holds a ScopedEnglishTexts for the
 * length of the test, and the channel log texts are checked in English.
 */
#include "dvr/core/shutdown_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

// Writes down every step as it is called.
class RecordingSteps : public dvr::ShutdownSteps {
public:
    // One entry per step, in call order. The tests compare against these exact texts, so a change
    // to any format below must be matched in the expected lines.
    std::vector<std::string> calls;

    void ClearAlarmSuspensions() override { calls.push_back("clear alarm suspensions"); }
    // The reply goes through Escaped, so a line break shows as the two characters backslash and n.
    // For example, "999" followed by a newline is recorded as the expected "mobile reply 999\\n".
    void ReplyMobileExit(const std::string& reply) override {
        calls.push_back("mobile reply " + Escaped(reply));
    }
    // The channel and kind are printed as decimal numbers and the text is copied unchanged.
    // Channel 2, kind 2 gives "log ch2 kind 2 " followed by the text.
    void LogChannelEnd(int ch, int kind, const std::string& text) override {
        calls.push_back("log ch" + std::to_string(ch) + " kind " + std::to_string(kind) + " " +
                        text);
    }
    void KillTimer(int id) override { calls.push_back("kill " + std::to_string(id)); }
    void ShutDownChannel(int ch) override { calls.push_back("shut down " + std::to_string(ch)); }
    void StopWorkers() override { calls.push_back("stop workers"); }
    // No separator is added between "log" and the text, so the recorded line is exactly "log"
    // followed by whatever text RunShutdown passes.
    void LogProgramExit(const std::string& text) override { calls.push_back("log" + text); }
    void FreeBuffers() override { calls.push_back("free buffers"); }
    void EndSettingsProgram() override { calls.push_back("end settings program"); }
    void EndHelpViewer() override { calls.push_back("end help viewer"); }
    void RemoveTrayIcon() override { calls.push_back("remove tray icon"); }
    void DeleteRuntimeMenu() override { calls.push_back("delete menu"); }
    void CloseEvents() override { calls.push_back("close events"); }
    void EndDialog() override { calls.push_back("end dialog"); }
    void PowerOff() override { calls.push_back("power off"); }

private:
    // Copies the text one character at a time and replaces each '\n' with a backslash and 'n'. A
    // line break in a reply then stays visible in the single recorded line.
    static std::string Escaped(const std::string& text) {
        std::string out;
        for (char c : text) {
            out += c == '\n' ? std::string("\\n") : std::string(1, c);
        }
        return out;
    }
};

// Each test gets a fresh recorder and a default ShutdownFacts, so no calls or flags carry over
// from one test to the next.
class ShutdownOrder : public ::testing::Test {
protected:
    testing_support::ScopedEnglishTexts english;
    RecordingSteps steps;
    dvr::ShutdownFacts facts;
};

// The expected list fixes the whole order: alarms, mobile reply, one log line per active channel,
// timers, channels 1 to 4, workers, exit log, buffers, then the interface and finally the dialog.
// Workers stop before buffers are freed. The four-value braces follow the field order of the
// channel facts.
TEST_F(ShutdownOrder, ClosesInOrderWithEveryWorkerJoinedBeforeItsBuffersGo) {
    // Channel 2 records with motion detection, channel 3 detects motion, channel 4 records,
    // channel 1 is off though its stale recording flag is set.
    facts.mobileClientConnected = true;
    // Only the recording flag is set and the camera stays off. The expected list has no "log ch1"
    // line, so a channel whose camera is off logs nothing whatever its other flags say.
    facts.channels[1].recording = true;
    facts.channels[2] = {true, true, true, true};
    facts.channels[3] = {true, false, true, false};
    facts.channels[4] = {true, true, false, false};
    dvr::RunShutdown(steps, facts);
    const std::vector<std::string> expected = {
        "clear alarm suspensions",
        "mobile reply 999\\n",
        "log ch2 kind 2 stop the motion detection during recording",
        "log ch3 kind 3 Stop motion detection function",
        "log ch4 kind 2 Video recording stop",
        "kill 1550",
        "kill 200",
        "kill 400",
        "kill 500",
        "kill 600",
        "kill 1500",
        "kill 800",
        "kill 902",
        "kill 1300",
        "shut down 1",
        "shut down 2",
        "shut down 3",
        "shut down 4",
        "stop workers",
        "log program exit",
        "free buffers",
        "end settings program",
        "remove tray icon",
        "delete menu",
        "close events",
        "end help viewer",
        "end dialog",
    };
    // The whole vector is compared at once, so an extra, missing or reordered call fails the test.
    EXPECT_EQ(steps.calls, expected);
}

// mobileClientConnected keeps its default here. The camera-only channel must produce no log line,
// and the program exit must still be logged.
TEST_F(ShutdownOrder, NoReplyWithoutAMobileClientAndNoLinesForIdleChannels) {
    facts.channels[1].cameraOn = true;  // camera on, nothing running
    dvr::RunShutdown(steps, facts);
    for (const std::string& call : steps.calls) {
        // rfind with position 0 only matches at the very start, so these two checks are prefix
        // tests on every recorded call.
        EXPECT_EQ(call.rfind("mobile", 0), std::string::npos) << call;
        EXPECT_EQ(call.rfind("log ch", 0), std::string::npos) << call;
    }
    // Exactly one exit line is expected, even though no channel was doing anything.
    EXPECT_EQ(std::count(steps.calls.begin(), steps.calls.end(), "log program exit"), 1);
}

// The plain shutdown never powers off. The powering variant adds the power off only after the
// dialog has ended, as its very last step.
TEST_F(ShutdownOrder, TheComputerPowersOffOnlyAfterTheProgramClosed) {
    dvr::RunShutdown(steps, facts);
    EXPECT_EQ(std::count(steps.calls.begin(), steps.calls.end(), "power off"), 0);
    steps.calls.clear();
    dvr::RunShutdownAndPowerOff(steps, facts);
    // This guard makes the index size minus 2 valid before the last two entries are read.
    ASSERT_GE(steps.calls.size(), 2u);
    EXPECT_EQ(steps.calls[steps.calls.size() - 2], "end dialog");
    EXPECT_EQ(steps.calls.back(), "power off");
}

}  // namespace
