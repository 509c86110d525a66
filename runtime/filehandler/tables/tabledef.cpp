// Table definitions read from a connection's catalog (FHTABLEDEF), kept for the process.
#include "runtime/filehandler/tables/tabledef.h"

#include <algorithm>
#include <memory>

#include "lib/dbc/messages/msgqueue.h"
#include "runtime/filehandler/connection/dialect.h"
#include "runtime/filehandler/connection/odbcstatement.h"
#include "runtime/filehandler/messages/errorlog.h"
#include "runtime/filehandler/settings/environment.h"
#include "runtime/filehandler/tables/synonym.h"

namespace ks::fh {

namespace {

// Holds pointers rather than the definitions themselves, so that the addresses GetTableDefinition
// gives out stay valid when the vector grows.
std::vector<std::unique_ptr<FHTABLEDEF>>& Cache() {
    static std::vector<std::unique_ptr<FHTABLEDEF>> cache;
    return cache;
}

// A catalog argument: null for an empty name, which then is no filter.
struct Argument {
    std::string text;
    // ODBC tells null from an empty string: null does not restrict the search, while an empty
    // string asks for objects that have no catalog or schema. The pointer leads into text, so the
    // Argument must live through the call.
    SQLCHAR* pointer() { return text.empty() ? nullptr : OdbcText(text); }
    SQLSMALLINT length() const { return text.empty() ? 0 : static_cast<SQLSMALLINT>(text.size()); }
};

// A name without catalog is looked up in the connection's own database
// where the data source has one (MySQL, MariaDB).
struct CatalogArguments {
    Argument catalog, schema, table;
    CatalogArguments(const FHCONNECT& connection, const TableName& name)
        : catalog{name.catalog.empty() ? connection.database : name.catalog},
          schema{name.schema},
          table{name.table} {}
};

// Catalog functions take search patterns: rows are kept only when their
// names equal the ones asked for ("_" and "%" in a name match more), or are
// those names as the database keeps names written without quotes.
bool SameTable(const TableName& row, const TableName& name, NameFolding folding) {
    // The schema is compared only when one was asked for; otherwise a table of any schema will do.
    return FoldedNameMatches(folding, name.table, row.table) &&
           (name.schema.empty() || FoldedNameMatches(folding, name.schema, row.schema));
}

// The schema and table of a catalog row (its columns 2 and 3, each read
// once: a driver gives a column's data once per row).
TableName RowTable(Statement& statement) {
    TableName row;
    row.schema = statement.Text(2).value_or("");
    row.table = statement.Text(3).value_or("");
    return row;
}

// Exact comparison suffices here, because ReadTableType has already settled the spelling. It is
// still needed: a search for CUST_1 also brings the rows of CUSTA1.
bool SameTable(Statement& statement, const TableName& name) {
    return SameTable(RowTable(statement), name, NameFolding::kExact);
}

// Always returns false, so a caller can report and leave in one statement. If the statement could
// not be allocated, the reasons lie with the connection handle instead.
bool Failed(FHCONNECT& connection, Statement& statement) {
    if (statement.ok()) {
        PassOdbcDiagnostics(*connection.env, SQL_HANDLE_STMT, statement.handle());
    } else {
        PassOdbcDiagnostics(*connection.env, SQL_HANDLE_DBC, connection.data);
    }
    return false;
}

// The table and its TABLE_TYPE as the catalog keeps them.
struct CatalogTable {
    TableName name;
    std::string type;
};

// The table `given` names among the catalog's tables that match `asked`:
// one of exactly that name first, else one of the name folded.
std::optional<CatalogTable> FindTable(FHCONNECT& connection, const TableName& asked,
                                      const TableName& given, bool& failed) {
    Statement statement(connection.data);
    CatalogArguments args(connection, asked);
    // The handle is tested first, so that SQLTables is not called without one.
    failed =
        !statement.ok() ||
        !SQL_SUCCEEDED(SQLTables(statement.handle(), args.catalog.pointer(), args.catalog.length(),
                                 args.schema.pointer(), args.schema.length(), args.table.pointer(),
                                 args.table.length(), nullptr, 0));
    if (failed) {
        return Failed(connection, statement), std::nullopt;
    }
    // Keeps the first folded match while the remaining rows are still searched for an exact one.
    std::optional<CatalogTable> folded;
    while (statement.Fetch()) {
        const TableName row = RowTable(statement);
        const bool exact = SameTable(row, given, NameFolding::kExact);
        if (exact || (!folded && SameTable(row, given, connection.table_folding))) {
            // Starts from the name as given, so its catalog part stays even when the lookup used
            // the connection's database. The type is cut to 79 characters.
            CatalogTable found{given, statement.Text(4).value_or("").substr(0, 79)};
            found.name.table = row.table;
            // Without a schema in the request, the one found is not taken over, and later catalog
            // calls stay unrestricted by schema as well.
            if (!given.schema.empty()) {
                found.name.schema = row.schema;
            }
            if (exact) {
                return found;
            }
            folded = std::move(found);
        }
    }
    return folded;
}

// The table as the catalog keeps it: the name as written, else (a table
// made by a script without quotes) the name as the database folds it;
// nothing when the catalog has no such table.
std::optional<CatalogTable> ReadTableType(FHCONNECT& connection, const TableName& name,
                                          bool& failed) {
    std::optional<CatalogTable> found = FindTable(connection, name, name, failed);
    std::vector<NameFolding> foldings{connection.table_folding};
    // This folding does not settle on one spelling to ask for, so upper and lower case are each
    // tried in turn.
    if (connection.table_folding == NameFolding::kAnyCase) {
        foldings = {NameFolding::kUpper, NameFolding::kLower};
    }
    for (NameFolding folding : foldings) {
        // Stops after a failure too, so that it is reported as such and not covered by a further
        // query.
        if (found || failed) {
            break;
        }
        TableName asked = name;
        asked.schema = FoldName(folding, name.schema);
        asked.table = FoldName(folding, name.table);
        // Skips a query that would only repeat the first. With upper-case folding "cust" is asked
        // for as CUST, while the rows are still compared with the name as given.
        if (asked != name) {
            found = FindTable(connection, asked, name, failed);
        }
    }
    return found;
}

// Columns are appended in the order the driver returns them, which becomes the field order when
// there is no record-definition file.
bool ReadColumns(FHCONNECT& connection, const TableName& name, std::vector<CatalogColumn>& out) {
    Statement statement(connection.data);
    CatalogArguments args(connection, name);
    if (!statement.ok() ||
        !SQL_SUCCEEDED(SQLColumns(statement.handle(), args.catalog.pointer(), args.catalog.length(),
                                  args.schema.pointer(), args.schema.length(), args.table.pointer(),
                                  args.table.length(), nullptr, 0))) {
        return Failed(connection, statement);
    }
    while (statement.Fetch()) {
        if (!SameTable(statement, name)) {
            continue;
        }
        CatalogColumn column;
        // The numbers are positions in the SQLColumns result: 4 name, 5 SQL type, 6 type name, 7
        // size, 9 decimal digits, 11 nullability.
        column.name = statement.Text(4).value_or("");
        column.sql_type = static_cast<std::int16_t>(statement.Number(5).value_or(0));
        column.type_name = statement.Text(6).value_or("");
        // A null size stays absent here; it becomes 0 only when the column is turned into a field
        // or merged into one.
        column.column_size = statement.Number(7);
        if (auto digits = statement.Number(9)) {
            column.decimal_digits = static_cast<std::int16_t>(*digits);
        }
        column.nullable =
            static_cast<std::int16_t>(statement.Number(11).value_or(kNullableUnknown));
        out.push_back(std::move(column));
    }
    return true;
}

// A failed query counts as not supported, so the optional call is left out rather than tried.
bool Supports(FHCONNECT& connection, SQLUSMALLINT function) {
    SQLUSMALLINT supported = SQL_FALSE;
    return SQL_SUCCEEDED(SQLGetFunctions(connection.data, function, &supported)) &&
           supported == SQL_TRUE;
}

bool ReadPrimaryKey(FHCONNECT& connection, const TableName& name, FHTABLEDEF& definition) {
    // A driver without this function is no error: the table opens without primary key entries.
    if (!Supports(connection, SQL_API_SQLPRIMARYKEYS)) {
        return true;
    }
    Statement statement(connection.data);
    CatalogArguments args(connection, name);
    if (!statement.ok() || !SQL_SUCCEEDED(SQLPrimaryKeys(
                               statement.handle(), args.catalog.pointer(), args.catalog.length(),
                               args.schema.pointer(), args.schema.length(), args.table.pointer(),
                               args.table.length()))) {
        return Failed(connection, statement);
    }
    // Counts the rows instead of reading the key sequence; SQLPrimaryKeys returns them ordered by
    // it, so the first row is position 1.
    std::int32_t position = 0;
    while (statement.Fetch()) {
        // Result column 6 is the key's name and 4 the column's. No row filter is needed, as
        // SQLPrimaryKeys takes the table name literally and not as a pattern.
        definition.key_columns.push_back({true, false, statement.Text(6).value_or(""), ++position,
                                          statement.Text(4).value_or("")});
    }
    return true;
}

bool ReadIndexes(FHCONNECT& connection, const TableName& name, FHTABLEDEF& definition) {
    if (!Supports(connection, SQL_API_SQLSTATISTICS)) {
        return true;
    }
    Statement statement(connection.data);
    CatalogArguments args(connection, name);
    // SQL_INDEX_ALL brings non-unique indexes as well as unique ones.
    if (!statement.ok() || !SQL_SUCCEEDED(SQLStatistics(
                               statement.handle(), args.catalog.pointer(), args.catalog.length(),
                               args.schema.pointer(), args.schema.length(), args.table.pointer(),
                               args.table.length(), SQL_INDEX_ALL, SQL_ENSURE))) {
        return Failed(connection, statement);
    }
    while (statement.Fetch()) {
        std::string index = statement.Text(6).value_or("");
        // SQLStatistics may also return a row about the table itself, which carries no index name
        // and describes no key.
        if (index.empty()) {
            continue;
        }
        // Each row is one column of an index: an index over two columns gives two entries with the
        // same name and positions 1 and 2. Result column 4 tells whether the index is non-unique.
        definition.key_columns.push_back({false, statement.Number(4).value_or(0) != 0, index,
                                          statement.Number(8).value_or(0),
                                          statement.Text(9).value_or("")});
    }
    return true;
}

// Gives null in two ways: with a DBC_ERROR message when something could not be read, and without
// one when the catalog has no such table. GetTableDefinition relies on that difference.
std::unique_ptr<FHTABLEDEF> Load(DBCHANDLE queue, FHCONNECT& connection, const TableName& name,
                                 const std::string& rdf_path) {
    auto definition = std::make_unique<FHTABLEDEF>();
    definition->attributes = connection.attributes;
    // The name as asked for is kept beside the catalog's spelling set below; the cache is searched
    // by the former.
    definition->name = name;
    definition->record_definitions = rdf_path;
    bool failed = false;
    auto table = ReadTableType(connection, name, failed);
    if (!table) {
        if (failed) {
            DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "The catalog cannot be read");
        }
        return nullptr;
    }
    definition->table_type = table->type;
    definition->catalog_name = table->name;
    // From here on the catalog's own spelling is used, which the exact comparison in ReadColumns
    // requires.
    const TableName& found = table->name;
    std::vector<CatalogColumn> columns;
    if (!ReadColumns(connection, found, columns)) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "The columns cannot be read");
        return nullptr;
    }
    std::int32_t conversion = connection.env->settings.text_conversion;
    // Without a definition file each catalog column becomes a field. With one, the file decides
    // which fields exist and in what order, and the catalog only describes them.
    if (rdf_path.empty()) {
        definition->from_catalog = true;
        for (const CatalogColumn& column : columns) {
            definition->fields.push_back(CatalogField(column, conversion));
        }
    } else {
        auto fields = ReadRecordFields(rdf_path, conversion);
        if (!fields) {
            DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR,
                            "The record-definition file cannot be read: ", rdf_path.c_str());
            return nullptr;
        }
        MergeCatalogColumns(*fields, columns, connection.column_folding);
        definition->fields = std::move(*fields);
    }
    // A failed primary key read skips the indexes, and the partly filled definition is dropped
    // with the return.
    if (!ReadPrimaryKey(connection, found, *definition) ||
        !ReadIndexes(connection, found, *definition)) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "The keys cannot be read");
        return nullptr;
    }
    return definition;
}

}  // namespace

// The result belongs to the cache: callers must not delete it, and it lasts until
// ForgetTableDefinitions removes the table.
const FHTABLEDEF* GetTableDefinition(DBCHANDLE queue, FHCONNECT& connection, const TableName& name,
                                     const std::optional<std::string>& record_definitions) {
    // Stays empty when no definition file is named. The located path is part of the cache key, so
    // one table opened with two definition files gets two entries.
    std::string rdf_path;
    if (record_definitions) {
        rdf_path = LocateRecordDefinitionFile(*record_definitions,
                                              connection.env->settings.data_definitions);
    }
    // A hit reads neither catalog nor definition file, so later changes to either stay unseen
    // until the entry is forgotten.
    for (const auto& entry : Cache()) {
        if (entry->attributes == connection.attributes && entry->name == name &&
            entry->record_definitions == rdf_path) {
            return entry.get();
        }
    }
    auto definition = Load(queue, connection, name, rdf_path);
    // Only a table that is not there is tried as a synonym. After a real failure, such as an
    // unreadable definition file, Load has left DBC_ERROR in the queue and the first reason
    // stands.
    if (!definition && connection.kind == DbmsKind::kSqlServer &&
        DBCGetMsgCodeS(queue) != DBC_ERROR) {
        // The entry carries the base object's names: the next open of the
        // synonym resolves it again.
        if (auto base = ResolveSynonym(connection, name)) {
            definition = Load(queue, connection, *base, rdf_path);
        }
    }
    if (!definition) {
        // Failures are not cached, so the next open asks the catalog again.
        return nullptr;
    }
    Cache().push_back(std::move(definition));
    return Cache().back().get();
}

// Removes the table's entries for all connections and definition files, whether it was asked for
// by this name or the catalog spells it so. Pointers given out for them are invalid afterwards;
// other definitions keep their addresses.
void ForgetTableDefinitions(const TableName& name) {
    auto& cache = Cache();
    cache.erase(std::remove_if(cache.begin(), cache.end(),
                               [&](const auto& entry) {
                                   return entry->name == name || entry->catalog_name == name;
                               }),
                cache.end());
}

// Asks the catalog each time, past the cache, and does not follow synonyms. A catalog that cannot
// be read gives false too, with the driver's reasons passed on by Failed.
bool TableExists(FHCONNECT& connection, const TableName& name) {
    bool failed = false;
    return ReadTableType(connection, name, failed).has_value();
}

}  // namespace ks::fh
