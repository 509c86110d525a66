// WRITE, REWRITE and DELETE of an open table: INSERT, UPDATE and DELETE on the lock connection.
#include "runtime/filehandler/write/rowwrite.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "lib/dbc/messages/msgqueue.h"
#include "runtime/filehandler/connection/connection.h"
#include "runtime/filehandler/connection/dialect.h"
#include "runtime/filehandler/conversion/columnfit.h"
#include "runtime/filehandler/conversion/convert.h"
#include "runtime/filehandler/conversion/fieldvalues.h"
#include "runtime/filehandler/cursor/cursor.h"
#include "runtime/filehandler/locks/lockprobe.h"
#include "runtime/filehandler/locks/recordlocks.h"
#include "runtime/filehandler/messages/errorlog.h"
#include "runtime/filehandler/settings/environment.h"

namespace ks::fh {

namespace {

// The written columns' values converted from the record; false on failure.
bool ConvertColumns(DBCHANDLE queue, FHFILE& file, const KSBYTE_T* record,
                    std::vector<FHVALUE>& values) {
    values.resize(file.fields.size());
    std::span<const KSBYTE_T> area(record, file.record_length);
    for (size_t i = 0; i < file.fields.size(); ++i) {
        if (!WritesColumn(file, i)) {
            continue;
        }
        FHFIELD field = file.fields[i];
        field.c_type = file.c_types[i];
        ConvertResult converted = FieldToValue(file, field, values[i], area, true);
        if (!converted.ok()) {
            ReportConversion(queue, converted);
            return false;
        }
        if (auto changed = ColumnChangesValue(file, field, values[i], area)) {
            DBCRegisterMsgS(queue, "22003", 0, DBC_ERROR, changed->c_str());
            return false;
        }
    }
    return true;
}

// Statements name at most this many columns of the table: a wider row is
// written in pieces, the first with the columns up to it, every further
// piece of the next columns an UPDATE of the row.
constexpr size_t kPieceColumns = 200;

// Field numbers [first, end) of a piece.
struct Piece {
    size_t first = 0;
    size_t end = 0;
};

std::vector<Piece> Pieces(const FHFILE& file) {
    std::vector<Piece> pieces;
    for (size_t first = 0; first == 0 || first < file.fields.size(); first += kPieceColumns) {
        pieces.push_back({first, std::min(first + kPieceColumns, file.fields.size())});
    }
    return pieces;
}

// Binds the values of the piece's written columns from parameter 1 on; the
// next free number.
SQLUSMALLINT BindColumns(FHFILE& file, SQLHSTMT statement, std::vector<FHVALUE>& values,
                         Piece piece) {
    SQLUSMALLINT number = 1;
    for (size_t i = piece.first; i < piece.end; ++i) {
        if (WritesColumn(file, i)) {
            BindValue(statement, number++, file.fields[i], values[i]);
        }
    }
    return number;
}

// " SET <column> = ?, ..." of the piece's written columns; empty for none.
std::string SetList(const FHFILE& file, Piece piece) {
    std::string text;
    for (size_t i = piece.first; i < piece.end; ++i) {
        if (WritesColumn(file, i)) {
            text += text.empty() ? " SET " : ", ";
            text += QuotedName(file, file.fields[i].column) + " = ?";
        }
    }
    return text;
}

// Ends the transaction of the one connection `hdbc`: SQL_COMMIT or SQL_ROLLBACK.
void EndTransactionOn(SQLHDBC hdbc, SQLSMALLINT completion) {
    SQLEndTran(SQL_HANDLE_DBC, hdbc, completion);
}

// Runs a prepared UPDATE or DELETE: kResultOk, kResultNoRow for no row,
// kResultLockConflict, kResultOdbcFailed. A change of rows is committed when
// `commit` says so; a failure is rolled back.
TableResult RunChange(FHFILE& file, SQLHDBC hdbc, SQLHSTMT statement, bool commit = true) {
    SQLRETURN rc = SQLExecute(statement);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        if (IsLockTimeout(file, SQL_HANDLE_STMT, statement)) {
            if (file.dbms_kind == DbmsKind::kPostgreSql) {
                // PostgreSQL refuses every further statement of the failed
                // transaction.
                EndTransactionOn(hdbc, SQL_ROLLBACK);
            }
            return kResultLockConflict;
        }
        PassOdbcDiagnostics(*file.env, SQL_HANDLE_STMT, statement);
        EndTransactionOn(hdbc, SQL_ROLLBACK);
        return kResultOdbcFailed;
    }
    SQLLEN rows = 0;
    if (!SQL_SUCCEEDED(SQLRowCount(statement, &rows))) {
        PassOdbcDiagnostics(*file.env, SQL_HANDLE_STMT, statement);
        return kResultOdbcFailed;
    }
    if (rows == 0) {
        return kResultNoRow;
    }
    if (commit) {
        EndTransactionOn(hdbc, SQL_COMMIT);
    }
    return kResultOk;
}

// "INSERT INTO <table> (<columns>) VALUES (?, ...)" of the piece's written
// columns.
std::string InsertText(const FHFILE& file, Piece piece) {
    std::string columns;
    std::string markers;
    for (size_t i = piece.first; i < piece.end; ++i) {
        if (WritesColumn(file, i)) {
            columns += (columns.empty() ? "" : ", ") + QuotedName(file, file.fields[i].column);
            markers += markers.empty() ? "?" : ", ?";
        }
    }
    return "INSERT INTO " + TableReference(file) + " (" + columns + ") VALUES (" + markers + ")";
}

// Where a change runs: the lock connection, or, for the record a lock of
// its own connection holds, that connection (the change would wait for the
// lock elsewhere), with the statements and the session's lock wait of it.
struct Change {
    FHCURSOR* cursor = nullptr;
    SQLHDBC hdbc = SQL_NULL_HDBC;
    StatementStore* statements = nullptr;
    long* session_wait = nullptr;
};

Change WhereChangeRuns(DBCHANDLE queue, FHFILE& file, FHLOCK* lock = nullptr) {
    FHCURSOR* cursor = TableCursor(queue, file);
    if (cursor == nullptr) {
        return {};
    }
    if (lock != nullptr && lock->locking && lock->own_connection && lock->holds) {
        return {cursor, lock->hdbc, &lock->statements, &lock->lock_wait};
    }
    return {cursor, LockConnection(file), &cursor->changes, &cursor->lock_wait};
}

// The value the database generated for the first AutoUnique field, into
// the record (MySQL and MariaDB: LAST_INSERT_ID(), SQLite:
// last_insert_rowid(), both 64 bits wide); failures leave the record as is.
void ReadGeneratedValue(FHFILE& file, FHCURSOR& cursor, SQLHDBC hdbc, KSBYTE_T* record) {
    const char* text = file.dbms_kind == DbmsKind::kMySql    ? "SELECT LAST_INSERT_ID()"
                       : file.dbms_kind == DbmsKind::kSqlite ? "SELECT last_insert_rowid()"
                                                             : nullptr;
    auto field = std::find_if(file.fields.begin(), file.fields.end(),
                              [](const FHFIELD& f) { return f.auto_unique; });
    if (text == nullptr || field == file.fields.end()) {
        return;
    }
    SQLHSTMT statement = cursor.changes.Get(*file.env, hdbc, text);
    std::int64_t value = 0;
    if (statement == SQL_NULL_HSTMT || !SQL_SUCCEEDED(SQLExecute(statement)) ||
        !SQL_SUCCEEDED(SQLFetch(statement)) ||
        !SQL_SUCCEEDED(SQLGetData(statement, 1, SQL_C_SBIGINT, &value, 0, nullptr))) {
        if (statement != SQL_NULL_HSTMT) {
            SQLFreeStmt(statement, SQL_CLOSE);
        }
        return;
    }
    SQLFreeStmt(statement, SQL_CLOSE);
    FHFIELD generated = *field;
    generated.c_type = SQL_C_SBIGINT;
    generated.value = FHVALUE{};
    generated.value.c_type = SQL_C_SBIGINT;
    generated.value.Set(value);
    generated.value.indicator = sizeof value;
    ColumnToField(file, generated, std::span<KSBYTE_T>(record, file.record_length));
}

}  // namespace

TableResult KeyExists(DBCHANDLE queue, FHFILE& file, int key, const KSBYTE_T* record) {
    if (key <= 0 || key > static_cast<int>(file.keys.size())) {
        return kResultFailed;
    }
    TableResult result =
        RowMatches(queue, file, file.keys[static_cast<size_t>(key - 1)].columns, record);
    if (result == kResultOk || result == kResultNoRow) {
        EndTransactionOn(LockConnection(file), SQL_COMMIT);
    }
    return result;
}

TableResult RowMatches(DBCHANDLE queue, FHFILE& file, std::span<const std::uint16_t> fields,
                       const KSBYTE_T* record) {
    Change change = WhereChangeRuns(queue, file);
    if (change.hdbc == SQL_NULL_HDBC) {
        return kResultFailed;
    }
    std::vector<FHVALUE> values;
    if (!FieldValues(file, fields, record, values)) {
        return kResultFailed;
    }
    std::string text =
        "SELECT 1 FROM " + TableReference(file) + KeyConditions(file, fields, values);
    if (HasLimitClause(file.dbms_kind)) {
        text += " LIMIT 1";  // a key with duplicates may have many
    }
    SQLHSTMT statement = change.cursor->changes.Get(*file.env, change.hdbc, text);
    if (statement == SQL_NULL_HSTMT) {
        return kResultFailed;
    }
    BindKeyValues(file, fields, statement, 1, values);
    return ExecuteForOneRow(file, statement);
}

namespace {

// True when the record repeats, in another row, the value of a key the
// program declares with duplicates. For REWRITE only a value it changes
// counts: `stored` is the row as it is (null when unknown: then the
// database tells whether the row keeps the value).
bool RepeatsDuplicateKey(DBCHANDLE queue, FHFILE& file, const KSBYTE_T* record,
                         const KSBYTE_T* stored, bool rewrite) {
    for (const FHKEY& key : file.keys) {
        if (!key.reports_duplicates) {
            continue;
        }
        if (rewrite) {
            if (stored != nullptr) {
                bool same = std::all_of(key.columns.begin(), key.columns.end(), [&](auto column) {
                    const FHFIELD& field = file.fields[column];
                    return std::equal(record + field.offset, record + field.offset + field.length,
                                      stored + field.offset);
                });
                if (same) {
                    continue;
                }
            } else {
                std::vector<std::uint16_t> own = file.row_key;
                own.insert(own.end(), key.columns.begin(), key.columns.end());
                if (RowMatches(queue, file, own, record) == kResultOk) {
                    continue;
                }
            }
        }
        if (RowMatches(queue, file, key.columns, record) == kResultOk) {
            return true;
        }
    }
    return false;
}

}  // namespace

TableResult InsertRow(DBCHANDLE queue, FHFILE& file, KSBYTE_T* record) {
    Change change = WhereChangeRuns(queue, file);
    if (change.hdbc == SQL_NULL_HDBC) {
        return kResultFailed;
    }
    std::vector<Piece> pieces = Pieces(file);
    FHCURSOR& cursor = *change.cursor;
    SQLHSTMT statement =
        cursor.insert != SQL_NULL_HSTMT
            ? cursor.changes.Again(cursor.insert)
            : cursor.changes.Get(*file.env, change.hdbc, InsertText(file, pieces[0]));
    cursor.insert = statement;
    std::vector<FHVALUE> values;
    if (statement == SQL_NULL_HSTMT || !ConvertColumns(queue, file, record, values)) {
        return kResultFailed;
    }
    bool repeats = RepeatsDuplicateKey(queue, file, record, nullptr, false);
    BindColumns(file, statement, values, pieces[0]);
    if (!SQL_SUCCEEDED(SQLExecute(statement))) {
        // A duplicate shows as an integrity failure of any class-23 SQLSTATE
        // (or a driver's own code); the unique keys decide.
        bool integrity = IsIntegrityFailure(statement);
        if (!integrity) {
            PassOdbcDiagnostics(*file.env, SQL_HANDLE_STMT, statement);
        }
        EndTransactionOn(change.hdbc, SQL_ROLLBACK);
        if (integrity) {
            for (size_t k = 0; k < file.keys.size(); ++k) {
                if (!file.keys[k].non_unique &&
                    KeyExists(queue, file, static_cast<int>(k + 1), record) == kResultOk) {
                    return kResultNoRow;
                }
            }
            PassOdbcDiagnostics(*file.env, SQL_HANDLE_STMT, statement);
        }
        return kResultOdbcFailed;
    }
    ReadGeneratedValue(file, *change.cursor, change.hdbc, record);
    for (size_t p = 1; p < pieces.size(); ++p) {
        std::string set = SetList(file, pieces[p]);
        if (set.empty()) {
            continue;
        }
        // The row is found by its row-key columns written so far.
        std::vector<std::uint16_t> found;
        for (std::uint16_t column : file.row_key) {
            if (column < pieces[p].first) {
                found.push_back(column);
            }
        }
        if (found.empty()) {
            found = file.row_key;
        }
        std::vector<FHVALUE> key;
        if (!FieldValues(file, found, record, key)) {
            EndTransactionOn(change.hdbc, SQL_ROLLBACK);
            return kResultFailed;
        }
        SQLHSTMT piece = change.cursor->changes.Get(
            *file.env, change.hdbc,
            "UPDATE " + TableReference(file) + set + KeyConditions(file, found, key));
        if (piece == SQL_NULL_HSTMT) {
            EndTransactionOn(change.hdbc, SQL_ROLLBACK);
            return kResultFailed;
        }
        BindKeyValues(file, found, piece, BindColumns(file, piece, values, pieces[p]), key);
        TableResult result = RunChange(file, change.hdbc, piece, false);
        if (result != kResultOk) {
            EndTransactionOn(change.hdbc, SQL_ROLLBACK);
            return result == kResultNoRow ? kResultOdbcFailed : result;
        }
    }
    EndTransactionOn(change.hdbc, SQL_COMMIT);
    return repeats ? kResultDoneDuplicate : kResultOk;
}

namespace {

// The columns a guarded change names its row by: the row key and every
// written column, so that it finds the row only while it holds what the
// program read.
std::vector<std::uint16_t> GuardColumns(const FHFILE& file) {
    std::vector<std::uint16_t> columns = file.row_key;
    for (size_t i = 0; i < file.fields.size(); ++i) {
        auto column = static_cast<std::uint16_t>(i);
        if (WritesColumn(file, i) &&
            std::find(columns.begin(), columns.end(), column) == columns.end()) {
            columns.push_back(column);
        }
    }
    return columns;
}

// The last row read when it is the record's row and the table guards its
// changes; else null.
const KSBYTE_T* GuardingRow(const FHFILE& file, const FHCURSOR& cursor, const KSBYTE_T* record) {
    const std::vector<KSBYTE_T>& last = cursor.last_row;
    if (!file.guards_changes || last.size() != file.record_length ||
        RowIdentity(file, last.data()) != RowIdentity(file, record)) {
        return nullptr;
    }
    return last.data();
}

// True when the two records hold the same bytes in every written column (a
// NULL indicator byte included): an UPDATE from one to the other changes
// nothing.
bool SameWrittenColumns(const FHFILE& file, const KSBYTE_T* a, const KSBYTE_T* b) {
    for (size_t i = 0; i < file.fields.size(); ++i) {
        const FHFIELD& field = file.fields[i];
        size_t length = size_t{field.length} + (field.null_mapping == 4 ? 1 : 0);
        length = std::min<size_t>(
            length, file.record_length - std::min<size_t>(field.offset, file.record_length));
        if (WritesColumn(file, i) &&
            !std::equal(a + field.offset, a + field.offset + length, b + field.offset)) {
            return false;
        }
    }
    return true;
}

// After a guarded change found no row: a lock conflict when the row is there
// (another program changed it since it was read), else no row.
TableResult GuardedNoRow(DBCHANDLE queue, FHFILE& file, SQLHDBC hdbc, const KSBYTE_T* record) {
    TableResult found = RowMatches(queue, file, file.row_key, record);
    EndTransactionOn(hdbc, SQL_ROLLBACK);
    if (found != kResultOk) {
        return found;
    }
    DBCRegisterMsgS(queue, "40001", 0, DBC_ERROR,
                    "Another program changed the record since it was read; nothing was changed");
    return kResultLockConflict;
}

}  // namespace

TableResult UpdateRow(DBCHANDLE queue, FHFILE& file, FHLOCK* lock, bool wait, KSBYTE_T* record) {
    Change change = WhereChangeRuns(queue, file, lock);
    if (change.hdbc == SQL_NULL_HDBC) {
        return kResultFailed;
    }
    std::vector<FHVALUE> values;
    if (!ConvertColumns(queue, file, record, values)) {
        return kResultFailed;
    }
    // Without a unique key the row is named by all its values as last read,
    // those of the columns earlier pieces wrote as written.
    const std::vector<KSBYTE_T>& last = change.cursor->last_row;
    bool by_last = file.row_identification != kRowByUniqueKey && last.size() == file.record_length;
    const KSBYTE_T* stored =
        by_last || (last.size() == file.record_length &&
                    RowIdentity(file, last.data()) == RowIdentity(file, record))
            ? last.data()
            : nullptr;
    bool repeats = RepeatsDuplicateKey(queue, file, record, stored, true);
    std::vector<KSBYTE_T> named(record, record + file.record_length);
    if (by_last) {
        named = last;
    }
    // The first statement finds the row only as it was read; the others
    // follow it in the same transaction.
    const KSBYTE_T* guarding = GuardingRow(file, *change.cursor, record);
    std::vector<std::uint16_t> guard = guarding != nullptr ? GuardColumns(file) : file.row_key;
    TableResult result = kResultOk;
    bool changed = false;
    for (const Piece& piece : Pieces(file)) {
        std::string set = SetList(file, piece);
        if (set.empty()) {
            continue;
        }
        bool guarded = guarding != nullptr && !changed;
        std::span<const std::uint16_t> names =
            guarded ? std::span<const std::uint16_t>(guard) : file.row_key;
        std::vector<FHVALUE> key;
        if (!FieldValues(file, names, guarded ? guarding : named.data(), key)) {
            result = kResultFailed;
            break;
        }
        SQLHSTMT statement = change.statements->Get(
            *file.env, change.hdbc,
            "UPDATE " + TableReference(file) + set + KeyConditions(file, names, key));
        if (statement == SQL_NULL_HSTMT) {
            result = kResultFailed;
            break;
        }
        BindKeyValues(file, names, statement, BindColumns(file, statement, values, piece), key);
        SetLockWait(file, change.hdbc, *change.session_wait, statement, wait);
        result = RunChange(file, change.hdbc, statement, false);
        // A guarded UPDATE that would change nothing counts no row either.
        if (result == kResultNoRow && file.dbms_kind == DbmsKind::kMySql &&
            (!guarded || SameWrittenColumns(file, guarding, record)) &&
            RowMatches(queue, file, names, guarded ? guarding : named.data()) == kResultOk) {
            // MySQL and MariaDB count the rows an UPDATE changes, not those
            // it finds: a piece written as it was is there all the same.
            result = kResultOk;
        }
        if (result != kResultOk) {
            break;
        }
        changed = true;
        for (size_t i = piece.first; i < piece.end; ++i) {
            const FHFIELD& field = file.fields[i];
            std::copy_n(record + field.offset, field.length, named.data() + field.offset);
        }
    }
    if (result == kResultNoRow && guarding != nullptr && !changed) {
        return GuardedNoRow(queue, file, change.hdbc, record);
    }
    if (result != kResultOk) {
        if (changed) {
            EndTransactionOn(change.hdbc, SQL_ROLLBACK);  // the earlier pieces go too
        }
        return result;
    }
    EndTransactionOn(change.hdbc, SQL_COMMIT);
    if (guarding != nullptr) {
        change.cursor->last_row.assign(record, record + file.record_length);
    }
    return repeats ? kResultDoneDuplicate : kResultOk;
}

TableResult DeleteRow(DBCHANDLE queue, FHFILE& file, FHLOCK* lock, bool wait, KSBYTE_T* record) {
    Change change = WhereChangeRuns(queue, file, lock);
    if (change.hdbc == SQL_NULL_HDBC) {
        return kResultFailed;
    }
    const KSBYTE_T* guarding = GuardingRow(file, *change.cursor, record);
    std::vector<std::uint16_t> names = guarding != nullptr ? GuardColumns(file) : file.row_key;
    std::vector<FHVALUE> key;
    if (!FieldValues(file, names, guarding != nullptr ? guarding : record, key)) {
        return kResultFailed;
    }
    std::string text = "DELETE FROM " + TableReference(file) + KeyConditions(file, names, key);
    SQLHSTMT statement = change.statements->Get(*file.env, change.hdbc, text);
    if (statement == SQL_NULL_HSTMT) {
        return kResultFailed;
    }
    BindKeyValues(file, names, statement, 1, key);
    SetLockWait(file, change.hdbc, *change.session_wait, statement, wait);
    TableResult result = RunChange(file, change.hdbc, statement);
    if (result == kResultNoRow && guarding != nullptr) {
        return GuardedNoRow(queue, file, change.hdbc, record);
    }
    return result;
}

}  // namespace ks::fh
