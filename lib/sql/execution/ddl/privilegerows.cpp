// The SYSPRIVILEGES rows of a table made or dropped by DDL.
#include "lib/sql/execution/ddl/privilegerows.h"

#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/execution/ddl/systemtable.h"

namespace ks::sql::execution {
namespace {

// Writes and deletes the SYSPRIVILEGES rows of one table, reaching the system table through
// SystemTable. Both entry points build the same column mapping with Privileges, let Usable check
// and open the table, and then insert four rows or scan for matching ones. Success is often judged
// by the message code of the queue, so an error already queued on entry can turn the result into
// false.
enum {
    TABLE_QUALIFIER,
    TABLE_OWNER,
    TABLE_NAME,
    GRANTOR,
    GRANTEE,
    PRIVILEGE,
    IS_GRANTABLE,
    TABLE_CATALOG,
    TABLE_SCHEMA
};

SystemTable Privileges(DBCHANDLE queue, DBCHANDLE catalog) {
    // The names must stay in the order of the enum above, whose values are positions in this list.
    return SystemTable(queue, catalog, "SYSPRIVILEGES",
                       {"TABLE_QUALIFIER", "TABLE_OWNER", "TABLE_NAME", "GRANTOR", "GRANTEE",
                        "PRIVILEGE", "IS_GRANTABLE", "TABLE_CATALOG", "TABLE_SCHEMA"});
}

// Whether the table is there to be used; a protected catalog must have it.
bool Usable(DBCHANDLE queue, SystemTable& privileges, const SQLSTATEMENT_S* statement,
            const char* mode, bool required) {
    if (!privileges.defined()) {
        if (required) {
            DBCRegisterMsgS(queue, "HY000", 1, DBC_ERROR,
                            "Missing system table: ", "SYSPRIVILEGES");
        }
        return false;
    }
    return privileges.Open(statement, mode);
}

const char* TextOf(const char* text) {
    return text != nullptr ? text : "";
}

}  // namespace

bool WritePrivileges(DBCHANDLE queue, const SQLSTATEMENT_S* statement, DBCHANDLE catalog,
                     const DSTABLE_S& table, const char* user, bool required) {
    for (const char* privilege : {"DELETE", "INSERT", "SELECT", "UPDATE"}) {
        SystemTable privileges = Privileges(queue, catalog);
        if (!Usable(queue, privileges, statement, "Insert", required)) {
            // Usable is false both for an absent optional table and after an error. The queue
            // tells them apart: without an error code there was simply nothing to write, which
            // counts as success.
            return DBCGetMsgCodeS(queue) >= 0;
        }
        privileges.ClearRow();
        privileges.Put(TABLE_QUALIFIER, "");
        privileges.Put(TABLE_OWNER, "");
        privileges.Put(TABLE_NAME, TextOf(table.name));
        privileges.Put(GRANTOR, TextOf(user));
        privileges.Put(GRANTEE, TextOf(user));
        privileges.Put(PRIVILEGE, privilege);
        privileges.Put(IS_GRANTABLE, "YES");
        privileges.Put(TABLE_CATALOG, "");
        privileges.Put(TABLE_SCHEMA, TextOf(table.schema));
        if (!privileges.Insert()) {
            // Rows inserted for earlier privileges stay; CreateTable removes them through
            // UndoCreate.
            return false;
        }
    }
    return true;
}

bool DeletePrivileges(DBCHANDLE queue, const SQLSTATEMENT_S* statement, DBCHANDLE catalog,
                      const char* schema, const char* name, bool required) {
    SystemTable privileges = Privileges(queue, catalog);
    if (!Usable(queue, privileges, statement, "Delete", required)) {
        return DBCGetMsgCodeS(queue) >= 0;
    }
    // A column the table lacks counts as equal, so without TABLE_SCHEMA rows are matched by name
    // alone. A null text compares as an empty one.
    const auto same = [&](int column, const char* text) {
        return !privileges.Has(column) ||
               DBCStrCmpS(privileges.Text(column).c_str(), DBC_NTS, TextOf(text), DBC_NTS) == 0;
    };
    for (bool first = true; privileges.Fetch(first); first = false) {
        if (same(TABLE_SCHEMA, schema) && same(TABLE_NAME, name) && !privileges.Delete()) {
            return false;
        }
    }
    // Fetch ends the loop at the last row and on an error alike; the message code separates the
    // two.
    return DBCGetMsgCodeS(queue) >= 0;
}

}  // namespace ks::sql::execution
