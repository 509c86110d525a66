// Open tables (FHFILE) built from their definitions; CREATE, emptying, DROP and the scripts.
#include "runtime/filehandler/tables/tableopen.h"

#include <algorithm>
#include <memory>
#include <string>

#include "lib/base/platform/process/environment.h"
#include "lib/base/text/lineends.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/config/profile.h"
#include "runtime/filehandler/connection/connection.h"
#include "runtime/filehandler/connection/dialect.h"
#include "runtime/filehandler/connection/odbcstatement.h"
#include "runtime/filehandler/layout/cataloglayout.h"
#include "runtime/filehandler/messages/errorlog.h"
#include "runtime/filehandler/settings/environment.h"
#include "runtime/filehandler/sql/sqlquote.h"
#include "runtime/filehandler/tables/scriptsplit.h"
#include "runtime/filehandler/tables/tabledef.h"

namespace ks::fh {

namespace {

// Turns a COBOL file name into an open table and changes that table's structure. OpenTableFile
// resolves the name to a specification, gets a connection and lets BuildTable copy fields, layout
// and keys from the cached catalog definition into an FHFILE. Because the FHFILE holds its own
// copies, CreateTableFile can rebuild a table after DropOrEmptyTable or a script removed it. The
// cache is told to forget the table around such changes. Connection and open tables point at each
// other, so closing unlinks an object from its owner's list before deleting it.
constexpr std::string_view kRecreateSetting = "TLM_RECREATE_TABLES";

// Registers one error whose text is the fixed reason followed by the name. Both views are copied
// into strings first, since the message call takes C strings and a view need not end in a zero
// byte.
void Refuse(DBCHANDLE queue, const char* reason, std::string_view name,
            std::string_view state = "HY000") {
    std::string text(name);
    DBCRegisterMsgS(queue, std::string(state).c_str(), 0, DBC_ERROR, reason, text.c_str());
}

// The table's name in statements; a name that cannot be written safely
// registers the refusal.
std::optional<std::string> StatementName(DBCHANDLE queue, const FHFILE& table) {
    auto name = QualifiedTableName(table.name.schema, table.name.table, table.connection->quote);
    if (!name) {
        Refuse(queue, "The table name cannot be written in SQL: ", table.name.table);
    }
    return name;
}

// The comparison is exact and case-sensitive. Whatever else the catalog reports, a view for
// instance, is emptied by DropOrEmptyTable instead of dropped.
bool IsTable(std::string_view table_type) {
    return table_type == "TABLE" || table_type == "BASE TABLE";
}

// Keys in catalog order (primary key first): a row with position 1 starts
// a key; a key one of whose columns has no field is left out.
void CopyKeys(FHFILE& table, const std::vector<FHKEYCOLUMN>& key_columns) {
    // True while each column of the last key in table.keys has been found among the fields. Once
    // false it stays so until the next row with position 1.
    bool complete = false;
    for (const FHKEYCOLUMN& entry : key_columns) {
        if (entry.position == 1) {
            // A new key begins, so the previous one is finished and can be judged: if a column was
            // missing it is taken out before the new one is added. The last key has no successor
            // and gets the same check after the loop.
            if (!table.keys.empty() && !complete) {
                table.keys.pop_back();
            }
            table.keys.push_back({entry.index_name, entry.non_unique, {}, entry.primary});
            complete = true;
        }
        // Rows that come before any row with position 1 belong to no key and are passed over.
        if (table.keys.empty()) {
            continue;
        }
        auto field = std::find_if(table.fields.begin(), table.fields.end(),
                                  [&](const FHFIELD& f) { return f.column == entry.column; });
        if (field == table.fields.end()) {
            complete = false;
        } else {
            // Keys hold field indexes, not names, so the order of table.fields must not change
            // from here on.
            table.keys.back().columns.push_back(
                static_cast<std::uint16_t>(field - table.fields.begin()));
        }
    }
    if (!table.keys.empty() && !complete) {
        table.keys.pop_back();
    }
    // The primary key's own index, as the catalog lists it, is no key of its
    // own: a key equal to an earlier one in columns and uniqueness goes.
    for (size_t k = table.keys.size(); k-- > 1;) {
        auto same = [&](const FHKEY& earlier) {
            return earlier.columns == table.keys[k].columns &&
                   earlier.non_unique == table.keys[k].non_unique;
        };
        if (std::any_of(table.keys.begin(), table.keys.begin() + static_cast<std::ptrdiff_t>(k),
                        same)) {
            table.keys.erase(table.keys.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
}

// Chooses the columns by which UPDATE and DELETE find a row. The first unique key wins, which is
// the primary key when there is one, as the keys stand in catalog order. Without a unique key
// every field takes part and kRowByAllColumns tells the writers so. CopyKeys must have run before.
void SetRowKey(FHFILE& table) {
    for (const FHKEY& key : table.keys) {
        if (!key.non_unique) {
            table.row_key = key.columns;
            table.row_identification = kRowByUniqueKey;
            return;
        }
    }
    table.row_key.clear();
    for (size_t i = 0; i < table.fields.size(); ++i) {
        table.row_key.push_back(static_cast<std::uint16_t>(i));
    }
    table.row_identification = kRowByAllColumns;
}

// Fills type_infos and c_types in step with fields, so one index serves all three. It appends to
// both, and therefore expects a table on which it has not run yet.
void CopyFields(FHFILE& table, const std::vector<FHFIELD>& fields) {
    const FHCONNECT& connection = *table.connection;
    table.fields = fields;
    for (const FHFIELD& field : table.fields) {
        const FHTYPEINFO* type = FindTypeInfo(connection, field.type_name, field.sql_type);
        // A type the data source does not list is only logged. The null pointer is still stored
        // below to keep the indexes aligned, so users of type_infos must expect null.
        if (type == nullptr) {
            WriteLogLine(table.env->settings,
                         "The data source lists no type for column \"" + field.column + "\": ",
                         field.type_name);
        }
        // Either source is enough: the field's own flag or the auto_unique attribute of its type.
        if (field.auto_unique || (type != nullptr && type->auto_unique != 0)) {
            table.auto_unique = true;
        }
        table.type_infos.push_back(type);
        table.c_types.push_back(CTypeOfSqlType(field.sql_type));
    }
}

// True when every name the statements use can be written in SQL; a name
// that cannot registers the refusal.
bool NamesCanBeQuoted(DBCHANDLE queue, const FHFILE& table) {
    if (!StatementName(queue, table)) {
        return false;
    }
    // Fields without a column name are skipped, as there is nothing to quote.
    for (const FHFIELD& field : table.fields) {
        if (!field.column.empty() && !QuoteIdentifier(field.column, table.connection->quote)) {
            Refuse(queue, "The column name cannot be written in SQL: ", field.column);
            return false;
        }
    }
    return true;
}

// Copies what it needs out of the cached definition, which belongs to the cache and lasts only
// until the table is forgotten. The order matters: the name check, the layout and the key lookup
// all read the fields CopyFields sets, and SetRowKey reads the keys. On false the table is only
// partly filled, and the caller must close it.
bool BuildTable(DBCHANDLE queue, FHFILE& table) {
    const FHTABLEDEF* definition =
        GetTableDefinition(queue, *table.connection, table.name, table.record_definitions);
    if (definition == nullptr) {
        return false;
    }
    table.table_type = definition->table_type;
    if (definition->name == table.name) {
        // Statements name the table as the catalog keeps it (a synonym's
        // definition carries its base table: the synonym stays).
        table.name = definition->catalog_name;
    }
    CopyFields(table, definition->fields);
    if (!NamesCanBeQuoted(queue, table)) {
        return false;
    }
    if (definition->from_catalog) {
        auto length = ComputeCatalogLayout(*table.env, table.fields);
        if (!length) {
            Refuse(queue, "A column has no record layout: ", table.name.table);
            return false;
        }
        table.record_length = *length;
    } else {
        // A record length that cannot be read does not fail the open: it becomes 0 and
        // record_length_valid records that it is not to be relied on.
        auto length = ReadRecordLength(definition->record_definitions, table.fields);
        table.record_length = length.value_or(0);
        table.record_length_valid = length.has_value();
    }
    CopyKeys(table, definition->key_columns);
    SetRowKey(table);
    return true;
}

// The column's type in CREATE TABLE: its type name with the size the type
// list asks for, unless the name carries one already.
std::string TypeText(const FHFILE& table, size_t index) {
    const FHFIELD& field = table.fields[index];
    const FHCONNECT& connection = *table.connection;
    std::string name = field.type_name;
    // Without a type name the field's SQL type number picks one from the connection's type list;
    // if that has none either, the text stays empty.
    if (name.empty()) {
        const FHTYPEINFO* type = FindTypeInfo(connection, "", field.sql_type);
        name = type != nullptr ? type->type_name : "";
    }
    // A name that already carries its size, such as "CHAR(5)", must not get a second one.
    if (name.find('(') != std::string::npos) {
        return name;
    }
    // The first listed type with the same SQL type decides whether a size is wanted, whatever its
    // name. With create parameters listed, a DECIMAL of size 9 with 2 digits becomes
    // "DECIMAL(9,2)" and a VARCHAR of size 30 "VARCHAR(30)"; an INTEGER keeps its bare name.
    auto params = std::find_if(connection.types.begin(), connection.types.end(),
                               [&](const FHTYPEINFO& t) { return t.sql_type == field.sql_type; });
    if (params == connection.types.end() || !params->create_params) {
        return name;
    }
    switch (field.sql_type) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_BINARY:
        case SQL_VARBINARY:
            return name + "(" + std::to_string(field.column_size) + ")";
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            return name + "(" + std::to_string(field.column_size) + "," +
                   std::to_string(field.decimal_digits) + ")";
        default:
            return name;
    }
}

// The key's quoted column names separated by ", " (CREATE TABLE checked
// the names before).
std::string ColumnList(const FHFILE& table, const FHKEY& key) {
    std::string list;
    for (std::uint16_t column : key.columns) {
        auto name = QuoteIdentifier(table.fields[column].column, table.connection->quote);
        list += (list.empty() ? "" : ", ") + name.value_or("");
    }
    return list;
}

// Runs one statement on the data connection. The statement object is declared after the writable
// scope, so it is destroyed first, while that scope still holds.
bool Execute(DBCHANDLE queue, FHFILE& table, const std::string& text) {
    WritableScope writable(*table.connection);
    Statement statement(table.connection->data);
    if (statement.Execute(*table.env, text)) {
        return true;
    }
    Refuse(queue, "The statement failed: ", text);
    return false;
}

std::optional<std::string> ScriptText(const std::string& path) {
    return os::ReadFoldedText(path.c_str());
}

}  // namespace

void CloseConnection(DBCHANDLE queue, FHCONNECT* connection) {
    if (connection == nullptr) {
        return;
    }
    while (!connection->tables.empty()) {
        CloseTableFile(queue, connection->tables.back());
    }
    connection->snapshot.Close(*connection);
    // ODBC frees a connection handle only after it is disconnected, hence the order of the two
    // calls. A handle that was never allocated is skipped.
    for (SQLHDBC hdbc : {connection->lock, connection->data}) {
        if (hdbc != SQL_NULL_HDBC) {
            SQLDisconnect(hdbc);
            SQLFreeHandle(SQL_HANDLE_DBC, hdbc);
        }
    }
    // The pointer leaves the environment's list before the object is deleted, so the list never
    // holds a freed connection.
    auto& list = connection->env->connections;
    list.erase(std::remove(list.begin(), list.end(), connection), list.end());
    delete connection;
}

void CloseConnections(FHENV& env) {
    // Ends because CloseConnection takes the connection it closes out of this same list.
    while (!env.connections.empty()) {
        CloseConnection(nullptr, env.connections.back());
    }
}

bool RecreatesTables(const FHSETTINGS&) {
    std::string value;
    // A non-empty environment variable decides alone, so NO there overrides YES in the profile; an
    // empty one counts as unset. The profile is looked for in the current directory.
    if (auto env = os::GetEnv(kRecreateSetting); env && !env->empty()) {
        value = *env;
    } else {
        char buffer[32] = {};
        std::string key(kRecreateSetting);
        DBCGetProfileStringS("Other Options", key.c_str(), "", buffer, sizeof buffer,
                             JoinPath(".", kProfileFileName).c_str());
        value = buffer;
    }
    // Case does not matter, but the whole word does: "yes" counts, "Y" or "1" does not.
    return UpperCase(value) == "YES";
}

bool RunTableScript(DBCHANDLE queue, FHENV& env, std::string_view name, Script script) {
    auto specification = ResolveFileName(name, env.settings);
    if (!specification) {
        return false;
    }
    FileSpecification spec = ParseFileSpecification(*specification);
    if (!spec.table) {
        return false;
    }
    TableName table = SplitTableName(*spec.table);
    // Script names come from the program's file name: only a plain name is
    // looked up. A DDF name that is none is refused; a table name that is
    // none has no scripts.
    std::string base = spec.script_name.value_or(table.table);
    if (!IsPlainFileName(base)) {
        if (spec.script_name) {
            Refuse(queue, "The script name is not a plain file name: ", base);
        }
        return false;
    }
    std::string path = JoinPath(env.settings.data_definitions,
                                base + (script == Script::kCreate ? ".CRE" : ".DEL"));
    // The script is read before connecting, so a file without one costs no connection. That case
    // returns false without a message.
    auto text = ScriptText(path);
    if (!text) {
        return false;
    }
    FHCONNECT* connection = GetConnection(queue, env, *specification);
    if (connection == nullptr) {
        Refuse(queue, "The data source cannot be connected: ", TrimFileName(name));
        return false;
    }
    bool ran = true;
    {
        // This block must end before CloseConnection below can delete the connection the scope
        // refers to.
        WritableScope writable(*connection);
        for (const std::string& statement : SplitScript(*text)) {
            Statement handle(connection->data);
            if (!handle.Execute(env, statement)) {
                Refuse(queue, "A statement of the script failed: ", path);
                ran = false;
                break;
            }
        }
    }
    // Done after a failed script too, since the statements before the failing one may already have
    // changed the table.
    ForgetTableDefinitions(table);
    // A connection with share 0 that holds no table would have no table whose closing ends it, so
    // it is closed here.
    if (connection->share == 0 && connection->tables.empty()) {
        CloseConnection(queue, connection);
    }
    return ran;
}

bool DropOrEmptyTable(DBCHANDLE queue, FHFILE& table) {
    auto name = StatementName(queue, table);
    if (!name) {
        return false;
    }
    // Only the cached definition goes; the open table keeps its fields and keys, from which
    // CreateTableFile writes the new one.
    ForgetTableDefinitions(table.name);
    if (RecreatesTables(table.env->settings) && IsTable(table.table_type)) {
        return Execute(queue, table, "DROP TABLE " + *name);
    }
    // Remembered so that TableRemains, and through it CreateTableFile, knows the table is there
    // without asking the catalog.
    table.emptied = Execute(queue, table, "DELETE FROM " + *name);
    return table.emptied;
}

bool TableRemains(FHFILE& table) {
    return table.emptied || TableExists(*table.connection, table.name);
}

FHFILE* OpenTableFile(DBCHANDLE hMsgQueue, FHENV* pEnv, const char* FileName, int cFileName) {
    if (pEnv == nullptr || FileName == nullptr || cFileName < 0) {
        return nullptr;
    }
    // The length comes from the caller, so the name need not end in a zero byte.
    std::string_view name(FileName, static_cast<size_t>(cFileName));
    auto specification = ResolveFileName(name, pEnv->settings);
    if (!specification) {
        Refuse(hMsgQueue,
               ("The file name stands for no file specification (" +
                WhyNoSpecification(pEnv->settings) + "): ")
                   .c_str(),
               TrimFileName(name));
        return nullptr;
    }
    FileSpecification spec = ParseFileSpecification(*specification);
    if (!spec.table) {
        Refuse(hMsgQueue, "The file specification names no table (TBL): ", TrimFileName(name));
        return nullptr;
    }
    FHCONNECT* connection = GetConnection(hMsgQueue, *pEnv, *specification);
    if (connection == nullptr) {
        Refuse(hMsgQueue, "The data source cannot be connected: ", TrimFileName(name));
        return nullptr;
    }
    auto* table = new FHFILE;
    table->env = pEnv;
    table->connection = connection;
    table->dbms_kind = connection->kind;
    // Linked to its connection before anything can fail, so that a failed BuildTable can be undone
    // by CloseTableFile, which also closes a connection with share 0.
    connection->tables.push_back(table);
    table->name = SplitTableName(*spec.table);
    table->script_name = spec.script_name;
    table->record_definitions = spec.record_definitions;
    table->share_mode = spec.share_mode;
    if (!BuildTable(hMsgQueue, *table)) {
        // Without a reason of its own the table is not in the catalog.
        bool absent = DBCGetMsgCodeS(hMsgQueue) != DBC_ERROR;
        std::string what(TrimFileName(name));
        if (absent) {
            // Name the table looked for first (the file name may end in a
            // masked password), so the user sees which one to create.
            const TableName& looked_for = table->name;
            what = (looked_for.schema.empty() ? "" : looked_for.schema + ".") + looked_for.table +
                   " is not in the database; file " + what;
        }
        // Registers an error itself, so `absent` has to be read from the queue before this call.
        // The SQLSTATE lets callers tell a missing table from other failures.
        Refuse(hMsgQueue, "The table cannot be opened: ", what, absent ? kStateNoTable : "HY000");
        CloseTableFile(hMsgQueue, table);
        return nullptr;
    }
    return table;
}

void CloseTableFile(DBCHANDLE hMsgQueue, FHFILE* pFile) {
    if (pFile == nullptr) {
        return;
    }
    // Kept in a local because pFile is deleted before the connection is last used.
    FHCONNECT* connection = pFile->connection;
    auto& tables = connection->tables;
    tables.erase(std::remove(tables.begin(), tables.end(), pFile), tables.end());
    delete pFile;
    connection->snapshot.End(*connection);
    if (connection->share == 0) {
        // ODBC refuses to disconnect while a transaction is open, so it is ended first.
        SQLEndTran(SQL_HANDLE_DBC, connection->data, SQL_COMMIT);
        CloseConnection(hMsgQueue, connection);
    }
}

int CreateTableFile(DBCHANDLE hMsgQueue, FHFILE* pFile) {
    if (pFile == nullptr) {
        return 0;
    }
    FHFILE& table = *pFile;
    // Makes later opens read the catalog again instead of using a definition from before the
    // change.
    ForgetTableDefinitions(table.name);
    if (TableRemains(table)) {
        return 1;
    }
    auto name = StatementName(hMsgQueue, table);
    if (!name) {
        return 0;
    }
    char quote = table.connection->quote;
    std::string create = "CREATE TABLE " + *name + " (";
    // For a key column A, an INTEGER without nulls, and B, a CHAR of size 5, the finished text is
    // CREATE TABLE T (A INTEGER NOT NULL,B CHAR(5), PRIMARY KEY (A)), quotes left out.
    for (size_t i = 0; i < table.fields.size(); ++i) {
        auto column = QuoteIdentifier(table.fields[i].column, quote);
        if (!column) {
            Refuse(hMsgQueue, "The column name cannot be written in SQL: ", table.fields[i].column);
            return 0;
        }
        create += (i == 0 ? "" : ",") + *column + " " + TypeText(table, i);
        // Only a column known to refuse nulls gets the clause; one whose nullability the driver
        // does not know is created without it.
        if (table.fields[i].nullable == SQL_NO_NULLS) {
            create += " NOT NULL";
        }
    }
    // A primary key stays a constraint, not only a unique index.
    std::vector<std::string> created;
    // Looking at the first key is enough, because the catalog order CopyKeys keeps puts the
    // primary key there.
    if (!table.keys.empty() && table.keys.front().primary) {
        const FHKEY& key = table.keys.front();
        create += ", PRIMARY KEY (" + ColumnList(table, key) + ")";
        // Noting the name keeps the loop below from creating an index of the same name again.
        created.push_back(key.index_name.value_or(""));
    }
    create += ")";
    if (!Execute(hMsgQueue, table, create)) {
        return 0;
    }
    for (const FHKEY& key : table.keys) {
        // A primary key's own index may be listed twice; some have no name.
        if (key.primary || !key.index_name || key.index_name->empty() ||
            std::find(created.begin(), created.end(), *key.index_name) != created.end()) {
            continue;
        }
        created.push_back(*key.index_name);
        auto index = QuoteIdentifier(*key.index_name, quote);
        if (!index) {
            Refuse(hMsgQueue, "The index name cannot be written in SQL: ", *key.index_name);
            return 0;
        }
        std::string text = std::string("CREATE ") + (key.non_unique ? "" : "UNIQUE ") + "INDEX " +
                           *index + " ON " + *name + " (" + ColumnList(table, key) + " )";
        if (!Execute(hMsgQueue, table, text)) {
            return 0;
        }
    }
    return 1;
}

}  // namespace ks::fh
