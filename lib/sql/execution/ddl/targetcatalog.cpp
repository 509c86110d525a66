// The catalog of a DDL statement and the rights to change its tables.
#include "lib/sql/execution/ddl/targetcatalog.h"

#include <array>

#include "lib/datasrc/catalog/rows/catalogdata.h"
#include "lib/datasrc/facade/dsfacade.h"
#include "lib/datasrc/facade/dshandles.h"
#include "lib/dbc/strings/attr.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/compiler/query/querycompile.h"
#include "lib/sql/execution/ddl/systemtable.h"

namespace ks::sql::execution {
namespace {

// Finds the catalog a DDL statement works in and decides whether a user may change tables there.
// TargetCatalog borrows the connection's catalog or opens the one a variable names.
// MayChangeTables asks IsProtected about both catalogs and looks the user up in SYSUSERS of the
// protected ones, opening that table with the attributes SetMode builds.
constexpr int kAdministratorFlag = 0x80;
constexpr DBCLEN kAttributesMax = 4096;

bool Given(const char* text) {
    return text != nullptr && *text != '\0';
}

// A remote catalog tells its protection by its SYSPRIVILEGES: a system
// table only a protected catalog defines.
bool DefinesPrivileges(DBCHANDLE queue, DBCHANDLE catalog) {
    std::array<KSTCHAR_T, kAttributesMax> attributes{};
    PDSTABLE_S table = DSLoadTableDefinitionS(queue, catalog, nullptr, 0, "SYSPRIVILEGES", DBC_NTS,
                                              attributes.data(), kAttributesMax);
    if (table == nullptr) {
        return false;
    }
    // Only the attributes filled in by the load are needed from here on.
    DSFreeTableS(queue, table);
    std::array<KSTCHAR_T, 64> type{};
    DBCGetAttributeValueS(nullptr, attributes.data(), DBC_NTS, "TableType", DBC_NTS, type.data(),
                          static_cast<DBCLEN>(type.size()));
    // The name alone is not enough: an ordinary table called SYSPRIVILEGES does not make the
    // catalog protected.
    return DBCStrCmpS(type.data(), DBC_NTS, "SystemTable", DBC_NTS) == 0;
}

// Whether `user` has a SYSUSERS row that marks an administrator.
bool IsAdministrator(DBCHANDLE queue, const SQLSTATEMENT_S* statement, DBCHANDLE catalog,
                     const char* user) {
    enum { USERID, FLAGS };
    SystemTable users(queue, catalog, "SYSUSERS", {"USERID", "FLAGS"});
    if (!Given(user) || !users.defined() || !users.Has(USERID) ||
        !users.Open(statement, "Select")) {
        return false;
    }
    for (bool first = true; users.Fetch(first); first = false) {
        if (DBCStrCmpS(users.Text(USERID).c_str(), DBC_NTS, user, DBC_NTS) == 0) {
            // The first row with the user's name decides. Flags 0x81 give 0x80, an administrator;
            // 0x01 gives 0. A missing FLAGS column reads as 0 and so grants nothing.
            return (users.FirstByte(FLAGS) & kAdministratorFlag) != 0;
        }
    }
    return false;
}

}  // namespace

// Mode "Select" with variables "A=1" and environment "Dev" gives
// "Mode=Select;Variables={A=1};Environment=Dev"; null or empty parts are left out.
std::string SetMode(const SQLSTATEMENT_S* statement, std::string_view mode) {
    std::string text = "Mode=" + std::string(mode);
    if (statement != nullptr && Given(statement->variables)) {
        text += ";Variables={" + std::string(statement->variables) + "}";
    }
    if (statement != nullptr && Given(statement->environment)) {
        text += ";Environment=" + std::string(statement->environment);
    }
    return text;
}

TargetCatalog::TargetCatalog(DBCHANDLE queue, const SQLSTATEMENT_S* statement, const char* variable,
                             DBCHANDLE own)
    : queue_(queue) {
    if (!Given(variable)) {
        // The handle is borrowed: location_ stays null, which tells the destructor not to close
        // it.
        handle_ = own;
        return;
    }
    const std::string attributes =
        statement != nullptr ? compiler::CatalogVariable(statement, variable) : std::string();
    // A variable with an empty value is refused like an unknown one.
    if (attributes.empty()) {
        DBCRegisterMsgS(queue, "42000", -1, DBC_ERROR, "Catalog not found  ", variable);
        return;
    }
    location_ = DSConnectS(queue, "", 0, nullptr, 0);
    if (location_ != nullptr) {
        // If this fails, handle() is null while opened() is true, and the destructor still
        // disconnects the location.
        handle_ = DSOpenCatalogS(queue, location_, attributes.c_str(), DBC_NTS);
    }
}

TargetCatalog::~TargetCatalog() {
    if (location_ == nullptr) {
        return;
    }
    // The catalog is closed before the data source it was opened from is disconnected.
    if (handle_ != nullptr) {
        DSCloseCatalogS(queue_, handle_);
    }
    DSDisconnectS(queue_, location_);
}

bool IsProtected(DBCHANDLE queue, DBCHANDLE catalog) {
    const DSCATALOGDATA* facade = ks::datasrc::CatalogOf(catalog);
    if (facade == nullptr) {
        return false;
    }
    if (ks::datasrc::IsRemote(*facade)) {
        return DefinesPrivileges(queue, catalog);
    }
    // Only past the remote check may hcatalog be read as CATALOGDATA.
    const auto* local = static_cast<const CATALOGDATA*>(facade->hcatalog);
    return local != nullptr && local->is_protected != 0;
}

void RefuseTable(DBCHANDLE queue, const char* table) {
    DBCRegisterMsgS(queue, "42000", -1, DBC_ERROR, compiler::kNoPrivilege,
                    table != nullptr ? table : "");
}

bool MayChangeTables(DBCHANDLE queue, const SQLSTATEMENT_S* statement, DBCHANDLE own,
                     DBCHANDLE target, const char* user, const char* table) {
    const bool own_protected = own != nullptr && IsProtected(queue, own);
    const bool target_protected = IsProtected(queue, target);
    // With neither catalog protected, anyone may. From an unprotected connection to a protected
    // target, the user must be administrator in the target. With both protected, administrator in
    // each. From a protected connection to an unprotected target the answer is no, even for an
    // administrator.
    const bool allowed =
        (!own_protected || (target_protected && IsAdministrator(queue, statement, own, user))) &&
        (!target_protected || IsAdministrator(queue, statement, target, user));
    if (!allowed) {
        RefuseTable(queue, table);
    }
    return allowed;
}

}  // namespace ks::sql::execution
