// Statements of an in-process location: a CREATE, INSERT and SELECT round
// trip on each local file type, parameters, results, fetching past the end
// and scrolling back, and the next result of a request of two statements.
#include <limits>

#include "tests/inprocstatement/inprocstatement_fixture.h"

namespace ks::brisant::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Runs SQL on one small table T, with the same tests repeated for each file kind that a suite
// lists and skipped where KindAvailable says no. A fixture or the test opens a fresh catalog and
// creates T; statements then go through the catalog's helpers or straight through the BN calls on
// a Stmt handle. Checks compare rows, written as column values joined by "|", and the message
// queue, whose drained list ends in a "code" entry. All calls of a test share that one queue, so
// it is drained right after the call whose messages are compared.
constexpr const char* kCreate = "CREATE TABLE T (ID CHAR(6), QTY INTEGER, PRIMARY KEY (ID))";

class RoundTrip : public ::testing::TestWithParam<FileKind> {
  protected:
    void SetUp() override {
        if (!ks::test::KindAvailable(GetParam())) {
            GTEST_SKIP() << "no Micro Focus files here";
        }
    }
};

TEST_P(RoundTrip, RowsWrittenByParametersComeBackWhole) {
    EngineCatalog db(GetParam());
    ASSERT_NE(db.Open(), nullptr);
    db.CreateTable(kCreate);
    // "ALPHA1" fills CHAR(6) exactly and "b" leaves five places empty, so both a full and a short
    // key make the round trip.
    std::string full = "ALPHA1", short_key = "b";
    {
        // The inner scope ends this statement before the later ones run. Its QTY is the smallest
        // 32-bit integer and the next INSERT takes the largest, so a lost sign or a narrower field
        // would show in the SELECT.
        Stmt insert = db.Run("INSERT INTO T VALUES (?, ?)",
                             {Char(full), Integer(std::numeric_limits<std::int32_t>::min())});
        // The exact match on "code 0" also proves that no message came with the success.
        EXPECT_THAT(Drain(db.queue()), ElementsAre("code 0"));
        EXPECT_EQ(BNRowCountS(db.queue(), insert.get()), 1);
        EXPECT_EQ(BNNumResultColsS(db.queue(), insert.get()), 0);
    }
    db.Do("INSERT INTO T VALUES (?, ?)",
          {Char(short_key), Integer(std::numeric_limits<std::int32_t>::max())});
    // Uses literals and a column list, where the two rows before it used parameters and the
    // table's own column order.
    db.Do("INSERT INTO T (ID, QTY) VALUES ('zzzzzz', 0)");

    Stmt select(db.queue(), BNPrepareS(db.queue(), db.location(),
                                       "SELECT ID, QTY FROM T ORDER BY ID   ", DBC_NTS, "", 0));
    ASSERT_NE(select.get(), nullptr) << ::testing::PrintToString(Drain(db.queue()));
    // Prepared, not executed: the statement's own columns.
    EXPECT_EQ(BNNumResultColsS(db.queue(), select.get()), 2);
    // Columns are numbered from 1, so 2 is QTY. The description must be there before any
    // execution.
    const BNCOLUMN_S* prepared = BNDescribeColS(db.queue(), select.get(), 2);
    ASSERT_NE(prepared, nullptr);
    EXPECT_STREQ(prepared->name, "QTY");
    ASSERT_EQ(BNExecuteS(db.queue(), select.get()), DBC_SUCCESS)
        << ::testing::PrintToString(Drain(db.queue()));
    EXPECT_EQ(BNNumResultColsS(db.queue(), select.get()), 2);
    const BNCOLUMN_S* key = BNDescribeColS(db.queue(), select.get(), 1);
    ASSERT_NE(key, nullptr);
    EXPECT_STREQ(key->name, "ID");
    // The positions on either side of the valid range 1 to 2 give a null description.
    EXPECT_EQ(BNDescribeColS(db.queue(), select.get(), 3), nullptr);
    EXPECT_EQ(BNDescribeColS(db.queue(), select.get(), 0), nullptr);
    // The short key comes back as "b", without the blanks that would fill up CHAR(6).
    EXPECT_THAT(db.Rows(select.get()),
                ElementsAre("ALPHA1|-2147483648", "b|2147483647", "zzzzzz|0"));
}

INSTANTIATE_TEST_SUITE_P(FileTypes, RoundTrip,
                         ::testing::Values(FileKind{"Temp", 11}, FileKind{"MicroFocus", 1}),
                         [](const auto& param_info) {
                             // The label becomes the end of the test's name, where gtest takes
                             // only letters, digits and underscores; a new label must keep to
                             // these.
                             return std::string(param_info.param.label);
                         });

// A number has no NULL in its field: a column of one declared nullable is
// described without NULLs, and takes its field's empty value, 0. Left out
// of an INSERT it says nothing; an explicit NULL (a literal, a parameter,
// an UPDATE) is stored as 0 with the warning 01000 naming the column, once
// a statement. A text left empty stays NULL, and NOT NULL still refuses.
class NullValues : public ::testing::TestWithParam<FileKind> {
  protected:
    // A skip or a failed ASSERT here keeps gtest from running the test body, so the tests can rely
    // on an open catalog and an existing T.
    void SetUp() override {
        if (!ks::test::KindAvailable(GetParam())) {
            GTEST_SKIP() << "no Micro Focus files here";
        }
        ASSERT_NE(db.Open(), nullptr);
        // QTY and AMT are numbers that do not forbid NULL, NOTE is a text that may be NULL, and NN
        // is a number that refuses it, so one row can show every rule at once.
        db.CreateTable(
            "CREATE TABLE T (ID CHAR(6), QTY INTEGER, AMT DECIMAL(9,2), NOTE VARCHAR(10), "
            "NN SMALLINT NOT NULL, PRIMARY KEY (ID))");
    }
    DBCHANDLE queue() const { return db.queue(); }
    // The catalog is built with the fixture, before SetUp asks whether the kind is available; it
    // is opened only after that check.
    EngineCatalog db{GetParam()};
};

// The text as Drain gives it: the state, a blank, then the message ending in the column's name.
constexpr const char* kQtyWarning =
    "01000 NULL stored as the empty value of a column that holds no NULL: QTY";
constexpr const char* kAmtWarning =
    "01000 NULL stored as the empty value of a column that holds no NULL: AMT";

// The braces zero all other fields, so nothing but the type marks the value as NULL.
DBCVALUE Null() {
    DBCVALUE v{};
    v.type = DBC_VALUE_NULL;
    return v;
}

TEST_P(NullValues, ANumberWithoutNullsTakesItsEmptyValueAndSaysSo) {
    db.Run("INSERT INTO T (ID, NN) VALUES ('x', 1)");
    EXPECT_THAT(Drain(queue()), ElementsAre("code 0"));
    // Code 1 is success with warnings. QTY and AMT warn and NOTE does not, as a text can hold
    // NULL; the order of the two warnings is left open.
    db.Run("INSERT INTO T VALUES ('y', NULL, NULL, NULL, 2)");
    EXPECT_THAT(Drain(queue()), UnorderedElementsAre(kQtyWarning, kAmtWarning, "code 1"));
    std::string z = "z";
    db.Run("INSERT INTO T VALUES (?, ?, ?, ?, ?)", {Char(z), Null(), Null(), Null(), Integer(3)});
    EXPECT_THAT(Drain(queue()), UnorderedElementsAre(kQtyWarning, kAmtWarning, "code 1"));
    // QTY is NULL here too, but the refusal for NN is the single message: a refused row gives no
    // warning. The row 'w' must then be missing from the SELECT below.
    db.Run("INSERT INTO T VALUES ('w', NULL, 1, 'n', NULL)");
    EXPECT_THAT(Drain(queue()),
                ElementsAre("23000 NULL in a column declared NOT NULL: NN", "code -1"));

    // x left its numbers out, y gave literal NULLs and z gave NULL parameters, yet all three read
    // back alike.
    EXPECT_THAT(db.Select("SELECT ID, QTY, AMT, NOTE, NN FROM T ORDER BY ID"),
                ElementsAre("x|0|0|NULL|1", "y|0|0|NULL|2", "z|0|0|NULL|3"));
    // The stored 0 is an ordinary value, so IS NULL finds no row by it.
    EXPECT_THAT(db.Select("SELECT ID FROM T WHERE QTY IS NULL OR AMT IS NULL"), ElementsAre());
    EXPECT_THAT(db.Select("SELECT ID FROM T WHERE NOTE IS NULL ORDER BY ID"),
                ElementsAre("x", "y", "z"));

    // Three rows take the NULL: one warning.
    db.Run("UPDATE T SET QTY = NULL, NOTE = NULL WHERE ID >= 'x'");
    // x, y and z all match the condition, and NOTE takes its NULL silently.
    EXPECT_THAT(Drain(queue()), ElementsAre(kQtyWarning, "code 1"));
    EXPECT_EQ(db.Select("SELECT COUNT(*) FROM T WHERE QTY = 0").front(), "3");
}

TEST_P(NullValues, TheDescriptionsSayWhichColumnsHoldNull) {
    Stmt select(queue(), BNPrepareS(queue(), db.location(),
                                    "SELECT ID, QTY, AMT, NOTE, NN FROM T", DBC_NTS, "", 0));
    ASSERT_NE(select.get(), nullptr) << ::testing::PrintToString(Drain(queue()));
    std::vector<int> nullable;
    for (int i = 1; i <= 5; ++i) {
        const BNCOLUMN_S* column = BNDescribeColS(queue(), select.get(), i);
        ASSERT_NE(column, nullptr);
        nullable.push_back(column->type.nullable);
    }
    // In select order: ID and NOTE are texts and report 1, even though ID is the primary key. QTY
    // and AMT report 0 without being declared NOT NULL, and NN reports 0 as declared.
    EXPECT_THAT(nullable, ElementsAre(1, 0, 0, 1, 0));

    Stmt insert(queue(), BNPrepareS(queue(), db.location(), "INSERT INTO T VALUES (?, ?, ?, ?, ?)",
                                    DBC_NTS, "", 0));
    ASSERT_NE(insert.get(), nullptr);
    // A parameter takes its nullability from the column it fills: the second goes to QTY, the
    // fourth to NOTE.
    EXPECT_EQ(BNGetParamS(queue(), insert.get(), 2)->nullable, 0);
    EXPECT_EQ(BNGetParamS(queue(), insert.get(), 4)->nullable, 1);
}

INSTANTIATE_TEST_SUITE_P(FileTypes, NullValues,
                         ::testing::Values(FileKind{"Temp", 11}, FileKind{"DISAM", 8},
                                           FileKind{"MicroFocus", 1}),
                         [](const auto& param_info) {
                             return std::string(param_info.param.label);
                         });

class Statements : public ::testing::TestWithParam<FileKind> {
  protected:
    // Leaves the rows a, b and c, each with QTY 1. The row lists and counts expected in the tests
    // below build on exactly these three.
    void SetUp() override {
        if (!ks::test::KindAvailable(GetParam())) {
            GTEST_SKIP() << "no Micro Focus files here";
        }
        ASSERT_NE(db.Open(), nullptr);
        db.CreateTable(kCreate);
        for (const char* key : {"a", "b", "c"}) {
            db.Do(std::string("INSERT INTO T (ID, QTY) VALUES ('") + key + "', 1)");
        }
    }
    DBCHANDLE queue() const { return db.queue(); }
    EngineCatalog db{GetParam()};
};

TEST_P(Statements, AValueTooLongForItsColumnIsRefusedNotCut) {
    // Seven characters for a CHAR(6) column: the statement must end in a negative code.
    Stmt insert = db.Run("INSERT INTO T (ID) VALUES ('SEVEN77')");
    EXPECT_LT(DBCGetMsgCodeS(queue()), 0);
    Drain(queue());
    EXPECT_THAT(db.Select("SELECT ID FROM T WHERE ID > 'c'"), ElementsAre());
}

TEST_P(Statements, AMissingParameterValueStopsTheExecution) {
    Stmt insert(queue(),
                BNPrepareS(queue(), db.location(), "INSERT INTO T VALUES (?, ?)", DBC_NTS, "", 0));
    ASSERT_NE(insert.get(), nullptr);
    ASSERT_EQ(BNNumParamsS(queue(), insert.get()), 2);
    const BNPARAM_S* second = BNGetParamS(queue(), insert.get(), 2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->sqltype, 4);  // INTEGER
    // Parameters are numbered from 1 like columns, so both 3 and 0 lie outside this statement's
    // two.
    EXPECT_EQ(BNGetParamS(queue(), insert.get(), 3), nullptr);
    EXPECT_EQ(BNGetParamS(queue(), insert.get(), 0), nullptr);

    // Only parameter 2 has a value: a gap.
    DBCVALUE two = Integer(2);
    // The array is indexed by parameter number, so element 0 is unused. Element 1 is null, which
    // leaves the first parameter without a value.
    PDBCVALUE gap[] = {nullptr, nullptr, &two};
    // Storing accepts the gap; only the execution reports it.
    EXPECT_EQ(BNPutParamsS(queue(), insert.get(), 2, gap), DBC_SUCCESS);
    EXPECT_EQ(BNExecuteS(queue(), insert.get()), DBC_ERROR);
    EXPECT_THAT(Drain(queue()),
                ElementsAre("07002 Missing value assignment for a dynamic parameter", "code -1"));

    // A count beyond the statement's parameters stores only its own.
    std::string key = "d";
    DBCVALUE one = Char(key), three = Integer(3);
    PDBCVALUE more[] = {nullptr, &one, &two, &three};
    // The third value has no parameter to go to and is ignored, so the row becomes d with 2.
    EXPECT_EQ(BNPutParamsS(queue(), insert.get(), 3, more), DBC_SUCCESS);
    EXPECT_EQ(BNExecuteS(queue(), insert.get()), DBC_SUCCESS)
        << ::testing::PrintToString(Drain(queue()));
    // GnuCOBOL's indexed files show a write to another open of the file once
    // the writing open is closed.
    insert.Free();
    EXPECT_THAT(db.Select("SELECT ID, QTY FROM T WHERE ID = 'd'"), ElementsAre("d|2"));
}

TEST_P(Statements, FetchingPastTheEndKeepsTheCursorForScrolling) {
    Stmt select(queue(), BNPrepareS(queue(), db.location(), "SELECT ID FROM T ORDER BY ID", DBC_NTS,
                                    "Scrollable=Yes", DBC_NTS));
    ASSERT_NE(select.get(), nullptr) << ::testing::PrintToString(Drain(queue()));
    // The statement is prepared but not executed, so there is no cursor yet and both the fetch and
    // the positioning must fail.
    EXPECT_EQ(BNFetchS(queue(), select.get()), nullptr);
    EXPECT_THAT(Drain(queue()), ElementsAre("24000 No open cursor to fetch from", "code -1"));
    EXPECT_EQ(BNSetCursorPositionS(queue(), select.get(), 1), DBC_ERROR);
    // Empties the queue, so that the positioning error cannot turn up in a later comparison.
    Drain(queue());

    ASSERT_EQ(BNExecuteS(queue(), select.get()), DBC_SUCCESS);
    EXPECT_THAT(db.Rows(select.get()), ElementsAre("a", "b", "c"));
    // Rows has already read to the end. Another fetch reports no data, code 100, rather than an
    // error about the cursor.
    EXPECT_EQ(BNFetchS(queue(), select.get()), nullptr);
    EXPECT_THAT(Drain(queue()), ElementsAre("code 100"));
    // The position stays on the last row, 3, and does not move on to 4.
    EXPECT_EQ(BNGetCursorPositionS(queue(), select.get()), 3);

    ASSERT_EQ(BNSetCursorPositionS(queue(), select.get(), 1), DBC_SUCCESS)
        << ::testing::PrintToString(Drain(queue()));
    // A position names the row already passed: after 1 the next fetch gives row 2, "b". Position 0
    // lies before the first row, so all three come again.
    EXPECT_THAT(db.Rows(select.get()), ElementsAre("b", "c"));
    ASSERT_EQ(BNSetCursorPositionS(queue(), select.get(), 0), DBC_SUCCESS);
    EXPECT_THAT(db.Rows(select.get()), ElementsAre("a", "b", "c"));

    // A closed result has no cursor.
    EXPECT_EQ(BNCloseResultS(queue(), select.get()), DBC_SUCCESS);
    EXPECT_EQ(BNGetCursorPositionS(queue(), select.get()), 0);
    EXPECT_EQ(BNFetchS(queue(), select.get()), nullptr);
    // The same error as before the first execution: closing the result takes the cursor away, but
    // the handle can still be used.
    EXPECT_THAT(Drain(queue()), ElementsAre("24000 No open cursor to fetch from", "code -1"));
}

TEST_P(Statements, EachStatementOfARequestGivesTheNextResult) {
    Stmt request =
        db.Run("INSERT INTO T VALUES ('d', 2); SELECT ID, QTY FROM T WHERE ID > 'a' ORDER BY ID");
    ASSERT_NE(request.get(), nullptr);
    EXPECT_THAT(Drain(queue()), ElementsAre("code 0"));
    // Right after the run the INSERT's result is the current one: one row counted, no columns to
    // describe.
    EXPECT_EQ(BNRowCountS(queue(), request.get()), 1);
    EXPECT_EQ(BNNumResultColsS(queue(), request.get()), 0);
    EXPECT_EQ(BNDescribeColS(queue(), request.get(), 1), nullptr);

    EXPECT_EQ(BNNextResultS(queue(), request.get()), DBC_SUCCESS);
    EXPECT_EQ(BNNumResultColsS(queue(), request.get()), 2);
    // The SELECT sees the row that the INSERT of the same request wrote, d with 2, while its
    // condition leaves out a.
    EXPECT_THAT(db.Rows(request.get()), ElementsAre("b|1", "c|1", "d|2"));

    // Moving past the last result leaves the request with no current one, so its column count
    // falls back to 0.
    EXPECT_EQ(BNNextResultS(queue(), request.get()), DBC_NO_DATA);
    EXPECT_EQ(BNNumResultColsS(queue(), request.get()), 0);
    Drain(queue());
    // Without a current result there is nothing further.
    EXPECT_EQ(BNNextResultS(queue(), request.get()), DBC_NO_DATA);
    EXPECT_EQ(BNRowCountS(queue(), request.get()), 0);
}

TEST_P(Statements, ExecutingAgainStartsANewResult) {
    Stmt select(queue(), BNPrepareS(queue(), db.location(), "SELECT ID FROM T WHERE ID <> ?",
                                    DBC_NTS, "", 0));
    ASSERT_NE(select.get(), nullptr);
    std::string key = "a";
    DBCVALUE value = Char(key);
    PDBCVALUE values[] = {nullptr, &value};
    BNPutParamsS(queue(), select.get(), 1, values);
    ASSERT_EQ(BNExecuteS(queue(), select.get()), DBC_SUCCESS);
    // Fetches just the first row, so the cursor still stands inside the old result when the
    // statement is executed again.
    ASSERT_NE(BNFetchS(queue(), select.get()), nullptr);
    key = "c";
    // BNPutParamsS is not called again: the statement holds a pointer to this variable, so the
    // next execution reads the new value. With "a" the rows were b and c, with "c" they are a and
    // b. The variable must therefore outlive the executions.
    value = Char(key);
    ASSERT_EQ(BNExecuteS(queue(), select.get()), DBC_SUCCESS);
    EXPECT_THAT(db.Rows(select.get()), ElementsAre("a", "b"));
}

INSTANTIATE_TEST_SUITE_P(FileTypes, Statements,
                         ::testing::Values(FileKind{"Temp", 11}, FileKind{"MicroFocus", 1}),
                         [](const auto& param_info) {
                             return std::string(param_info.param.label);
                         });

}  // namespace
}  // namespace ks::brisant::testing
