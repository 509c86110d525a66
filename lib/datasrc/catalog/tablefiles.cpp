// Data files of tables: named inside the catalog's directory, created,
// deleted and counted through the file handler.
#include <cstdio>
#include <string>
#include <string_view>

#include "lib/datasrc/catalog/dscatalog.h"
#include "lib/datasrc/catalog/rows/catalogdata.h"
#include "lib/datasrc/catalog/rows/systablerows.h"
#include "lib/datasrc/catalog/rows/tablefilename.h"
#include "lib/datasrc/tables/dsnames.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/fh.h"

namespace {

// Gives a table without a file the one its name makes in the catalog's
// directory, prefixed by the number of its schema.
bool NameTableFile(DBCHANDLE queue, CATALOGDATA& catalog, PDSTABLE_S table) {
    char prefix[16] = "";
    if (table->schema != nullptr && *table->schema != '\0') {
        // Only the number is wanted from the schema, so it is loaded into a scratch heap that goes
        // once the prefix is made.
        KSHEAP heap = ks_hpcreate(512);
        PDS_SCHEMA_S schema =
            heap != nullptr ? DSLoadSchemaLocalS(queue, &catalog, heap, table->schema, DBC_NTS)
                            : nullptr;
        if (schema != nullptr) {
            // Eight hexadecimal digits: 26 gives 0000001A. The inner cast keeps a negative number
            // at 32 bits, so -1 gives FFFFFFFF and not sixteen digits where unsigned long has 64
            // bits; with the closing null, nine of the sixteen characters are used.
            std::snprintf(
                prefix, sizeof prefix, "%.8lX",
                static_cast<unsigned long>(static_cast<std::uint32_t>(schema->schema_id)));
        }
        ks_hpdestroy(heap);
        // A schema that is not found leaves DBC_NO_DATA in the queue; it is cleared because the
        // table then gets a name without a prefix.
        ks::catalog::ClearNoData(queue);
    }
    char file[512] = "";
    if (DSFileNameFromTableS(queue, catalog.qualifier.c_str(), DBC_NTS,
                             *prefix != '\0' ? prefix : nullptr, DBC_NTS, table->name, DBC_NTS,
                             table->filetype, file, sizeof file) < 0) {
        return false;
    }
    std::string path;
    // The path is joined first and then tested; filename is set only from a path that passed both,
    // so a refusal leaves the table as it was.
    if (!ks::catalog::JoinQualifier(queue, catalog, file, path) ||
        !ks::catalog::ResolvesInside(queue, catalog, path)) {
        return false;
    }
    // Copied to the table's heap, since path ends with this function.
    table->filename = DBCStrAllocS(queue, table->heap, path.c_str(), DBC_NTS);
    return table->filename != nullptr;
}

}  // namespace

DBCRETURN DSCreateTableFileLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDSTABLE_S Table) {
    return ks::catalog::Guard(hMsgQueue, [&] {
        PCATALOGDATA catalog = ks::catalog::CatalogOf(hMsgQueue, hCatalog);
        if (catalog == nullptr || Table == nullptr) {
            return DBCGetMsgCodeS(hMsgQueue);
        }
        // A table that names a schema needs the schemata table; this is settled before a file is
        // named or created.
        if (Table->schema != nullptr && *Table->schema != '\0' &&
            ks::catalog::GetCatalogTable(*catalog, "SYSSCHEMATA") == nullptr) {
            ks::catalog::NoSchemata(hMsgQueue);
            return DBCGetMsgCodeS(hMsgQueue);
        }
        // An empty filename counts as none. Either branch must succeed before the file handler is
        // called, which takes the path from Table->filename.
        const bool named = Table->filename == nullptr || *Table->filename == '\0'
                               ? NameTableFile(hMsgQueue, *catalog, Table)
                               : ks::catalog::PlaceTableFile(hMsgQueue, *catalog, Table);
        if (named) {
            FHCreateFileS(hMsgQueue, Table->filetype, Table->filename,
                          ks::catalog::FileMode(*catalog).c_str(), Table->attributes);
        }
        return DBCGetMsgCodeS(hMsgQueue);
    });
}

DBCRETURN DSDropTableFileLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDSTABLE_S Table) {
    return ks::catalog::Guard(hMsgQueue, [&] {
        PCATALOGDATA catalog = ks::catalog::CatalogOf(hMsgQueue, hCatalog);
        // No name is made up here: a table without a filename deletes nothing, and the file
        // handler is called only once PlaceTableFile has succeeded.
        if (catalog != nullptr && Table != nullptr && Table->filename != nullptr &&
            ks::catalog::PlaceTableFile(hMsgQueue, *catalog, Table)) {
            FHDeleteFileS(hMsgQueue, Table->filetype, Table->filename,
                          ks::catalog::FileMode(*catalog).c_str(), Table->attributes);
        }
        return DBCGetMsgCodeS(hMsgQueue);
    });
}

long DSNumTableRowsLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDSTABLE_S Table) {
    return ks::catalog::Guard(hMsgQueue, [&]() -> long {
        auto* catalog = static_cast<PCATALOGDATA>(hCatalog);
        // Zero is also the answer where no count is made, so it does not by itself mean an empty
        // file.
        if (catalog == nullptr || Table == nullptr || Table->filename == nullptr ||
            !ks::catalog::PlaceTableFile(hMsgQueue, *catalog, Table)) {
            return 0;
        }
        return FHGetRecordCountS(hMsgQueue, Table->filetype, Table->filename,
                                 ks::catalog::FileMode(*catalog).c_str(), Table->attributes);
    });
}
