/*
 * Reads the state file named in NORVI_TEST_DATABASE, writes a program's database settings file,
 * reads and clears the rows the alert procedures record, and keeps a listening socket that never
 * answers. FindTestDatabase supplies the connection strings the other helpers take:
 * AlertRequestsFrom and ClearAlertRequestsFrom both log in with its alert string, and
 * StoppedServerConnection derives a failing string from it. SilentServer holds its socket from
 * construction to destruction, so its port and connection string are usable only while the object
 * lives.
 */
#include "tests/support/test_database.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace testing_support {

// Returns nullopt when the variable is unset or empty, and also when the file gives no ALERT
// value, so a test with no usable alert connection skips rather than fails.
std::optional<TestDatabase> FindTestDatabase() {
    const char* state = std::getenv("NORVI_TEST_DATABASE");
    if (state == nullptr || *state == '\0') {
        return std::nullopt;
    }
    // An unreadable file yields no lines, so the empty-alert check below turns it into nullopt.
    std::ifstream in(state);
    TestDatabase database;
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first '=' only, so a value may hold more '=' signs:
        // "ALERT=Driver=X;Port=5432" gives key ALERT and value "Driver=X;Port=5432". Lines without
        // '=' and unknown keys are skipped, and a repeated key keeps its last value.
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "ALERT") {
            database.alert = value;
        } else if (key == "MEMBER") {
            database.member = value;
        } else if (key == "FOLDER") {
            database.folder = value;
        }
    }
    if (database.alert.empty()) {
        return std::nullopt;
    }
    return database;
}

void WriteDatabaseSettings(const std::string& programFolder, const std::string& alertConnection,
                           int loginTimeoutSeconds, int queryTimeoutSeconds,
                           const std::string& memberConnection) {
    std::string folder = programFolder;
    // Adds a slash only when one is missing, so "/p" and "/p/" both lead to "/p/" plus the file
    // name; an empty folder leaves the name relative to the working directory.
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    const std::string path = folder + platform::kDatabaseSettingsFile;
    {
        std::ofstream out(path, std::ios::trunc);
        out << "[ALERT]\nCONNECT=" << alertConnection << "\nLOGINTIMEOUT=" << loginTimeoutSeconds
            << "\nQUERYTIMEOUT=" << queryTimeoutSeconds << "\n";
        // An empty member connection writes no [MEMBER] section at all.
        if (!memberConnection.empty()) {
            out << "[MEMBER]\nCONNECT=" << memberConnection << "\n";
        }
    }
    ::chmod(path.c_str(), 0600);
}

std::string StoppedServerConnection(const TestDatabase& database) {
    std::string connection = database.alert;
    // Only the first "Port=5432" is replaced, its 9 characters becoming "Port=1", so
    // "...;Port=5432;..." turns into "...;Port=1;...". A string naming any other port comes back
    // unchanged.
    const auto port = connection.find("Port=5432");
    if (port != std::string::npos) {
        connection.replace(port, 9, "Port=1");
    }
    return connection;
}

std::optional<std::vector<AlertRequest>> AlertRequestsFrom(const TestDatabase& database,
                                                           const std::string& sender) {
    // Logs in with a 10-second login timeout and a 15-second query timeout, the same values
    // WriteDatabaseSettings uses by default.
    const platform::AlertDatabase db(platform::DatabaseLogin{database.alert, 10, 15});
    const auto rows = db.Query(
        "SELECT procedure, receiver_count, sender, receiver1, receiver2, receiver3, "
        "message_kind, message, account, account_again FROM alert_requests WHERE sender = ? "
        "ORDER BY id",
        {sender});
    if (!rows) {
        return std::nullopt;
    }
    std::vector<AlertRequest> requests;
    for (const auto& row : *rows) {
        // A row of the wrong width makes the whole result nullopt rather than a partial list.
        if (row.size() != 10) {
            return std::nullopt;
        }
        // The columns map in SELECT order onto the fields, so receiver_count fills receiverCount,
        // message_kind fills kind and account_again fills accountAgain.
        requests.push_back(
            {row[0], row[1], row[2], row[3], row[4], row[5], row[6], row[7], row[8], row[9]});
    }
    return requests;
}

bool ClearAlertRequestsFrom(const TestDatabase& database, const std::string& sender,
                            std::string* error) {
    const platform::AlertDatabase db(platform::DatabaseLogin{database.alert, 10, 15});
    // Put as a query that always gives one row (the count), which is what the database class
    // runs: a bare DELETE of nothing answers "no data".
    return db
        .Query(
            "WITH gone AS (DELETE FROM alert_requests WHERE sender = ? RETURNING id) "
            "SELECT count(*) FROM gone",
            {sender}, error)
        .has_value();
}

SilentServer::SilentServer() {
    // Port 0 lets the kernel pick a free loopback port, and getsockname reads the chosen port
    // back. Connections wait in the backlog of 16 and are never accepted, so a client waits for an
    // answer that never comes.
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    // If any step fails, port_ stays 0 and Connection names port 0; the destructor still closes a
    // socket that was opened.
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(socket_, 16) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return;
    }
    port_ = ntohs(address.sin_port);
}

SilentServer::~SilentServer() {
    if (socket_ >= 0) {
        ::close(socket_);
    }
}

std::string SilentServer::Connection() const {
    return "Driver=PostgreSQL Unicode;Servername=127.0.0.1;Port=" + std::to_string(port_) +
           ";Database=DEZU_VAD;UID=smsagent;PWD=unused;Debug=0;CommLog=0";
}

}  // namespace testing_support
