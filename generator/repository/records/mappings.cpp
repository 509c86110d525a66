// The tables of interfaces (TLM_INTERFACE_TABLE_MAPPING) and the fields
// their columns map to (TLM_COLUMN_FIELD_MAPPING).
#include <cstring>

#include "generator/repository/access.h"
#include "generator/repository/tlmdb.h"
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::repository::mapping_table {

using M = TLMDB_INTERFACE_TABLE_MAPPING_S;
using CF = TLMDB_COLUMN_FIELD_MAPPING_S;

constexpr Field kInterface = KeyText(offsetof(M, INTERFACE_NAME), 256);
// Schema and table are key texts here, unlike the plain texts of the same names in the file
// records, because they take part in the search for a mapping.
constexpr Field kSchema = KeyText(offsetof(M, SCHEMA_NAME), 256);
constexpr Field kTable = KeyText(offsetof(M, TABLE_NAME), 256);
constexpr Field kSequence = Integer(offsetof(M, SEQUENCE));
constexpr Field kInterfaceOnly[] = {kInterface};
constexpr Field kKey[] = {kInterface, kSchema, kTable};
constexpr Field kSequenceOnly[] = {kSequence};
// Result columns of kMappings. The interface name is the search value and so isn't selected again.
constexpr Field kRow[] = {kSchema, kTable, kSequence};
constexpr Field kAll[] = {kInterface, kSchema, kTable, kSequence};
// Here schema and table are the new values, while interface and sequence find the row. A mapping
// can thus be pointed at another table and keep its sequence, to which its column mappings are
// tied.
constexpr Field kUpdateOrder[] = {kSchema, kTable, kInterface, kSequence};
constexpr Field kInterfaceAndSequence[] = {kInterface, kSequence};
// kInsertColumnField lists no columns, so this order has to match that of TLM_COLUMN_FIELD_MAPPING
// itself.
constexpr Field kColumnField[] = {
    KeyText(offsetof(CF, INTERFACE_NAME), 256), Integer(offsetof(CF, SEQUENCE)),
    Integer(offsetof(CF, COLUMN_NUMBER)), Text(offsetof(CF, RECORD), 50),
    Integer(offsetof(CF, FIELD_NUMBER))};

// Turns the three names into the sequence. Column mappings are stored under that number and not
// under schema and table, so deleting them starts with this query.
constexpr char kLookup[] =
    R"(SELECT "SEQUENCE" FROM "TLM_INTERFACE_TABLE_MAPPING" WHERE "INTERFACE_NAME" = ? )"
    R"(AND "SCHEMA_NAME" = ? AND "TABLE_NAME" = ?)";
// Bundles the SQL with its parameters, result columns and row size, so that the entry point adds
// just the name and the callback.
constexpr RowQuery kMappings = {
    R"(SELECT "SCHEMA_NAME", "TABLE_NAME", "SEQUENCE" FROM "TLM_INTERFACE_TABLE_MAPPING" )"
    R"(WHERE "INTERFACE_NAME" = ? ORDER BY "SEQUENCE")",
    kInterfaceOnly, kRow, sizeof(M)};
// The four values go in by position; kAll and the table's column order have to change together.
constexpr Statement kInsert = {R"(INSERT INTO "TLM_INTERFACE_TABLE_MAPPING" VALUES (?, ?, ?, ?))",
                               kAll};
constexpr Statement kUpdate = {
    R"(UPDATE "TLM_INTERFACE_TABLE_MAPPING" SET "SCHEMA_NAME" = ?, "TABLE_NAME" = ? )"
    R"(WHERE "INTERFACE_NAME" = ? AND "SEQUENCE" = ?)",
    kUpdateOrder};
constexpr Statement kInsertColumnField = {
    R"(INSERT INTO "TLM_COLUMN_FIELD_MAPPING" VALUES (?, ?, ?, ?, ?))", kColumnField};

// The highest sequence of the interface's tables; 0 without any.
std::int32_t MaxSequence(DBCHANDLE q, PDBSCONNECTION_S c, const KSCHAR_T* name) {
    const Field parameter[] = {KeyText(0, 256)};
    // The length passed includes the terminator: ORDERS gives 6 + 1 = 7. A null name is given
    // length 0 without being read. MAX over no rows still yields one row, holding NULL.
    return FetchInteger(q, c,
                        R"(SELECT MAX("SEQUENCE") FROM "TLM_INTERFACE_TABLE_MAPPING" )"
                        R"(WHERE "INTERFACE_NAME" = ?)",
                        name, name == nullptr ? 0 : strnlen(name, 256) + 1, parameter);
}

// The column-field mappings of the mapping's table, found by its sequence.
DBCRETURN DeleteColumnFields(DBCHANDLE q, PDBSCONNECTION_S c, const M* mapping) {
    if (mapping == nullptr) {
        // Without a mapping nothing is deleted, and the result is the code already in the queue.
        return DBCGetMsgCodeS(q);
    }
    // The copy receives the sequence, as the caller's mapping is const. The SEQUENCE the caller
    // passed plays no part: if (IF1, S, T) is stored with 3 and the caller's struct says 0, the
    // rows of IF1 with 3 are deleted.
    M found = *mapping;
    // One struct serves as source of the three names and as target of the sequence. If no such
    // table is mapped, the delete is skipped, so it doesn't run with an unrelated number.
    if (FetchOne(q, c, kLookup, &found, sizeof found, kKey, kSequenceOnly)) {
        Write(q, c,
              {R"(DELETE FROM "TLM_COLUMN_FIELD_MAPPING" WHERE "INTERFACE_NAME" = ? )"
               R"(AND "SEQUENCE" = ?)"},
              &found, kInterfaceAndSequence);
    }
    return DBCGetMsgCodeS(q);
}

DBCRETURN DeleteTable(DBCHANDLE q, PDBSCONNECTION_S c, const KSCHAR_T* name,
                      const TLMDB_TABLE_S* table) {
    // Zeroed first, so the members not copied below, the sequence among them, have a defined
    // value.
    M mapping{};
    // The comparison is >= because strcpy also writes the terminator: a name exactly as long as
    // the member would need one character more. Such a name, or a null argument, ends the call
    // without a delete.
    if (name == nullptr || table == nullptr || std::strlen(name) >= sizeof mapping.INTERFACE_NAME) {
        return DBCGetMsgCodeS(q);
    }
    std::strcpy(mapping.INTERFACE_NAME, name);
    // The whole member is copied by the size of the target, so schema and table in TLMDB_TABLE_S
    // must be at least as long as their counterparts here.
    std::memcpy(mapping.SCHEMA_NAME, table->SCHEMA_NAME, sizeof mapping.SCHEMA_NAME);
    std::memcpy(mapping.TABLE_NAME, table->TABLE_NAME, sizeof mapping.TABLE_NAME);
    // The lookup writes into this second copy and shows whether the table is mapped; the sequence
    // it fetches isn't used afterwards.
    M found = mapping;
    if (FetchOne(q, c, kLookup, &found, sizeof found, kKey, kSequenceOnly)) {
        // Has to come before the mapping row is deleted: DeleteColumnFields reads the sequence
        // from that row, and without it would find nothing and leave the column mappings behind.
        DeleteColumnFields(q, c, &mapping);
        Write(q, c,
              {R"(DELETE FROM "TLM_INTERFACE_TABLE_MAPPING" WHERE "INTERFACE_NAME" = ? )"
               R"(AND "SCHEMA_NAME" = ? AND "TABLE_NAME" = ?)"},
              &mapping, kKey);
    }
    return DBCGetMsgCodeS(q);
}

}  // namespace ks::repository::mapping_table

extern "C" {

DBCRETURN TLMDBSelectInterfaceTableMappings(DBCHANDLE q, PDBSCONNECTION_S c, const KSCHAR_T* name,
                                            TLMDBROWPROC proc, void* user) {
    using ks::repository::mapping_table::kMappings;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return SelectRows(q, c, kMappings, name, proc, user); },
        ks::dbc::ReportTo(q));
}

std::int32_t TLMDBGetSelectedTableMappingsCount(DBCHANDLE q, PDBSCONNECTION_S c) {
    return ks::GuardEntry(
        0,
        [&] {
            // Counts tables and not interfaces: two selected interfaces with 2 and 3 tables give
            // 5, and a selected interface without tables adds nothing.
            return ks::repository::Count(
                q, c,
                // The correlation names quoted: our own driver reads a bare M as a
                // size multiplier.
                R"(SELECT COUNT(*) FROM "TLM_SELECTED_INTERFACES" "I", )"
                R"("TLM_INTERFACE_TABLE_MAPPING" "M" WHERE "I"."INTERFACE_NAME" = )"
                R"("M"."INTERFACE_NAME")");
        },
        ks::dbc::ReportTo(q));
}

// Interface, schema and table must be filled in by the caller; the sequence is the one member
// fetched.
DBCRETURN TLMDBSelectInterfaceTableMapping(DBCHANDLE q, PDBSCONNECTION_S c,
                                           TLMDB_INTERFACE_TABLE_MAPPING_S* mapping) {
    namespace t = ks::repository::mapping_table;
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            if (mapping == nullptr) {
                DBCRegisterMsgCodeS(q, DBC_NO_DATA);
                return DBCGetMsgCodeS(q);
            }
            return ks::repository::SelectOne(q, c, t::kLookup, mapping, sizeof *mapping, t::kKey,
                                             t::kSequenceOnly);
        },
        ks::dbc::ReportTo(q));
}

// Sequences are counted per interface, so the result says nothing about the tables of others.
std::int32_t TLMDBGetMaxInterfaceTableMappingSequence(DBCHANDLE q, PDBSCONNECTION_S c,
                                                      const KSCHAR_T* name) {
    return ks::GuardEntry(
        0, [&] { return ks::repository::mapping_table::MaxSequence(q, c, name); },
        ks::dbc::ReportTo(q));
}

// The sequence is stored as the caller set it; no number is assigned here.
DBCRETURN TLMDBInsertInterfaceTableMapping(DBCHANDLE q, PDBSCONNECTION_S c,
                                           const TLMDB_INTERFACE_TABLE_MAPPING_S* mapping) {
    using ks::repository::mapping_table::kInsert;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, kInsert, mapping); }, ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBUpdateInterfaceTableMapping(DBCHANDLE q, PDBSCONNECTION_S c,
                                           const TLMDB_INTERFACE_TABLE_MAPPING_S* mapping) {
    using ks::repository::mapping_table::kUpdate;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, kUpdate, mapping); }, ks::dbc::ReportTo(q));
}

// Removes one table from one interface along with its column mappings. The interface and its other
// tables stay.
DBCRETURN TLMDBDeleteInterfaceTable(DBCHANDLE q, PDBSCONNECTION_S c, const KSCHAR_T* name,
                                    const TLMDB_TABLE_S* table) {
    return ks::GuardEntry(
        DBC_ERROR, [&] { return ks::repository::mapping_table::DeleteTable(q, c, name, table); },
        ks::dbc::ReportTo(q));
}

// The sequence in the record has to be that of the table's mapping, since DeleteColumnFields later
// finds these rows by interface and sequence.
DBCRETURN TLMDBInsertColumnFieldMapping(DBCHANDLE q, PDBSCONNECTION_S c,
                                        const TLMDB_COLUMN_FIELD_MAPPING_S* mapping) {
    using ks::repository::mapping_table::kInsertColumnField;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, kInsertColumnField, mapping); }, ks::dbc::ReportTo(q));
}

// Clears the column mappings and keeps the table mapping itself, so new ones can be inserted under
// the same sequence.
DBCRETURN TLMDBDeleteColumnFieldMappings(DBCHANDLE q, PDBSCONNECTION_S c,
                                         const TLMDB_INTERFACE_TABLE_MAPPING_S* mapping) {
    return ks::GuardEntry(
        DBC_ERROR, [&] { return ks::repository::mapping_table::DeleteColumnFields(q, c, mapping); },
        ks::dbc::ReportTo(q));
}

}  // extern "C"
