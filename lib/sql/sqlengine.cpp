// Putting the engine's layers together once per process: query compilation
// finds its tables in the data dictionary through the data-source facade.
#include "lib/datasrc/facade/dsfacade.h"
#include "lib/sql/compiler/query/tablesource.h"
#include "lib/sql/sqlservice.h"

namespace {

bool Given(const KSTCHAR_T* text) {
    return text != nullptr && text[0] != '\0';
}

// The definition from the catalog the statement was prepared on, or from
// the catalog a qualifier's attribute string names (opened for this load
// only), shared with the catalog: the compiler copies it before it changes
// it (lib/sql/compiler/query/tablesource.h). Rights are checked when the
// statement's tables are opened, where the session's user is known.
PDSTABLE_S LoadTableDefinition(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, const KSTCHAR_T* ConnStr,
                               const KSTCHAR_T* Schema, const KSTCHAR_T* Name,
                               KSTCHAR_T* Attributes, DBCLEN cAttributesMax) {
    auto load = [&](DBCHANDLE catalog) {
        return DSShareTableDefinitionS(hMsgQueue, catalog, Schema, DBC_NTS, Name, DBC_NTS,
                                       Attributes, cAttributesMax);
    };
    if (!Given(ConnStr)) {
        return hCatalog != nullptr ? load(hCatalog) : nullptr;
    }
    DBCHANDLE location = DSConnectS(hMsgQueue, nullptr, 0, nullptr, 0);
    if (location == nullptr) {
        return nullptr;
    }
    PDSTABLE_S table = nullptr;
    if (DBCHANDLE catalog = DSOpenCatalogS(hMsgQueue, location, ConnStr, DBC_NTS)) {
        table = load(catalog);
        DSCloseCatalogS(hMsgQueue, catalog);
    }
    DSDisconnectS(hMsgQueue, location);
    return table;
}

}  // namespace

void SQLInitializeEngineS() {
    static const bool initialized = [] {
        DM_TABLE_SOURCE_S source{};
        source.load_table_definition = LoadTableDefinition;
        DMSetTableSourceS(&source);
        return true;
    }();
    (void)initialized;
}
