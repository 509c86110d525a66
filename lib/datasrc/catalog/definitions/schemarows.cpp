// The SYSSCHEMATA rows of a schema: read by name or by number, and deleted.
#include "lib/datasrc/catalog/definitions/schemarows.h"

#include <algorithm>
#include <string>

#include "lib/datasrc/catalog/rows/sysnames.h"
#include "lib/datasrc/catalog/rows/systablerows.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::catalog {
namespace {

namespace s = schemata;

// Limit in bytes on the owner that the read by name returns; longer text is cut, not refused.
constexpr std::size_t kMaxOwner = 255;

// Passes the string's own size, so the length never depends on a search for the terminator. The
// result belongs to `heap`, not to the caller's string.
KSTCHAR_T* Copy(DBCHANDLE queue, KSHEAP heap, const std::string& text) {
    return DBCStrAllocS(queue, heap, text.c_str(), static_cast<DBCLEN>(text.size()));
}

// Finds the row of the schema by name (`by_id` false) or number.
bool FindSchema(SystemRows& rows, const DS_SCHEMA_S& schema, bool by_id) {
    const int column = by_id ? s::SCHEMA_ID : s::SCHEMA_NAME;
    // The tests run in this order and stop at the first failure, so a layout without the searched
    // column gives false before a key is chosen or the table opened.
    if (!rows.Has(column) ||
        !(by_id ? rows.UseKey(-1, -1, {s::SCHEMA_ID})
                : rows.UseKey(s::CATALOG_NAME, s::SCHEMA_NAME, {})) ||
        !rows.Open()) {
        return false;
    }
    // The row buffer doubles as the search key: it is cleared, the key columns are filled, and
    // Fetch looks for them. The values put must therefore match the key chosen above.
    rows.ClearRow();
    if (by_id) {
        rows.Put(s::SCHEMA_ID, schema.schema_id);
    } else {
        rows.Put(s::CATALOG_NAME, "");
        rows.Put(s::SCHEMA_NAME, schema.schema_name != nullptr ? schema.schema_name : "");
    }
    // On true, `rows` stays on the row found, which the callers then read or delete.
    return Found(rows.Fetch());
}

}  // namespace

bool ReadSchemaDefinitions(DBCHANDLE queue, CATALOGDATA& catalog, KSHEAP heap,
                           PDS_SCHEMA_S schema) {
    SystemRows rows(queue, catalog, "SYSSCHEMATA", "Select", s::kNames);
    if (!FindSchema(rows, *schema, false)) {
        return false;
    }
    std::string owner = rows.Text(s::SCHEMA_OWNER);
    // The minimum keeps resize from padding a short owner: 300 bytes become 255, while 10 stay 10.
    owner.resize(std::min(owner.size(), kMaxOwner));
    schema->schema_owner = Copy(queue, heap, owner);
    schema->schema_id = rows.Long(s::SCHEMA_ID);
    // The copies above are not tested one by one; a failure among them shows only through the
    // queue's code.
    return DBCGetMsgCodeS(queue) != DBC_ERROR;
}

bool ReadSchemaDefinitionsById(DBCHANDLE queue, CATALOGDATA& catalog, KSHEAP heap,
                               PDS_SCHEMA_S schema) {
    SystemRows rows(queue, catalog, "SYSSCHEMATA", "Select", s::kNames);
    if (!FindSchema(rows, *schema, true)) {
        return false;
    }
    schema->schema_name = Copy(queue, heap, rows.Text(s::SCHEMA_NAME));
    schema->schema_owner = Copy(queue, heap, rows.Text(s::SCHEMA_OWNER));
    return DBCGetMsgCodeS(queue) != DBC_ERROR;
}

DBCRETURN DeleteSchemaDefinitions(DBCHANDLE queue, CATALOGDATA& catalog, std::string_view name) {
    SystemRows rows(queue, catalog, "SYSSCHEMATA", "Delete", s::kNames);
    // A string_view need not end in a null character, so a terminated copy is made. It must
    // outlive `schema`, which only points into it; FindSchema takes the record as const, which is
    // why the const_cast does no harm.
    const std::string text(name);
    DS_SCHEMA_S schema{const_cast<KSTCHAR_T*>(text.c_str()), nullptr, 0};
    if (FindSchema(rows, schema, false)) {
        rows.Delete();
    } else {
        DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
    }
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::catalog
