// Execution of CREATE TABLE and DROP TABLE plans: the table's file, its
// definition and its privilege rows, made or removed together.
#include "lib/sql/execution/ddlexecute.h"

#include <array>
#include <memory>

#include "lib/base/platform/entryguard.h"
#include "lib/datasrc/catalog/rows/catalogdata.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/facade/dsfacade.h"
#include "lib/dbc/strings/attr.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/execution/ddl/privilegerows.h"
#include "lib/sql/execution/ddl/systemtable.h"
#include "lib/sql/execution/ddl/targetcatalog.h"
#include "lib/sql/execution/execunit.h"

namespace {

using ks::sql::execution::ScratchQueue;
using ks::sql::execution::TargetCatalog;

constexpr DBCLEN kAttributesMax = 4096;

struct FreeTable {
    void operator()(DSTABLE_S* table) const { DSFreeTableS(nullptr, table); }
};
using OwnedTable = std::unique_ptr<DSTABLE_S, FreeTable>;

const char* SessionUser(const SQLEXECUNIT_S* unit) {
    return unit->session_context != nullptr ? unit->session_context->user : nullptr;
}

DBCHANDLE SessionCatalog(const SQLEXECUNIT_S* unit) {
    return unit->session_context != nullptr ? unit->session_context->default_catalog : nullptr;
}

// Where the privilege rows go: the catalog the statement named, else the
// session's.
DBCHANDLE PrivilegeCatalog(const SQLEXECUNIT_S* unit, const TargetCatalog& target) {
    return target.opened() ? target.handle() : SessionCatalog(unit);
}

bool IsSystemTable(const char* attributes) {
    std::array<KSTCHAR_T, 64> type{};
    DBCGetAttributeValueS(nullptr, attributes, DBC_NTS, "TableType", DBC_NTS, type.data(),
                          static_cast<DBCLEN>(type.size()));
    return DBCStrCmpS(type.data(), DBC_NTS, "SystemTable", DBC_NTS) == 0;
}

// Removes a table again whose privileges could not be written, with the
// rows that were, and the file when this statement made it.
void UndoCreate(const SQLSTATEMENT_S* statement, DBCHANDLE catalog, DBCHANDLE privileges,
                const DDCREATETABLEPLAN_S& plan) {
    PDSTABLE_S table = plan.table;
    ScratchQueue scratch;
    ks::sql::execution::DeletePrivileges(scratch.get(), statement, privileges, table->schema,
                                         table->name, false);
    DSDropTableDefinitionS(scratch.get(), catalog, table->schema, DBC_NTS, table->name, DBC_NTS);
    if (plan.existing == 0) {
        DSDropTableFileS(scratch.get(), catalog, table);
    }
}

// The table's file: made anew, or, ON EXISTING FILE, the file that is there
// held against the definition, which takes the keys the file has.
bool PrepareTableFile(DBCHANDLE queue, DBCHANDLE catalog, const DDCREATETABLEPLAN_S& plan) {
    if (plan.existing != 0) {
        return DSDescribeTableFileS(queue, catalog, plan.table) >= 0;
    }
    return DSCreateTableFileS(queue, catalog, plan.table) >= 0;
}

void CreateTable(DBCHANDLE queue, SQLEXECUNIT_S* unit, const DDCREATETABLEPLAN_S& plan) {
    PDSTABLE_S table = plan.table;
    SQLSTATEMENT_S* statement = unit->statement_context;
    TargetCatalog target(queue, statement, plan.catalog, plan.hcatalog);
    if (target.handle() == nullptr) {
        return;
    }
    // The tables only a protected catalog has are never made by SQL.
    if (ks::catalog::IsProtectedOnly(table->name != nullptr ? table->name : "") ||
        !ks::sql::execution::MayChangeTables(queue, statement, SessionCatalog(unit),
                                             target.handle(), SessionUser(unit), table->name)) {
        if (DBCGetMsgCodeS(queue) >= 0) {
            ks::sql::execution::RefuseTable(queue, table->name);
        }
        return;
    }
    // The back ends refuse to create over an existing file, so a file
    // removed below is always the one made here.
    if (!PrepareTableFile(queue, target.handle(), plan)) {
        return;
    }
    if (DSCreateTableDefinitionS(queue, target.handle(), table, nullptr, 0) < 0) {
        if (plan.existing == 0) {
            ScratchQueue scratch;
            DSDropTableFileS(scratch.get(), target.handle(), table);
        }
        return;
    }
    // A new table starts with its creator's privileges only: grants left
    // behind by an earlier table of the name do not pass to it.
    DBCHANDLE privileges = PrivilegeCatalog(unit, target);
    const bool required = ks::sql::execution::IsProtected(queue, privileges);
    if (!ks::sql::execution::DeletePrivileges(queue, statement, privileges, table->schema,
                                              table->name, required) ||
        !ks::sql::execution::WritePrivileges(queue, statement, privileges, *table,
                                             SessionUser(unit), required)) {
        UndoCreate(statement, target.handle(), privileges, plan);
    }
}

// Deletes the table's file. A file that cannot be deleted because it is no
// longer there leaves a warning: the definition goes all the same.
bool DropTableFile(DBCHANDLE queue, DBCHANDLE catalog, PDSTABLE_S table) {
    ScratchQueue drop;
    if (DSDropTableFileS(drop.get(), catalog, table) >= 0) {
        DBCMoveMessagesS(queue, drop.get());
        return true;
    }
    ScratchQueue probe;
    if (DBCHANDLE handle = DSOpenTableS(probe.get(), table, "Mode=Select", DBC_NTS)) {
        DSCloseTableS(probe.get(), handle);
        DBCMoveMessagesS(queue, drop.get());
        return false;
    }
    DBCRegisterMsgS(queue, "01000", 0, DBC_SUCCESS_WITH_INFO,
                    "The file of the table was not found; its definition is removed  ",
                    table->name);
    return true;
}

void DropTable(DBCHANDLE queue, SQLEXECUNIT_S* unit, const DDDROPTABLEPLAN_S& plan) {
    const DDQUALIFIEDTABLENAME_S* name = plan.qualifiedname;
    if (name == nullptr || name->name == nullptr) {
        return;
    }
    SQLSTATEMENT_S* statement = unit->statement_context;
    TargetCatalog target(queue, statement, name->catalog, plan.hcatalog);
    if (target.handle() == nullptr) {
        return;
    }
    std::array<KSTCHAR_T, kAttributesMax> attributes{};
    OwnedTable table(ks::sql::execution::LoadDefinition(
        queue, target.handle(), name->schema, name->name, attributes.data(), kAttributesMax));
    if (table == nullptr) {
        if (DBCGetMsgCodeS(queue) >= 0) {
            DBCRegisterMsgS(queue, "42S02", 0, DBC_ERROR, "Table not found  ", name->name);
        }
        return;
    }
    if (IsSystemTable(attributes.data())) {
        ks::sql::execution::RefuseTable(queue, name->name);
        return;
    }
    if (!ks::sql::execution::MayChangeTables(queue, statement, SessionCatalog(unit),
                                             target.handle(), SessionUser(unit), name->name) ||
        !DropTableFile(queue, target.handle(), table.get())) {
        return;
    }
    if (DSDropTableDefinitionS(queue, target.handle(), table->schema, DBC_NTS, table->name,
                               DBC_NTS) < 0) {
        return;
    }
    DBCHANDLE privileges = PrivilegeCatalog(unit, target);
    ks::sql::execution::DeletePrivileges(queue, statement, privileges, table->schema, table->name,
                                         ks::sql::execution::IsProtected(queue, privileges));
}

}  // namespace

SQLRESULT_S* DDExecuteCreateTableS(DBCHANDLE hMsgQueue, SQLEXECUNIT_S* ExecUnit,
                                   DDCREATETABLEPLAN_S* CreateTablePlan) {
    if (ExecUnit == nullptr || CreateTablePlan == nullptr || CreateTablePlan->table == nullptr) {
        return nullptr;
    }
    ks::GuardVoidEntry([&] { CreateTable(hMsgQueue, ExecUnit, *CreateTablePlan); },
                       ks::dbc::ReportTo(hMsgQueue));
    return nullptr;
}

SQLRESULT_S* DDExecuteDropTableS(DBCHANDLE hMsgQueue, SQLEXECUNIT_S* ExecUnit,
                                 DDDROPTABLEPLAN_S* DropTablePlan) {
    if (ExecUnit == nullptr || DropTablePlan == nullptr) {
        return nullptr;
    }
    ks::GuardVoidEntry([&] { DropTable(hMsgQueue, ExecUnit, *DropTablePlan); },
                       ks::dbc::ReportTo(hMsgQueue));
    return nullptr;
}
