// The statement texts of catalog creation and removal.
#include "generator/repository/catalog/catalog_text.h"

#include <string_view>

namespace ks::repository {

namespace {

// Turns the table descriptors into SQL text, without touching the database itself. Every table,
// column and index name passes through Quoted, which lets words such as GROUP or UNIQUE serve as
// column names. The connection information decides the type names, whether key clauses are written
// into CREATE TABLE and whether separate unique indexes are made. Callers run the returned texts
// in order.
std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// `names` in double quotes after `separator`-joined, as the key clauses and
// index column lists write them.
std::string NameList(const char* const* names, std::string_view separator) {
    // The list ends at a null pointer, not at a count. The separator goes before every name but
    // the first, so FILE_NAME alone gives "FILE_NAME" and an empty list gives empty text.
    std::string list;
    for (const char* const* name = names; *name != nullptr; ++name) {
        if (name != names) {
            list += separator;
        }
        list += Quoted(*name);
    }
    return list;
}

std::string ColumnType(const TLMDB_COLUMN_DESCRIPTOR_S& column, const DBSINFO_S* info) {
    // Used for the text types only; integer columns have length 0 in the descriptors and never
    // show it.
    const std::string length = "(" + std::to_string(column.length) + ")";
    switch (column.sqltype) {
        case kSqlInteger:
            return info != nullptr && info->integername != nullptr ? info->integername : "INTEGER";
        case kSqlVarchar:
            return (info != nullptr && info->varcharname != nullptr ? info->varcharname
                                                                    : "VARCHAR") +
                   length;
        default:
            // Any type other than integer and varchar lands here. With longvarcharparams 0 the
            // type name stands alone; otherwise a length of 1024 adds (1024).
            if (info != nullptr && info->longvarcharname != nullptr) {
                return info->longvarcharname + (info->longvarcharparams != 0 ? length : "");
            }
            return "LONGVARCHAR" + length;
    }
}

bool IsOracle(const DBSINFO_S& info) {
    if (info.dbmsname == nullptr) {
        return false;
    }
    std::string upper(info.dbmsname);
    // Only ASCII letters are raised, independent of the locale, so that "Oracle" in any mix of
    // case matches.
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper.find("ORACLE") != std::string::npos;
}

}  // namespace

// For TLM_SELECTED_INTERFACES with the constraint flag and the type name VARCHAR this gives CREATE
// TABLE "TLM_SELECTED_INTERFACES" ("INTERFACE_NAME" VARCHAR(254) NOT NULL, PRIMARY
// KEY("INTERFACE_NAME")). Without the flag, or with null information, the text closes after the
// last column.
std::string CreateTableText(const TLMDB_TABLE_DESCRIPTOR_S& table, const DBSINFO_S* info) {
    std::string text = "CREATE TABLE " + Quoted(table.name) + " (";
    for (const TLMDB_COLUMN_DESCRIPTOR_S* column = table.columns; column->name != nullptr;
         ++column) {
        if (column != table.columns) {
            text += ",";
        }
        text += Quoted(column->name) + " " + ColumnType(*column, info);
        if (column->nullable == 0) {
            text += " NOT NULL";
        }
    }
    if (info != nullptr && info->tableconstraints != 0) {
        if (table.primarykey != nullptr) {
            text += ", PRIMARY KEY(" + NameList(table.primarykey, ",") + ")";
        }
        if (table.unique != nullptr) {
            text += ", UNIQUE(" + NameList(table.unique, ",") + ")";
        }
    }
    return text + ")";
}

std::vector<std::string> CreateIndexTexts(const TLMDB_TABLE_DESCRIPTOR_S& table,
                                          const DBSINFO_S* info) {
    std::vector<std::string> texts;
    if (info == nullptr || info->createindex == 0 || IsOracle(*info)) {
        return texts;
    }
    // Cutting the stem to 27 characters leaves room for the three of the suffix, so an index name
    // has at most 30. TLM_REDEFINITION_PREFERENCES has 28 and becomes
    // TLM_REDEFINITION_PREFERENCE_PK. Table names that agree in their first 27 characters would
    // get the same index name.
    const std::string stem = std::string(table.name).substr(0, 27);
    // A null column list means the table has no such key, and its index is left out.
    for (auto [columns, suffix] : {std::pair{table.primarykey, "_PK"}, {table.unique, "_UN"}}) {
        if (columns != nullptr) {
            texts.push_back("CREATE UNIQUE INDEX " + Quoted(stem + suffix) + " ON " +
                            Quoted(table.name) + " (" + NameList(columns, " ,") + " )");
        }
    }
    return texts;
}

std::vector<std::string> DropCatalogTexts() {
    static const std::vector<std::vector<const char*>> groups = {
        {"TLM_SOURCES", "TLM_FILES", "TLM_FILE_PREFERENCES", "TLM_FIELD_PREFERENCES",
         "TLM_REDEFINITION_PREFERENCES", "TLM_KEY_PREFERENCES", "TLM_SELECTED_SOURCE_FILES",
         "TLM_SELECTED_DEFINITION_FILES", "TLM_SELECTED_TABLES", "TLM_SELECTED_INTERFACES",
         "TLM_TABLES", "TLM_INTERFACES", "TLM_INTERFACE_TABLE_MAPPING", "TLM_COLUMN_FIELD_MAPPING",
         "TLM_ATTRIBUTES"},
        {"TLM_FILE_FIELDS", "TLM_REDEFINITIONS", "TLM_REDEFINITION_FIELDS",
         "TLM_SELECTED_ALTERNATIVES"},
        {"TLM_KEYS", "TLM_KEY_FIELDS"},
        {"TLM_COLUMNS", "TLM_INDEXES"},
    };
    std::vector<std::string> texts;
    // Each group becomes one text with its DROP TABLE statements joined, each ended by a
    // semicolon, so the caller executes four texts rather than one for each table.
    for (const auto& group : groups) {
        std::string text;
        for (const char* table : group) {
            text += "DROP TABLE " + Quoted(table) + ";";
        }
        texts.push_back(text);
    }
    return texts;
}

}  // namespace ks::repository
