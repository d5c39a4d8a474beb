// The web viewer server of a running main window under the attacks a host on the network can
// make, over loopback, with clients written from the protocol alone: a host that reconnects
// without the password as fast as it is closed, guessing from many source addresses
// (127.0.0.N) with early hang-ups, a sign-in held back past the sign-in deadline, and refusal
// lines from rotating addresses.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <thread>

#include "dvr/remote/web_packet.h"
#include "dvr/remote/web_server.h"
#include "remote_dialog_fixture.h"
#include "sourced_web_client.h"

using dvr::WebPacket;
using remote_testing::AttackThread;
using remote_testing::PollAll;
using remote_testing::SourcedClient;
using testing_support::PumpFor;
using testing_support::PumpUntil;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing_support::SecondsSince;

std::string Source(int n) {
    return testing_support::LoopbackSource(n);
}

class WebServerAbuseTest : public remote_testing::RemoteDialogTest {
protected:
    uint16_t Port() { return dialog->Web()->Port(); }
    // Connects from source and reads the first record.
    std::optional<WebPacket> Arrive(SourcedClient& client, const std::string& source) {
        if (!client.Connect(source, Port())) {
            return std::nullopt;
        }
        return client.Wait();
    }
    // Starts the server with a wrong password's delay (and its most) of delayMs and checks
    // spacingMs apart, and has another host's wrong password judged at once, so that the next
    // check waits its spacing and the throttle is in force.
    void StartWithAGuessJudged(int delayMs, int spacingMs) {
        timings.signInDelayMs = delayMs;
        timings.signInDelayMostMs = delayMs;
        timings.signInCheckSpacingMs = spacingMs;
        Start({1});
        ASSERT_EQ(Arrive(guesser, Source(7))->Type(), dvr::kWebAccepted);
        guesser.Login("wrong");
        PumpFor(20ms);
    }

    SourcedClient guesser;
};

// A host without the password reconnects as fast as it is closed, all the time; a real viewer
// on another host tries every half second. The real viewer signs in at its first tries, its
// frames come as asked, and the host is told Busy from then on.
TEST_F(WebServerAbuseTest, AReconnectingHostDoesNotKeepTheViewerOut) {
    Start({1});
    const uint16_t port = Port();
    std::atomic<int> floodConnections{0};
    std::atomic<int> floodBusy{0};
    AttackThread flood([&](const std::atomic<bool>& stop) {
        std::vector<SourcedClient> clients(6);
        while (!stop) {
            for (SourcedClient& client : clients) {
                if (client.Descriptor() < 0 || !client.Read()) {
                    floodConnections += client.Connect(Source(2), port) ? 1 : 0;
                }
                while (auto record = client.Take()) {
                    floodBusy += record->Type() == dvr::kWebBusy ? 1 : 0;
                }
            }
            PollAll(clients, 2);
        }
    });
    ASSERT_TRUE(PumpUntil([&] { return floodConnections >= 20; }));
    PumpFor(200ms);  // the host has had every chance to take the slot

    remote_testing::Viewer viewer;
    const auto firstTry = Clock::now();
    bool signedIn = false;
    int tries = 0;
    while (!signedIn && SecondsSince(firstTry) < 4.0) {
        const auto tryAt = firstTry + tries * 500ms;
        PumpUntil([&] { return Clock::now() >= tryAt; }, 1s);
        ++tries;
        ASSERT_TRUE(viewer.Connect(port));
        auto first = viewer.Next(1s);
        if (first && first->Type() == dvr::kWebAccepted) {
            viewer.Login("plumo");
            auto reply = viewer.Next(1s);
            signedIn = reply && reply->Type() == dvr::kWebLoginOk;
        }
        if (!signedIn) {
            viewer.Close();
        }
    }
    const double waited = SecondsSince(firstTry);
    ASSERT_TRUE(signedIn) << tries << " tries";
    EXPECT_LE(waited, 2.0) << tries << " tries";
    EXPECT_TRUE(dialog->WebViewerSignedIn());

    // The stream goes on while the host keeps coming: every request brings its frame.
    const int connectionsBefore = floodConnections;
    for (int i = 0; i < 8; ++i) {
        viewer.AskFrame(1, {1});
        auto frame = viewer.NextFrame(1s);
        ASSERT_TRUE(frame) << "request " << i;
        EXPECT_EQ(frame->first.Channel(), 1u);
        EXPECT_FALSE(frame->second.empty());
        PumpFor(50ms);
    }
    flood.Stop();
    EXPECT_GT(floodConnections, connectionsBefore);  // the host came all along
    EXPECT_GT(floodBusy, 0);
    EXPECT_TRUE(dialog->WebViewerSignedIn());
    EXPECT_EQ(dialog->Web()->ViewerAddress(), "127.0.0.1");
}

// Connections that have not signed in are bounded per address and in all: a newcomer past a
// bound closes the oldest, sparing one whose password is being judged.
TEST_F(WebServerAbuseTest, WaitingConnectionsAreBoundedTheOldestClosedFirst) {
    timings.signInDelayMs = 3000;  // a refusal stays on its way through the test
    timings.signInDeadlineMs = 10000;
    Start({1});
    const auto closed = [](SourcedClient& client) {
        return PumpUntil([&] { return !client.Read(); }, 1s);
    };
    const auto stillOpen = [](SourcedClient& client) {
        PumpFor(100ms);
        return client.Read();
    };
    std::vector<std::unique_ptr<SourcedClient>> host;  // one address
    for (int i = 0; i < dvr::WebServer::kWaitingPerAddress; ++i) {
        host.push_back(std::make_unique<SourcedClient>());
        ASSERT_EQ(Arrive(*host.back(), Source(2))->Type(), dvr::kWebAccepted);
    }
    host[0]->Login("wrong");  // judged, its refusal on the way
    PumpFor(50ms);
    SourcedClient newcomer;
    ASSERT_EQ(Arrive(newcomer, Source(2))->Type(), dvr::kWebAccepted);
    EXPECT_TRUE(closed(*host[1]));  // the oldest without a sign-in under way
    EXPECT_TRUE(stillOpen(*host[0]));
    EXPECT_TRUE(stillOpen(*host[2]));

    // Others fill the places in all; the next one closes the oldest still waiting.
    std::vector<std::unique_ptr<SourcedClient>> others;
    for (int i = 0; i < dvr::WebServer::kWaitingInAll - dvr::WebServer::kWaitingPerAddress; ++i) {
        others.push_back(std::make_unique<SourcedClient>());
        ASSERT_EQ(Arrive(*others.back(), Source(10 + i))->Type(), dvr::kWebAccepted);
    }
    EXPECT_TRUE(stillOpen(*host[2]));
    SourcedClient last;
    ASSERT_EQ(Arrive(last, Source(40))->Type(), dvr::kWebAccepted);
    EXPECT_TRUE(closed(*host[2]));
    EXPECT_TRUE(stillOpen(*host[3]));
    EXPECT_TRUE(stillOpen(*host[0]));
}

// Hosts fill every place with sign-ins of their own while the real viewer's waits its turn:
// the one host that has failed makes room first, and once every place holds a sign-in of a host
// that has not failed, newcomers are refused rather than a queued sign-in closed. The spacing
// keeps the viewer's sign-in queued through the crowd's arrivals, and the test checks that it
// was (its password not yet judged), so a slow run cannot pass it without the rule.
TEST_F(WebServerAbuseTest, HostsFillingThePlacesDoNotPushOutAWaitingViewer) {
    timings.busyCloseMs = 50;  // how long one given no place is held before it is closed
    StartWithAGuessJudged(600, 4000);
    SourcedClient viewer;
    ASSERT_EQ(Arrive(viewer, Source(2))->Type(), dvr::kWebAccepted);
    viewer.Login("plumo");
    PumpFor(20ms);
    const long long checks = dialog->Web()->PasswordChecks();
    std::vector<std::unique_ptr<SourcedClient>> crowd;
    int refused = 0;
    for (int host = 3; host <= 10; ++host) {
        for (int i = 0; i < dvr::WebServer::kWaitingPerAddress; ++i) {
            crowd.push_back(std::make_unique<SourcedClient>());
            auto first = Arrive(*crowd.back(), Source(host));
            if (!first) {
                ++refused;  // told nothing and closed: no room it may take
                continue;
            }
            ASSERT_EQ(first->Type(), dvr::kWebAccepted);
            crowd.back()->Login("guess");
            ASSERT_TRUE(PumpUntil([&] {
                return dialog->Web()->SignInsUnderWay() == dialog->Web()->WaitingConnections();
            }));
        }
    }
    // The guesser, the viewer and 14 of the crowd filled the 16 places; the guesser, having
    // failed, made room for one more; the other 17 were refused.
    ASSERT_EQ(dialog->Web()->PasswordChecks(), checks) << "the viewer was judged before the crowd "
                                                          "came: this run never reached the rule";
    EXPECT_EQ(refused, 8 * dvr::WebServer::kWaitingPerAddress - 15);
    EXPECT_TRUE(PumpUntil([&] { return !guesser.Read(); }, 1s));
    auto reply = viewer.Wait(6s);
    ASSERT_TRUE(reply) << "closed: " << viewer.Closed();
    EXPECT_EQ(reply->Type(), dvr::kWebLoginOk);
    EXPECT_TRUE(dialog->WebViewerSignedIn());
    EXPECT_EQ(dialog->Web()->ViewerAddress(), "127.0.0.2");
}

// Guessing from 200 source addresses with the program's own timings: each connection sends one
// password and hangs up if nothing came within 10 ms (that used to mean "wrong"), then comes
// again from the next address; every tenth waits up to 1.5 s for its answer. One guess in the
// row is the right password. In all, no more than two passwords a second are checked or
// answered, and none is answered within the hang-up time, so the right one goes by unnoticed.
// Real time is the point here: about three seconds.
TEST_F(WebServerAbuseTest, GuessesFromManyAddressesAreJudgedAtMostTwiceASecond) {
    timings = dvr::RemoteTimings();
    Start({1});
    const uint16_t port = Port();
    const long long checksBefore = dialog->Web()->PasswordChecks();
    std::atomic<int> sent{0};
    std::atomic<int> answers{0};
    std::atomic<int> quickAnswers{0};
    std::atomic<int> signIns{0};
    AttackThread attack([&](const std::atomic<bool>& stop) {
        struct Guesser {
            SourcedClient client;
            bool asked = false;
            Clock::time_point askedAt;
            std::chrono::milliseconds patience{10};
        };
        std::vector<Guesser> guessers(8);
        int guess = 0;
        int address = 0;
        while (!stop) {
            for (Guesser& g : guessers) {
                bool done = g.client.Descriptor() < 0 || !g.client.Read() ||
                            (g.asked && Clock::now() - g.askedAt > g.patience);
                while (auto record = g.client.Take()) {
                    if (!g.asked && record->Type() == dvr::kWebAccepted) {
                        ++guess;
                        g.client.Login(guess == 41 ? "plumo" : "guess" + std::to_string(guess));
                        g.asked = true;
                        g.askedAt = Clock::now();
                        g.patience = guess % 10 == 0 ? 1500ms : 10ms;
                        ++sent;
                    } else if (record->Type() == dvr::kWebBusy) {
                        done = true;  // someone else's turn: come again at once
                    } else if (g.asked) {
                        ++answers;
                        quickAnswers += Clock::now() - g.askedAt <= 10ms ? 1 : 0;
                        signIns += record->Type() == dvr::kWebLoginOk ? 1 : 0;
                        done = true;
                    }
                }
                if (done) {
                    g.client.Connect(Source(10 + address++ % 200), port);
                    g.asked = false;
                }
            }
            std::vector<pollfd> polls;
            for (const Guesser& g : guessers) {
                polls.push_back({g.client.Descriptor(), POLLIN, 0});
            }
            ::poll(polls.data(), polls.size(), 1);
        }
    });
    const auto start = Clock::now();
    PumpFor(3s);
    attack.Stop();
    const double seconds = SecondsSince(start);
    const long long checks = dialog->Web()->PasswordChecks() - checksBefore;
    EXPECT_GE(sent, 40);  // the guessers did send
    EXPECT_GE(checks, 2);
    EXPECT_LE(double(checks), 2.0 * seconds + 1.0) << checks << " in " << seconds << " s";
    EXPECT_LE(double(answers), 2.0 * seconds + 1.0) << answers << " in " << seconds << " s";
    EXPECT_EQ(quickAnswers, 0);
    EXPECT_EQ(signIns, 0);
    EXPECT_FALSE(dialog->WebViewerSignedIn());
}

// Once a failure is recent, a sign-in from any address is answered after the wait of a wrong
// one, right or wrong: the time of the answer says nothing about the password.
TEST_F(WebServerAbuseTest, ARightPasswordWaitsAsLongAsAWrongOneWhileFailuresAreRecent) {
    timings.signInDelayMs = 300;
    timings.signInDelayMostMs = 1200;
    timings.signInCheckSpacingMs = 20;
    Start({1});
    SourcedClient first;
    ASSERT_EQ(Arrive(first, Source(2))->Type(), dvr::kWebAccepted);
    first.Login("wrong");
    ASSERT_EQ(first.Wait()->Type(), dvr::kWebBadPassword);
    first.Close();
    ASSERT_TRUE(PumpUntil([&] { return !dialog->WebClientExists(); }));
    struct Row {
        int source;
        const char* password;
        uint8_t reply;
    };
    const Row rows[] = {
        {3, "guess", dvr::kWebBadPassword},
        {4, "plumo", dvr::kWebLoginOk},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.password);
        SourcedClient client;
        ASSERT_EQ(Arrive(client, Source(row.source))->Type(), dvr::kWebAccepted);
        const auto sent = Clock::now();
        client.Login(row.password);
        auto reply = client.Wait();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Type(), row.reply);
        EXPECT_GE(SecondsSince(sent), 0.29);
        if (row.reply != dvr::kWebLoginOk) {
            client.Close();
            ASSERT_TRUE(PumpUntil([&] { return !dialog->WebClientExists(); }));
        }
    }
    EXPECT_TRUE(dialog->WebViewerSignedIn());
}

// A sign-in whose wait outlasts the sign-in deadline is still answered when the wait is over:
// a wrong password with its refusal (the connection then ends, its deadline being past), and
// the right one on the next connection, which waits the longer delay the address has earned,
// signs in and is served.
TEST_F(WebServerAbuseTest, ASignInWaitingPastTheDeadlineIsAnswered) {
    timings.signInDeadlineMs = 400;
    timings.signInDelayMs = 200;
    timings.signInDelayMostMs = 800;
    timings.signInCheckSpacingMs = 20;
    Start({1});
    remote_testing::Viewer viewer;
    ASSERT_TRUE(viewer.Connect(Port()));
    ASSERT_EQ(viewer.Next()->Type(), dvr::kWebAccepted);
    const auto start = Clock::now();
    for (const char* password : {"wrong1", "wrong2"}) {
        viewer.Login(password);
        auto reply = viewer.Next(3s);
        ASSERT_TRUE(reply) << password << " at " << SecondsSince(start) << " s";
        EXPECT_EQ(reply->Type(), dvr::kWebBadPassword);
    }
    EXPECT_GE(SecondsSince(start), 0.55);  // the second refusal came after the deadline
    EXPECT_TRUE(viewer.WaitClosed());

    ASSERT_TRUE(viewer.Connect(Port()));
    ASSERT_EQ(viewer.Next()->Type(), dvr::kWebAccepted);
    const auto sent = Clock::now();
    viewer.Login("plumo");
    auto ok = viewer.Next(3s);
    ASSERT_TRUE(ok) << "after " << SecondsSince(sent) << " s";
    EXPECT_EQ(ok->Type(), dvr::kWebLoginOk);
    EXPECT_GE(SecondsSince(sent), 0.79);  // the wait a third wrong one would have had
    viewer.AskFrame(1, {1});
    EXPECT_TRUE(viewer.NextFrame());
    EXPECT_TRUE(dialog->WebViewerSignedIn());
}

// A viewer hangs up while its sign-in waits its turn and comes straight back, again and again:
// each new connection's right password is judged once at most and the last signs in, whatever
// the earlier ones left queued (a new connection may well reuse a closed one's memory).
TEST_F(WebServerAbuseTest, AViewerBackAfterHangingUpInTheQueueSignsIn) {
    StartWithAGuessJudged(400, 1500);  // the hang-ups all come while the spacing holds the queue
    const long long checksBefore = dialog->Web()->PasswordChecks();
    SourcedClient viewer;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Arrive(viewer, Source(2))->Type(), dvr::kWebAccepted);
        viewer.Login("plumo");
        PumpFor(10ms);
        viewer.Close();
        PumpFor(10ms);
        // A try that got no further than Accepted, between the sign-ins.
        ASSERT_EQ(Arrive(viewer, Source(2))->Type(), dvr::kWebAccepted);
        viewer.Close();
        PumpFor(10ms);
    }
    ASSERT_EQ(dialog->Web()->PasswordChecks(), checksBefore) << "judged before the hang-ups: this "
                                                                "run never reached the rule";
    ASSERT_EQ(Arrive(viewer, Source(2))->Type(), dvr::kWebAccepted);
    viewer.Login("plumo");
    auto reply = viewer.Wait(3s);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Type(), dvr::kWebLoginOk);
    PumpFor(1600ms);  // any second judging of the same sign-in would have come by now
    EXPECT_EQ(dialog->Web()->PasswordChecks() - checksBefore, 1);
    EXPECT_TRUE(dialog->WebViewerSignedIn());
    EXPECT_EQ(LogCount(": Web sign-in refused: wrong password\r\n"), 1);
}

// Wrong passwords from ever new addresses: the refusal lines of a minute are capped in all,
// and one notice says the rest are left out.
TEST_F(WebServerAbuseTest, RefusalLinesFromManyAddressesAreCappedInAll) {
    timings.connectionLinesInAll = 3;
    timings.signInDelayMs = 20;
    timings.signInCheckSpacingMs = 10;
    Start({1});
    for (int n = 2; n < 10; ++n) {
        SourcedClient client;
        ASSERT_EQ(Arrive(client, Source(n))->Type(), dvr::kWebAccepted);
        client.Login("guess");
        auto reply = client.Wait();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Type(), dvr::kWebBadPassword);
        client.Close();
        ASSERT_TRUE(PumpUntil([&] { return !dialog->WebClientExists(); }));
    }
    EXPECT_EQ(LogCount(": Web sign-in refused: wrong password\r\n"), 3);
    EXPECT_EQ(LogCount(":SYS-127.0.0.5: Many sign-in refusals: the rest of this minute's are not "
                       "logged\r\n"),
              1);
    EXPECT_TRUE(ListHas(" Many sign-in refusals: the rest of this minute's are not logged"));
}

}  // namespace
