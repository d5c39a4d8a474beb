/*
 * Runs parameterised SQL through ODBC for settings-driven connections. Each call opens its own
 * connection, runs one statement and closes it, so no connection outlives a call. Handle frees an
 * ODBC handle when it goes out of scope. Session owns the environment and connection handles and
 * connects in its constructor, and Statement binds values, executes and reads results.
 * CallProcedure, HasRow and Query each build a Session first and a Statement second, so the
 * statement goes before the connection closes. ReadDatabaseLogin turns a settings file section
 * into a connection string and timeouts, refusing a file that is open to group or others.
 */
#include "platform/alert_database.h"

#include <sql.h>
#include <sqlext.h>
#include <sys/stat.h>

#include <QString>
#include <algorithm>
#include <cctype>

#include "platform/profile_file.h"
#include "platform/whole_number.h"

namespace platform {

namespace {

// Seconds used when the settings give no usable value; values that are read are clamped to
// 1..kMaxTimeout.
constexpr int kDefaultLoginTimeout = 10;
constexpr int kDefaultQueryTimeout = 15;
constexpr int kMaxTimeout = 300;

// A null error pointer means the caller wants no reason.
void SetError(std::string* error, const std::string& text) {
    if (error != nullptr) {
        *error = text;
    }
}

// An ODBC handle that frees itself.
class Handle {
public:
    Handle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
        // A failed allocation leaves the null handle, which operator bool reports as false and the
        // destructor skips.
        if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &handle_))) {
            handle_ = SQL_NULL_HANDLE;
        }
    }
    ~Handle() {
        if (handle_ != SQL_NULL_HANDLE) {
            SQLFreeHandle(type_, handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    SQLHANDLE get() const { return handle_; }
    SQLSMALLINT type() const { return type_; }
    explicit operator bool() const { return handle_ != SQL_NULL_HANDLE; }

private:
    SQLSMALLINT type_;
    SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

std::string Diagnostics(const Handle& handle) {
    std::string text;
    // A five-character SQLSTATE plus its terminator.
    SQLCHAR state[6] = {};
    SQLCHAR message[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // Reads records 1, 2 and so on until SQLGetDiagRec stops succeeding, joining them as "state:
    // message" with "; " between them.
    for (SQLSMALLINT record = 1;
         SQL_SUCCEEDED(SQLGetDiagRec(handle.type(), handle.get(), record, state, &native, message,
                                     sizeof(message), &length));
         ++record) {
        if (!text.empty()) {
            text += "; ";
        }
        text += reinterpret_cast<const char*>(state);
        text += ": ";
        text += reinterpret_cast<const char*>(message);
    }
    // A failure that left no diagnostic records still yields a non-empty reason.
    return text.empty() ? std::string("unknown database error") : text;
}

// The connection of one request: connected on construction, closed when it goes.
class Session {
public:
    explicit Session(const DatabaseLogin& login)
        : environment_(SQL_HANDLE_ENV, SQL_NULL_HANDLE),
          connection_(SQL_HANDLE_DBC, Prepare(environment_)) {
        // A null environment makes Prepare return the null handle, so the connection allocation
        // fails too and this one check covers both cases.
        if (!connection_) {
            error_ = "the ODBC driver manager could not be started";
            return;
        }
        const auto seconds = [](int value) {
            // ODBC takes integer attributes as the pointer value itself, not as a pointer to an
            // integer.
            return reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(value));
        };
        SQLSetConnectAttr(connection_.get(), SQL_ATTR_LOGIN_TIMEOUT,
                          seconds(login.loginTimeoutSeconds), 0);
        // The connection timeout is taken from the query timeout in the settings.
        SQLSetConnectAttr(connection_.get(), SQL_ATTR_CONNECTION_TIMEOUT,
                          seconds(login.queryTimeoutSeconds), 0);
        // SQLDriverConnect takes a non-const buffer, so a copy is passed; its length is capped at
        // 32767, the largest SQLSMALLINT.
        std::string text = login.connection;
        const SQLRETURN result =
            SQLDriverConnect(connection_.get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                             static_cast<SQLSMALLINT>(std::min<std::size_t>(text.size(), 32767)),
                             nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(result)) {
            error_ = Diagnostics(connection_);
            return;
        }
        connected_ = true;
    }
    ~Session() {
        // Only a connection that succeeded is disconnected; the handles then free themselves,
        // connection before environment.
        if (connected_) {
            SQLDisconnect(connection_.get());
        }
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool connected() const { return connected_; }
    const std::string& error() const { return error_; }
    SQLHANDLE handle() const { return connection_.get(); }

private:
    static SQLHANDLE Prepare(const Handle& environment) {
        if (!environment) {
            return SQL_NULL_HANDLE;
        }
        SQLSetEnvAttr(environment.get(), SQL_ATTR_ODBC_VERSION,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_OV_ODBC3)), 0);
        return environment.get();
    }

    Handle environment_;
    Handle connection_;
    bool connected_ = false;
    std::string error_;
};

// One statement with its values bound; the buffers live as long as the statement.
class Statement {
public:
    Statement(const Session& session, int queryTimeoutSeconds)
        : handle_(SQL_HANDLE_STMT, session.handle()) {
        // A failed allocation is reported later by Run, not here.
        if (handle_) {
            SQLSetStmtAttr(handle_.get(), SQL_ATTR_QUERY_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(queryTimeoutSeconds)),
                           0);
        }
    }

    bool Run(const std::string& command, const std::vector<SqlValue>& values, std::string* error) {
        if (!handle_) {
            SetError(error, "no statement could be made on the connection");
            return false;
        }
        // SQLPrepare also takes a non-const buffer, so it gets a copy.
        std::string text = command;
        if (!SQL_SUCCEEDED(SQLPrepare(handle_.get(), reinterpret_cast<SQLCHAR*>(text.data()),
                                      static_cast<SQLINTEGER>(text.size())))) {
            SetError(error, Diagnostics(handle_));
            return false;
        }
        // Both vectors are reserved to the full value count, so push_back never reallocates and
        // the addresses bound below stay valid until execution; lengths_ is sized once for the
        // same reason.
        texts_.reserve(values.size());
        numbers_.reserve(values.size());
        lengths_.resize(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            // ODBC parameter numbers start at 1.
            const auto number = static_cast<SQLUSMALLINT>(i + 1);
            SQLRETURN bound = SQL_ERROR;
            if (const int* value = std::get_if<int>(&values[i])) {
                numbers_.push_back(*value);
                lengths_[i] = 0;
                bound = SQLBindParameter(handle_.get(), number, SQL_PARAM_INPUT, SQL_C_SLONG,
                                         SQL_INTEGER, 0, 0, &numbers_.back(), 0, &lengths_[i]);
            } else {
                // Text arrives as UTF-8 and is bound as UTF-16; the length is in bytes, so "abc"
                // is bound with length 6 and column size 3.
                texts_.push_back(
                    QString::fromStdString(std::get<std::string>(values[i])).toStdU16String());
                std::u16string& utf16 = texts_.back();
                lengths_[i] = static_cast<SQLLEN>(utf16.size() * sizeof(char16_t));
                bound = SQLBindParameter(handle_.get(), number, SQL_PARAM_INPUT, SQL_C_WCHAR,
                                         SQL_WVARCHAR, std::max<SQLULEN>(utf16.size(), 1), 0,
                                         utf16.data(), lengths_[i], &lengths_[i]);
            }
            if (!SQL_SUCCEEDED(bound)) {
                SetError(error, Diagnostics(handle_));
                return false;
            }
        }
        const SQLRETURN result = SQLExecute(handle_.get());
        // SQL_NO_DATA, returned by a statement that touched no rows, is not treated as an error.
        if (!SQL_SUCCEEDED(result) && result != SQL_NO_DATA) {
            SetError(error, Diagnostics(handle_));
            return false;
        }
        return true;
    }

    // Steps through every further result, so an error the server reports after a first result
    // (SQL Server does so for a procedure that fails late) counts as the failure it is.
    bool Drain(std::string* error) {
        while (true) {
            const SQLRETURN result = SQLMoreResults(handle_.get());
            if (result == SQL_NO_DATA) {
                return true;
            }
            if (!SQL_SUCCEEDED(result)) {
                SetError(error, Diagnostics(handle_));
                return false;
            }
        }
    }

    std::optional<bool> FetchOne(std::string* error) {
        const SQLRETURN result = SQLFetch(handle_.get());
        // Only the first row is fetched: no row gives false, a row gives true and a failure gives
        // nullopt.
        if (result == SQL_NO_DATA) {
            return false;
        }
        if (!SQL_SUCCEEDED(result)) {
            SetError(error, Diagnostics(handle_));
            return std::nullopt;
        }
        return true;
    }

    std::optional<std::vector<std::vector<std::string>>> FetchAll(std::string* error) {
        SQLSMALLINT columns = 0;
        // The column count is read once, and each row is then read column by column into strings.
        if (!SQL_SUCCEEDED(SQLNumResultCols(handle_.get(), &columns))) {
            SetError(error, Diagnostics(handle_));
            return std::nullopt;
        }
        std::vector<std::vector<std::string>> rows;
        while (true) {
            const SQLRETURN fetched = SQLFetch(handle_.get());
            if (fetched == SQL_NO_DATA) {
                return rows;
            }
            if (!SQL_SUCCEEDED(fetched)) {
                SetError(error, Diagnostics(handle_));
                return std::nullopt;
            }
            // The row is added before its columns are read, so a failure partway through returns
            // nullopt and the partial rows are dropped with it.
            std::vector<std::string>& row = rows.emplace_back();
            for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columns); ++column) {
                std::optional<std::string> text = ColumnText(column, error);
                if (!text) {
                    return std::nullopt;
                }
                row.push_back(std::move(*text));
            }
        }
    }

private:
    // A column of the current row, read in pieces as UTF-16.
    std::optional<std::string> ColumnText(SQLUSMALLINT column, std::string* error) {
        // piece holds 256 UTF-16 units, at most 255 of them data. For a 600-unit value: the first
        // call reports 1200 bytes and keeps 255 units with SQL_SUCCESS_WITH_INFO; the next reports
        // 690 bytes and keeps 255; the last reports 180 bytes and keeps 90 with SQL_SUCCESS, which
        // ends the loop at 600.
        std::u16string text;
        char16_t piece[256];
        while (true) {
            SQLLEN length = 0;
            const SQLRETURN result =
                SQLGetData(handle_.get(), column, SQL_C_WCHAR, piece, sizeof(piece), &length);
            if (result == SQL_NO_DATA) {
                break;
            }
            if (!SQL_SUCCEEDED(result)) {
                SetError(error, Diagnostics(handle_));
                return std::nullopt;
            }
            // A NULL column becomes an empty string.
            if (length == SQL_NULL_DATA) {
                break;
            }
            const std::size_t capacity = sizeof(piece) / sizeof(char16_t) - 1;  // less the NUL
            // SQL_NO_TOTAL, an unknown length, is treated as a full buffer.
            const std::size_t got =
                length == SQL_NO_TOTAL || static_cast<std::size_t>(length) / 2 > capacity
                    ? capacity
                    : static_cast<std::size_t>(length) / 2;
            text.append(piece, got);
            if (result == SQL_SUCCESS) {
                break;
            }
        }
        return QString::fromStdU16String(text).toStdString();
    }

    Handle handle_;
    // Reserved up front: bound buffers must never move.
    std::vector<std::u16string> texts_;
    std::vector<SQLINTEGER> numbers_;
    std::vector<SQLLEN> lengths_;
};

bool ValidProcedureName(const std::string& name) {
    // Only letters, digits, '_' and '.' are allowed, because the name is pasted into the command
    // text while the values are bound.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
    });
}

int ReadTimeout(const ProfileFile& file, const std::string& section, const char* key,
                int fallback) {
    const std::optional<std::string> text = file.Find(section, key);
    const std::optional<int> value = text ? WholeNumber(*text) : std::nullopt;
    // Example: "0" becomes 1 and "900" becomes 300, while a missing key, or one WholeNumber gives
    // no value for, gives the fallback.
    return value ? std::clamp(*value, 1, kMaxTimeout) : fallback;
}

}  // namespace

AlertDatabase::AlertDatabase(DatabaseLogin login) : login_(std::move(login)) {}

bool AlertDatabase::CallProcedure(const std::string& procedure, const std::vector<SqlValue>& values,
                                  std::string* error) const {
    if (!ValidProcedureName(procedure)) {
        SetError(error, "not a procedure name: " + procedure);
        return false;
    }
    std::string command = "{CALL ";
    command += procedure;
    command += '(';
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Example: procedure "a.b" with two values builds "{CALL a.b(?, ?)}"; with no values it
        // builds "{CALL a.b()}".
        command += i == 0 ? "?" : ", ?";
    }
    command += ")}";
    Session session(login_);
    if (!session.connected()) {
        SetError(error, session.error());
        return false;
    }
    // Declared after session, so it is destroyed, freeing its handle, before the connection
    // closes.
    Statement statement(session, login_.queryTimeoutSeconds);
    // Drain runs only after a successful Run, so errors the server reports late still fail the
    // call.
    return statement.Run(command, values, error) && statement.Drain(error);
}

namespace {
// Runs a query on a connection of its own and reads its result with read(statement).
template <typename Read>
auto RunQuery(const DatabaseLogin& login, const std::string& query,
              const std::vector<SqlValue>& values, std::string* error, Read read)
    -> decltype(read(std::declval<Statement&>())) {
    // The return type is read's own optional, so std::nullopt serves for a failed connection or
    // statement.
    Session session(login);
    if (!session.connected()) {
        SetError(error, session.error());
        return std::nullopt;
    }
    Statement statement(session, login.queryTimeoutSeconds);
    if (!statement.Run(query, values, error)) {
        return std::nullopt;
    }
    // The Session and Statement outlive read, and both close when this returns.
    return read(statement);
}
}  // namespace

std::optional<bool> AlertDatabase::HasRow(const std::string& query,
                                          const std::vector<SqlValue>& values,
                                          std::string* error) const {
    // The lambda holds a copy of the error pointer, so FetchOne writes to the caller's string.
    return RunQuery(login_, query, values, error,
                    [error](Statement& statement) { return statement.FetchOne(error); });
}

std::optional<std::vector<std::vector<std::string>>> AlertDatabase::Query(
    const std::string& query, const std::vector<SqlValue>& values, std::string* error) const {
    return RunQuery(login_, query, values, error,
                    [error](Statement& statement) { return statement.FetchAll(error); });
}

std::optional<DatabaseLogin> ReadDatabaseLogin(const std::string& path, const std::string& section,
                                               std::string* error) {
    struct stat info {};
    // stat follows a symlink, so the checks apply to the file it points to.
    if (::stat(path.c_str(), &info) != 0) {
        SetError(error, path + " is missing: the database connection is not set up");
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        SetError(error, path + " is not a plain file");
        return std::nullopt;
    }
    // Any group or other permission bit refuses the file: modes 0640 and 0604 fail, while 0600 and
    // 0400 pass.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        SetError(error, path + " holds passwords and may be open to its owner only (chmod 600)");
        return std::nullopt;
    }
    const ProfileFile file(path);
    DatabaseLogin login;
    // A missing or empty CONNECT ends the read; the timeouts are optional.
    login.connection = file.Find(section, "CONNECT").value_or("");
    if (login.connection.empty()) {
        SetError(error, path + " gives no CONNECT in [" + section + "]");
        return std::nullopt;
    }
    login.loginTimeoutSeconds = ReadTimeout(file, section, "LOGINTIMEOUT", kDefaultLoginTimeout);
    login.queryTimeoutSeconds = ReadTimeout(file, section, "QUERYTIMEOUT", kDefaultQueryTimeout);
    return login;
}

}  // namespace platform
