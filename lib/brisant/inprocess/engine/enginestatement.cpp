// In-process statements: preparing a request, its parameters and
// attributes, and freeing it.
#include <algorithm>
#include <string>

#include "lib/base/containers/stream.h"
#include "lib/base/containers/table.h"
#include "lib/brisant/inprocess/engine/enginestatement.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/compiler/parameter.h"
#include "lib/sql/sqlexecute.h"

namespace ks::brisant::inprocess::engine {

EngineStatement::EngineStatement(std::shared_ptr<EngineSession> session, SQLSTATEMENT_S* statement)
    : session_(std::move(session)), statement_(statement) {}

std::unique_ptr<Statement> EngineStatement::Prepare(DBCHANDLE queue,
                                                    std::shared_ptr<EngineSession> session,
                                                    std::string_view sql,
                                                    std::string_view attributes) {
    std::string text(sql.substr(0, sql.find_last_not_of(' ') + 1));
    KSHANDLE stream = ks_ststring_s(nullptr, text.data(), text.size());
    if (stream == nullptr) {
        DBCRegisterMsgS(queue, "HY001", 0, DBC_ERROR, "Memory allocation error");
        return nullptr;
    }
    const std::string attribute_text(attributes);
    SQLSTATEMENT_S* statement =
        SQLCreateStatementS(queue, session->catalog(), stream, attribute_text.c_str(),
                            static_cast<DBCLEN>(attribute_text.size()));
    ks_stclose_s(stream);
    if (statement == nullptr || DBCGetMsgCodeS(queue) < 0) {
        SQLDestroyStatementS(queue, statement);
        return nullptr;
    }
    std::unique_ptr<EngineStatement> prepared(new EngineStatement(std::move(session), statement));
    prepared->DescribeParams();
    return prepared;
}

void EngineStatement::DescribeParams() {
    params_.resize(static_cast<std::size_t>(std::max(statement_->params, 0)) + 1);
    for (int number = 1; number <= statement_->params; ++number) {
        const auto* param = static_cast<const SQLPARAM*>(ks_tbget(statement_->paramtable, number));
        if (param != nullptr) {
            const SQL_TYPE_DESC& type = param->type;
            params_[static_cast<std::size_t>(number)] = std::make_unique<BNPARAM_S>(
                BNPARAM_S{type.sqltype, type.length, type.precision, type.scale, type.nullable});
        }
    }
}

EngineStatement::~EngineStatement() {
    if (unit_ != nullptr || statement_ != nullptr) {
        DBCHANDLE scratch = DBCCreateMsgQueueS(nullptr);
        Free(scratch);
        DBCDestroyMsgQueueS(scratch);
    }
}

DBCRETURN EngineStatement::SetAttributes(DBCHANDLE queue, std::string_view attributes) {
    const std::string text(attributes);
    return SQLSetStatementAttrsS(queue, statement_, text.c_str(), static_cast<DBCLEN>(text.size()));
}

int EngineStatement::NumParams(DBCHANDLE) {
    return statement_->params;
}

BNPARAM_S* EngineStatement::GetParam(DBCHANDLE, int param) {
    if (param < 1 || param > statement_->params ||
        static_cast<std::size_t>(param) >= params_.size()) {
        return nullptr;
    }
    return params_[static_cast<std::size_t>(param)].get();
}

DBCRETURN EngineStatement::PutParams(DBCHANDLE queue, int count, PDBCVALUE* values) {
    for (int number = 1; number <= count && number <= statement_->params; ++number) {
        auto* param = static_cast<SQLPARAM*>(ks_tbget(statement_->paramtable, number));
        if (param != nullptr) {
            param->value = values[number];
        }
    }
    return DBCGetMsgCodeS(queue);
}

void EngineStatement::Cancel() {
    SQLCancelStatementS(statement_);
}

DBCRETURN EngineStatement::Free(DBCHANDLE queue) {
    CloseResult(queue);
    if (statement_ != nullptr) {
        SQLDestroyStatementS(queue, statement_);
        statement_ = nullptr;
    }
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::brisant::inprocess::engine
