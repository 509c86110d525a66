// Interfaces (TLM_INTERFACES) and their selection (TLM_SELECTED_INTERFACES).
#include <string>

#include "generator/repository/access.h"
#include "generator/repository/tlmdb.h"
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::repository::interface_table {

using IF = TLMDB_INTERFACE_S;

// Applied both to a whole TLMDB_INTERFACE_S and to a bare name text, as in Delete. That works only
// while INTERFACE_NAME is the first member of the struct, at offset 0.
constexpr Field kName[] = {KeyText(offsetof(IF, INTERFACE_NAME), 256)};
// Follows the column macro and also the column order of TLM_INTERFACES itself, because kInsert
// lists no columns.
constexpr Field kAll[] = {kName[0], Text(offsetof(IF, FILE_DESCRIPTOR), 50),
                          Text(offsetof(IF, PROGRAM_ID), 50)};
// Marker order of kUpdate: the descriptor and program fill SET, and the name comes last for WHERE.
constexpr Field kValuesThenName[] = {kAll[1], kAll[2], kName[0]};

// The argument is a string literal joined in front of each column name, so "B." gives
// B."INTERFACE_NAME", B."FILE_DESCRIPTOR", B."PROGRAM_ID". A variable can't be passed, as the
// joining is done by the compiler.
#define KS_INTERFACE_COLUMNS(table) \
    table R"("INTERFACE_NAME", )" table R"("FILE_DESCRIPTOR", )" table R"("PROGRAM_ID")"

constexpr char kAllInterfaces[] =
    "SELECT " KS_INTERFACE_COLUMNS("") R"( FROM "TLM_INTERFACES" ORDER BY "INTERFACE_NAME")";
// The subquery is tied to the outer row by name, so an interface drops out as soon as one
// selection row carries its name.
constexpr char kAvailable[] = "SELECT " KS_INTERFACE_COLUMNS(
    "A.") R"( FROM "TLM_INTERFACES" A WHERE NOT EXISTS )"
          R"((SELECT B."INTERFACE_NAME" FROM "TLM_SELECTED_INTERFACES" B WHERE )"
          R"(A."INTERFACE_NAME" = B."INTERFACE_NAME") ORDER BY A."INTERFACE_NAME")";
// The selection holds names, so the other columns are taken from TLM_INTERFACES. A selected name
// without an interface gives no row.
constexpr char kSelected[] = "SELECT " KS_INTERFACE_COLUMNS(
    "B.") R"( FROM "TLM_SELECTED_INTERFACES" A, )"
          R"("TLM_INTERFACES" B WHERE A."INTERFACE_NAME" = B."INTERFACE_NAME" )"
          R"(ORDER BY A."INTERFACE_NAME")";
// The name is selected again although it is the search key, so that the same kAll describes the
// result here and in the lists.
constexpr char kSelectOne[] =
    "SELECT " KS_INTERFACE_COLUMNS("") R"( FROM "TLM_INTERFACES" WHERE "INTERFACE_NAME" = ?)";

#undef KS_INTERFACE_COLUMNS

// Values go in by the table's column order, so a column added to or moved in TLM_INTERFACES
// affects this statement and kAll together.
constexpr Statement kInsert = {R"(INSERT INTO "TLM_INTERFACES" VALUES (?, ?, ?))", kAll};
constexpr Statement kUpdate = {
    R"(UPDATE "TLM_INTERFACES" SET "FILE_DESCRIPTOR" = ?, "PROGRAM_ID" = ? )"
    R"(WHERE "INTERFACE_NAME" = ?)",
    kValuesThenName};
constexpr Statement kSelect = {
    R"(INSERT INTO "TLM_SELECTED_INTERFACES" ("INTERFACE_NAME") VALUES (?))", kName};
constexpr Statement kUnselect = {
    R"(DELETE FROM "TLM_SELECTED_INTERFACES" WHERE "INTERFACE_NAME" = ?)", kName};
// Without a WHERE and without fields, one execution empties the whole selection.
constexpr Statement kUnselectAll = {R"(DELETE FROM "TLM_SELECTED_INTERFACES")", {}};
// Gives Write a non-null record for kUnselectAll, whose empty field list reads nothing from it.
constexpr char kNoRecord[] = "";

DBCRETURN Select(DBCHANDLE q, PDBSCONNECTION_S c, const char* sql, TLMDBROWPROC proc, void* user) {
    return SelectRows(q, c, sql, nullptr, {}, {}, kAll, sizeof(IF), proc, user);
}

// The mappings and the selection refer to an interface by its name, so they are removed along with
// it. All four statements take that one name as their parameter.
DBCRETURN Delete(DBCHANDLE q, PDBSCONNECTION_S c, const KSCHAR_T* name) {
    return Write(q, c,
                 {R"(DELETE FROM "TLM_INTERFACES" WHERE "INTERFACE_NAME" = ?)",
                  R"(DELETE FROM "TLM_INTERFACE_TABLE_MAPPING" WHERE "INTERFACE_NAME" = ?)",
                  R"(DELETE FROM "TLM_COLUMN_FIELD_MAPPING" WHERE "INTERFACE_NAME" = ?)",
                  R"(DELETE FROM "TLM_SELECTED_INTERFACES" WHERE "INTERFACE_NAME" = ?)"},
                 name, kName);
}

// Every record selected, and no other: the selection emptied, then
// each record's name added.
struct SelectEach {
    // The callback receives a single user pointer, so the queue and connection needed for its
    // inserts travel together in this struct.
    DBCHANDLE queue;
    PDBSCONNECTION_S connection;

    // Static, so that it can be passed as a plain row callback; the object comes back through the
    // user pointer.
    static int Add(void* row, void* self) {
        const auto* each = static_cast<const SelectEach*>(self);
        // The row is a full TLMDB_INTERFACE_S, of which kSelect reads the name alone.
        Write(each->queue, each->connection, kSelect, row);
        // The same value is returned whether or not the insert worked, so the outcome of one row
        // doesn't steer the walk.
        return 1;
    }
};

DBCRETURN SelectAll(DBCHANDLE q, PDBSCONNECTION_S c) {
    // Emptying first keeps names from being added twice. With A, B and C stored and B selected, B
    // is removed here and then added again with the others.
    Write(q, c, kUnselectAll, kNoRecord);
    SelectEach each{q, c};
    // The local struct may be passed by address because the rows are walked before this call
    // returns.
    return Select(q, c, kAllInterfaces, SelectEach::Add, &each);
}

}  // namespace ks::repository::interface_table

extern "C" {

DBCRETURN TLMDBSelectInterfaces(DBCHANDLE q, PDBSCONNECTION_S c, TLMDBROWPROC proc, void* user) {
    namespace t = ks::repository::interface_table;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return t::Select(q, c, t::kAllInterfaces, proc, user); },
        ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBSelectAvailableInterfaces(DBCHANDLE q, PDBSCONNECTION_S c, TLMDBROWPROC proc,
                                         void* user) {
    namespace t = ks::repository::interface_table;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return t::Select(q, c, t::kAvailable, proc, user); },
        ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBSelectSelectedInterfaces(DBCHANDLE q, PDBSCONNECTION_S c, TLMDBROWPROC proc,
                                        void* user) {
    namespace t = ks::repository::interface_table;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return t::Select(q, c, t::kSelected, proc, user); }, ks::dbc::ReportTo(q));
}

// Counts selected names without checking them against TLM_INTERFACES, unlike the join that lists
// them.
std::int32_t TLMDBGetSelectedInterfacesCount(DBCHANDLE q, PDBSCONNECTION_S c) {
    return ks::GuardEntry(
        0,
        [&] {
            return ks::repository::Count(q, c, R"(SELECT COUNT(*) FROM "TLM_SELECTED_INTERFACES")");
        },
        ks::dbc::ReportTo(q));
}

// The name in the record is bound as the search key, and all three columns are then stored into
// that same record.
DBCRETURN TLMDBSelectInterface(DBCHANDLE q, PDBSCONNECTION_S c, TLMDB_INTERFACE_S* record) {
    namespace t = ks::repository::interface_table;
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            if (record == nullptr) {
                DBCRegisterMsgCodeS(q, DBC_NO_DATA);
                return DBCGetMsgCodeS(q);
            }
            return ks::repository::SelectOne(q, c, t::kSelectOne, record, sizeof *record, t::kName,
                                             t::kAll);
        },
        ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBInsertInterface(DBCHANDLE q, PDBSCONNECTION_S c, const TLMDB_INTERFACE_S* record) {
    using ks::repository::interface_table::kInsert;
    // Write needs no namespace here: argument-dependent lookup finds it through the type of
    // kInsert.
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, kInsert, record); }, ks::dbc::ReportTo(q));
}

// The name picks the row and isn't among the columns set, so an interface can't be renamed through
// this call.
DBCRETURN TLMDBUpdateInterface(DBCHANDLE q, PDBSCONNECTION_S c, const TLMDB_INTERFACE_S* record) {
    using ks::repository::interface_table::kUpdate;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, kUpdate, record); }, ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBDeleteInterface(DBCHANDLE q, PDBSCONNECTION_S c, const KSCHAR_T* name) {
    return ks::GuardEntry(
        DBC_ERROR, [&] { return ks::repository::interface_table::Delete(q, c, name); },
        ks::dbc::ReportTo(q));
}

// Adds the name without looking it up in TLM_INTERFACES or in the selection; the caller sees to it
// that it exists and isn't selected yet.
DBCRETURN TLMDBInsertSelectedInterface(DBCHANDLE q, PDBSCONNECTION_S c, const KSCHAR_T* name) {
    using ks::repository::interface_table::kSelect;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, kSelect, name); }, ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBInsertSelectedInterfacesAll(DBCHANDLE q, PDBSCONNECTION_S c) {
    return ks::GuardEntry(
        DBC_ERROR, [&] { return ks::repository::interface_table::SelectAll(q, c); },
        ks::dbc::ReportTo(q));
}

// Takes the interface out of the selection while its record and mappings stay, in contrast to
// TLMDBDeleteInterface.
DBCRETURN TLMDBDeleteSelectedInterface(DBCHANDLE q, PDBSCONNECTION_S c, const KSCHAR_T* name) {
    using ks::repository::interface_table::kUnselect;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, kUnselect, name); }, ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBDeleteSelectedInterfacesAll(DBCHANDLE q, PDBSCONNECTION_S c) {
    namespace t = ks::repository::interface_table;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, t::kUnselectAll, t::kNoRecord); },
        ks::dbc::ReportTo(q));
}

}  // extern "C"
