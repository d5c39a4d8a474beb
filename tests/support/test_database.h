// The throwaway PostgreSQL server of the database tests. ctest starts it once before the tests
// whose suite names hold "WithDatabase" (scripts/test_database.sh) and names its state file in
// NORVI_TEST_DATABASE; a test run outside ctest finds none and skips those tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/alert_database.h"

namespace testing_support {

struct TestDatabase {
    std::string alert;   // ODBC connection string of "DEZU_VAD" (the alert procedures)
    std::string member;  // ODBC connection string of "dvr_bbs" (vuda_admin_member)
    std::string folder;  // the server's folder; its socket lives there
};

std::optional<TestDatabase> FindTestDatabase();

// Writes the program folder's database settings file (mode 0600) with an [ALERT] and, when
// given, a [MEMBER] connection.
void WriteDatabaseSettings(const std::string& programFolder, const std::string& alertConnection,
                           int loginTimeoutSeconds = 10, int queryTimeoutSeconds = 15,
                           const std::string& memberConnection = "");

// A connection string to the same server that no server answers on (a port with no socket):
// the login fails at once, as with a stopped server.
std::string StoppedServerConnection(const TestDatabase& database);

// One call the alert procedures recorded in their table alert_requests.
struct AlertRequest {
    std::string procedure;
    std::string receiverCount;  // empty for a text message
    std::string sender, receiver1, receiver2, receiver3, kind, message, account, accountAgain;
};

// The recorded calls whose sender is the given number, oldest first (each test uses numbers of
// its own, as the tests share the server); nullopt when the table cannot be read.
std::optional<std::vector<AlertRequest>> AlertRequestsFrom(const TestDatabase& database,
                                                           const std::string& sender);

// Removes the recorded calls of the given sender: a test that counts a sender's calls clears
// them before it sends, since the server outlives a run and a run may repeat its tests. False
// (with *error) when the table cannot be written.
bool ClearAlertRequestsFrom(const TestDatabase& database, const std::string& sender,
                            std::string* error = nullptr);

// A loopback TCP port that takes connections and never answers: a server that hangs. The
// listener closes when the object goes.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    int port() const { return port_; }
    // A PostgreSQL connection string that logs in to this port.
    std::string Connection() const;

private:
    int socket_ = -1;
    int port_ = 0;
};

}  // namespace testing_support

#define NORVI_REQUIRE_TEST_DATABASE(database)                                        \
    const std::optional<testing_support::TestDatabase> database =                    \
        testing_support::FindTestDatabase();                                         \
    if (!database) {                                                                 \
        GTEST_SKIP() << "no test database: run through ctest, which starts it with " \
                        "scripts/test_database.sh";                                  \
    }
