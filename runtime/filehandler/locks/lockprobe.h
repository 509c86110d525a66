// The lock test answered for many records at once, each answer trusted for
// a short time only. On PostgreSQL no row of a table is locked while no
// other session holds a row-level lock mode on the table (pg_locks): then
// every record is free. Else, for records read in key order, one statement
// takes the row locks of the next rows in the read's order, skipping those
// another program holds, and gives them back at once (its connection
// commits every statement; PostgreSQL and MariaDB/MySQL: FOR UPDATE SKIP
// LOCKED): a record among the rows it took was free. Any other record is
// tested alone.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_set>

#include "lib/dbc/messages/types.h"
#include "runtime/filehandler/sql/sqltext.h"
#include "runtime/filehandler/tables/table.h"

namespace ks::fh {

// The bytes of the record's row-key fields, one after the other: equal for
// the records of one row.
std::string RowIdentity(const FHFILE& file, const KSBYTE_T* record);

class LockProbe {
  public:
    // How long an answer counts: the table's, or a block's.
    static constexpr std::chrono::milliseconds kLifetime{100};
    // Rows of the first block of a read and the most of one block.
    static constexpr std::size_t kFirstBlock = 16;
    static constexpr std::size_t kLargestBlock = 1024;

    // True when the record's row was free within the last `kLifetime`: the
    // table held no row locks, or the row was in a block. Else asks anew:
    // the table, then, when the file is read in key order, a block from the
    // record on. `hdbc` commits every statement; the statements go into
    // `statements`.
    bool Free(FHFILE& file, SQLHDBC hdbc, StatementStore& statements, const KSBYTE_T* record);

  private:
    // True when no other session holds a row lock on the table (PostgreSQL).
    bool TableUnlocked(FHFILE& file, SQLHDBC hdbc, StatementStore& statements);
    void Probe(FHFILE& file, SQLHDBC hdbc, StatementStore& statements, const KSBYTE_T* record,
               bool forward);

    std::unordered_set<std::string> free_;
    std::chrono::steady_clock::time_point taken_{};
    std::size_t block_ = kFirstBlock;
    bool whole_table_ = false;    // no row of the table was locked
    bool refused_ = false;        // the DBMS does not know the clause
    bool table_refused_ = false;  // nor the table's locks
};

}  // namespace ks::fh
