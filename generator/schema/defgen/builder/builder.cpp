// The definition of one selected table, step by step: the file description
// found, the work tables made, the columns and indexes derived in them, the
// definition stored under the effective names, the work tables dropped.
#include "generator/schema/defgen/builder/builder.h"

#include <string>

#include "generator/library/record_text.h"
#include "generator/repository/step_queue.h"
#include "generator/schema/defgen/builder/table_fields.h"
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::defgen {

namespace {

// The schema name the table is stored under: the default schema for the
// usage "DEFAULT" where there is one, none for "NONE", else the selected.
std::string EffectiveSchema(const TLMDB_FILE_S& file, const std::string& default_schema,
                            const std::string& selected) {
    const std::string usage = file.SCHEMA_USAGE;
    if (usage == "DEFAULT" && !default_schema.empty()) {
        return default_schema;
    }
    return usage == "NONE" ? std::string() : selected;
}

// Whether the table's file description was found, judged by that step alone.
bool FileDescriptionFound(DBCHANDLE queue, PDBSCONNECTION_S repository, TLMDB_FILE_S& file) {
    ks::repository::StepQueue step(queue);
    const DBCRETURN code = DefGenFindFileDescription(step.get(), repository, &file);
    DBCResetMsgCodeS(step.get(), DBC_NO_DATA);
    return code == DBC_SUCCESS || code == DBC_SUCCESS_WITH_INFO;
}

// The definition built, or false (nothing stored, nothing in the queue)
// when no file description stands for the table.
bool BuildDescribed(DBCHANDLE queue, PDBSCONNECTION_S repository, const std::string& selected,
                    const char* table) {
    TLMDB_FILE_S file{};
    ks::library::PutText(queue, file.SCHEMA_NAME, selected, "schema name");
    ks::library::PutText(queue, file.TABLE_NAME, table, "table name");
    if (!FileDescriptionFound(queue, repository, file)) {
        return false;
    }
    const std::string default_schema = AttributeText(queue, repository, "DefaultSchemaName");
    const std::string prefix = AttributeText(queue, repository, "TableNamePrefix");
    DefGenCreateColumnWorkTables(queue);
    DefGenCollectUngeneratedFields(queue, repository, &file);
    DefGenDeriveColumns(queue, repository, selected.c_str(), table);
    DefGenDeriveIndexes(queue, repository, &file);
    ks::library::PutText(queue, file.SCHEMA_NAME, EffectiveSchema(file, default_schema, selected),
                         "schema name");
    ks::library::PutText(queue, file.TABLE_NAME, PrefixedTableName(file, prefix, table),
                         "table name");
    DefGenStoreInterface(queue, repository, &file);
    DefGenStoreInterfaceTableMapping(queue, repository, &file);
    DefGenStoreTable(queue, repository, &file);
    DefGenStoreColumns(queue, repository, &file);
    DefGenStoreIndexes(queue, repository, &file);
    DefGenDropColumnWorkTables(queue);
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
    return true;
}

DBCRETURN Build(DBCHANDLE queue, PDBSCONNECTION_S repository, const char* schema,
                const char* table) {
    if (table == nullptr) {
        return DBCGetMsgCodeS(queue);
    }
    const std::string selected = schema != nullptr ? schema : "";
    if (!BuildDescribed(queue, repository, selected, table)) {
        // Without a file description nothing could be written but an empty
        // CREATE TABLE: the table is an error, and nothing is stored.
        const std::string reason = "no file description stands for the table " +
                                   (selected.empty() ? "" : selected + ".") + table;
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, reason.c_str());
    }
    return DBCGetMsgCodeS(queue);
}

}  // namespace

bool BuildDescribedTableDefinition(DBCHANDLE queue, PDBSCONNECTION_S repository, const char* schema,
                                   const char* table) {
    if (table == nullptr) {
        return false;
    }
    // A failure caught is reported in the queue: the table was tried, it
    // is not one without a file description.
    return ks::GuardEntry(
        true,
        [&] { return BuildDescribed(queue, repository, schema != nullptr ? schema : "", table); },
        ks::dbc::ReportTo(queue));
}

}  // namespace ks::defgen

DBCRETURN DefGenBuildTableDefinition(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                     const KSCHAR_T* SchemaName, const KSCHAR_T* TableName) {
    return ks::GuardEntry(
        DBC_ERROR, [&] { return ks::defgen::Build(hMsgQueue, Connection, SchemaName, TableName); },
        ks::dbc::ReportTo(hMsgQueue));
}
