// The phone server of a running main window, over loopback: every command's reply bytes, the
// picture sequence, the phone's comings and goings, and a flood that recording survives.
#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>
#include <thread>

#include "dvr/core/timer_ids.h"
#include "remote_dialog_fixture.h"
#include "tests/support/avi_test_helpers.h"

using testing_support::LoopbackClient;
using testing_support::PumpFor;
using testing_support::PumpUntil;

namespace {

using namespace std::chrono_literals;

class MobileServerTest : public remote_testing::RemoteDialogTest {
protected:
    // Channels 1 and 2 on; channel 1 with the sound, channel 2 with VMS.
    void SetUp() override {
        Setting("CH1MOTION", "SOUND", "1");
        Setting("CH2MOTION", "VMS", "1");
        Start({1, 2});
        ASSERT_TRUE(phone.Connect(dialog->Mobile()->Port()));
    }
    // The reply to one command, as long as the expected one; anything that follows within a
    // short while is added, so a reply too long shows.
    std::string Ask(const std::string& command, const std::string& expected = "????????") {
        phone.Send(command);
        std::string reply;
        if (!expected.empty()) {
            reply = phone.Receive(expected.size(), 2s).value_or("");
        }
        return reply + phone.ReceiveFor(expected.empty() ? 150ms : 20ms);
    }
    // Picture header "30n<length>\n": the length, or -1.
    long PictureHeader(int ch) {
        std::string header;
        while (header.empty() || header.back() != '\n') {
            auto byte = phone.Receive(1);
            if (!byte) {
                return -1;
            }
            header += *byte;
        }
        const std::string prefix = std::to_string(300 + ch);
        if (header.rfind(prefix, 0) != 0) {
            return -1;
        }
        return std::stol(header.substr(3));
    }

    LoopbackClient phone;
};

TEST_F(MobileServerTest, EveryCommandAnswersWithItsBytes) {
    struct Row {
        const char* command;
        const char* reply;
    };
    // In this order: later rows see what earlier ones changed.
    const Row rows[] = {
        {"100", "1011600\n"},  // summary 1 (channel 1 active), digits sound / VMS / off / off
        {"600", "6001100\n"},
        {"900", "9001100\n"},
        {"601", "6010\n"},
        {"603", "6039\n"},
        {"902", "9020\n"},
        {"700", "7001600\n"},
        {"701", "701100\n"},
        {"702", "702001\n"},
        {"704", "704000\n"},
        {"303", "905"},        // camera off: three characters, no line feed
        {"176", "2001100\n"},  // the picture size 120
        {"200", "2001100\n"},  // 160
        {"710", "702010\n"},   // SMS of channel 2 on, its VMS off
        {"705", "701000\n"},   // the sound of channel 1 off
        {"705", "701100\n"},   // and on again
        {"801", "1024400\n"},  // suspended: the digits are those after the change
        {"800", "1011500\n"},  // given back
        {"800", "1011500\n"},  // the suspended values stay: given back again
        {"715", "703001\n"},   // VMS of channel 3 (camera off) switched all the same
        {"715", "703000\n"},
        {"605", "6001100\n"},  // channel 1 motion on
        {"601", "6011\n"},
        {"605", "6001100\n"},  // and off
        {"610", "6001100\n"},  // channel 2 continuous recording on
        {"602", "6023\n"},
        {"610", "6001100\n"},  // and off
        {"609", "6001100\n"},  // channel 2 motion-triggered recording
        {"902", "9022\n"},
        {"609", "6001100\n"},
        {"611", "6001100\n"},  // channel 3: camera off,
                               // nothing starts
        {"603", "6039\n"},
        {"999", ""},  // in no row: nothing
        {"12x", ""},  // leading digits 12: nothing
        {"abc", ""},  // no digits: 0, nothing
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Ask(row.command, row.reply), row.reply) << row.command;
    }
    EXPECT_EQ(dialog->m_remote.mobileSnapshotWidth, 160);
    EXPECT_EQ(SettingOf("CH2MOTION", "SMS"), "1");
    EXPECT_EQ(SettingOf("CH2MOTION", "VMS"), "0");
    EXPECT_EQ(SettingOf("CH1MOTION", "SOUND"), "1");
    EXPECT_EQ(dialog->m_alarm.suspendedSound[1], 1);
    EXPECT_EQ(dialog->m_alarm.suspendedMessage[2], 1);
    EXPECT_EQ(dialog->m_channels.recording[2], 0);
    EXPECT_EQ(dialog->m_channels.motionOn[1], 0);
    EXPECT_EQ(dialog->m_screen.selectedChannel, 2);  // the user's selection stays
    EXPECT_TRUE(ListHas(" Mobile connection"));
    EXPECT_NE(LogFile().find(":SYS- Mobile connection\r\n"), std::string::npos);
}

// A phone that says hello over and over is answered every time, but the log takes only the
// minute's share of its lines and one notice.
TEST_F(MobileServerTest, HelloOverAndOverLogsAShareAndOneNotice) {
    const int share = timings.connectionLinesPerAddress;
    for (int i = 0; i < share + 15; ++i) {
        ASSERT_EQ(Ask("100", "1011600\n"), "1011600\n") << i;
    }
    EXPECT_EQ(LogCount(":SYS- Mobile connection\r\n"), share);
    EXPECT_EQ(LogCount(":SYS- Many connections: the rest of this minute's are not logged\r\n"), 1);
}

TEST_F(MobileServerTest, LockedSystemRefusesEveryChange) {
    dialog->OnLock();
    const struct {
        const char* command;
        const char* reply;
    } rows[] = {{"605", "6001100\n"}, {"607", "6001100\n"}, {"705", "701100\n"},
                {"713", "701100\n"},  {"801", "1021600\n"}, {"800", "1001600\n"}};
    for (const auto& row : rows) {
        EXPECT_EQ(Ask(row.command, row.reply), row.reply) << row.command;
    }
    EXPECT_EQ(dialog->m_channels.motionOn[1], 0);
    EXPECT_EQ(dialog->m_channels.recording[1], 0);
    EXPECT_EQ(dialog->m_options.channel[1].alarmSound, 1);
    EXPECT_TRUE(boxes.empty());  // no message box for a remote client
}

TEST_F(MobileServerTest, PictureHeaderThenItsBytesAtEverySize) {
    struct Size {
        const char* command;
        int width, height;
    };
    // The first picture before any size command is the small one.
    for (const Size size : {Size{nullptr, 120, 90}, Size{"240", 240, 180}, Size{"200", 160, 120},
                            Size{"176", 120, 90}}) {
        if (size.command) {
            ASSERT_EQ(Ask(size.command, "2001100\n"), "2001100\n");
        }
        // Split over two sends: served once, as one command.
        phone.Send("30");
        PumpFor(50ms);
        phone.Send("2");
        const long length = PictureHeader(2);
        ASSERT_GT(length, 100);
        phone.Send("401");
        auto bytes = phone.Receive(std::size_t(length));
        ASSERT_TRUE(bytes);
        EXPECT_EQ(phone.ReceiveFor(100ms), "");  // exactly the picture, nothing more
        QImage image;
        ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()),
                                       int(bytes->size()), "JPG"));
        EXPECT_EQ(image.size(), QSize(size.width, size.height));
    }
    // The bytes are always those of the last picture, whichever channel asked.
    phone.Send("403");
    EXPECT_EQ(phone.ReceiveFor(200ms).size(), dialog->Mobile()->LastPicture().size());
    EXPECT_FALSE(std::filesystem::exists("handphone.bmp"));
    EXPECT_FALSE(std::filesystem::exists("result.jpg"));
}

TEST_F(MobileServerTest, LogOutClosesAndTheNextPhoneIsServedAtOnce) {
    EXPECT_EQ(Ask("500", "999\n"), "999\n");
    EXPECT_TRUE(phone.WaitClosed());
    LoopbackClient next;
    ASSERT_TRUE(next.Connect(dialog->Mobile()->Port()));
    next.Send("600");
    EXPECT_EQ(next.Receive(8), "6001100\n");

    // A third phone replaces the second, which is closed first.
    LoopbackClient third;
    ASSERT_TRUE(third.Connect(dialog->Mobile()->Port()));
    EXPECT_TRUE(next.WaitClosed());
    third.Send("900");
    EXPECT_EQ(third.Receive(8), "9001100\n");

    // The phone's own close: logged, and the phone markers go.
    third.Close();
    ASSERT_TRUE(PumpUntil([&] { return ListHas(" Mobile exit"); }));
    EXPECT_NE(LogFile().find(":SYS- Mobile exit\r\n"), std::string::npos);
    EXPECT_FALSE(dialog->MobilePhoneConnected());
}

TEST_F(MobileServerTest, ShutDownTellsTheConnectedPhone) {
    ASSERT_TRUE(PumpUntil([&] { return dialog->MobilePhoneConnected(); }));
    dialog->CloseInOrder();
    EXPECT_EQ(phone.Receive(4), "999\n");
}

// Phones that end their commands with line ends, or send a stray byte, stay in step.
TEST_F(MobileServerTest, LineEndsAndStrayBytesKeepThePhoneInStep) {
    struct Row {
        const char* sent;
        const char* replies;
    };
    const Row rows[] = {
        {"600\n600\n600\n600\n600\n600\n",
         "6001100\n6001100\n6001100\n6001100\n6001100\n6001100\n"},
        {"600\r\n601\n", "6001100\n6010\n"},
        {"6x00\n700\n", "7001600\n"},  // the stray byte drops "6", the line end drops "00"
        {"303\n", "905"},              // camera off: 905 and nothing for the line end
        {"abc600", "6001100\n"},
    };
    for (const Row& row : rows) {
        phone.Send(row.sent);
        std::string replies = phone.Receive(std::string(row.replies).size(), 2s).value_or("");
        replies += phone.ReceiveFor(100ms);  // anything more shows
        EXPECT_EQ(replies, row.replies) << row.sent;
    }
    // A part of a command left waiting too long is dropped: "90" then, later, "700".
    phone.Send("90");
    PumpFor(1200ms);
    EXPECT_EQ(Ask("700", "7001600\n"), "7001600\n");
    // After "6x00" without a line end, a command once the part has aged still answers, even 500.
    phone.Send("6x00");
    PumpFor(1200ms);
    EXPECT_EQ(Ask("500", "999\n"), "999\n");
}

// A phone polling with bare commands every half second after a stray byte: the part left over
// from "6x00" never joins the next poll, so every poll is answered. The spacing is real time:
// under the second a part may wait is what the fault needs.
TEST_F(MobileServerTest, BareCommandsEveryHalfSecondAfterAStrayByteAreAllAnswered) {
    phone.Send("6x00");
    std::string replies;
    for (int i = 0; i < 5; ++i) {
        PumpFor(500ms);
        phone.Send("600");
        replies += phone.Receive(8, 400ms).value_or("-");
    }
    EXPECT_EQ(replies, "6001100\n6001100\n6001100\n6001100\n6001100\n");
    // A stray part that would join the poll into another known command (706: a sound toggle)
    // runs nothing the phone did not send.
    phone.Send("70");
    PumpFor(500ms);
    EXPECT_EQ(Ask("600", "6001100\n"), "6001100\n");
    EXPECT_EQ(dialog->m_options.channel[2].alarmSound, 0);
}

// Two commands in one send that reach us in two receives, split inside the first: "706" (the
// sound of channel 2) and "100". The later receive alone would start with "610" (channel 2's
// recording), which the phone never sent.
TEST_F(MobileServerTest, TwoCommandsSplitInsideTheFirstAreReadAsSent) {
    phone.Send("70");
    PumpFor(100ms);
    phone.Send("6100");
    std::string replies = phone.Receive(std::string("702101\n1011300\n").size(), 2s).value_or("");
    replies += phone.ReceiveFor(100ms);
    EXPECT_EQ(replies, "702101\n1011300\n");
    EXPECT_EQ(dialog->m_channels.recording[2], 0);
    EXPECT_EQ(dialog->m_options.channel[2].alarmSound, 1);
}

// "301\n" and "301400" in one send: the header of the new picture, then exactly its bytes (not
// those of the picture before).
TEST_F(MobileServerTest, PictureBytesAskedInTheSameSendFollowTheirHeader) {
    ASSERT_EQ(Ask("240", "2001100\n"), "2001100\n");
    phone.Send("301\n");
    const long first = PictureHeader(1);
    ASSERT_GT(first, 100);
    EXPECT_EQ(phone.ReceiveFor(100ms), "");
    phone.Send("400");
    ASSERT_TRUE(phone.Receive(std::size_t(first)));

    ASSERT_EQ(Ask("176", "2001100\n"), "2001100\n");  // a smaller picture next
    phone.Send("301400600");
    const long length = PictureHeader(1);
    ASSERT_GT(length, 100);
    EXPECT_NE(length, first);
    auto bytes = phone.Receive(std::size_t(length));
    ASSERT_TRUE(bytes);
    QImage image;
    ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()),
                                   int(bytes->size()), "JPG"));
    EXPECT_EQ(image.size(), QSize(120, 90));
    EXPECT_EQ(phone.Receive(8).value_or(""), "6001100\n");  // and the command after, in order
    EXPECT_EQ(phone.ReceiveFor(100ms), "");
}

// A phone that asks for the picture again and again but never reads is closed once a little is
// queued for it, long before its pictures could cost the recorder memory.
TEST_F(MobileServerTest, APhoneThatNeverReadsIsClosedAtTheQueueCap) {
    phone.Send("301");
    const long length = PictureHeader(1);
    ASSERT_GT(length, 100);
    // Asks for 6 MiB of pictures, and never reads: far past the cap and the socket buffers.
    std::string asks;
    for (long i = 0; i < 6 * 1024 * 1024 / length; ++i) {
        asks += "400";
    }
    LoopbackClient greedy;
    ASSERT_TRUE(greedy.Connect(dialog->Mobile()->Port(), 4096));
    greedy.Send(asks);
    EXPECT_TRUE(PumpUntil([&] { return !dialog->MobilePhoneConnected(); }));
}

// A hundred phones at once and a slow one that sends a byte at a time, from threads of their
// own: the window keeps its timers, the channel keeps recording, and every record slot gets a
// frame of its own.
TEST_F(MobileServerTest, FloodAndSlowPhoneLeaveTheRecorderRunning) {
    dialog->OnChannel(1);
    dialog->OnRecord();
    ASSERT_EQ(dialog->m_channels.recording[1], 1);
    const uint16_t port = dialog->Mobile()->Port();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);

    const auto start = std::chrono::steady_clock::now();
    std::atomic<int> connected{0};
    std::atomic<bool> crowdDone{false};
    std::thread crowd([&] {
        std::vector<std::unique_ptr<LoopbackClient>> phones;
        for (int i = 0; i < 100; ++i) {
            phones.push_back(std::make_unique<LoopbackClient>(false));
            if (phones.back()->Connect(port) && phones.back()->Send("600")) {
                ++connected;
            }
        }
        crowdDone = true;
    });
    std::string slowReply;
    std::atomic<bool> slowDone{false};
    std::thread slowPhone([&] {
        LoopbackClient slow(false);
        while (!crowdDone) {  // the last phone to come: the one served
            std::this_thread::sleep_for(10ms);
        }
        if (!slow.Connect(port)) {
            slowDone = true;
            return;
        }
        // Slow, yet each command within the time a part of one may wait.
        for (char c : std::string("600")) {
            std::this_thread::sleep_for(400ms);
            slow.Send(std::string(1, c));
        }
        slowReply = slow.Receive(8).value_or("none");
        slowDone = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return slowDone.load(); }, 20s));
    crowd.join();
    slowPhone.join();
    EXPECT_EQ(slowReply, "6001100\n");
    EXPECT_EQ(connected, 100);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The UI thread answered its timer all along (a tick every 50 ms, within a quarter).
    EXPECT_GT(ticks, int(seconds * 20 * 0.75));

    ExpectChannelOneRecordedThrough(seconds);
}

}  // namespace
