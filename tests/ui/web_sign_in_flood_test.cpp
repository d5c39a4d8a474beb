// The web viewer server of a running main window, with the program's own timings, while many
// hosts guess its password at once: each attacking host holds one connection, sends a wrong
// password as soon as it is Accepted (and after every refusal) and reconnects as soon as it is
// closed; the real viewer tries the right password every half second. Hosts are IPv4 addresses
// of the loopback net (127.0.x.y) and, in a network of the test's own (scripts/own_network.sh),
// IPv6 hosts that speak from a new address of their /64 on every connection.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dvr/remote/web_server.h"
#include "remote_dialog_fixture.h"
#include "sourced_web_client.h"
#include "tests/support/guess_flood.h"

using remote_testing::SourcedClient;
using testing_support::PumpFor;
using testing_support::PumpUntil;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing_support::SecondsSince;

using testing_support::GuessFlood;
using testing_support::GuessingIPv4Host;
using testing_support::GuessingIPv6Host;
using testing_support::GuessSource;

// True when sources of many IPv6 hosts can be bound here (a network of the test's own).
bool HasOwnNetwork() {
    const int fd = testing_support::ConnectFromSource(GuessingIPv6Host(0, 0), 9);
    if (fd >= 0) {
        ::close(fd);
    }
    return fd >= 0;
}

bool OwnNetworkPromised() {
    const char* promised = std::getenv("NORVI_OWN_NETWORK");
    return promised != nullptr && std::string(promised) == "1";
}

#define REQUIRE_OWN_NETWORK()                                                    \
    do {                                                                         \
        if (!HasOwnNetwork()) {                                                  \
            ASSERT_FALSE(OwnNetworkPromised()) << "2001:db8::/48 is not usable"; \
            GTEST_SKIP() << "needs scripts/own_network.sh for its IPv6 hosts";   \
        }                                                                        \
    } while (false)

class WebSignInFloodTest : public remote_testing::RemoteDialogTest {
protected:
    void SetUp() override { timings = dvr::RemoteTimings(); }
    uint16_t Port() { return dialog->Web()->Port(); }

    // The real viewer: a try every half second until it signs in; the seconds from its first
    // try to its LoginOk, or nothing within `patience`.
    std::optional<double> SignInEveryHalfSecond(const std::string& source, double patience) {
        const auto first = Clock::now();
        for (int n = 0; SecondsSince(first) < patience; ++n) {
            PumpUntil([&] { return Clock::now() >= first + n * 500ms; }, 1s);
            ++tries;
            if (!viewer.Connect(source, Port())) {
                continue;
            }
            auto accepted = viewer.Wait(1s);
            if (accepted && accepted->Type() == dvr::kWebAccepted) {
                viewer.Login("plumo");
                auto reply = viewer.Wait(4s);
                if (reply && reply->Type() == dvr::kWebLoginOk) {
                    return SecondsSince(first);
                }
            }
            viewer.Close();
        }
        return std::nullopt;
    }

    // Frames received per second for `seconds`, one request per frame.
    double FrameRate(double seconds) {
        const auto start = Clock::now();
        int frames = 0;
        while (SecondsSince(start) < seconds && viewer.AskFrame() && viewer.WaitFrame(1s)) {
            ++frames;
        }
        return frames / SecondsSince(start);
    }

    // The attack as it meets the user: the flood in force (a wrong password of every attacking
    // host judged: until then a host that never guessed cannot be told from the viewer),
    // then the viewer signs in within 5 s of its first try and its frames come at the rate they
    // come without the flood; no more than two passwords a second were judged in all.
    void ViewerSignsInThroughTheFlood(int hosts, const GuessSource& source,
                                      const std::string& viewerSource) {
        Start({1});
        const auto start = Clock::now();
        const long long checksBefore = dialog->Web()->PasswordChecks();
        GuessFlood flood(hosts, source, Port());
        ASSERT_TRUE(
            PumpUntil([&] { return dialog->Web()->HostsWithFailures() == std::size_t(hosts); },
                      std::chrono::seconds(hosts + 30)))
            << dialog->Web()->HostsWithFailures() << " of " << hosts << " hosts refused";
        const int connectionsBefore = flood.Connections();

        const auto signedIn = SignInEveryHalfSecond(viewerSource, 15.0);
        ASSERT_TRUE(signedIn) << tries << " tries";
        EXPECT_LE(*signedIn, 5.0) << tries << " tries";
        EXPECT_EQ(dialog->Web()->ViewerAddress(), viewerSource);
        const double underFlood = FrameRate(2.0);
        EXPECT_GT(flood.Connections(), connectionsBefore + hosts);  // they came all along
        flood.Stop();
        const double seconds = SecondsSince(start);
        const long long checks = dialog->Web()->PasswordChecks() - checksBefore;
        EXPECT_LE(double(checks), 2.0 * seconds + 1.0) << checks << " in " << seconds << " s";

        PumpFor(2500ms);  // the refused are closed
        const double quiet = FrameRate(2.0);
        EXPECT_GT(quiet, 0.0);
        EXPECT_GE(underFlood, 0.75 * quiet)
            << underFlood << " frames a second, " << quiet << " without the flood";
        EXPECT_TRUE(dialog->WebViewerSignedIn());
    }

    SourcedClient viewer;
    int tries = 0;
};

// The viewer on IPv6 (::1) where the machine has it, the hosts on IPv4: a viewer is judged by its
// own host whatever the family of the others.
TEST_F(WebSignInFloodTest, SixteenIPv4HostsGuessingDoNotKeepTheViewerOut) {
    std::string viewerSource = "::1";
    const int probe = testing_support::ConnectFromSource(viewerSource, 9);
    if (probe >= 0) {
        ::close(probe);
        listenAddress = "";
    } else {
        ASSERT_FALSE(OwnNetworkPromised()) << "::1 is not usable";
        viewerSource = "127.0.0.1";
    }
    ViewerSignsInThroughTheFlood(16, GuessingIPv4Host, viewerSource);
}

TEST_F(WebSignInFloodTest, SixtyFourIPv4HostsGuessingDoNotKeepTheViewerOut) {
    ViewerSignsInThroughTheFlood(64, GuessingIPv4Host, "127.0.0.1");
}

// Each IPv6 host comes from a new address of its /64 every time: counted per address, every
// connection would be a host that never failed.
TEST_F(WebSignInFloodTest, SixteenIPv6HostsChangingAddressesDoNotKeepTheViewerOut) {
    REQUIRE_OWN_NETWORK();
    listenAddress = "";
    ViewerSignsInThroughTheFlood(16, GuessingIPv6Host, "127.0.0.1");
}

// Addresses of one /64 are one host: its connections are bounded as one host's, and a failure
// from one address delays the next sign-in from another.
TEST_F(WebSignInFloodTest, AddressesOfOneSlash64AreOneHost) {
    REQUIRE_OWN_NETWORK();
    listenAddress = "";
    timings.signInDelayMs = 300;
    timings.signInDelayMostMs = 300 * 8;
    timings.signInCheckSpacingMs = 10;
    Start({1});
    std::vector<std::unique_ptr<SourcedClient>> host;
    for (int n = 0; n < 2 * dvr::WebServer::kWaitingPerAddress; ++n) {
        host.push_back(std::make_unique<SourcedClient>());
        ASSERT_TRUE(host.back()->Connect(GuessingIPv6Host(5, n), Port()));
        auto first = host.back()->Wait();
        ASSERT_TRUE(first);
        ASSERT_EQ(first->Type(), dvr::kWebAccepted);
    }
    PumpFor(200ms);
    int open = 0;
    for (auto& client : host) {
        open += client->Read() ? 1 : 0;
    }
    EXPECT_EQ(open, dvr::WebServer::kWaitingPerAddress);
    EXPECT_EQ(dialog->Web()->WaitingConnections(), std::size_t(dvr::WebServer::kWaitingPerAddress));

    // Two wrong passwords from two addresses of the host: the second waits the doubled delay.
    SourcedClient& first = *host[std::size_t(dvr::WebServer::kWaitingPerAddress)];
    SourcedClient& second = *host.back();
    first.Login("guess");
    ASSERT_EQ(first.Wait()->Type(), dvr::kWebBadPassword);
    const auto sent = Clock::now();
    second.Login("guess");
    auto reply = second.Wait();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Type(), dvr::kWebBadPassword);
    EXPECT_GE(SecondsSince(sent), 0.59);
}

}  // namespace
