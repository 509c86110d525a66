// Table privileges of a protected catalog, read from SYSPRIVILEGES.
#include <string_view>

#include "lib/datasrc/catalog/dscatalog.h"
#include "lib/datasrc/catalog/rows/catalogdata.h"
#include "lib/datasrc/catalog/rows/sysnames.h"
#include "lib/datasrc/catalog/rows/systablerows.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

// Answers whether a grantee may use a table in a given mode, 1 for yes and 0 for no. A catalog
// that is not protected says yes without looking at the mode. Otherwise PrivilegeOf turns the mode
// into a privilege, and a keyed read of SYSPRIVILEGES must find a row for that table, grantee and
// privilege. An unknown mode, an undefined system table or a failed open gives 0, so access is
// denied when it cannot be established.
std::string_view View(const KSTCHAR_T* text, DBCLEN length) {
    if (text == nullptr) {
        return {};
    }
    // A negative length other than DBC_NTS becomes 0; cast as it is, it would turn into a huge
    // size.
    return {text, length == DBC_NTS ? std::char_traits<char>::length(text)
                                    : static_cast<std::size_t>(length < 0 ? 0 : length)};
}

// The privilege a table mode needs, or null for another mode.
const char* PrivilegeOf(std::string_view mode) {
    constexpr std::pair<const char*, const char*> kModes[] = {
        {"Delete", "DELETE"}, {"Insert", "INSERT"}, {"Select", "SELECT"}, {"Update", "UPDATE"}};
    for (const auto& [word, privilege] : kModes) {
        if (DBCStrCmpS(mode.data(), static_cast<DBCLEN>(mode.size()), word, DBC_NTS) == 0) {
            return privilege;
        }
    }
    return nullptr;
}

}  // namespace

int DSVerifyTableModeLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, const KSTCHAR_T* Schema,
                            DBCLEN cSchema, const KSTCHAR_T* Table, DBCLEN cTable,
                            const KSTCHAR_T* Grantee, DBCLEN cGrantee, const KSTCHAR_T* Mode,
                            DBCLEN cMode) {
    return ks::catalog::Guard(hMsgQueue, [&]() -> int {
        PCATALOGDATA catalog = ks::catalog::CatalogOf(hMsgQueue, hCatalog);
        if (catalog == nullptr) {
            return 0;
        }
        if (catalog->is_protected == 0) {
            return 1;
        }
        const char* privilege = PrivilegeOf(View(Mode, cMode));
        if (privilege == nullptr) {
            return 0;
        }
        namespace p = ks::catalog::privileges;
        ks::catalog::SystemRows rows(hMsgQueue, *catalog, "SYSPRIVILEGES", "Select", p::kNames);
        if (!rows.defined()) {
            DBCRegisterMsgS(hMsgQueue, "HY000", 1, DBC_ERROR,
                            "Missing system table: ", "SYSPRIVILEGES");
            return 0;
        }
        // The tests run in this order and stop at the first failure, so the table is opened only
        // once its columns are known to exist and a key has been chosen.
        if (!rows.Has(p::TABLE_NAME) || !rows.Has(p::GRANTEE) || !rows.Has(p::PRIVILEGE) ||
            !rows.UseKey(p::TABLE_CATALOG, p::TABLE_SCHEMA,
                         {p::TABLE_NAME, p::GRANTEE, p::PRIVILEGE}) ||
            !rows.Open()) {
            ks::catalog::ClearNoData(hMsgQueue);
            return 0;
        }
        // The row doubles as the search key: it is emptied and filled with the wanted values
        // before Fetch looks them up.
        rows.ClearRow();
        rows.Put(p::TABLE_NAME, View(Table, cTable));
        rows.Put(p::GRANTEE, View(Grantee, cGrantee));
        rows.Put(p::PRIVILEGE, privilege);
        rows.Put(p::TABLE_SCHEMA, View(Schema, cSchema));
        rows.Put(p::TABLE_CATALOG, "");
        // Finding no row is an ordinary "no", so the no-data state is cleared from the queue
        // afterwards.
        const bool found = rows.Fetch() == DBC_SUCCESS;
        ks::catalog::ClearNoData(hMsgQueue);
        return found ? 1 : 0;
    });
}
