// The client's statement operations played against the fake data source:
// describe, execute, fetch to the end, scroll, next result, parameters and
// the errors that come back through the queue.
#include <climits>
#include <cstring>
#include <limits>

#include "tests/brisant/brisant_fixture.h"

namespace ks::brisant::testing {
namespace {

using fake::Cell;

// The fixture's TearDown also fails a test that leaves a scripted step unused, so a script must
// hold exactly the calls its test makes.
class StatementTest : public ClientTest {};

// Walks one SELECT through its whole life. The column description comes from the prepare step, so
// it can be read before anything is executed.
TEST_F(StatementTest, DescribesExecutesAndFetchesToTheEnd) {
    fake::Script script;
    fake::PrepareStep select{.sql = "SELECT NAME FROM T"};
    // Only the column description is wanted here; the rows come with the execution.
    select.columns = NamesResult({}).columns;
    select.columns[0].table = "T";
    select.executions.push_back({.results = {NamesResult({"ann", "bob", "cy"})}});
    script.prepares.push_back(select);
    Play(script);

    DBCHANDLE statement = Prepare("SELECT NAME FROM T");
    EXPECT_EQ(BNNumResultColsS(queue(), statement), 1);
    const BNCOLUMN_S* column = BNDescribeColS(queue(), statement, 1);
    ASSERT_NE(column, nullptr);
    EXPECT_STREQ(column->name, "NAME");
    EXPECT_STREQ(column->label, "NAME");
    EXPECT_STREQ(column->table, "T");
    EXPECT_EQ(column->type.sqltype, DBC_SQL_VARCHAR);
    EXPECT_EQ(column->type.length, 30);
    // Columns count from 1, so 0 and 2 both lie outside this one-column result. They give null
    // without queuing an error, or the execute that follows would be refused.
    EXPECT_EQ(BNDescribeColS(queue(), statement, 2), nullptr);
    EXPECT_EQ(BNDescribeColS(queue(), statement, 0), nullptr);

    EXPECT_EQ(BNExecuteS(queue(), statement), DBC_SUCCESS);
    EXPECT_EQ(BNDescribeColS(queue(), statement, 2), nullptr);
    // FetchNames stops at the first null row, which leaves DBC_NO_DATA in the queue. The position
    // is then 3, the number of the last row delivered.
    EXPECT_EQ(FetchNames(statement), (std::vector<std::string>{"ann", "bob", "cy"}));
    EXPECT_EQ(DBCGetMsgCodeS(queue()), DBC_NO_DATA);
    EXPECT_EQ(BNGetCursorPositionS(queue(), statement), 3);
    DBCFreeMsgsS(queue());
    // Past the end the result stays open for scrolling.
    EXPECT_EQ(BNSetCursorPositionS(queue(), statement, 1), DBC_SUCCESS);
    EXPECT_EQ(FetchNames(statement), (std::vector<std::string>{"bob", "cy"}));
    DBCFreeMsgsS(queue());
    EXPECT_EQ(BNFreeStatementHandleS(queue(), statement), DBC_SUCCESS);
    // Fetching, describing and asking for the position are not among the recorded operations.
    // Freeing the statement needs no closing of the result first.
    EXPECT_EQ(Operations(), (std::vector<std::string>{"Connect", "Prepare", "Execute",
                                                      "SetCursorPosition", "FreeStatement"}));
}

// Pins down where each requested position leads in a result of three rows, and what the next fetch
// then gives.
TEST_F(StatementTest, ScrollsLikeTheEngine) {
    struct Case {
        std::int32_t position;
        DBCRETURN code;
        std::int32_t now;  // the position afterwards
        const char* next;  // what the next fetch delivers, null: nothing
    };
    // Zero stands before the first row, and -1 goes to the end, position 3. Asking for 5 gives
    // DBC_NO_DATA and also stops at the end. Asking for -2 gives DBC_NO_DATA too but leaves the
    // position at 1, where the loop had put it.
    const Case cases[] = {
        {0, DBC_SUCCESS, 0, "r1"},     {2, DBC_SUCCESS, 2, "r3"},    {3, DBC_SUCCESS, 3, nullptr},
        {-1, DBC_SUCCESS, 3, nullptr}, {5, DBC_NO_DATA, 3, nullptr}, {-2, DBC_NO_DATA, 1, "r2"},
    };
    fake::Script script;
    fake::PrepareStep select{.sql = "SELECT R FROM T"};
    select.executions.push_back({.results = {NamesResult({"r1", "r2", "r3"})}});
    script.prepares.push_back(select);
    Play(script);
    DBCHANDLE statement = Prepare("SELECT R FROM T");
    ASSERT_EQ(BNExecuteS(queue(), statement), DBC_SUCCESS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // Every case starts from position 1, so the cases do not depend on each other and an
        // unmoved cursor can be told from one at either end.
        ASSERT_EQ(BNSetCursorPositionS(queue(), statement, 1), DBC_SUCCESS);
        EXPECT_EQ(BNSetCursorPositionS(queue(), statement, c.position), c.code);
        // Removes the DBC_NO_DATA of a refused position, so that the code checked after the fetch
        // is the fetch's own.
        DBCFreeMsgsS(queue());
        EXPECT_EQ(BNGetCursorPositionS(queue(), statement), c.now);
        const BNRESULTROW_S* row = BNFetchS(queue(), statement);
        // CharOf gives nullopt for a null row, so one comparison covers both a delivered row and
        // the end.
        EXPECT_EQ(CharOf(row, 1),
                  c.next == nullptr ? std::nullopt : std::optional<std::string>(c.next));
        EXPECT_EQ(DBCGetMsgCodeS(queue()), c.next == nullptr ? DBC_NO_DATA : DBC_SUCCESS);
        DBCFreeMsgsS(queue());
    }
    BNFreeStatementHandleS(queue(), statement);
}

// One statement gives two results: an update count without columns, then a table. Each call must
// describe the current result, not the first one.
TEST_F(StatementTest, NextResultWalksTheResultsAndThenGivesNoData) {
    fake::Script script;
    fake::PrepareStep batch{.sql = "UPDATE T SET A = 1; SELECT NAME FROM T"};
    fake::ResultSet count;
    count.row_count = 7;
    batch.executions.push_back({.results = {count, NamesResult({"x"})}});
    script.prepares.push_back(batch);
    Play(script);
    DBCHANDLE statement = Prepare("UPDATE T SET A = 1; SELECT NAME FROM T");
    ASSERT_EQ(BNExecuteS(queue(), statement), DBC_SUCCESS);
    EXPECT_EQ(BNRowCountS(queue(), statement), 7);
    EXPECT_EQ(BNNumResultColsS(queue(), statement), 0);
    // A result without columns has no cursor, so fetching is an error and not merely the end of
    // the data.
    EXPECT_EQ(BNFetchS(queue(), statement), nullptr);
    // The drain is needed as well as the check: with an error still queued, BNNextResultS would
    // return DBC_ERROR.
    EXPECT_EQ(Drain(queue()), (std::vector<std::string>{"24000 No open cursor to fetch from"}));

    EXPECT_EQ(BNNextResultS(queue(), statement), DBC_SUCCESS);
    EXPECT_EQ(BNNumResultColsS(queue(), statement), 1);
    // NamesResult sets no row_count, so this is the number of rows in the table, known before any
    // is fetched.
    EXPECT_EQ(BNRowCountS(queue(), statement), 1);
    EXPECT_EQ(FetchNames(statement), std::vector<std::string>{"x"});
    DBCFreeMsgsS(queue());
    // Past the last result there is nothing left to count, so the row count falls back to 0.
    EXPECT_EQ(BNNextResultS(queue(), statement), DBC_NO_DATA);
    EXPECT_EQ(BNRowCountS(queue(), statement), 0);
    BNFreeStatementHandleS(queue(), statement);
}

// The first execute lacks a value and must fail inside the client; the second is complete and uses
// the only scripted execution.
TEST_F(StatementTest, AMissingParameterGives07002BeforeTheDataSourceIsReached) {
    fake::Script script;
    fake::PrepareStep insert{.sql = "INSERT INTO T VALUES (?, ?)"};
    insert.params = {{DBC_SQL_INTEGER, 4, 10, 0, 1}, {DBC_SQL_CHAR, 5, 5, 0, 0}};
    insert.executions.push_back(
        {.params = std::vector<Cell>{Cell::Integer(INT32_MIN), Cell::Char("abc")},
         .results = {fake::ResultSet{.row_count = 1}}});
    script.prepares.push_back(insert);
    Play(script);
    DBCHANDLE statement = Prepare("INSERT INTO T VALUES (?, ?)");
    EXPECT_EQ(BNNumParamsS(queue(), statement), 2);
    ASSERT_NE(BNGetParamS(queue(), statement, 2), nullptr);
    EXPECT_EQ(BNGetParamS(queue(), statement, 2)->sqltype, DBC_SQL_CHAR);
    // Parameters count from 1 like columns, so 3 is outside a statement with two.
    EXPECT_EQ(BNGetParamS(queue(), statement, 3), nullptr);

    Cell first = Cell::Integer(INT32_MIN);
    Cell second = Cell::Char("abc");
    Cell ignored = Cell::Char("element 0 is not used");
    DBCVALUE values[3] = {ignored.value(), first.value(), second.value()};
    // The array is one longer than the count passed, because element 0 is skipped and parameter n
    // is at index n. The null at index 2 leaves the second parameter without a value.
    PDBCVALUE pointers[3] = {&values[0], &values[1], nullptr};
    // Putting a null pointer is accepted. The missing value is reported only when the statement is
    // executed.
    EXPECT_EQ(BNPutParamsS(queue(), statement, 2, pointers), DBC_SUCCESS);
    EXPECT_EQ(BNExecuteS(queue(), statement), DBC_ERROR);
    EXPECT_EQ(Drain(queue()),
              (std::vector<std::string>{"07002 Missing value assignment for a dynamic parameter"}));

    pointers[2] = &values[2];
    EXPECT_EQ(BNPutParamsS(queue(), statement, 2, pointers), DBC_SUCCESS);
    EXPECT_EQ(BNExecuteS(queue(), statement), DBC_SUCCESS);
    EXPECT_EQ(BNRowCountS(queue(), statement), 1);
    // A single set of values is recorded, which shows that the failed execute never arrived. The
    // text put in element 0 does not appear in it.
    EXPECT_EQ(fake_->ExecutedParams(), (std::vector<std::vector<Cell>>{{first, second}}));
    BNFreeStatementHandleS(queue(), statement);
}

// Follows errors from each stage: a prepare that fails, an execute that fails and then succeeds,
// and rows that carry a warning or an error. The queue is drained after each, because a queued
// error would stop the next call.
TEST_F(StatementTest, ErrorsAndWarningsOfTheDataSourceArriveThroughTheQueue) {
    fake::Script script;
    script.prepares.push_back(
        {.sql = "SELEC X", .diagnostics = {{"42000", "Syntax error at SELEC"}}});
    fake::PrepareStep select{.sql = "SELECT NAME FROM T"};
    fake::ResultSet result = NamesResult({"ok", "cut", "bad", "after"});
    // The second row carries a warning, so it is still delivered. The third names no severity and
    // counts as an error, so its row is withheld.
    result.rows[1].diagnostics = {{"01004", "Data truncated", 0, DBC_SUCCESS_WITH_INFO}};
    result.rows[2].diagnostics = {{"22003", "Numeric value out of range", 7}};
    select.executions.push_back({.diagnostics = {{"HY000", "Table T is locked"}}});
    select.executions.push_back({.results = {result}});
    script.prepares.push_back(select);
    Play(script);

    EXPECT_EQ(BNPrepareS(queue(), location_, "SELEC X", DBC_NTS, nullptr, 0), nullptr);
    EXPECT_EQ(Drain(queue()), std::vector<std::string>{"42000 Syntax error at SELEC"});
    DBCHANDLE statement = Prepare("SELECT NAME FROM T");
    EXPECT_EQ(BNExecuteS(queue(), statement), DBC_ERROR);
    EXPECT_EQ(Drain(queue()), std::vector<std::string>{"HY000 Table T is locked"});
    // The failed execute opened no result, so fetching gives the same error as a statement without
    // a cursor.
    EXPECT_EQ(BNFetchS(queue(), statement), nullptr);
    EXPECT_EQ(Drain(queue()), (std::vector<std::string>{"24000 No open cursor to fetch from"}));

    EXPECT_EQ(BNExecuteS(queue(), statement), DBC_SUCCESS);
    EXPECT_EQ(CharOf(BNFetchS(queue(), statement), 1), "ok");
    EXPECT_EQ(CharOf(BNFetchS(queue(), statement), 1), "cut");
    EXPECT_EQ(DBCGetMsgCodeS(queue()), DBC_SUCCESS_WITH_INFO);
    EXPECT_EQ(Drain(queue()), std::vector<std::string>{"01004 Data truncated"});
    EXPECT_EQ(BNFetchS(queue(), statement), nullptr);
    EXPECT_EQ(Drain(queue()), std::vector<std::string>{"22003 Numeric value out of range"});
    // The row in error was passed over, not retried: the next fetch delivers the fourth row.
    EXPECT_EQ(CharOf(BNFetchS(queue(), statement), 1), "after");
    BNFreeStatementHandleS(queue(), statement);
}

// Once an error is queued, the calls below return their error or none value, and the data source
// sees none of them.
TEST_F(StatementTest, AQueueHoldingAnErrorReachesNothing) {
    fake::Script script;
    fake::PrepareStep select{.sql = "SELECT NAME FROM T"};
    select.executions.push_back({.results = {NamesResult({"a"})}});
    script.prepares.push_back(select);
    Play(script);
    DBCHANDLE statement = Prepare("SELECT NAME FROM T");
    ASSERT_EQ(BNExecuteS(queue(), statement), DBC_SUCCESS);

    // The statement is executed and its cursor open by now, so the refusals below come from this
    // message alone.
    DBCRegisterMsgS(queue(), "HY000", 0, DBC_ERROR, "earlier");
    EXPECT_EQ(BNPrepareS(queue(), location_, "SELECT NAME FROM T", DBC_NTS, nullptr, 0), nullptr);
    EXPECT_EQ(BNExecuteS(queue(), statement), DBC_ERROR);
    EXPECT_EQ(BNSetStatementAttrsS(queue(), statement, "MaxRows=1", DBC_NTS), DBC_ERROR);
    EXPECT_EQ(BNSetCursorPositionS(queue(), statement, 0), DBC_ERROR);
    EXPECT_EQ(BNRowCountS(queue(), statement), 0);
    EXPECT_EQ(BNGetCursorPositionS(queue(), statement), 0);
    EXPECT_EQ(BNFetchS(queue(), statement), nullptr);
    EXPECT_EQ(BNCloseResultS(queue(), statement), DBC_ERROR);
    EXPECT_EQ(BNNextResultS(queue(), statement), DBC_ERROR);
    // Descriptions are answered without reaching the data source.
    EXPECT_EQ(BNNumResultColsS(queue(), statement), 1);
    EXPECT_EQ(BNFreeStatementHandleS(queue(), statement), DBC_ERROR);
    // Just one record is left: the refused calls add none of their own. Draining also lets the
    // disconnect in TearDown reach the fake, where it would otherwise be refused.
    EXPECT_EQ(Drain(queue()), std::vector<std::string>{"HY000 earlier"});
    EXPECT_EQ(Operations(), (std::vector<std::string>{"Connect", "Prepare", "Execute"}));
}

// Play is not called, so there is no fake and no location, and TearDown has nothing to release or
// check.
TEST_F(StatementTest, NullHandlesGiveTheirNoneResults) {
    EXPECT_EQ(BNFetchS(queue(), nullptr), nullptr);
    // Fetching and asking for the next result treat a null handle as the end of the data and queue
    // DBC_NO_DATA. It is cleared each time, so that the drain at the end shows whether any later
    // call queued something.
    EXPECT_EQ(DBCGetMsgCodeS(queue()), DBC_NO_DATA);
    DBCFreeMsgsS(queue());
    EXPECT_EQ(BNNextResultS(queue(), nullptr), DBC_NO_DATA);
    DBCFreeMsgsS(queue());
    EXPECT_EQ(BNCloseResultS(queue(), nullptr), DBC_SUCCESS);
    EXPECT_EQ(BNExecuteS(queue(), nullptr), DBC_SUCCESS);
    EXPECT_EQ(BNRowCountS(queue(), nullptr), 0);
    EXPECT_EQ(BNNumResultColsS(queue(), nullptr), 0);
    EXPECT_EQ(BNDescribeColS(queue(), nullptr, 1), nullptr);
    EXPECT_EQ(BNNumParamsS(queue(), nullptr), 0);
    EXPECT_EQ(BNGetParamS(queue(), nullptr, 1), nullptr);
    EXPECT_EQ(BNGetCursorPositionS(queue(), nullptr), 0);
    EXPECT_EQ(BNUpdatableResultS(queue(), nullptr), 0);
    EXPECT_EQ(BNPrepareS(queue(), nullptr, "SELECT 1", DBC_NTS, nullptr, 0), nullptr);
    EXPECT_EQ(BNFreeStatementHandleS(queue(), nullptr), DBC_SUCCESS);
    EXPECT_EQ(BNDisconnectS(queue(), nullptr), DBC_SUCCESS);
    EXPECT_EQ(BNNumTableRowsS(queue(), nullptr, nullptr), 0);
    EXPECT_EQ(BNGetTableListS(queue(), nullptr, nullptr, BN_TABLES_ALL), nullptr);
    EXPECT_EQ(BNDestroyEnvironmentS(queue(), nullptr), DBC_SUCCESS);
    EXPECT_EQ(Drain(queue()), std::vector<std::string>());
}

// Sends one row of extreme values through the client and compares each with the cell it was made
// from: the limits of integers and doubles, empty and long text, bytes with zeros, and missing
// values.
TEST_F(StatementTest, ValuesAtTheEdgesOfTheirTypesArriveIntact) {
    const std::string long_text(4000, 'x');
    // The length is given because the data starts with a zero byte, which would otherwise end the
    // string at once.
    const std::string bytes("\0\xff\0", 3);
    const DBCTIMESTAMP stamp{9999, 12, 31, 23, 59, 59, 999999999};
    const Cell cells[] = {
        Cell::Integer(INT32_MIN),
        Cell::Integer(INT32_MAX),
        Cell::Double(std::numeric_limits<double>::max()),
        Cell::Double(-std::numeric_limits<double>::denorm_min()),
        Cell::Char(""),
        Cell::Char(long_text),
        Cell::Binary(bytes),
        Cell::Date(1, 1, 1),
        Cell::Timestamp(stamp),
        Cell::Null(),
        Cell::NoValue(),
    };
    fake::Script script;
    fake::PrepareStep select{.sql = "SELECT * FROM EDGES"};
    fake::ResultSet result;
    fake::Row row;
    for (const Cell& cell : cells) {
        // The names are numbered from 1 to match the column numbers: C1 for the first cell, C11
        // for the last.
        result.columns.push_back({.name = "C" + std::to_string(result.columns.size() + 1)});
        row.cells.push_back(cell);
    }
    result.rows = {row};
    select.executions.push_back({.results = {result}});
    script.prepares.push_back(select);
    Play(script);
    DBCHANDLE statement = Prepare("SELECT * FROM EDGES");
    ASSERT_EQ(BNExecuteS(queue(), statement), DBC_SUCCESS);
    const BNRESULTROW_S* fetched = BNFetchS(queue(), statement);
    ASSERT_NE(fetched, nullptr);
    ASSERT_EQ(fetched->values, static_cast<std::int32_t>(std::size(cells)));
    for (std::size_t i = 0; i < std::size(cells); ++i) {
        SCOPED_TRACE(cells[i].Describe());
        // Column i + 1 holds cell i, as element 0 of the value array is not a column.
        EXPECT_EQ(Cell::Of(fetched->valuearray[i + 1]), cells[i]);
    }
    // The last cell, NoValue, arrives as a null pointer. That differs from Null, the cell before
    // it, which the comparison in the loop tells apart.
    EXPECT_EQ(fetched->valuearray[std::size(cells)], nullptr);
    // Column 7 is the binary cell. Its length and bytes are compared directly, since a string
    // comparison would stop at the first zero byte.
    const DBCVALUE& binary = *fetched->valuearray[7];
    ASSERT_EQ(binary.data.binary.length, 3);
    EXPECT_EQ(std::memcmp(binary.data.binary.data, bytes.data(), 3), 0);
    BNFreeStatementHandleS(queue(), statement);
}

TEST_F(StatementTest, ACallTheScriptDoesNotExpectIsAnErrorAndReported) {
    // Play adds its own connect, so an empty script still gives a location, but any statement is
    // unexpected.
    Play({});
    EXPECT_EQ(BNPrepareS(queue(), location_, "DROP TABLE T", DBC_NTS, nullptr, 0), nullptr);
    EXPECT_EQ(Drain(queue()),
              (std::vector<std::string>{
                  "HY000 Unexpected call of the fake data source: prepare \"DROP TABLE T\""}));
    // The fake keeps the mismatch besides answering with an error, so a test that ignored the
    // failed call would still fail in TearDown.
    EXPECT_EQ(fake_->Mismatches(), std::vector<std::string>{"prepare \"DROP TABLE T\""});
    // TearDown skips its checks when fake_ is null, so the mismatch wanted here does not fail this
    // test.
    fake_.reset();  // checked here, not at the end
}

}  // namespace
}  // namespace ks::brisant::testing
