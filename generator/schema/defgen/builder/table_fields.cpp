// What a selected table is made of in the repository: its file records, rows, fields and stored name.
#include "generator/schema/defgen/builder/table_fields.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "generator/repository/access.h"
#include "generator/repository/lookup.h"

namespace ks::defgen {

namespace {

using ks::repository::CollectRow;

using ks::repository::Field;
using ks::repository::Integer;
using ks::repository::KeyText;
using ks::repository::Text;

constexpr Field kTableName[] = {KeyText(offsetof(TLMDB_FILE_S, TABLE_NAME), 256)};
// The entries stand in the order of the select list in FilesNamed. TABLE_NAME is not among them,
// because it is carried into each row from the key.
constexpr Field kFileColumns[] = {Text(offsetof(TLMDB_FILE_S, FILE_DESCRIPTOR), 50),
                                  Text(offsetof(TLMDB_FILE_S, RECORD), 50),
                                  Text(offsetof(TLMDB_FILE_S, SCHEMA_NAME), 256),
                                  Text(offsetof(TLMDB_FILE_S, SOURCE_FILE), 1024),
                                  Text(offsetof(TLMDB_FILE_S, SCHEMA_USAGE), 100),
                                  Text(offsetof(TLMDB_FILE_S, PREFIX_TABLE_NAME), 100)};

// The file records of the table name; the effective schema is compared
// here, the same on every database (an empty name may be stored as NULL,
// as an empty text or as a blank).
std::vector<TLMDB_FILE_S> FilesNamed(DBCHANDLE queue, PDBSCONNECTION_S repository,
                                     const std::string& table) {
    TLMDB_FILE_S key{};
    // Copies at most 255 characters; the zeroed record supplies the terminator. A longer name is
    // looked up by its first 255.
    table.copy(key.TABLE_NAME, std::min(table.size(), sizeof key.TABLE_NAME - 1));
    std::vector<TLMDB_FILE_S> files;
    ks::repository::SelectRows(
        queue, repository,
        R"(SELECT "FILE_DESCRIPTOR", "RECORD", "SCHEMA_NAME", "SOURCE_FILE", "SCHEMA_USAGE", )"
        R"("PREFIX_TABLE_NAME" FROM "TLM_FILES" WHERE "TABLE_NAME" = ? )"
        R"(ORDER BY "FILE_DESCRIPTOR", "RECORD")",
        &key, kTableName, kTableName, kFileColumns, sizeof key, CollectRow<TLMDB_FILE_S>, &files);
    return files;
}

// Has the descriptor and record arrays because RecordRows builds its key from members of exactly
// these names and sizes.
struct SequenceRow {
    KSCHAR_T FILE_DESCRIPTOR[50];
    KSCHAR_T RECORD[50];
    std::int32_t SEQUENCE;
};
constexpr Field kSequence[] = {Integer(offsetof(SequenceRow, SEQUENCE))};

}  // namespace

// Takes each field that belongs to a redefinition alternative and keeps those for which
// TLM_SELECTED_ALTERNATIVES has no matching row. A redefinition with no selection at all therefore
// gives the fields of all its alternatives. Fields outside redefinitions do not appear.
std::set<std::int32_t> UngeneratedSequences(DBCHANDLE queue, PDBSCONNECTION_S repository,
                                            const TLMDB_FILE_S& file) {
    const std::vector<SequenceRow> rows = RecordRows<SequenceRow>(
        queue, repository, file,
        R"(SELECT B."SEQUENCE" FROM "TLM_REDEFINITION_FIELDS" B WHERE B."FILE_DESCRIPTOR" = ? )"
        R"(AND B."RECORD" = ? AND NOT EXISTS (SELECT * FROM "TLM_SELECTED_ALTERNATIVES" C )"
        R"(WHERE C."FILE_DESCRIPTOR" = B."FILE_DESCRIPTOR" AND C."RECORD" = B."RECORD" )"
        R"(AND C."REDEFINITION_INDEX" = B."REDEFINITION_INDEX" )"
        R"(AND C."ALTERNATIVE" = B."ALTERNATIVE"))",
        kSequence);
    // A field listed under several unselected alternatives is returned once.
    std::set<std::int32_t> sequences;
    for (const SequenceRow& row : rows) {
        sequences.insert(row.SEQUENCE);
    }
    return sequences;
}

// Removes blanks only, not tabs or line ends. The text must be non-null and terminated.
std::string TrimmedText(const char* text) {
    std::string out(text);
    // For an empty or all-blank text the search gives npos, and adding 1 wraps it to 0, so the
    // whole text is erased.
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

std::string AttributeText(DBCHANDLE queue, PDBSCONNECTION_S connection, const char* name) {
    KSCHAR_T value[256] = {};
    // Any result but 1 counts as missing, so callers cannot tell a missing attribute from an empty
    // one.
    if (TLMDBGetAttributeValue(queue, connection, name, value, sizeof value) != 1) {
        return {};
    }
    return value;
}

// The usage decides before the name does: with NONE or DEFAULT, a schema name stored in the record
// is ignored. Any other usage, an empty one included, takes the record's own name.
std::string EffectiveSchemaOf(const TLMDB_FILE_S& file, const std::string& default_schema) {
    const std::string usage = TrimmedText(file.SCHEMA_USAGE);
    if (usage == "NONE") {
        return {};
    }
    if (usage == "DEFAULT") {
        return default_schema;
    }
    return TrimmedText(file.SCHEMA_NAME);
}

// Selects by table name in the database and by schema here, since the effective schema depends on
// the usage and on a repository attribute.
std::vector<TLMDB_FILE_S> TableFiles(DBCHANDLE queue, PDBSCONNECTION_S repository,
                                     const std::string& schema, const std::string& table) {
    // Read once, ahead of the loop over the files, as it is the same for all of them.
    const std::string default_schema = AttributeText(queue, repository, "DefaultSchemaName");
    std::vector<TLMDB_FILE_S> files = FilesNamed(queue, repository, table);
    std::erase_if(files, [&](const TLMDB_FILE_S& file) {
        // An exact, case-sensitive comparison against a trimmed name: a schema passed with
        // trailing blanks matches no usage that takes the record's name. An empty schema selects
        // the files without an effective one.
        return EffectiveSchemaOf(file, default_schema) != schema;
    });
    return files;
}

// With prefix T_ and table ORDERS the result is T_ORDERS. The value is compared untrimmed, so a
// YES followed by a blank leaves the name unprefixed.
std::string PrefixedTableName(const TLMDB_FILE_S& file, const std::string& prefix,
                              const std::string& table) {
    return std::string(file.PREFIX_TABLE_NAME) == "YES" ? prefix + table : table;
}

std::string StoredTableName(DBCHANDLE queue, PDBSCONNECTION_S repository, const std::string& schema,
                            const std::string& table) {
    const std::vector<TLMDB_FILE_S> files = TableFiles(queue, repository, schema, table);
    if (files.empty()) {
        return table;
    }
    // The first file is the lowest by descriptor, then record. If the files of a table differ in
    // PREFIX_TABLE_NAME, that one decides.
    return PrefixedTableName(files.front(), AttributeText(queue, repository, "TableNamePrefix"),
                             table);
}

}  // namespace ks::defgen
