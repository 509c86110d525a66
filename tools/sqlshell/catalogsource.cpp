// The query compiler's table source over the data-source facade.
#include "tools/sqlshell/catalogsource.h"

#include <cstring>

#include "lib/datasrc/facade/dsfacade.h"
#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/msgqueue.h"
#include "lib/sql/compiler/query/tablesource.h"

namespace ks::sqlshell {
namespace {

std::string& User() {
    static std::string user;
    return user;
}

bool Given(const KSTCHAR_T* text) {
    return text != nullptr && text[0] != '\0';
}

// The catalog an attribute string describes, opened in process for one
// question and closed after it.
class OtherCatalog {
  public:
    OtherCatalog(DBCHANDLE queue, const KSTCHAR_T* attributes) : queue_(queue) {
        location_ = DSConnectS(queue, "", DBC_NTS, "", DBC_NTS);
        if (location_ != nullptr) {
            catalog_ = DSOpenCatalogS(queue, location_, attributes, DBC_NTS);
        }
    }
    ~OtherCatalog() {
        if (catalog_ != nullptr) {
            DSCloseCatalogS(queue_, catalog_);
        }
        if (location_ != nullptr) {
            DSDisconnectS(queue_, location_);
        }
    }
    OtherCatalog(const OtherCatalog&) = delete;
    OtherCatalog& operator=(const OtherCatalog&) = delete;
    DBCHANDLE handle() const { return catalog_; }

  private:
    DBCHANDLE queue_;
    DBCHANDLE location_ = nullptr;
    DBCHANDLE catalog_ = nullptr;
};

PDSTABLE_S LoadDefinition(DBCHANDLE queue, DBCHANDLE catalog, const KSTCHAR_T* schema,
                          const KSTCHAR_T* name, KSTCHAR_T* attributes, DBCLEN capacity) {
    // A table that is not there is the compiler's to report, in its words.
    DBCHANDLE scratch = DBCCreateMsgQueueS(queue);
    PDSTABLE_S table = DSLoadTableDefinitionS(scratch, catalog, schema, DBC_NTS, name, DBC_NTS,
                                              attributes, capacity);
    if (table != nullptr) {
        DBCMoveMessagesS(queue, scratch);
    }
    DBCDestroyMsgQueueS(scratch);
    return table;
}

PDSTABLE_S LoadTable(DBCHANDLE queue, DBCHANDLE catalog, const KSTCHAR_T* connstr,
                     const KSTCHAR_T* schema, const KSTCHAR_T* name, KSTCHAR_T* attributes,
                     DBCLEN capacity) {
    if (!Given(connstr)) {
        return LoadDefinition(queue, catalog, schema, name, attributes, capacity);
    }
    OtherCatalog other(queue, connstr);
    return other.handle() != nullptr
               ? LoadDefinition(queue, other.handle(), schema, name, attributes, capacity)
               : nullptr;
}

int Allowed(DBCHANDLE queue, DBCHANDLE catalog, const KSTCHAR_T* schema, const KSTCHAR_T* name,
            const KSTCHAR_T* mode) {
    return DSVerifyTableModeS(queue, catalog, schema, DBC_NTS, name, DBC_NTS, User().c_str(),
                              DBC_NTS, mode, DBC_NTS);
}

// An unprotected catalog allows every mode, a protected one none but the
// four table modes: a mode outside them tells the two apart.
int IsProtected(DBCHANDLE queue, DBCHANDLE catalog, const KSTCHAR_T* connstr) {
    constexpr const char* kNoTableMode = "Protection";
    if (!Given(connstr)) {
        return Allowed(queue, catalog, "", "", kNoTableMode) == 0 ? 1 : 0;
    }
    OtherCatalog other(queue, connstr);
    return other.handle() != nullptr && Allowed(queue, other.handle(), "", "", kNoTableMode) == 0
               ? 1
               : 0;
}

}  // namespace

void UseFacadeTables(const std::string& user) {
    User() = user;
    static const DM_TABLE_SOURCE_S source{LoadTable, IsProtected, Allowed};
    DMSetTableSourceS(&source);
}

}  // namespace ks::sqlshell
