// The access patterns every record family is built on: a select with a row
// callback, the select of one record, a write, a cascade of statements and
// a count. Values come from and go to fixed-size records, by the offsets of
// their fields; every statement runs in a queue of its own and is judged by
// its own result, its messages joining the caller's queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "generator/repository/tlmdb.h"

namespace ks::repository {

// A field of a record: text of `size` bytes (terminator included) or, with
// size 0, a 32-bit integer. Text of a NOT NULL column (`nullable` false)
// is bound as one blank when empty.
struct Field {
    std::size_t offset;
    std::int32_t size;
    bool nullable;
};

constexpr Field KeyText(std::size_t offset, std::int32_t size) {
    return {offset, size, false};
}
constexpr Field Text(std::size_t offset, std::int32_t size) {
    return {offset, size, true};
}
constexpr Field Integer(std::size_t offset) {
    return {offset, 0, true};
}

using Fields = std::span<const Field>;

// What a select with a row callback leaves in the queue after a complete
// run (every row passed to the callback): no no-data code, as the selects
// do, or the 100 of its last fetch.
enum class AtEnd { kClear, kNoData };

// Runs `sql` with `parameters` taken from `key`, and calls `proc` with each
// row laid out in a record of `record_size` bytes: cleared, then the
// `carried` fields of `key` copied in, then the `columns` fetched. Stops
// when `proc` returns 0. Nothing is done without a `proc`, or without a
// `key` where there are parameters. The caller's queue's code, its no-data
// code cleared (also one an earlier call left) unless `at_end` asks for
// 100 and the run was complete.
DBCRETURN SelectRows(DBCHANDLE hMsgQueue, PDBSCONNECTION_S connection, const char* sql,
                     const void* key, Fields parameters, Fields carried, Fields columns,
                     std::size_t record_size, TLMDBROWPROC proc, void* user,
                     AtEnd at_end = AtEnd::kClear);

// Fetches the first row of `sql` into the `columns` of `record` (of
// `record_size` bytes); without a row the record stays as it was. Whether a
// row came, judged by this statement alone.
bool FetchOne(DBCHANDLE hMsgQueue, PDBSCONNECTION_S connection, const char* sql, void* record,
              std::size_t record_size, Fields parameters, Fields columns);

// FetchOne as the single-record selects do it: 100 registered without a
// row. The caller's queue's code.
DBCRETURN SelectOne(DBCHANDLE hMsgQueue, PDBSCONNECTION_S connection, const char* sql, void* record,
                    std::size_t record_size, Fields parameters, Fields columns);

// Runs each of `sqls` in order with the same `parameters` from `record`;
// a statement that touches no row is no failure. Nothing is done without a
// record.
DBCRETURN Write(DBCHANDLE hMsgQueue, PDBSCONNECTION_S connection,
                std::initializer_list<const char*> sqls, const void* record, Fields parameters);

// Runs each of `sqls` in order on one statement with the same `parameters`
// from `record`, as one transaction where the database has them: the first
// statement that fails ends the run and what the ones before it did is
// rolled back. A statement that touches no row is no failure. Whether all
// ran and were committed, judged by this run alone.
bool WriteAll(DBCHANDLE hMsgQueue, PDBSCONNECTION_S connection, std::span<const std::string> sqls,
              const void* record, Fields parameters);

// A statement of one record's write, with the fields of its markers.
struct Statement {
    const char* sql;
    Fields parameters;
};

inline DBCRETURN Write(DBCHANDLE hMsgQueue, PDBSCONNECTION_S connection, const Statement& statement,
                       const void* record) {
    return Write(hMsgQueue, connection, {statement.sql}, record, statement.parameters);
}

// A select below a parent record: its text, the parent's fields bound to
// its markers and carried into each row, the row's fetched fields.
struct RowQuery {
    const char* sql;
    Fields parameters;
    Fields columns;
    std::size_t record_size;
};

inline DBCRETURN SelectRows(DBCHANDLE hMsgQueue, PDBSCONNECTION_S connection, const RowQuery& query,
                            const void* key, TLMDBROWPROC proc, void* user) {
    return SelectRows(hMsgQueue, connection, query.sql, key, query.parameters, query.parameters,
                      query.columns, query.record_size, proc, user);
}

// The single integer `sql` gives with `parameters` taken from `key` (a
// record of `key_size` bytes); 0 when it gives none or NULL.
std::int32_t FetchInteger(DBCHANDLE hMsgQueue, PDBSCONNECTION_S connection, const char* sql,
                          const void* key, std::size_t key_size, Fields parameters);

// The single integer `sql` gives; 0 when it gives none.
std::int32_t Count(DBCHANDLE hMsgQueue, PDBSCONNECTION_S connection, const char* sql);

}  // namespace ks::repository
