// The Select page's lists and moves over the repository.
#include "generator/schema/wizard/selection.h"

#include <cstddef>
#include <cstring>

#include "generator/repository/access.h"
#include "generator/schema/lookup.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::defwiz {

namespace {

// The tables of the file descriptions that no selected table stands for. A
// schema usage or schema name that is NULL, empty or blank is none, as the
// editor and the stores may leave it either way.
constexpr char kAvailable[] =
    R"(SELECT DISTINCT A."SCHEMA_NAME", A."TABLE_NAME", A."SCHEMA_USAGE" FROM "TLM_FILES" A )"
    R"(WHERE NOT EXISTS ( SELECT B."SCHEMA_NAME", B."TABLE_NAME" FROM "TLM_SELECTED_TABLES" B )"
    R"(WHERE ((A."SCHEMA_USAGE" = 'NONE' AND B."SCHEMA_NAME" = ' ') OR )"
    R"((A."SCHEMA_USAGE" = 'DEFAULT' AND B."SCHEMA_NAME" = ?) OR )"
    R"(((A."SCHEMA_USAGE" IS NULL OR A."SCHEMA_USAGE" IN ('', ' ')) AND )"
    R"((A."SCHEMA_NAME" = B."SCHEMA_NAME" OR )"
    R"(((A."SCHEMA_NAME" IS NULL OR A."SCHEMA_NAME" IN ('', ' ')) AND B."SCHEMA_NAME" = ' '))) )"
    R"() AND A."TABLE_NAME" = B."TABLE_NAME" ) ORDER BY A."SCHEMA_NAME", A."TABLE_NAME")";

// Serves as both key and result of the kAvailable query: default_schema is the input, the other
// three fields receive a row. The field tables below address it by offset, so sizes there must
// match the arrays here.
struct AvailableRow {
    KSCHAR_T default_schema[256];
    KSCHAR_T schema[256];
    KSCHAR_T table[256];
    KSCHAR_T usage[100];
};

// Describes the one "?" of kAvailable, the schema that the usage DEFAULT stands for.
constexpr ks::repository::Field kDefaultSchema[] = {
    ks::repository::KeyText(offsetof(AvailableRow, default_schema), 256)};
constexpr ks::repository::Field kAvailableColumns[] = {
    ks::repository::Text(offsetof(AvailableRow, schema), 256),
    ks::repository::Text(offsetof(AvailableRow, table), 256),
    ks::repository::Text(offsetof(AvailableRow, usage), 100)};

// Copies at most N - 1 characters and always terminates: a text of 300 characters leaves 255 in a
// field of 256.
template <std::size_t N>
void Copy(KSCHAR_T (&field)[N], std::string_view text) {
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// Builds the record for inserting, probing and deleting alike. A blank schema becomes empty in
// each case, so a row is looked for under the same key it was stored with.
TLMDB_TABLE_S TableRecord(const ListedTable& table) {
    TLMDB_TABLE_S record{};
    Copy(record.SCHEMA_NAME, HasSchema(table.schema) ? table.schema : std::string());
    Copy(record.TABLE_NAME, table.table);
    return record;
}

// Turns a blank schema into an empty one, so that tables without a schema compare equal.
ListedTable Listed(std::string_view schema, std::string_view table) {
    return {HasSchema(schema) ? std::string(schema) : std::string(), std::string(table)};
}

// The schema a file description's table is generated under.
std::string EffectiveSchema(std::string_view usage, std::string_view schema,
                            const std::string& default_schema) {
    // With the default schema SALES, a description with schema HR comes out as no schema for NONE,
    // SALES for DEFAULT, and HR for any other usage.
    if (usage == "NONE") {
        return {};
    }
    return usage == "DEFAULT" ? default_schema : std::string(schema);
}

}  // namespace

// False for "" and "   ", true for " A": one character other than a blank is enough.
bool HasSchema(std::string_view schema) {
    return schema.find_first_not_of(' ') != std::string_view::npos;
}

std::string Attribute(DBCHANDLE queue, PDBSCONNECTION_S repository, const char* name,
                      std::string_view absent) {
    KSCHAR_T value[256]{};
    // Any return code but 1 counts as not stored, so a failed read gives `absent` too.
    if (TLMDBGetAttributeValue(queue, repository, name, value, sizeof value) != 1) {
        return std::string(absent);
    }
    return value;
}

std::vector<ListedTable> AvailableTables(DBCHANDLE queue, PDBSCONNECTION_S repository) {
    AvailableRow key{};
    Copy(key.default_schema, Attribute(queue, repository, "DefaultSchemaName"));
    // Taken back from the key, not from the attribute, so the schema listed is cut to the same
    // length as the one the query compared.
    const std::string default_schema = key.default_schema;
    std::vector<AvailableRow> rows;
    ks::repository::SelectRows(queue, repository, kAvailable, &key, kDefaultSchema, {},
                               kAvailableColumns, sizeof(AvailableRow),
                               ks::schema::CollectRow<AvailableRow>, &rows);
    std::vector<ListedTable> tables;
    for (const AvailableRow& row : rows) {
        // The query returns schema and usage as stored; the schema the table is generated under is
        // worked out here.
        tables.push_back(Listed(EffectiveSchema(row.usage, row.schema, default_schema), row.table));
    }
    return tables;
}

std::vector<ListedTable> SelectedTables(DBCHANDLE queue, PDBSCONNECTION_S repository) {
    std::vector<TLMDB_TABLE_S> rows;
    TLMDBSelectSelectedTables(queue, repository, ks::schema::CollectRow<TLMDB_TABLE_S>, &rows);
    // An empty selection is a normal result, so the no-data code must not stay on the queue as if
    // something had failed.
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
    std::vector<ListedTable> tables;
    for (const TLMDB_TABLE_S& row : rows) {
        tables.push_back(Listed(row.SCHEMA_NAME, row.TABLE_NAME));
    }
    return tables;
}

DBCRETURN SelectTable(DBCHANDLE queue, PDBSCONNECTION_S repository, const ListedTable& table) {
    const TLMDB_TABLE_S record = TableRecord(table);
    return TLMDBInsertSelectedTable(queue, repository, &record);
}

DBCRETURN DeselectTable(DBCHANDLE queue, PDBSCONNECTION_S repository, const ListedTable& table) {
    const TLMDB_TABLE_S record = TableRecord(table);
    return TLMDBDeleteSelectedTable(queue, repository, &record);
}

// Empties the selection, then inserts a row for each file description whose table is not there
// yet. A failed insert does not stop the loop; the code returned is the queue's at the end.
DBCRETURN SelectEveryTable(DBCHANDLE queue, PDBSCONNECTION_S repository) {
    const std::string default_schema = Attribute(queue, repository, "DefaultSchemaName");
    TLMDBDeleteSelectedTablesAll(queue, repository);
    std::vector<TLMDB_FILE_S> files;
    TLMDBSelectAllFiles(queue, repository, ks::schema::CollectRow<TLMDB_FILE_S>, &files);
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
    for (const TLMDB_FILE_S& file : files) {
        TLMDB_TABLE_S record = TableRecord(Listed(
            EffectiveSchema(file.SCHEMA_USAGE, file.SCHEMA_NAME, default_schema), file.TABLE_NAME));
        // Several descriptions can come to one table: ORDERS with usage NONE and ORDERS with a
        // blank usage and schema both give an empty schema and ORDERS. The second finds the row of
        // the first and is left out. The probe is a copy, so the record to insert stays untouched.
        const bool selected = ks::schema::Found(queue, [&](DBCHANDLE own) {
            TLMDB_TABLE_S probe = record;
            return TLMDBSelectSelectedTable(own, repository, &probe);
        });
        if (!selected) {
            TLMDBInsertSelectedTable(queue, repository, &record);
        }
    }
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::defwiz
