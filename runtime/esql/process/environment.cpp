#include "runtime/esql/process/environment.h"

#include <algorithm>

#include "lib/base/process.h"
#include "lib/dbc/msgqueue.h"
#include "runtime/esql/layout/byteorder.h"
#include "runtime/esql/layout/sqlca.h"

namespace ks::esql {

namespace {

// The environments of the processes that use the library (a forked child
// finds none of its parent's and makes its own).
std::vector<std::unique_ptr<Environment>>& Environments() {
    static std::vector<std::unique_ptr<Environment>> environments;
    return environments;
}

constexpr std::string_view kNoEnvironment =
    "[KESTRUM][ESQL Runtime]Unable to allocate runtime environment";

// A handle the program left in the block is taken only when the driver
// manager knows it as an environment: spaces, garbage or a freed handle
// are never used.
bool IsEnvironmentHandle(SQLHENV handle) {
    if (handle == SQL_NULL_HENV) {
        return false;
    }
    SQLINTEGER version = 0;
    return SQL_SUCCEEDED(SQLGetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, &version, 0, nullptr));
}

std::unique_ptr<Environment> CreateEnvironment(BlockImage& block) {
    auto environment = std::make_unique<Environment>();
    if (environment->queue.get() == nullptr) {
        return nullptr;
    }
    environment->process = os::ProcessId();
    environment->settings = ReadEsqlSettings();
    auto given = static_cast<SQLHENV>(GetPointer(block.henv));
    if (IsEnvironmentHandle(given)) {
        environment->henv = given;
        return environment;
    }
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment->henv))) {
        environment->henv = SQL_NULL_HENV;
        return nullptr;
    }
    SQLSetEnvAttr(environment->henv, SQL_ATTR_ODBC_VERSION,
                  reinterpret_cast<SQLPOINTER>(static_cast<std::intptr_t>(SQL_OV_ODBC3)), 0);
    return environment;
}

}  // namespace

Queue::Queue() : queue_(DBCCreateMsgQueueS(nullptr)) {}

Queue::~Queue() {
    if (queue_ != nullptr) {
        DBCDestroyMsgQueueS(queue_);
    }
}

PreparedStatement::~PreparedStatement() {
    if (statement != SQL_NULL_HSTMT) {
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
    }
}

Cursor::~Cursor() {
    if (owns_statement && statement != SQL_NULL_HSTMT) {
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
    }
}

Connection::~Connection() {
    cursors.clear();
    prepared.clear();
    if (connection != SQL_NULL_HDBC) {
        SQLDisconnect(connection);
        SQLFreeHandle(SQL_HANDLE_DBC, connection);
    }
}

Cursor* Connection::FindCursor(const std::string& cursor_name) const {
    for (const auto& cursor : cursors) {
        if (cursor->name == cursor_name) {
            return cursor.get();
        }
    }
    return nullptr;
}

PreparedStatement* Connection::FindPrepared(const std::string& statement_name) const {
    for (const auto& statement : prepared) {
        if (statement->name == statement_name) {
            return statement.get();
        }
    }
    return nullptr;
}

Environment::~Environment() {
    context.reset();
    connections.clear();
    if (henv != SQL_NULL_HENV) {
        SQLFreeHandle(SQL_HANDLE_ENV, henv);
    }
}

Connection* Environment::FindConnection(const std::string& connection_name) const {
    for (const auto& connection : connections) {
        if (connection->name == connection_name) {
            return connection.get();
        }
    }
    return nullptr;
}

void Environment::EndConnection(Connection* connection) {
    if (current == connection) {
        current = nullptr;
    }
    std::erase_if(connections, [&](const auto& each) { return each.get() == connection; });
}

unsigned FlagsOf(const BlockImage& block) {
    return static_cast<unsigned>(GetBig32(block.flags));
}

Environment* ExistingEnvironment() {
    std::uint32_t process = os::ProcessId();
    for (const auto& environment : Environments()) {
        if (environment->process == process) {
            return environment.get();
        }
    }
    return nullptr;
}

Environment* FindEnvironment(SqlcaImage& sqlca, BlockImage& block) {
    Environment* environment = ExistingEnvironment();
    if (environment == nullptr) {
        std::unique_ptr<Environment> created = CreateEnvironment(block);
        if (created == nullptr) {
            WriteSqlca(sqlca, FlagsOf(block), SqlcaOutcome{-1, "HY001", kNoEnvironment});
            return nullptr;
        }
        environment = created.get();
        Environments().push_back(std::move(created));
    }
    PutPointer(block.henv, environment->henv);
    return environment;
}

void EndEnvironment() {
    std::uint32_t process = os::ProcessId();
    std::erase_if(Environments(), [&](const auto& each) { return each->process == process; });
}

}  // namespace ks::esql
