// The process environment of the run time, with its connections, cursors and prepared statements.
#include "runtime/esql/process/environment.h"

#include <algorithm>

#include "lib/base/platform/process/process.h"
#include "lib/dbc/messages/msgqueue.h"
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

// The program's own environment handle, when the block says it holds one.
// The slot alone proves nothing: an uninitialised block holds spaces or
// garbage, and a block used before holds the handle of an environment that
// has ended. The driver manager cannot be asked either, as it reads
// through whatever it is given.
SQLHENV ProgramsEnvironment(const BlockImage& block) {
    if (GetBig32(block.own_henv) != 1) {
        return SQL_NULL_HENV;
    }
    return static_cast<SQLHENV>(GetPointer(block.henv));
}

std::unique_ptr<Environment> CreateEnvironment(BlockImage& block) {
    auto environment = std::make_unique<Environment>();
    if (environment->queue.get() == nullptr) {
        return nullptr;
    }
    environment->process = os::ProcessId();
    environment->settings = ReadEsqlSettings();
    SQLHENV given = ProgramsEnvironment(block);
    if (given != SQL_NULL_HENV) {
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
        // A transaction still open keeps the driver from disconnecting: it
        // is rolled back, so that the handle can go.
        if (!SQL_SUCCEEDED(SQLDisconnect(connection))) {
            SQLEndTran(SQL_HANDLE_DBC, connection, SQL_ROLLBACK);
            SQLDisconnect(connection);
        }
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

Environment* GetEnvironment(SqlcaImage& sqlca, BlockImage& block) {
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
