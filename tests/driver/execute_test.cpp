// Preparing and executing over the scripted data source: the statement
// attribute string, parameters (every value goes as a parameter, never into
// the SQL text), data at execution, parameter sets and further results.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "brisant/driver/handles/records.h"
#include "tests/driver/driver_fixture.h"

namespace {

namespace fake = ks::brisant::fake;
using fake::Cell;
using ks::test::driver::DriverTest;
using ks::test::driver::States;
using ks::test::driver::Text;

// Runs statements through the ODBC entries against a scripted data source and checks both
// directions: the SQL text, attribute string and parameter cells that reach the source, and the
// descriptions, rows and diagnostics that come back. A test builds prepare steps, each with its
// SQL, the attributes it expects, the parameters and columns it describes and the executions it
// serves. Start installs that script, connects and allocates the statement unless Allocate did so
// before. Calls the script did not expect fail the test in TearDown, and Finished is checked where
// the whole script must have been used. A few tests cast a handle to the driver's own record to
// read or set state directly.
constexpr const char* kInsert = "INSERT INTO T (A, B) VALUES (?, ?)";

using ExecuteTest = ks::test::driver::StatementTest;
using ks::test::driver::Param;
using ks::test::driver::Step;

TEST_F(ExecuteTest, DefaultSettingsSendFivePairs) {
    // The statement comes before the script, because the expected string holds its generated
    // cursor name. Start then keeps this statement instead of allocating another.
    Allocate();
    fake::PrepareStep step = Step("SELECT 1");
    step.attributes =
        "FileType=Undefined;IsolationLevel=ReadCommitted;Autocommit=On;Timeout=0;"
        "CursorName=" +
        CursorName();
    Start({step});
    ASSERT_EQ(ExecDirect("SELECT 1"), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    EXPECT_TRUE(fake_->Finished());
}

TEST_F(ExecuteTest, SettingsAndAttributesReachTheAttributeString) {
    Allocate();
    // The connection handle is a pointer to the driver's record. The flag sits on the environment
    // and is set directly, before the connect.
    static_cast<ks::driver::DRVCONNDATA*>(dbc_)->environment->ignore_crlf = true;
    ASSERT_EQ(SQLSetConnectAttr(dbc_, SQL_ATTR_TXN_ISOLATION,
                                reinterpret_cast<SQLPOINTER>(SQL_TXN_READ_UNCOMMITTED), 0),
              SQL_SUCCESS);
    // A static cursor shows up in the string as Scrollable=Yes. This attribute, the row limit and
    // the timeout are set before the connect and must survive it.
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_CURSOR_TYPE,
                             reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0),
              SQL_SUCCESS);
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(10), 0),
              SQL_SUCCESS);
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(30), 0),
              SQL_SUCCESS);
    fake::PrepareStep step = Step("SELECT 1");
    // The order is the driver's and not that of the connect string: Y2KSplit comes before
    // Variables here and after it there. Statement settings such as Scrollable and MaxRows follow
    // the cursor name, and the braces around the variables are kept.
    step.attributes =
        "IgnoreCRLF=Yes;FileType=Undefined;Y2KSplit=50;Variables={A=1};"
        "IsolationLevel=ReadUncommitted;Autocommit=On;Timeout=30;Environment=PROD;"
        "CursorName=" +
        CursorName() + ";Scrollable=Yes;MaxRows=10;CompliantSql=Yes";
    Start({step}, "DBQ=/a;Variables={A=1};Y2KSplit=50;Environment=PROD;CompliantSql=Yes");
    ASSERT_EQ(ExecDirect("SELECT 1"), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    EXPECT_TRUE(fake_->Finished()) << (fake_->Mismatches().empty() ? "" : fake_->Mismatches()[0]);
}

// Statements sent one after another on a handle each carry the attributes
// in force: the same string while nothing changed, the change once one did.
TEST_F(ExecuteTest, EachDirectStatementCarriesTheAttributesInForce) {
    Allocate();
    const std::string base =
        "FileType=Undefined;IsolationLevel=ReadCommitted;Autocommit=On;Timeout=0;CursorName=" +
        CursorName();
    std::vector<fake::PrepareStep> steps;
    // Statement 2 repeats the string of 1, 3 adds the row limit, 4 must keep it without a new
    // call, and 5 drops it again. The loop below changes the attribute just before 3 and 5 to
    // match.
    for (const auto& [sql, attributes] :
         std::vector<std::pair<std::string, std::string>>{{"SELECT 1", base},
                                                          {"SELECT 2", base},
                                                          {"SELECT 3", base + ";MaxRows=7"},
                                                          {"SELECT 4", base + ";MaxRows=7"},
                                                          {"SELECT 5", base}}) {
        steps.push_back(Step(sql));
        steps.back().attributes = attributes;
    }
    Start(steps);
    for (int n = 1; n <= 5; ++n) {
        if (n == 3 || n == 5) {
            // A limit of 0 means no limit in ODBC, so setting it takes the MaxRows pair out of the
            // string instead of sending MaxRows=0.
            const SQLULEN max_rows = n == 3 ? 7 : 0;
            ASSERT_EQ(
                SQLSetStmtAttr(stmt_, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(max_rows), 0),
                SQL_SUCCESS);
        }
        ASSERT_EQ(ExecDirect(("SELECT " + std::to_string(n)).c_str()), SQL_SUCCESS)
            << n << States(SQL_HANDLE_STMT, stmt_);
        // Closes the cursor so that the next statement can run on the same handle.
        ASSERT_EQ(SQLFreeStmt(stmt_, SQL_CLOSE), SQL_SUCCESS);
    }
    EXPECT_TRUE(fake_->Finished()) << (fake_->Mismatches().empty() ? "" : fake_->Mismatches()[0]);
}

// A cursor name is the application's text: it cannot add a pair.
TEST_F(ExecuteTest, ACursorNameCannotAddAPair) {
    fake::PrepareStep step = Step("SELECT 1");
    // The whole name goes between braces as one value, so its semicolons do not end the pair.
    step.attributes =
        "FileType=Undefined;IsolationLevel=ReadCommitted;Autocommit=On;Timeout=0;"
        "CursorName={C1;MaxRows=1;Autocommit=Off}";
    Start({step});
    // Set after Start, which allocates the statement in this test. The name must be in place
    // before the execution that sends it.
    ASSERT_EQ(SQLSetCursorName(stmt_, Text("C1;MaxRows=1;Autocommit=Off"), SQL_NTS), SQL_SUCCESS);
    ASSERT_EQ(ExecDirect("SELECT 1"), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    // Reads the expected string back pair by pair; the script has already compared it with what
    // was sent. The braces keep the text together, so Autocommit is still On and there is no
    // MaxRows.
    const auto pairs = ks::test::driver::Pairs(*step.attributes);
    EXPECT_EQ(pairs.at("Autocommit"), "On");
    EXPECT_FALSE(pairs.contains("MaxRows"));
    // One whose braces do not pair up is refused before anything is sent.
    ASSERT_EQ(SQLSetCursorName(stmt_, Text("C1};MaxRows=1"), SQL_NTS), SQL_SUCCESS);
    // The brace inside the name would close the value early. The script has no second step, so a
    // prepare that got through would be reported as a mismatch.
    EXPECT_EQ(ExecDirect("SELECT 1"), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "HY000");
    EXPECT_TRUE(fake_->Finished());
}

TEST_F(ExecuteTest, PrepareDescribesParametersAndColumns) {
    // The empty list means no execution is scripted: this test describes statements and runs none.
    fake::PrepareStep step = Step(kInsert, {});
    step.params = {Param(DBC_SQL_INTEGER), Param(DBC_SQL_VARCHAR, 20)};
    fake::PrepareStep query = Step("SELECT NAME FROM T", {});
    query.columns = {{.name = "NAME", .sqltype = DBC_SQL_CHAR, .length = 12, .label = ""},
                     {.name = "", .sqltype = DBC_SQL_DECIMAL, .precision = 9, .scale = 2}};
    Start({step, query});
    ASSERT_EQ(SQLPrepare(stmt_, Text(kInsert), SQL_NTS), SQL_SUCCESS);
    SQLSMALLINT count = 0;
    ASSERT_EQ(SQLNumParams(stmt_, &count), SQL_SUCCESS);
    EXPECT_EQ(count, 2);
    SQLSMALLINT type = 0, digits = -1, nullable = -1;
    SQLULEN size = 0;
    ASSERT_EQ(SQLDescribeParam(stmt_, 2, &type, &size, &digits, &nullable), SQL_SUCCESS);
    EXPECT_EQ(type, SQL_VARCHAR);
    // SQL_NULLABLE is 1, the value the Param helper puts in its last field.
    EXPECT_EQ(nullable, 1);
    // A second prepare on the same handle; its columns must take the place of the first
    // statement's description.
    ASSERT_EQ(SQLPrepare(stmt_, Text("SELECT NAME FROM T"), SQL_NTS), SQL_SUCCESS);
    SQLCHAR name[16] = {};
    SQLSMALLINT length = 0;
    // Reset, so that a size left over from the parameter cannot pass for the column's.
    size = 0;
    ASSERT_EQ(
        SQLDescribeCol(stmt_, 1, name, sizeof name, &length, &type, &size, &digits, &nullable),
        SQL_SUCCESS);
    EXPECT_STREQ(reinterpret_cast<char*>(name), "NAME");
    EXPECT_EQ(type, SQL_CHAR);
    EXPECT_EQ(size, 12u);
    ASSERT_EQ(
        SQLDescribeCol(stmt_, 2, name, sizeof name, &length, &type, &size, &digits, &nullable),
        SQL_SUCCESS);
    // The size of a DECIMAL is its precision, 9, with the scale in the digits. The CHAR column
    // above took its size from its length, 12.
    EXPECT_EQ(size, 9u);
    EXPECT_EQ(digits, 2);
    SQLHDESC ird = nullptr;
    // The remaining fields have no output in SQLDescribeCol, so they are read from the
    // implementation row descriptor.
    ASSERT_EQ(SQLGetStmtAttr(stmt_, SQL_ATTR_IMP_ROW_DESC, &ird, 0, nullptr), SQL_SUCCESS);
    SQLSMALLINT unnamed = 0;
    ASSERT_EQ(SQLGetDescField(ird, 2, SQL_DESC_UNNAMED, &unnamed, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(unnamed, SQL_UNNAMED);
    SQLLEN display = 0;
    ASSERT_EQ(SQLGetDescField(ird, 2, SQL_DESC_DISPLAY_SIZE, &display, 0, nullptr), SQL_SUCCESS);
    // Nine digits, a sign and a decimal point make 11 characters.
    EXPECT_EQ(display, 11);
    SQLCHAR type_name[16] = {};
    ASSERT_EQ(SQLGetDescField(ird, 1, SQL_DESC_TYPE_NAME, type_name, sizeof type_name, nullptr),
              SQL_SUCCESS);
    // The script gives the type only as a code; the name is found from it.
    EXPECT_STREQ(reinterpret_cast<char*>(type_name), "CHAR");
}

// A character or binary column's size is its length, which reaches past
// the 16-bit precision field: a Micro Focus record holds a column of up to
// 65531 bytes beside a 4-byte key. Such columns and parameters are
// described at their full size, not refused.
TEST_F(ExecuteTest, LongColumnsAndParametersKeepTheirFullSize) {
    struct Case {
        std::int32_t sqltype;
        SQLSMALLINT odbc_type;
        DBCLEN length;
    };
    // 32767 is the last length a 16-bit field holds and 32768 the first it does not. Cut to 16
    // bits, 65535 would read as -1 and 100000 as -31072, so a size kept in the short field shows
    // up at once.
    const Case cases[] = {
        {DBC_SQL_LONGVARCHAR, SQL_LONGVARCHAR, 32767},
        {DBC_SQL_LONGVARCHAR, SQL_LONGVARCHAR, 32768},
        {DBC_SQL_CHAR, SQL_CHAR, 65531},
        {DBC_SQL_LONGVARBINARY, SQL_LONGVARBINARY, 65535},
        {DBC_SQL_VARCHAR, SQL_VARCHAR, 100000},
    };
    std::vector<fake::PrepareStep> steps;
    // All steps have the same SQL text and differ in type and length. This loop and the one below
    // walk the same table, so each prepare is checked against the case its step was built from.
    for (const Case& c : cases) {
        fake::PrepareStep step = Step("SELECT TEXT FROM NOTES WHERE TEXT = ?", {});
        step.params = {Param(c.sqltype, c.length)};
        step.columns = {
            {.name = "TEXT", .sqltype = c.sqltype, .length = c.length, .precision = c.length}};
        steps.push_back(step);
    }
    Start(steps);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        ASSERT_EQ(SQLPrepare(stmt_, Text("SELECT TEXT FROM NOTES WHERE TEXT = ?"), SQL_NTS),
                  SQL_SUCCESS)
            << States(SQL_HANDLE_STMT, stmt_);
        SQLSMALLINT type = 0, digits = -1, nullable = -1;
        SQLULEN size = 0;
        ASSERT_EQ(SQLDescribeParam(stmt_, 1, &type, &size, &digits, &nullable), SQL_SUCCESS);
        EXPECT_EQ(type, c.odbc_type);
        EXPECT_EQ(size, static_cast<SQLULEN>(c.length));
        // Cleared between the two calls, because parameter and column have the same expected size
        // and an unwritten output would otherwise go unnoticed.
        size = 0;
        ASSERT_EQ(SQLDescribeCol(stmt_, 1, nullptr, 0, nullptr, &type, &size, &digits, &nullable),
                  SQL_SUCCESS);
        EXPECT_EQ(type, c.odbc_type);
        EXPECT_EQ(size, static_cast<SQLULEN>(c.length));
        // Asks for the size under the ODBC 3 identifiers and the older column ones. They are
        // different numbers, and each has to give the full length, not the 16-bit precision.
        for (SQLUSMALLINT field : std::initializer_list<SQLUSMALLINT>{
                 SQL_DESC_LENGTH, SQL_DESC_PRECISION, SQL_COLUMN_PRECISION, SQL_COLUMN_LENGTH}) {
            SQLLEN number = 0;
            ASSERT_EQ(SQLColAttribute(stmt_, 1, field, nullptr, 0, nullptr, &number), SQL_SUCCESS);
            EXPECT_EQ(number, c.length) << field;
        }
    }
    EXPECT_TRUE(fake_->Finished());
}

TEST_F(ExecuteTest, AFailedPrepareLeavesNoDescriptionBehind) {
    // The first statement is there to leave a column description that the failed one must remove.
    fake::PrepareStep query = Step("SELECT NAME FROM T", {});
    query.columns = {{.name = "NAME", .sqltype = DBC_SQL_CHAR, .length = 12}};
    fake::PrepareStep wrong = Step("SELEC", {});
    // The data source refuses this prepare itself; its state 37000 reaches the application
    // unchanged.
    wrong.diagnostics = {{"37000", "Syntax error"}};
    Start({query, wrong});
    ASSERT_EQ(SQLPrepare(stmt_, Text("SELECT NAME FROM T"), SQL_NTS), SQL_SUCCESS);
    EXPECT_EQ(ExecDirect("SELEC"), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "37000");
    // Reads the state from the driver's record, which is no ODBC call and so clears no
    // diagnostics. A failed prepare empties the description but does not move the statement back
    // from kPrepared.
    EXPECT_EQ(static_cast<ks::driver::DRVSTMTDATA*>(stmt_)->state,
              ks::driver::StatementState::kPrepared)
        << "the state stays";
    SQLSMALLINT count = -1;
    ASSERT_EQ(SQLNumParams(stmt_, &count), SQL_SUCCESS);
    EXPECT_EQ(count, 0);
    SQLCHAR name[16] = {};
    // Column 1 did exist after the first prepare, so the refusal with 07009 shows that it was
    // dropped.
    EXPECT_EQ(
        SQLDescribeCol(stmt_, 1, name, sizeof name, nullptr, nullptr, nullptr, nullptr, nullptr),
        SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "07009");
}

// One row of the table below: the SQL, the columns the data source describes for it, and whether
// its prepare is to fail.
struct DescribedStatement {
    const char* sql;
    std::vector<fake::Column> columns;  // none: a row count
    bool fails = false;
};

// Statements sent one after another on a handle, each described by its own
// columns, whatever the statement before described: the same columns again,
// one name, label, table or type changed, fewer or more columns, none, a
// statement that failed in between.
TEST_F(ExecuteTest, EachDirectStatementDescribesItsOwnColumns) {
    const fake::Column id{.name = "ID", .sqltype = DBC_SQL_INTEGER, .nullable = 0, .table = "T"};
    const fake::Column name{.name = "NAME", .sqltype = DBC_SQL_CHAR, .length = 12, .table = "T"};
    // Each variant is a copy of one column with one property changed, so that a description reused
    // by too loose a comparison is caught by the property it missed. The numeric one changes
    // precision and scale along with the type.
    fake::Column renamed = name;
    renamed.name = "CITY";
    fake::Column labelled = name;
    labelled.label = "WHO";
    fake::Column other_table = name;
    other_table.table = "U";
    fake::Column wider = name;
    wider.length = 13;
    fake::Column numeric = name;
    numeric.sqltype = DBC_SQL_DECIMAL;
    numeric.precision = 9;
    numeric.scale = 2;
    // The order matters: each row is tested against the description the row before it left. The
    // plain pair returns between the variants, so changes are seen in both directions, and it
    // stands on both sides of the failing statement.
    const std::vector<DescribedStatement> statements = {
        {"SELECT ID, NAME FROM T WHERE ID = 1", {id, name}},
        {"SELECT ID, NAME FROM T WHERE ID = 2", {id, name}},
        {"SELECT ID, CITY FROM T", {id, renamed}},
        {"SELECT ID, NAME FROM T WHERE ID = 3", {id, name}},
        {"SELECT ID, NAME WHO FROM T", {id, labelled}},
        {"SELECT ID, NAME FROM U", {id, other_table}},
        {"SELECT ID, NAME FROM T WHERE ID = 4", {id, wider}},
        {"SELECT ID, NAME FROM T WHERE ID = 5", {id, numeric}},
        {"SELECT ID FROM T", {id}},
        {"SELECT ID, NAME, ID FROM T", {id, name, id}},
        {"UPDATE T SET NAME = 'x'", {}},
        {"SELECT ID, NAME FROM T WHERE ID = 6", {id, name}},
        {"SELEC ID, NAME FROM T", {}, true},
        {"SELECT ID, NAME FROM T WHERE ID = 7", {id, name}},
        {"SELECT NAME, ID FROM T", {name, id}},
    };
    std::vector<fake::PrepareStep> steps;
    for (const DescribedStatement& statement : statements) {
        fake::ResultSet result;
        result.columns = statement.columns;
        // A statement without columns reports one changed row; one with columns gives -1, as its
        // number of rows is not stated.
        result.row_count = statement.columns.empty() ? 1 : -1;
        steps.push_back(Step(statement.sql, {{.results = {result}}}));
        if (statement.fails) {
            // The failure belongs to the prepare, so no execution may remain in the script.
            steps.back().executions.clear();
            steps.back().diagnostics = {{"37000", "Syntax error"}};
        }
    }
    Start(steps);
    for (const DescribedStatement& statement : statements) {
        SCOPED_TRACE(statement.sql);
        ASSERT_EQ(ExecDirect(statement.sql), statement.fails ? SQL_ERROR : SQL_SUCCESS)
            << States(SQL_HANDLE_STMT, stmt_);
        SQLHDESC ird = nullptr;
        ASSERT_EQ(SQLGetStmtAttr(stmt_, SQL_ATTR_IMP_ROW_DESC, &ird, 0, nullptr), SQL_SUCCESS);
        SQLSMALLINT records = -1;
        ASSERT_EQ(SQLGetDescField(ird, 0, SQL_DESC_COUNT, &records, 0, nullptr), SQL_SUCCESS);
        // Checked after the failing statement too: its column list is empty, so the descriptor has
        // to be down to 0 records.
        EXPECT_EQ(records, static_cast<SQLSMALLINT>(statement.columns.size()));
        if (statement.fails) {
            continue;
        }
        SQLSMALLINT count = -1;
        ASSERT_EQ(SQLNumResultCols(stmt_, &count), SQL_SUCCESS);
        ASSERT_EQ(count, static_cast<SQLSMALLINT>(statement.columns.size()));
        for (SQLUSMALLINT n = 1; n <= count; ++n) {
            // ODBC numbers columns from 1, the vector from 0.
            const fake::Column& column = statement.columns[n - 1];
            SQLCHAR shown[32] = {};
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = -1;
            SQLSMALLINT nullable = -1;
            ASSERT_EQ(SQLDescribeCol(stmt_, n, shown, sizeof shown, nullptr, &type, &size, &digits,
                                     &nullable),
                      SQL_SUCCESS);
            // A label takes the place of the name: the column NAME labelled WHO is described as
            // WHO, while its base column name, checked below, stays NAME.
            const std::string expected_name = column.label.empty() ? column.name : column.label;
            EXPECT_EQ(reinterpret_cast<char*>(shown), expected_name) << n;
            EXPECT_EQ(type, column.sqltype) << n;
            // A DECIMAL answers its precision, 9, and a CHAR its length, 12 or 13. An INTEGER
            // answers 10, the digits of the largest value, though its column states no precision.
            EXPECT_EQ(size, static_cast<SQLULEN>(column.sqltype == DBC_SQL_DECIMAL ? column.precision
                                                 : column.sqltype == DBC_SQL_CHAR  ? column.length
                                                                                   : 10))
                << n;
            EXPECT_EQ(digits, column.scale) << n;
            EXPECT_EQ(nullable, column.nullable) << n;
            SQLCHAR text[32] = {};
            ASSERT_EQ(SQLColAttribute(stmt_, n, SQL_DESC_BASE_TABLE_NAME, text, sizeof text,
                                      nullptr, nullptr),
                      SQL_SUCCESS);
            EXPECT_EQ(reinterpret_cast<char*>(text), column.table) << n;
            ASSERT_EQ(SQLColAttribute(stmt_, n, SQL_DESC_BASE_COLUMN_NAME, text, sizeof text,
                                      nullptr, nullptr),
                      SQL_SUCCESS);
            EXPECT_EQ(reinterpret_cast<char*>(text), column.name) << n;
        }
        ASSERT_EQ(SQLFreeStmt(stmt_, SQL_CLOSE), SQL_SUCCESS);
    }
    EXPECT_TRUE(fake_->Finished());
}

// Values at the edges of their C types reach the data source as parameter
// values; those it cannot hold exactly are refused.
TEST_F(ExecuteTest, BoundValuesGoAsParameters) {
    // Holds a quote and SQL of its own. It must arrive as the value of a cell, character for
    // character, with the statement text as it was.
    const std::string hostile = "x'); DROP TABLE T; --";
    // Four executions are scripted for five SQLExecute calls. The last call has to be refused
    // inside the driver, and a fifth execution would be a mismatch.
    fake::PrepareStep step =
        Step(kInsert,
             {{.params = std::vector<Cell>{Cell::Integer(-2147483647 - 1), Cell::Char(hostile)}},
              {.params = std::vector<Cell>{Cell::Decimal(4294967295, 0), Cell::Null()}},
              {.params = std::vector<Cell>{Cell::Decimal(-9007199254740992, 0),
                                           Cell::Binary(std::string("\0\1", 2))}},
              {.params = std::vector<Cell>{Cell::Decimal(9007199254740993, 0),
                                           Cell::Binary(std::string("\0\1", 2))}}});
    step.params = {Param(DBC_SQL_INTEGER), Param(DBC_SQL_VARCHAR, 40)};
    Start({step});
    ASSERT_EQ(SQLPrepare(stmt_, Text(kInsert), SQL_NTS), SQL_SUCCESS);
    // Written as a difference, because 2147483648 does not fit an int.
    SQLINTEGER low = -2147483647 - 1;
    // SQL_NTS has the driver find the length from the closing NUL. Bound variables are read at
    // SQLExecute, not at the bind, so they must stay alive until then.
    SQLLEN text_length = SQL_NTS;
    ASSERT_EQ(SQLBindParameter(stmt_, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &low, 0,
                               nullptr),
              SQL_SUCCESS);
    ASSERT_EQ(SQLBindParameter(stmt_, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 40, 0,
                               const_cast<char*>(hostile.c_str()), 0, &text_length),
              SQL_SUCCESS);
    ASSERT_EQ(SQLExecute(stmt_), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    // The largest 32-bit unsigned value does not fit a signed INTEGER. Bound as SQL_BIGINT it goes
    // to the data source as a decimal with scale 0.
    SQLUINTEGER high = 4294967295u;
    // The indicator alone makes the value NULL; the data pointer may be null with it.
    SQLLEN null_indicator = SQL_NULL_DATA;
    ASSERT_EQ(SQLBindParameter(stmt_, 1, SQL_PARAM_INPUT, SQL_C_ULONG, SQL_BIGINT, 0, 0, &high, 0,
                               nullptr),
              SQL_SUCCESS);
    ASSERT_EQ(SQLBindParameter(stmt_, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 40, 0, nullptr,
                               0, &null_indicator),
              SQL_SUCCESS);
    ASSERT_EQ(SQLExecute(stmt_), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    // Minus 2 to the 53rd: up to this size a double holds all whole numbers exactly.
    SQLBIGINT exact = -9007199254740992;
    // The first byte is 0, so the length has to come from the indicator. Treated as text, the
    // value would be empty.
    const char bytes[] = {0, 1};
    SQLLEN byte_count = 2;
    ASSERT_EQ(SQLBindParameter(stmt_, 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &exact,
                               0, nullptr),
              SQL_SUCCESS);
    ASSERT_EQ(SQLBindParameter(stmt_, 2, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_VARBINARY, 40, 0,
                               const_cast<char*>(bytes), 2, &byte_count),
              SQL_SUCCESS);
    ASSERT_EQ(SQLExecute(stmt_), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    // One more, which a double would round, goes exactly.
    SQLBIGINT beyond = 9007199254740993;
    ASSERT_EQ(SQLBindParameter(stmt_, 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &beyond,
                               0, nullptr),
              SQL_SUCCESS);
    ASSERT_EQ(SQLExecute(stmt_), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    // An INTEGER parameter holds 32 bits: the largest unsigned one is beyond.
    ASSERT_EQ(SQLBindParameter(stmt_, 1, SQL_PARAM_INPUT, SQL_C_ULONG, SQL_INTEGER, 0, 0, &high, 0,
                               nullptr),
              SQL_SUCCESS);
    // The same 4294967295 went through as SQL_BIGINT; declared as SQL_INTEGER it is out of range
    // and gives 22003.
    EXPECT_EQ(SQLExecute(stmt_), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "22003");
    EXPECT_TRUE(fake_->Finished());
    // Looks at the prepares that reached the data source: the text still has its question marks
    // and none of the bound values.
    for (const auto& call : fake_->Calls()) {
        if (call.operation == "Prepare") {
            EXPECT_EQ(call.argument, kInsert);
        }
    }
}

TEST_F(ExecuteTest, DataAtExecutionIsPutInPieces) {
    // The expected cells show the conversions: the integer arrives as the text 7, and the
    // hexadecimal digits as the two bytes 0A and 0B.
    fake::PrepareStep step =
        Step(kInsert, {{.params = std::vector<Cell>{Cell::Char("7"), Cell::Binary("\x0A\x0B")}},
                       {.params = std::vector<Cell>{Cell::Char("ABCD"), Cell::Null()}}});
    step.params = {Param(DBC_SQL_VARCHAR, 10), Param(DBC_SQL_VARBINARY, 4)};
    Start({step});
    ASSERT_EQ(SQLPrepare(stmt_, Text(kInsert), SQL_NTS), SQL_SUCCESS);
    SQLLEN at_exec = SQL_DATA_AT_EXEC;
    // These buffers are not read as data. With SQL_DATA_AT_EXEC the bound pointer is a token that
    // SQLParamData hands back to tell which parameter is wanted.
    char token1[] = "one";
    char token2[] = "two";
    ASSERT_EQ(SQLBindParameter(stmt_, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_VARCHAR, 10, 0, token1, 0,
                               &at_exec),
              SQL_SUCCESS);
    ASSERT_EQ(SQLBindParameter(stmt_, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARBINARY, 4, 0, token2,
                               0, &at_exec),
              SQL_SUCCESS);
    // Nothing runs yet. SQLExecute reports that data is missing, and the first SQLParamData then
    // names parameter 1.
    ASSERT_EQ(SQLExecute(stmt_), SQL_NEED_DATA) << States(SQL_HANDLE_STMT, stmt_);
    SQLPOINTER token = nullptr;
    ASSERT_EQ(SQLParamData(stmt_, &token), SQL_NEED_DATA);
    EXPECT_EQ(token, token1);
    SQLINTEGER number = 42;
    ASSERT_EQ(SQLPutData(stmt_, &number, 0), SQL_SUCCESS);
    // An integer does not come in pieces: the second put replaces the first, so 7 is sent and 42
    // is lost.
    number = 7;
    ASSERT_EQ(SQLPutData(stmt_, &number, 0), SQL_SUCCESS);
    // Ends parameter 1 and moves on to the next one that waits for data.
    ASSERT_EQ(SQLParamData(stmt_, &token), SQL_NEED_DATA);
    EXPECT_EQ(token, token2);
    ASSERT_EQ(SQLPutData(stmt_, Text("0A"), SQL_NTS), SQL_SUCCESS);
    // G is no hexadecimal digit, so this piece is refused with 22018. The 0A put before it is
    // kept, and the next good piece is joined to it.
    EXPECT_EQ(SQLPutData(stmt_, Text("0G"), SQL_NTS), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "22018");
    ASSERT_EQ(SQLPutData(stmt_, Text("0B"), SQL_NTS), SQL_SUCCESS);
    // With no parameter left to fill, this call runs the statement and returns the result of the
    // execution.
    EXPECT_EQ(SQLParamData(stmt_, &token), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    // Nothing waits any more.
    EXPECT_EQ(SQLParamData(stmt_, &token), SQL_SUCCESS);

    // Character pieces are joined; beyond the declared length is an error,
    // never a cut.
    ASSERT_EQ(SQLBindParameter(stmt_, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 4, 0, token1, 0,
                               &at_exec),
              SQL_SUCCESS);
    // Parameter 1 has a new bind, while parameter 2 still has the one with token2, so both wait
    // for data again.
    ASSERT_EQ(SQLExecute(stmt_), SQL_NEED_DATA);
    ASSERT_EQ(SQLParamData(stmt_, &token), SQL_NEED_DATA);
    ASSERT_EQ(SQLPutData(stmt_, Text("AB"), SQL_NTS), SQL_SUCCESS);
    // This piece gives its length as a number instead of SQL_NTS; both forms can be mixed within
    // one value.
    ASSERT_EQ(SQLPutData(stmt_, Text("CD"), 2), SQL_SUCCESS);
    // Four characters are already there and four are declared, so a fifth gives 22001. The refused
    // piece adds nothing: ABCD is what the script expects.
    EXPECT_EQ(SQLPutData(stmt_, Text("E"), SQL_NTS), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "22001");
    ASSERT_EQ(SQLParamData(stmt_, &token), SQL_NEED_DATA);
    // A put of SQL_NULL_DATA makes the whole parameter NULL and needs no data pointer.
    ASSERT_EQ(SQLPutData(stmt_, nullptr, SQL_NULL_DATA), SQL_SUCCESS);
    EXPECT_EQ(SQLParamData(stmt_, &token), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    EXPECT_TRUE(fake_->Finished());
}

// A prepared statement takes its attributes once: executions send them
// again only after one of them changed, and then the changed string.
TEST_F(ExecuteTest, UnchangedAttributesAreNotSentAgain) {
    // One prepare that serves three executions, each with an empty result.
    Start({Step("SELECT 1", {{}, {}, {}})});
    ASSERT_EQ(SQLPrepare(stmt_, Text("SELECT 1"), SQL_NTS), SQL_SUCCESS);
    ASSERT_EQ(SQLExecute(stmt_), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    ASSERT_EQ(SQLFreeStmt(stmt_, SQL_CLOSE), SQL_SUCCESS);
    ASSERT_EQ(SQLExecute(stmt_), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    ASSERT_EQ(SQLFreeStmt(stmt_, SQL_CLOSE), SQL_SUCCESS);
    // Changed after two executions under the first settings, so the third is the one that must
    // send the attributes again.
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(7), 0),
              SQL_SUCCESS);
    ASSERT_EQ(SQLExecute(stmt_), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    EXPECT_TRUE(fake_->Finished());
    std::vector<std::string> sent;
    for (const auto& call : fake_->Calls()) {
        // Counts the separate calls that set attributes on a prepared statement. One for three
        // executions means the first two sent none.
        if (call.operation == "SetStatementAttrs") {
            sent.push_back(call.argument);
        }
    }
    ASSERT_EQ(sent.size(), 1u);
    // Searches the string instead of comparing it, since it carries other pairs as well, such as
    // the cursor name.
    EXPECT_NE(sent[0].find("MaxRows=7"), std::string::npos) << sent[0];
}

// Each execution of a prepared statement describes its result in the IRD:
// as before, changed by the data source, or after the application wrote a
// record of the IRD.
TEST_F(ExecuteTest, EachExecutionDescribesItsResult) {
    const fake::Column a{.name = "A", .sqltype = DBC_SQL_INTEGER, .precision = 10};
    const fake::Column a_label{
        .name = "A", .sqltype = DBC_SQL_INTEGER, .precision = 10, .label = "L"};
    const fake::Column b{.name = "B", .sqltype = DBC_SQL_VARCHAR, .length = 5, .precision = 5};
    const fake::Column b_wider{
        .name = "B", .sqltype = DBC_SQL_VARCHAR, .length = 9, .precision = 9};
    // What one execution returns, and how column 1 must be described afterwards.
    struct Case {
        std::vector<fake::Column> columns;
        const char* written;  // a name the application writes before it
        const char* name;
        SQLSMALLINT type;
        SQLULEN size;
    };
    // The second row repeats the first, and the third overwrites the name although the data source
    // still describes A. Then the label, the column, its length and finally the number of columns
    // change, each against the execution before.
    const std::vector<Case> cases = {
        {{a}, nullptr, "A", SQL_INTEGER, 10},
        {{a}, nullptr, "A", SQL_INTEGER, 10},
        {{a}, "Z", "A", SQL_INTEGER, 10},
        {{a_label}, nullptr, "L", SQL_INTEGER, 10},
        {{b}, nullptr, "B", SQL_VARCHAR, 5},
        {{b_wider}, nullptr, "B", SQL_VARCHAR, 9},
        {{b_wider, a}, nullptr, "B", SQL_VARCHAR, 9},
    };
    fake::PrepareStep step = Step("SELECT A FROM T", {});
    // This is the description the prepare gives. The later executions return other columns, and
    // the descriptor has to follow them.
    step.columns = {a};
    for (const Case& c : cases) {
        step.executions.push_back({.results = {fake::ResultSet{.columns = c.columns}}});
    }
    Start({step});
    ASSERT_EQ(SQLPrepare(stmt_, Text("SELECT A FROM T"), SQL_NTS), SQL_SUCCESS);
    SQLHDESC ird = nullptr;
    // Fetched once before the loop: the handle stays the same while the executions refill its
    // records.
    ASSERT_EQ(SQLGetStmtAttr(stmt_, SQL_ATTR_IMP_ROW_DESC, &ird, 0, nullptr), SQL_SUCCESS);
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE("execution " + std::to_string(n + 1));
        if (c.written != nullptr) {
            // Comes after the close of the execution before and ahead of the next one, which must
            // put A back over the Z.
            ASSERT_EQ(SQLSetDescField(ird, 1, SQL_DESC_NAME, Text(c.written), SQL_NTS),
                      SQL_SUCCESS);
        }
        ASSERT_EQ(SQLExecute(stmt_), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
        SQLSMALLINT count = 0;
        ASSERT_EQ(SQLNumResultCols(stmt_, &count), SQL_SUCCESS);
        EXPECT_EQ(count, static_cast<SQLSMALLINT>(c.columns.size()));
        SQLCHAR name[16] = {};
        SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        ASSERT_EQ(
            SQLDescribeCol(stmt_, 1, name, sizeof name, &length, &type, &size, &digits, &nullable),
            SQL_SUCCESS);
        EXPECT_STREQ(reinterpret_cast<char*>(name), c.name);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.size);
        ASSERT_EQ(SQLFreeStmt(stmt_, SQL_CLOSE), SQL_SUCCESS);
    }
    EXPECT_TRUE(fake_->Finished());
}

TEST_F(ExecuteTest, ParameterSetsExecuteThatOften) {
    // The first statement has three executions scripted, all for a single SQLExecute with a set
    // size of 3.
    fake::PrepareStep step = Step("UPDATE T SET A = 1", {{}, {}, {}});
    fake::PrepareStep arrays =
        Step(kInsert, {{.params = std::vector<Cell>{Cell::Integer(1), Cell::Char("a")}},
                       {.params = std::vector<Cell>{Cell::Integer(2), Cell::Null()}},
                       {.params = std::vector<Cell>{Cell::Integer(3), Cell::Char("ccc")}}});
    arrays.params = {Param(DBC_SQL_INTEGER), Param(DBC_SQL_VARCHAR, 4)};
    Start({step, arrays});
    ASSERT_EQ(SQLPrepare(stmt_, Text("UPDATE T SET A = 1"), SQL_NTS), SQL_SUCCESS);
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(3), 0),
              SQL_SUCCESS);
    // No parameter is bound or needed; the set size alone decides how often the statement runs.
    ASSERT_EQ(SQLExecute(stmt_), SQL_SUCCESS);
    EXPECT_EQ(fake_->ExecutedParams().size(), 3u);
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(0), 0),
              SQL_SUCCESS);
    // A set size of 0 succeeds and runs nothing, so the number of executions stays at 3.
    ASSERT_EQ(SQLExecute(stmt_), SQL_SUCCESS);
    EXPECT_EQ(fake_->ExecutedParams().size(), 3u);

    // Set n sends element n of arrays bound by column.
    ASSERT_EQ(SQLPrepare(stmt_, Text(kInsert), SQL_NTS), SQL_SUCCESS);
    SQLINTEGER numbers[3] = {1, 2, 3};
    // Each element is 4 bytes wide, which is the buffer length given to the bind, so set n starts
    // at byte 4 times n, counted from 0. The text ccc fills its element together with the NUL.
    char texts[3][4] = {"a", "bb", "ccc"};
    // One indicator for each set: the first text ends at its NUL, the second is NULL although bb
    // stands in the buffer, and the third has a stated length of 3.
    SQLLEN lengths[3] = {SQL_NTS, SQL_NULL_DATA, 3};
    // Starts with 9 so that an entry the driver did not write differs from SQL_PARAM_SUCCESS.
    SQLUSMALLINT statuses[3] = {9, 9, 9};
    SQLULEN processed = 0;
    // The size was set to 0 above and stays with the statement over the new prepare, so it must be
    // set again.
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(3), 0),
              SQL_SUCCESS);
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_PARAM_STATUS_PTR, statuses, 0), SQL_SUCCESS);
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0), SQL_SUCCESS);
    // An integer has a fixed size, so the step between elements comes from the C type and the
    // buffer length can be 0.
    ASSERT_EQ(SQLBindParameter(stmt_, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, numbers,
                               0, nullptr),
              SQL_SUCCESS);
    ASSERT_EQ(SQLBindParameter(stmt_, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 4, 0, texts, 4,
                               lengths),
              SQL_SUCCESS);
    ASSERT_EQ(SQLExecute(stmt_), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    EXPECT_EQ(processed, 3u);
    for (SQLUSMALLINT status : statuses) {
        EXPECT_EQ(status, SQL_PARAM_SUCCESS);
    }
    EXPECT_TRUE(fake_->Finished());
}

TEST_F(ExecuteTest, ChangedRowsAreMarkedOnTheConnectionAndResultsEnd) {
    // A row count without columns stands for a statement that changes rows; the other result has a
    // column and counts as a table.
    fake::ResultSet changed;
    changed.row_count = 2;
    fake::ResultSet table;
    table.columns = {{.name = "A", .sqltype = DBC_SQL_INTEGER}};
    Start({Step("DELETE FROM T", {{.results = {changed}}}),
           Step("SELECT A FROM T", {{.results = {table}}})});
    auto* connection = static_cast<ks::driver::DRVCONNDATA*>(dbc_);
    ASSERT_EQ(ExecDirect("SELECT A FROM T"), SQL_SUCCESS);
    // The SELECT runs first, so the flag is seen unset before the DELETE sets it.
    EXPECT_FALSE(connection->changes_since_transaction_end);
    // The statement has a single result, so asking for the next one ends with SQL_NO_DATA.
    EXPECT_EQ(SQLMoreResults(stmt_), SQL_NO_DATA);
    ASSERT_EQ(ExecDirect("DELETE FROM T"), SQL_SUCCESS);
    EXPECT_TRUE(connection->changes_since_transaction_end);
    EXPECT_EQ(static_cast<ks::driver::DRVSTMTDATA*>(stmt_)->state,
              ks::driver::StatementState::kExecuted);
}

// A descriptor counts its records in 16 bits: a statement with as many
// parameters or columns as that reaches is described and fetched in full
// (the last record ends every loop over them), one with more is refused at
// once, never described in part.
TEST_F(ExecuteTest, StatementsAtAndBeyondTheDescriptorCountEndAtOnce) {
    struct Case {
        int params;
        int columns;
        const char* state;  // empty: prepared
    };
    // 32767 is the largest count a SQLSMALLINT holds. 32768 would wrap to a negative number, but
    // 70000 would wrap to 4464, which looks like a valid count, so a test for negative numbers
    // alone would miss it.
    const Case cases[] = {
        {32767, 0, ""},      {0, 32767, ""},      {32768, 0, "54000"},
        {0, 32768, "54000"}, {70000, 0, "54000"}, {0, 70000, "54000"},
    };
    std::vector<fake::PrepareStep> steps;
    for (const Case& c : cases) {
        fake::PrepareStep step = Step("SELECT WIDE", {});
        step.params.assign(static_cast<std::size_t>(c.params), Param(DBC_SQL_INTEGER));
        step.columns.assign(static_cast<std::size_t>(c.columns),
                            fake::Column{.name = "C", .sqltype = DBC_SQL_INTEGER});
        steps.push_back(step);
    }
    Start(steps);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.params << " parameters, " << c.columns << " columns");
        const SQLRETURN rc = SQLPrepare(stmt_, Text("SELECT WIDE"), SQL_NTS);
        SQLSMALLINT params = -1;
        SQLSMALLINT columns = -1;
        if (*c.state != '\0') {
            EXPECT_EQ(rc, SQL_ERROR);
            EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), c.state);
            // Reading the states did not clear the records, so the text can still be read here.
            const auto records = ks::test::driver::Diagnostics(SQL_HANDLE_STMT, stmt_);
            ASSERT_FALSE(records.empty());
            // One of the two counts is 0 in each case, so the sum is the number that was refused.
            // The message must name it in full and not as its 16-bit rest.
            EXPECT_NE(records[0].text.find(std::to_string(c.params + c.columns)), std::string::npos)
                << records[0].text;
            // Nothing of it stays to be described or executed.
            ASSERT_EQ(SQLNumParams(stmt_, &params), SQL_SUCCESS);
            ASSERT_EQ(SQLNumResultCols(stmt_, &columns), SQL_SUCCESS);
            EXPECT_EQ(params, 0);
            EXPECT_EQ(columns, 0);
            continue;
        }
        ASSERT_EQ(rc, SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
        ASSERT_EQ(SQLNumParams(stmt_, &params), SQL_SUCCESS);
        ASSERT_EQ(SQLNumResultCols(stmt_, &columns), SQL_SUCCESS);
        EXPECT_EQ(params, c.params);
        EXPECT_EQ(columns, c.columns);
        SQLSMALLINT type = 0;
        if (c.params > 0) {
            // Asks for the last record that can exist; its number is also the largest a 16-bit
            // record number can take.
            EXPECT_EQ(SQLDescribeParam(stmt_, 32767, &type, nullptr, nullptr, nullptr),
                      SQL_SUCCESS);
            EXPECT_EQ(type, SQL_INTEGER);
        }
        if (c.columns > 0) {
            EXPECT_EQ(
                SQLDescribeCol(stmt_, 32767, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr),
                SQL_SUCCESS);
            EXPECT_EQ(type, SQL_INTEGER);
        }
    }
    EXPECT_TRUE(fake_->Finished());
}

// Every column of a row as wide as a descriptor counts is converted, the
// last one too.
TEST_F(ExecuteTest, ARowOfTheMostColumnsIsFetchedToItsLastColumn) {
    constexpr int kColumns = 32767;
    fake::ResultSet table;
    table.columns.assign(kColumns, fake::Column{.name = "C", .sqltype = DBC_SQL_INTEGER});
    fake::Row row;
    for (int column = 1; column <= kColumns; ++column) {
        // Each cell holds the number of its column, so a fetched value tells which column it came
        // from.
        row.cells.push_back(Cell::Integer(column));
    }
    table.rows = {row};
    Start({Step("SELECT WIDE", {{.results = {table}}})});
    // One element more than there are columns, so that a column number can be used as the index
    // directly.
    std::vector<SQLINTEGER> values(kColumns + 1, 0);
    // Binds the first column and the last two and leaves those between unbound. The fetch has to
    // pass over them and still reach the end.
    for (SQLUSMALLINT column : {SQLUSMALLINT{1}, SQLUSMALLINT{32766}, SQLUSMALLINT{32767}}) {
        ASSERT_EQ(SQLBindCol(stmt_, column, SQL_C_SLONG, &values[column], 0, nullptr), SQL_SUCCESS);
    }
    ASSERT_EQ(ExecDirect("SELECT WIDE"), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    ASSERT_EQ(SQLFetch(stmt_), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    EXPECT_EQ(values[1], 1);
    EXPECT_EQ(values[32766], 32766);
    EXPECT_EQ(values[32767], 32767);
    // The table has one row, so the second fetch finds the end.
    EXPECT_EQ(SQLFetch(stmt_), SQL_NO_DATA);
    EXPECT_TRUE(fake_->Finished());
}

// Too many parameters refuse SQLExecDirect before anything runs.
TEST_F(ExecuteTest, ExecDirectRefusesTooManyParametersBeforeRunning) {
    fake::PrepareStep step = Step("INSERT INTO WIDE VALUES (?)", {});
    // The text has one question mark, but the count that matters is the one the data source
    // describes, here 70000.
    step.params.assign(70000, Param(DBC_SQL_INTEGER));
    Start({step});
    EXPECT_EQ(ExecDirect("INSERT INTO WIDE VALUES (?)"), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "54000");
    EXPECT_TRUE(fake_->Finished()) << "no execution reached the data source";
}

TEST_F(ExecuteTest, WithoutAPrepareNothingRuns) {
    // An empty script: Start connects and allocates, and a prepare or execution that reached the
    // data source would be a mismatch.
    Start({});
    // Executing without a prepare is no error here: it succeeds without doing anything, and the
    // calls that follow find no result and no parameter waiting.
    EXPECT_EQ(SQLExecute(stmt_), SQL_SUCCESS);
    EXPECT_EQ(SQLMoreResults(stmt_), SQL_NO_DATA);
    SQLPOINTER token = nullptr;
    EXPECT_EQ(SQLParamData(stmt_, &token), SQL_SUCCESS);
    EXPECT_TRUE(fake_->Finished());
}

}  // namespace
