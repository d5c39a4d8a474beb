// The remote servers' guards as plain classes: the per-address delay of wrong web passwords,
// and the phone's command framing that falls back into step by itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dvr/remote/connection_log_gate.h"
#include "dvr/remote/mobile_command_reader.h"
#include "dvr/remote/peer_host.h"
#include "dvr/remote/sign_in_throttle.h"

namespace {

dvr::RemoteTimings Timings() {
    dvr::RemoteTimings timings;
    timings.signInDelayMs = 1000;
    timings.signInDelayMostMs = 8000;
    timings.signInBurstGapMs = 60000;
    return timings;
}

TEST(SignInThrottleTest, DelayDoublesPerAddressUpToTheMostAndBurstsEndAfterAQuietGap) {
    dvr::SignInThrottle throttle(Timings());
    EXPECT_EQ(throttle.WaitMs("10.0.0.1", 100.0), 0);
    struct Step {
        double at;
        int delayMs;
        int failures;
        bool newBurst;
    };
    const Step steps[] = {
        {100.0, 1000, 1, true},  {101.0, 2000, 2, false}, {103.0, 4000, 3, false},
        {107.0, 8000, 4, false}, {115.0, 8000, 5, false},  // the most
        {200.0, 1000, 1, true},                            // after a quiet minute: a new burst
    };
    for (const Step& step : steps) {
        const auto failure = throttle.Failed("10.0.0.1", step.at);
        EXPECT_EQ(failure.delayMs, step.delayMs) << step.at;
        EXPECT_EQ(failure.failures, step.failures) << step.at;
        EXPECT_EQ(failure.newBurst, step.newBurst) << step.at;
    }
    // The address waits; another does not; a right password forgets the failures.
    EXPECT_EQ(throttle.WaitMs("10.0.0.1", 200.25), 750);
    EXPECT_EQ(throttle.WaitMs("10.0.0.2", 200.25), 0);
    EXPECT_EQ(throttle.WaitMs("10.0.0.1", 201.0), 0);
    throttle.Succeeded("10.0.0.1");
    EXPECT_EQ(throttle.Failed("10.0.0.1", 201.5).delayMs, 1000);
}

TEST(SignInThrottleTest, ManyAddressesKeepTheTableBounded) {
    dvr::SignInThrottle throttle(Timings());
    const int count = int(dvr::SignInThrottle::kMostAddresses) + 1000;
    const auto address = [](int i) {
        return "10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256);
    };
    for (int i = 0; i < count; ++i) {
        throttle.Failed(address(i), double(i) * 0.001);
    }
    EXPECT_LE(throttle.Addresses(), dvr::SignInThrottle::kMostAddresses);
    // The newest are kept: the last one still waits, and counts as one that has failed.
    EXPECT_GT(throttle.WaitMs(address(count - 1), 5.0), 0);
    EXPECT_TRUE(throttle.FailedRecently(address(count - 1), 5.0));
}

// A host that failed stays one that has failed for the failure memory, long after its delay
// and its burst are over; a right password forgets it at once.
TEST(SignInThrottleTest, AFailureIsRememberedForTheFailureMemory) {
    dvr::RemoteTimings timings = Timings();
    timings.signInFailureMemoryMs = 600000;
    dvr::SignInThrottle throttle(timings);
    throttle.Failed("10.0.0.1", 100.0);
    throttle.Failed("10.0.0.2", 100.0);
    struct Row {
        const char* address;
        double at;
        bool failed;
    };
    const Row rows[] = {
        {"10.0.0.1", 100.0, true},  {"10.0.0.1", 400.0, true},  {"10.0.0.1", 700.0, true},
        {"10.0.0.1", 700.5, false}, {"10.0.0.3", 100.0, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(throttle.FailedRecently(row.address, row.at), row.failed)
            << row.address << " at " << row.at;
    }
    throttle.Succeeded("10.0.0.2");
    EXPECT_FALSE(throttle.FailedRecently("10.0.0.2", 101.0));
}

// Across addresses: checks keep the spacing whoever asks, and while a failure of any address is
// recent a fresh address is told what its first failure would wait (what a right password then
// waits too); a quiet gap ends that.
TEST(SignInThrottleTest, ChecksAreSpacedInAllAndRecentFailuresHoldForEveryAddress) {
    dvr::RemoteTimings timings = Timings();
    timings.signInCheckSpacingMs = 500;
    dvr::SignInThrottle throttle(timings);
    EXPECT_EQ(throttle.SpacingWaitMs(10.0), 0);
    EXPECT_FALSE(throttle.InForce("10.0.0.9", 10.0));
    throttle.Checked(10.0);
    EXPECT_EQ(throttle.SpacingWaitMs(10.25), 250);
    EXPECT_EQ(throttle.SpacingWaitMs(10.5), 0);

    throttle.Failed("10.0.0.1", 10.0);
    throttle.Failed("10.0.0.1", 11.0);
    struct Row {
        const char* address;
        double at;
        bool inForce;
        int nextDelayMs;
    };
    const Row rows[] = {
        {"10.0.0.1", 12.0, true, 4000},   // its third failure would wait 4 s
        {"10.0.0.9", 12.0, true, 1000},   // another address: its first
        {"10.0.0.9", 71.0, true, 1000},   // within a minute of the last failure
        {"10.0.0.9", 71.5, false, 1000},  // quiet for longer
        {"10.0.0.1", 71.5, false, 1000},  // its burst is over too
    };
    for (const Row& row : rows) {
        EXPECT_EQ(throttle.InForce(row.address, row.at), row.inForce) << row.address << row.at;
        EXPECT_EQ(throttle.NextDelayMs(row.address, row.at), row.nextDelayMs)
            << row.address << row.at;
    }
}

TEST(ConnectionLogGateTest, EachAddressAndAllTogetherLogTheirShareAWindow) {
    dvr::RemoteTimings timings;
    timings.connectionLogWindowMs = 60000;
    timings.connectionLinesPerAddress = 2;
    timings.connectionLinesInAll = 5;
    dvr::ConnectionLogGate gate(timings);
    using V = dvr::ConnectionLogGate::Verdict;
    struct Step {
        const char* address;
        double at;
        V verdict;
    };
    const Step steps[] = {
        {"10.0.0.1", 0.0, V::kLog},    {"10.0.0.1", 1.0, V::kLog},
        {"10.0.0.1", 2.0, V::kNotice},  // its share is spent: one notice
        {"10.0.0.1", 3.0, V::kSkip},   {"10.0.0.2", 4.0, V::kLog},
        {"10.0.0.3", 5.0, V::kLog},    {"10.0.0.4", 6.0, V::kLog},  // five in all
        {"10.0.0.5", 7.0, V::kNotice},  // the common share is spent: one notice
        {"10.0.0.6", 8.0, V::kSkip},   {"10.0.0.1", 59.0, V::kSkip},
        {"10.0.0.1", 60.0, V::kLog},  // its next window
        {"10.0.0.7", 61.0, V::kLog},  // the common one's next window too
    };
    for (const Step& step : steps) {
        EXPECT_EQ(gate.Pass(step.address, step.at), step.verdict)
            << step.address << " at " << step.at;
    }
}

TEST(ConnectionLogGateTest, ManyAddressesKeepTheTableBounded) {
    dvr::RemoteTimings timings;
    timings.connectionLinesInAll = 1000000;
    dvr::ConnectionLogGate gate(timings);
    int logged = 0;
    for (int i = 0; i < 5000; ++i) {
        const std::string address =
            "10.2." + std::to_string(i / 256) + "." + std::to_string(i % 256);
        logged += gate.Pass(address, double(i) * 0.001) == dvr::ConnectionLogGate::Verdict::kLog;
    }
    EXPECT_LE(gate.Addresses(), dvr::ConnectionLogGate::kMostAddresses);
    EXPECT_EQ(logged, 5000);  // addresses past the table are held to the common share only
}

std::vector<int> Commands(dvr::MobileCommandReader& reader) {
    std::vector<int> codes;
    while (auto code = reader.Next()) {
        codes.push_back(*code);
    }
    return codes;
}

TEST(MobileCommandReaderTest, CommandsComeOutWhateverTheBytesAroundThem) {
    struct Case {
        std::vector<std::string> pieces;  // one receive each, 0.1 s apart
        std::vector<int> codes;
    };
    const Case cases[] = {
        {{"600\n600\n600\n600\n600\n600\n"}, {600, 600, 600, 600, 600, 600}},
        {{"600\r\n601\n"}, {600, 601}},
        {{"600601602"}, {600, 601, 602}},
        {{"30", "1"}, {301}},        // put together across receives
        {{"3", "0", "1\n"}, {301}},  // a byte at a time, then the line feed
        {{"6x00\n600"}, {600}},      // a stray byte drops the part it ends
        {{"12x"}, {}},               // nothing whole
        {{"abc700"}, {700}},         // noise before a command is skipped
        {{"\n\n\r301\n"}, {301}},
        // A part carried over from an earlier receive that makes no sense with the new bytes is
        // stray: the polls after it still come out.
        {{"6x00", "600", "600"}, {600, 600}},
        {{"00", "6", "00"}, {600}},  // "006" is nothing: "6" starts afresh and is joined
        {{"70", "600"}, {600}},      // never "706": the poll is a command of its own
        {{"30", "1600"}, {301, 600}},
        // Split in the middle with the next command behind: the later receive alone would start
        // with another known command ("610", "401"), yet only the join reads whole.
        {{"70", "6100"}, {706, 100}},
        {{"2", "40100"}, {240, 100}},
        {{"60", "600\n"}, {600}},
        // A receive may end inside the next command too: a stray part still goes ("606" was
        // never sent), and a split one is still joined.
        {{"60", "60060", "0"}, {600, 600}},
        {{"70", "61006", "00"}, {706, 100, 600}},
    };
    for (const Case& c : cases) {
        dvr::MobileCommandReader reader(1.0);
        double now = 10.0;
        for (const std::string& piece : c.pieces) {
            reader.Feed(piece, now);
            now += 0.1;
        }
        EXPECT_EQ(Commands(reader), c.codes) << c.pieces.front();
    }
}

TEST(MobileCommandReaderTest, APartLeftTooLongIsDropped) {
    dvr::MobileCommandReader reader(1.0);
    reader.Feed("90", 10.0);
    reader.Feed("700", 11.5);  // "90" waited 1.5 s: gone
    EXPECT_EQ(Commands(reader), std::vector<int>{700});
    reader.Feed("60", 20.0);
    reader.Feed("0", 20.9);  // within the time: one command
    EXPECT_EQ(Commands(reader), std::vector<int>{600});
}

}  // namespace

// Places and failures are counted per host: an IPv6 peer by its /64, which one host holds whole.
TEST(PeerHostTest, AnIPv6AddressCountsAsItsSlash64AndAnIPv4OneAsItself) {
    struct Row {
        const char* address;
        const char* host;
    };
    const Row rows[] = {
        {"127.0.3.4", "127.0.3.4"},
        {"2001:db8:0:7::1", "2001:db8:0:7::/64"},
        {"2001:db8:0:7:ffff:1:2:3", "2001:db8:0:7::/64"},
        {"2001:db8:0:8::1", "2001:db8:0:8::/64"},
        {"::1", "::/64"},
        {"fe80::1%lo", "fe80::/64"},
        {"::ffff:127.0.0.9", "127.0.0.9"},
        {"not an address", "not an address"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(dvr::PeerHost(row.address), row.host) << row.address;
    }
}
