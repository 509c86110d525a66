// The files of the repository (TLM_FILES): the records of file descriptors.
#include "generator/repository/access.h"
#include "generator/repository/tlmdb.h"
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::repository::file_table {

using F = TLMDB_FILE_S;

// Each field gives a place by its byte offset from the start of a TLMDB_FILE_S and a length, so
// the same helpers can read parameters from a struct and store columns into it. When a member of
// that struct changes its length, the number here has to follow.
constexpr Field kDescriptor = KeyText(offsetof(F, FILE_DESCRIPTOR), 50);
constexpr Field kRecord = KeyText(offsetof(F, RECORD), 50);
constexpr Field kKey[] = {kDescriptor, kRecord};
// Parameters are bound by position, one field for each question mark, so a value used twice in one
// SQL text is listed twice. The removal of keys in TLMDBDeleteFile compares the descriptor in the
// outer WHERE and again in its subquery.
constexpr Field kDescriptorTwice[] = {kDescriptor, kDescriptor};
// The order is that of the select list in TLMDBSelectFile. The arrays below pick entries by index,
// so a new attribute put in the middle shifts their meaning.
constexpr Field kAttributes[] = {
    Text(offsetof(F, SCHEMA_NAME), 256), Text(offsetof(F, TABLE_NAME), 256),
    Text(offsetof(F, SOURCE_FILE), 1024), Text(offsetof(F, SCHEMA_USAGE), 100),
    Text(offsetof(F, PREFIX_TABLE_NAME), 100)};
// Used both for the result columns of queries built on the two column macros and for the
// parameters of the INSERT. Its order must stay that of the macros, or values end up in the wrong
// members.
constexpr Field kAll[] = {kDescriptor,    kRecord,        kAttributes[0], kAttributes[1],
                          kAttributes[2], kAttributes[3], kAttributes[4]};
// In the UPDATE the markers of SET come before those of WHERE: markers 1 to 5 take the attributes,
// 6 the descriptor and 7 the record.
constexpr Field kAttributesThenKey[] = {kAttributes[0], kAttributes[1], kAttributes[2],
                                        kAttributes[3], kAttributes[4], kDescriptor,
                                        kRecord};

// A macro and not a constant, because the compiler joins adjacent string literals but can't join a
// char array to them. The first piece ends in a comma and a space so that the second continues the
// list.
#define KS_FILE_COLUMNS                                                            \
    R"("FILE_DESCRIPTOR", "RECORD", "SCHEMA_NAME", "TABLE_NAME", "SOURCE_FILE", )" \
    R"("SCHEMA_USAGE", "PREFIX_TABLE_NAME")"
// The queries using this give TLM_FILES the correlation name B. In the join with the selection
// both tables have a FILE_DESCRIPTOR and a RECORD, so unqualified names would be ambiguous.
#define KS_B_FILE_COLUMNS                                                                    \
    R"(B."FILE_DESCRIPTOR", B."RECORD", B."SCHEMA_NAME", B."TABLE_NAME", B."SOURCE_FILE", )" \
    R"(B."SCHEMA_USAGE", B."PREFIX_TABLE_NAME")"

DBCRETURN SelectFiles(DBCHANDLE q, PDBSCONNECTION_S c, const char* sql, TLMDBROWPROC proc,
                      void* user) {
    // Fits SQL without question marks only, as neither a parameter record nor parameter fields are
    // passed. The select list has to follow kAll, since each row is laid out as a TLMDB_FILE_S.
    return SelectRows(q, c, sql, nullptr, {}, {}, kAll, sizeof(F), proc, user);
}

}  // namespace ks::repository::file_table

extern "C" {

DBCRETURN TLMDBSelectAllFiles(DBCHANDLE q, PDBSCONNECTION_S c, TLMDBROWPROC proc, void* user) {
    // The entry points share this shape: the work is a lambda given to GuardEntry along with a
    // fallback of the function's own return type and a reporter bound to the queue q.
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            return ks::repository::file_table::SelectFiles(
                q, c,
                "SELECT " KS_FILE_COLUMNS
                R"( FROM "TLM_FILES" ORDER BY "FILE_DESCRIPTOR", "RECORD")",
                proc, user);
        },
        ks::dbc::ReportTo(q));
}

// An empty table gives 0, which is also the fallback given to GuardEntry, so the number alone
// doesn't tell the two apart.
std::int32_t TLMDBGetFilesCount(DBCHANDLE q, PDBSCONNECTION_S c) {
    return ks::GuardEntry(
        0, [&] { return ks::repository::Count(q, c, R"(SELECT COUNT(*) FROM "TLM_FILES")"); },
        ks::dbc::ReportTo(q));
}

// DISTINCT folds the records of a descriptor together: rows (CUST, A), (CUST, B) and (ORD, A)
// yield CUST and ORD.
DBCRETURN TLMDBSelectFileDescriptors(DBCHANDLE q, PDBSCONNECTION_S c, TLMDBROWPROC proc,
                                     void* user) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            // The row is a bare text of 50, not a TLMDB_FILE_S, so the column starts at offset 0
            // and the row size is 50 too. A proc that expects the struct can't be shared with this
            // query.
            const ks::repository::Field column[] = {ks::repository::Text(0, 50)};
            return ks::repository::SelectRows(
                q, c,
                R"(SELECT DISTINCT "FILE_DESCRIPTOR" FROM "TLM_FILES" ORDER BY "FILE_DESCRIPTOR")",
                nullptr, {}, {}, column, 50, proc, user);
        },
        ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBSelectRecords(DBCHANDLE q, PDBSCONNECTION_S c, const KSCHAR_T* descriptor,
                             TLMDBROWPROC proc, void* user) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            // The caller's text is itself the parameter record, hence offset 0 instead of the
            // offset of FILE_DESCRIPTOR.
            const ks::repository::Field parameter[] = {ks::repository::KeyText(0, 50)};
            return ks::repository::SelectRows(
                q, c,
                "SELECT " KS_FILE_COLUMNS
                R"( FROM "TLM_FILES" WHERE "FILE_DESCRIPTOR" = ? ORDER BY "RECORD")",
                descriptor, parameter, {}, ks::repository::file_table::kAll, sizeof(TLMDB_FILE_S),
                proc, user);
        },
        ks::dbc::ReportTo(q));
}

// A file is available while no selection row has both its descriptor and its record. With (CUST,
// A) selected and (CUST, B) not, the second is still reported.
DBCRETURN TLMDBSelectAvailableFiles(DBCHANDLE q, PDBSCONNECTION_S c, TLMDBROWPROC proc,
                                    void* user) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            return ks::repository::file_table::SelectFiles(
                q, c,
                "SELECT " KS_B_FILE_COLUMNS
                R"( FROM "TLM_FILES" B WHERE NOT EXISTS (SELECT "FILE_DESCRIPTOR", "RECORD" FROM )"
                R"("TLM_SELECTED_DEFINITION_FILES" A WHERE A."FILE_DESCRIPTOR" = B."FILE_DESCRIPTOR" )"
                R"(AND A."RECORD" = B."RECORD") ORDER BY B."FILE_DESCRIPTOR", B."RECORD")",
                proc, user);
        },
        ks::dbc::ReportTo(q));
}

// The attributes come from TLM_FILES, and the selection is used just to match keys. A selection
// row without a file of the same key yields nothing.
DBCRETURN TLMDBSelectSelectedFiles(DBCHANDLE q, PDBSCONNECTION_S c, TLMDBROWPROC proc, void* user) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            return ks::repository::file_table::SelectFiles(
                q, c,
                "SELECT " KS_B_FILE_COLUMNS
                R"( FROM "TLM_SELECTED_DEFINITION_FILES" A, "TLM_FILES" B WHERE )"
                R"(A."FILE_DESCRIPTOR" = B."FILE_DESCRIPTOR" AND A."RECORD" = B."RECORD" )"
                R"(ORDER BY B."FILE_DESCRIPTOR", B."RECORD")",
                proc, user);
        },
        ks::dbc::ReportTo(q));
}

// Counts the selection without joining TLM_FILES, so the number can exceed the rows from
// TLMDBSelectSelectedFiles when a selected key has no file.
std::int32_t TLMDBGetSelectedFilesCount(DBCHANDLE q, PDBSCONNECTION_S c) {
    return ks::GuardEntry(
        0,
        [&] {
            return ks::repository::Count(q, c,
                                         R"(SELECT COUNT(*) FROM "TLM_SELECTED_DEFINITION_FILES")");
        },
        ks::dbc::ReportTo(q));
}

// The record is input and output at once: its descriptor and record name are bound as parameters,
// and the five attributes are stored into the same struct.
DBCRETURN TLMDBSelectFile(DBCHANDLE q, PDBSCONNECTION_S c, TLMDB_FILE_S* file) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            if (file == nullptr) {
                // Registered before the code is read back, so that the result reflects the missing
                // record and not merely what the queue held before.
                DBCRegisterMsgCodeS(q, DBC_NO_DATA);
                return DBCGetMsgCodeS(q);
            }
            return ks::repository::SelectOne(
                q, c,
                R"(SELECT "SCHEMA_NAME", "TABLE_NAME", "SOURCE_FILE", "SCHEMA_USAGE", )"
                R"("PREFIX_TABLE_NAME" FROM "TLM_FILES" WHERE "FILE_DESCRIPTOR" = ? )"
                R"(AND "RECORD" = ?)",
                file, sizeof(TLMDB_FILE_S), ks::repository::file_table::kKey,
                ks::repository::file_table::kAttributes);
        },
        ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBInsertFile(DBCHANDLE q, PDBSCONNECTION_S c, const TLMDB_FILE_S* file) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            // A new column needs three changes that agree: the macro, kAll and one more question
            // mark.
            return ks::repository::Write(
                q, c,
                {"INSERT INTO \"TLM_FILES\" (" KS_FILE_COLUMNS ") VALUES(?, ?, ?, ?, ?, ?, ?)"},
                file, ks::repository::file_table::kAll);
        },
        ks::dbc::ReportTo(q));
}

// The key members only locate the row, so this can't rename a file: a changed descriptor or record
// addresses a different row.
DBCRETURN TLMDBUpdateFile(DBCHANDLE q, PDBSCONNECTION_S c, const TLMDB_FILE_S* file) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            return ks::repository::Write(
                q, c,
                {R"(UPDATE "TLM_FILES" SET "SCHEMA_NAME" = ?, "TABLE_NAME" = ?, )"
                 R"("SOURCE_FILE" = ?, "SCHEMA_USAGE" = ?, "PREFIX_TABLE_NAME" = ? )"
                 R"(WHERE "FILE_DESCRIPTOR" = ? AND "RECORD" = ?)"},
                file, ks::repository::file_table::kAttributesThenKey);
        },
        ks::dbc::ReportTo(q));
}

// Deleting (CUST, A) while (CUST, B) exists keeps the keys of CUST; deleting (CUST, B) afterwards
// removes them as well. Rows in the preference tables are left alone in both cases.
DBCRETURN TLMDBDeleteFile(DBCHANDLE q, PDBSCONNECTION_S c, const TLMDB_FILE_S* file) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            if (file == nullptr) {
                // Nothing is registered for a null file; the caller gets the code the queue
                // already has.
                return DBCGetMsgCodeS(q);
            }
            // Each statement has the same two markers, so one field list serves them all. The
            // TLM_FILES row must be gone before the next Write, whose NOT EXISTS would otherwise
            // still find this record and keep the keys.
            ks::repository::Write(
                q, c,
                {R"(DELETE FROM "TLM_FILES" WHERE "FILE_DESCRIPTOR" = ? AND "RECORD" = ?)",
                 R"(DELETE FROM "TLM_FILE_FIELDS" WHERE "FILE_DESCRIPTOR" = ? AND "RECORD" = ?)",
                 R"(DELETE FROM "TLM_REDEFINITIONS" WHERE "FILE_DESCRIPTOR" = ? AND "RECORD" = ?)",
                 R"(DELETE FROM "TLM_REDEFINITION_FIELDS" WHERE "FILE_DESCRIPTOR" = ? )"
                 R"(AND "RECORD" = ?)",
                 R"(DELETE FROM "TLM_SELECTED_DEFINITION_FILES" WHERE "FILE_DESCRIPTOR" = ? )"
                 R"(AND "RECORD" = ?)",
                 R"(DELETE FROM "TLM_SELECTED_ALTERNATIVES" WHERE "FILE_DESCRIPTOR" = ? )"
                 R"(AND "RECORD" = ?)"},
                file, ks::repository::file_table::kKey);
            // Keys belong to the descriptor: they go with its last record.
            return ks::repository::Write(
                q, c,
                {R"(DELETE FROM "TLM_KEYS" WHERE "FILE_DESCRIPTOR" = ? AND NOT EXISTS )"
                 R"((SELECT * FROM "TLM_FILES" WHERE "FILE_DESCRIPTOR" = ?))",
                 R"(DELETE FROM "TLM_KEY_FIELDS" WHERE "FILE_DESCRIPTOR" = ? AND NOT )"
                 R"(EXISTS (SELECT * FROM "TLM_FILES" WHERE "FILE_DESCRIPTOR" = ?))"},
                file, ks::repository::file_table::kDescriptorTwice);
        },
        ks::dbc::ReportTo(q));
}

}  // extern "C"

#undef KS_FILE_COLUMNS
#undef KS_B_FILE_COLUMNS
