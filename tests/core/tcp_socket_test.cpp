// The socket layer over loopback: events on the test's (user-interface) thread, send-all units
// from other threads that never interleave, the output cap, the input cap, closing.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/tcp_listener.h"
#include "tests/support/loopback_client.h"

using platform::TcpConnection;
using platform::TcpListener;
using testing_support::LoopbackClient;
using testing_support::PumpUntil;

namespace {

class TcpSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler only records the connection. It runs while the test pumps events, which is
        // why Accept pumps until the count grows.
        listener.onAccept = [this](std::shared_ptr<TcpConnection> connection) {
            accepted.push_back(connection);
        };
        // Port 0 lets the kernel choose a free port, which tests read back through Port().
        ASSERT_TRUE(listener.Listen(0, 5, "127.0.0.1"));
    }
    // Returns the connection accepted for this client, or null if none arrived while PumpUntil
    // waited. receiveBuffer is passed straight to the client's Connect.
    std::shared_ptr<TcpConnection> Accept(LoopbackClient& client, int receiveBuffer = 0) {
        // Counting from the size before the call, rather than from empty, keeps Accept right for a
        // second client in the same test.
        const std::size_t before = accepted.size();
        EXPECT_TRUE(client.Connect(listener.Port(), receiveBuffer));
        EXPECT_TRUE(PumpUntil([&] { return accepted.size() > before; }));
        // PumpUntil can give up and EXPECT does not stop the test, so this returns null. The
        // caller's ASSERT_TRUE then ends the test.
        return accepted.size() > before ? accepted.back() : nullptr;
    }

    // Declared before listener because members are built in declaration order and listener is
    // built from limits.
    platform::TcpLimits limits{4096, 1024 * 1024, 300};
    TcpListener listener{limits};
    std::vector<std::shared_ptr<TcpConnection>> accepted;
};

TEST_F(TcpSocketTest, ReadableAndClosedArriveOnTheAcceptingThread) {
    LoopbackClient client;
    auto connection = Accept(client);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->PeerAddress(), "127.0.0.1");
    std::string received;
    int closed = 0;
    // Events are delivered while this thread pumps, so each callback compares its own thread with
    // this id.
    const auto thread = std::this_thread::get_id();
    connection->onReadable = [&] {
        EXPECT_EQ(std::this_thread::get_id(), thread);
        received += connection->Receive(2);  // less than there is: the rest waits
    };
    connection->onClosed = [&] { ++closed; };
    client.Send("hello");
    ASSERT_TRUE(PumpUntil([&] { return received.size() >= 2; }));
    // Receive(2) took 2 of the 5 bytes of "hello", so 3 stay buffered. Receive(100) below then
    // returns only those 3.
    EXPECT_EQ(connection->Available(), 3u);
    received += connection->Receive(100);
    EXPECT_EQ(received, "hello");
    client.Close();
    ASSERT_TRUE(PumpUntil([&] { return closed == 1; }));
    // After the peer closes, onClosed has fired exactly once and Send refuses instead of queuing.
    EXPECT_FALSE(connection->IsOpen());
    EXPECT_FALSE(connection->Send("late"));
}

// Four threads each send 200 units of 102 bytes, a 2-byte head and a 100-byte body. The client
// drains the socket before the join so that senders are never left waiting on a full socket.
TEST_F(TcpSocketTest, UnitsFromManyThreadsArriveWholeAndInOrderPerThread) {
    LoopbackClient client;
    auto connection = Accept(client);
    ASSERT_TRUE(connection);
    constexpr int kThreads = 4;
    constexpr int kUnits = 200;
    std::atomic<int> refused{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < kUnits; ++i) {
                // A unit: a head naming the thread and number, then a body of that letter.
                const std::string head = std::string(1, char('A' + t)) + char(i % 256);
                const std::string body(100, char('a' + t));
                // Send with a list of parts sends them as one unit. A refusal is counted rather
                // than asserted inside the thread and is checked after the join.
                if (!connection->Send({head, body})) {
                    ++refused;
                }
            }
        });
    }
    std::string all;
    const std::size_t expected = std::size_t(kThreads) * kUnits * 102;
    // Reads until all 4 × 200 × 102 = 81,600 bytes arrive. A null from Receive stops the loop, and
    // the size assertion below then reports it.
    while (all.size() < expected) {
        auto more = client.Receive(102);
        if (!more) {
            break;
        }
        all += *more;
    }
    for (std::thread& sender : senders) {
        sender.join();
    }
    ASSERT_EQ(refused, 0);
    ASSERT_EQ(all.size(), expected);
    int next[kThreads] = {};
    // Stepping by 102 finds each head only if no unit was split or interleaved with another. A
    // torn unit would misplace a head and fail the range or sequence checks.
    for (std::size_t at = 0; at < all.size(); at += 102) {
        const int t = all[at] - 'A';
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        // i % 256 keeps the number in one byte. With 200 units it never wraps, so it alone orders
        // a thread's units.
        EXPECT_EQ(uint8_t(all[at + 1]), uint8_t(next[t]++ % 256));
        EXPECT_EQ(all.substr(at + 2, 100), std::string(100, char('a' + t))) << at;
    }
}

TEST_F(TcpSocketTest, APeerThatDoesNotReadMeetsTheOutputCapAndCloseStillEnds) {
    LoopbackClient client;
    auto connection = Accept(client, 4096);
    ASSERT_TRUE(connection);
    const std::string chunk(16 * 1024, 'x');
    int accepted = 0;
    // Sends 16 KiB chunks, pumping 1 ms after each so queued output can reach the kernel, until
    // Send refuses or 10,000 chunks have gone. accepted counts the chunks taken.
    for (int i = 0; i < 10000 && connection->Send(chunk); ++i) {
        ++accepted;
        testing_support::PumpFor(std::chrono::milliseconds(1));
    }
    // The kernel's buffers take some; the rest is held up to the cap, never more.
    EXPECT_LT(accepted, 10000);
    EXPECT_LE(connection->QueuedBytes(), limits.outputCap);
    bool closedReported = false;
    connection->onClosed = [&] { closedReported = true; };
    connection->Close();
    // The grace passes and the connection is cut although the peer never read: what was
    // still queued is dropped.
    testing_support::PumpFor(std::chrono::milliseconds(600));
    EXPECT_TRUE(client.WaitClosed(std::chrono::seconds(10)));
    // ReceiveFor(0) takes only what the client already holds. Getting fewer bytes than were
    // accepted shows that queued data was dropped.
    EXPECT_LT(client.ReceiveFor(std::chrono::milliseconds(0)).size(), accepted * chunk.size());
    // A Close the server itself asked for does not raise onClosed.
    EXPECT_FALSE(closedReported);
}

TEST_F(TcpSocketTest, InputWaitsInACappedBufferUntilRead) {
    LoopbackClient client;
    auto connection = Accept(client);
    ASSERT_TRUE(connection);
    const std::string big(1024 * 1024, 'y');
    std::thread writer([&] {
        // Blocks in the kernel once the server holds its cap and the buffers are full.
        ::send(client.Descriptor(), big.data(), big.size(), MSG_NOSIGNAL);
    });
    testing_support::PumpFor(std::chrono::milliseconds(300));
    EXPECT_LE(connection->Available(), limits.inputCap);
    std::size_t read = 0;
    // The handler is set before the first Receive, so bytes the server reads after it are also
    // drained. Emptying the buffer lets the server read more from the kernel.
    connection->onReadable = [&] { read += connection->Receive(1 << 20).size(); };
    read += connection->Receive(1 << 20).size();
    // The wait is long because the whole megabyte passes through a buffer held to the cap. The
    // writer is joined only after every byte was read, since its send cannot finish earlier.
    ASSERT_TRUE(PumpUntil([&] { return read == big.size(); }, std::chrono::seconds(10)));
    writer.join();
}

TEST_F(TcpSocketTest, CloseSendsWhatWasQueuedFirstAndWritesAfterThePeerLeftDoNotKill) {
    LoopbackClient client;
    auto connection = Accept(client);
    ASSERT_TRUE(connection);
    // Send and Close both run on another thread that is joined at once. The queued line must still
    // reach the client before the close.
    std::thread([&] {
        connection->Send("999\n");
        connection->Close();
    }).join();
    EXPECT_EQ(client.Receive(4), "999\n");
    EXPECT_TRUE(client.WaitClosed());

    LoopbackClient second;
    auto other = Accept(second);
    ASSERT_TRUE(other);
    second.Close();
    // Writes into a connection the peer has reset fail quietly (no SIGPIPE).
    for (int i = 0; i < 50; ++i) {
        other->Send(std::string(4096, 'z'));
        testing_support::PumpFor(std::chrono::milliseconds(2));
    }
    // Once writes to the reset peer fail, the connection is reported closed instead of the process
    // dying.
    EXPECT_TRUE(PumpUntil([&] { return !other->IsOpen(); }));
}

TEST_F(TcpSocketTest, BusyPortIsReported) {
    TcpListener second;
    // The fixture's listener still holds this port, so a second listener on it must fail and
    // report that it is not listening.
    EXPECT_FALSE(second.Listen(listener.Port(), 5, "127.0.0.1"));
    EXPECT_FALSE(second.IsListening());
}

}  // namespace
