// The web viewer server of a running main window, over loopback: the sign-in sequence, frames
// that decode, the channel choice, the refused client, alert suspension, camera notices, the
// time limit and the viewer's end.
#include "dvr/remote/web_server.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "dvr/admin/password_change.h"
#include "dvr/core/control_ids.h"
#include "dvr/core/timer_ids.h"
#include "dvr/remote/web_packet.h"
#include "remote_dialog_fixture.h"
#include "tests/support/avi_test_helpers.h"

using dvr::WebPacket;
using testing_support::LoopbackClient;
using testing_support::PumpFor;
using testing_support::PumpUntil;

namespace {

using namespace std::chrono_literals;

using remote_testing::Viewer;

class WebServerTest : public remote_testing::RemoteDialogTest {
protected:
    void StartWith(std::initializer_list<int> cameras) {
        Start(cameras);
        ASSERT_NE(dialog->Web(), nullptr);
        ASSERT_TRUE(viewer.Connect(dialog->Web()->Port()));
        auto accepted = viewer.Next();
        ASSERT_TRUE(accepted);
        ASSERT_EQ(accepted->Type(), dvr::kWebAccepted);
    }
    void SignIn() {
        viewer.Login("plumo");
        auto reply = viewer.Next();
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->Type(), dvr::kWebLoginOk);
    }
    std::string Marker(int ch) {
        const int ids[] = {0, dvr::IDC_REMOTE_LABEL1, dvr::IDC_REMOTE_LABEL2,
                           dvr::IDC_REMOTE_LABEL3, dvr::IDC_REMOTE_LABEL4};
        auto* label = qobject_cast<QLabel*>(dialog->Control(ids[ch]));
        return label && label->isVisibleTo(dialog.get()) ? label->text().toStdString() : "";
    }

    Viewer viewer;
};

// The sign-in reply tells the time limit in force: the stored one, "MAX" when none is stored,
// and none (0) for a value that is no limit the recorder keeps, as the recorder reads it.
TEST_F(WebServerTest, SignInTellsTheTimeLimitInForce) {
    StartWith({1});
    const std::pair<const char*, const char*> rows[] = {
        {nullptr, "MAX"}, {"30", "30"}, {"30min", "0"}, {"45", "0"}, {"", "0"}};
    for (const auto& [stored, told] : rows) {
        SCOPED_TRACE(stored != nullptr ? stored : "none stored");
        platform::ProfileFile file(program.str() + "/DERUDUZI.dll");
        if (stored != nullptr) {
            file.WriteString("WEBTIME", "TIME", stored);
        } else {
            file.DeleteKey("WEBTIME", "TIME");
        }
        viewer.Login("plumo");
        auto ok = viewer.Next();
        ASSERT_TRUE(ok);
        EXPECT_EQ(ok->Type(), dvr::kWebLoginOk);
        EXPECT_EQ(ok->Text(), told);
        viewer.Close();
        ASSERT_TRUE(PumpUntil([&] { return !dialog->WebClientExists(); }));
        ASSERT_TRUE(viewer.Connect(dialog->Web()->Port()));
        ASSERT_EQ(viewer.Next()->Type(), dvr::kWebAccepted);
    }
}

TEST_F(WebServerTest, SignInSequence) {
    Setting("CH1", "NAME", "Front door camera");  // longer than a name field
    Setting("CH1MOTION", "SOUND", "1");
    Setting("WEBTIME", "TIME", "10");
    StartWith({1, 2});
    dialog->OnChannel(2);
    dialog->OnRecord();

    // Before the sign-in a frame request streams nothing.
    viewer.AskFrame(1, {1, 2});
    EXPECT_EQ(viewer.Silence(), "");

    // Neither the empty password nor a master code signs in over the network. The third
    // failure on a connection closes it: the fourth comes on a new one.
    int attempt = 0;
    for (const char* password : {"", "62840157", "3197", "plumo2"}) {
        if (attempt++ == 3) {
            ASSERT_TRUE(viewer.WaitClosed());
            ASSERT_TRUE(PumpUntil([&] { return !dialog->WebClientExists(); }));
            ASSERT_TRUE(viewer.Connect(dialog->Web()->Port()));
            ASSERT_EQ(viewer.Next()->Type(), dvr::kWebAccepted);
        }
        viewer.Login(password);
        auto reply = viewer.Next();
        ASSERT_TRUE(reply) << password;
        EXPECT_EQ(reply->Type(), dvr::kWebBadPassword) << password;
    }
    viewer.Login("plumo");
    auto ok = viewer.Next();
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->Type(), dvr::kWebLoginOk);
    EXPECT_EQ(ok->Text(), "10");
    EXPECT_EQ(ok->Name(1), "Front doo");
    EXPECT_EQ(ok->Name(2), "CH2");
    EXPECT_EQ(ok->Name(4), "CH4");
    EXPECT_EQ(ok->Channel(), 4u);  // cameras found
    EXPECT_EQ(ok->State(1), 1u);
    EXPECT_EQ(ok->State(2), 2u);
    EXPECT_EQ(ok->State(3), 0u);
    EXPECT_EQ(ok->Summary(), dvr::kWebAlertsActive);
    EXPECT_EQ(dialog->m_remote.webViewers, 1);
    // A second sign-in while signed in gets no answer.
    viewer.Login("plumo");
    EXPECT_EQ(viewer.Silence(), "");

    EXPECT_TRUE(ListHas(" Web service connection"));
    EXPECT_NE(LogFile().find(":SYS-127.0.0.1: Web service connection\r\n"), std::string::npos);
    EXPECT_EQ(dialog->Web()->ViewerAddress(), "127.0.0.1");
    EXPECT_EQ(dialog->Web()->SignInTime(), "2026/12/08 08:00:00");

    viewer.Close();
    ASSERT_TRUE(PumpUntil([&] { return ListHas(" Web service exit"); }));
    EXPECT_EQ(dialog->m_remote.webViewers, 0);
    EXPECT_FALSE(dialog->WebViewerSignedIn());
    EXPECT_NE(LogFile().find(":SYS- Web service exit\r\n"), std::string::npos);
}

// Wrong passwords from one address: each refusal comes after a delay that doubles, a connection
// is closed after its third, and however many connections the address opens, its sign-ins are
// checked no faster than the delay allows. The burst is logged once, with the address.
TEST_F(WebServerTest, GuessingIsHeldBackPerAddress) {
    timings.signInDelayMs = 100;
    timings.signInDelayMostMs = 200;
    StartWith({1});
    const auto start = std::chrono::steady_clock::now();
    const auto since = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> answeredAt;
    for (const char* password : {"a", "b", "c"}) {
        viewer.Login(password);
        auto reply = viewer.Next();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Type(), dvr::kWebBadPassword);
        answeredAt.push_back(since());
    }
    EXPECT_GE(answeredAt[0], 0.1);
    EXPECT_GE(answeredAt[1] - answeredAt[0], 0.2);
    EXPECT_GE(answeredAt[2] - answeredAt[1], 0.2);  // the most
    EXPECT_TRUE(viewer.WaitClosed());
    EXPECT_TRUE(ListHas(" Web sign-in refused: wrong password"));

    // A hundred connections from the same address, guessing again after every answer and
    // coming back whenever closed: the server takes one at a time, the others get Busy and
    // are let go; the guesses checked keep to the delay all the same.
    const uint16_t port = dialog->Web()->Port();
    const double crowdStart = since();
    int refusals = 0;
    std::vector<std::unique_ptr<Viewer>> crowd;
    for (int i = 0; i < 100; ++i) {
        crowd.push_back(std::make_unique<Viewer>());
        ASSERT_TRUE(crowd.back()->Connect(port));
        crowd.back()->Login("guess");
    }
    while (since() - crowdStart < 1.5) {
        for (auto& guesser : crowd) {
            if (auto reply = guesser->Next(1ms)) {
                refusals += reply->Type() == dvr::kWebBadPassword ? 1 : 0;
                guesser->Login("guess");
            } else if (guesser->WaitClosed(0ms)) {
                ASSERT_TRUE(guesser->Connect(port));
                guesser->Login("guess");
            }
        }
    }
    const double crowdSeconds = since() - crowdStart;
    EXPECT_GE(refusals, 1);
    EXPECT_LE(refusals, int(crowdSeconds / 0.2) + 2) << crowdSeconds << " s";

    // One log line for the whole burst, with the address.
    const std::string line = ":SYS-127.0.0.1: Web sign-in refused: wrong password\r\n";
    const std::string log = LogFile();
    const auto first = log.find(line);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << log;

    // The right password, once the delay is over, signs in.
    crowd.clear();
    PumpFor(250ms);
    ASSERT_TRUE(PumpUntil([&] { return !dialog->WebClientExists(); }));
    ASSERT_TRUE(viewer.Connect(dialog->Web()->Port()));
    ASSERT_EQ(viewer.Next()->Type(), dvr::kWebAccepted);
    SignIn();
}

// The program's own delay, in real time: a wrong password waits a whole second for its answer.
TEST_F(WebServerTest, AWrongPasswordIsAnsweredAfterASecond) {
    timings = dvr::RemoteTimings();
    StartWith({1});
    const auto start = std::chrono::steady_clock::now();
    viewer.Login("guess");
    EXPECT_EQ(viewer.Silence(900ms), "");
    auto reply = viewer.Next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Type(), dvr::kWebBadPassword);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1000ms);
}

// A connection that never signs in lets the viewer slot go at the deadline; the real viewer is
// served after it and, signed in, stays past the deadline.
TEST_F(WebServerTest, AnIdleViewerIsClosedAtTheDeadlineAndTheNextIsServed) {
    timings.signInDeadlineMs = 400;
    StartWith({1});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(viewer.WaitClosed());
    EXPECT_GE(std::chrono::steady_clock::now() - start, 350ms);
    ASSERT_TRUE(PumpUntil([&] { return !dialog->WebClientExists(); }));
    ASSERT_TRUE(viewer.Connect(dialog->Web()->Port()));
    ASSERT_EQ(viewer.Next()->Type(), dvr::kWebAccepted);
    SignIn();
    EXPECT_EQ(viewer.Silence(600ms), "");
    EXPECT_TRUE(dialog->WebViewerSignedIn());
    viewer.AskFrame(1, {1});
    EXPECT_TRUE(viewer.NextFrame());
}

TEST_F(WebServerTest, ServiceSwitchedOffAnswersEveryLogin) {
    Setting("CONNECT", "CONNECTNUMBER", "0");
    StartWith({1});
    for (const char* password : {"plumo", "x"}) {
        viewer.Login(password);
        auto reply = viewer.Next();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Type(), dvr::kWebServiceOff);
    }
}

TEST_F(WebServerTest, FramesOfTheChosenChannelDecode) {
    StartWith({1, 2, 3, 4});
    SignIn();
    struct Case {
        uint32_t last;
        std::initializer_list<int> wanted;
        int cameraOff;  // 0: all on
        int streamed;
    };
    const Case cases[] = {
        {3, {1, 2, 3, 4}, 0, 3},
        {7, {3, 4}, 0, 3},
        {2, {1}, 0, 1},
        {3, {1, 2, 3, 4}, 3, 4},  // channel 3's camera off
    };
    for (const Case& c : cases) {
        if (c.cameraOff != 0) {
            dialog->OnChannel(c.cameraOff);
            dialog->OnCameraOff();
            auto notice = viewer.Next();
            ASSERT_TRUE(notice);
            EXPECT_EQ(notice->Type(), dvr::kWebCameraOff);
            EXPECT_EQ(notice->Summary(), uint32_t(c.cameraOff));
        }
        viewer.AskFrame(c.last, c.wanted);
        auto frame = viewer.NextFrame();
        ASSERT_TRUE(frame) << c.last;
        EXPECT_EQ(frame->first.Channel(), uint32_t(c.streamed)) << c.last;
        EXPECT_EQ(frame->first.State(c.streamed), 1u);
        EXPECT_TRUE(avi_testing::DecodesAsMpeg4V3(frame->second, 320, 240));
        ASSERT_TRUE(PumpUntil([&] { return Marker(c.streamed) == "Web"; }));
        // Let the stream's timer request of this case pass before the next one.
        PumpFor(50ms);
        while (viewer.NextFrame(300ms)) {
        }
    }
    // Channels the viewer no longer wants lose their marker.
    viewer.AskFrame(1, {1});
    ASSERT_TRUE(viewer.NextFrame());
    ASSERT_TRUE(PumpUntil([&] { return Marker(2).empty() && Marker(4).empty(); }));
    // The shut-down joins the stream thread with the other workers.
    EXPECT_TRUE(dialog->Web()->StreamRunning());
    dialog->CloseInOrder();
    EXPECT_FALSE(dialog->Web()->StreamRunning());
}

TEST_F(WebServerTest, ARefusedClientIsBusyAndItsRequestsAreDropped) {
    StartWith({1});
    SignIn();  // the slot is the signed-in viewer's
    Viewer second;
    ASSERT_TRUE(second.Connect(dialog->Web()->Port()));
    auto busy = second.Next();
    ASSERT_TRUE(busy);
    WebPacket expected;
    expected.SetType(dvr::kWebBusy);
    EXPECT_EQ(busy->Bytes(), expected.Bytes());  // a record of zeros but the type
    second.Login("plumo");
    const auto refusedAt = std::chrono::steady_clock::now();
    // Busy, then closed a moment later.
    EXPECT_TRUE(second.WaitClosed());
    EXPECT_GE(std::chrono::steady_clock::now() - refusedAt, 200ms);
    EXPECT_EQ(viewer.Silence(100ms), "");  // never answered on the served connection
    EXPECT_TRUE(ListHas(" Webservice approach"));
    EXPECT_NE(LogFile().find(":SYS-127.0.0.1: Webservice approach\r\n"), std::string::npos);
    EXPECT_TRUE(dialog->WebClientExists());
    EXPECT_TRUE(dialog->WebViewerSignedIn());
    EXPECT_EQ(dialog->Web()->ViewerAddress(), "127.0.0.1");
    EXPECT_EQ(LogCount(" Web service connection\r\n"), 1);
}

// Refused viewers coming again and again fill the log only up to the minute's share of their
// address, and one notice says the rest are left out.
TEST_F(WebServerTest, ARefusedCrowdLogsItsShareAndOneNotice) {
    timings.connectionLinesPerAddress = 2;
    StartWith({1});
    SignIn();
    for (int i = 0; i < 8; ++i) {
        Viewer refused;
        ASSERT_TRUE(refused.Connect(dialog->Web()->Port()));
        auto busy = refused.Next();
        ASSERT_TRUE(busy);
        EXPECT_EQ(busy->Type(), dvr::kWebBusy);
    }
    PumpFor(100ms);
    EXPECT_EQ(LogCount(":SYS-127.0.0.1: Webservice approach\r\n"), 2);
    EXPECT_EQ(
        LogCount(":SYS-127.0.0.1: Many connections: the rest of this minute's are not logged\r\n"),
        1);
    EXPECT_TRUE(ListHas(" Many connections: the rest of this minute's are not logged"));
}

TEST_F(WebServerTest, SuspendAndResumeNeedASignedInViewer) {
    Setting("CH1MOTION", "SOUND", "1");
    Setting("CH2MOTION", "SMS", "1");
    Setting("CH3MOTION", "VMS", "1");
    StartWith({1});
    WebPacket suspend;
    suspend.SetType(dvr::kWebSuspendAlerts);
    viewer.Send(suspend);
    PumpFor(200ms);
    EXPECT_EQ(dialog->m_options.channel[1].alarmSound, 1);  // not signed in: nothing

    SignIn();
    viewer.Send(suspend);
    ASSERT_TRUE(PumpUntil([&] { return dialog->m_options.channel[1].alarmSound == 0; }));
    // All four channels, cameras on or off.
    EXPECT_EQ(dialog->m_options.channel[2].sms, 0);
    EXPECT_EQ(dialog->m_options.channel[3].vms, 0);
    EXPECT_EQ(dialog->m_alarm.suspendedMessage[3], 2);
    EXPECT_EQ(SettingOf("CH2MOTION", "SMS"), "0");
    WebPacket resume;
    resume.SetType(dvr::kWebResumeAlerts);
    viewer.Send(resume);
    ASSERT_TRUE(PumpUntil([&] { return dialog->m_options.channel[1].alarmSound == 1; }));
    EXPECT_EQ(dialog->m_options.channel[2].sms, 1);
    EXPECT_EQ(dialog->m_options.channel[3].vms, 1);
    for (int ch = 1; ch <= 4; ++ch) {
        EXPECT_EQ(dialog->m_alarm.suspendedSound[ch], 0);
        EXPECT_EQ(dialog->m_alarm.suspendedMessage[ch], 0);
    }
    EXPECT_EQ(SettingOf("CH3MOTION", "VMS"), "1");
}

TEST_F(WebServerTest, TimeLimitEndsTheViewerAtItsTenthMinute) {
    Setting("WEBTIME", "TIME", "10");
    StartWith({1});
    dialog->OnTimer(dvr::IDT_CLOCK);  // the minute of the sign-in is already counted as done
    SignIn();
    for (int minute = 1; minute <= 9; ++minute) {
        clock.Advance(60);
        dialog->OnTimer(dvr::IDT_CLOCK);
        EXPECT_EQ(viewer.Silence(20ms), "") << minute;
    }
    clock.Advance(60);
    dialog->OnTimer(dvr::IDT_CLOCK);
    auto over = viewer.Next();
    ASSERT_TRUE(over);
    EXPECT_EQ(over->Type(), dvr::kWebTimeOver);
    EXPECT_TRUE(viewer.WaitClosed());
    EXPECT_FALSE(dialog->WebViewerSignedIn());
    EXPECT_FALSE(dialog->WebClientExists());
    EXPECT_EQ(dialog->m_remote.webViewers, 0);
    EXPECT_NE(LogFile().find(":SYS- Web service time over. \r\n"), std::string::npos);
    // The next viewer is served again.
    Viewer next;
    ASSERT_TRUE(next.Connect(dialog->Web()->Port()));
    auto accepted = next.Next();
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->Type(), dvr::kWebAccepted);
}

// Every password the sheet takes can be sent: one of ten characters fills the sign-in's field
// without a NUL, and the sign-in reads the field whole.
TEST_F(WebServerTest, APasswordThatFillsTheFieldSignsIn) {
    StartWith({1});
    const platform::RegistryStore& registry = dialog->Environment().registry;
    EXPECT_FALSE(dvr::ChangePassword(registry, "plumo", "abcdefghijk", "abcdefghijk").changed);
    ASSERT_TRUE(dvr::ChangePassword(registry, "plumo", "abcdefghij", "abcdefghij").changed);
    struct Row {
        const char* sent;
        uint8_t reply;
    };
    const Row rows[] = {
        {"abcdefghi", dvr::kWebBadPassword},  // nine bytes and a NUL
        {"abcdefghij", dvr::kWebLoginOk},     // all ten bytes
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sent);
        viewer.Login(row.sent);
        auto reply = viewer.Next();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Type(), row.reply);
    }
    EXPECT_TRUE(dialog->WebViewerSignedIn());
}

}  // namespace
