// The tables of the SQL side (TLM_TABLES) and their cascades.
#include <cstring>
#include <string>
#include <vector>

#include "generator/repository/access.h"
#include "generator/repository/tlmdb.h"
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::repository::sql_table {

using T = TLMDB_TABLE_S;

// Serves as parameter list and as row layout, so selects that use it for rows must list the schema
// before the table name.
constexpr Field kTable[] = {KeyText(offsetof(T, SCHEMA_NAME), 256),
                            KeyText(offsetof(T, TABLE_NAME), 256)};

// A new and an old name, bound in this order.
struct Renaming {
    // Both names share one record because a write takes its parameters from a single record. The
    // two members have the same type, so swapping them would compile and rename in the wrong
    // direction.
    TLMDB_TABLE_S new_table;
    TLMDB_TABLE_S old_table;
};
// SET precedes WHERE in the updates, so the new name is bound first. Renaming A.X to B.Y binds B,
// Y, A, X. Each offset is that of the member plus that of the name within it.
constexpr Field kNewThenOld[] = {
    KeyText(offsetof(Renaming, new_table) + offsetof(T, SCHEMA_NAME), 256),
    KeyText(offsetof(Renaming, new_table) + offsetof(T, TABLE_NAME), 256),
    KeyText(offsetof(Renaming, old_table) + offsetof(T, SCHEMA_NAME), 256),
    KeyText(offsetof(Renaming, old_table) + offsetof(T, TABLE_NAME), 256)};

// A blank schema name made empty: the name an empty schema is stored as
// where a key column takes no empty text, delivered as it was given.
void EmptyBlankSchema(T& table) {
    // strspn gives the length of the leading blanks, and a terminator right behind them means
    // there is nothing else. Three blanks lead to index 3, the terminator, and the name becomes
    // empty; for " A" index 1 holds 'A' and the name stays. The name must be terminated.
    if (table.SCHEMA_NAME[std::strspn(table.SCHEMA_NAME, " ")] == '\0') {
        table.SCHEMA_NAME[0] = '\0';
    }
}

// The caller's callback behind one that empties a blank schema name.
struct BlankSchemaAsEmpty {
    // The callback and the user pointer of the caller, kept together because the select has room
    // for just one user pointer, which now carries this adapter.
    TLMDBROWPROC proc;
    void* user;

    // Static so that it can be passed as a plain function pointer; the object comes back through
    // `self`. The row is changed in place before the caller sees it, and the result of the
    // caller's callback is handed back unchanged.
    static int Call(void* row, void* self) {
        EmptyBlankSchema(*static_cast<T*>(row));
        const auto* adapter = static_cast<const BlankSchemaAsEmpty*>(self);
        return adapter->proc(row, adapter->user);
    }
};

// A select of one table record, its blank schema delivered empty.
DBCRETURN SelectTable(DBCHANDLE q, PDBSCONNECTION_S c, const char* sql, T* table) {
    // Must come first, as the code below reads the key from the record and writes the row back
    // into it.
    if (table == nullptr) {
        DBCRegisterMsgCodeS(q, DBC_NO_DATA);
        return DBCGetMsgCodeS(q);
    }
    // kTable is parameter list and output at once: the names looked up are overwritten by the
    // stored ones. That is why the schema has to be emptied again after a successful fetch.
    if (FetchOne(q, c, sql, table, sizeof *table, kTable, kTable)) {
        EmptyBlankSchema(*table);
    } else {
        DBCRegisterMsgCodeS(q, DBC_NO_DATA);
    }
    // The return code is read from the queue of `q`, so it reflects what was registered there and
    // not the bool of FetchOne.
    return DBCGetMsgCodeS(q);
}

DBCRETURN SelectTables(DBCHANDLE q, PDBSCONNECTION_S c, const char* sql, TLMDBROWPROC proc,
                       void* user) {
    // The adapter lives in this frame, so its address is good only until SelectRows returns.
    BlankSchemaAsEmpty adapter{proc, user};
    // A null callback is passed on as null. Wrapping it would hide its absence from SelectRows and
    // let the adapter call a null pointer.
    return SelectRows(q, c, sql, nullptr, {}, {}, kTable, sizeof(T),
                      proc == nullptr ? nullptr : BlankSchemaAsEmpty::Call, &adapter);
}

// Shared by NameUse, Rename and Delete, so a table added here joins all three. It must have the
// columns SCHEMA_NAME and TABLE_NAME, since the statements are built around those names.
constexpr const char* kCascadeTables[] = {"TLM_TABLES", "TLM_COLUMNS", "TLM_INDEXES",
                                          "TLM_INTERFACE_TABLE_MAPPING", "TLM_SELECTED_TABLES"};

template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
    // The array length is deduced from the argument and bounds the search, so a name that fills
    // its field without a terminator is still read correctly.
    return std::string(field, strnlen(field, N));
}

// Compares at most the size of each field and distinguishes case, so a rename from "orders" to
// "ORDERS" counts as a change.
bool SameName(const T& a, const T& b) {
    return std::strncmp(a.SCHEMA_NAME, b.SCHEMA_NAME, sizeof a.SCHEMA_NAME) == 0 &&
           std::strncmp(a.TABLE_NAME, b.TABLE_NAME, sizeof a.TABLE_NAME) == 0;
}

// Whether the tables of the cascade hold rows of `table`: none, some, or
// unknown when a count failed (its error in the queue).
enum class Use { kFree, kInUse, kUnknown };

// Asks each table in turn and stops at the first one with rows, or at the first count that fails.
// kFree therefore means that all the tables were counted and had none.
Use NameUse(DBCHANDLE q, PDBSCONNECTION_S c, const T& table) {
    // One record carries the key in and the count out. The table must stay the first member,
    // because the offsets in kTable are measured from the start of the record.
    struct Probe {
        T table;
        std::int32_t count;
    };
    constexpr Field kCount[] = {Integer(offsetof(Probe, count))};
    for (const char* name : kCascadeTables) {
        const std::string sql = std::string(R"(SELECT COUNT(*) FROM ")") + name +
                                R"(" WHERE "SCHEMA_NAME" = ? AND "TABLE_NAME" = ?)";
        // Built anew for each table, so each count starts from 0 and from the original names.
        Probe probe{table, 0};
        if (!FetchOne(q, c, sql.c_str(), &probe, sizeof probe, kTable, kCount)) {
            return Use::kUnknown;
        }
        if (probe.count != 0) {
            return Use::kInUse;
        }
    }
    return Use::kFree;
}

// The cascade moves every row or none: a name in use is refused before
// anything changes (where the database has no transactions, a conflict
// midway could not be undone), and the updates run as one transaction.
DBCRETURN Rename(DBCHANDLE q, PDBSCONNECTION_S c, const T* old_table, const T* new_table) {
    // Equal names have to leave here: the check below would find the table's own rows under the
    // new name and refuse. A missing record also changes nothing, and the result is whatever code
    // the queue holds.
    if (old_table == nullptr || new_table == nullptr || SameName(*old_table, *new_table)) {
        return DBCGetMsgCodeS(q);
    }
    // Only the new name is checked. An old name without rows passes, and its updates then match
    // nothing.
    const Use use = NameUse(q, c, *new_table);
    // An unanswered check counts as a refusal, since going on could merge two tables. No message
    // is added because the failed count has left its own.
    if (use == Use::kUnknown) {
        return DBCGetMsgCodeS(q);
    }
    if (use == Use::kInUse) {
        const std::string name =
            FieldText(new_table->SCHEMA_NAME) + "." + FieldText(new_table->TABLE_NAME);
        // 23000 is the SQLSTATE for an integrity constraint violation, so callers see the same
        // state as for a duplicate key reported by a database. The message names the table as
        // schema.table.
        DBCRegisterMsgS(q, "23000", 0, DBC_ERROR, "The repository holds rows of the table ",
                        name.c_str(), " already: the rename is refused");
        return DBCGetMsgCodeS(q);
    }
    // The statements are collected first so that WriteAll receives them together; separate writes
    // would lose the single transaction. They have the same four placeholders and can share one
    // parameter record.
    std::vector<std::string> updates;
    for (const char* table : kCascadeTables) {
        updates.push_back(std::string("UPDATE \"") + table +
                          R"(" SET "SCHEMA_NAME" = ?, "TABLE_NAME" = ? )"
                          R"(WHERE "SCHEMA_NAME" = ? AND "TABLE_NAME" = ?)");
    }
    // The order turns round here: the function takes the old name first, while the record starts
    // with the new one.
    const Renaming renaming{*new_table, *old_table};
    WriteAll(q, c, updates, &renaming, kNewThenOld);
    return DBCGetMsgCodeS(q);
}

DBCRETURN Delete(DBCHANDLE q, PDBSCONNECTION_S c, const T* table) {
    // One separate write per table. The single results are not examined, so the loop goes on
    // through the list, and the code returned at the end is that of the queue.
    for (const char* name : kCascadeTables) {
        const std::string sql = std::string("DELETE FROM \"") + name +
                                R"(" WHERE "SCHEMA_NAME" = ? AND "TABLE_NAME" = ?)";
        Write(q, c, {sql.c_str()}, table, kTable);
    }
    return DBCGetMsgCodeS(q);
}

// Names no columns, so it depends on TLM_TABLES consisting of schema and table name in this order.
constexpr Statement kInsert = {R"(INSERT INTO "TLM_TABLES" VALUES (?, ?))", kTable};
constexpr char kSelected[] = R"(SELECT "SCHEMA_NAME", "TABLE_NAME" FROM "TLM_SELECTED_TABLES" )"
                             R"(ORDER BY "SCHEMA_NAME", "TABLE_NAME")";
constexpr char kAll[] =
    R"(SELECT "SCHEMA_NAME", "TABLE_NAME" FROM "TLM_TABLES" ORDER BY "SCHEMA_NAME", "TABLE_NAME")";
constexpr char kAvailable[] =
    R"(SELECT A."SCHEMA_NAME", A."TABLE_NAME" FROM "TLM_TABLES" A WHERE NOT EXISTS )"
    R"((SELECT B."SCHEMA_NAME", B."TABLE_NAME" FROM "TLM_SELECTED_TABLES" B WHERE )"
    R"(A."SCHEMA_NAME" = B."SCHEMA_NAME" AND A."TABLE_NAME" = B."TABLE_NAME") )"
    R"(ORDER BY A."SCHEMA_NAME", A."TABLE_NAME")";

// Selects the key it was given, so what matters is whether a row exists. SelectTable turns a miss
// into DBC_NO_DATA.
constexpr char kSelectSelected[] =
    R"(SELECT "SCHEMA_NAME", "TABLE_NAME" FROM "TLM_SELECTED_TABLES" WHERE "SCHEMA_NAME" = ? )"
    R"(AND "TABLE_NAME" = ?)";
constexpr Statement kInsertSelected = {
    R"(INSERT INTO "TLM_SELECTED_TABLES" ("SCHEMA_NAME", "TABLE_NAME") VALUES (?, ?))", kTable};
// Copies all stored tables in one statement and clears nothing beforehand; kDeleteSelectedAll is
// the statement that empties the selection.
constexpr Statement kInsertSelectedAll = {
    R"(INSERT INTO "TLM_SELECTED_TABLES" SELECT "SCHEMA_NAME", "TABLE_NAME" FROM "TLM_TABLES")",
    {}};
constexpr Statement kDeleteSelected = {
    R"(DELETE FROM "TLM_SELECTED_TABLES" WHERE "SCHEMA_NAME" = ? AND "TABLE_NAME" = ?)", kTable};
constexpr Statement kDeleteSelectedAll = {R"(DELETE FROM "TLM_SELECTED_TABLES")", {}};
// Statements without parameters still run on a record.
constexpr char kNoRecord[] = "";

DBCRETURN UpdateSelected(DBCHANDLE q, PDBSCONNECTION_S c, const T* old_table, const T* new_table) {
    // Checked before both records are copied below, which would dereference a null pointer.
    if (old_table == nullptr || new_table == nullptr) {
        return DBCGetMsgCodeS(q);
    }
    const Renaming renaming{*new_table, *old_table};
    // Renames the entry in the selection alone. Unlike Rename it neither asks whether the new name
    // is in use nor touches the other tables of the cascade.
    return Write(q, c,
                 {R"(UPDATE "TLM_SELECTED_TABLES" SET "SCHEMA_NAME" = ?, "TABLE_NAME" = ? )"
                  R"(WHERE "SCHEMA_NAME" = ? AND "TABLE_NAME" = ?)"},
                 &renaming, kNewThenOld);
}

}  // namespace ks::repository::sql_table

extern "C" {

DBCRETURN TLMDBSelectTables(DBCHANDLE q, PDBSCONNECTION_S c, TLMDBROWPROC proc, void* user) {
    namespace t = ks::repository::sql_table;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return t::SelectTables(q, c, t::kAll, proc, user); },
        ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBSelectAvailableTables(DBCHANDLE q, PDBSCONNECTION_S c, TLMDBROWPROC proc,
                                     void* user) {
    namespace t = ks::repository::sql_table;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return t::SelectTables(q, c, t::kAvailable, proc, user); },
        ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBSelectSelectedTables(DBCHANDLE q, PDBSCONNECTION_S c, TLMDBROWPROC proc,
                                    void* user) {
    namespace t = ks::repository::sql_table;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return t::SelectTables(q, c, t::kSelected, proc, user); },
        ks::dbc::ReportTo(q));
}

std::int32_t TLMDBGetSelectedTablesCount(DBCHANDLE q, PDBSCONNECTION_S c) {
    // A count is returned, so the guard gets 0 where the other functions hand it DBC_ERROR.
    return ks::GuardEntry(
        0,
        [&] {
            return ks::repository::Count(q, c, R"(SELECT COUNT(*) FROM "TLM_SELECTED_TABLES")");
        },
        ks::dbc::ReportTo(q));
}

// The record is input and output: the caller fills in both names, and a hit replaces them with the
// stored ones, a blank schema made empty.
DBCRETURN TLMDBSelectTable(DBCHANDLE q, PDBSCONNECTION_S c, TLMDB_TABLE_S* table) {
    namespace t = ks::repository::sql_table;
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            return t::SelectTable(
                q, c,
                R"(SELECT "SCHEMA_NAME", "TABLE_NAME" FROM "TLM_TABLES" WHERE "SCHEMA_NAME" = ? )"
                R"(AND "TABLE_NAME" = ?)",
                table);
        },
        ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBInsertTable(DBCHANDLE q, PDBSCONNECTION_S c, const TLMDB_TABLE_S* table) {
    using ks::repository::sql_table::kInsert;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, kInsert, table); }, ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBRenameTable(DBCHANDLE q, PDBSCONNECTION_S c, const TLMDB_TABLE_S* old_table,
                           const TLMDB_TABLE_S* new_table) {
    return ks::GuardEntry(
        DBC_ERROR, [&] { return ks::repository::sql_table::Rename(q, c, old_table, new_table); },
        ks::dbc::ReportTo(q));
}

// Goes through the whole cascade, so the columns, indexes, interface mappings and selection of the
// table go with it. TLMDBDeleteSelectedTable takes back just the selection.
DBCRETURN TLMDBDeleteTable(DBCHANDLE q, PDBSCONNECTION_S c, const TLMDB_TABLE_S* table) {
    return ks::GuardEntry(
        DBC_ERROR, [&] { return ks::repository::sql_table::Delete(q, c, table); },
        ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBSelectSelectedTable(DBCHANDLE q, PDBSCONNECTION_S c, TLMDB_TABLE_S* table) {
    namespace t = ks::repository::sql_table;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return t::SelectTable(q, c, t::kSelectSelected, table); },
        ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBInsertSelectedTable(DBCHANDLE q, PDBSCONNECTION_S c, const TLMDB_TABLE_S* table) {
    using ks::repository::sql_table::kInsertSelected;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, kInsertSelected, table); }, ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBInsertSelectedTablesAll(DBCHANDLE q, PDBSCONNECTION_S c) {
    namespace t = ks::repository::sql_table;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, t::kInsertSelectedAll, t::kNoRecord); },
        ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBDeleteSelectedTable(DBCHANDLE q, PDBSCONNECTION_S c, const TLMDB_TABLE_S* table) {
    using ks::repository::sql_table::kDeleteSelected;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, kDeleteSelected, table); }, ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBDeleteSelectedTablesAll(DBCHANDLE q, PDBSCONNECTION_S c) {
    namespace t = ks::repository::sql_table;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, t::kDeleteSelectedAll, t::kNoRecord); },
        ks::dbc::ReportTo(q));
}

// Takes the old name before the new one, as TLMDBRenameTable does. A rename through that function
// already covers the selection, so this one is for changing the selection by itself.
DBCRETURN TLMDBUpdateSelectedTable(DBCHANDLE q, PDBSCONNECTION_S c, const TLMDB_TABLE_S* old_table,
                                   const TLMDB_TABLE_S* new_table) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] { return ks::repository::sql_table::UpdateSelected(q, c, old_table, new_table); },
        ks::dbc::ReportTo(q));
}

}  // extern "C"
