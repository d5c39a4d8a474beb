// Stands in for ADO over the OLE DB provider for SQL Server, as the programs use it against the
// added service's server: a stored procedure run with its values, and a query that either finds
// a row or not. Here it is ODBC (unixODBC): FreeTDS reaches SQL Server in production, and the
// tests use PostgreSQL's driver, which turns the procedure call into a function call.
//
// Mapping and mends:
//  - Every value is a bound parameter, never text pasted into the command, so a quote or any
//    language's letters in a value arrive as they are (text is bound as UTF-16).
//  - Every call opens its own connection and closes it, as each request did.
//  - The login and each statement have timeouts, so a silent server cannot hold a caller for
//    long; the calls still block their thread, so callers run them on a worker.
//  - Connection strings and logins come from the database settings file in the program folder
//    (ReadDatabaseLogin), never from the code.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

using SqlValue = std::variant<std::string, int>;

struct DatabaseLogin {
    std::string connection;  // ODBC connection string, credentials included
    int loginTimeoutSeconds = 10;
    int queryTimeoutSeconds = 15;
};

class AlertDatabase {
public:
    explicit AlertDatabase(DatabaseLogin login);

    // Runs {CALL procedure(?, ...)} with the values bound in order. True when the server ran
    // it without an error; no result is read. On failure *error (if given) says why.
    bool CallProcedure(const std::string& procedure, const std::vector<SqlValue>& values,
                       std::string* error = nullptr) const;

    // Runs a query whose values are ? markers bound in order: whether it returned a row, or
    // nullopt when it failed.
    std::optional<bool> HasRow(const std::string& query, const std::vector<SqlValue>& values,
                               std::string* error = nullptr) const;

    // Runs a query like HasRow and gives back every row, each column as text (UTF-8; an SQL
    // NULL as the empty text), or nullopt when it failed.
    std::optional<std::vector<std::vector<std::string>>> Query(const std::string& query,
                                                               const std::vector<SqlValue>& values,
                                                               std::string* error = nullptr) const;

    const DatabaseLogin& Login() const { return login_; }

private:
    DatabaseLogin login_;
};

// The database settings file of the program folder and its sections.
constexpr const char* kDatabaseSettingsFile = "ALERTDB.ini";
constexpr const char* kAlertDatabaseSection = "ALERT";    // alert procedures
constexpr const char* kMemberDatabaseSection = "MEMBER";  // the added service's members

// One section of the database settings file: CONNECT (the ODBC connection string),
// LOGINTIMEOUT and QUERYTIMEOUT (seconds; 10 and 15 when absent, at most 300). Refused,
// with the reason in *error, when the file is missing, is not a plain file, may be read or
// written by anyone but its owner (it holds passwords: mode 0600 or 0400), or gives no
// connection string.
std::optional<DatabaseLogin> ReadDatabaseLogin(const std::string& path, const std::string& section,
                                               std::string* error = nullptr);

}  // namespace platform
