// The fields of the records of file descriptors (TLM_FILE_FIELDS).
#include "generator/repository/access.h"
#include "generator/repository/tlmdb.h"
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::repository::field_table {

using R = TLMDB_FIELD_S;

// Each entry ties a column to its place in TLMDB_FIELD_S. The lists built from them are bound by
// position, so their order must match the SQL text further down.
constexpr Field kDescriptor = KeyText(offsetof(R, FILE_DESCRIPTOR), 50);
constexpr Field kRecord = KeyText(offsetof(R, RECORD), 50);
constexpr Field kSequence = Integer(offsetof(R, SEQUENCE));
// Kept apart from its neighbours because it is an ordinary column in most statements but the
// search key in TLMDBSelectFieldFromColumnName.
constexpr Field kColumnName = Text(offsetof(R, COLUMN_NAME), 256);
// Nine entries in the order of KS_BEFORE; a column added to one must be added to the other at the
// same place.
constexpr Field kBefore[] = {
    Text(offsetof(R, FIELD_NAME), 50),    Text(offsetof(R, QUALIFIER), 256),
    Integer(offsetof(R, LEVEL)),          Integer(offsetof(R, FIELD_ID)),
    Integer(offsetof(R, REDEFINES_ID)),   Integer(offsetof(R, INDEX)),
    Text(offsetof(R, INDEX_STRING), 128), Integer(offsetof(R, FILLER_INDEX)),
    Integer(offsetof(R, REDEFINITION_ID))};
// Eight entries in the order of KS_AFTER. With the nine before and COLUMN_NAME they make the 18
// attributes.
constexpr Field kAfter[] = {Integer(offsetof(R, GROUP)),     Integer(offsetof(R, NATIVE_TYPE)),
                            Integer(offsetof(R, OFFSET)),    Integer(offsetof(R, SIZE)),
                            Integer(offsetof(R, PRECISION)), Integer(offsetof(R, SCALE)),
                            Integer(offsetof(R, SQL_TYPE)),  Integer(offsetof(R, GENERATE))};

// Field lists put together from the parts above, in statement order.
template <std::size_t N>
struct FieldList {
    // N must be the exact number of entries. Too small a value fails to compile in the constexpr
    // lists below; too large a one leaves empty entries at the end.
    Field fields[N]{};
    std::size_t count = 0;
    constexpr FieldList& Add(std::initializer_list<Field> more) {
        for (const Field& field : more) {
            fields[count++] = field;
        }
        return *this;
    }
    // Takes the whole array, not just its first count entries, so adding the fields of another
    // list is right only when that list is full, as kAttributes is with 9 + 1 + 8 = 18.
    template <std::size_t M>
    constexpr FieldList& Add(const Field (&more)[M]) {
        for (const Field& field : more) {
            fields[count++] = field;
        }
        return *this;
    }
    // Hands out a pointer into this object, so the list must outlive its use; the lists below live
    // as long as the program.
    Fields span() const { return {fields, count}; }
};

// FIELD_NAME .. GENERATE, the 18 columns after SEQUENCE.
constexpr auto kAttributes = FieldList<18>{}.Add(kBefore).Add({kColumnName}).Add(kAfter);
// SEQUENCE and the 17 of them without COLUMN_NAME.
constexpr auto kByColumnName = FieldList<18>{}.Add({kSequence}).Add(kBefore).Add(kAfter);
// For reading all fields of a record: the caller knows the descriptor and the record, so only
// SEQUENCE joins the 18 attributes.
constexpr auto kSequenceAndAttributes = FieldList<19>{}.Add({kSequence}).Add(kAttributes.fields);
// 3 key columns and 18 attributes, in the order of the INSERT.
constexpr auto kAll =
    FieldList<21>{}.Add({kDescriptor, kRecord, kSequence}).Add(kAttributes.fields);
// The same 21 entries with the key last, because in the UPDATE the WHERE clause follows the SET
// list.
constexpr auto kAttributesThenKey =
    FieldList<21>{}.Add(kAttributes.fields).Add({kDescriptor, kRecord, kSequence});
// The three keys list their columns as the WHERE clauses name them.
constexpr Field kKey[] = {kDescriptor, kRecord, kSequence};
constexpr Field kRecordKey[] = {kDescriptor, kRecord};
constexpr Field kColumnKey[] = {kDescriptor, kRecord, kColumnName};

// Macros rather than constants, so that the compiler can join them with the literals around them
// into one statement. The names are quoted because several, such as INDEX and GROUP, are reserved
// words in SQL.
#define KS_BEFORE                                                                  \
    R"("FIELD_NAME", "QUALIFIER", "LEVEL", "FIELD_ID", "REDEFINES_ID", "INDEX", )" \
    R"("INDEX_STRING", "FILLER_INDEX", "REDEFINITION_ID")"
#define KS_AFTER \
    R"("GROUP", "NATIVE_TYPE", "OFFSET", "SIZE", "PRECISION", "SCALE", "SQL_TYPE", "GENERATE")"
// Puts COLUMN_NAME between the two parts, just as kAttributes does.
#define KS_ATTRIBUTES KS_BEFORE R"(, "COLUMN_NAME", )" KS_AFTER

}  // namespace ks::repository::field_table

extern "C" {

// The caller fills FILE_DESCRIPTOR, RECORD and SEQUENCE; the attributes are fetched into the same
// record. The key is not selected again.
DBCRETURN TLMDBSelectField(DBCHANDLE q, PDBSCONNECTION_S c, TLMDB_FIELD_S* field) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            return ks::repository::SelectOne(
                q, c,
                "SELECT " KS_ATTRIBUTES R"( FROM "TLM_FILE_FIELDS" WHERE "FILE_DESCRIPTOR" = ? )"
                R"(AND "RECORD" = ? AND "SEQUENCE" = ?)",
                field, sizeof(TLMDB_FIELD_S), ks::repository::field_table::kKey,
                ks::repository::field_table::kAttributes.span());
        },
        ks::dbc::ReportTo(q));
}

// COLUMN_NAME is the key here and so is not selected; SEQUENCE takes its place among the results,
// which keeps them at 18. The macros are joined by a plain comma for the same reason.
DBCRETURN TLMDBSelectFieldFromColumnName(DBCHANDLE q, PDBSCONNECTION_S c, TLMDB_FIELD_S* field) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            return ks::repository::SelectOne(
                q, c,
                R"(SELECT "SEQUENCE", )" KS_BEFORE ", " KS_AFTER
                R"( FROM "TLM_FILE_FIELDS" WHERE "FILE_DESCRIPTOR" = ? AND "RECORD" = ? )"
                R"(AND "COLUMN_NAME" = ?)",
                field, sizeof(TLMDB_FIELD_S), ks::repository::field_table::kColumnKey,
                ks::repository::field_table::kByColumnName.span());
        },
        ks::dbc::ReportTo(q));
}

// record is untyped but is read at the offsets of TLMDB_FIELD_S, so whatever is passed must hold
// FILE_DESCRIPTOR and RECORD at the same places. The procedure gets the rows in order of SEQUENCE.
DBCRETURN TLMDBSelectFields(DBCHANDLE q, PDBSCONNECTION_S c, const void* record, TLMDBROWPROC proc,
                            void* user) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            return ks::repository::SelectRows(
                q, c,
                R"(SELECT "SEQUENCE", )" KS_ATTRIBUTES
                R"( FROM "TLM_FILE_FIELDS" WHERE "FILE_DESCRIPTOR" = ? AND "RECORD" = ? )"
                R"(ORDER BY "SEQUENCE")",
                record, ks::repository::field_table::kRecordKey,
                ks::repository::field_table::kRecordKey,
                ks::repository::field_table::kSequenceAndAttributes.span(), sizeof(TLMDB_FIELD_S),
                proc, user);
        },
        ks::dbc::ReportTo(q));
}

// Names its columns, so it does not depend on their order in the table, only on KS_ATTRIBUTES and
// kAll agreeing.
DBCRETURN TLMDBInsertField(DBCHANDLE q, PDBSCONNECTION_S c, const TLMDB_FIELD_S* field) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            return ks::repository::Write(
                q, c,
                {R"(INSERT INTO "TLM_FILE_FIELDS" ("FILE_DESCRIPTOR", "RECORD", "SEQUENCE", )" KS_ATTRIBUTES
                 ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"},
                field, ks::repository::field_table::kAll.span());
        },
        ks::dbc::ReportTo(q));
}

// The SET list is spelled out because every column needs its own marker, so a new column must be
// added here as well as in the macros and lists. The key only picks the row: a changed SEQUENCE
// addresses another row and does not renumber this one.
DBCRETURN TLMDBUpdateField(DBCHANDLE q, PDBSCONNECTION_S c, const TLMDB_FIELD_S* field) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            return ks::repository::Write(
                q, c,
                {R"(UPDATE "TLM_FILE_FIELDS" SET "FIELD_NAME" = ?, "QUALIFIER" = ?, "LEVEL" = ?, )"
                 R"("FIELD_ID" = ?, "REDEFINES_ID" = ?, "INDEX" = ?, "INDEX_STRING" = ?, )"
                 R"("FILLER_INDEX" = ?, "REDEFINITION_ID" = ?, "COLUMN_NAME" = ?, "GROUP" = ?, )"
                 R"("NATIVE_TYPE" = ?, "OFFSET" = ?, "SIZE" = ?, "PRECISION" = ?, "SCALE" = ?, )"
                 R"("SQL_TYPE" = ?, "GENERATE" = ? WHERE "FILE_DESCRIPTOR" = ? AND "RECORD" = ? )"
                 R"(AND "SEQUENCE" = ?)"},
                field, ks::repository::field_table::kAttributesThenKey.span());
        },
        ks::dbc::ReportTo(q));
}

// Works on a whole descriptor, not on one record: its fields go together with its rows in the
// redefinition and selected alternative tables, which would otherwise refer to fields that are
// gone.
DBCRETURN TLMDBDeleteFields(DBCHANDLE q, PDBSCONNECTION_S c, const KSCHAR_T* descriptor) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            // The record passed to Write is the descriptor text itself, hence offset 0. All four
            // statements have this single parameter.
            const ks::repository::Field parameter[] = {ks::repository::KeyText(0, 50)};
            return ks::repository::Write(
                q, c,
                {R"(DELETE FROM "TLM_FILE_FIELDS" WHERE "FILE_DESCRIPTOR" = ?)",
                 R"(DELETE FROM "TLM_REDEFINITIONS" WHERE "FILE_DESCRIPTOR" = ?)",
                 R"(DELETE FROM "TLM_REDEFINITION_FIELDS" WHERE "FILE_DESCRIPTOR" = ?)",
                 R"(DELETE FROM "TLM_SELECTED_ALTERNATIVES" WHERE "FILE_DESCRIPTOR" = ?)"},
                descriptor, parameter);
        },
        ks::dbc::ReportTo(q));
}

}  // extern "C"

#undef KS_BEFORE
#undef KS_AFTER
#undef KS_ATTRIBUTES
