// Table definitions of an in-process location: the table list, loading,
// creating, replacing and deleting definitions, row counts, file facts.
#include <climits>
#include <string>
#include <vector>

#include "lib/brisant/client.h"
#include "lib/brisant/client_records.h"
#include "lib/brisant/inprocess/localentries.h"
#include "lib/brisant/inprocess/systemcolumns.h"
#include "lib/brisant/records/adminrecords.h"
#include "lib/brisant/records/recordtext.h"
#include "lib/datasrc/catalog/dscatalog.h"
#include "lib/datasrc/catalog/rows/systablerows.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/fh.h"

namespace ks::brisant::inprocess {
namespace {

namespace t = tablelist;
using ks::catalog::SystemRows;

// Serves the table administration of a local catalog. Definitions are loaded, created and dropped
// by the catalog functions, while the table list and the data format come from SYSTABLES rows.
// Functions that change a definition ask for an administrator first, and replacing or deleting one
// loads the stored definition before anything is dropped. A loaded definition is held by an object
// that frees it, unless its pointer is handed over to a record. Results are mostly the message
// code of the queue.
constexpr DBCLEN kAttributesMax = 4096;

DBCLEN Length(std::string_view text) {
    return static_cast<DBCLEN>(text.size());
}

// A stored definition with its attributes, freed with the object.
struct StoredDefinition {
    // Kept because the destructor needs a queue to free the table.
    DBCHANDLE queue;
    PDSTABLE_S table = nullptr;
    // Starts zeroed, so it reads as an empty string when the load writes nothing.
    std::vector<KSTCHAR_T> attributes = std::vector<KSTCHAR_T>(kAttributesMax, 0);

    StoredDefinition(DBCHANDLE q, DBCHANDLE catalog, std::string_view schema, std::string_view name)
        : queue(q) {
        // The names go with their lengths because a string_view need not end in a zero. A null
        // table is the only sign of a failed load, so callers test it before using the object.
        table =
            DSLoadTableDefinitionLocalS(queue, catalog, schema.data(), Length(schema), name.data(),
                                        Length(name), attributes.data(), kAttributesMax);
    }
    // The table is null after a failed load and after BNLoadTableLocalS has taken it over.
    ~StoredDefinition() {
        if (table != nullptr) {
            DSFreeTableS(queue, table);
        }
    }
    // A copy would free the same table a second time.
    StoredDefinition(const StoredDefinition&) = delete;
    StoredDefinition& operator=(const StoredDefinition&) = delete;

    bool system() const {
        // The record only lends the two pointers to the call and owns nothing; the cast is needed
        // because its attributes member is not const.
        BNTABLE_S record{table, const_cast<KSTCHAR_T*>(attributes.data()), 0};
        return BNIsSystemTableS(queue, &record) != 0;
    }
};

// Registers the refusal and returns the resulting code, so a caller can refuse in a single return
// statement.
DBCRETURN Refuse(DBCHANDLE queue, const char* text) {
    DBCRegisterMsgS(queue, "28000", 0, DBC_ERROR, text);
    return DBCGetMsgCodeS(queue);
}

DBCRETURN CreateDefinition(DBCHANDLE queue, DBCHANDLE catalog, PDSTABLE_S table,
                           const KSTCHAR_T* attributes) {
    return DSCreateTableDefinitionLocalS(queue, catalog, table, attributes, DBC_NTS);
}

}  // namespace

std::int32_t BNNumTableRowsLocalS(DBCHANDLE queue, LOCATIONDATA* location, BNTABLE_S* table) {
    // 0 stands for a missing argument as well as for an empty table.
    if (location == nullptr || table == nullptr || table->definition == nullptr) {
        return 0;
    }
    const long rows = DSNumTableRowsLocalS(queue, location->session().catalog, table->definition);
    // Where long has 64 bits, a count of 3000000000 is above 2147483647 and gives the error and 0
    // instead of a wrapped number. Where long has 32 bits the test cannot be true.
    if (rows > INT32_MAX) {
        DBCRegisterMsgS(queue, "22003", 0, DBC_ERROR, "Numeric value out of range");
        return 0;
    }
    return static_cast<std::int32_t>(rows);
}

KSLIST BNGetTableListLocalS(DBCHANDLE queue, LOCATIONDATA* location, KSHEAP heap, int scope) {
    if (location == nullptr) {
        return nullptr;
    }
    Session& session = location->session();
    KSLIST list = ks_lscreate(heap);
    if (list == nullptr) {
        DBCRegisterMsgS(queue, "HY001", 0, DBC_ERROR, "Memory allocation error");
        return nullptr;
    }
    // An unknown scope gives an empty list, not null; null is kept for a missing location or a
    // list that cannot be made.
    if (scope != BN_TABLES_ALL && scope != BN_TABLES_SYSTEM) {
        return list;
    }
    SystemRows rows(queue, *session.data, "SYSTABLES", "Select", t::kNames);
    if (!rows.Has(t::TABLE_NAME) || !rows.Open()) {
        return list;
    }
    for (DBCRETURN rc = rows.FetchFirst(); ks::catalog::Found(rc); rc = rows.Next()) {
        const std::string name = rows.Text(t::TABLE_NAME);
        // Rows without a name are left out in both scopes; the table type is compared only when
        // system tables alone are wanted.
        if (name.empty() ||
            (scope == BN_TABLES_SYSTEM && rows.Text(t::TABLE_TYPE) != "SYSTEM TABLE")) {
            continue;
        }
        auto* entry =
            static_cast<BNTABLEENTRY_S*>(AllocZeroed(queue, heap, sizeof(BNTABLEENTRY_S)));
        if (entry == nullptr) {
            // When memory runs out the loop ends, and the list is returned with the entries
            // inserted so far.
            break;
        }
        entry->schema = CopyText(queue, heap, rows.Text(t::TABLE_SCHEMA));
        entry->table = CopyText(queue, heap, name);
        // The list takes the entry only on a successful insert. Before that its texts are freed
        // first, since their pointers are kept in the entry.
        if (entry->schema == nullptr || entry->table == nullptr ||
            ks_lsinsert(list, KS_LS_TAIL, entry) == 0) {
            FreeBlock(entry->schema);
            FreeBlock(entry->table);
            FreeBlock(entry);
            break;
        }
    }
    ks::catalog::ClearNoData(queue);
    return list;
}

BNTABLE_S* BNLoadTableLocalS(DBCHANDLE queue, LOCATIONDATA* location, KSHEAP heap,
                             const KSTCHAR_T* Schema, DBCLEN cSchema, const KSTCHAR_T* Table,
                             DBCLEN cTable) {
    if (location == nullptr) {
        return nullptr;
    }
    Session& session = location->session();
    const std::string_view schema = Text(Schema, cSchema);
    const std::string_view table = Text(Table, cTable);
    StoredDefinition stored(queue, session.catalog, schema, table);
    if (stored.table == nullptr) {
        return nullptr;
    }
    auto* record = static_cast<BNTABLE_S*>(AllocZeroed(queue, heap, sizeof(BNTABLE_S)));
    if (record == nullptr) {
        return nullptr;
    }
    record->attributes = CopyText(queue, heap, stored.attributes.data());
    if (record->attributes == nullptr) {
        FreeBlock(record);
        return nullptr;
    }
    // The definition changes owner only after the last early return, so a failure above leaves it
    // to the destructor. The pointer in stored must then be cleared, or the returned record would
    // point to a freed table.
    record->definition = stored.table;
    stored.table = nullptr;
    SystemRows rows(queue, *session.data, "SYSTABLES", "Select", t::kNames);
    // The data format is an extra: without the column, a usable key or the row, the field keeps
    // the 0 of the zeroed record and the load still succeeds.
    if (rows.Has(t::DATA_FORMAT) && rows.UseKey(-1, t::TABLE_SCHEMA, {t::TABLE_NAME}) &&
        rows.Open()) {
        rows.ClearRow();
        rows.Put(t::TABLE_SCHEMA, schema);
        rows.Put(t::TABLE_NAME, table);
        if (rows.Fetch() == DBC_SUCCESS) {
            record->dataformat = rows.Long(t::DATA_FORMAT);
        }
    }
    // A row that was not found here is no failure of the load.
    ks::catalog::ClearNoData(queue);
    return record;
}

DBCRETURN BNNewTableLocalS(DBCHANDLE queue, LOCATIONDATA* location, BNTABLE_S* table) {
    if (location == nullptr) {
        return DBC_INVALID_HANDLE;
    }
    Session& session = location->session();
    // The administrator check comes first and registers its own message; a null table adds none
    // and returns the code as it is.
    if (RefuseNonAdministrator(queue, session) || table == nullptr) {
        return DBCGetMsgCodeS(queue);
    }
    return CreateDefinition(queue, session.catalog, table->definition, table->attributes);
}

DBCRETURN BNUpdateTableLocalS(DBCHANDLE queue, LOCATIONDATA* location, const KSTCHAR_T* Schema,
                              DBCLEN cSchema, const KSTCHAR_T* Name, DBCLEN cName,
                              BNTABLE_S* table) {
    if (location == nullptr) {
        return DBC_INVALID_HANDLE;
    }
    Session& session = location->session();
    const std::string_view schema = Text(Schema, cSchema);
    const std::string_view name = Text(Name, cName);
    if (RefuseNonAdministrator(queue, session) || table == nullptr) {
        return DBCGetMsgCodeS(queue);
    }
    if (BNIsSystemTableS(queue, table) != 0) {
        return Refuse(queue, "System tables may not be changed.");
    }
    // The old definition is kept to be written back when the new one fails.
    StoredDefinition old(queue, session.catalog, schema, name);
    // Nothing is dropped unless the old definition could be loaded, since it would then be
    // impossible to write it back.
    if (old.table == nullptr) {
        return DBCGetMsgCodeS(queue);
    }
    // The new definition may have the same schema and name, so the old one has to go before it is
    // created.
    if (DSDropTableDefinitionLocalS(queue, session.catalog, schema.data(), Length(schema),
                                    name.data(), Length(name)) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    if (CreateDefinition(queue, session.catalog, table->definition, table->attributes) < 0) {
        // Messages of the restore go to a queue of their own, so that the caller sees why the new
        // definition failed and not how the restore went.
        DBCHANDLE scratch = DBCCreateMsgQueueS(queue);
        CreateDefinition(scratch, session.catalog, old.table, old.attributes.data());
        DBCDestroyMsgQueueS(scratch);
    }
    // After a restore this is still the error of the failed create.
    return DBCGetMsgCodeS(queue);
}

DBCRETURN BNDeleteTableLocalS(DBCHANDLE queue, LOCATIONDATA* location, const KSTCHAR_T* Schema,
                              DBCLEN cSchema, const KSTCHAR_T* Table, DBCLEN cTable) {
    if (location == nullptr) {
        return DBC_INVALID_HANDLE;
    }
    Session& session = location->session();
    const std::string_view schema = Text(Schema, cSchema);
    const std::string_view table = Text(Table, cTable);
    if (RefuseNonAdministrator(queue, session)) {
        return DBCGetMsgCodeS(queue);
    }
    StoredDefinition stored(queue, session.catalog, schema, table);
    if (stored.table == nullptr) {
        return DBCGetMsgCodeS(queue);
    }
    // The check needs the stored definition and its attributes, which is why they are loaded
    // although the drop itself works by name.
    if (stored.system()) {
        return Refuse(queue, "System tables cannot be updated or deleted.");
    }
    return DSDropTableDefinitionLocalS(queue, session.catalog, schema.data(), Length(schema),
                                       table.data(), Length(table));
}

DBCRETURN BNGetFileInfoLocalS(DBCHANDLE queue, LOCATIONDATA* location, const KSTCHAR_T* FileName,
                              DBCLEN cFileName, const KSTCHAR_T* Mode, DBCLEN cMode, int* file_type,
                              KSTCHAR_T* attributes, DBCLEN attributes_max) {
    if (location == nullptr) {
        return DBC_INVALID_HANDLE;
    }
    // The file function takes both texts without a length, so they are copied into strings that
    // end in a zero.
    const std::string name(Text(FileName, cFileName));
    const std::string open_mode(Text(Mode, cMode));
    // A DBCLEN can be wider than int, so a larger size is cut to INT_MAX instead of being
    // converted to a wrong number. The call gets the address of this local copy, so a value it
    // writes there does not reach the caller.
    int capacity = attributes_max > INT_MAX ? INT_MAX : static_cast<int>(attributes_max);
    return FHGetFileInfoS(queue, file_type, name.c_str(), open_mode.c_str(), attributes, &capacity);
}

}  // namespace ks::brisant::inprocess
