// The native operators as compiled code calls them: operands pushed, the
// operator called, its result popped.
#include <gmock/gmock.h>

#include <climits>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "lib/sql/machine/native.h"
#include "lib/sql/machine/setfunction.h"
#include "lib/sql/machine/subquery.h"
#include "lib/sqloperators/scalarfn.h"
#include "tests/machine/fake_subquery.h"
#include "tests/machine/program.h"
#include "tests/values/value_builders.h"

namespace {

using namespace ks::test;

// The three truth values as plain integers, so that an expected truth can be compared with the `i`
// member of the cell a block leaves on the stack.
constexpr std::intptr_t T = DBC_BOOL_TRUE;
constexpr std::intptr_t F = DBC_BOOL_FALSE;
constexpr std::intptr_t U = DBC_BOOL_UNKNOWN;

// Builds a fresh program for each pair of operands, so no case sees cells or data that an earlier
// one left. The message queue is the one thing the cases share.
class NativeTest : public MachineTest {
  protected:
    // left op right into a result value.
    std::string Arithmetic(DBCEXECPROC op, const DBCVALUE& left, const DBCVALUE& right) {
        Program p(queue_);
        // The operands go on the stack from left to right and the cell for the result last.
        // Subtraction and division depend on this order: -7 and 2 pushed this way must give -3.
        p.PushAddress(p.Value(left));
        p.PushAddress(p.Value(right));
        p.PushAddress(p.Result());
        p.Call(op);
        p.Stop();
        return Describe(p.RunForValue());
    }
};

struct ArithmeticCase {
    DBCEXECPROC op;
    DBCVALUE left;
    DBCVALUE right;
    const char* expected;
    const char* states;
};

// Unlike the value layer below them, the operators never wrap: a result
// beyond 32 bits or beyond the largest double is "22003" and no value.
TEST_F(NativeTest, ArithmeticBeyondItsTypeIsOutOfRangeAndDividesTowardZero) {
    // Close enough to the largest double, about 1.8e308, that one step leaves the range: adding it
    // to itself would need 2e308, and dividing it by 1.0e-10 would need 1e318.
    const double kHuge = 1.0e308;
    // The integer cases sit on both sides of each limit. 65536 * 32767 is 2147418112 and fits,
    // while 65536 * 65536 is 2 to the 32nd and does not. INT_MIN / -1 would be 2147483648, one
    // more than INT_MAX. An integer with a double gives a double, a NULL operand gives NULL
    // without a message, and a value without data comes out as 100 rather than NULL.
    const ArithmeticCase cases[] = {
        {DMExecuteAddS, Int(2), Int(3), "int 5", ""},
        {DMExecuteAddS, Int(INT_MAX - 1), Int(1), "int 2147483647", ""},
        {DMExecuteAddS, Int(INT_MAX), Int(1), "NULL", "22003"},
        {DMExecuteAddS, Int(INT_MIN), Int(-1), "NULL", "22003"},
        {DMExecuteSubtractS, Int(INT_MIN + 1), Int(1), "int -2147483648", ""},
        {DMExecuteSubtractS, Int(INT_MIN), Int(1), "NULL", "22003"},
        {DMExecuteSubtractS, Int(0), Int(INT_MIN), "NULL", "22003"},
        {DMExecuteMultiplyS, Int(65536), Int(32767), "int 2147418112", ""},
        {DMExecuteMultiplyS, Int(65536), Int(65536), "NULL", "22003"},
        {DMExecuteMultiplyS, Int(INT_MIN), Int(-1), "NULL", "22003"},
        {DMExecuteMultiplyS, Int(INT_MIN), Int(1), "int -2147483648", ""},
        {DMExecuteDivideS, Int(-7), Int(2), "int -3", ""},
        {DMExecuteDivideS, Int(INT_MIN), Int(-1), "NULL", "22003"},
        {DMExecuteDivideS, Int(INT_MIN), Int(1), "int -2147483648", ""},
        {DMExecuteMultiplyS, Dbl(kHuge), Int(10), "NULL", "22003"},
        {DMExecuteAddS, Dbl(kHuge), Dbl(kHuge), "NULL", "22003"},
        {DMExecuteSubtractS, Dbl(-kHuge), Dbl(kHuge), "NULL", "22003"},
        {DMExecuteDivideS, Dbl(kHuge), Dbl(1.0e-10), "NULL", "22003"},
        {DMExecuteMultiplyS, Dbl(kHuge), Dbl(1.0), "double 1e+308", ""},
        {DMExecuteDivideS, Int(1), Int(0), "NULL", "22012"},
        {DMExecuteDivideS, Dbl(1.0), Dbl(0.0), "NULL", "22012"},
        {DMExecuteAddS, Int(1), Dbl(0.5), "double 1.5", ""},
        {DMExecuteAddS, Null(), Int(1), "NULL", ""},
        {DMExecuteMultiplyS, Int(1), Null(), "NULL", ""},
        {DMExecuteAddS, NoData(), Int(1), "100", ""},
    };
    for (const ArithmeticCase& c : cases) {
        EXPECT_EQ(Arithmetic(c.op, c.left, c.right), c.expected)
            << Describe(c.left) << " and " << Describe(c.right);
        // Reading the states has to come after each run and leave the queue empty. An error that
        // stayed there would stop the next program's run, and every later row of the table would
        // fail for the wrong reason.
        EXPECT_EQ(States(), c.states) << Describe(c.left) << " and " << Describe(c.right);
    }
}

TEST_F(NativeTest, UnaryMinus) {
    // The negative range is one longer than the positive one, so INT_MIN is the single integer
    // whose negation does not fit. INT_MIN + 1 still turns into 2147483647.
    const struct {
        DBCVALUE operand;
        const char* expected;
        const char* states;
    } cases[] = {
        {Int(5), "int -5", ""},
        {Int(INT_MIN), "NULL", "22003"},
        {Int(INT_MIN + 1), "int 2147483647", ""},
        {Int(INT_MAX), "int -2147483647", ""},
        {Dbl(2.5), "double -2.5", ""},
        {Null(), "NULL", ""},
    };
    for (const auto& c : cases) {
        Program p(queue_);
        p.PushAddress(p.Value(c.operand));
        p.PushAddress(p.Result());
        p.Call(DMExecuteNegSignS);
        p.Stop();
        EXPECT_EQ(Describe(p.RunForValue()), c.expected) << Describe(c.operand);
        EXPECT_EQ(States(), c.states) << Describe(c.operand);
    }
}

TEST_F(NativeTest, ComparisonsCompareAndPredicates) {
    // All the blocks below share one program and its values. Each is run on its own from the
    // position where it starts, so values such as `five` and `null` are laid down once and used by
    // several blocks.
    Program p(queue_);
    DBCLEN five = p.Value(Int(5));
    DBCLEN null = p.Value(Null());
    DBCLEN undefined = p.Value(NoData());
    DBCLEN one = p.Value(Int(1));
    DBCLEN ten = p.Value(Int(10));
    // Takes the position before the body is generated, which makes it the block's entry point. The
    // Stop behind the body keeps a run from going on into the next block.
    auto block = [&](auto body) {
        DBCLEN start = p.here();
        body();
        p.Stop();
        return start;
    };
    // NULL counts as a value below every number here, so NULL < 1 is true and not unknown. Only a
    // value without data, as in the next block, makes a comparison unknown.
    DBCLEN null_less = block([&] {
        p.PushAddress(null);
        p.PushAddress(one);
        p.PushInt(ks::sql::kCompareLess);
        p.Call(DMExecuteComparisonS);
    });
    DBCLEN undefined_equal = block([&] {
        p.PushAddress(undefined);
        p.PushAddress(one);
        p.PushInt(ks::sql::kCompareEqual);
        p.Call(DMExecuteComparisonS);
    });
    DBCLEN compare = block([&] {
        p.PushAddress(five);
        p.PushAddress(ten);
        p.Call(DMExecuteCompareS);
    });
    // 5 lies between 10 and 1 although the greater bound comes first, so the two bounds may be
    // given in either order.
    DBCLEN between = block([&] {
        p.PushAddress(five);
        p.PushAddress(ten);
        p.PushAddress(one);
        p.Call(DMExecuteBetweenS);
    });
    // A value without data is neither NULL nor not NULL, so the predicate answers unknown where a
    // real value would give true or false.
    DBCLEN is_not_null = block([&] {
        p.PushAddress(undefined);
        p.PushInt(1);
        p.Call(DMExecuteNullPredicateS);
    });
    // With '!' as the escape, the pattern reads as the letter a, a literal percent sign and then
    // any text. "A%bc" matches it, which also shows that the case of letters does not count.
    DBCVALUE pattern = Chars("a!%%");
    DBCVALUE text = Chars("A%bc");
    DBCLEN like = block([&] {
        p.PushAddress(p.Value(text));
        p.PushAddress(p.Value(pattern));
        p.PushInt('!');
        p.PushInt(0);
        p.Call(DMExecuteLikeS);
    });
    // An escape of 0 stands for none, and the last integer asks for NOT LIKE. A NULL pattern
    // matches nothing, so the negated test is true and not unknown.
    DBCLEN not_like_unknown = block([&] {
        p.PushAddress(p.Value(text));
        p.PushAddress(null);
        p.PushInt(0);
        p.PushInt(1);
        p.Call(DMExecuteLikeS);
    });
    DBCVALUE one_value = Int(1);
    DBCVALUE null_value = Null();
    // The code holds the address of this array, and the array holds the addresses of the two
    // values. All three must therefore live until the last block that uses them has run.
    const DBCVALUE* list[] = {&one_value, &null_value};
    DBCLEN in_list = block([&] {
        p.PushAddress(null);
        p.PushPointer(list);
        p.PushInt(2);
        p.PushInt(0);
        p.Call(DMExecuteInValuesS);
    });
    // 5 NOT IN (1, NULL) is true: a NULL in the list matches only a NULL operand, as the block
    // before shows, and does not turn the answer into unknown.
    DBCLEN not_in_list = block([&] {
        p.PushAddress(five);
        p.PushPointer(list);
        p.PushInt(2);
        p.PushInt(1);
        p.Call(DMExecuteInValuesS);
    });
    EXPECT_EQ(p.RunForCell(null_less).i, T);
    EXPECT_EQ(p.RunForCell(undefined_equal).i, U);
    EXPECT_EQ(p.RunForCell(compare).i, -1);
    EXPECT_EQ(p.RunForCell(between).i, T);
    EXPECT_EQ(p.RunForCell(is_not_null).i, U);
    EXPECT_EQ(p.RunForCell(like).i, T);
    EXPECT_EQ(p.RunForCell(not_like_unknown).i, T);
    EXPECT_EQ(p.RunForCell(in_list).i, T);
    EXPECT_EQ(p.RunForCell(not_in_list).i, T);
    // Nine blocks ran on the same run unit. An empty stack at the end shows that each operator
    // took all its operands and left just the one cell that was popped.
    EXPECT_EQ(p.unit()->stackptr, 0);
    EXPECT_EQ(States(), "");
}

// AND and OR reached from code answer as their operators called alone, for
// every pair of truths and a cell that is none of them; with one cell on the
// stack both report the underflow.
TEST_F(NativeTest, LogicInCodeAnswersAsItsOperators) {
    // The 5 stands for a cell that is no truth value. Its result is not fixed here; the two ways
    // of reaching the operator only have to agree on it.
    const std::intptr_t truths[] = {T, F, U, 5};
    int compared = 0;
    for (DBCEXECPROC op : {DMExecuteAndS, DMExecuteOrS}) {
        for (std::intptr_t a : truths) {
            for (std::intptr_t b : truths) {
                Program p(queue_);
                p.PushInt(a);
                p.PushInt(b);
                p.Call(op);
                p.Stop();
                const std::intptr_t in_code = p.RunForCell().i;
                // The same cells are pushed in the same order on the same run unit, and the
                // operator is then called directly, without the execute loop. This relies on the
                // first run having left the stack empty.
                DBCEXECINTPTR cells[] = {ks::sql::machine::IntCell(a),
                                         ks::sql::machine::IntCell(b)};
                for (const DBCEXECINTPTR& cell : cells) {
                    DBCExecPushS(queue_, p.unit(), &cell);
                }
                EXPECT_EQ(op(queue_, p.unit()), DBC_SUCCESS);
                DBCEXECINTPTR alone{};
                DBCExecPopS(queue_, p.unit(), &alone);
                EXPECT_EQ(in_code, alone.i) << a << ", " << b;
                EXPECT_EQ(p.unit()->stackptr, 0);
                EXPECT_EQ(States(), "");
                ++compared;
            }
        }
        Program p(queue_);
        p.PushInt(T);
        p.Call(op);
        p.Stop();
        EXPECT_EQ(p.Run(), DBC_ERROR);
        EXPECT_EQ(States(), "HY000");
    }
    // Two operators over 4 * 4 pairs make 32 comparisons, so a loop that ran short cannot pass
    // unnoticed.
    EXPECT_EQ(compared, 32);
}

TEST_F(NativeTest, LogicOverTruthCells) {
    // Unknown does not follow the usual three-valued tables here. U AND T is false and U OR F is
    // false; AND and OR stay unknown when both sides are. NOT keeps unknown as it is, while the
    // test for truth turns it into false.
    const struct {
        DBCEXECPROC op;
        std::intptr_t a;
        std::intptr_t b;
        std::intptr_t expected;
    } cases[] = {
        {DMExecuteAndS, U, T, F},    {DMExecuteAndS, U, U, U},    {DMExecuteAndS, T, T, T},
        {DMExecuteOrS, U, F, F},     {DMExecuteOrS, U, T, T},     {DMExecuteOrS, U, U, U},
        {DMExecuteNotS, U, 0, U},    {DMExecuteNotS, T, 0, F},    {DMExecuteNotS, F, 0, T},
        {DMExecuteIsTrueS, U, 0, F}, {DMExecuteIsTrueS, T, 0, T}, {DMExecuteIsTrueS, F, 0, F},
    };
    for (const auto& c : cases) {
        Program p(queue_);
        p.PushInt(c.a);
        bool unary = c.op == DMExecuteNotS || c.op == DMExecuteIsTrueS;
        // A unary operator takes one cell. Pushing the unused `b` as well would make it work on
        // the wrong cell and leave another behind, which the stack check below would report.
        if (!unary) {
            p.PushInt(c.b);
        }
        p.Call(c.op);
        p.Stop();
        EXPECT_EQ(p.RunForCell().i, c.expected) << c.a << ", " << c.b;
        EXPECT_EQ(p.unit()->stackptr, 0);
    }
}

// The counter is a global because an operator is a plain function and has nowhere else to keep
// state. A test must set it to 0 before it runs.
int runs_of_third = 0;
// Leaves the stack alone and returns the queue's current code, so placing it in a block changes
// nothing but the count and an earlier error still stops the run.
DBCRETURN CountThird(DBCHANDLE queue, PRUNUNIT) {
    ++runs_of_third;
    return DBCGetMsgCodeS(queue);
}

TEST_F(NativeTest, CoalesceRunsItsArgumentsOnlyUntilOneIsNotNull) {
    runs_of_third = 0;
    Program p(queue_);
    DBCLEN a = p.Value(Null());
    DBCLEN b = p.Value(Int(7));
    DBCLEN c = p.Value(Int(8));
    DBCLEN undefined = p.Value(NoData());
    // Main block: COALESCE(undefined, A, B, C) with the argument blocks
    // patched in below.
    DBCLEN push_c = p.PushInt(0);
    DBCLEN push_b = p.PushInt(0);
    DBCLEN push_a = p.PushInt(0);
    DBCLEN push_u = p.PushInt(0);
    // The count of argument blocks goes on top of their positions. These were pushed from the last
    // argument to the first, so the first argument's position lies nearest the top.
    p.PushInt(4);
    p.Call(DMExecuteCoalesceS);
    p.Stop();
    // The argument blocks lie behind the main block, so their positions are not known when it is
    // generated. Each push was given 0, and that operand is replaced here by the place where its
    // block begins. A counted block calls the counter before it pushes its value, so merely
    // entering it would show.
    auto argument = [&](DBCLEN push, DBCLEN value, bool counted) {
        p.Patch(push, p.here());
        if (counted) {
            p.Call(CountThird);
        }
        p.PushAddress(value);
        p.Stop();
    };
    argument(push_u, undefined, false);
    argument(push_a, a, false);
    argument(push_b, b, false);
    argument(push_c, c, true);
    // The value without data and the NULL are both passed over, and 7 ends the search. The block
    // for 8 must not be entered, so the counter stays at 0.
    EXPECT_EQ(Describe(p.RunForValue()), "int 7");
    EXPECT_EQ(runs_of_third, 0);
    EXPECT_EQ(p.unit()->stackptr, 0);
}

// When every argument is NULL the operator still has to leave a value to read, and that value is
// NULL.
TEST_F(NativeTest, CoalesceOfNullsIsNull) {
    Program p(queue_);
    DBCLEN a = p.Value(Null());
    DBCLEN push = p.PushInt(0);
    p.PushInt(1);
    p.Call(DMExecuteCoalesceS);
    p.Stop();
    p.Patch(push, p.here());
    p.PushAddress(a);
    p.Stop();
    EXPECT_EQ(Describe(p.RunForValue()), "NULL");
}

class Alice : public ks::sql::machine::SessionUser {
  public:
    // The view refers to a string literal, which lives as long as the program, so it stays valid
    // after the call returns.
    std::string_view UserName() const override { return "alice"; }
};

TEST_F(NativeTest, ValuesOfNullUserParametersAndNullif) {
    Alice alice;
    DBCVALUE parameter = Int(42);
    // A parameter is reached through a pointer to a pointer. The code keeps the address of `slot`,
    // and the value behind it is looked up when the block runs.
    DBCVALUE* slot = &parameter;
    Program p(queue_);
    DBCLEN result = p.Result();
    DBCLEN null_block = p.here();
    p.Call(DMExecuteNullS);
    p.Stop();
    DBCLEN user_block = p.here();
    p.PushPointer(&alice);
    p.PushAddress(result);
    p.Call(DMExecuteUserS);
    p.Stop();
    // A null user is allowed and gives a NULL value without any message.
    DBCLEN nobody_block = p.here();
    p.PushPointer(nullptr);
    p.PushAddress(result);
    p.Call(DMExecuteUserS);
    p.Stop();
    DBCLEN param_block = p.here();
    p.PushPointer(&slot);
    p.Call(DMExecuteParamS);
    p.Stop();
    // 3 and 3.0 are equal although their types differ, so NULLIF gives NULL. In the next block 3
    // and 4 differ, and the first operand comes back as it was.
    DBCLEN nullif_block = p.here();
    p.PushAddress(p.Value(Int(3)));
    p.PushAddress(p.Value(Dbl(3.0)));
    p.Call(DMExecuteNullIfS);
    p.Stop();
    DBCLEN nullif_kept = p.here();
    p.PushAddress(p.Value(Int(3)));
    p.PushAddress(p.Value(Int(4)));
    p.Call(DMExecuteNullIfS);
    p.Stop();
    EXPECT_EQ(Describe(p.RunForValue(null_block)), "NULL");
    EXPECT_EQ(Describe(p.RunForValue(user_block)), "char 'alice'");
    EXPECT_EQ(Describe(p.RunForValue(nobody_block)), "NULL");
    EXPECT_EQ(Describe(p.RunForValue(param_block)), "int 42");
    // The value changes in both type and content while the generated code stays as it is. The
    // second run must see the new value, which it could not if the first run had kept a copy.
    parameter = Chars("changed");
    EXPECT_EQ(Describe(p.RunForValue(param_block)), "char 'changed'");
    EXPECT_EQ(Describe(p.RunForValue(nullif_block)), "NULL");
    EXPECT_EQ(Describe(p.RunForValue(nullif_kept)), "int 3");
    EXPECT_EQ(States(), "");
}

TEST_F(NativeTest, ConvertBetweenCharacterAndBinary) {
    // Only the pairs of character and binary are converted, byte for byte, with trailing blanks
    // kept: "AB" and two blanks become 41422020. Other pairs pass through unchanged, so 5 stays an
    // integer even when the target is a character type.
    const struct {
        DBCVALUE value;
        int sql_type;
        const char* expected;
    } cases[] = {
        {Chars("AB"), DBC_SQL_BINARY, "binary 4142"},
        {Chars("AB  "), DBC_SQL_VARBINARY, "binary 41422020"},
        {Bytes("AB"), DBC_SQL_VARCHAR, "char 'AB'"},
        {Int(5), DBC_SQL_CHAR, "int 5"},
        {Chars("x"), DBC_SQL_INTEGER, "char 'x'"},
    };
    for (const auto& c : cases) {
        Program p(queue_);
        p.PushAddress(p.Value(c.value));
        p.PushInt(c.sql_type);
        p.PushAddress(p.Result());
        p.Call(DMExecuteConvertValueS);
        p.Stop();
        EXPECT_EQ(Describe(p.RunForValue()), c.expected) << Describe(c.value);
    }
}

// The key values of a binary value over a text field of six bytes: equal,
// lower bound, upper bound.
TEST_F(NativeTest, TextKeyValuesFollowTheFieldsBytes) {
    // For an equal key, trailing blanks and zero bytes are dropped and the rest is filled with
    // blanks to six bytes: "ab" and two zeros become 616220202020. A value of seven other bytes
    // keeps its length, so it can equal no field. A lower bound is trimmed but not filled. An
    // upper bound is cut or filled to six bytes before FF is added. Character values and NULL pass
    // through unchanged.
    const struct {
        DBCVALUE value;
        int bound;
        const char* expected;
    } cases[] = {
        {Bytes("ab"), 0, "binary 616220202020"},
        {Bytes("ab\0\0"), 0, "binary 616220202020"},
        {Bytes("ab "), 0, "binary 616220202020"},
        {Bytes(""), 0, "binary 202020202020"},
        {Bytes("abcdef"), 0, "binary 616263646566"},
        {Bytes("abcdefg"), 0, "binary 61626364656667"},
        {Bytes("ab  \0 "), 0, "binary 616220202020"},
        {Bytes("ab        "), 0, "binary 616220202020"},
        {Bytes("ab"), 1, "binary 6162"},
        {Bytes("ab \0 "), 1, "binary 6162"},
        {Bytes("ab\0"), 1, "binary 6162"},
        {Bytes("abcdefg"), 1, "binary 61626364656667"},
        // The greatest field of a text up to the value, and one byte more;
        // a byte below the blank ends the text that padding passes.
        {Bytes("ab"), 2, "binary 616220202020FF"},
        {Bytes("a\x01z"), 2, "binary 612020202020FF"},
        {Bytes("a \x01"), 2, "binary 612020202020FF"},
        {Bytes("\x05"), 2, "binary 202020202020FF"},
        {Bytes("abcdefg"), 2, "binary 616263646566FF"},
        {Bytes("ab        "), 2, "binary 616220202020FF"},
        {Chars("ab"), 0, "char 'ab'"},
        {Null(), 0, "NULL"},
    };
    for (const auto& c : cases) {
        Program p(queue_);
        p.PushAddress(p.Value(c.value));
        // The length of the field in bytes. It decides how far a short value is filled and where
        // an upper bound is cut.
        p.PushInt(6);
        p.PushInt(c.bound);
        p.PushAddress(p.Result());
        p.Call(DMExecuteTextKeyValueS);
        p.Stop();
        EXPECT_EQ(Describe(p.RunForValue()), c.expected) << Describe(c.value) << " " << c.bound;
    }
}

// Calls the function `code` on the `count` arguments already pushed.
void CallFunction(Program& p, int code, int count, DBCLEN result, const DBCTIMESTAMP* now) {
    // These four cells must lie above the arguments in just this order. The time is pushed as an
    // address, so the timestamp has to live until the block has run.
    p.PushInt(count);
    p.PushAddress(result);
    p.PushPointer(now);
    p.PushInt(code);
    p.Call(DMExecuteFunctionS);
}

TEST_F(NativeTest, FunctionsTakeTheirArgumentsInOrder) {
    const DBCTIMESTAMP now{2024, 3, 15, 10, 20, 30, 0};
    Program p(queue_);
    DBCLEN result = p.Result();
    // SUBSTRING('abcdef', 2, 3): the last argument is pushed first.
    DBCLEN substring = p.here();
    // The first argument has to lie on top of the others. Pushed the other way round, the text
    // would be taken for the length.
    p.PushAddress(p.Value(Int(3)));
    p.PushAddress(p.Value(Int(2)));
    p.PushAddress(p.Value(Chars("abcdef")));
    CallFunction(p, ks::sql::kFnSubstring, 3, result, &now);
    p.Stop();
    // TIMESTAMPADD(SQL_TSI_DAY, 1, NOW()): the interval is a code.
    DBCLEN add = p.here();
    // The timestamp and the amount are pushed as addresses of values, but the interval is a bare
    // integer cell. It still counts as one of the three arguments. 2024 is a leap year, so one day
    // after 28 February is the 29th.
    p.PushAddress(p.Value(Stamp(2024, 2, 28, 0, 0, 0)));
    p.PushAddress(p.Value(Int(1)));
    p.PushInt(ks::sql::kTsiDay);
    CallFunction(p, ks::sql::kFnTimestampAdd, 3, result, &now);
    p.Stop();
    // CONVERT('12', SQL_INTEGER): the target is a code.
    DBCLEN convert = p.here();
    p.PushInt(ks::sql::kToInteger);
    p.PushAddress(p.Value(Chars("12")));
    CallFunction(p, ks::sql::kFnConvert, 2, result, &now);
    p.Stop();
    // MOD(1, 0) stops the statement.
    DBCLEN mod = p.here();
    // The divisor is the last argument and so is pushed first. The other order would compute
    // MOD(0, 1), which is no error.
    p.PushAddress(p.Value(Int(0)));
    p.PushAddress(p.Value(Int(1)));
    CallFunction(p, ks::sql::kFnMod, 2, result, &now);
    p.Stop();
    EXPECT_EQ(Describe(p.RunForValue(substring)), "char 'bcd'");
    EXPECT_EQ(Describe(p.RunForValue(add)), "timestamp 2024-2-29 0:0:0.0");
    EXPECT_EQ(Describe(p.RunForValue(convert)), "int 12");
    // This block runs last because its error stays on the queue until the states are read, and it
    // would stop any block run before then.
    EXPECT_EQ(p.Run(mod), DBC_ERROR);
    EXPECT_EQ(States(), "22012");
}

// An aggregate whose value is a fixed count.
class CountOfThree : public ks::sql::machine::SetFunction {
  public:
    // Sets the type together with the data, since the type decides which member of the value is
    // read afterwards. The return value is the queue's current code, so an earlier error is passed
    // on.
    DBCRETURN Fill(DBCHANDLE queue, PRUNUNIT, DBCVALUE* result) override {
        result->type = DBC_VALUE_INTEGER;
        result->data.i = 3;
        return DBCGetMsgCodeS(queue);
    }
};

TEST_F(NativeTest, ASetFunctionFillsItsResult) {
    CountOfThree count;
    Program p(queue_);
    p.PushAddress(p.Result());
    p.PushPointer(&count);
    p.Call(DMExecuteSetFunctionS);
    p.Stop();
    EXPECT_EQ(Describe(p.RunForValue()), "int 3");
    EXPECT_EQ(p.unit()->stackptr, 0);
}

class SubqueryTest : public NativeTest {};

// Positions in the data area start at 0, so -1 cannot be mistaken for the place of a value.
constexpr DBCLEN kNoValue = -1;

// A block that pushes the value at `value` (unless kNoValue), the subquery,
// the integers, and calls `op`.
DBCLEN SubqueryBlock(Program& p, ks::sql::machine::SubqueryPlan* plan, DBCLEN value,
                     std::initializer_list<std::intptr_t> ints, DBCEXECPROC op) {
    DBCLEN start = p.here();
    if (value != kNoValue) {
        p.PushAddress(value);
    }
    // A subquery takes two cells, the plan and a second pointer that is null in these tests. The
    // plan is held by address and must outlive the runs of the block.
    p.PushPointer(plan);
    p.PushPointer(nullptr);
    for (std::intptr_t i : ints) {
        p.PushInt(i);
    }
    p.Call(op);
    p.Stop();
    return start;
}

// A block that fills the result at `target` by `op` and leaves its address.
DBCLEN ExtremeBlock(Program& p, ks::sql::machine::SubqueryPlan* plan, DBCLEN target,
                    DBCEXECPROC op) {
    DBCLEN start = p.here();
    p.PushPointer(plan);
    p.PushPointer(nullptr);
    p.PushAddress(target);
    p.Call(op);
    // The first push of the address was an operand of the call. It is pushed again so that the
    // block ends with the address of a value on the stack, which is what the caller reads.
    p.PushAddress(target);
    p.Stop();
    return start;
}

TEST_F(SubqueryTest, EmptySubqueries) {
    ListSubquery empty({});
    Program p(queue_);
    DBCLEN five = p.Value(Int(5));
    DBCLEN exists = SubqueryBlock(p, &empty, kNoValue, {}, DMExecuteSubQueryExistsS);
    DBCLEN equal_all = SubqueryBlock(p, &empty, five, {}, DMExecuteSubQueryEqualS);
    DBCLEN max = ExtremeBlock(p, &empty, p.Result(), DMExecuteSubQueryValueMaxS);
    // 5 = (SELECT ...), and NOT of it.
    auto five_equals_empty = [&] {
        p.PushAddress(five);
        p.PushPointer(&empty);
        p.PushPointer(nullptr);
        p.Call(DMExecuteSubQueryValueS);
        p.PushInt(ks::sql::kCompareEqual);
        p.Call(DMExecuteComparisonS);
    };
    DBCLEN scalar = p.here();
    five_equals_empty();
    p.Stop();
    DBCLEN not_scalar = p.here();
    five_equals_empty();
    p.Call(DMExecuteNotS);
    p.Stop();
    DBCLEN value = SubqueryBlock(p, &empty, kNoValue, {}, DMExecuteSubQueryValueS);
    // With no rows, EXISTS is false, the ALL form of equality is true because no row speaks
    // against it, and the maximum is NULL. A scalar subquery gives 100, a value without data, so
    // comparing 5 with it is unknown and NOT leaves that unknown.
    EXPECT_EQ(p.RunForCell(exists).i, F);
    EXPECT_EQ(p.RunForCell(equal_all).i, T);
    EXPECT_EQ(Describe(p.RunForValue(max)), "NULL");
    EXPECT_EQ(Describe(p.RunForValue(value)), "100");
    EXPECT_EQ(p.RunForCell(scalar).i, U);
    EXPECT_EQ(p.RunForCell(not_scalar).i, U);
    // Runs through all six comparison operators. Without rows the operator makes no difference:
    // ALL is true and ANY is false each time.
    for (int op = 1; op <= 6; ++op) {
        for (bool all : {true, false}) {
            Program q(queue_);
            SubqueryBlock(q, &empty, q.Value(Int(5)), {op, all ? 1 : 0},
                          DMExecuteSubQueryQuantifiedS);
            EXPECT_EQ(q.RunForCell().i, all ? T : F) << "op " << op << (all ? " ALL" : " ANY");
        }
    }
    // A subquery's end is never an error, nor does it leave 100 behind.
    EXPECT_EQ(DBCGetMsgCodeS(queue_), DBC_SUCCESS);
    EXPECT_EQ(States(), "");
}

TEST_F(SubqueryTest, SubqueriesWithRows) {
    // The order and the NULL both matter. The scalar subquery takes the first row, 3, without
    // complaint about the others, and NULL sorts below every number, which makes it the minimum.
    ListSubquery rows({Int(3), Int(9), Null(), Int(5)});
    Program p(queue_);
    DBCLEN five = p.Value(Int(5));
    DBCLEN four = p.Value(Int(4));
    DBCLEN target = p.Result();
    DBCLEN in = SubqueryBlock(p, &rows, five, {0}, DMExecuteInSubQueryS);
    // 4 is not among 3, 9, NULL and 5, and NOT IN answers true in spite of the NULL row.
    DBCLEN not_in = SubqueryBlock(p, &rows, four, {1}, DMExecuteInSubQueryS);
    DBCLEN scalar = SubqueryBlock(p, &rows, kNoValue, {}, DMExecuteSubQueryValueS);
    DBCLEN max = ExtremeBlock(p, &rows, target, DMExecuteSubQueryValueMaxS);
    DBCLEN min = ExtremeBlock(p, &rows, target, DMExecuteSubQueryValueMinS);
    DBCLEN greater_than_all =
        SubqueryBlock(p, &rows, five, {ks::sql::kCompareGreater, 1}, DMExecuteSubQueryQuantifiedS);
    DBCLEN greater_than_any =
        SubqueryBlock(p, &rows, five, {ks::sql::kCompareGreater, 0}, DMExecuteSubQueryQuantifiedS);
    EXPECT_EQ(p.RunForCell(in).i, T);
    EXPECT_EQ(p.RunForCell(not_in).i, T);
    EXPECT_EQ(Describe(p.RunForValue(scalar)), "int 3");
    // The maximum and the minimum are written to the same result, so each one has to be read
    // before the next block runs.
    EXPECT_EQ(Describe(p.RunForValue(max)), "int 9");
    EXPECT_EQ(Describe(p.RunForValue(min)), "NULL");
    // 5 > ALL fails at the row 9, while 5 > ANY already holds at the row 3.
    EXPECT_EQ(p.RunForCell(greater_than_all).i, F);
    EXPECT_EQ(p.RunForCell(greater_than_any).i, T);
    EXPECT_EQ(States(), "");
    EXPECT_EQ(DBCGetMsgCodeS(queue_), DBC_SUCCESS);
}

// The first IN test reads the rows; later ones search the values kept from
// a second reading, a list of plain numbers when every row is an INTEGER.
// Each probe is tested three times so that both ways answer, and the rows
// are read twice in all, not once per test.
TEST_F(SubqueryTest, InTestsSearchTheKeptValuesAsTheRowsWouldAnswer) {
    struct Probe {
        DBCVALUE value;
        bool in_integers;   // among INT_MIN, -1, 0, 7, 7, INT_MAX
        bool in_with_null;  // among 4, NULL, 2
    };
    // Each group of integers is tested at its ends and beside them. Dec(-10, 1) is -1.0 and
    // Dec(40, 1) is 4.0, so both match an integer of equal value. The doubles 2147483648.0 and
    // -2147483649.0 lie one beyond an INTEGER's range and must not be taken for INT_MAX or
    // INT_MIN, and 7.5 must not be cut to 7.
    const std::vector<Probe> probes = {
        {Int(INT_MIN), true, false},
        {Int(INT_MIN + 1), false, false},
        {Int(-1), true, false},
        {Int(0), true, false},
        {Int(7), true, false},
        {Int(8), false, false},
        {Int(INT_MAX), true, false},
        {Int(INT_MAX - 1), false, false},
        {Int(2), false, true},
        {Dbl(7.0), true, false},
        {Dbl(7.5), false, false},
        {Dec(-10, 1), true, false},
        {Dec(40, 1), false, true},
        {Null(), false, true},
        // A double among INTEGER values: the whole numbers within an
        // INTEGER's range only.
        {Dbl(-0.0), true, false},
        {Dbl(-1.0), true, false},
        {Dbl(2.0), false, true},
        {Dbl(INT_MAX), true, false},
        {Dbl(INT_MIN), true, false},
        {Dbl(2147483648.0), false, false},
        {Dbl(-2147483649.0), false, false},
        {Dbl(1e300), false, false},
        {Dbl(0.5), false, false},
    };
    for (const Probe& probe : probes) {
        for (bool with_null : {false, true}) {
            // The rows are unsorted and hold 7 twice, so the search cannot rely on the order they
            // come in. A new subquery for each probe makes sure that no kept values or fetch count
            // carry over from the last one.
            ListSubquery rows(with_null ? std::vector<DBCVALUE>{Int(4), Null(), Int(2)}
                                        : std::vector<DBCVALUE>{Int(7), Int(INT_MIN), Int(0),
                                                                Int(INT_MAX), Int(-1), Int(7)});
            Program p(queue_);
            const DBCLEN in =
                SubqueryBlock(p, &rows, p.Value(probe.value), {0}, DMExecuteInSubQueryS);
            const std::intptr_t expected =
                (with_null ? probe.in_with_null : probe.in_integers) ? T : F;
            for (int test = 1; test <= 3; ++test) {
                EXPECT_EQ(p.RunForCell(in).i, expected)
                    << Describe(probe.value) << (with_null ? " with NULL" : "") << ", test "
                    << test;
            }
            // Read once: each row, and the end.
            EXPECT_EQ(rows.fetched, with_null ? 4 : 7) << Describe(probe.value);
        }
    }
    EXPECT_EQ(States(), "");
    EXPECT_EQ(DBCGetMsgCodeS(queue_), DBC_SUCCESS);
}

// The values a key takes: each once, in the order the rows first gave it,
// however often it repeats; texts the comparison may take as equal but whose
// bytes differ stay apart (a key may hold both). Values without one order (a
// double that is not a number among them) come as the rows give them.
TEST_F(SubqueryTest, RowValuesComeOnceInTheRowsFirstOrder) {
    struct Case {
        const char* name;
        std::vector<DBCVALUE> rows;
        std::vector<DBCVALUE> values;
    };
    std::vector<DBCVALUE> many;
    for (int i = 0; i < 1000; ++i) {
        // 7919 ends in 9, so the last digit runs 0, 9, 8 and so on, and the values start -5, 4, 3.
        // After ten rows they repeat, which gives 1000 rows with ten different values. The largest
        // product, 999 * 7919, is 7911081 and fits an int.
        many.push_back(Int((i * 7919) % 10 - 5));
    }
    const double nan = std::nan("");
    // NULL counts as one value and is kept once. "A" and "a" both stay because their bytes differ.
    // One double that is not a number switches the removal of repeats off for the whole list, so
    // 1.0 comes twice.
    const std::vector<Case> cases = {
        {"none", {}, {}},
        {"integers",
         {Int(7), Int(INT_MIN), Int(7), Int(0), Int(INT_MIN)},
         {Int(7), Int(INT_MIN), Int(0)}},
        {"repeated",
         many,
         {Int(-5), Int(4), Int(3), Int(2), Int(1), Int(0), Int(-1), Int(-2), Int(-3), Int(-4)}},
        {"texts",
         {Chars("B"), Chars("A"), Chars("B"), Chars("a"), Chars("A")},
         {Chars("B"), Chars("A"), Chars("a")}},
        {"nulls", {Null(), Int(3), Null()}, {Null(), Int(3)}},
        {"not a number", {Dbl(1.0), Dbl(nan), Dbl(1.0)}, {Dbl(1.0), Dbl(nan), Dbl(1.0)}},
    };
    for (const Case& c : cases) {
        ListSubquery rows(c.rows);
        Program p(queue_);
        const DBCVALUE* const* values = nullptr;
        std::size_t count = 0;
        // The loop below reads through `values`, so a failure has to end the test here.
        ASSERT_TRUE(rows.RowValues(queue_, p.unit(), values, count)) << c.name;
        std::vector<std::string> got;
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < count; ++i) {
            // The values are compared by their descriptions. Compared as doubles, a value that is
            // not a number would not even equal itself.
            got.push_back(Describe(*values[i]));
        }
        for (const DBCVALUE& v : c.values) {
            expected.push_back(Describe(v));
        }
        EXPECT_EQ(got, expected) << c.name;
        // Read once: each row, and the end.
        EXPECT_EQ(rows.fetched, static_cast<int>(c.rows.size()) + 1) << c.name;
    }
    EXPECT_EQ(DBCGetMsgCodeS(queue_), DBC_SUCCESS);
}

}  // namespace
