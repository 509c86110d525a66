// The columns and indexes of the tables of the SQL side (TLM_COLUMNS,
// TLM_INDEXES).
#include "generator/repository/access.h"
#include "generator/repository/tlmdb.h"
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::repository::sql_column {

using C = TLMDB_COLUMN_S;
using I = TLMDB_INDEX_S;

// Schema and table name lie at 0 and 256 in the column, index and table records alike, so this one
// key serves typed records as well as the untyped `table` arguments.
constexpr Field kTable[] = {KeyText(0, 256), KeyText(256, 256)};
constexpr Field kColumnKey[] = {kTable[0], kTable[1], KeyText(offsetof(C, COLUMN_NAME), 256)};
// Everything about a column except its names. TLMDBSelectColumn uses the list as its output, so it
// must keep the order of that select.
constexpr Field kColumnValues[] = {Integer(offsetof(C, SEQUENCE)), Integer(offsetof(C, SQL_TYPE)),
                                   Integer(offsetof(C, PRECISION)), Integer(offsetof(C, SCALE)),
                                   Integer(offsetof(C, NULLABLE))};
// Row layout of kColumns. Schema and table name are absent because the caller supplied them as the
// key of the query.
constexpr Field kColumnRow[] = {kColumnKey[2],    kColumnValues[0], kColumnValues[1],
                                kColumnValues[2], kColumnValues[3], kColumnValues[4]};
// The insert into TLM_COLUMNS names no columns, so this order has to be the column order of the
// table itself.
constexpr Field kColumnAll[] = {kTable[0],        kTable[1],        kColumnKey[2],
                                kColumnValues[0], kColumnValues[1], kColumnValues[2],
                                kColumnValues[3], kColumnValues[4]};
// Row layout of kIndexes, in the order of its select list. kIndexAll reuses the same fields behind
// the table key, so reading and inserting describe the values alike.
constexpr Field kIndexRow[] = {Text(offsetof(I, INDEX_NAME), 256),
                               Text(offsetof(I, COLUMN_NAME), 256), Integer(offsetof(I, NUMBER)),
                               Integer(offsetof(I, SEQUENCE)), Integer(offsetof(I, UNIQUE))};
constexpr Field kIndexAll[] = {kTable[0],    kTable[1],    kIndexRow[0], kIndexRow[1],
                               kIndexRow[2], kIndexRow[3], kIndexRow[4]};

// Guards the literal 256 in kTable. Without it a changed schema length would still compile, and
// the statements would look up the wrong table name.
static_assert(offsetof(C, TABLE_NAME) == 256 && offsetof(I, TABLE_NAME) == 256);

// Eight placeholders for the eight fields of kColumnAll; a new column in the table needs a change
// in both.
constexpr Statement kInsertColumn = {R"(INSERT INTO "TLM_COLUMNS" VALUES (?, ?, ?, ?, ?, ?, ?, ?))",
                                     kColumnAll};
constexpr Statement kInsertIndex = {R"(INSERT INTO "TLM_INDEXES" VALUES (?, ?, ?, ?, ?, ?, ?))",
                                    kIndexAll};
// Deletes by table, not by column: one call removes all column rows of the table.
constexpr Statement kDeleteColumns = {
    R"(DELETE FROM "TLM_COLUMNS" WHERE "SCHEMA_NAME" = ? AND "TABLE_NAME" = ?)", kTable};
constexpr Statement kDeleteIndexes = {
    R"(DELETE FROM "TLM_INDEXES" WHERE "SCHEMA_NAME" = ? AND "TABLE_NAME" = ?)", kTable};

// Bundles the statement with its parameters, row layout and row size. ORDER BY delivers the
// columns by their stored sequence, since SQL promises no order without it.
constexpr RowQuery kColumns = {
    R"(SELECT "COLUMN_NAME", "SEQUENCE", "SQL_TYPE", "PRECISION", "SCALE", "NULLABLE" FROM )"
    R"("TLM_COLUMNS" WHERE "SCHEMA_NAME" = ? AND "TABLE_NAME" = ? ORDER BY "SEQUENCE")",
    kTable, kColumnRow, sizeof(C)};
// Sorting by number and then sequence keeps the columns of one index together. Index 1 on two
// columns and index 2 on one arrive as (1,1), (1,2), (2,1), so a callback can start a new index
// when the number changes.
constexpr RowQuery kIndexes = {
    R"(SELECT "INDEX_NAME", "COLUMN_NAME", "NUMBER", "SEQUENCE", "UNIQUE" FROM "TLM_INDEXES" )"
    R"(WHERE "SCHEMA_NAME" = ? AND "TABLE_NAME" = ? ORDER BY "NUMBER", "SEQUENCE")",
    kTable, kIndexRow, sizeof(I)};

// The highest index number of the table; 0 without indexes.
std::int32_t IndexCount(DBCHANDLE q, PDBSCONNECTION_S c, const void* table) {
    // This is the highest number, not the number of rows: index 1 with two columns and index 2
    // with one make three rows and a result of 2. It equals the count of indexes as long as they
    // are numbered from 1 without gaps.
    return FetchInteger(q, c,
                        R"(SELECT MAX("NUMBER") FROM "TLM_INDEXES" WHERE "SCHEMA_NAME" = ? )"
                        R"(AND "TABLE_NAME" = ?)",
                        table, sizeof(TLMDB_TABLE_S), kTable);
}

}  // namespace ks::repository::sql_column

extern "C" {

DBCRETURN TLMDBSelectColumns(DBCHANDLE q, PDBSCONNECTION_S c, const void* table, TLMDBROWPROC proc,
                             void* user) {
    using ks::repository::sql_column::kColumns;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return SelectRows(q, c, kColumns, table, proc, user); },
        ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBSelectColumn(DBCHANDLE q, PDBSCONNECTION_S c, TLMDB_COLUMN_S* column) {
    namespace t = ks::repository::sql_column;
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            // A null record is answered as no data before it is used below, both as the source of
            // the key and as the target of the values.
            if (column == nullptr) {
                DBCRegisterMsgCodeS(q, DBC_NO_DATA);
                return DBCGetMsgCodeS(q);
            }
            // The same record is input and output. The three names must be filled in by the
            // caller, and the five values are stored beside them; the names are not in the output
            // list.
            return ks::repository::SelectOne(
                q, c,
                R"(SELECT "SEQUENCE", "SQL_TYPE", "PRECISION", "SCALE", "NULLABLE" FROM )"
                R"("TLM_COLUMNS" WHERE "SCHEMA_NAME" = ? AND "TABLE_NAME" = ? AND )"
                R"("COLUMN_NAME" = ?)",
                column, sizeof *column, t::kColumnKey, t::kColumnValues);
        },
        ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBInsertColumn(DBCHANDLE q, PDBSCONNECTION_S c, const TLMDB_COLUMN_S* column) {
    using ks::repository::sql_column::kInsertColumn;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, kInsertColumn, column); }, ks::dbc::ReportTo(q));
}

// Takes an untyped record of which the two leading names are used, so a table, column or index
// record will do. Index rows are left alone; TLMDBDeleteIndexes removes those.
DBCRETURN TLMDBDeleteColumns(DBCHANDLE q, PDBSCONNECTION_S c, const void* table) {
    using ks::repository::sql_column::kDeleteColumns;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, kDeleteColumns, table); }, ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBSelectIndexes(DBCHANDLE q, PDBSCONNECTION_S c, const void* table, TLMDBROWPROC proc,
                             void* user) {
    using ks::repository::sql_column::kIndexes;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return SelectRows(q, c, kIndexes, table, proc, user); },
        ks::dbc::ReportTo(q));
}

// Stores one column of one index. An index over three columns takes three calls with the same name
// and number and different sequences.
DBCRETURN TLMDBInsertIndex(DBCHANDLE q, PDBSCONNECTION_S c, const TLMDB_INDEX_S* index) {
    using ks::repository::sql_column::kInsertIndex;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, kInsertIndex, index); }, ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBDeleteIndexes(DBCHANDLE q, PDBSCONNECTION_S c, const void* table) {
    using ks::repository::sql_column::kDeleteIndexes;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, kDeleteIndexes, table); }, ks::dbc::ReportTo(q));
}

std::int32_t TLMDBGetIndexCount(DBCHANDLE q, PDBSCONNECTION_S c, const void* table) {
    // The value handed to the guard is 0 instead of DBC_ERROR because the function returns a
    // number, not a return code.
    return ks::GuardEntry(
        0, [&] { return ks::repository::sql_column::IndexCount(q, c, table); },
        ks::dbc::ReportTo(q));
}

}  // extern "C"
