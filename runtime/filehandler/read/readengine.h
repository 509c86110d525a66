// Reads and START of an open table: SELECT statements with key conditions
// and ORDER BY on the data connection, the fetched rows converted into the
// record area and kept in a row cache, so that a program steps back and
// forth without a new query. A key of several columns is positioned with a
// relation per column, changed step by step when a query runs dry.
// Results: kResultOk, kResultFailed, kResultOdbcFailed, kResultLockConflict,
// kResultNoRow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "lib/dbc/messages/types.h"
#include "runtime/filehandler/cursor/cursor.h"
#include "runtime/filehandler/sql/sqltext.h"
#include "runtime/filehandler/tables/table.h"
#include "runtime/filehandler/tables/tablecodes.h"

namespace ks::fh {

// START only, beyond the relations of a key part (cursor.h): before the
// first and after the last record of the key.
inline constexpr int kStartFirst = 8;
inline constexpr int kStartLast = 9;

// Rows a query in key order brings at most: a longer range is read in
// pieces, each query going on from the key of the last row before it, so
// that neither the driver nor the row cache holds more than this many rows.
// Only for keys whose columns are unique together and never NULL, on
// databases that take LIMIT; other keys read their range in one query.
// (tests/filehandler/programs/longranges.cbl crosses pieces in ranges of
// 1,300 rows.)
inline constexpr std::size_t kQueryRowLimit = 1024;

TableResult ReadTable(DBCHANDLE queue, FHFILE& file, int key, ReadType type, KSBYTE_T* record);
TableResult StartTable(DBCHANDLE queue, FHFILE& file, int key, int length, int relation,
                       KSBYTE_T* record);

// The fields the rows of key `key` (from 1) come in order of: the key's
// columns, for a key with duplicates followed by the other row-key columns.
std::vector<std::uint16_t> OrderFields(const FHFILE& file, int key);

}  // namespace ks::fh
