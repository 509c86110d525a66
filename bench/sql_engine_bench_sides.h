// The sides of the engine benchmark: the engine in process over temporary
// files, GnuCOBOL indexed files or D-ISAM files, and SQLite over an in-memory or a file
// database. Each side runs one statement text to its last row.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/sqlshell/outcome.h"

struct sqlite3;

namespace ks::sqlshell {
class LocalEngine;
}

namespace ks::bench {

// What one statement gave: the rows of a query, or the rows a change touched.
// The rows are fetched as they come and not kept; `digest` sums a hash of
// each row, numbers to a millionth, so both sides' answers compare in any
// row order.
struct StatementRun {
    bool ok = false;
    long rows = 0;
    std::uint64_t digest = 0;
    long reads = -1;    // records the engine's table layer read; -1 on SQLite
    std::string error;  // the first message of a failure
};

class Side {
  public:
    virtual ~Side() = default;
    virtual const std::string& name() const = 0;
    virtual StatementRun Run(std::string_view sql) = 0;
    // The statements from here to Commit run in one transaction; false on an error.
    virtual bool Begin() = 0;
    virtual bool Commit() = 0;
    // A new connection in place of this one: nothing this one held stays open.
    virtual bool Reconnect() = 0;
};

// The engine over a new private catalog whose tables are of `file_type`
// ("temp", "mf" or "isam").
class EngineSide : public Side {
  public:
    explicit EngineSide(const std::string& file_type);
    ~EngineSide() override;
    // Empty when the catalog opened, else why not.
    const std::string& failure() const { return failure_; }
    const std::string& name() const override { return name_; }
    StatementRun Run(std::string_view sql) override;
    bool Begin() override;
    bool Commit() override;
    bool Reconnect() override;
    // The rows of a query as the shell gives them.
    sqlshell::Outcome Query(std::string_view sql);

  private:
    std::string name_;
    std::unique_ptr<sqlshell::LocalEngine> engine_;
    std::string failure_;
};

// SQLite over ":memory:" or over a new file `path`, synchronous writes off
// while the tables are loaded. The engine does not sync its temporary files;
// GnuCOBOL's handler syncs each B-tree of a file when it closes it, which
// every statement changing a GnuCOBOL file with autocommit on does, so the
// file peer is switched to SQLite's own default (each commit synced) before
// the queries: both sides then make each change durable.
class SqliteSide : public Side {
  public:
    explicit SqliteSide(const std::string& path);
    ~SqliteSide() override;
    SqliteSide(const SqliteSide&) = delete;
    SqliteSide& operator=(const SqliteSide&) = delete;
    const std::string& failure() const { return failure_; }
    const std::string& name() const override { return name_; }
    StatementRun Run(std::string_view sql) override;
    bool Begin() override;
    bool Commit() override;
    bool Reconnect() override;
    // Each commit from now on is synced to the disk; false on an error.
    bool SyncCommits();
    // Inserts `rows` into `table`, binding each value as its text (the
    // column's affinity makes numbers of them again); false on an error.
    bool Insert(std::string_view table, const std::vector<sqlshell::Row>& rows);

  private:
    std::string name_;
    std::string path_;
    sqlite3* db_ = nullptr;
    bool synced_ = false;
    std::string failure_;
};

}  // namespace ks::bench
