// Reorganisation: table definitions brought in line with the attributes of
// their existing data files.
#include <string>
#include <utility>
#include <vector>

#include "lib/datasrc/catalog/dscatalog.h"
#include "lib/datasrc/catalog/rows/catalogdata.h"
#include "lib/datasrc/catalog/rows/sysnames.h"
#include "lib/datasrc/catalog/rows/systablerows.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/fh.h"

namespace {

// Replaces stored table definitions whose attributes differ from those the file handler reports
// for the data file. Reorganise does this for one table: load, compare, derive the keys anew,
// drop, create, and put the old definition back if creating fails. The entry for the whole catalog
// collects the names from SYSTABLES first and then calls the single-table entry for each in turn.
// Outcomes travel through message queues, and the entries return the queue's code.
constexpr DBCLEN kMaxOptions = 200;
constexpr int kMaxFileAttributes = 8192;

// Owns a loaded definition and frees it on each early return of Reorganise. It must not be copied,
// as both copies would free the same table.
struct Loaded {
    DBCHANDLE queue;
    PDSTABLE_S table = nullptr;
    ~Loaded() {
        if (table != nullptr) {
            DSFreeTableS(queue, table);
        }
    }
};

void Reorganise(DBCHANDLE queue, PCATALOGDATA catalog, const KSTCHAR_T* schema, DBCLEN cschema,
                const KSTCHAR_T* name, DBCLEN cname) {
    KSTCHAR_T options[kMaxOptions + 1] = "";
    Loaded loaded{queue};
    // This load also fills options, which the create calls below need to store the definition with
    // the same options; the second load therefore asks for none.
    loaded.table = DSLoadTableDefinitionLocalS(queue, catalog, schema, cschema, name, cname,
                                               options, sizeof options);
    if (loaded.table == nullptr || loaded.table->filename == nullptr) {
        return;
    }
    PDSTABLE_S table = loaded.table;
    std::string attributes(kMaxFileAttributes, '\0');
    int length = kMaxFileAttributes;
    int type = table->filetype;
    const std::string mode = ks::catalog::SetMode(*catalog, "Select");
    // Without the file's attributes there is nothing to compare with, and the stored definition
    // stays untouched.
    if (FHGetFileInfoS(queue, &type, table->filename, mode.c_str(), attributes.data(), &length) !=
        DBC_SUCCESS) {
        return;
    }
    // Cuts the 8192 zero-filled characters down to the text the handler wrote.
    attributes.resize(std::char_traits<char>::length(attributes.c_str()));
    if (table->attributes != nullptr &&
        DBCStrCmpS(attributes.c_str(), DBC_NTS, table->attributes, DBC_NTS) == 0) {
        return;
    }
    // The definition as it stands, written back should the new one fail.
    Loaded original{queue};
    // Loaded before the drop, while the catalog can still supply it, and apart from table, whose
    // attributes and keys change below.
    original.table =
        DSLoadTableDefinitionLocalS(queue, catalog, schema, cschema, name, cname, nullptr, 0);
    if (original.table == nullptr) {
        return;
    }
    // The order counts: the keys are derived from the new attributes, and the key columns from
    // those keys.
    table->attributes = DBCStrAllocS(queue, table->heap, attributes.c_str(), DBC_NTS);
    DSSetTableKeysS(queue, table);
    DSSetKeyColumnsS(queue, table);
    // The queue is checked first, so an error in deriving the keys returns before the drop and
    // leaves the stored definition in place.
    if (DBCGetMsgCodeS(queue) == DBC_ERROR ||
        DSDropTableDefinitionLocalS(queue, catalog, schema, cschema, name, cname) == DBC_ERROR) {
        return;
    }
    if (DSCreateTableDefinitionLocalS(queue, catalog, table, options, DBC_NTS) == DBC_ERROR) {
        // Restoring gets a fresh queue because the caller's already holds the error of the failed
        // create; its messages are then added to that error.
        DBCHANDLE restore = DBCCreateMsgQueueS(queue);
        DSCreateTableDefinitionLocalS(restore, catalog, original.table, options, DBC_NTS);
        DBCMoveMessagesS(queue, restore);
        DBCDestroyMsgQueueS(restore);
    }
}

}  // namespace

DBCRETURN DSReorgTableDefinitionLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                       const KSTCHAR_T* Schema, DBCLEN cSchema,
                                       const KSTCHAR_T* Name, DBCLEN cName) {
    return ks::catalog::Guard(hMsgQueue, [&] {
        PCATALOGDATA catalog = ks::catalog::CatalogOf(hMsgQueue, hCatalog);
        if (catalog != nullptr && Name != nullptr) {
            Reorganise(hMsgQueue, catalog, Schema, cSchema, Name, cName);
        }
        // A no-data state left by the lookups must not become the result.
        ks::catalog::ClearNoData(hMsgQueue);
        return DBCGetMsgCodeS(hMsgQueue);
    });
}

DBCRETURN DSReorgTableDefinitionsLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog) {
    return ks::catalog::Guard(hMsgQueue, [&] {
        PCATALOGDATA catalog = ks::catalog::CatalogOf(hMsgQueue, hCatalog);
        if (catalog == nullptr) {
            return DBCGetMsgCodeS(hMsgQueue);
        }
        namespace t = ks::catalog::tables;
        constexpr std::size_t kMaxText = 199;
        std::vector<std::pair<std::string, std::string>> found;
        {
            // The rows object ends with this block, before the first definition is replaced.
            // Dropping and creating definitions changes SYSTABLES itself, so the names are
            // collected in full rather than worked on during the scan.
            ks::catalog::SystemRows rows(hMsgQueue, *catalog, "SYSTABLES", "Select", t::kNames);
            if (!rows.Open()) {
                return DBCGetMsgCodeS(hMsgQueue);
            }
            // The schema of a table is TABLE_SCHEMA where the layout has one.
            const int owner = rows.Has(t::TABLE_SCHEMA) ? t::TABLE_SCHEMA : t::TABLE_OWNER;
            for (DBCRETURN rc = rows.FetchFirst(); ks::catalog::Found(rc); rc = rows.Next()) {
                std::string name = rows.Text(t::TABLE_NAME);
                if (rows.Text(t::TABLE_TYPE) == "TABLE" && !name.empty()) {
                    std::string schema = rows.Text(owner);
                    schema.resize(std::min(schema.size(), kMaxText));
                    name.resize(std::min(name.size(), kMaxText));
                    found.emplace_back(std::move(schema), std::move(name));
                }
            }
        }
        for (const auto& [schema, name] : found) {
            // A queue for each table keeps rc free of what earlier tables reported; the messages
            // still reach the caller through the move.
            DBCHANDLE step = DBCCreateMsgQueueS(hMsgQueue);
            const DBCRETURN rc = DSReorgTableDefinitionLocalS(
                step, catalog, schema.empty() ? nullptr : schema.c_str(), DBC_NTS, name.c_str(),
                DBC_NTS);
            DBCMoveMessagesS(hMsgQueue, step);
            DBCDestroyMsgQueueS(step);
            // The first failure ends the run: tables already handled keep their new definitions,
            // later ones are not tried.
            if (rc == DBC_ERROR || rc == DBC_NO_DATA) {
                break;
            }
        }
        ks::catalog::ClearNoData(hMsgQueue);
        return DBCGetMsgCodeS(hMsgQueue);
    });
}
