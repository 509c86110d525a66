// The lock test answered for many records at once, each answer trusted for a short time only.
#include "runtime/filehandler/locks/lockprobe.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "runtime/filehandler/connection/dialect.h"
#include "runtime/filehandler/conversion/convert.h"
#include "runtime/filehandler/conversion/fieldvalues.h"
#include "runtime/filehandler/cursor/cursor.h"
#include "runtime/filehandler/read/readengine.h"
#include "runtime/filehandler/settings/environment.h"

namespace ks::fh {

// Tells whether a record's row is free of other sessions' locks, from remembered answers where it
// can. Free looks at the kept answers first, then asks for the whole table through TableUnlocked,
// and last lets Probe fill free_ with a block of rows. RowIdentity makes the entries of that set,
// so the caller's record and the rows Probe builds must have the same field layout. A false result
// means only that the row is not known to be free.
std::string RowIdentity(const FHFILE& file, const KSBYTE_T* record) {
    std::string identity;
    for (std::uint16_t column : file.row_key) {
        const FHFIELD& field = file.fields[column];
        identity.append(reinterpret_cast<const char*>(record) + field.offset, field.length);
    }
    return identity;
}

bool LockProbe::Free(FHFILE& file, SQLHDBC hdbc, StatementStore& statements,
                     const KSBYTE_T* record) {
    auto now = std::chrono::steady_clock::now();
    bool fresh = now - taken_ < kLifetime;
    if (fresh && (whole_table_ || free_.contains(RowIdentity(file, record)))) {
        return true;
    }
    // A reader that used up its block while it was fresh gets a larger one.
    block_ = fresh ? std::min(block_ * 2, kLargestBlock) : kFirstBlock;
    free_.clear();
    // The lifetime counts from before the queries below, so a slow query shortens the use of its
    // answer and never lengthens it.
    taken_ = now;
    whole_table_ = TableUnlocked(file, hdbc, statements);
    if (whole_table_) {
        return true;
    }
    const FHCURSOR* cursor = file.cursor.get();
    // A block needs a direction and a key to follow, so only a cursor in a next or previous read
    // on a positive key gets one. Once refused_ is set, this object tries no further block.
    if (refused_ || !SkipsLockedRows(file.dbms_kind) || cursor == nullptr || cursor->key <= 0 ||
        (cursor->state != kReadNext && cursor->state != kReadPrevious)) {
        return false;
    }
    Probe(file, hdbc, statements, record, cursor->state == kReadNext);
    // A row that another session holds was skipped and is missing from the set.
    return free_.contains(RowIdentity(file, record));
}

bool LockProbe::TableUnlocked(FHFILE& file, SQLHDBC hdbc, StatementStore& statements) {
    if (table_refused_ || file.dbms_kind != DbmsKind::kPostgreSql) {
        return false;
    }
    // A row lock or change holds one of these modes on its table until its
    // transaction ends.
    SQLHSTMT statement = statements.Get(
        *file.env, hdbc,
        "SELECT COUNT(*) FROM pg_locks WHERE locktype = 'relation' AND relation = CAST(? AS "
        "regclass) AND mode IN ('RowShareLock', 'RowExclusiveLock') AND pid <> pg_backend_pid()");
    std::string table = TableReference(file);
    // ODBC reads the bound text and length only at SQLExecute, so both must live until then; being
    // locals, they are bound anew on each call.
    SQLLEN length = static_cast<SQLLEN>(table.size());
    std::int64_t holders = 0;
    bool done =
        statement != SQL_NULL_HSTMT &&
        SQL_SUCCEEDED(SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                       table.size(), 0, table.data(), length, &length)) &&
        SQL_SUCCEEDED(SQLExecute(statement)) && SQL_SUCCEEDED(SQLFetch(statement)) &&
        SQL_SUCCEEDED(SQLGetData(statement, 1, SQL_C_SBIGINT, &holders, 0, nullptr));
    if (statement != SQL_NULL_HSTMT) {
        SQLFreeStmt(statement, SQL_CLOSE);
    }
    // One failed step stops the table question for the life of this object, and the failure itself
    // counts as not unlocked.
    table_refused_ = !done;
    return done && holders == 0;
}

void LockProbe::Probe(FHFILE& file, SQLHDBC hdbc, StatementStore& statements,
                      const KSBYTE_T* record, bool forward) {
    // From the record on in the read's order: the first column by itself,
    // which an index serves, then all of them as a row value.
    std::vector<std::uint16_t> order = OrderFields(file, file.cursor->key);
    std::vector<FHVALUE> values;
    if (!FieldValues(file, order, record, values) ||
        std::any_of(values.begin(), values.end(), [](const FHVALUE& v) { return v.is_null(); })) {
        return;  // a NULL is in no order a comparison finds
    }
    // A backward read turns both the comparison and the sort, so the block still starts at the
    // record and runs the way the read goes.
    const char* from_here = forward ? " >= " : " <= ";
    std::string columns;
    std::string markers;
    std::string ordering;
    for (size_t i = 0; i < order.size(); ++i) {
        const FHFIELD& field = file.fields[order[i]];
        columns += (i == 0 ? "" : ", ") + ColumnReference(file, field);
        markers += i == 0 ? "?" : ", ?";
        ordering += (i == 0 ? " ORDER BY " : ", ") + QuotedName(file, field.column) +
                    (forward ? " ASC" : " DESC");
    }
    std::string text = "SELECT ";
    for (size_t i = 0; i < file.row_key.size(); ++i) {
        text += (i == 0 ? "" : ", ") + ColumnReference(file, file.fields[file.row_key[i]]);
    }
    text += " FROM " + TableReference(file) + " WHERE " +
            ColumnReference(file, file.fields[order[0]]) + from_here + "?";
    // With order columns a and b, a forward read gives a >= ? AND (a, b) >= (?, ?), sorted by a
    // ASC, b ASC. With a single column the row value would only repeat the first condition.
    if (order.size() > 1) {
        text += " AND (" + columns + ")" + from_here + "(" + markers + ")";
    }
    text += ordering + " LIMIT " + std::to_string(block_) + " FOR UPDATE SKIP LOCKED";
    SQLHSTMT statement = statements.Get(*file.env, hdbc, text);
    if (statement == SQL_NULL_HSTMT) {
        refused_ = true;
        return;
    }
    BindValue(statement, 1, file.fields[order[0]], values[0]);
    // Marker 1 belongs to the condition on the first column alone, so the row value starts at
    // marker 2: for two columns values[0] goes to 1 and 2, values[1] to 3.
    for (size_t i = 0; order.size() > 1 && i < order.size(); ++i) {
        BindValue(statement, static_cast<SQLUSMALLINT>(i + 2), file.fields[order[i]], values[i]);
    }
    // The row key's values come into slots of their own, the read's stay.
    std::vector<FHFIELD> fields;
    for (std::uint16_t column : file.row_key) {
        FHFIELD& field = fields.emplace_back(file.fields[column]);
        field.value = FHVALUE{};
        field.value.c_type = field.c_type;
        if (!AllocateValueBuffer(file, field, field.value)) {
            return;
        }
    }
    // Binding waits for a loop of its own, because a growing vector may move its elements and the
    // driver keeps the address of each indicator.
    for (size_t i = 0; i < fields.size(); ++i) {
        FHVALUE& value = fields[i].value;
        SQLBindCol(statement, static_cast<SQLUSMALLINT>(i + 1), value.c_type, value.data(),
                   value.buffer_length, &value.indicator);
    }
    if (!SQL_SUCCEEDED(SQLExecute(statement))) {
        refused_ = true;
        SQLFreeStmt(statement, SQL_CLOSE);
        // The column bindings point into the local fields, so they must be gone before this call
        // returns.
        SQLFreeStmt(statement, SQL_UNBIND);
        return;
    }
    // One buffer serves all rows: RowIdentity reads just the row-key fields, and these are
    // overwritten by each row that converts.
    std::vector<KSBYTE_T> row(file.record_length);
    while (SQL_SUCCEEDED(SQLFetch(statement))) {
        bool converted = true;
        for (const FHFIELD& field : fields) {
            converted = converted && ColumnToField(file, field, row).ok();
        }
        // A row that does not convert is left out, so its record merely counts as not known to be
        // free.
        if (converted) {
            free_.insert(RowIdentity(file, row.data()));
        }
    }
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeStmt(statement, SQL_UNBIND);
}

}  // namespace ks::fh
