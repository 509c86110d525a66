// What an open table keeps for its reads and changes (FHCURSOR): the
// statements on the data and the lock connection, the parts of each key
// with their relations, the row cache and rowset of the open query. Made on
// the first read or change of the table, freed with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib/dbc/messages/types.h"
#include "lib/odbc/odbcapi.h"
#include "runtime/filehandler/conversion/valueslot.h"
#include "runtime/filehandler/cursor/rowcache.h"
#include "runtime/filehandler/cursor/rowset.h"
#include "runtime/filehandler/sql/sqltext.h"
#include "runtime/filehandler/tables/table.h"
#include "runtime/filehandler/tables/tablecodes.h"

namespace ks::fh {

// Relations of a key part (and of START, with readengine.h's two of its own).
inline constexpr int kRelUnused = 0;
inline constexpr int kRelEqual = 1;
inline constexpr int kRelNotGreater = 2;
inline constexpr int kRelLess = 3;
inline constexpr int kRelNotLess = 4;
inline constexpr int kRelGreater = 5;
inline constexpr int kRelIsNull = 6;
// Past the NULLs of a part, where they come before the values.
inline constexpr int kRelIsNotNull = 7;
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

}  // namespace ks::fh
