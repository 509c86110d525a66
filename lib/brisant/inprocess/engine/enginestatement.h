// Statements of an in-process location: a request prepared by the SQL
// engine on the location's catalog, executed in its session into an
// execution unit whose results are described, fetched and scrolled here.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "lib/brisant/implementation.h"
#include "lib/brisant/inprocess/engine/enginesession.h"
#include "lib/brisant/records.h"

struct SQLSTATEMENT_S;
struct SQLEXECUNIT_S;
struct SQLRESULT_S;

namespace ks::brisant::inprocess::engine {

// The record of a statement: the in-process entries (localentries.h) work
// on its fields, and the client reaches them through its methods.
class EngineStatement final : public Statement {
  public:
    EngineStatement(std::shared_ptr<EngineSession> engine_session, SQLSTATEMENT_S* prepared)
        : session(std::move(engine_session)), statement(prepared) {}
    ~EngineStatement() override;
    EngineStatement(const EngineStatement&) = delete;
    EngineStatement& operator=(const EngineStatement&) = delete;

    DBCRETURN SetAttributes(DBCHANDLE queue, std::string_view attributes) override;
    DBCRETURN Execute(DBCHANDLE queue) override;
    DBCRETURN NextResult(DBCHANDLE queue) override;
    std::int32_t RowCount(DBCHANDLE queue) override;
    DBCRETURN CloseResult(DBCHANDLE queue) override;
    int UpdatableResult(DBCHANDLE queue) override;
    int NumResultCols(DBCHANDLE queue) override;
    BNCOLUMN_S* DescribeCol(DBCHANDLE queue, int column) override;
    int NumParams(DBCHANDLE queue) override;
    BNPARAM_S* GetParam(DBCHANDLE queue, int param) override;
    DBCRETURN PutParams(DBCHANDLE queue, int count, PDBCVALUE* values) override;
    DBCRETURN SetCursorPosition(DBCHANDLE queue, std::int32_t position) override;
    std::int32_t GetCursorPosition(DBCHANDLE queue) override;
    BNRESULTROW_S* Fetch(DBCHANDLE queue) override;
    void Cancel() override;
    DBCRETURN Free(DBCHANDLE queue) override;

    std::shared_ptr<EngineSession> session;
    SQLSTATEMENT_S* statement;
    SQLEXECUNIT_S* unit = nullptr;
    SQLRESULT_S* result = nullptr;
    // By parameter number; null where the engine has no parameter.
    std::vector<std::unique_ptr<BNPARAM_S>> params;
    // The row handed out by every fetch: pointers into the result table.
    std::vector<PDBCVALUE> row_values;
    BNRESULTROW_S row{};
};

}  // namespace ks::brisant::inprocess::engine
