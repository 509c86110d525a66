// The SQL type of each native COBOL type (TLM_COLUMN_TYPES).
#include "generator/repository/access.h"
#include "generator/repository/step_queue.h"
#include "generator/repository/tlmdb.h"
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::repository::column_type {

using CT = TLMDB_COLUMN_TYPE_S;

// The lists share their entries, so the offset of each member is written down once.
constexpr Field kNative[] = {Integer(offsetof(CT, NATIVE_TYPE))};
constexpr Field kBoth[] = {kNative[0], Integer(offsetof(CT, SQL_TYPE))};
// The UPDATE takes the new SQL type first and the key last.
constexpr Field kSqlThenNative[] = {kBoth[1], kNative[0]};

// NATIVE_TYPE is both the parameter and the first result column, so this is used with kNative
// going in and kBoth coming out.
constexpr char kSelectOne[] =
    R"(SELECT "NATIVE_TYPE", "SQL_TYPE" FROM "TLM_COLUMN_TYPES" WHERE "NATIVE_TYPE" = ?)";
// Names no columns, so the values rely on the table having exactly NATIVE_TYPE and SQL_TYPE, in
// that order.
constexpr Statement kInsert = {R"(INSERT INTO "TLM_COLUMN_TYPES" VALUES (?, ?))", kBoth};
constexpr Statement kUpdate = {
    R"(UPDATE "TLM_COLUMN_TYPES" SET "SQL_TYPE" = ? WHERE "NATIVE_TYPE" = ?)", kSqlThenNative};
// Binds only the key; the SQL_TYPE of the record passed in plays no part.
constexpr Statement kDelete = {R"(DELETE FROM "TLM_COLUMN_TYPES" WHERE "NATIVE_TYPE" = ?)",
                               kNative};

// Inserts the type when it has no row yet, else updates it; nothing after
// an error of the lookup.
DBCRETURN Set(DBCHANDLE q, PDBSCONNECTION_S c, const CT* type) {
    // Without a record nothing is run, and the code already in the queue is returned.
    if (type == nullptr) {
        return DBCGetMsgCodeS(q);
    }
    // The lookup overwrites the record it is given. If 5 is stored with SQL type 12 and the caller
    // passes 5 with 4, the copy ends up with 12 while the UPDATE still writes the 4 from type.
    CT copy = *type;
    bool failed = false;
    bool found = false;
    {
        // The lookup has a queue of its own, so that finding no row can be told from an error. The
        // result is taken out before the block ends, as the queue is gone by the time of the
        // write.
        StepQueue lookup(q);
        found = FetchOne(lookup.get(), c, kSelectOne, &copy, sizeof copy, kNative, kBoth);
        failed = lookup.failed();
    }
    if (failed) {
        return DBCGetMsgCodeS(q);
    }
    return Write(q, c, found ? kUpdate : kInsert, type);
}

}  // namespace ks::repository::column_type

extern "C" {

// Has no filter, hence the null record and the empty parameter lists.
DBCRETURN TLMDBSelectColumnTypes(DBCHANDLE q, PDBSCONNECTION_S c, TLMDBROWPROC proc, void* user) {
    namespace t = ks::repository::column_type;
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            return ks::repository::SelectRows(
                q, c,
                R"(SELECT "NATIVE_TYPE", "SQL_TYPE" FROM "TLM_COLUMN_TYPES" ORDER BY "NATIVE_TYPE")",
                nullptr, {}, {}, t::kBoth, sizeof(TLMDB_COLUMN_TYPE_S), proc, user);
        },
        ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBSelectColumnType(DBCHANDLE q, PDBSCONNECTION_S c, TLMDB_COLUMN_TYPE_S* type) {
    namespace t = ks::repository::column_type;
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            // A null record is answered as if no row had been found.
            if (type == nullptr) {
                DBCRegisterMsgCodeS(q, DBC_NO_DATA);
                return DBCGetMsgCodeS(q);
            }
            // The caller fills NATIVE_TYPE; the row found is written back into the same record.
            return ks::repository::SelectOne(q, c, t::kSelectOne, type, sizeof *type, t::kNative,
                                             t::kBoth);
        },
        ks::dbc::ReportTo(q));
}

// Write needs no qualifier because the type of kInsert lets the compiler find it in
// ks::repository. The same holds for the update and the delete below.
DBCRETURN TLMDBInsertColumnType(DBCHANDLE q, PDBSCONNECTION_S c, const TLMDB_COLUMN_TYPE_S* type) {
    using ks::repository::column_type::kInsert;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, kInsert, type); }, ks::dbc::ReportTo(q));
}

// Does no lookup first: a NATIVE_TYPE without a row matches nothing, and no row is added.
DBCRETURN TLMDBUpdateColumnType(DBCHANDLE q, PDBSCONNECTION_S c, const TLMDB_COLUMN_TYPE_S* type) {
    using ks::repository::column_type::kUpdate;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, kUpdate, type); }, ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBDeleteColumnType(DBCHANDLE q, PDBSCONNECTION_S c, const TLMDB_COLUMN_TYPE_S* type) {
    using ks::repository::column_type::kDelete;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, kDelete, type); }, ks::dbc::ReportTo(q));
}

// For callers that do not know whether the type already has a row.
DBCRETURN TLMDBSetColumnType(DBCHANDLE q, PDBSCONNECTION_S c, const TLMDB_COLUMN_TYPE_S* type) {
    return ks::GuardEntry(
        DBC_ERROR, [&] { return ks::repository::column_type::Set(q, c, type); },
        ks::dbc::ReportTo(q));
}

}  // extern "C"
