/*
 * Tests AlertDispatcher, which decides on motion or camera trouble whether to start the alarm
 * sound and whether to send text and voice messages, and hands the sending to an AlertWorker
 * thread. The fake host keeps timers as due seconds on a manual clock, and the test fires the
 * hold-off itself. Outcomes the worker posts back are collected in a list and run only when a test
 * chooses. Without database settings every request fails, which lets the tests check the outcome
 * lines one request at a time. The last test drives AlertWorker alone: its queue limit, its order
 * and Stop.
 */
#include "dvr/remote/alert_dispatcher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "dvr/core/char_mapper.h"
#include "dvr/core/event_log.h"
#include "dvr/core/timer_ids.h"
#include "platform/profile_file.h"
#include "tests/support/test_support.h"

namespace {

using dvr::AlertDispatcher;

// One logged line; the last LogEvent argument is not kept.
struct Line {
    int kind;
    int channel;
    std::string logText;
    std::string header;
};

// The main window's side, on a clock the test moves: timers fall due on it.
class FakeAlertHost : public dvr::AlertHost {
public:
    explicit FakeAlertHost(platform::ManualClock& clock) : clock_(clock) {}
    void StartAlarmSound(int ch) override { sounds.push_back(ch); }
    bool IsInternetConnected() override { return online; }
    void SetTimer(int id, int periodMs) override {
        // A timer is kept as the clock second it falls due, with the period cut to whole seconds:
        // 60000 ms is due 60 s from now, and any period under 1000 ms is due at once.
        due[id] = clock_.Now() + periodMs / 1000;
        started.push_back(id);
    }
    void LogEvent(int kind, int ch, const std::string& logText, const std::string& header,
                  const std::string&) override {
        lines.push_back({kind, ch, logText, header});
    }

    // A reference to the fixture's clock, which is declared before the host and so built first.
    platform::ManualClock& clock_;
    bool online = true;
    std::vector<int> sounds;
    std::map<int, std::time_t> due;
    std::vector<int> started;
    std::vector<Line> lines;
};

class AlertDispatcherTest : public ::testing::Test {
protected:
    // The posting function only collects the outcomes the worker hands back; nothing runs until a
    // test calls them. host, sender and worker are declared before alerts, which is built from
    // them.
    AlertDispatcherTest()
        : host(clock),
          sender(folder.file("ALERTDB.ini")),
          alerts(dvr::AlertState{options, channels, remote, alarm, readiness}, host, sender, worker,
                 clock, folder.file("MSET.ini"),
                 [this](std::function<void()> work) { posted.push_back(std::move(work)); }) {
        channels.name[1] = "CH1";
        options.alertMessage = "The intruder is appeared.";
        options.alertHoldOffSeconds = 60;
        remote.serviceActive = 1;
    }

    void SignIn(const std::string& account) {
        platform::ProfileFile(folder.file("MSET.ini")).WriteString("SIGN", "ID", account);
    }
    void Numbers(const std::string& sender, const std::string& r1, const std::string& r2 = "",
                 const std::string& r3 = "") {
        const dvr::CCharMapper mapper;
        // Numbers are encoded with CCharMapper before they go into the registry store under the
        // SMS key, and loading them into the sender must succeed. this->sender names the member,
        // since the parameter shadows it.
        const auto key = registry.OpenOrCreateKey(dvr::kSmsRegistryKey);
        key->SetValue("TEL1", mapper.Encode(sender));
        key->SetValue("TEL2", mapper.Encode(r1));
        key->SetValue("TEL2_2", mapper.Encode(r2));
        key->SetValue("TEL2_3", mapper.Encode(r3));
        ASSERT_TRUE(this->sender.LoadSmsSettings(registry));
    }
    // Moves the clock on, firing the hold-off when it falls due.
    void AdvanceTo(std::time_t second) {
        clock.Set(start + second);
        const auto it = host.due.find(dvr::IDT_ALERT_HOLDOFF);
        // Only the hold-off timer is simulated. It fires at most once per call, when its due
        // second is not later than the new time.
        if (it != host.due.end() && it->second <= clock.Now()) {
            host.due.erase(it);
            alerts.HoldOffEnded();
        }
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Line& line : host.lines) {
            // The first 18 characters of a header are the bracketed time stamp with its spaces, so
            // what remains names the sender or the channel, such as "SMS" or "Ch1".
            texts.push_back(line.header.substr(18) + "|" + line.logText);
        }
        return texts;
    }

    testing_support::ScopedEnglishTexts texts;
    testing_support::TempDir folder;
    const std::time_t start = platform::LocalTimeToEpoch(2024, 3, 5, 14, 7, 9);
    platform::ManualClock clock{start};
    // The registry store lives in a file inside the temporary folder.
    platform::RegistryStore registry{folder.file("registry.ini")};
    dvr::OperatingOptions options;
    dvr::ChannelState channels;
    dvr::RemoteState remote;
    dvr::AlarmState alarm;
    dvr::AlertReadiness readiness;
    FakeAlertHost host;
    dvr::CSmsAlertSender sender;
    dvr::AlertWorker worker;
    std::vector<std::function<void()>> posted;
    AlertDispatcher alerts;
};

// Motion and camera trouble over time, with a hold-off of 60 s. Without a sign-in each sender
// says so (string 414) under its own header, which shows which of the two ran.
TEST_F(AlertDispatcherTest, GatingAndHoldOffTable) {
    options.channel[1].alarmSound = 1;
    options.channel[1].sms = 1;
    options.channel[1].vms = 1;
    struct Step {
        std::time_t at;
        const char* event;              // "motion" or "trouble"
        std::vector<std::string> sent;  // the senders that ran, in order
        bool holdOffStarted;
    };
    const std::vector<std::string> both = {"SMS", "VMS"};
    const Step steps[] = {
        {0, "motion", both, true},
        {10, "motion", {}, false},   // held off: the sound alone
        {30, "trouble", {}, false},  // trouble needs the ready flags too
        {60, "motion", both, true},  // the hold-off ran out at 60
        {61, "trouble", {}, false},
        {120, "trouble", both, false},  // trouble neither clears the flags ...
        {121, "trouble", both, false},  // ... nor starts the hold-off
        {122, "motion", both, true},
        {123, "motion", {}, false},
    };
    // Each step clears what the host recorded, so the checks see only this step. The clock only
    // moves forward, and AdvanceTo at 60 and 120 fires the hold-offs started at 0 and 60.
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.event) + " at " + std::to_string(step.at));
        AdvanceTo(step.at);
        host.lines.clear();
        host.sounds.clear();
        host.started.clear();
        if (std::string(step.event) == "motion") {
            alerts.SendMotionAlert(1);
        } else {
            alerts.SendCameraTroubleAlert(1);
        }
        EXPECT_EQ(host.sounds, std::vector<int>{1});  // the sound whenever none plays
        std::vector<std::string> sent;
        for (const Line& line : host.lines) {
            EXPECT_EQ(line.logText, " Added-service login is required.");
            // The part of the header after the time stamp names the sender that ran.
            sent.push_back(line.header.substr(18));
        }
        EXPECT_EQ(sent, step.sent);
        EXPECT_EQ(!host.started.empty(), step.holdOffStarted);
        if (step.holdOffStarted) {
            // The 60 s from alertHoldOffSeconds is due 60 s after the motion that started it.
            EXPECT_EQ(host.due[dvr::IDT_ALERT_HOLDOFF], clock.Now() + 60);
        }
    }
}

TEST_F(AlertDispatcherTest, SoundOnlyWhenSilentAndMessagesWhereTheServiceAndNetworkAllow) {
    options.channel[1].alarmSound = 1;
    options.channel[1].sms = 1;
    options.channel[1].vms = 1;
    alarm.soundingChannel = 2;  // already sounding: not started again
    remote.serviceActive = 0;
    alerts.SendMotionAlert(1);
    EXPECT_TRUE(host.sounds.empty());
    // Not an added-service user: said once, and no voice message is tried either.
    EXPECT_EQ(Texts(), std::vector<std::string>{"SMS| Non-add-service user"});
    // The refusal is logged under the SMS header only, and smsReady is left at 1.
    EXPECT_EQ(readiness.smsReady, 1);

    host.lines.clear();
    remote.serviceActive = 1;
    host.online = false;
    alerts.SendMotionAlert(1);
    // Off line there is again a single line under the SMS header; vmsReady stays 1 and no hold-off
    // timer is set.
    EXPECT_EQ(Texts(), std::vector<std::string>{"SMS| Net connection confirmation"});
    EXPECT_EQ(readiness.vmsReady, 1);
    EXPECT_TRUE(host.due.empty());

    // Voice alone when text messages are off; off line stops it the same way.
    host.lines.clear();
    options.channel[1].sms = 0;
    alerts.SendMotionAlert(1);
    EXPECT_EQ(Texts(), std::vector<std::string>{"SMS| Net connection confirmation"});
}

TEST_F(AlertDispatcherTest, AccountAndNumbersAreCheckedBeforeAnythingIsQueued) {
    struct Row {
        const char* name;
        std::optional<std::string> account;  // [SIGN] ID, none: no MSET.ini
        std::array<const char*, 4> numbers;  // sender, receivers 1-3
        std::vector<std::string> smsLines;
        std::vector<std::string> vmsLines;
    };
    const Row rows[] = {
        {"not signed in",
         {},
         {"0101", "0102", "", ""},
         {"SMS| Added-service login is required."},
         {"VMS| Added-service login is required."}},
        {"account emptied by the switch-off",
         "",
         {"0101", "0102", "", ""},
         {"SMS| Added-service login is required."},
         {"VMS| Added-service login is required."}},
        {"no sender number",
         "acct",
         {"", "0102", "", ""},
         {"Ch1| The need to enter SMS addresser number"},
         {"VMS| The need to enter VMS addresser number"}},
        {"no first receiver",
         "acct",
         {"0101", "", "0103", "0104"},
         {"Ch1| The need to enter SMS receiver number."},
         {"VMS| The need to enter VMS receiver number."}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The profile is removed in every row, so "not signed in" finds no MSET.ini even after a
        // row that wrote one.
        std::filesystem::remove(folder.file("MSET.ini"));
        if (row.account) {
            SignIn(*row.account);
        }
        // Empty numbers are stored too, as encoded empty strings.
        Numbers(row.numbers[0], row.numbers[1], row.numbers[2], row.numbers[3]);
        host.lines.clear();
        alerts.SendSmsAlert("text", 1);
        EXPECT_EQ(Texts(), row.smsLines);
        host.lines.clear();
        alerts.SendVmsAlert("text", 1);
        EXPECT_EQ(Texts(), row.vmsLines);
        // Waiting for the worker before looking at posted makes sure no request was queued late.
        worker.WaitIdle();
        EXPECT_TRUE(posted.empty());  // nothing went to the database
    }
}

// With a sign-in and numbers but no database settings, every request fails on the worker and
// its outcome comes back to be logged: one line per text message, one for the voice message.
TEST_F(AlertDispatcherTest, OutcomesComeBackFromTheWorkerAndAreLoggedPerRequest) {
    // Receivers 0102 and 0104, with the middle one empty, give two text-message requests, one per
    // non-empty receiver.
    SignIn("acct");
    Numbers("0101", "0102", "", "0104");
    alerts.SendSmsAlert("text", 2);
    alerts.SendVmsAlert("text", 2);
    // The calls return before any outcome is logged; logging waits for the posted work.
    EXPECT_TRUE(host.lines.empty());  // nothing waits on the request
    worker.WaitIdle();
    // Running the collected outcomes in order plays the main thread handling them.
    for (auto& work : posted) {
        work();
    }
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"Ch2|0102:SMS (Text messaging) sending is failed  ",
                                        "Ch2|0104:SMS (Text messaging) sending is failed  ",
                                        "Ch2|VMS(Text messaging) sending is failed  "}));
    EXPECT_EQ(alerts.Account(), "acct");
    for (const Line& line : host.lines) {
        EXPECT_EQ(line.kind, dvr::kEventSystem);
        EXPECT_EQ(line.channel, 2);
    }
}

// The outcome is posted to a list that outlives the dispatcher, and running it after the
// dispatcher is gone must log nothing.
TEST_F(AlertDispatcherTest, OutcomesPostedAfterTheDispatcherWentAreDropped) {
    SignIn("acct");
    Numbers("0101", "0102");
    std::vector<std::function<void()>> late;
    {
        AlertDispatcher shortLived(dvr::AlertState{options, channels, remote, alarm, readiness},
                                   host, sender, worker, clock, folder.file("MSET.ini"),
                                   [&](std::function<void()> work) { late.push_back(work); });
        shortLived.SendSmsAlert("text", 1);
        // Waiting inside the scope makes sure the outcome is posted before the dispatcher is
        // destroyed.
        worker.WaitIdle();
    }
    ASSERT_EQ(late.size(), 1u);
    late[0]();
    EXPECT_TRUE(host.lines.empty());
}

TEST(AlertWorkerTest, RunsInOrderRefusesWhenFullAndDropsWaitingWorkOnStop) {
    dvr::AlertWorker worker;
    std::mutex gate;
    // The test holds the gate from here on, so a blocker the worker runs stays stuck until the
    // test unlocks.
    std::unique_lock<std::mutex> hold(gate);
    std::atomic<int> taken{0};
    // The blocker counts itself as taken before it waits on the gate, which lets waitTaken see the
    // worker is busy.
    const auto blocker = [&] {
        ++taken;
        std::lock_guard<std::mutex> wait(gate);
    };
    const auto waitTaken = [&](int count) {
        while (taken < count) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    std::vector<int> ran;
    std::mutex ranMutex;
    ASSERT_TRUE(worker.Post(blocker));
    waitTaken(1);  // the worker is busy; everything else waits
    int accepted = 0;
    for (int i = 0; i < 40; ++i) {
        // Post tells whether the work was queued, and adding that as 0 or 1 counts the accepted
        // posts.
        accepted += worker.Post([&, i] {
            std::lock_guard<std::mutex> lock(ranMutex);
            ran.push_back(i);
        });
    }
    // While the worker is stuck, exactly kMaxWaiting of the 40 posts are accepted.
    EXPECT_EQ(accepted, static_cast<int>(dvr::AlertWorker::kMaxWaiting));
    hold.unlock();
    worker.WaitIdle();
    {
        std::lock_guard<std::mutex> lock(ranMutex);
        ASSERT_EQ(ran.size(), dvr::AlertWorker::kMaxWaiting);
        // The accepted work ran in the order posted, from 0 upward.
        for (std::size_t i = 0; i < ran.size(); ++i) {
            EXPECT_EQ(ran[i], static_cast<int>(i));
        }
    }

    hold.lock();
    ASSERT_TRUE(worker.Post(blocker));
    waitTaken(2);
    std::atomic<bool> dropped{true};
    ASSERT_TRUE(worker.Post([&] { dropped = false; }));
    // Stop runs on its own thread because the worker is stuck in the blocker, and Stop cannot
    // return until the gate opens.
    std::thread stopper([&] { worker.Stop(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // Stop has dropped the rest
    hold.unlock();
    stopper.join();
    // The waiting work was dropped without running, and after Stop, Post refuses new work.
    EXPECT_TRUE(dropped);
    EXPECT_FALSE(worker.Post([] {}));
}

}  // namespace
