// Every message of expression and predicate compilation, with its exact
// text, and the code positions that still come back where compilation went
// on.
#include <gmock/gmock.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/compiler/compiler_fixture.h"

namespace {

using ks::test::Compilation;
using ks::test::kCondition;
using ks::test::kExpression;
using ks::test::Kind;

// Compiles SQL texts and compares the full list of collected messages with the expected one. Most
// cases go through one parameterized test, where an empty list marks a text that must compile
// without complaint. Separate tests cover an unknown column and what happens when the plan or the
// statement's scope is null, so that set functions, columns or subqueries have nothing to refer
// to.
struct MessageCase {
    Kind kind;
    // An owning string, because TwentyOneArguments builds its text at run time and a pointer into
    // that temporary would dangle.
    std::string text;
    // Compared as a whole vector, so the number of messages, their order and each character count,
    // including blanks at the end of a text.
    std::vector<std::string> messages;
};

std::ostream& operator<<(std::ostream& out, const MessageCase& c) {
    return out << c.text;
}

const std::string kMismatch = "42000 -1 Type mismatch in an operation";
// Expected once per operation, not once per parameter: ? BETWEEN ? AND ? has three parameters and
// yields one message.
const std::string kUndefined =
    "42000 -1 Undefined expression type, possibly caused by an invalid use of dynamic "
    "parameters";
// Raised when a set function stands beside a plain column, as in SUM(I) + I; a literal or a
// parameter beside it, as in SUM(I) + 1, is accepted. The two blanks at the end belong to the
// text.
const std::string kPosition =
    "42000 -1 An aggregate function (AVG, COUNT, MAX, MIN, SUM) is used in an invalid "
    "position  ";
const std::string kNested =
    "42000 -1 Nested aggregate functions (AVG, COUNT, MAX, MIN, SUM) not allowed";
const std::string kMissing = "42000 -1 Missing argument in a scalar function  ";
// Serves two limits: ABS(1, 2) has more arguments than that function takes, and the call with 21
// has more than any call may have.
const std::string kTooMany = "42000 -1 Too many arguments in a scalar function ";

class Messages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(Messages, ExactTexts) {
    const MessageCase& c = GetParam();
    Compilation compilation;
    // The returned position is dropped, since only the messages matter here.
    compilation.CompileAs(c.kind, c.text);
    EXPECT_EQ(compilation.Messages(), c.messages);
}

// 21 arguments: one more than a function call may have.
std::string TwentyOneArguments() {
    std::string text = "CONCAT('a'";
    // The text already holds the first argument, so counting from 1 adds 20 more and makes 21.
    for (int i = 1; i < 21; ++i) {
        text += ", 'a'";
    }
    return text + ")";
}

// The rows depend on the column types of the fixture. DT against a timestamp literal is a mismatch
// while TS against the same literal is fine, and numeric types may be mixed, as in R < I.
INSTANTIATE_TEST_SUITE_P(
    Compile, Messages,
    ::testing::Values(MessageCase{kCondition, "? = ?", {kUndefined}},
                      MessageCase{kCondition, "? BETWEEN ? AND ?", {kUndefined}},
                      MessageCase{kCondition, "? IN (?, ?)", {kUndefined}},
                      MessageCase{kCondition, "NULLIF(?, ?) = 1", {kUndefined}},
                      MessageCase{kCondition, "COALESCE(?, ?) = 1", {kUndefined}},
                      MessageCase{
                          kCondition, "CASE WHEN I > 1 THEN ? ELSE ? END = 1", {kUndefined}},
                      MessageCase{kCondition, "CASE ? WHEN ? THEN 1 END = 1", {kUndefined}},
                      MessageCase{kExpression, "'a' + 1", {kMismatch}},
                      MessageCase{kExpression, "-C", {kMismatch}},
                      MessageCase{kExpression, "DT + 1", {kMismatch}},
                      MessageCase{kCondition, "I = 'x'", {kMismatch}},
                      MessageCase{kCondition, "DT = {ts '2024-01-31 12:00:00'}", {kMismatch}},
                      MessageCase{kCondition, "TM BETWEEN {t '10:00:00'} AND 5", {kMismatch}},
                      MessageCase{kCondition, "I IN (1, 'a')", {kMismatch}},
                      MessageCase{kCondition, "I = (SELECT UW FROM U)", {kMismatch}},
                      MessageCase{kCondition, "I > ALL (SELECT UW FROM U)", {kMismatch}},
                      MessageCase{kExpression, "UCASE(I)", {kMismatch}},
                      MessageCase{kExpression, "YEAR(I)", {kMismatch}},
                      MessageCase{kExpression, "BIT_AND(I, D)", {kMismatch}},
                      MessageCase{kExpression, "BIT_OR(I, B)", {kMismatch}},
                      MessageCase{kExpression, "SUM(C)", {kMismatch}},
                      MessageCase{kExpression, "AVG(DT)", {kMismatch}},
                      MessageCase{kExpression, "CASE WHEN I > 1 THEN 1 ELSE 'a' END", {kMismatch}},
                      MessageCase{kExpression, "COALESCE(DT, TS)", {kMismatch}},
                      MessageCase{kExpression, "SUM(I) + I", {kPosition}},
                      MessageCase{kCondition, "SUM(I) > I", {kPosition}},
                      MessageCase{kExpression, "SUM(MAX(I))", {kNested}},
                      MessageCase{kExpression, "LEFT('abc')", {kMissing}},
                      MessageCase{kExpression, "ABS(1, 2)", {kTooMany}},
                      MessageCase{kExpression, TwentyOneArguments(), {kTooMany}},
                      // Compilation goes on after a message, so that several collect.
                      MessageCase{kCondition,
                                  "LEFT('x') = 'a' AND ABS(1, 2) = 1 AND I = 'x'",
                                  {kMissing, kTooMany, kMismatch}},
                      // What is fine.
                      MessageCase{kExpression, "SUM(I) + 1", {}},
                      MessageCase{kExpression, "SUM(I) + ?", {}},
                      MessageCase{kExpression, "SUM(I) / COUNT(*)", {}},
                      MessageCase{kCondition, "TS = {ts '2024-01-31 12:00:00'}", {}},
                      MessageCase{kCondition, "V = C", {}}, MessageCase{kCondition, "B = VB", {}},
                      MessageCase{kCondition, "D > 1.5 AND R < I", {}},
                      MessageCase{kCondition, "? + ? = 1", {}}));

// A column the query scope does not know.
TEST(MessagesColumns, UnknownColumn) {
    Compilation compilation;
    DESCRIPTOR d;
    // Only one message is expected: the addition around the unknown column must not add a mismatch
    // of its own.
    compilation.Compile("NOSUCH + 1", &d);
    EXPECT_THAT(compilation.Messages(),
                ::testing::ElementsAre("42S22 -1 Column not found  NOSUCH"));
}

// Outside a query (VALUES, SET of a positioned UPDATE) a set function has
// no group to be computed in.
TEST(MessagesColumns, SetFunctionOutsideAQuery) {
    Compilation compilation;
    DESCRIPTOR d;
    DMEXPRESSION_S* node = compilation.SelectExpression("COUNT(*)");
    // The null before the node stands where a plan would be passed, and it is what leaves COUNT(*)
    // without a group.
    EXPECT_EQ(ks::sql::compiler::Expression(compilation.queue(), nullptr, compilation.statement(),
                                            nullptr, node, &d),
              -1);
    EXPECT_THAT(compilation.Messages(), ::testing::ElementsAre(kPosition));
}

// A statement that query compilation has not given its scope compiles in
// the scope outside any query: names, subqueries and set functions there
// are refused, each with its message.
TEST(MessagesColumns, OutsideAnyQueryScope) {
    const std::vector<MessageCase> cases{
        MessageCase{kExpression, "I + 1", {"42S22 -1 Column not found  I"}},
        MessageCase{kCondition, "EXISTS (SELECT UK FROM U)",
                    {"HY000 -1 A subquery cannot be compiled here"}},
        MessageCase{kExpression, "COUNT(*)", {kPosition}},
    };
    for (const MessageCase& c : cases) {
        // A new object for each case, because the scope is overwritten and messages would
        // otherwise add up from case to case.
        Compilation compilation;
        compilation.statement()->scope = nullptr;
        compilation.CompileAs(c.kind, c.text);
        EXPECT_EQ(compilation.Messages(), c.messages) << c.text;
    }
}

}  // namespace
