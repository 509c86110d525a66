// SYSPRIVILEGES rows of users.
#include "lib/brisant/inprocess/privilegerows.h"

#include <array>
#include <string>
#include <vector>

#include "lib/brisant/records/adminrecords.h"
#include "lib/brisant/records/recordtext.h"
#include "lib/datasrc/catalog/rows/sysnames.h"
#include "lib/datasrc/catalog/rows/systablerows.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::brisant::inprocess {
namespace {

namespace p = ks::catalog::privileges;
using ks::catalog::SystemRows;

// Translates between SYSPRIVILEGES rows, which name one privilege each, and the privilege list of
// a user record, whose entries hold four flags for one table. Loading collects the grants of the
// user first and then folds them into entries; writing goes the other way and makes a row for each
// flag that is set. Deleting also collects first and then finds each row again by key, so the scan
// has ended before the first row is removed. Failures are reported through the queue.
struct Grant {
    std::string schema;
    std::string table;
    std::string privilege;
};

// Every row granted to `grantee` with a table name, in file order.
std::vector<Grant> GrantsTo(DBCHANDLE queue, Session& session, std::string_view grantee) {
    std::vector<Grant> grants;
    SystemRows rows(queue, *session.data, "SYSPRIVILEGES", "Select", p::kNames);
    // A layout without one of these columns and a file that does not open both give an empty list,
    // which callers treat like a user without grants.
    if (!rows.Has(p::TABLE_NAME) || !rows.Has(p::GRANTEE) || !rows.Open()) {
        return grants;
    }
    for (DBCRETURN rc = rows.FetchFirst(); ks::catalog::Found(rc); rc = rows.Next()) {
        std::string table = rows.Text(p::TABLE_NAME);
        // Rows without a table name are skipped here, so they are neither loaded nor found by
        // DeletePrivileges.
        if (!table.empty() && rows.Text(p::GRANTEE) == grantee) {
            grants.push_back(
                {rows.Text(p::TABLE_SCHEMA), std::move(table), rows.Text(p::PRIVILEGE)});
        }
    }
    // Reaching the end of the rows is the normal way out of the loop and must not stay in the
    // queue as a result.
    ks::catalog::ClearNoData(queue);
    return grants;
}

// The names are compared exactly. Another privilege gives null, and LoadTablePrivileges then sets
// no flag, though the entry for the table has been made by that time.
std::int32_t* FlagOf(BNTABLEPRIVILEGES_S& entry, std::string_view privilege) {
    return privilege == "DELETE"   ? &entry.del
           : privilege == "INSERT" ? &entry.ins
           : privilege == "SELECT" ? &entry.sel
           : privilege == "UPDATE" ? &entry.upd
                                   : nullptr;
}

// The user's entry for schema.table, made when there is none.
BNTABLEPRIVILEGES_S* EntryFor(DBCHANDLE queue, KSHEAP heap, BNUSER_S* user, const Grant& grant) {
    // The walk moves the position kept in the list itself, so the body must not start a second
    // walk over the same list.
    for (void* e = FirstOf(user->privileges); e != nullptr;
         e = ks_lssetpos(user->privileges, KS_LS_NEXT, nullptr)) {
        auto* entry = static_cast<BNTABLEPRIVILEGES_S*>(e);
        if (View(entry->schema) == grant.schema && View(entry->table) == grant.table) {
            return entry;
        }
    }
    BNTABLEPRIVILEGES_S* entry = BNAllocTablePrivilegesS(queue, heap);
    if (entry == nullptr) {
        return nullptr;
    }
    entry->schema = CopyText(queue, heap, grant.schema);
    entry->table = CopyText(queue, heap, grant.table);
    entry->userid = CopyText(queue, heap, View(user->userid));
    // The entry belongs to the list only once the insert succeeds. Until then it is freed here,
    // also when just one of the three texts could not be copied.
    if (entry->schema == nullptr || entry->table == nullptr || entry->userid == nullptr ||
        ks_lsinsert(user->privileges, KS_LS_TAIL, entry) == 0) {
        BNFreeTablePrivilegesS(queue, entry);
        return nullptr;
    }
    return entry;
}

}  // namespace

void LoadTablePrivileges(DBCHANDLE queue, Session& session, KSHEAP heap, BNUSER_S* user) {
    // A null user is accepted because BNLoadUserLocalS passes on the result of ReadUser without
    // testing it.
    if (!session.load_privileges || user == nullptr) {
        return;
    }
    // Rows for SELECT and INSERT on the same schema and table end in one entry: the first makes it
    // and sets sel, the second finds it and sets ins.
    for (const Grant& grant : GrantsTo(queue, session, View(user->userid))) {
        BNTABLEPRIVILEGES_S* entry = EntryFor(queue, heap, user, grant);
        if (entry == nullptr) {
            // Loading stops at the first entry that cannot be made; the entries added before it
            // stay in the list.
            return;
        }
        if (std::int32_t* flag = FlagOf(*entry, grant.privilege)) {
            *flag = 1;
        }
    }
}

DBCRETURN WritePrivileges(DBCHANDLE queue, Session& session, const BNUSER_S* user) {
    SystemRows rows(queue, *session.data, "SYSPRIVILEGES", "Insert", p::kNames);
    // With an empty list nothing is opened, and the code already in the queue is returned.
    if (!rows.Has(p::PRIVILEGE) || FirstOf(user->privileges) == nullptr || !rows.Open()) {
        return DBCGetMsgCodeS(queue);
    }
    for (void* e = FirstOf(user->privileges); e != nullptr;
         e = ks_lssetpos(user->privileges, KS_LS_NEXT, nullptr)) {
        const auto& entry = *static_cast<const BNTABLEPRIVILEGES_S*>(e);
        const std::array<std::pair<std::int32_t, const char*>, 4> flags = {{{entry.del, "DELETE"},
                                                                            {entry.ins, "INSERT"},
                                                                            {entry.sel, "SELECT"},
                                                                            {entry.upd, "UPDATE"}}};
        // An entry with sel and upd set gives two rows, SELECT and then UPDATE; one with four zero
        // flags gives none.
        for (const auto& [granted, privilege] : flags) {
            if (granted == 0) {
                continue;
            }
            // The same row buffer serves each insert, so it is emptied before the next values go
            // in.
            rows.ClearRow();
            rows.Put(p::TABLE_QUALIFIER, "");
            rows.Put(p::TABLE_CATALOG, "");
            // The schema fills both the owner and the schema column.
            rows.Put(p::TABLE_OWNER, View(entry.schema));
            rows.Put(p::TABLE_SCHEMA, View(entry.schema));
            rows.Put(p::TABLE_NAME, View(entry.table));
            rows.Put(p::GRANTOR, session.user_id);
            rows.Put(p::GRANTEE, View(user->userid));
            rows.Put(p::PRIVILEGE, privilege);
            rows.Put(p::IS_GRANTABLE, "YES");
            // The first failed insert ends the writing; rows inserted before it are not taken
            // back.
            if (rows.Insert() == DBC_ERROR) {
                return DBCGetMsgCodeS(queue);
            }
        }
    }
    return DBCGetMsgCodeS(queue);
}

void DeletePrivileges(DBCHANDLE queue, Session& session, std::string_view grantee) {
    const std::vector<Grant> grants = GrantsTo(queue, session, grantee);
    if (grants.empty()) {
        return;
    }
    SystemRows rows(queue, *session.data, "SYSPRIVILEGES", "Delete", p::kNames);
    if (!rows.UseKey(p::TABLE_CATALOG, p::TABLE_SCHEMA,
                     {p::TABLE_NAME, p::GRANTEE, p::PRIVILEGE}) ||
        !rows.Open()) {
        ks::catalog::ClearNoData(queue);
        return;
    }
    for (const Grant& grant : grants) {
        rows.ClearRow();
        // The catalog is part of the key and is put as the empty text that WritePrivileges stores,
        // so that its rows are found again.
        rows.Put(p::TABLE_CATALOG, "");
        rows.Put(p::TABLE_SCHEMA, grant.schema);
        rows.Put(p::TABLE_NAME, grant.table);
        rows.Put(p::GRANTEE, grantee);
        rows.Put(p::PRIVILEGE, grant.privilege);
        // Delete works on the row that Fetch made current, so it runs only after a hit. Equal rows
        // gave equal grants, so their key is fetched once for each.
        if (rows.Fetch() == DBC_SUCCESS) {
            rows.Delete();
        }
    }
    ks::catalog::ClearNoData(queue);
}

}  // namespace ks::brisant::inprocess
