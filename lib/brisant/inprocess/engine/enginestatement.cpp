// In-process statements: preparing a request, its parameters and
// attributes, and freeing it.
#include <algorithm>
#include <string>

#include "lib/base/containers/stream.h"
#include "lib/base/containers/table.h"
#include "lib/brisant/client_records.h"
#include "lib/brisant/inprocess/localentries.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/compiler/parameter.h"
#include "lib/sql/sqlexecute.h"

namespace ks::brisant::inprocess {
namespace {

// The parameter descriptions of the prepared statement.
void DescribeStatementParams(STATEMENTDATA& prepared) {
    const SQLSTATEMENT_S& statement = *prepared.statement;
    // Parameters are numbered from 1, so slot 0 stays null and three parameters need four slots. A
    // negative count is treated as none.
    prepared.params.resize(static_cast<std::size_t>(std::max(statement.params, 0)) + 1);
    for (int number = 1; number <= statement.params; ++number) {
        const auto* param = static_cast<const SQLPARAM*>(ks_tbget(statement.paramtable, number));
        if (param != nullptr) {
            const SQL_TYPE_DESC& type = param->type;
            // Copies the description out of the engine's parameter table. A number the table does
            // not have leaves its slot null.
            prepared.params[static_cast<std::size_t>(number)] = std::make_unique<BNPARAM_S>(
                BNPARAM_S{type.sqltype, type.length, type.precision, type.scale, type.nullable});
        }
    }
}

}  // namespace

// The request (trailing blanks are not part of it) prepared with the
// statement attributes.
std::unique_ptr<STATEMENTDATA> BNPrepareLocalS(DBCHANDLE queue, LOCATIONDATA* location,
                                               const KSTCHAR_T* Sql, DBCLEN cSql,
                                               const KSTCHAR_T* Attributes, DBCLEN cAttributes) {
    if (location == nullptr) {
        return nullptr;
    }
    const std::string_view sql = Text(Sql, cSql);
    // For "SELECT 1" with two blanks after it, the last other character is at 7 and 8 characters
    // are kept. If there are only blanks, the search gives npos, which wraps to 0 when 1 is added,
    // and the text is empty. Tabs and line ends are not trimmed.
    std::string text(sql.substr(0, sql.find_last_not_of(' ') + 1));
    // `text` stays in place until the stream over it has been closed.
    KSHANDLE stream = ks_ststring_s(nullptr, text.data(), text.size());
    if (stream == nullptr) {
        DBCRegisterMsgS(queue, "HY001", 0, DBC_ERROR, "Memory allocation error");
        return nullptr;
    }
    const std::string attribute_text(Text(Attributes, cAttributes));
    const std::shared_ptr<engine::EngineSession>& session = location->session().engine;
    SQLSTATEMENT_S* statement =
        SQLCreateStatementS(queue, session->catalog(), stream, attribute_text.c_str(),
                            static_cast<DBCLEN>(attribute_text.size()));
    // Closed before the result is looked at, so success and failure both release it.
    ks_stclose_s(stream);
    // A statement can come back with an error in the queue as well. No record owns it yet, so it
    // is destroyed here.
    if (statement == nullptr || DBCGetMsgCodeS(queue) < 0) {
        SQLDestroyStatementS(queue, statement);
        return nullptr;
    }
    // The record takes its own share of the session, which keeps the catalog open for a statement
    // that outlives its location.
    auto prepared = std::make_unique<STATEMENTDATA>(session, statement);
    DescribeStatementParams(*prepared);
    return prepared;
}

DBCRETURN BNSetStatementAttrsLocalS(DBCHANDLE queue, STATEMENTDATA* statement,
                                    const KSTCHAR_T* Attributes, DBCLEN cAttributes) {
    if (statement == nullptr) {
        return DBC_INVALID_HANDLE;
    }
    const std::string text(Text(Attributes, cAttributes));
    return SQLSetStatementAttrsS(queue, statement->statement, text.c_str(),
                                 static_cast<DBCLEN>(text.size()));
}

int BNNumParamsLocalS(DBCHANDLE, STATEMENTDATA* statement) {
    return statement != nullptr ? statement->statement->params : 0;
}

BNPARAM_S* BNGetParamLocalS(DBCHANDLE, STATEMENTDATA* statement, int param) {
    // Number 0 is refused, though it has a slot. A number in range can still give null, where the
    // engine has no such parameter. The description belongs to the statement and goes away with
    // it.
    if (statement == nullptr || param < 1 || param > statement->statement->params ||
        static_cast<std::size_t>(param) >= statement->params.size()) {
        return nullptr;
    }
    return statement->params[static_cast<std::size_t>(param)].get();
}

DBCRETURN BNPutParamsLocalS(DBCHANDLE queue, STATEMENTDATA* statement, int count,
                            PDBCVALUE* values) {
    if (statement == nullptr) {
        return DBC_INVALID_HANDLE;
    }
    const SQLSTATEMENT_S& prepared = *statement->statement;
    // `values` is read from index 1, as parameters are numbered. With five values for three
    // parameters the last two are ignored; with fewer values than parameters the rest keep what
    // they had.
    for (int number = 1; number <= count && number <= prepared.params; ++number) {
        auto* param = static_cast<SQLPARAM*>(ks_tbget(prepared.paramtable, number));
        if (param != nullptr) {
            // Stores the pointer and not a copy of the value, so the caller's values must stay in
            // place until the statement has been executed.
            param->value = values[number];
        }
    }
    return DBCGetMsgCodeS(queue);
}

DBCRETURN BNFreeStatementHandleLocalS(DBCHANDLE queue, STATEMENTDATA* statement) {
    if (statement == nullptr) {
        return DBC_INVALID_HANDLE;
    }
    // The result is closed first, while the statement it came from still exists.
    BNCloseResultLocalS(queue, statement);
    if (statement->statement != nullptr) {
        SQLDestroyStatementS(queue, statement->statement);
        // Keeps a second call, or the destructor, from destroying it again. The record itself
        // stays with its owner.
        statement->statement = nullptr;
    }
    return DBCGetMsgCodeS(queue);
}

namespace engine {

EngineStatement::~EngineStatement() {
    // Catches a statement dropped without having been freed. Its messages have no reader and go
    // with the scratch queue.
    if (unit != nullptr || statement != nullptr) {
        DBCHANDLE scratch = DBCCreateMsgQueueS(nullptr);
        BNFreeStatementHandleLocalS(scratch, this);
        DBCDestroyMsgQueueS(scratch);
    }
}

void EngineStatement::Cancel() {
    SQLCancelStatementS(statement);
}

}  // namespace engine
}  // namespace ks::brisant::inprocess
