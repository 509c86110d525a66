// The catalog functions called as the driver manager calls them, over the
// scripted data source: which statement each one prepares for its
// arguments and the statement's settings, how it runs, and what the
// application finds afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brisant/driver/catalog/sqltext/catalogtext.h"
#include "brisant/driver/handles/records.h"
#include "tests/driver/driver_fixture.h"

namespace {

namespace fake = ks::brisant::fake;
namespace text = ks::driver::catalog;
using ks::test::driver::Diagnostics;
using ks::test::driver::DriverTest;
using ks::test::driver::States;
using ks::test::driver::Text;

// The result a catalog statement answers with: its columns described, one
// row.
fake::ExecuteStep OneRow() {
    // TABLE_NAME is the second column, which is where the tests look for it through ColumnName(2).
    // The null cell stands for a table without a catalog.
    fake::ExecuteStep execution;
    fake::ResultSet result;
    result.columns = {{.name = "TABLE_CAT", .sqltype = DBC_SQL_VARCHAR, .length = 128},
                      {.name = "TABLE_NAME", .sqltype = DBC_SQL_VARCHAR, .length = 128}};
    result.rows = {{.cells = {fake::Cell::Null(), fake::Cell::Char("ORDERS")}}};
    execution.results = {result};
    return execution;
}

// A prepare step that succeeds for exactly this text and allows one execution, answered by
// OneRow().
fake::PrepareStep Runs(std::string sql) {
    fake::PrepareStep step;
    step.sql = std::move(sql);
    step.executions = {OneRow()};
    return step;
}

// A prepare step that answers with a diagnostic. It carries no execution, since a statement that
// failed to prepare has nothing to run.
fake::PrepareStep Fails(std::string sql, std::string state, std::string message) {
    fake::PrepareStep step;
    step.sql = std::move(sql);
    step.diagnostics = {{.state = std::move(state), .text = std::move(message)}};
    return step;
}

// Tests hand Start the prepares they expect, call the driver's entries directly, and compare what
// was prepared. TearDown turns departures from the script into failures.
class CatalogEntryTest : public DriverTest {
  protected:
    // The script goes in before the connect, since connecting is itself a scripted step. The
    // default connection string sets no "Nullable", which is what kDefault's kUnknown stands for.
    void Start(std::vector<fake::PrepareStep> prepares, const std::string& connect = "DBQ=/a") {
        fake::Script script;
        script.connects = {{}};
        script.prepares = std::move(prepares);
        UseScript(std::move(script));
        ASSERT_EQ(DriverConnect(connect), SQL_SUCCESS) << States(SQL_HANDLE_DBC, dbc_);
        // A test may have allocated the statement before connecting, as the MaxRows test does.
        // Allocating again would replace that handle, and with it the cursor name the script was
        // written for.
        if (stmt_ == nullptr) {
            ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt_), SQL_SUCCESS);
        }
    }
    void TearDown() override {
        // Null when a test ended before Start installed a script. The mismatches are read before
        // the base class tears down.
        if (fake_) {
            for (const auto& mismatch : fake_->Mismatches()) {
                ADD_FAILURE() << mismatch;
            }
        }
        DriverTest::TearDown();
    }
    // The texts the data source was asked to prepare, in order.
    std::vector<std::string> Prepared() const {
        std::vector<std::string> texts;
        for (const fake::Call& call : fake_->Calls()) {
            if (call.operation == "Prepare") {
                texts.push_back(call.argument);
            }
        }
        return texts;
    }
    // Reads the driver's own record behind the handle. That works because these tests call the
    // driver without a driver manager, whose handles would point to records of its own.
    ks::driver::StatementState State() const { return static_cast<ks::driver::DRVSTMTDATA*>(stmt_)->state; }
    std::string ColumnName(SQLUSMALLINT column) {
        SQLCHAR name[64] = {};
        EXPECT_EQ(SQLDescribeCol(stmt_, column, name, sizeof name, nullptr, nullptr, nullptr,
                                 nullptr, nullptr),
                  SQL_SUCCESS);
        return reinterpret_cast<char*>(name);
    }
    SQLHSTMT stmt_ = nullptr;
};

// The layout is left at its default, whose texts name TABLE_OWNER. The driver is expected to start
// from these texts when no setting says otherwise.
const text::CatalogContext kDefault{.nullable = text::NullableSetting::kUnknown};

// Every function with its arguments in their places, as SQL_NTS texts.
TEST_F(CatalogEntryTest, EachFunctionPreparesItsStatementAndRunsIt) {
    // Ties an ODBC call to the text it must lead to. The text comes from the same builders the
    // driver's texts are compared with, so these tests check how arguments are passed on, not the
    // SQL itself.
    struct Case {
        const char* name;
        std::string sql;
        std::function<SQLRETURN(SQLHSTMT)> call;
    };
    const std::vector<Case> cases = {
        {"SQLTables", text::TablesText(kDefault, "C", "S", "T", "'TABLE'"),
         [](SQLHSTMT s) {
             return SQLTables(s, Text("C"), SQL_NTS, Text("S"), SQL_NTS, Text("T"), SQL_NTS,
                              Text("'TABLE'"), SQL_NTS);
         }},
        {"SQLColumns", text::ColumnsText(kDefault, "C", "S", "T", "N"),
         [](SQLHSTMT s) {
             return SQLColumns(s, Text("C"), SQL_NTS, Text("S"), SQL_NTS, Text("T"), SQL_NTS,
                               Text("N"), SQL_NTS);
         }},
        {"SQLColumnPrivileges", text::ColumnPrivilegesText(kDefault, "C", "S", "T", "N"),
         [](SQLHSTMT s) {
             return SQLColumnPrivileges(s, Text("C"), SQL_NTS, Text("S"), SQL_NTS, Text("T"),
                                        SQL_NTS, Text("N"), SQL_NTS);
         }},
        {"SQLPrimaryKeys", text::PrimaryKeysText(kDefault, "S", "T"),
         [](SQLHSTMT s) {
             // The catalog "C" is passed but PrimaryKeysText takes no catalog, so the argument
             // must leave no trace in the statement.
             return SQLPrimaryKeys(s, Text("C"), SQL_NTS, Text("S"), SQL_NTS, Text("T"), SQL_NTS);
         }},
        {"SQLStatistics", text::StatisticsText(kDefault, "S", "T", SQL_INDEX_UNIQUE),
         [](SQLHSTMT s) {
             // Neither the catalog nor SQL_QUICK has a place in StatisticsText; only the schema,
             // the table and the uniqueness option reach the text.
             return SQLStatistics(s, Text("C"), SQL_NTS, Text("S"), SQL_NTS, Text("T"), SQL_NTS,
                                  SQL_INDEX_UNIQUE, SQL_QUICK);
         }},
        {"SQLSpecialColumns", text::SpecialColumnsText(kDefault, SQL_ROWVER, "C", "S", "T"),
         [](SQLHSTMT s) {
             // The scope and the nullable option are not among the builder's arguments either, so
             // the text depends on the identifier type and the three names.
             return SQLSpecialColumns(s, SQL_ROWVER, Text("C"), SQL_NTS, Text("S"), SQL_NTS,
                                      Text("T"), SQL_NTS, SQL_SCOPE_SESSION, SQL_NO_NULLS);
         }},
        {"SQLTablePrivileges", text::TablePrivilegesText(kDefault, "C", "S", "T"),
         [](SQLHSTMT s) {
             return SQLTablePrivileges(s, Text("C"), SQL_NTS, Text("S"), SQL_NTS, Text("T"),
                                       SQL_NTS);
         }},
        {"SQLGetTypeInfo", text::TypeInfoText(kDefault, SQL_TYPE_TIMESTAMP),
         [](SQLHSTMT s) { return SQLGetTypeInfo(s, SQL_TYPE_TIMESTAMP); }},
    };
    std::vector<fake::PrepareStep> steps;
    // The script lists the steps in the order in which the calls are made below.
    for (const Case& c : cases) {
        steps.push_back(Runs(c.sql));
    }
    Start(steps);
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        // The calls share one statement with no SQLCloseCursor between them, so each has to
        // succeed over the result the previous one left behind.
        ASSERT_EQ(c.call(stmt_), SQL_SUCCESS) << c.name << ": " << States(SQL_HANDLE_STMT, stmt_);
        EXPECT_EQ(State(), ks::driver::StatementState::kExecuted) << c.name;
        EXPECT_EQ(ColumnName(2), "TABLE_NAME") << c.name;
        expected.push_back(c.sql);
    }
    EXPECT_EQ(Prepared(), expected);
    EXPECT_TRUE(fake_->Finished());
}

// Counted texts, null and empty arguments: a null pointer makes no
// filter, an empty text a filter on the empty name.
TEST_F(CatalogEntryTest, LengthsAndNullArguments) {
    // Expected from the call below: an empty text of length 0 stays an empty filter, a null
    // pointer stays null whatever its length says (5 or SQL_NTS), and "ORDERS" with length 3
    // becomes "ORD".
    const std::string counted = text::ColumnsText(kDefault, "", {}, "ORD", {});
    const std::string trailing_nuls = text::PrimaryKeysText(kDefault, {}, "T");
    Start({Runs(counted), Runs(trailing_nuls)});
    ASSERT_EQ(SQLColumns(stmt_, Text(""), 0, nullptr, 5, Text("ORDERS"), 3, nullptr, SQL_NTS),
              SQL_SUCCESS)
        << States(SQL_HANDLE_STMT, stmt_);
    // The count of 3 covers two NULs after the T. Such trailing NULs are dropped and the name is
    // "T", whereas a NUL followed by more text is refused, as the next test shows.
    const char t_with_nuls[] = {'T', '\0', '\0'};
    ASSERT_EQ(SQLPrimaryKeys(stmt_, nullptr, 0, nullptr, 0, Text(t_with_nuls), 3), SQL_SUCCESS)
        << States(SQL_HANDLE_STMT, stmt_);
    EXPECT_EQ(Prepared(), (std::vector<std::string>{counted, trailing_nuls}));
}

// A length that is neither a count nor SQL_NTS, and a NUL inside a name
// (where the engine would end it), are refused before anything runs.
TEST_F(CatalogEntryTest, BadLengthsAndNulsInsideAreRefused) {
    // An empty script: a statement that got as far as a prepare would have no step to answer it.
    Start({});
    const char nul_inside[] = {'A', '\0', 'B'};
    // SQL_NTS is -3, so -5 is neither that nor a count.
    EXPECT_EQ(SQLTables(stmt_, nullptr, 0, nullptr, 0, Text("T"), -5, nullptr, 0), SQL_ERROR);
    // Comparing the whole text of states also shows that there is one record, so each refused call
    // must clear what the one before left.
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "HY090");
    // The length takes in the B behind the NUL, so the name cannot be shortened without losing
    // text.
    EXPECT_EQ(SQLColumns(stmt_, nullptr, 0, nullptr, 0, Text(nul_inside), 3, nullptr, 0),
              SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "HY090");
    // SQL_NTS - 1 is -4, the value just past the one special length.
    EXPECT_EQ(SQLStatistics(stmt_, nullptr, 0, Text("S"), SQL_NTS - 1, nullptr, 0, SQL_INDEX_ALL,
                            SQL_QUICK),
              SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "HY090");
    EXPECT_TRUE(Prepared().empty());
    // The refusals must leave the statement as it was when allocated, ready for a valid call.
    EXPECT_EQ(State(), ks::driver::StatementState::kAllocated);
}

// SQL_ATTR_METADATA_ID makes the arguments identifiers; the connection's
// "Nullable" and the environment's ODBC version shape the columns.
TEST_F(CatalogEntryTest, StatementConnectionAndEnvironmentSettingsShapeTheText) {
    const text::CatalogContext identifiers{.identifiers = true,
                                           .nullable = text::NullableSetting::kNoNulls};
    const text::CatalogContext odbc2{.nullable = text::NullableSetting::kNoNulls,
                                     .odbc3_types = false};
    // Both texts expect kNoNulls, which comes from the connection string. The argument "ORD%" is
    // the same in both calls, so the texts can differ only through the settings changed in
    // between.
    Start({Runs(text::ColumnsText(identifiers, {}, {}, "ORD%", {})),
           Runs(text::ColumnsText(odbc2, {}, {}, "ORD%", {}))},
          "DBQ=/a;Nullable=NoNulls");
    // The attribute's value travels in the pointer itself. With it set, ODBC takes the argument as
    // an identifier, so "%" is no longer a wildcard.
    ASSERT_EQ(
        SQLSetStmtAttr(stmt_, SQL_ATTR_METADATA_ID, reinterpret_cast<SQLPOINTER>(SQL_TRUE), 0),
        SQL_SUCCESS);
    ASSERT_EQ(SQLColumns(stmt_, nullptr, 0, nullptr, 0, Text("ORD%"), SQL_NTS, nullptr, 0),
              SQL_SUCCESS)
        << States(SQL_HANDLE_STMT, stmt_);
    ASSERT_EQ(
        SQLSetStmtAttr(stmt_, SQL_ATTR_METADATA_ID, reinterpret_cast<SQLPOINTER>(SQL_FALSE), 0),
        SQL_SUCCESS);
    // Written straight into the environment's record, because ODBC lets an application set the
    // version only before it allocates a connection. The next call must pick up the change, so the
    // driver cannot rely on a version noted earlier.
    static_cast<ks::driver::DRVSTMTDATA*>(stmt_)->connection->environment->odbc_version =
        SQL_OV_ODBC2;
    ASSERT_EQ(SQLColumns(stmt_, nullptr, 0, nullptr, 0, Text("ORD%"), SQL_NTS, nullptr, 0),
              SQL_SUCCESS)
        << States(SQL_HANDLE_STMT, stmt_);
    EXPECT_TRUE(fake_->Finished());
}

// SQL_ATTR_MAX_ROWS cuts no catalog result: its statement goes without
// "MaxRows", until the application's next execution.
TEST_F(CatalogEntryTest, MaxRowsDoesNotCutACatalogResult) {
    // A statement before the connect, so that the script can name its cursor.
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt_), SQL_SUCCESS);
    SQLCHAR cursor[32] = {};
    // No name has been set, so the driver supplies one. It has to be known here because the
    // expected attribute text contains it.
    ASSERT_EQ(SQLGetCursorName(stmt_, cursor, sizeof cursor, nullptr), SQL_SUCCESS);
    // What both statements share. The two expected attribute texts differ only in the
    // ";MaxRows=10" added for the query.
    const std::string common =
        "FileType=Undefined;IsolationLevel=ReadCommitted;Autocommit=On;Timeout=0;CursorName=" +
        std::string(reinterpret_cast<char*>(cursor));
    fake::PrepareStep catalog = Runs(text::TypeInfoText(kDefault, SQL_ALL_TYPES));
    catalog.attributes = common;
    fake::PrepareStep query = Runs("SELECT 1");
    query.attributes = common + ";MaxRows=10";
    Start({catalog, query});
    // Set once, before both statements. The catalog call has to leave it out without losing it,
    // since the query that follows must still carry the 10.
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(10), 0),
              SQL_SUCCESS);
    ASSERT_EQ(SQLGetTypeInfo(stmt_, SQL_ALL_TYPES), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    ASSERT_EQ(SQLExecDirect(stmt_, Text("SELECT 1"), SQL_NTS), SQL_SUCCESS)
        << States(SQL_HANDLE_STMT, stmt_);
    EXPECT_TRUE(fake_->Finished());
}

// A data dictionary of the "Version5" layout names the schema TABLE_SCHEMA:
// when the engine finds no TABLE_OWNER, the text for that layout runs.
TEST_F(CatalogEntryTest, TheSchemaLayoutIsTriedWhenAColumnIsMissing) {
    const text::CatalogContext schema{.layout = text::Layout::kSchema};
    const std::string owner_text = text::TablesText(kDefault, {}, "S", "%", {});
    const std::string schema_text = text::TablesText(schema, {}, "S", "%", {});
    // State 42S22, column not found, is the failure that leads to a second attempt; the step after
    // it answers the text for the other layout.
    Start({Fails(owner_text, "42S22", "Column not found TABLE_OWNER"), Runs(schema_text)});
    ASSERT_EQ(SQLTables(stmt_, nullptr, 0, Text("S"), SQL_NTS, Text("%"), SQL_NTS, nullptr, 0),
              SQL_SUCCESS)
        << States(SQL_HANDLE_STMT, stmt_);
    EXPECT_EQ(State(), ks::driver::StatementState::kExecuted);
    // Both attempts appear, the owner layout first, although the application made a single call
    // and saw only success.
    EXPECT_EQ(Prepared(), (std::vector<std::string>{owner_text, schema_text}));
    EXPECT_TRUE(fake_->Finished());
}

// When both fail, the application sees why the first did; any other
// failure is final.
TEST_F(CatalogEntryTest, FailuresReachTheApplication) {
    const text::CatalogContext schema{.layout = text::Layout::kSchema};
    const std::string owner_text = text::PrimaryKeysText(kDefault, {}, "T");
    const std::string schema_text = text::PrimaryKeysText(schema, {}, "T");
    const std::string statistics = text::StatisticsText(kDefault, {}, "T", SQL_INDEX_ALL);
    // The first two steps belong to SQLPrimaryKeys, one per layout. The third is for
    // SQLStatistics, whose 42S02 must not lead to a second attempt, so no fourth step exists.
    Start({Fails(owner_text, "42S22", "Column not found PRIMARY_KEY"),
           Fails(schema_text, "42S22", "Column not found TABLE_SCHEMA"),
           Fails(statistics, "42S02", "Table not found SYSINDEXES")});
    ASSERT_EQ(SQLPrimaryKeys(stmt_, nullptr, 0, nullptr, 0, Text("T"), SQL_NTS), SQL_ERROR);
    auto records = Diagnostics(SQL_HANDLE_STMT, stmt_);
    // One record: the second attempt's failure must be neither added to the first nor put in its
    // place.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, "42S22");
    // Looks for the message within the text, so anything the driver puts around it does not
    // matter.
    EXPECT_NE(records[0].text.find("Column not found PRIMARY_KEY"), std::string::npos);
    EXPECT_EQ(State(), ks::driver::StatementState::kAllocated);
    ASSERT_EQ(
        SQLStatistics(stmt_, nullptr, 0, nullptr, 0, Text("T"), SQL_NTS, SQL_INDEX_ALL, SQL_QUICK),
        SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "42S02");
    // The statistics text is the one built from kDefault, so two failed attempts must not move
    // later calls to the schema layout.
    EXPECT_EQ(Prepared(), (std::vector<std::string>{owner_text, schema_text, statistics}));
    EXPECT_TRUE(fake_->Finished());
}

TEST_F(CatalogEntryTest, AnUnknownHandleIsRefused) {
    Start({});
    EXPECT_EQ(SQLTables(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0),
              SQL_INVALID_HANDLE);
    // A live handle, but of a connection. The driver has to check what kind of handle it was
    // given, not merely that it is not null.
    EXPECT_EQ(SQLGetTypeInfo(dbc_, SQL_ALL_TYPES), SQL_INVALID_HANDLE);
}

}  // namespace
