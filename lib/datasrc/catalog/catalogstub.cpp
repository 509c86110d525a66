// Placeholder bodies until the catalog lands: every operation fails.
#include "lib/datasrc/catalog/dscatalog.h"
#include "lib/dbc/msgqueue.h"

namespace {
// Answers every catalog operation with one fixed failure. Each entry point ignores its arguments
// except the message queue and goes through this helper, which registers an HY000 error there.
// Functions with a DBCRETURN result hand back the queue's message code; the others return null or
// 0, so their callers learn the reason from the queue.
DBCRETURN NotBuilt(DBCHANDLE q) {
    DBCRegisterMsgS(q, "HY000", 1, DBC_ERROR, "The catalog is not available");
    // The code is read back from the queue instead of being a constant, so the result reflects
    // what the queue holds after the registration.
    return DBCGetMsgCodeS(q);
}
}  // namespace

DBCRETURN DSCreateCatalogLocalS(DBCHANDLE q, const KSTCHAR_T*, DBCLEN) {
    return NotBuilt(q);
}
DBCHANDLE DSOpenCatalogLocalS(DBCHANDLE q, const KSTCHAR_T*, DBCLEN) {
    NotBuilt(q);
    // A handle has no room for the message code, so NotBuilt's result is dropped: null marks the
    // failure and the queue carries the reason.
    return nullptr;
}
DBCRETURN DSCloseCatalogLocalS(DBCHANDLE q, DBCHANDLE) {
    return NotBuilt(q);
}
DBCRETURN DSDropCatalogLocalS(DBCHANDLE q, const KSTCHAR_T*, DBCLEN) {
    return NotBuilt(q);
}
DBCRETURN DSUpdateCatalogLocalS(DBCHANDLE q, DBCHANDLE) {
    return NotBuilt(q);
}
PDSTABLE_S DSGetSysTableDefinitionLocalS(DBCHANDLE q, const KSTCHAR_T*, DBCLEN, const KSTCHAR_T*,
                                         DBCLEN) {
    NotBuilt(q);
    return nullptr;
}
DBCRETURN DSCreateTableFileLocalS(DBCHANDLE q, DBCHANDLE, PDSTABLE_S) {
    return NotBuilt(q);
}
DBCRETURN DSDropTableFileLocalS(DBCHANDLE q, DBCHANDLE, PDSTABLE_S) {
    return NotBuilt(q);
}
long DSNumTableRowsLocalS(DBCHANDLE q, DBCHANDLE, PDSTABLE_S) {
    NotBuilt(q);
    // A count of 0 could also mean a table without rows, so a caller has to look at the queue to
    // tell the two apart.
    return 0;
}
int DSVerifyTableModeLocalS(DBCHANDLE q, DBCHANDLE, const KSTCHAR_T*, DBCLEN, const KSTCHAR_T*,
                            DBCLEN, const KSTCHAR_T*, DBCLEN, const KSTCHAR_T*, DBCLEN) {
    NotBuilt(q);
    return 0;
}
DBCRETURN DSCreateSchemaLocalS(DBCHANDLE q, DBCHANDLE, PDS_SCHEMA_S) {
    return NotBuilt(q);
}
DBCRETURN DSDropSchemaLocalS(DBCHANDLE q, DBCHANDLE, PDS_SCHEMA_S) {
    return NotBuilt(q);
}
PDS_SCHEMA_S DSLoadSchemaLocalS(DBCHANDLE q, DBCHANDLE, KSHEAP, const KSTCHAR_T*, DBCLEN) {
    NotBuilt(q);
    return nullptr;
}
DBCRETURN DSCreateTableDefinitionLocalS(DBCHANDLE q, DBCHANDLE, PDSTABLE_S, const KSTCHAR_T*,
                                        DBCLEN) {
    return NotBuilt(q);
}
PDSTABLE_S DSLoadTableDefinitionLocalS(DBCHANDLE q, DBCHANDLE, const KSTCHAR_T*, DBCLEN,
                                       const KSTCHAR_T*, DBCLEN, KSTCHAR_T*, DBCLEN) {
    NotBuilt(q);
    return nullptr;
}
DBCRETURN DSDropTableDefinitionLocalS(DBCHANDLE q, DBCHANDLE, const KSTCHAR_T*, DBCLEN,
                                      const KSTCHAR_T*, DBCLEN) {
    return NotBuilt(q);
}
DBCRETURN DSReorgTableDefinitionLocalS(DBCHANDLE q, DBCHANDLE, const KSTCHAR_T*, DBCLEN,
                                       const KSTCHAR_T*, DBCLEN) {
    return NotBuilt(q);
}
DBCRETURN DSReorgTableDefinitionsLocalS(DBCHANDLE q, DBCHANDLE) {
    return NotBuilt(q);
}
