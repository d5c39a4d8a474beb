// The status server of a running main window, over loopback: queries, Sets of modes and alert
// options, blocks split over sends, the lock, places shared among hosts (an IPv6 host by its /64),
// a poller among hosts that connect and say nothing over and over, bursts and clients that never
// read, and a flood on both web and status ports that recording survives.
#include "dvr/remote/status_server.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

#include "dvr/remote/status_block.h"
#include "dvr/remote/web_packet.h"
#include "dvr/remote/web_server.h"
#include "remote_dialog_fixture.h"
#include "tests/support/avi_test_helpers.h"
#include "tests/support/silent_churn.h"
#include "tests/support/source_connect.h"

using dvr::StatusBlock;
using testing_support::LoopbackClient;
using testing_support::PumpFor;
using testing_support::PumpUntil;

namespace {

using namespace std::chrono_literals;

std::string Bytes(const StatusBlock& block) {
    const auto encoded = block.Encode();
    return std::string(encoded.begin(), encoded.end());
}

StatusBlock Set(std::array<uint32_t, 4> modes, std::array<uint32_t, 4> codes = {}) {
    StatusBlock block;
    block.type = dvr::kStatusSet;
    block.states = modes;
    block.alertCodes = codes;
    return block;
}

class StatusServerTest : public remote_testing::RemoteDialogTest {
protected:
    void Connect() {
        ASSERT_NE(dialog->Status(), nullptr);
        ASSERT_TRUE(client.Connect(dialog->Status()->Port()));
        ASSERT_TRUE(PumpUntil([&] { return dialog->Status()->Clients() == 1; }));
    }
    std::optional<StatusBlock> Query() {
        StatusBlock query;
        query.type = dvr::kStatusQuery;
        client.Send(Bytes(query));
        auto reply = client.Receive(dvr::kStatusBlockSize);
        if (!reply) {
            return std::nullopt;
        }
        EXPECT_EQ(reply->substr(52), std::string(12, '\0'));  // the unused tail stays zero
        return StatusBlock::Decode(reinterpret_cast<const uint8_t*>(reply->data()));
    }
    void SendSet(const StatusBlock& block) {
        client.Send(Bytes(block));
        PumpFor(100ms);
    }

    LoopbackClient client;
};

TEST_F(StatusServerTest, QueryWithAllCamerasOffIsZeros) {
    Start({});
    Connect();
    auto reply = Query();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->type, dvr::kStatusQuery);
    EXPECT_EQ(reply->length, 64u);
    EXPECT_EQ(reply->alertCodes, (std::array<uint32_t, 4>{}));
    EXPECT_EQ(reply->states, (std::array<uint32_t, 4>{}));
    EXPECT_NE(LogFile().find("클라이언트 접속 : IP(127.0.0.1) SOCKET(1)"), std::string::npos);
}

TEST_F(StatusServerTest, SetsSwitchModesAndOptionsOnce) {
    Setting("CH1MOTION", "SOUND", "1");
    Setting("CH2MOTION", "VMS", "1");
    Setting("CH3MOTION", "SMS", "1");
    Start({1, 2, 4});
    Connect();
    auto before = Query();
    ASSERT_TRUE(before);
    EXPECT_EQ(before->alertCodes, (std::array<uint32_t, 4>{2, 4, 0, 1}));
    EXPECT_EQ(before->states, (std::array<uint32_t, 4>{1, 1, 0, 1}));

    struct Step {
        std::array<uint32_t, 4> modes;
        std::array<uint32_t, 4> states;  // after the Set
    };
    const Step steps[] = {
        {{0, 0, 0, 3}, {1, 1, 0, 3}},  // motion detection of channel 4 only
        {{0, 0, 0, 3}, {1, 1, 0, 3}},  // already in that mode: it stays on
        {{2, 4, 3, 0}, {2, 4, 0, 3}},  // recording, motion-triggered; channel 3 has no camera
        {{1, 1, 0, 1}, {1, 1, 0, 1}},  // all back to idle
        {{7, 0, 0, 0}, {1, 1, 0, 1}},  // an unknown mode leaves the channel
    };
    for (const Step& step : steps) {
        SendSet(Set(step.modes));
        auto reply = Query();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->states, step.states) << step.modes[0] << step.modes[1] << step.modes[3];
    }
    // Code 5 on channel 2 (VMS on): sound and SMS on, VMS off, three keys written.
    SendSet(Set({}, {0, 5, 1, 9}));
    auto after = Query();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->alertCodes, (std::array<uint32_t, 4>{2, 5, 0, 1}));
    EXPECT_EQ(SettingOf("CH2MOTION", "SOUND"), "1");
    EXPECT_EQ(SettingOf("CH2MOTION", "SMS"), "1");
    EXPECT_EQ(SettingOf("CH2MOTION", "VMS"), "0");
    EXPECT_EQ(SettingOf("CH3MOTION", "SMS"), "0");  // code 1: all off, camera or not
}

TEST_F(StatusServerTest, ASplitBlockIsAppliedOnceAndAPartNever) {
    Start({1});
    Connect();
    const std::string set = Bytes(Set({3, 0, 0, 0}));
    client.Send(set.substr(0, 63));
    PumpFor(200ms);
    EXPECT_EQ(dialog->m_channels.motionOn[1], 0);
    client.Send(set.substr(63) + set.substr(0, 10));
    ASSERT_TRUE(PumpUntil([&] { return dialog->m_channels.motionOn[1] == 1; }));
    client.Send(set.substr(10, 50));
    PumpFor(200ms);
    EXPECT_EQ(dialog->m_channels.motionOn[1], 1);  // the second one is not whole yet
}

TEST_F(StatusServerTest, LockedSystemChangesNothingAndTellsTheWebViewer) {
    Setting("CH1MOTION", "SOUND", "1");
    Start({1});
    Connect();
    LoopbackClient viewer;
    ASSERT_TRUE(viewer.Connect(dialog->Web()->Port()));
    ASSERT_TRUE(viewer.Receive(dvr::kWebPacketSize));  // Accepted
    dialog->OnLock();
    SendSet(Set({3, 0, 0, 0}, {1, 0, 0, 0}));
    EXPECT_EQ(dialog->m_channels.motionOn[1], 0);
    EXPECT_EQ(dialog->m_options.channel[1].alarmSound, 1);
    auto locked = viewer.Receive(dvr::kWebPacketSize);
    ASSERT_TRUE(locked);
    EXPECT_EQ(uint8_t((*locked)[56]), dvr::kWebLocked);
    EXPECT_TRUE(boxes.empty());
}

StatusBlock QueryBlock() {
    StatusBlock query;
    query.type = dvr::kStatusQuery;
    return query;
}

// Asked and answered within a second, on a client of the test's own thread.
bool AnsweredWithinASecond(LoopbackClient& client) {
    client.Send(Bytes(QueryBlock()));
    auto reply = client.Receive(dvr::kStatusBlockSize, 1s);
    return reply && StatusBlock::Decode(reinterpret_cast<const uint8_t*>(reply->data())).type ==
                        dvr::kStatusQuery;
}

// 32 connections from one host that never say a word: another host is still answered at once,
// and the host itself too (its connection idle longest made room).
TEST_F(StatusServerTest, IdleConnectionsFromOneHostLeaveRoomForOthers) {
    Start({1});
    std::vector<std::unique_ptr<LoopbackClient>> idle;
    for (int i = 0; i < 32; ++i) {
        idle.push_back(std::make_unique<LoopbackClient>());
        ASSERT_TRUE(idle.back()->Connect(dialog->Status()->Port()));
    }
    ASSERT_TRUE(PumpUntil([&] { return dialog->Status()->Clients() > 0; }));
    PumpFor(100ms);
    EXPECT_LE(dialog->Status()->Clients(), std::size_t(dvr::StatusServer::kMaxClientsPerAddress));
    LoopbackClient other;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(other.ConnectFrom("127.0.0.2", dialog->Status()->Port()));
    EXPECT_TRUE(AnsweredWithinASecond(other));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);  // connected and answered
    EXPECT_TRUE(AnsweredWithinASecond(*idle.back()));
    EXPECT_TRUE(idle.front()->WaitClosed(1s));
}

// Every place taken by four hosts: a fifth is answered at once, and the one that made room is
// the connection idle longest, not the oldest (which asked something meanwhile).
TEST_F(StatusServerTest, WhenEveryPlaceIsTakenTheConnectionIdleLongestMakesRoom) {
    Start({1});
    std::vector<std::unique_ptr<LoopbackClient>> crowd;
    for (int host = 3; host <= 6; ++host) {
        for (int i = 0; i < dvr::StatusServer::kMaxClientsPerAddress; ++i) {
            crowd.push_back(std::make_unique<LoopbackClient>());
            ASSERT_TRUE(crowd.back()->ConnectFrom("127.0.0." + std::to_string(host),
                                                  dialog->Status()->Port()));
        }
    }
    ASSERT_TRUE(PumpUntil([&] {
        return dialog->Status()->Clients() == std::size_t(dvr::StatusServer::kMaxClients);
    }));
    ASSERT_TRUE(AnsweredWithinASecond(*crowd[0]));
    LoopbackClient newcomer;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(newcomer.ConnectFrom("127.0.0.2", dialog->Status()->Port()));
    EXPECT_TRUE(AnsweredWithinASecond(newcomer));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_TRUE(crowd[1]->WaitClosed(1s));
    EXPECT_TRUE(AnsweredWithinASecond(*crowd[0]));
    EXPECT_TRUE(AnsweredWithinASecond(*crowd[2]));
    EXPECT_EQ(dialog->Status()->Clients(), std::size_t(dvr::StatusServer::kMaxClients));
}

// Every place taken by four hosts, every client answered but perhaps one that came last and has
// said nothing: a fifth host is answered at once, and the one to make room is the one that has
// said nothing, else the answered one idle longest.
TEST_F(StatusServerTest, ConnectionsThatHaveSaidNothingMakeRoomBeforeAnsweredOnes) {
    Start({1});
    constexpr int kPlaces = dvr::StatusServer::kMaxClients;
    struct Row {
        bool lastSaysNothing;
        int goes;  // the one of the crowd closed
    };
    for (const Row row : {Row{false, 1}, Row{true, kPlaces - 1}}) {
        std::vector<std::unique_ptr<LoopbackClient>> crowd;
        const auto join = [&] {
            crowd.push_back(std::make_unique<LoopbackClient>());
            const int host = 3 + int(crowd.size() - 1) / dvr::StatusServer::kMaxClientsPerAddress;
            return crowd.back()->ConnectFrom("127.0.0." + std::to_string(host),
                                             dialog->Status()->Port());
        };
        for (int i = 0; i < kPlaces; ++i) {
            if (i < kPlaces - 1 || !row.lastSaysNothing) {
                ASSERT_TRUE(join());
                ASSERT_TRUE(AnsweredWithinASecond(*crowd.back())) << i;
            }
        }
        if (row.lastSaysNothing) {
            ASSERT_TRUE(join());  // idle the shortest of all
        }
        ASSERT_TRUE(PumpUntil([&] { return dialog->Status()->Clients() == std::size_t(kPlaces); }));
        ASSERT_TRUE(AnsweredWithinASecond(*crowd[0]));  // the oldest is not the idlest
        LoopbackClient newcomer;
        ASSERT_TRUE(newcomer.ConnectFrom("127.0.0.2", dialog->Status()->Port()));
        EXPECT_TRUE(AnsweredWithinASecond(newcomer)) << row.goes;
        EXPECT_TRUE(crowd[std::size_t(row.goes)]->WaitClosed(1s)) << row.goes;
        for (int i : {0, 1, 2, kPlaces - 1}) {
            if (i != row.goes) {
                EXPECT_TRUE(AnsweredWithinASecond(*crowd[std::size_t(i)])) << row.goes << " " << i;
            }
        }
        crowd.clear();
        newcomer.Close();
        ASSERT_TRUE(PumpUntil([&] { return dialog->Status()->Clients() == 0; }));
    }
}

// Four hosts hold every place but one and one of them goes on connecting, each newcomer making
// room: the reading client of a fifth host, idle between its polls, is never the one to go.
// Room is made among the hosts that hold the most places.
TEST_F(StatusServerTest, HostsTakingEveryPlaceNeverPushOutAReadingClientOfAnotherHost) {
    Start({1});
    LoopbackClient reader;
    ASSERT_TRUE(reader.ConnectFrom("127.0.0.2", dialog->Status()->Port()));
    ASSERT_TRUE(AnsweredWithinASecond(reader));
    std::vector<std::unique_ptr<LoopbackClient>> crowd;
    const auto join = [&](int host) {
        crowd.push_back(std::make_unique<LoopbackClient>());
        return crowd.back()->ConnectFrom("127.0.0." + std::to_string(host),
                                         dialog->Status()->Port());
    };
    for (int host = 3; host <= 6; ++host) {
        for (int i = 0; i < dvr::StatusServer::kMaxClientsPerAddress - (host == 6 ? 1 : 0); ++i) {
            ASSERT_TRUE(join(host));
        }
    }
    ASSERT_TRUE(PumpUntil([&] {
        return dialog->Status()->Clients() == std::size_t(dvr::StatusServer::kMaxClients);
    }));
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 10; ++i) {
            ASSERT_TRUE(join(6));
            PumpFor(10ms);  // taken in before the next
        }
        PumpFor(50ms);
        EXPECT_TRUE(AnsweredWithinASecond(reader)) << round;
    }
    EXPECT_EQ(dialog->Status()->Clients(), std::size_t(dvr::StatusServer::kMaxClients));
}

// 64 hosts (127.0.x.y) each connect, say nothing, and come again as soon as they are closed, on
// a thread of their own: every place stays taken and each arrival makes room. A poller already
// answered, on one connection, asks once a second and is answered every time: it is idle
// longest between its polls, but the connections that have said nothing go first.
TEST_F(StatusServerTest, HostsThatConnectAndSayNothingNeverCostAPollerItsPolls) {
    Start({1});
    const uint16_t port = dialog->Status()->Port();
    LoopbackClient poller;
    ASSERT_TRUE(poller.Connect(port));
    ASSERT_TRUE(AnsweredWithinASecond(poller));

    testing_support::SilentChurn churn(64, port);
    constexpr std::size_t kPlaces = dvr::StatusServer::kMaxClients;
    ASSERT_TRUE(PumpUntil([&] {
        return dialog->Status()->Clients() == kPlaces && churn.ComeBack() >= int(kPlaces);
    })) << dialog->Status()->Clients()
        << " places taken, " << churn.ComeBack() << " came back";

    constexpr int kPolls = 18;
    const int comeBackBefore = churn.ComeBack();
    int answered = 0;
    int pollerClosed = 0;
    int full = 0;  // polls at which every place was taken
    const auto first = std::chrono::steady_clock::now();
    for (int i = 0; i < kPolls; ++i) {
        PumpUntil([&] { return std::chrono::steady_clock::now() >= first + i * 1s; }, 2s);
        full += dialog->Status()->Clients() == kPlaces ? 1 : 0;
        if (AnsweredWithinASecond(poller)) {
            ++answered;
        } else if (poller.WaitClosed(0ms)) {
            ++pollerClosed;  // as a real poller would: it comes again for its next poll
            poller.Connect(port);
        }
    }
    const int churned = churn.ComeBack() - comeBackBefore;
    churn.Stop();
    EXPECT_GE(answered, kPolls - 1) << "the poller was closed " << pollerClosed << " times";
    EXPECT_EQ(pollerClosed, 0);
    // The rule ran all along: the places were full and the attackers were let go again and again.
    EXPECT_EQ(full, kPolls);
    EXPECT_GT(churned, 10 * int(kPlaces));
}

// One IPv6 host speaks from many addresses of its /64: it holds one host's share of the places
// and logs one host's share of arrivals, each line with the address it came from; hosts of as
// many other /64s each hold a place of their own. Needs a network of its own
// (scripts/own_network.sh).
TEST_F(StatusServerTest, AnIPv6HostIsCountedByItsSlash64) {
    listenAddress = "";  // IPv6 too
    timings.connectionLinesPerAddress = 3;
    Start({1});
    const uint16_t port = dialog->Status()->Port();
    {
        const int probe =
            testing_support::ConnectFromSource(testing_support::OwnPrefixSource(7), port);
        if (probe < 0) {
            const char* own = std::getenv("NORVI_OWN_NETWORK");
            ASSERT_FALSE(own != nullptr && std::string(own) == "1")
                << "no source in 2001:db8::/48 in a network of our own";
            GTEST_SKIP() << "sources in 2001:db8::/48 need scripts/own_network.sh";
        }
        const bool taken = PumpUntil([&] { return dialog->Status()->Clients() == 1; });
        ::close(probe);
        ASSERT_TRUE(taken);
        ASSERT_TRUE(PumpUntil([&] { return dialog->Status()->Clients() == 0; }));
    }
    constexpr int kShare = dvr::StatusServer::kMaxClientsPerAddress;
    constexpr int kConnections = kShare + 4;
    struct Row {
        const char* what;
        std::function<std::string(int)> source;
        int held;  // places held once all have come
    };
    const Row rows[] = {
        {"addresses of one /64", [](int n) { return testing_support::OwnPrefixSource(7, n + 1); },
         kShare},
        {"one address of each of many /64s",
         [](int n) { return testing_support::OwnPrefixSource(0x100 + n); }, kConnections},
    };
    for (const Row& row : rows) {
        std::vector<int> fds;
        for (int n = 0; n < kConnections; ++n) {
            fds.push_back(testing_support::ConnectFromSource(row.source(n), port));
            ASSERT_GE(fds.back(), 0) << row.what << " " << row.source(n);
            // Taken in (or making room) before the next comes.
            const std::size_t expected = std::size_t(std::min(n + 1, row.held));
            ASSERT_TRUE(PumpUntil([&] {
                return dialog->Status()->Clients() == expected &&
                       (n < row.held ||
                        testing_support::ClosedByPeer(fds[std::size_t(n - row.held)]));
            })) << row.what
                << " " << n;
        }
        PumpFor(100ms);
        EXPECT_EQ(dialog->Status()->Clients(), std::size_t(row.held)) << row.what;
        for (int n = 0; n < kConnections; ++n) {
            // The idlest made room: the first ones, never the last.
            EXPECT_EQ(testing_support::ClosedByPeer(fds[std::size_t(n)]),
                      n < kConnections - row.held)
                << row.what << " " << n;
            ::close(fds[std::size_t(n)]);
        }
        ASSERT_TRUE(PumpUntil([&] { return dialog->Status()->Clients() == 0; }));
    }
    EXPECT_EQ(LogCount("클라이언트 접속 : IP(2001:db8:0:7::"), 3);  // the probe's and two more
    EXPECT_EQ(LogCount("클라이언트 접속 과다 : IP(2001:db8:0:7::3)"), 1);
    EXPECT_EQ(LogCount("클라이언트 접속 : IP(2001:db8:0:10"), kConnections);
}

// 5,000 Queries in one send from a client that reads while it sends: every reply comes, the
// connection stays, and nothing is logged as failed.
TEST_F(StatusServerTest, AClientThatReadsGetsEveryReplyToABurst) {
    Start({1});
    constexpr int kQueries = 5000;
    std::string burst;
    for (int i = 0; i < kQueries; ++i) {
        burst += Bytes(QueryBlock());
    }
    LoopbackClient reader(false);  // used from threads of its own: sending and reading at once
    ASSERT_TRUE(reader.Connect(dialog->Status()->Port()));
    ASSERT_TRUE(PumpUntil([&] { return dialog->Status()->Clients() == 1; }));
    std::atomic<int> done{0};
    bool sent = false;
    std::optional<std::string> replies;
    std::thread sender([&] {
        sent = reader.Send(burst);
        ++done;
    });
    std::thread receiver([&] {
        replies = reader.Receive(std::size_t(kQueries) * dvr::kStatusBlockSize, 10s);
        ++done;
    });
    ASSERT_TRUE(PumpUntil([&] { return done == 2; }, 15s));
    sender.join();
    receiver.join();
    EXPECT_TRUE(sent);
    ASSERT_TRUE(replies);
    for (int i = 0; i < kQueries; ++i) {
        const auto* block =
            reinterpret_cast<const uint8_t*>(replies->data()) + i * dvr::kStatusBlockSize;
        ASSERT_EQ(StatusBlock::Decode(block).states[0], 1u) << i;
    }
    EXPECT_EQ(dialog->Status()->Clients(), 1u);
    EXPECT_EQ(LogFile().find("[에러] send 실패"), std::string::npos);
    std::thread again([&] {
        reader.Send(Bytes(QueryBlock()));
        replies = reader.Receive(dvr::kStatusBlockSize, 2s);
        ++done;
    });
    ASSERT_TRUE(PumpUntil([&] { return done == 3; }));
    again.join();
    EXPECT_TRUE(replies);
}

// A client that asks and asks but never reads: its replies waiting for it stay within the cap
// (the rest of its asking waits unread, and TCP holds it back), and the others are answered.
TEST_F(StatusServerTest, AClientThatNeverReadsHoldsNoMoreThanTheCap) {
    Start({1});
    std::string burst;
    for (int i = 0; i < 1024; ++i) {
        burst += Bytes(QueryBlock());  // 64 KiB of queries, 64 KiB of replies
    }
    constexpr std::size_t kFar = 64 * 1024 * 1024;
    std::atomic<bool> done{false};
    std::size_t sent = 0;
    LoopbackClient greedy(false);
    ASSERT_TRUE(greedy.Connect(dialog->Status()->Port(), 4096));
    std::thread asker([&] {
        // Until the connection takes nothing more for a while; the kernel's socket buffers
        // take some MiB, far less than this.
        auto lastProgress = std::chrono::steady_clock::now();
        while (sent < kFar && std::chrono::steady_clock::now() - lastProgress < 300ms) {
            const ssize_t n = ::send(greedy.Descriptor(), burst.data(), burst.size(),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += std::size_t(n);
                lastProgress = std::chrono::steady_clock::now();
            } else {
                std::this_thread::sleep_for(1ms);
            }
        }
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }, 20s));
    asker.join();
    EXPECT_LT(sent, kFar);
    EXPECT_LE(dialog->Status()->Backlog(), dvr::StatusServer::kQueueCap);
    EXPECT_EQ(dialog->Status()->Clients(), 1u);
    LoopbackClient other;
    ASSERT_TRUE(other.Connect(dialog->Status()->Port()));
    EXPECT_TRUE(AnsweredWithinASecond(other));
}

// A hundred connections on each of the web and status ports and a slow client on each (one
// byte a second), from threads of their own: the window keeps its timers, the channel keeps
// recording, the listeners stay, and every record slot gets a frame of its own.
// Clients coming and going in a loop: each minute logs only the address's share of arrivals
// and their leavings, and one notice; the next minute logs again.
TEST_F(StatusServerTest, ComingAndGoingInALoopLogsAShareAMinute) {
    timings.connectionLinesPerAddress = 3;
    timings.connectionLogWindowMs = 2500;
    Start({});
    const auto comeAndGo = [&] {
        LoopbackClient passer;
        ASSERT_TRUE(passer.Connect(dialog->Status()->Port()));
        ASSERT_TRUE(PumpUntil([&] { return dialog->Status()->Clients() == 1; }));
        passer.Close();
        ASSERT_TRUE(PumpUntil([&] { return dialog->Status()->Clients() == 0; }));
    };
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 12; ++i) {
        comeAndGo();
    }
    ASSERT_LT(std::chrono::steady_clock::now() - start, 2500ms) << "the loop outlasted the window";
    EXPECT_EQ(LogCount("클라이언트 접속 : IP(127.0.0.1)"), 3);
    EXPECT_EQ(LogCount("클라이언트 접속 종료 : SOCKET("), 3);
    EXPECT_EQ(LogCount("클라이언트 접속 과다 : IP(127.0.0.1)"), 1);
    PumpFor(2600ms);
    comeAndGo();
    EXPECT_EQ(LogCount("클라이언트 접속 : IP(127.0.0.1) SOCKET(13)"), 1);
    EXPECT_EQ(LogCount("클라이언트 접속 종료 : SOCKET(13)"), 1);
}

TEST_F(StatusServerTest, FloodAndSlowClientsOnBothPortsLeaveTheRecorderRunning) {
    Start({1});
    dialog->OnChannel(1);
    dialog->OnRecord();
    ASSERT_EQ(dialog->m_channels.recording[1], 1);
    const uint16_t webPort = dialog->Web()->Port();
    const uint16_t statusPort = dialog->Status()->Port();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    const auto start = std::chrono::steady_clock::now();

    std::atomic<int> threadsDone{0};
    std::atomic<int> slowConnected{0};  // the slow ones come first, within the cap
    std::vector<std::thread> threads;
    for (uint16_t port : {webPort, statusPort}) {
        threads.emplace_back([&, port] {
            while (slowConnected < 2) {
                std::this_thread::sleep_for(5ms);
            }
            std::vector<std::unique_ptr<LoopbackClient>> crowd;
            for (int i = 0; i < 100; ++i) {
                crowd.push_back(std::make_unique<LoopbackClient>(false));
                if (crowd.back()->Connect(port)) {
                    crowd.back()->Send(std::string(200, char(i)));  // garbage
                }
            }
            ++threadsDone;
        });
    }
    std::string slowStatus;
    threads.emplace_back([&] {
        LoopbackClient slow(false);
        // From a host of its own: the crowd's connections make room among themselves.
        const bool connected = slow.ConnectFrom("127.0.0.2", statusPort);
        ++slowConnected;
        if (connected) {
            StatusBlock query;
            query.type = dvr::kStatusQuery;
            const std::string bytes = Bytes(query);
            // One byte a second for the first bytes, then the rest at once.
            for (int i = 0; i < 3; ++i) {
                slow.Send(bytes.substr(std::size_t(i), 1));
                std::this_thread::sleep_for(1s);
            }
            slow.Send(bytes.substr(3));
            slowStatus = slow.Receive(dvr::kStatusBlockSize, 10s).value_or("");
        }
        ++threadsDone;
    });
    threads.emplace_back([&] {
        LoopbackClient slowViewer(false);
        const bool connected = slowViewer.Connect(webPort);
        ++slowConnected;
        if (connected) {
            for (int i = 0; i < 3; ++i) {
                slowViewer.Send("x");
                std::this_thread::sleep_for(1s);
            }
        }
        ++threadsDone;
    });
    ASSERT_TRUE(PumpUntil([&] { return threadsDone == 4; }, 30s));
    for (std::thread& thread : threads) {
        thread.join();
    }
    ASSERT_EQ(slowStatus.size(), dvr::kStatusBlockSize);
    EXPECT_EQ(StatusBlock::Decode(reinterpret_cast<const uint8_t*>(slowStatus.data())).states[0],
              2u);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(ticks, int(seconds * 20 * 0.75));
    // Both servers still listen and answer, once the crowd's closes are seen (until then the
    // cap turns newcomers away).
    ASSERT_TRUE(PumpUntil([&] { return dialog->Status()->Clients() == 0; }, 10s));
    LoopbackClient after;
    ASSERT_TRUE(after.Connect(statusPort));
    StatusBlock query;
    query.type = dvr::kStatusQuery;
    after.Send(Bytes(query));
    EXPECT_TRUE(after.Receive(dvr::kStatusBlockSize));
    LoopbackClient viewer;
    ASSERT_TRUE(viewer.Connect(webPort));
    EXPECT_TRUE(viewer.Receive(dvr::kWebPacketSize));

    ExpectChannelOneRecordedThrough(seconds);
}

}  // namespace
