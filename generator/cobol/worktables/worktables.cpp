// The work data source and its work tables: creation, clearing, reads and writes of their rows.
#include "generator/cobol/worktables/worktables.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "generator/cobol/worktables/workstatement.h"
#include "generator/client/workdatasource.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::cobolgen {

namespace {

// Keeps the generator's working data in six SQL tables, reached through small functions that each
// pair a statement with its parameters. Writes go through Execute, lists through ForEachRow,
// single rows through ReadFirstRow and single numbers through SingleInteger; each of these makes
// its own WorkStatement on the caller's connection. A RowShape ties a select list to the record it
// fills, by position alone. OpenWorkDataSource has to come first, since it creates the tables, and
// DropWorkTables ends the work by removing them and disconnecting.
constexpr std::string_view kCreateAvailable =
    "CREATE TABLE \"AVAILABLE_OBJECTS\" (\"SCHEMA_NAME\" VARCHAR(254) NOT NULL, "
    "\"OBJECT_NAME\" VARCHAR(254) NOT NULL, \"OBJECT_TYPE\" VARCHAR(254) NOT NULL, "
    "\"CATALOG_NAME\" VARCHAR(254) NOT NULL, "
    "PRIMARY KEY (\"SCHEMA_NAME\", \"OBJECT_NAME\", \"OBJECT_TYPE\"))";
// Has the same columns and primary key as AVAILABLE_OBJECTS, which lets kObjectColumns, kObjectKey
// and kObjectShape serve both tables.
constexpr std::string_view kCreateSelected =
    "CREATE TABLE \"SELECTED_OBJECTS\" (\"SCHEMA_NAME\" VARCHAR(254) NOT NULL, "
    "\"OBJECT_NAME\" VARCHAR(254) NOT NULL, \"OBJECT_TYPE\" VARCHAR(254) NOT NULL, "
    "\"CATALOG_NAME\" VARCHAR(254) NOT NULL, "
    "PRIMARY KEY (\"SCHEMA_NAME\", \"OBJECT_NAME\", \"OBJECT_TYPE\"))";
constexpr std::string_view kCreateTypes =
    "CREATE TABLE \"TYPES\" (\"TYPE_NAME\" VARCHAR(254) NOT NULL, \"ODBC_TYPE\" SMALLINT NOT NULL, "
    "\"CREATE_PARAMS\" VARCHAR(100) NOT NULL, PRIMARY KEY (\"TYPE_NAME\", \"ODBC_TYPE\"))";
constexpr std::string_view kCreateColumns =
    "CREATE TABLE \"COLUMNS\" (\"SEQUENCE\" INTEGER NOT NULL PRIMARY KEY, "
    "\"COLUMN_NAME\" VARCHAR(254) NOT NULL, \"DATA_NAME\" VARCHAR(254) NOT NULL, "
    "\"OFFSET\" INTEGER NOT NULL, \"COBOL_TYPE\" INTEGER NOT NULL, \"LENGTH\" INTEGER NOT NULL, "
    "\"PRECISION\" INTEGER NOT NULL, \"SCALE\" INTEGER NOT NULL, "
    "\"NULL_MAPPING\" INTEGER NOT NULL, \"COBOL_FORMAT\" INTEGER NOT NULL, "
    "\"SPLIT_YEAR\" INTEGER NOT NULL)";
constexpr std::string_view kCreateKeys =
    "CREATE TABLE \"KEYS\" (\"SEQUENCE\" INTEGER NOT NULL PRIMARY KEY, "
    "\"KEY_NAME\" VARCHAR(254) NOT NULL, \"UNIQUE\" INTEGER NOT NULL)";
constexpr std::string_view kCreateComponents =
    "CREATE TABLE \"COMPONENTS\" (\"KEY_NUMBER\" INTEGER NOT NULL, \"SEQUENCE\" INTEGER NOT NULL, "
    "\"COLUMN_NAME\" VARCHAR(254) NOT NULL, PRIMARY KEY (\"KEY_NUMBER\", \"SEQUENCE\"))";

// The first five names stand in the order of the WorkTable enumerators, because ClearWorkTable
// uses the enumerator as the index: kColumns is 3 and gives COLUMNS. COMPONENTS comes last and has
// no enumerator; ResetComponents empties it.
constexpr std::string_view kTableNames[] = {"AVAILABLE_OBJECTS", "SELECTED_OBJECTS", "TYPES",
                                            "COLUMNS", "KEYS", "COMPONENTS"};

constexpr std::string_view kObjectColumns =
    "\"SCHEMA_NAME\", \"OBJECT_NAME\", \"OBJECT_TYPE\", \"CATALOG_NAME\"";
// Compares the full primary key of either object table, so it matches one row at most. Parameters
// must be given as schema, name, type.
constexpr std::string_view kObjectKey =
    " WHERE \"SCHEMA_NAME\" = ? AND \"OBJECT_NAME\" = ? AND \"OBJECT_TYPE\" = ?";
// This order is shared by kLayoutColumnsOfA, kLayoutShape, the fields of ColumnLayout and the
// parameters of InsertColumn. A column added or moved in one place must change in all of them,
// since values are matched by position and neighbouring integers would swap unnoticed.
constexpr std::string_view kLayoutColumns =
    "\"SEQUENCE\", \"COLUMN_NAME\", \"DATA_NAME\", \"OFFSET\", \"COBOL_TYPE\", \"LENGTH\", "
    "\"PRECISION\", \"SCALE\", \"NULL_MAPPING\", \"COBOL_FORMAT\", \"SPLIT_YEAR\"";
constexpr std::string_view kLayoutColumnsOfA =
    "A.\"SEQUENCE\", A.\"COLUMN_NAME\", A.\"DATA_NAME\", A.\"OFFSET\", A.\"COBOL_TYPE\", "
    "A.\"LENGTH\", A.\"PRECISION\", A.\"SCALE\", A.\"NULL_MAPPING\", A.\"COBOL_FORMAT\", "
    "A.\"SPLIT_YEAR\"";

// One more than the VARCHAR(254) of the name columns, for the terminator; kParamsCapacity does the
// same for VARCHAR(100).
constexpr std::int32_t kNameCapacity = 255;
constexpr std::int32_t kParamsCapacity = 101;

using Parameter = std::variant<std::string_view, std::int32_t>;
using Parameters = std::initializer_list<Parameter>;

// Binds in list order, which must be the order of the question marks in the SQL. The views need to
// live only for this call, because BindText keeps its own copy of the text.
void BindAll(WorkStatement& statement, Parameters parameters) {
    for (const Parameter& parameter : parameters) {
        if (const auto* text = std::get_if<std::string_view>(&parameter)) {
            statement.BindText(*text);
        } else {
            statement.BindInteger(std::get<std::int32_t>(parameter));
        }
    }
}

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// Runs a statement that gives no rows; touching no row is no failure.
DBCRETURN Execute(DBCHANDLE queue, PDBSCONNECTION_S work, std::string_view sql,
                  Parameters parameters = {}) {
    {
        // The result of Run is not looked at: the inner block ends the statement, which moves its
        // messages into the caller's queue, and only then does EndOfRows take the code from there.
        // Without the block the code would be read before those messages arrived.
        WorkStatement statement(queue, work);
        BindAll(statement, parameters);
        statement.Run(sql);
    }
    return EndOfRows(queue);
}

// How a kind of row is bound and read.
template <typename Row>
struct RowShape {
    // Declares the result columns in select-list order; read then fetches them by the same
    // positions, counted from 0.
    void (*bind)(WorkStatement&);
    Row (*read)(const WorkStatement&);
};

// Calls the handler for one row at a time while the statement is still open, so the handler may
// run other statements on its own queue without disturbing this loop's results. The loop ends at
// the last row, on a failed fetch or when the handler returns 0. The code returned is that of the
// caller's queue after the statement is gone, so errors a handler reported there count as well.
template <typename Row>
DBCRETURN ForEachRow(DBCHANDLE queue, PDBSCONNECTION_S work, std::string_view sql,
                     Parameters parameters, RowShape<Row> shape,
                     const RowHandler<Row>& handler) {
    {
        WorkStatement statement(queue, work);
        BindAll(statement, parameters);
        shape.bind(statement);
        if (statement.Run(sql)) {
            while (statement.Fetch() && handler(shape.read(statement)) != 0) {
            }
        }
    }
    return EndOfRows(queue);
}

// Assigns the record only after a successful fetch, so without a row the caller's values stay as
// they were. Further rows are not fetched.
template <typename Row>
DBCRETURN ReadFirstRow(DBCHANDLE queue, PDBSCONNECTION_S work, std::string_view sql,
                       Parameters parameters, RowShape<Row> shape, Row& row) {
    WorkStatement statement(queue, work);
    BindAll(statement, parameters);
    shape.bind(statement);
    if (statement.Run(sql) && statement.Fetch()) {
        row = shape.read(statement);
    } else {
        DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
    }
    return DBCGetMsgCodeS(queue);
}

// The single integer a query gives; 0 when it gives none.
std::int32_t SingleInteger(DBCHANDLE queue, PDBSCONNECTION_S work, std::string_view sql,
                           Parameters parameters = {}) {
    std::int32_t value = 0;
    {
        WorkStatement statement(queue, work);
        BindAll(statement, parameters);
        statement.ColumnInteger();
        if (statement.Run(sql) && statement.Fetch()) {
            value = statement.Integer(0);
        }
    }
    // Called for its effect on the queue: the no-data code is removed and the code itself dropped.
    // A failure also gives 0, so only the messages left in the queue tell it from a true 0.
    EndOfRows(queue);
    return value;
}

constexpr RowShape<ObjectRow> kObjectShape = {
    [](WorkStatement& s) {
        for (int i = 0; i < 4; ++i) {
            s.ColumnText(kNameCapacity);
        }
    },
    [](const WorkStatement& s) { return ObjectRow{s.Text(0), s.Text(1), s.Text(2), s.Text(3)}; }};

// Type names and keys get one character more than the other names; the middle column is the
// integer ODBC_TYPE.
constexpr RowShape<TypeRow> kTypeShape = {
    [](WorkStatement& s) {
        s.ColumnText(kNameCapacity + 1);
        s.ColumnInteger();
        s.ColumnText(kParamsCapacity);
    },
    [](const WorkStatement& s) { return TypeRow{s.Text(0), s.Integer(1), s.Text(2)}; }};

// Eleven columns: the sequence, two names, then eight integers from OFFSET to SPLIT_YEAR at
// positions 3 to 10.
constexpr RowShape<ColumnLayout> kLayoutShape = {
    [](WorkStatement& s) {
        s.ColumnInteger();
        s.ColumnText(kNameCapacity);
        s.ColumnText(kNameCapacity);
        for (int i = 0; i < 8; ++i) {
            s.ColumnInteger();
        }
    },
    [](const WorkStatement& s) {
        return ColumnLayout{s.Integer(0),  s.Text(1),    s.Text(2),    s.Integer(3),
                            s.Integer(4),  s.Integer(5), s.Integer(6), s.Integer(7),
                            s.Integer(8),  s.Integer(9), s.Integer(10)};
    }};

constexpr RowShape<KeyRow> kKeyShape = {
    [](WorkStatement& s) {
        s.ColumnInteger();
        s.ColumnText(kNameCapacity + 1);
        s.ColumnInteger();
    },
    [](const WorkStatement& s) { return KeyRow{s.Integer(0), s.Text(1), s.Integer(2)}; }};

constexpr RowShape<ComponentRow> kComponentShape = {
    [](WorkStatement& s) {
        s.ColumnInteger();
        s.ColumnInteger();
        s.ColumnText(kNameCapacity);
    },
    [](const WorkStatement& s) { return ComponentRow{s.Integer(0), s.Integer(1), s.Text(2)}; }};

// The table name goes into the SQL text because a parameter cannot stand for it; callers pass
// fixed names, and Quoted does not double a quote inside one.
std::string SelectObject(std::string_view table) {
    return "SELECT " + std::string(kObjectColumns) + " FROM " + Quoted(table) +
           std::string(kObjectKey);
}

std::string InsertObject(std::string_view table) {
    return "INSERT INTO " + Quoted(table) + " (" + std::string(kObjectColumns) +
           ") VALUES (?, ?, ?, ?)";
}

}  // namespace

// The caller owns the connection and ends it with CloseWorkConnection or, together with the
// tables, DropWorkTables.
PDBSCONNECTION_S ConnectWorkDataSource(DBCHANDLE queue) {
    return DBSConnectS(queue, "", 0, ks::client::kWorkDataSource, DBC_NTS, nullptr, 0);
}

void CloseWorkConnection(PDBSCONNECTION_S connection) {
    if (connection == nullptr) {
        return;
    }
    // The disconnect reports into a queue that is destroyed right after, so its messages never mix
    // with those of the failure that led here.
    DBCHANDLE own = DBCCreateMsgQueueS(nullptr);
    DBSDisconnectS(own, connection);
    DBCDestroyMsgQueueS(own);
}

PDBSCONNECTION_S OpenWorkDataSource(DBCHANDLE queue) {
    PDBSCONNECTION_S work = ConnectWorkDataSource(queue);
    if (work == nullptr) {
        return nullptr;
    }
    // All six CREATE statements run as one script, joined by semicolons; the one after the last
    // statement is taken off again.
    std::string script;
    for (std::string_view create : {kCreateAvailable, kCreateSelected, kCreateTypes,
                                    kCreateColumns, kCreateKeys, kCreateComponents}) {
        script += std::string(create) + ";";
    }
    script.pop_back();
    {
        WorkStatement statement(queue, work);
        statement.Run(script);
    }
    // Read after the block above, when the statement's messages have reached the caller's queue.
    const DBCRETURN code = DBCGetMsgCodeS(queue);
    if (code < 0 || code == DBC_NO_DATA) {
        CloseWorkConnection(work);
        return nullptr;
    }
    return work;
}

// The connection is closed even when the script fails, and must not be used afterwards. Unlike
// CloseWorkConnection, this reports the disconnect into the caller's queue, so its messages count
// in the returned code. With a null connection nothing is run or closed.
DBCRETURN DropWorkTables(DBCHANDLE queue, PDBSCONNECTION_S work) {
    std::string script;
    for (std::string_view table : kTableNames) {
        script += "DROP TABLE " + Quoted(table) + ";";
    }
    Execute(queue, work, script);
    if (work != nullptr) {
        DBSDisconnectS(queue, work);
    }
    return DBCGetMsgCodeS(queue);
}

DBCRETURN ClearWorkTable(DBCHANDLE queue, PDBSCONNECTION_S work, WorkTable table) {
    return Execute(queue, work,
                   "DELETE FROM " + Quoted(kTableNames[static_cast<std::size_t>(table)]));
}

// The table is created even if the drop failed. What the drop reported stays in the queue from
// which the second call takes its code.
DBCRETURN ResetComponents(DBCHANDLE queue, PDBSCONNECTION_S work) {
    Execute(queue, work, "DROP TABLE \"COMPONENTS\"");
    return Execute(queue, work, kCreateComponents);
}

// Selected objects stay in AVAILABLE_OBJECTS and are only filtered out here, so deleting one from
// SELECTED_OBJECTS makes it show up again. The comparison leaves out CATALOG_NAME, as the primary
// keys do.
DBCRETURN ListAvailableObjects(DBCHANDLE queue, PDBSCONNECTION_S work,
                               const RowHandler<ObjectRow>& handler) {
    constexpr std::string_view sql =
        "SELECT A.\"SCHEMA_NAME\", A.\"OBJECT_NAME\", A.\"OBJECT_TYPE\", A.\"CATALOG_NAME\" "
        "FROM \"AVAILABLE_OBJECTS\" A WHERE NOT EXISTS (SELECT * FROM \"SELECTED_OBJECTS\" B "
        "WHERE B.\"SCHEMA_NAME\" = A.\"SCHEMA_NAME\" AND B.\"OBJECT_NAME\" = A.\"OBJECT_NAME\" "
        "AND B.\"OBJECT_TYPE\" = A.\"OBJECT_TYPE\") "
        "ORDER BY A.\"SCHEMA_NAME\", A.\"OBJECT_NAME\", A.\"OBJECT_TYPE\"";
    return ForEachRow(queue, work, sql, {}, kObjectShape, handler);
}

DBCRETURN ReadAvailableObject(DBCHANDLE queue, PDBSCONNECTION_S work, ObjectRow& row) {
    // The parameters are views into this copy rather than into the record that the read
    // overwrites.
    const ObjectRow key = row;
    return ReadFirstRow(queue, work, SelectObject("AVAILABLE_OBJECTS"),
                        {key.schema_name, key.object_name, key.object_type}, kObjectShape, row);
}

// A second row with the same schema, name and type breaks the primary key, even if its catalog
// name differs.
DBCRETURN InsertAvailableObject(DBCHANDLE queue, PDBSCONNECTION_S work, const ObjectRow& row) {
    return Execute(queue, work, InsertObject("AVAILABLE_OBJECTS"),
                   {row.schema_name, row.object_name, row.object_type, row.catalog_name});
}

DBCRETURN ListSelectedObjects(DBCHANDLE queue, PDBSCONNECTION_S work,
                              const RowHandler<ObjectRow>& handler) {
    // By name, as the lists show them: the generated files never depend on
    // the order in which the user moved the objects.
    return ForEachRow(queue, work,
                      "SELECT " + std::string(kObjectColumns) +
                          " FROM \"SELECTED_OBJECTS\" ORDER BY \"SCHEMA_NAME\", \"OBJECT_NAME\", "
                          "\"OBJECT_TYPE\"",
                      {}, kObjectShape, handler);
}

DBCRETURN InsertSelectedObject(DBCHANDLE queue, PDBSCONNECTION_S work, const ObjectRow& row) {
    return Execute(queue, work, InsertObject("SELECTED_OBJECTS"),
                   {row.schema_name, row.object_name, row.object_type, row.catalog_name});
}

// Deleting an object that is not selected is no failure, since Execute removes the no-data code.
// The catalog name of the given row plays no part.
DBCRETURN DeleteSelectedObject(DBCHANDLE queue, PDBSCONNECTION_S work, const ObjectRow& row) {
    return Execute(queue, work, "DELETE FROM \"SELECTED_OBJECTS\"" + std::string(kObjectKey),
                   {row.schema_name, row.object_name, row.object_type});
}

std::int32_t CountSelectedObjects(DBCHANDLE queue, PDBSCONNECTION_S work) {
    return SingleInteger(queue, work, "SELECT COUNT(*) FROM \"SELECTED_OBJECTS\"");
}

// The primary key joins type name and ODBC type, so several names may share one ODBC type; the
// first row the query gives is taken.
DBCRETURN ReadType(DBCHANDLE queue, PDBSCONNECTION_S work, std::int32_t odbc_type, TypeRow& row) {
    return ReadFirstRow(queue, work,
                        "SELECT \"TYPE_NAME\", \"ODBC_TYPE\", \"CREATE_PARAMS\" FROM \"TYPES\" "
                        "WHERE \"ODBC_TYPE\" = ?",
                        {odbc_type}, kTypeShape, row);
}

DBCRETURN InsertType(DBCHANDLE queue, PDBSCONNECTION_S work, const TypeRow& row) {
    return Execute(queue, work,
                   "INSERT INTO \"TYPES\" (\"TYPE_NAME\", \"ODBC_TYPE\", \"CREATE_PARAMS\") "
                   "VALUES (?, ?, ?)",
                   {row.type_name, row.odbc_type, row.create_params});
}

DBCRETURN ListColumns(DBCHANDLE queue, PDBSCONNECTION_S work,
                      const RowHandler<ColumnLayout>& handler) {
    return ForEachRow(queue, work,
                      "SELECT " + std::string(kLayoutColumns) +
                          " FROM \"COLUMNS\" ORDER BY \"SEQUENCE\"",
                      {}, kLayoutShape, handler);
}

// Joins on the column name, so a column used in two keys is passed twice, and a component without
// a matching COLUMNS row is left out. The sequence in the passed layout is the column's own in
// COLUMNS, not its place in the key.
DBCRETURN ListKeyColumns(DBCHANDLE queue, PDBSCONNECTION_S work,
                         const RowHandler<ColumnLayout>& handler) {
    return ForEachRow(queue, work,
                      "SELECT " + std::string(kLayoutColumnsOfA) +
                          " FROM \"COLUMNS\" A, \"COMPONENTS\" B WHERE A.\"COLUMN_NAME\" = "
                          "B.\"COLUMN_NAME\" ORDER BY B.\"KEY_NUMBER\", B.\"SEQUENCE\"",
                      {}, kLayoutShape, handler);
}

DBCRETURN InsertColumn(DBCHANDLE queue, PDBSCONNECTION_S work, const ColumnLayout& row) {
    return Execute(queue, work,
                   "INSERT INTO \"COLUMNS\" (" + std::string(kLayoutColumns) +
                       ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {row.sequence, row.column_name, row.data_name, row.offset, row.cobol_type,
                    row.length, row.precision, row.scale, row.null_mapping, row.cobol_format,
                    row.split_year});
}

// Columns at offset 0 with length 10 and offset 10 with length 4 give 14. In an empty table MAX
// gives one row holding NULL, which Integer reads as 0.
std::int32_t RecordLength(DBCHANDLE queue, PDBSCONNECTION_S work) {
    return SingleInteger(queue, work, "SELECT MAX(\"OFFSET\" + \"LENGTH\") FROM \"COLUMNS\"");
}

DBCRETURN ListKeys(DBCHANDLE queue, PDBSCONNECTION_S work, const RowHandler<KeyRow>& handler) {
    return ForEachRow(queue, work,
                      "SELECT \"SEQUENCE\", \"KEY_NAME\", \"UNIQUE\" FROM \"KEYS\" "
                      "ORDER BY \"SEQUENCE\"",
                      {}, kKeyShape, handler);
}

DBCRETURN InsertKey(DBCHANDLE queue, PDBSCONNECTION_S work, const KeyRow& row) {
    return Execute(queue, work,
                   "INSERT INTO \"KEYS\" (\"SEQUENCE\", \"KEY_NAME\", \"UNIQUE\") VALUES (?, ?, ?)",
                   {row.sequence, row.key_name, row.unique});
}

// Components numbered below 1 are skipped, and a key without components simply gives no call of
// the handler.
DBCRETURN ListComponents(DBCHANDLE queue, PDBSCONNECTION_S work, std::int32_t key_number,
                         const RowHandler<ComponentRow>& handler) {
    return ForEachRow(queue, work,
                      "SELECT \"KEY_NUMBER\", \"SEQUENCE\", \"COLUMN_NAME\" FROM \"COMPONENTS\" "
                      "WHERE \"KEY_NUMBER\" = ? AND \"SEQUENCE\" >= 1 ORDER BY \"SEQUENCE\"",
                      {key_number}, kComponentShape, handler);
}

// The key number and sequence together must be new, or the primary key refuses the row.
DBCRETURN InsertComponent(DBCHANDLE queue, PDBSCONNECTION_S work, const ComponentRow& row) {
    return Execute(queue, work,
                   "INSERT INTO \"COMPONENTS\" (\"KEY_NUMBER\", \"SEQUENCE\", \"COLUMN_NAME\") "
                   "VALUES (?, ?, ?)",
                   {row.key_number, row.sequence, row.column_name});
}

}  // namespace ks::cobolgen
