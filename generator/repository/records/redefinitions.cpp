// Redefinitions of records, their fields and the alternatives selected
// for generation (TLM_REDEFINITIONS, TLM_REDEFINITION_FIELDS,
// TLM_SELECTED_ALTERNATIVES).
#include "generator/repository/access.h"
#include "generator/repository/tlmdb.h"
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"

namespace ks::repository::redefinition_table {

using R = TLMDB_REDEFINITION_S;
using RF = TLMDB_REDEFINITION_FIELD_S;
using SA = TLMDB_SELECTED_ALTERNATIVE_S;

// The key offsets are literals because the three record structs, and the untyped record given to
// TLMDBSelectRedefinitions, are all read with a 50-byte descriptor at 0 and a 50-byte record name
// at 50.
constexpr Field kDescriptor = KeyText(0, 50);
constexpr Field kRecord = KeyText(50, 50);
constexpr Field kRecordKey[] = {kDescriptor, kRecord};
// These two fields serve twice: as the row layout of the select, where they must keep the order of
// its column list, and as building blocks for the insert and update parameters.
constexpr Field kIndexAndSequence[] = {Integer(offsetof(R, REDEFINITION_INDEX)),
                                       Integer(offsetof(R, SEQUENCE))};
constexpr Field kRedefinition[] = {kDescriptor, kRecord, kIndexAndSequence[0],
                                   kIndexAndSequence[1]};
// Parameters are positional and SET stands before WHERE, so the sequence comes first here. A
// record with index 2 and sequence 5 binds 5, 2, descriptor, record; in the order of kRedefinition
// the values would land in the wrong columns.
constexpr Field kSequenceThenKey[] = {kIndexAndSequence[1], kIndexAndSequence[0], kDescriptor,
                                      kRecord};
// Index and sequence take their offsets from RF, since the fields of kIndexAndSequence are
// measured in R and hold for that struct alone.
constexpr Field kRedefinitionField[] = {
    kDescriptor, kRecord, Integer(offsetof(RF, REDEFINITION_INDEX)),
    Integer(offsetof(RF, SEQUENCE)), Integer(offsetof(RF, ALTERNATIVE))};
// ALTERNATIVE is left out of this key on purpose of the delete: the statement then matches
// whatever alternatives are stored under the index.
constexpr Field kAlternativeKey[] = {kDescriptor, kRecord,
                                     Integer(offsetof(SA, REDEFINITION_INDEX))};
constexpr Field kAlternative[] = {kDescriptor, kRecord, Integer(offsetof(SA, REDEFINITION_INDEX)),
                                  Integer(offsetof(SA, ALTERNATIVE))};

// Ties the literal 50 of kRecord to the structs. If the descriptor changes its length in one of
// them, the build stops here instead of the statements reading the name from the wrong bytes.
static_assert(offsetof(R, RECORD) == 50 && offsetof(RF, RECORD) == 50 &&
              offsetof(SA, RECORD) == 50);

constexpr Statement kInsertRedefinition = {
    R"(INSERT INTO "TLM_REDEFINITIONS" ("FILE_DESCRIPTOR", "RECORD", "REDEFINITION_INDEX", )"
    R"("SEQUENCE") VALUES(?, ?, ?, ?))",
    kRedefinition};
// Changes the sequence and nothing else. The index is part of the WHERE clause, so this statement
// cannot renumber a redefinition.
constexpr Statement kUpdateRedefinition = {
    R"(UPDATE "TLM_REDEFINITIONS" SET "SEQUENCE" = ? WHERE "REDEFINITION_INDEX" = ? )"
    R"(AND "FILE_DESCRIPTOR" = ? AND "RECORD" = ?)",
    kSequenceThenKey};
constexpr Statement kInsertField = {
    R"(INSERT INTO "TLM_REDEFINITION_FIELDS" ("FILE_DESCRIPTOR", "RECORD", )"
    R"("REDEFINITION_INDEX", "SEQUENCE", "ALTERNATIVE") VALUES(?, ?, ?, ?, ?))",
    kRedefinitionField};
constexpr Statement kDeleteAlternatives = {
    R"(DELETE FROM "TLM_SELECTED_ALTERNATIVES" WHERE "FILE_DESCRIPTOR" = ? AND "RECORD" = ? )"
    R"(AND "REDEFINITION_INDEX" = ?)",
    kAlternativeKey};
constexpr Statement kInsertAlternative = {
    R"(INSERT INTO "TLM_SELECTED_ALTERNATIVES" ("FILE_DESCRIPTOR", "RECORD", )"
    R"("REDEFINITION_INDEX", "ALTERNATIVE") VALUES (?, ?, ?, ?))",
    kAlternative};

}  // namespace ks::repository::redefinition_table

extern "C" {

DBCRETURN TLMDBSelectRedefinitions(DBCHANDLE q, PDBSCONNECTION_S c, const void* record,
                                   TLMDBROWPROC proc, void* user) {
    namespace t = ks::repository::redefinition_table;
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            // The column list and kIndexAndSequence must change together, as rows are filled by
            // position. This is the one row select here that names its AtEnd handling; the others
            // leave it to the default.
            return ks::repository::SelectRows(
                q, c,
                R"(SELECT "REDEFINITION_INDEX", "SEQUENCE" FROM "TLM_REDEFINITIONS" )"
                R"(WHERE "FILE_DESCRIPTOR" = ? AND "RECORD" = ? ORDER BY "REDEFINITION_INDEX")",
                record, t::kRecordKey, t::kRecordKey, t::kIndexAndSequence,
                sizeof(TLMDB_REDEFINITION_S), proc, user, ks::repository::AtEnd::kNoData);
        },
        ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBInsertRedefinition(DBCHANDLE q, PDBSCONNECTION_S c, const TLMDB_REDEFINITION_S* r) {
    using ks::repository::redefinition_table::kInsertRedefinition;
    // Write is found through the namespace of its Statement argument, which is why it needs no
    // qualification in this global function.
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, kInsertRedefinition, r); }, ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBUpdateRedefinition(DBCHANDLE q, PDBSCONNECTION_S c, const TLMDB_REDEFINITION_S* r) {
    using ks::repository::redefinition_table::kUpdateRedefinition;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, kUpdateRedefinition, r); }, ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBInsertRedefinitionField(DBCHANDLE q, PDBSCONNECTION_S c,
                                       const TLMDB_REDEFINITION_FIELD_S* r) {
    using ks::repository::redefinition_table::kInsertField;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, kInsertField, r); }, ks::dbc::ReportTo(q));
}

// Removes the whole selection of one redefinition and ignores ALTERNATIVE in the record. With
// alternatives 1 and 3 stored for index 2, one call with index 2 deletes both rows.
DBCRETURN TLMDBDeleteSelectedAlternatives(DBCHANDLE q, PDBSCONNECTION_S c,
                                          const TLMDB_SELECTED_ALTERNATIVE_S* r) {
    using ks::repository::redefinition_table::kDeleteAlternatives;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, kDeleteAlternatives, r); }, ks::dbc::ReportTo(q));
}

// Adds one alternative per call. To replace a selection, call TLMDBDeleteSelectedAlternatives
// first, because this insert leaves the rows already stored in place.
DBCRETURN TLMDBInsertSelectedAlternative(DBCHANDLE q, PDBSCONNECTION_S c,
                                         const TLMDB_SELECTED_ALTERNATIVE_S* r) {
    using ks::repository::redefinition_table::kInsertAlternative;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, kInsertAlternative, r); }, ks::dbc::ReportTo(q));
}

}  // extern "C"
