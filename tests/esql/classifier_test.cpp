// The statement classifier: every statement form, what it keeps, and the
// messages of the forms it refuses.
#include <gtest/gtest.h>

#include "lib/dbc/messages/msgqueue.h"
#include "runtime/esql/classify/classification.h"
#include "runtime/esql/classify/positioned.h"
#include "runtime/esql/process/environment.h"

namespace {

using ks::esql::Classification;
using ks::esql::Classify;
using ks::esql::DescribeChoice;
using ks::esql::StatementKind;

// Feeds tables of statement texts to the classifier and to the finder of positioned statements,
// and compares what comes back field by field. A row of this type holds one accepted text with the
// classification expected for it; refused texts are paired with the message they must leave in the
// queue instead. Each classifier case gets a queue of its own, which is read back only to explain
// or check a refusal. The positioned statements need no queue: their finder returns either a
// target or nothing.
struct ClassifierCase {
    // A null text stands for an absent one.
    ClassifierCase(const char* text_, StatementKind kind_, const char* first_ = nullptr,
                   const char* second_ = nullptr, int count_ = 0,
                   DescribeChoice choice_ = DescribeChoice::kOutput, bool no_name_ = false)
        : text(text_),
          kind(kind_),
          first(first_),
          second(second_),
          count(count_),
          choice(choice_),
          no_name(no_name_) {}

    std::string text;
    StatementKind kind;
    // Null expects no value at all, while "" expects a value that is present but empty: CONNECT TO
    // '   ' loses its blanks and gives "", CONNECT TO ? gives null.
    const char* first;
    // Compared for CONNECT and PREPARE rows only; in other rows it has no effect.
    const char* second;
    // The markers of a USING or INTO list, not those elsewhere: SELECT A, B INTO ?, ? FROM T WHERE
    // C = ? expects 2, and INSERT INTO T VALUES (?) expects 0.
    int count = 0;
    // Checked for every kind, so statements other than DESCRIBE must come back with kOutput.
    DescribeChoice choice = DescribeChoice::kOutput;
    // Tells a bare DISCONNECT from DISCONNECT ?, since both leave the first text absent.
    bool no_name = false;
};

// Keeps null apart from "", and avoids building a std::string from a null pointer, which is
// undefined.
std::optional<std::string> Optional(const char* text) {
    return text == nullptr ? std::nullopt : std::optional<std::string>(text);
}

// Gives the state, a space and the text as one string, or an empty string when the queue yields
// anything but DBC_SUCCESS, so a missing message fails the comparison.
std::string FirstMessage(DBCHANDLE queue) {
    // Five characters of state, such as 42000, and the terminating null.
    KSTCHAR_T state[6] = {};
    KSTCHAR_T text[512] = {};
    if (DBCQueryMsgS(queue, nullptr, state, nullptr, text, sizeof text, nullptr) != DBC_SUCCESS) {
        return {};
    }
    return std::string(state) + " " + text;
}

TEST(Classifier, KeepsWhatEachStatementFormNeeds) {
    // For SELECT ... INTO the first text is the query with its INTO list cut out and doubled
    // quotes left as they are. For kOther it is the leading word in the case it was written,
    // "select" for select a from t, and absent for an empty statement.
    const ClassifierCase cases[] = {
        {"commit work", StatementKind::kCommit, nullptr, nullptr},
        {"COMMIT", StatementKind::kCommit, nullptr, nullptr},
        {"ROLLBACK WORK", StatementKind::kRollback, nullptr, nullptr},
        {"CONNECT TO 'DSN=X' AS C1", StatementKind::kConnect, "DSN=X", "C1"},
        {"CONNECT TO ? AS ?", StatementKind::kConnect, nullptr, nullptr},
        {"CONNECT 'DSN=X' C1", StatementKind::kConnect, "DSN=X", "C1"},
        {"CONNECT TO 'DSN=X  ' AS \"Mixed Name \"", StatementKind::kConnect, "DSN=X", "Mixed Name"},
        {"CONNECT TO '   ' AS C1", StatementKind::kConnect, "", "C1"},
        {"DISCONNECT", StatementKind::kDisconnect, nullptr, nullptr, 0, DescribeChoice::kOutput,
         true},
        {"DISCONNECT FROM C2", StatementKind::kDisconnect, "C2", nullptr},
        {"DISCONNECT ?", StatementKind::kDisconnect, nullptr, nullptr},
        {"DESCRIBE S1 INTO D1", StatementKind::kDescribe, "S1", nullptr, 0,
         DescribeChoice::kOutput},
        {"DESCRIBE INPUT FOR S1 INTO D1", StatementKind::kDescribe, "S1", nullptr, 0,
         DescribeChoice::kInput},
        {"DESCRIBE ALL S1 INTO D1", StatementKind::kDescribe, "S1", nullptr, 0,
         DescribeChoice::kAll},
        {"EXECUTE S1 USING ?, ?, ?", StatementKind::kExecute, "S1", nullptr, 3},
        {"EXECUTE S1 USING DESCRIPTOR D1", StatementKind::kExecute, "S1", nullptr, 0},
        {"EXECUTE S1", StatementKind::kExecute, "S1", nullptr, 0},
        {"EXECUTE IMMEDIATE 'DELETE FROM T'", StatementKind::kExecuteImmediate, "DELETE FROM T"},
        {"EXECUTE IMMEDIATE ?", StatementKind::kExecuteImmediate, nullptr},
        {"OPEN C1 USING ?, ?", StatementKind::kOpen, "C1", nullptr, 2},
        {"OPEN C1", StatementKind::kOpen, "C1", nullptr, 0},
        {"CLOSE C1", StatementKind::kClose, "C1"},
        {"PREPARE S1 FROM 'SELECT * FROM T WHERE A = ?'", StatementKind::kPrepare, "S1",
         "SELECT * FROM T WHERE A = ?"},
        {"PREPARE S1 INTO D1 FROM ?", StatementKind::kPrepare, "S1", nullptr},
        {"SELECT A, B INTO ?, ? FROM T WHERE C = ?", StatementKind::kSelectInto,
         "SELECT A, B FROM T WHERE C = ?", nullptr, 2},
        {"SELECT A INTO ? FROM T WHERE N = 'O''BRIEN'", StatementKind::kSelectInto,
         "SELECT A FROM T WHERE N = 'O''BRIEN'", nullptr, 1},
        {"SELECT \"a\"\"b\" INTO ? FROM T", StatementKind::kSelectInto, "SELECT \"a\"\"b\" FROM T",
         nullptr, 1},
        {"SELECT A FROM T WHERE N = 'O''BRIEN'", StatementKind::kOther, "SELECT"},
        {"select a from t", StatementKind::kOther, "select"},
        {"INSERT INTO T VALUES (?)", StatementKind::kOther, "INSERT"},
        {"UPDATE T SET A = ? WHERE B = ?", StatementKind::kOther, "UPDATE"},
        {"", StatementKind::kOther, nullptr},
    };
    for (const ClassifierCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A new queue for each case keeps a message of one statement from being taken for that of
        // the next.
        ks::esql::Queue queue;
        std::optional<Classification> got = Classify(queue.get(), c.text);
        // Stops the whole test at the first refused statement, because the checks below
        // dereference the result.
        ASSERT_TRUE(got) << FirstMessage(queue.get());
        EXPECT_EQ(got->kind, c.kind);
        EXPECT_EQ(got->first, Optional(c.first));
        if (c.kind == StatementKind::kConnect || c.kind == StatementKind::kPrepare) {
            EXPECT_EQ(got->second, Optional(c.second));
        }
        EXPECT_EQ(got->count, c.count);
        EXPECT_EQ(got->choice, c.choice);
        EXPECT_EQ(got->no_name, c.no_name);
    }
}

TEST(Classifier, RefusesMalformedStatementsWithTheirMessage) {
    // Messages are compared whole, so trailing blanks count, as after <End of statement>. The
    // offending token is quoted without its delimiters: AS 'C1' is reported as C1.
    const std::pair<std::string, std::string> cases[] = {
        {"COMMIT WORK NOW",
         "42000 [KESTRUM][ESQL Runtime]End of statement found before end of source"},
        {"CONNECT TO DSNX AS C1",
         "42000 [KESTRUM][ESQL Runtime]Data source specification missing before: DSNX"},
        {"CONNECT TO 'DSN=X' AS 'C1'",
         "42000 [KESTRUM][ESQL Runtime]Connection name missing before: C1"},
        {"DISCONNECT ALL",
         "42000 [KESTRUM][ESQL Runtime]End of statement found before end of source"},
        {"SET CONNECTION C1", "42000 [KESTRUM][ESQL Runtime] expected before C1"},
        {"CLOSE", "42000 [KESTRUM][ESQL Runtime]Cursorname missing before: <End of statement> "},
        {"EXECUTE IMMEDIATE",
         "42000 [KESTRUM][ESQL Runtime]Statement missing in EXECUTE IMMEDIATE"},
        {"PREPARE S1 FROM", "42000 [KESTRUM][ESQL Runtime]No statement to prepare"},
        {"DESCRIBE S1 D1", "42000 [KESTRUM][ESQL Runtime]INTO expected before D1"},
        {"EXECUTE S1 USING ?, X", "42000 [KESTRUM][ESQL Runtime]'?' expected before X"},
        {"SELECT A INTO X FROM T", "42000 [KESTRUM][ESQL Runtime]'?' expected before X"},
        {"CLOSE 'unfinished",
         "42000 [KESTRUM][ESQL Runtime]Delimiting quote missing for a literal or a user defined "
         "name "},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        ks::esql::Queue queue;
        // Both halves of a refusal are needed: no classification returned, and the reason left in
        // the queue.
        EXPECT_FALSE(Classify(queue.get(), text));
        EXPECT_EQ(FirstMessage(queue.get()), message);
    }
}

}  // namespace

namespace {

struct CurrentOfCase {
    const char* text;
    const char* cursor;  // null: not positioned
    // The bare name, without qualifier or quotes but in the case written: S.POS gives POS and
    // "Pos" gives Pos. It is "" when a positioned statement changes no table, as with SELECT, and
    // is not read when the cursor is null.
    const char* table;
};

// WHERE CURRENT OF is found by its words wherever the text has them outside
// literals, quoted names and comments, with the table the statement changes.
TEST(PositionedTarget, FindsTheCursorAndTheTableOfAPositionedStatement) {
    // The rows without a cursor hide the words in a literal, a line comment or a block comment, or
    // leave out the name after OF. In the row for C1 with a literal naming X, the search must pass
    // over the literal and still find the real clause behind it.
    const CurrentOfCase cases[] = {
        {"DELETE FROM POS WHERE CURRENT OF C4", "C4", "POS"},
        {"delete from pos where current of c4", "c4", "pos"},
        {"UPDATE POS SET V = 9 WHERE CURRENT OF C4", "C4", "POS"},
        {"UPDATE S.POS SET V = ~V WHERE\n CURRENT  OF \"C 4\"", "C 4", "POS"},
        {"UPDATE \"Pos\" SET V = 'WHERE CURRENT OF X' WHERE CURRENT OF C1", "C1", "Pos"},
        {"DELETE POS WHERE CURRENT OF `C1`", "C1", "POS"},
        {"SELECT 1 FROM T WHERE CURRENT OF C1", "C1", ""},
        {"UPDATE POS SET V = 1 WHERE ID = 2", nullptr, nullptr},
        {"UPDATE POS SET V = 'WHERE CURRENT OF C1'", nullptr, nullptr},
        {"UPDATE POS SET \"WHERE\" = 1 -- WHERE CURRENT OF C1", nullptr, nullptr},
        {"UPDATE POS /* WHERE CURRENT OF C1 */ SET V = 1", nullptr, nullptr},
        {"DELETE FROM POS WHERE CURRENT OF", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const CurrentOfCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<ks::esql::PositionedTarget> target = ks::esql::FindPositionedTarget(c.text);
        // Handled first so that the null cursor and table of such a row never reach the string
        // comparisons below.
        if (c.cursor == nullptr) {
            EXPECT_FALSE(target.has_value());
            continue;
        }
        ASSERT_TRUE(target.has_value());
        EXPECT_EQ(target->cursor, c.cursor);
        EXPECT_EQ(target->table, c.table);
    }
}

}  // namespace
