// Golden listings of compiled code: the shapes the executor's operators
// rely on, instruction by instruction. Pushed addresses (literals, plans,
// set functions) show as "@"; data offsets and jump targets are exact.
#include <gmock/gmock.h>

#include <ostream>

#include "tests/compiler/compiler_fixture.h"

namespace {

using ks::test::Compilation;
using ks::test::kCondition;
using ks::test::kExpression;
using ks::test::Kind;

// Compiles short SQL texts and compares the code they yield with stored listings. Each case runs
// through one parameterized test, which compiles the text as a condition or an expression, expects
// no message and a start at position 0, and then compares the whole listing as text. Listings hide
// pushed addresses, so a separate test looks into the code itself and checks that the literals of
// an IN list are pushed by the addresses the tree holds. The last test compiles a null expression,
// where -1 keeps "no code" apart from 0, which is a valid start.
struct ListingCase {
    // The kind has to suit the text: a predicate such as I IN (1, 2, 3) is compiled as kCondition,
    // a value such as NULLIF(I, 0) as kExpression.
    Kind kind;
    // The pointer owns nothing; the cases give string literals, which live as long as the program.
    // A column named here must be known to the query scope, or the message about it fails the
    // case.
    const char* text;
    // Each line holds a code position, the instruction and its operand, and ends in a newline, the
    // last one too. An instruction with an operand takes two positions and Stop takes one: in the
    // COALESCE listing PushData at 2 is followed by 4, and Stop at 4 by 5. Jump operands are such
    // positions, while those of PushData, PopData and PushAddress are data offsets. An added
    // instruction therefore shifts the positions after it and the jump targets that lie beyond it.
    const char* listing;
};

// GoogleTest finds this operator through the namespace of the type and prints the SQL text as the
// parameter of a failed case. Without it the struct would appear as raw bytes.
std::ostream& operator<<(std::ostream& out, const ListingCase& c) {
    return out << c.text;
}

class Listing : public ::testing::TestWithParam<ListingCase> {};

// The checks are EXPECT rather than ASSERT, so a failing case shows its messages, its start and
// the difference in the listing in one run.
TEST_P(Listing, Golden) {
    const ListingCase& c = GetParam();
    // Made anew for each case, because the listings count code positions and data offsets from 0
    // and so rely on nothing having been compiled before.
    Compilation compilation;
    DBCLEN start = compilation.CompileAs(c.kind, c.text);
    // Compilation can go on after a message, so the listing alone would not show that the text was
    // refused.
    EXPECT_THAT(compilation.Messages(), ::testing::IsEmpty());
    // The start is 0 even where the code of an argument or a subquery stands before the code that
    // uses it, because a Jump over it comes first. COALESCE(S, TI, 0) begins with Jump 11, and its
    // three arguments lie behind that at 2, 5 and 8, each closed by Stop.
    EXPECT_EQ(start, 0);
    // Literals all print as "@", so two of them pushed in the wrong order would still pass here.
    // The order is checked for IN lists by InListPushesTheLiteralsOfTheTree.
    EXPECT_EQ(compilation.Listing(0), c.listing);
}

// What need not be computed again stands behind a flag. In I IN (1, 2, 3) the flag is at offset 8:
// if it is nonzero, JumpNotZero 22 skips the stores to 16, 24 and 32; otherwise they run and the
// flag is set last. A subquery without outer references is kept the same way, but one that uses
// T.I has no flag and runs at each evaluation. In I - S - TI the first result takes 48 bytes from
// offset 16, so TI is at 64 and the second result at 72.
INSTANTIATE_TEST_SUITE_P(
    Code, Listing,
    ::testing::Values(ListingCase{kCondition, "I IN (1, 2, 3)",
                                  "0 PushData 0\n"
                                  "2 PushData 8\n"
                                  "4 JumpNotZero 22\n"
                                  "6 Push @\n"
                                  "8 PopData 16\n"
                                  "10 Push @\n"
                                  "12 PopData 24\n"
                                  "14 Push @\n"
                                  "16 PopData 32\n"
                                  "18 Push 1\n"
                                  "20 PopData 8\n"
                                  "22 PushAddress 16\n"
                                  "24 Push 3\n"
                                  "26 Push 0\n"
                                  "28 CallExternal DMExecuteInValuesS\n"},
                      ListingCase{kCondition, "EXISTS (SELECT UK FROM U)",
                                  "0 Jump 4\n"
                                  "2 PushData 0\n"
                                  "4 PushData 8\n"
                                  "6 JumpNotZero 20\n"
                                  "8 Push @\n"
                                  "10 Push /Kestrum/SQL/Statement/TableHandleList\n"
                                  "12 CallExternal DMExecuteSubQueryExistsS\n"
                                  "14 PopData 16\n"
                                  "16 Push 1\n"
                                  "18 PopData 8\n"
                                  "20 PushData 16\n"},
                      ListingCase{kCondition, "EXISTS (SELECT UK FROM U WHERE UK = T.I)",
                                  "0 Jump 12\n"
                                  "2 PushData 0\n"
                                  "4 PushData 8\n"
                                  "6 Push 1\n"
                                  "8 CallExternal DMExecuteComparisonS\n"
                                  "10 PushData 16\n"
                                  "12 Push @\n"
                                  "14 Push /Kestrum/SQL/Statement/TableHandleList\n"
                                  "16 CallExternal DMExecuteSubQueryExistsS\n"},
                      ListingCase{kCondition, "I = (SELECT UK FROM U)",
                                  "0 PushData 0\n"
                                  "2 Jump 6\n"
                                  "4 PushData 8\n"
                                  "6 PushData 16\n"
                                  "8 JumpNotZero 22\n"
                                  "10 Push @\n"
                                  "12 Push /Kestrum/SQL/Statement/TableHandleList\n"
                                  "14 CallExternal DMExecuteSubQueryValueS\n"
                                  "16 PopData 24\n"
                                  "18 Push 1\n"
                                  "20 PopData 16\n"
                                  "22 PushData 24\n"
                                  "24 Push 1\n"
                                  "26 CallExternal DMExecuteComparisonS\n"},
                      ListingCase{kCondition, "I IN (SELECT UK FROM U)",
                                  "0 PushData 0\n"
                                  "2 Jump 6\n"
                                  "4 PushData 8\n"
                                  "6 PushData 16\n"
                                  "8 JumpNotZero 20\n"
                                  "10 Push @\n"
                                  "12 Push /Kestrum/SQL/Statement/TableHandleList\n"
                                  "14 CallExternal DMExecuteSubQueryS\n"
                                  "16 Push 1\n"
                                  "18 PopData 16\n"
                                  "20 Push @\n"
                                  "22 Push /Kestrum/SQL/Statement/TableHandleList\n"
                                  "24 Push 0\n"
                                  "26 CallExternal DMExecuteInSubQueryS\n"},
                      ListingCase{kCondition, "I < ALL (SELECT UK FROM U)",
                                  "0 PushData 0\n"
                                  "2 Jump 6\n"
                                  "4 PushData 8\n"
                                  "6 PushData 16\n"
                                  "8 JumpNotZero 20\n"
                                  "10 Push @\n"
                                  "12 Push /Kestrum/SQL/Statement/TableHandleList\n"
                                  "14 CallExternal DMExecuteSubQueryS\n"
                                  "16 Push 1\n"
                                  "18 PopData 16\n"
                                  "20 Push @\n"
                                  "22 Push /Kestrum/SQL/Statement/TableHandleList\n"
                                  "24 Push 3\n"
                                  "26 Push 1\n"
                                  "28 CallExternal DMExecuteSubQueryQuantifiedS\n"},
                      ListingCase{kCondition, "I = ANY (SELECT UK FROM U WHERE UK = T.I)",
                                  "0 PushData 0\n"
                                  "2 Jump 14\n"
                                  "4 PushData 8\n"
                                  "6 PushData 16\n"
                                  "8 Push 1\n"
                                  "10 CallExternal DMExecuteComparisonS\n"
                                  "12 PushData 24\n"
                                  "14 Push @\n"
                                  "16 Push /Kestrum/SQL/Statement/TableHandleList\n"
                                  "18 CallExternal DMExecuteSubQueryS\n"
                                  "20 Push @\n"
                                  "22 Push /Kestrum/SQL/Statement/TableHandleList\n"
                                  "24 Push 0\n"
                                  "26 CallExternal DMExecuteInSubQueryS\n"},
                      ListingCase{kCondition, "I > 1 AND S < 2 OR NOT TI = 3",
                                  "0 PushData 0\n"
                                  "2 Push @\n"
                                  "4 Push 5\n"
                                  "6 CallExternal DMExecuteComparisonS\n"
                                  "8 PushData 8\n"
                                  "10 Push @\n"
                                  "12 Push 3\n"
                                  "14 CallExternal DMExecuteComparisonS\n"
                                  "16 CallExternal DMExecuteAndS\n"
                                  "18 PushData 16\n"
                                  "20 Push @\n"
                                  "22 Push 1\n"
                                  "24 CallExternal DMExecuteComparisonS\n"
                                  "26 CallExternal DMExecuteNotS\n"
                                  "28 CallExternal DMExecuteOrS\n"},
                      ListingCase{kExpression, "COALESCE(S, TI, 0)",
                                  "0 Jump 11\n"
                                  "2 PushData 0\n"
                                  "4 Stop\n"
                                  "5 PushData 8\n"
                                  "7 Stop\n"
                                  "8 Push @\n"
                                  "10 Stop\n"
                                  "11 Push 8\n"
                                  "13 Push 5\n"
                                  "15 Push 2\n"
                                  "17 Push 3\n"
                                  "19 CallExternal DMExecuteCoalesceS\n"},
                      ListingCase{kExpression,
                                  "CASE I WHEN 1 THEN 'a' WHEN 2 THEN 'b' ELSE 'c' END",
                                  "0 PushData 0\n"
                                  "2 PopData 8\n"
                                  "4 PushData 8\n"
                                  "6 Push @\n"
                                  "8 CallExternal DMExecuteCompareS\n"
                                  "10 JumpNotZero 16\n"
                                  "12 Push @\n"
                                  "14 Jump 30\n"
                                  "16 PushData 8\n"
                                  "18 Push @\n"
                                  "20 CallExternal DMExecuteCompareS\n"
                                  "22 JumpNotZero 28\n"
                                  "24 Push @\n"
                                  "26 Jump 30\n"
                                  "28 Push @\n"},
                      ListingCase{kExpression, "CASE WHEN I > 1 THEN 'a' END",
                                  "0 PushData 0\n"
                                  "2 Push @\n"
                                  "4 Push 5\n"
                                  "6 CallExternal DMExecuteComparisonS\n"
                                  "8 CallExternal DMExecuteIsTrueS\n"
                                  "10 JumpZero 16\n"
                                  "12 Push @\n"
                                  "14 Jump 18\n"
                                  "16 CallExternal DMExecuteNullS\n"},
                      ListingCase{kExpression, "NULLIF(I, 0)",
                                  "0 PushData 0\n"
                                  "2 Push @\n"
                                  "4 CallExternal DMExecuteNullIfS\n"},
                      ListingCase{kExpression, "USER",
                                  "0 Push /Kestrum/SQL/Session/Context\n"
                                  "2 PushAddress 0\n"
                                  "4 CallExternal DMExecuteUserS\n"},
                      ListingCase{kExpression, "UCASE(V)",
                                  "0 PushData 0\n"
                                  "2 Push 1\n"
                                  "4 PushAddress 8\n"
                                  "6 Push /Kestrum/SQL/Statement/ExecutionTime\n"
                                  "8 Push 49\n"
                                  "10 CallExternal DMExecuteFunctionS\n"},
                      ListingCase{kExpression, "SUM(I) + 1",
                                  "0 Jump 5\n"
                                  "2 PushData 48\n"
                                  "4 Stop\n"
                                  "5 PushAddress 0\n"
                                  "7 Push @\n"
                                  "9 CallExternal DMExecuteSetFunctionS\n"
                                  "11 Push @\n"
                                  "13 PushAddress 56\n"
                                  "15 CallExternal DMExecuteAddS\n"},
                      ListingCase{kExpression, "COUNT(*)",
                                  "0 Jump 5\n"
                                  "2 CallExternal DMExecuteNullS\n"
                                  "4 Stop\n"
                                  "5 PushAddress 0\n"
                                  "7 Push @\n"
                                  "9 CallExternal DMExecuteSetFunctionS\n"},
                      ListingCase{kExpression, "COUNT(DISTINCT V)",
                                  "0 Jump 5\n"
                                  "2 PushData 48\n"
                                  "4 Stop\n"
                                  "5 PushAddress 0\n"
                                  "7 Push @\n"
                                  "9 CallExternal DMExecuteSetFunctionS\n"},
                      ListingCase{kExpression, "I - S - TI",
                                  "0 PushData 0\n"
                                  "2 PushData 8\n"
                                  "4 PushAddress 16\n"
                                  "6 CallExternal DMExecuteSubtractS\n"
                                  "8 PushData 64\n"
                                  "10 PushAddress 72\n"
                                  "12 CallExternal DMExecuteSubtractS\n"}));

// The values of an IN list are the literals of the tree itself, pushed by
// address in list order.
TEST(ListingValues, InListPushesTheLiteralsOfTheTree) {
    Compilation compilation;
    // The test needs the tree and not just the text, because the expected addresses are read from
    // it below. The literal 'x' does not fit the type of I; messages are not looked at here, and
    // all three literals must be pushed all the same.
    DMBOOLEXPR_S* condition = compilation.Condition("I IN (7, 'x', 9)");
    ASSERT_NE(condition, nullptr);
    // The compile function is called directly on this node. Parsing the text a second time would
    // give other literals at other addresses, and the comparison below would fail.
    ks::sql::compiler::BooleanExpression(compilation.queue(), nullptr, compilation.statement(),
                                         ks::test::AsPlan(&compilation.top()), condition);
    // Reading the in member is right only because the whole condition is a single IN predicate
    // with a value list. With AND, NOT or a subquery in the text, this path through the tree would
    // not hold.
    const auto& values = *condition->data.predicate->data.in.valuelist;
    const auto& code = compilation.exec()->code;
    // The highest index read below is 15, and the vector does not check its bounds, so the test
    // has to stop here if the code is too short.
    ASSERT_GE(code.size(), 17u);
    for (int i = 0; i < 3; ++i) {
        // Each literal takes a Push and a PopData of two positions each, hence the step of 4. The
        // first Push is at 6, as in the listing of I IN (1, 2, 3), and its operand is one further,
        // which gives 7, 11 and 15. Pointers are compared, so a copy of the literal with an equal
        // value would fail.
        EXPECT_EQ(code[static_cast<std::size_t>(7 + 4 * i)].p, values[i]->data.value);
    }
}

// A compile function that emits nothing answers -1.
TEST(ListingValues, NothingEmittedIsMinusOne) {
    Compilation compilation;
    DESCRIPTOR d;
    // The plan and the expression are both null. The call must return without following either,
    // and the checks after it show that it left nothing behind.
    EXPECT_EQ(ks::sql::compiler::Expression(compilation.queue(), nullptr, compilation.statement(),
                                            nullptr, nullptr, &d),
              -1);
    // With no expression to describe, the descriptor must say so itself, so that no operand type
    // can be read from it.
    EXPECT_EQ(d.type, DM_DESC_UNDEFINED);
    // The return value alone would not reveal instructions emitted by mistake; the next free
    // position, still 0, does.
    EXPECT_EQ(compilation.here(), 0);
}

}  // namespace
