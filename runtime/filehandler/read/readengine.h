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
#include "runtime/filehandler/read/rowcache.h"
#include "runtime/filehandler/read/rowset.h"
#include "runtime/filehandler/sql/sqltext.h"
#include "runtime/filehandler/tables/table.h"
#include "runtime/filehandler/tables/tablecodes.h"

namespace ks::fh {

// Relations of a key part (and of START).
inline constexpr int kRelUnused = 0;
inline constexpr int kRelEqual = 1;
inline constexpr int kRelNotGreater = 2;
inline constexpr int kRelLess = 3;
inline constexpr int kRelNotLess = 4;
inline constexpr int kRelGreater = 5;
inline constexpr int kRelIsNull = 6;
// Past the NULLs of a part, where they come before the values.
inline constexpr int kRelIsNotNull = 7;
// START only: before the first and after the last record of the key.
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

// The room of the rows one fetch of a query in key order brings (rowset.h).
inline constexpr std::size_t kRowSetBytes = 32 * 1024;

struct FHKEYPART {
    std::uint16_t field = 0;
    int relation = kRelUnused;
    FHVALUE value;
};

// What a table keeps for reads and changes; freed with the table.
struct FHCURSOR {
    StatementStore selects;                    // on the data connection
    SQLHSTMT open = SQL_NULL_HSTMT;            // the query being read
    StatementStore changes;                    // on the lock connection
    SQLHSTMT insert = SQL_NULL_HSTMT;          // the WRITE's INSERT, kept in `changes`
    std::vector<std::vector<FHKEYPART>> keys;  // per key, its parts
    std::vector<KSBYTE_T> last_row;            // the record area of the last row returned
    std::vector<std::uint16_t> selected;       // fields in result column order
    FHROWCACHE cache;
    FHROWSET rows;  // of the open query when it reads in key order
    bool positioned = false;
    ReadType state = kReadNone;  // the last read
    int key = -1;
    bool reversed = false;
    int start_relation = 0;
    long lock_wait = -1;  // MySQL: the session's lock wait in seconds, -1 unknown
    // Where the data connection sorts NULL (SQL_NULL_COLLATION).
    SQLUSMALLINT null_collation = SQL_NC_HIGH;
    // The statement of the last query run, its columns bound, with the key,
    // relations and direction it was made for: run again while they stay.
    SQLHSTMT query = SQL_NULL_HSTMT;
    int query_key = -1;
    int query_direction = 0;
    std::vector<int> query_relations;
    bool query_limited = false;  // the query carries the row limit
    bool query_rowset = false;   // its columns are bound into `rows`
    // The open query's rows fetched, whether it carries the row limit, and
    // the key of its last row when it brought the limit's number.
    std::size_t fetched = 0;
    bool limited = false;
    bool rowset = false;
    std::vector<FHVALUE> limit_key;
};

// The table's cursor, made on first use; null when the binding fails.
FHCURSOR* TableCursor(DBCHANDLE queue, FHFILE& file);
// Empties the row cache and closes the open query.
void ResetCursor(FHFILE& file);

TableResult ReadTable(DBCHANDLE queue, FHFILE& file, int key, ReadType type, KSBYTE_T* record);
TableResult StartTable(DBCHANDLE queue, FHFILE& file, int key, int length, int relation,
                       KSBYTE_T* record);

// The fields the rows of key `key` (from 1) come in order of: the key's
// columns, for a key with duplicates followed by the other row-key columns.
std::vector<std::uint16_t> OrderFields(const FHFILE& file, int key);

// Converts the fields of `fields` (NULL content gives NULL) into `values`;
// false on failure.
bool FieldValues(const FHFILE& file, std::span<const std::uint16_t> fields, const KSBYTE_T* record,
                 std::vector<FHVALUE>& values);
// Converts the row-key fields of `record` into `values`; false on failure.
bool RowKeyValues(FHFILE& file, const KSBYTE_T* record, std::vector<FHVALUE>& values);

}  // namespace ks::fh
