// Schemas of a catalog: rows of SYSSCHEMATA, each with a number of its own.
#include <string>

#include "lib/datasrc/catalog/definitions/schemarows.h"
#include "lib/datasrc/catalog/dscatalog.h"
#include "lib/datasrc/catalog/rows/catalogdata.h"
#include "lib/datasrc/catalog/rows/sysnames.h"
#include "lib/datasrc/catalog/rows/systablerows.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

// Gate for the operations below: without a SYSSCHEMATA table, NoSchemata gets the caller's queue
// and false comes back, so the caller stops before it touches rows of that table.
bool HasSchemata(DBCHANDLE queue, const CATALOGDATA& catalog) {
    if (ks::catalog::GetCatalogTable(catalog, "SYSSCHEMATA") != nullptr) {
        return true;
    }
    ks::catalog::NoSchemata(queue);
    return false;
}

// Whether a schema of that name, or else of that number, is in the catalog.
bool Taken(CATALOGDATA& catalog, const DS_SCHEMA_S& schema, bool& name_taken) {
    // The lookups write their messages to a queue of their own, destroyed below, so a search that
    // finds nothing leaves no trace in the caller's queue.
    DBCHANDLE probe = DBCCreateMsgQueueS(nullptr);
    KSHEAP heap = ks_hpcreate(512);
    DS_SCHEMA_S copy = schema;
    name_taken = ks::catalog::ReadSchemaDefinitions(probe, catalog, heap, &copy);
    // The first lookup may have overwritten fields of the copy, the number among them; the second
    // must search for the number that was drawn.
    copy = schema;
    const bool id_taken =
        !name_taken && ks::catalog::ReadSchemaDefinitionsById(probe, catalog, heap, &copy);
    ks_hpdestroy(heap);
    DBCDestroyMsgQueueS(probe);
    return name_taken || id_taken;
}

}  // namespace

// Each round draws a number, tries the insert and judges the outcome from that round's own queue;
// only a clash of numbers starts another round.
DBCRETURN DSCreateSchemaLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDS_SCHEMA_S Schema) {
    return ks::catalog::Guard(hMsgQueue, [&] {
        PCATALOGDATA catalog = ks::catalog::CatalogOf(hMsgQueue, hCatalog);
        if (catalog == nullptr || Schema == nullptr || !HasSchemata(hMsgQueue, *catalog)) {
            return DBCGetMsgCodeS(hMsgQueue);
        }
        namespace s = ks::catalog::schemata;
        for (;;) {
            // Messages of a repeated round are destroyed with this queue; those of the last round
            // are moved to the caller's queue first.
            DBCHANDLE attempt = DBCCreateMsgQueueS(hMsgQueue);
            // Written into the caller's structure, which after a successful insert holds the
            // number stored in the row.
            Schema->schema_id = static_cast<std::int32_t>(ks::catalog::CreateUniqueNumber());
            {
                // The block ends the life of rows, opened for insert, before Taken reads the same
                // table.
                ks::catalog::SystemRows rows(attempt, *catalog, "SYSSCHEMATA", "Insert", s::kNames);
                if (rows.Open()) {
                    rows.ClearRow();
                    rows.Put(s::CATALOG_NAME, "");
                    rows.Put(s::SCHEMA_NAME,
                             Schema->schema_name != nullptr ? Schema->schema_name : "");
                    rows.Put(s::SCHEMA_OWNER,
                             Schema->schema_owner != nullptr ? Schema->schema_owner : "");
                    rows.Put(s::SCHEMA_ID, Schema->schema_id);
                    for (int name :
                         {s::DEFAULT_CHARACTER_SET_CATALOG, s::DEFAULT_CHARACTER_SET_SCHEMA,
                          s::DEFAULT_CHARACTER_SET_NAME, s::SQL_PATH}) {
                        rows.Put(name, "");
                    }
                    rows.Insert();
                }
            }
            // If the insert fails because number 7 is in use while the name is new, this stays
            // false and the loop goes on. A failure with both free ends the loop, since another
            // number would not help.
            bool name_taken = false;
            // A number drawn before is drawn anew; a name taken ends with the
            // insert's failure.
            const bool retry = DBCGetMsgCodeS(attempt) == DBC_ERROR &&
                               Taken(*catalog, *Schema, name_taken) && !name_taken;
            if (!retry) {
                DBCMoveMessagesS(hMsgQueue, attempt);
            }
            DBCDestroyMsgQueueS(attempt);
            if (!retry) {
                break;
            }
        }
        return DBCGetMsgCodeS(hMsgQueue);
    });
}

DBCRETURN DSDropSchemaLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDS_SCHEMA_S Schema) {
    return ks::catalog::Guard(hMsgQueue, [&] {
        PCATALOGDATA catalog = ks::catalog::CatalogOf(hMsgQueue, hCatalog);
        if (catalog != nullptr && Schema != nullptr && HasSchemata(hMsgQueue, *catalog)) {
            // The rows to delete are given by name alone; schema_id is not used.
            ks::catalog::DeleteSchemaDefinitions(
                hMsgQueue, *catalog, Schema->schema_name != nullptr ? Schema->schema_name : "");
        }
        return DBCGetMsgCodeS(hMsgQueue);
    });
}

// The result is allocated in Heap, so it must not be used after that heap is destroyed.
PDS_SCHEMA_S DSLoadSchemaLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, KSHEAP Heap,
                                const KSTCHAR_T* SchemaName, DBCLEN cSchemaName) {
    return ks::catalog::Guard(hMsgQueue, [&]() -> PDS_SCHEMA_S {
        PCATALOGDATA catalog = ks::catalog::CatalogOf(hMsgQueue, hCatalog);
        if (catalog == nullptr || Heap == nullptr || SchemaName == nullptr ||
            !HasSchemata(hMsgQueue, *catalog)) {
            return nullptr;
        }
        PDS_SCHEMA_S schema = DSAllocSchemaS(hMsgQueue, Heap);
        if (schema == nullptr) {
            return nullptr;
        }
        schema->schema_name = DBCStrAllocS(hMsgQueue, Heap, SchemaName, cSchemaName);
        // A caller for which a missing schema is no failure has to clear DBC_NO_DATA from its
        // queue, as NameTableFile does.
        if (!ks::catalog::ReadSchemaDefinitions(hMsgQueue, *catalog, Heap, schema)) {
            DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
            DSFreeSchemaS(hMsgQueue, schema);
            return nullptr;
        }
        return schema;
    });
}
