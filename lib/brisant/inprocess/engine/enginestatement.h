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

class EngineStatement final : public Statement {
  public:
    // The request `sql` (trailing blanks are not part of it) prepared with
    // the statement attributes; null with the reason in the queue.
    static std::unique_ptr<Statement> Prepare(DBCHANDLE queue,
                                              std::shared_ptr<EngineSession> session,
                                              std::string_view sql, std::string_view attributes);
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

  private:
    EngineStatement(std::shared_ptr<EngineSession> session, SQLSTATEMENT_S* statement);
    // The parameter descriptions of the prepared statement.
    void DescribeParams();
    // The column array and the row of the current result.
    void Refresh();
    // True, with "24000", when there is no execution to fetch from.
    bool RefuseWithoutCursor(DBCHANDLE queue) const;

    std::shared_ptr<EngineSession> session_;
    SQLSTATEMENT_S* statement_;
    SQLEXECUNIT_S* unit_ = nullptr;
    SQLRESULT_S* result_ = nullptr;
    // By parameter number; null where the engine has no parameter.
    std::vector<std::unique_ptr<BNPARAM_S>> params_;
    // The row handed out by every fetch: pointers into the result table.
    std::vector<PDBCVALUE> row_values_;
    BNRESULTROW_S row_{};
};

}  // namespace ks::brisant::inprocess::engine
