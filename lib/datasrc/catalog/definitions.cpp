// Table definitions in the catalog: written as rows of the system tables
// (all or none), loaded back and deleted.
#include <cstring>
#include <string>

#include "lib/datasrc/catalog/definitions/definitionrows.h"
#include "lib/datasrc/catalog/dscatalog.h"
#include "lib/datasrc/catalog/rows/tablefilename.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

// Creates, loads and drops table definitions by driving the row writers, readers and deleters over
// the system tables. Each operation resolves the catalog handle, collects messages in a queue of
// its own, judges success by that queue's code, and then moves the messages to the caller's queue.
// Loading tries the catalog's kept definitions first and keeps a freshly read one only when its
// queue is free of messages. Creating records its rows in a journal so that an error can take them
// back. A table that is not there ends as DBC_NO_DATA when loading or dropping.
std::string Text(const KSTCHAR_T* text, DBCLEN length) {
    if (text == nullptr) {
        return {};
    }
    // DBC_NTS is tested before the sign, so it selects the null-terminated reading; other negative
    // lengths give an empty string.
    return length == DBC_NTS ? std::string(text)
                             : std::string(text, static_cast<std::size_t>(length < 0 ? 0 : length));
}

// Whether the table's schema may be used: the catalog keeps schemata and
// knows this one.
bool SchemaDefined(DBCHANDLE queue, CATALOGDATA& catalog, const std::string& schema) {
    // A table without a schema needs no entry, so it passes even in a catalog that has no
    // SYSSCHEMATA.
    if (schema.empty()) {
        return true;
    }
    if (ks::catalog::GetCatalogTable(catalog, "SYSSCHEMATA") == nullptr) {
        ks::catalog::NoSchemata(queue);
        return false;
    }
    // The schema is loaded just to learn whether it exists, so it goes into a temporary heap that
    // is thrown away right after the test.
    KSHEAP heap = ks_hpcreate(512);
    const bool found = heap != nullptr && DSLoadSchemaLocalS(queue, &catalog, heap, schema.c_str(),
                                                             DBC_NTS) != nullptr;
    ks_hpdestroy(heap);
    if (!found) {
        // Whatever made the load fail, a missing row or a heap that could not be created, the
        // caller sees this one error with the schema's name.
        ks::catalog::ClearNoData(queue);
        DBCRegisterMsgS(queue, "HY000", 1, DBC_ERROR, "Undefined schema  ", schema.c_str());
    }
    return found;
}

// Hands the table options to the caller's buffer, cut with "01004" when it
// is too small.
void PutOptions(DBCHANDLE queue, std::string options, KSTCHAR_T* Attributes,
                DBCLEN cAttributesMax) {
    // Without a usable buffer the options are dropped and no warning is registered.
    if (Attributes == nullptr || cAttributesMax <= 0) {
        return;
    }
    // The comparison is >= because the terminator needs a byte too: with a buffer of 10, options
    // of 10 characters are cut to 9 and the null takes the tenth byte, while 9 characters fit
    // whole.
    if (options.size() >= static_cast<std::size_t>(cAttributesMax)) {
        options.resize(static_cast<std::size_t>(cAttributesMax) - 1);
        DBCRegisterMsgS(queue, "01004", 1, DBC_SUCCESS_WITH_INFO, "String data, right truncation");
    }
    std::memcpy(Attributes, options.c_str(), options.size() + 1);
}

// The definition from the catalog's kept ones or read from the system
// tables; the kept one itself when `share`.
PDSTABLE_S LoadDefinition(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, const KSTCHAR_T* Schema,
                          DBCLEN cSchema, const KSTCHAR_T* Table, DBCLEN cTable,
                          KSTCHAR_T* Attributes, DBCLEN cAttributesMax, bool share) {
    return ks::catalog::Guard(hMsgQueue, [&]() -> PDSTABLE_S {
        PCATALOGDATA catalog = ks::catalog::CatalogOf(hMsgQueue, hCatalog);
        if (catalog == nullptr || Table == nullptr) {
            return nullptr;
        }
        const std::string schema = Text(Schema, cSchema);
        const std::string name = Text(Table, cTable);
        catalog->definitions.Look(catalog->tablelist);
        std::string options;
        // A hit ends the load here without touching the system tables, yet the caller still gets
        // the options that were kept with the definition.
        if (PDSTABLE_S kept = catalog->definitions.Find(hMsgQueue, schema, name, options, share)) {
            PutOptions(hMsgQueue, options, Attributes, cAttributesMax);
            return kept;
        }
        PDSTABLE_S table = DSAllocTableS(hMsgQueue);
        // A separate queue lets the code tests below judge this load alone, whatever messages the
        // caller's queue already holds.
        DBCHANDLE queue = table != nullptr ? DBCCreateMsgQueueS(hMsgQueue) : nullptr;
        if (queue == nullptr) {
            DSFreeTableS(hMsgQueue, table);
            return nullptr;
        }
        ks::catalog::Definition d{queue, *catalog, table, schema, name};
        bool found = false;
        // ReadTableDefinitions also gives true when the row is simply missing, so `found` is
        // tested as well before any column is read.
        bool ok = ks::catalog::ReadTableDefinitions(d, found, options) && found &&
                  ks::catalog::ReadColumnDefinitions(d);
        if (ok) {
            // Must come before the indexes are read: key columns are looked up by name in the
            // table, and a name not yet there is left out of its component.
            ks::catalog::AddVirtualColumnDefinitions(d);
            ok = ks::catalog::ReadIndexDefinitions(d) &&
                 ks::catalog::ReadTableConstraintDefinitions(d);
        }
        if (ok) {
            KSTCHAR_T keys[4096] = "";
            // Runs after ReadIndexDefinitions, which puts the keys into the table that this call
            // describes.
            DSGetKeyAttributesS(queue, table, keys, sizeof keys);
            std::string attributes = Text(table->attributes, DBC_NTS);
            if (*keys != '\0') {
                // The parts are joined by semicolons, with none in front of the first. File
                // attributes "A=1", keys "B=2" and a null character of '?' give
                // "A=1;B=2;NullCharacter=?"; without the first two the text is just
                // "NullCharacter=?".
                attributes += (attributes.empty() ? "" : ";") + std::string(keys);
            }
            if (catalog->null_character) {
                attributes += (attributes.empty() ? "" : ";") + std::string("NullCharacter=") +
                              *catalog->null_character;
            }
            table->attributes = DBCStrAllocS(queue, table->heap, attributes.c_str(), DBC_NTS);
            // A DBC_NO_DATA left in the queue counts as a failure too, since it would mean that
            // part of the definition is missing.
            ok = DBCGetMsgCodeS(queue) != DBC_ERROR && DBCGetMsgCodeS(queue) != DBC_NO_DATA;
        }
        // Only a definition read without a word of warning is kept, so that
        // one taken from the cache needs none.
        if (ok && DBCGetMsgCodeS(queue) == DBC_SUCCESS) {
            catalog->definitions.Keep(queue, schema, name, table, options, share);
        }
        if (ok) {
            // Comes after the keeping because a cut registers a warning, which would fail the
            // DBC_SUCCESS test. The kept options are therefore the full text, however small this
            // caller's buffer is.
            PutOptions(queue, options, Attributes, cAttributesMax);
        }
        // Missing and failed are kept apart: no data is reported when the table was not found and
        // the queue holds no error.
        if (!found && DBCGetMsgCodeS(queue) != DBC_ERROR) {
            DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
        }
        DBCMoveMessagesS(hMsgQueue, queue);
        DBCDestroyMsgQueueS(queue);
        if (!ok) {
            // Keeping requires `ok`, so a table freed here has not been handed to the kept
            // definitions.
            DSFreeTableS(hMsgQueue, table);
            return nullptr;
        }
        return table;
    });
}

}  // namespace

// Checks the schema and places the file first, then runs the writers one after another against a
// private queue and a journal. The result is the code of the caller's queue once the messages have
// been moved there.
DBCRETURN DSCreateTableDefinitionLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDSTABLE_S Table,
                                        const KSTCHAR_T* Attributes, DBCLEN cAttributes) {
    return ks::catalog::Guard(hMsgQueue, [&] {
        PCATALOGDATA catalog = ks::catalog::CatalogOf(hMsgQueue, hCatalog);
        if (catalog == nullptr || Table == nullptr) {
            return DBCGetMsgCodeS(hMsgQueue);
        }
        const std::string schema = Text(Table->schema, DBC_NTS);
        // Both checks come before the first row is written, so a failure here leaves nothing to
        // take back. A table without a file name skips PlaceTableFile.
        if (!SchemaDefined(hMsgQueue, *catalog, schema) ||
            (Table->filename != nullptr &&
             !ks::catalog::PlaceTableFile(hMsgQueue, *catalog, Table))) {
            return DBCGetMsgCodeS(hMsgQueue);
        }
        // The writers report into a queue of their own, so that a failure
        // of this definition alone takes its rows back.
        DBCHANDLE queue = DBCCreateMsgQueueS(hMsgQueue);
        if (queue == nullptr) {
            return DBCGetMsgCodeS(hMsgQueue);
        }
        ks::catalog::Journal journal;
        ks::catalog::Definition d{queue,   *catalog, Table, schema, Text(Table->name, DBC_NTS),
                                  &journal};
        const KSBYTE_T flags = ks::catalog::GetFlags(queue, Attributes, cAttributes, 0);
        // The writers return nothing and later ones run even after an earlier one failed; the
        // queue's code is tested once, after the last.
        ks::catalog::WriteTableDefinitions(d, flags);
        ks::catalog::WriteColumnDefinitions(d);
        ks::catalog::WriteIndexDefinitions(d);
        ks::catalog::WriteTableConstraintDefinitions(d);
        ks::catalog::WriteReferentialConstraintDefinitions(d);
        ks::catalog::WriteCheckConstraintDefinitions(d);
        ks::catalog::WriteKeyColumnUsageDefinitions(d);
        // Rows are taken back for an error only; a warning leaves them written. This has to happen
        // while the private queue still exists and holds this definition's messages.
        if (DBCGetMsgCodeS(queue) == DBC_ERROR) {
            ks::catalog::TakeBack(queue, *catalog, journal);
        }
        DBCMoveMessagesS(hMsgQueue, queue);
        DBCDestroyMsgQueueS(queue);
        return DBCGetMsgCodeS(hMsgQueue);
    });
}

PDSTABLE_S DSLoadTableDefinitionLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                       const KSTCHAR_T* Schema, DBCLEN cSchema,
                                       const KSTCHAR_T* Table, DBCLEN cTable, KSTCHAR_T* Attributes,
                                       DBCLEN cAttributesMax) {
    return LoadDefinition(hMsgQueue, hCatalog, Schema, cSchema, Table, cTable, Attributes,
                          cAttributesMax, false);
}

// Takes the same path as DSLoadTableDefinitionLocalS but asks for the kept definition itself, so a
// change made to the result would reach what the catalog keeps.
PDSTABLE_S DSShareTableDefinitionLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                        const KSTCHAR_T* Schema, DBCLEN cSchema,
                                        const KSTCHAR_T* Table, DBCLEN cTable,
                                        KSTCHAR_T* Attributes, DBCLEN cAttributesMax) {
    return LoadDefinition(hMsgQueue, hCatalog, Schema, cSchema, Table, cTable, Attributes,
                          cAttributesMax, true);
}

// Deletes the rows table by table. The later deleters run even when the SYSTABLES row was missing,
// so rows left behind by a partly removed definition go as well.
DBCRETURN DSDropTableDefinitionLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                      const KSTCHAR_T* Schema, DBCLEN cSchema,
                                      const KSTCHAR_T* Table, DBCLEN cTable) {
    return ks::catalog::Guard(hMsgQueue, [&] {
        PCATALOGDATA catalog = ks::catalog::CatalogOf(hMsgQueue, hCatalog);
        if (catalog == nullptr || Table == nullptr) {
            return DBCGetMsgCodeS(hMsgQueue);
        }
        DBCHANDLE queue = DBCCreateMsgQueueS(hMsgQueue);
        if (queue == nullptr) {
            return DBCGetMsgCodeS(hMsgQueue);
        }
        // The table pointer is null because the deleters find their rows by schema and name alone.
        ks::catalog::Definition d{queue, *catalog, nullptr, Text(Schema, cSchema),
                                  Text(Table, cTable)};
        const bool found = ks::catalog::DeleteTableDefinitions(d);
        ks::catalog::DeleteColumnDefinitions(d);
        ks::catalog::DeleteIndexDefinitions(d);
        ks::catalog::DeleteTableConstraintDefinitions(d);
        // Read before the messages move away, while the code still speaks for this deletion alone.
        const bool failed = DBCGetMsgCodeS(queue) == DBC_ERROR;
        DBCMoveMessagesS(hMsgQueue, queue);
        DBCDestroyMsgQueueS(queue);
        if (!found && !failed) {
            DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
        }
        return DBCGetMsgCodeS(hMsgQueue);
    });
}
