// A data-source server's replies to the facade, as the location "SRV" might
// send them: the version exchange, the open of a catalog and the requests
// on it, or the name requests on a directory of "SRV", every reply the
// fuzzer's bytes. A name stays terminated inside its buffer, and a name
// that came with an error is empty. The catalog name stays terminated
// inside its field, the attribute buffer of a loaded definition is exactly
// as large as the call says, with a guard behind it, and a location and a
// catalog that failed leave no handle behind.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/guarded_buffer.h"
#include "fuzz/served_profile.h"
#include "lib/datasrc/facade/dsfacade.h"
#include "lib/datasrc/tables/dsnames.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/config/handles.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

using ks::fuzz::Require;

constexpr std::size_t kAttributesMax = 16;
constexpr std::size_t kNameMax = 12;
// The first byte's value that asks for names instead of a catalog.
constexpr int kNameChoice = 7;

bool NoHandles(DBCHANDLE queue, const char* table) {
    return DBCGetProcessNextHandleS(queue, nullptr, DBCGetProcessHandleIdS(queue, table)) ==
           nullptr;
}

void OnCatalog(DBCHANDLE queue, DBCHANDLE location, DBCHANDLE catalog, int choice) {
    switch (choice % 4) {
        case 0: {
            ks::fuzz::Guarded attributes(kAttributesMax);
            PDSTABLE_S table = DSLoadTableDefinitionS(queue, catalog, "S", DBC_NTS, "T", DBC_NTS,
                                                      attributes.data(), attributes.length());
            attributes.Check(table != nullptr);
            if (table != nullptr) {
                DSNumTableRowsS(queue, catalog, table);
                DSCreateTableFileS(queue, catalog, table);
            }
            DSFreeTableS(queue, table);
            break;
        }
        case 1:
            DSVerifyTableModeS(queue, catalog, "S", DBC_NTS, "T", DBC_NTS, "U", DBC_NTS, "Select",
                               DBC_NTS);
            DSUpdateCatalogS(queue, catalog);
            break;
        case 2: {
            KSHEAP heap = DBCCreateHeapS(queue, 1024);
            if (PDS_SCHEMA_S schema = DSLoadSchemaS(queue, catalog, heap, "S", DBC_NTS)) {
                DSCreateSchemaS(queue, catalog, schema);
                DSFreeSchemaS(queue, schema);
            }
            DBCDestroyHeapS(heap);
            DSFreeTableS(queue, DSGetSysTableDefinitionS(queue, location, "Qualifier=c", DBC_NTS,
                                                         "SYSTABLES", DBC_NTS));
            break;
        }
        default:
            DSReorgTableDefinitionS(queue, catalog, "S", DBC_NTS, "T", DBC_NTS);
            DSReorgTableDefinitionsS(queue, catalog);
            DSDropTableDefinitionS(queue, catalog, "S", DBC_NTS, "T", DBC_NTS);
            break;
    }
}

// The file name of a table and the table name of a file, each asked on a
// connection of its own.
void AskNames(DBCHANDLE queue) {
    ks::fuzz::Guarded file(kNameMax, "unchanged");
    const DBCRETURN named = DSFileNameFromTableS(queue, "//SRV/c", DBC_NTS, "S", DBC_NTS, "T",
                                                 DBC_NTS, 8, file.data(), file.length());
    file.Check();
    Require(named >= 0 || *file.data() == '\0');
    DBCFreeMsgsS(queue);
    ks::fuzz::Guarded table(kNameMax, "unchanged");
    const DBCRETURN found =
        DSTableFromFileNameS(queue, "//SRV/c/t.dat", DBC_NTS, 8, table.data(), table.length());
    table.Check();
    Require(found >= 0 || *table.data() == '\0');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ks::fuzz::ServedProfile setup(true);
    if (!setup.ServeRest(data, size)) {
        return 0;
    }
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    if (data[0] % 8 == kNameChoice) {
        AskNames(queue);
        DBCDestroyMsgQueueS(queue);
        return 0;
    }
    DBCHANDLE location = DSConnectS(queue, "SRV", DBC_NTS, "ConnectionPooling=No", DBC_NTS);
    if (location != nullptr) {
        DBCFreeMsgsS(queue);
        DBCHANDLE catalog = DSOpenCatalogS(queue, location, "Qualifier=c", DBC_NTS);
        if (catalog != nullptr) {
            const auto* record = static_cast<const DSCATALOGDATA*>(catalog);
            Require(std::memchr(record->catalog, '\0', sizeof record->catalog) != nullptr);
            OnCatalog(queue, location, catalog, data[0]);
            DSCloseCatalogS(queue, catalog);
        }
        Require(NoHandles(queue, "DataSourceCatalogHandle"));
        DSDisconnectS(queue, location);
    }
    Require(NoHandles(queue, "DataSourceLocationHandle"));
    DBCDestroyMsgQueueS(queue);
    return 0;
}
