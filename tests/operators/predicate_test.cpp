// Comparisons, BETWEEN, IS NULL, LIKE, IN and quantified comparisons, with
// null and undefined values on every side, and the logic over their answers.
#include <climits>
#include <string>
#include <vector>

#include "lib/dbc/values/value.h"
#include "lib/sqloperators/predicate.h"
#include "lib/sqloperators/truth.h"
#include "tests/operators/operators_fixture.h"
#include "tests/values/value_builders.h"

namespace {

using namespace ks::test;
using ks::sql::kCompareEqual;

constexpr DBCBOOL T = DBC_BOOL_TRUE;
constexpr DBCBOOL F = DBC_BOOL_FALSE;
constexpr DBCBOOL U = DBC_BOOL_UNKNOWN;

// A value outside the three becomes '?', so it shows up in the compared string instead of passing
// for a valid answer.
char Letter(DBCBOOL b) {
    return b == T ? 'T' : (b == F ? 'F' : (b == U ? 'U' : '?'));
}

// Adds nothing to QueueTest but a suite name; each test gets a fresh object and so its own empty
// queue.
class PredicateTest : public QueueTest {};

// One pair of operands and the answers of = <> < <= > >= in that order.
struct ComparisonCase {
    DBCVALUE left;
    DBCVALUE right;
    // One letter for each operator code, the letter for code op standing at index op - 1. For 1
    // against 2, "FTTTFF" says that <>, < and <= hold and the other three do not.
    const char* answers;
    // The SQLSTATEs that the "=" comparison alone must register; an empty string means none.
    const char* states;
};

TEST_F(PredicateTest, ComparisonsAnswerEveryOperatorForEveryPairOfOperands) {
    const ComparisonCase cases[] = {
        {Int(1), Int(2), "FTTTFF", ""},
        {Int(2), Int(1), "FTFFTT", ""},
        {Int(7), Int(7), "TFFTFT", ""},
        {Int(INT_MIN), Int(INT_MAX), "FTTTFF", ""},
        {Int(3), Dbl(3.0), "TFFTFT", ""},
        {Dbl(-0.5), Int(0), "FTTTFF", ""},
        // Integers against doubles as doubles, at the edges of both.
        {Int(INT_MAX), Dbl(2147483647.0), "TFFTFT", ""},
        {Int(INT_MAX), Dbl(2147483647.5), "FTTTFF", ""},
        {Dbl(-2147483648.5), Int(INT_MIN), "FTTTFF", ""},
        {Dbl(1.7976931348623157e308), Int(INT_MAX), "FTFFTT", ""},
        {Int(INT_MIN), Dbl(-1.7976931348623157e308), "FTFFTT", ""},
        // Negative zero is zero.
        {Dbl(-0.0), Dbl(0.0), "TFFTFT", ""},
        {Dbl(-0.0), Int(0), "TFFTFT", ""},
        {Int(0), Dbl(-0.0), "TFFTFT", ""},
        // Decimals by their value whatever their scale.
        {Dec(100, 2), Int(1), "TFFTFT", ""},
        {Dec(150, 2), Int(1), "FTFFTT", ""},
        {Dec(150, 2), Dbl(1.5), "TFFTFT", ""},
        {Dec(-5, 1), Dec(-50, 2), "TFFTFT", ""},
        // Null is a value: equal to null, below everything else.
        {Null(), Null(), "TFFTFT", ""},
        {Null(), Int(1), "FTTTFF", ""},
        {Int(1), Null(), "FTFFTT", ""},
        {Null(), Int(INT_MIN), "FTTTFF", ""},
        {Null(), Chars(""), "FTTTFF", ""},
        // Undefined on either side: UNKNOWN for every operator.
        {NoData(), Int(1), "UUUUUU", ""},
        {Int(1), NoData(), "UUUUUU", ""},
        {NoData(), Null(), "UUUUUU", ""},
        {Null(), NoData(), "UUUUUU", ""},
        {NoData(), NoData(), "UUUUUU", ""},
        // Text: collation order, trailing blanks ignored, case counts.
        {Chars("abc"), Chars("abc   "), "TFFTFT", ""},
        {Chars("a"), Chars("b"), "FTTTFF", ""},
        {Chars("A  "), Chars("A"), "TFFTFT", ""},
        {Chars("a"), Chars("A"), "FTTTFF", ""},
        {Chars("AB"), Chars("A"), "FTFFTT", ""},
        {Chars("   "), Chars(nullptr, 0), "TFFTFT", ""},
        // Bytes above 127 by their sort units: a ligature is its letters, an
        // accent sorts after the bare letter, the soft hyphen weighs nothing,
        // two bytes of one unit are equal; low-values at the end are padding,
        // inside they make the texts compare bytewise.
        {Chars("\xc6"), Chars("AE"), "TFFTFT", ""},
        {Chars("\xc6"), Chars("A"), "FTFFTT", ""},
        {Chars("\xc4"), Chars("A"), "FTFFTT", ""},
        {Chars("\xc4"), Chars("B"), "FTTTFF", ""},
        {Chars("A\xad"), Chars("A "), "TFFTFT", ""},
        {Chars("^"), Chars("\x88"), "TFFTFT", ""},
        {Chars("\xe9"), Chars("\xc9"), "FTTTFF", ""},
        {Chars("A\0\0", 3), Chars("A"), "TFFTFT", ""},
        // A text holding a NUL sorts after every text without one.
        {Chars("A\0B", 3), Chars("AB"), "FTFFTT", ""},
        {Chars("W\0EST", 5), Chars("a"), "FTFFTT", ""},
        // Values that cannot be compared: an error, counted as equal.
        {Int(1), Chars("1"), "TFFTFT", "HY000"},
    };
    for (const ComparisonCase& c : cases) {
        std::string answers;
        std::string states;
        // The codes 1 to 6 have to run in the order = <> < <= > >=, because the answers are joined
        // in loop order and compared as one string.
        for (int op = 1; op <= 6; ++op) {
            answers += Letter(ks::sql::ComparisonPredicate(queue_, op, &c.left, &c.right));
            // States() empties the queue and so runs after every operator, although only the
            // result for code 1 is kept. Without it the records of one pair would be counted
            // against the next.
            std::string s = States();
            if (op == 1) {
                states = s;
            }
        }
        EXPECT_EQ(answers, c.answers) << Describe(c.left) << " vs " << Describe(c.right);
        EXPECT_EQ(states, c.states) << Describe(c.left) << " vs " << Describe(c.right);
    }
}

// Every operator answers as the order of DBCCompareS says, for every pair of
// values at the edges of their types: the comparisons done in place agree
// with it, errors included.
TEST_F(PredicateTest, ComparisonsFollowTheOrderOfDBCCompareS) {
    const std::vector<DBCVALUE> values = EdgeValues();
    for (const DBCVALUE& left : values) {
        for (const DBCVALUE& right : values) {
            const int order = DBCCompareS(queue_, &left, &right);
            // Drained before the predicate runs, so that the records of DBCCompareS and those of
            // the predicate are not mixed.
            const std::string order_states = States();
            // Turns the order into six answers: 100 means undefined, -1 less and 1 greater.
            // Whatever else comes back counts as equal, which is also where pairs that cannot be
            // compared end up.
            const char* expected = order == 100  ? "UUUUUU"
                                   : order == -1 ? "FTTTFF"
                                   : order == 1  ? "FTFFTT"
                                                 : "TFFTFT";
            std::string answers;
            for (int op = 1; op <= 6; ++op) {
                answers += Letter(ks::sql::ComparisonPredicate(queue_, op, &left, &right));
                const std::string states = States();
                if (op == 1) {
                    // For an undefined pair the predicate must stay silent, whatever DBCCompareS
                    // registered. For other pairs the "=" comparison has to report the same states
                    // as DBCCompareS did.
                    EXPECT_EQ(states, order == 100 ? "" : order_states)
                        << Describe(left) << " vs " << Describe(right);
                }
            }
            EXPECT_EQ(answers, expected) << Describe(left) << " vs " << Describe(right);
        }
    }
}

// Tries the codes just outside the range, 0 and 7. The value is compared with itself, so treating
// a bad code as =, <= or >= would give TRUE and be caught. The answer is FALSE, not UNKNOWN.
TEST_F(PredicateTest, AnUnknownOperatorCodeIsFalse) {
    DBCVALUE one = Int(1);
    EXPECT_EQ(ks::sql::ComparisonPredicate(queue_, 0, &one, &one), F);
    EXPECT_EQ(ks::sql::ComparisonPredicate(queue_, 7, &one, &one), F);
}

struct BetweenCase {
    DBCVALUE value;
    DBCVALUE low;
    DBCVALUE high;
    DBCBOOL expected;
};

// The bounds are inclusive and may be swapped: 5 lies between 10 and 1 just as between 1 and 10.
// Null takes part as the lowest value, so 3 is between null and 5, and null is between null and 5
// but not between 1 and 5. One undefined operand in any of the three places gives UNKNOWN.
TEST_F(PredicateTest, BetweenTakesItsBoundsInEitherOrder) {
    const BetweenCase cases[] = {
        {Int(5), Int(1), Int(10), T},
        {Int(5), Int(10), Int(1), T},
        {Int(0), Int(1), Int(10), F},
        {Int(11), Int(10), Int(1), F},
        {Int(1), Int(1), Int(1), T},
        {Int(INT_MIN), Int(INT_MIN), Int(INT_MAX), T},
        {Int(INT_MAX), Int(INT_MIN), Int(INT_MAX), T},
        {Dbl(1.5), Int(1), Int(2), T},
        {Null(), Int(1), Int(5), F},
        {Null(), Null(), Int(5), T},
        {Int(3), Null(), Int(5), T},
        {NoData(), Int(1), Int(5), U},
        {Int(3), NoData(), Int(5), U},
        {Int(3), Int(1), NoData(), U},
        {Chars("b"), Chars("c"), Chars("a"), T},
    };
    for (const BetweenCase& c : cases) {
        EXPECT_EQ(ks::sql::BetweenPredicate(queue_, &c.value, &c.low, &c.high), c.expected)
            << Describe(c.value) << " BETWEEN " << Describe(c.low) << " AND " << Describe(c.high);
    }
    // Read once after the loop, which is enough because a record left by any of the cases would
    // make the string non-empty.
    EXPECT_EQ(States(), "");
}

// The first argument of NullPredicate selects IS NOT NULL. Zero and the empty text are values, not
// nulls. For an undefined value both forms give UNKNOWN, so the second is not simply "TRUE unless
// IS NULL is TRUE".
TEST_F(PredicateTest, IsNullIsUnknownOnlyForUndefinedValues) {
    const struct {
        DBCVALUE value;
        DBCBOOL is_null;
        DBCBOOL is_not_null;
    } cases[] = {
        {Null(), T, F},
        {Int(0), F, T},
        {Chars(""), F, T},
        {NoData(), U, U},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ks::sql::NullPredicate(false, &c.value), c.is_null) << Describe(c.value);
        EXPECT_EQ(ks::sql::NullPredicate(true, &c.value), c.is_not_null) << Describe(c.value);
    }
}

struct LikeCase {
    DBCVALUE value;
    DBCVALUE pattern;
    // Zero means that the pattern has no escape character.
    char escape;
    DBCBOOL like;
    // Listed separately because it cannot be derived with TruthNot: where LIKE is UNKNOWN, NOT
    // LIKE is TRUE, while TruthNot would keep UNKNOWN.
    DBCBOOL not_like;
};

// Trailing blanks are treated differently on the two sides. Those of the value are ignored, so
// "ABC   " matches "abc", but those of the pattern must be matched, so "abc" does not match "abc
// ". In "abcabcabd" LIKE "%abc%abd" the first segment fits at offset 0 and the last at offset 6,
// with the middle "abc" taken by the second "%".
TEST_F(PredicateTest, LikeMatchesWithoutRegardToCaseAndHonoursEscapes) {
    const LikeCase cases[] = {
        {Chars("abc"), Chars("a%"), 0, T, F},
        {Chars("ABC"), Chars("abc"), 0, T, F},
        {Chars("ABC   "), Chars("abc"), 0, T, F},
        {Chars("abc"), Chars("abc "), 0, F, T},
        {Chars(""), Chars(""), 0, T, F},
        {Chars(""), Chars("%"), 0, T, F},
        {Chars("   "), Chars(""), 0, T, F},
        {Chars("abc"), Chars("_b_"), 0, T, F},
        {Chars("abc"), Chars("____"), 0, F, T},
        // Several "%": each segment placed where it fits.
        {Chars("abcabcabd"), Chars("%abc%abd"), 0, T, F},
        {Chars("xaybzc"), Chars("%a%b%c%"), 0, T, F},
        {Chars("xaybz"), Chars("%a%b%c%"), 0, F, T},
        {Chars("aXbXc"), Chars("a%%c"), 0, T, F},
        // Escapes: the next character is literal; a trailing escape matches
        // nothing.
        {Chars("a%b"), Chars("a\\%b"), '\\', T, F},
        {Chars("axb"), Chars("a\\%b"), '\\', F, T},
        {Chars("a_b"), Chars("a!_b"), '!', T, F},
        {Chars("axb"), Chars("a!_b"), '!', F, T},
        {Chars("a!"), Chars("a!!"), '!', T, F},
        {Chars("a"), Chars("a!"), '!', F, T},
        // Null expression: FALSE; null pattern or undefined: UNKNOWN, and NOT
        // LIKE of UNKNOWN is TRUE.
        {Null(), Chars("a"), 0, F, T},
        {Chars("a"), Null(), 0, U, T},
        {NoData(), Chars("a"), 0, U, T},
        {Chars("a"), NoData(), 0, U, T},
    };
    for (const LikeCase& c : cases) {
        // The pattern is passed before the value, the reverse of how SQL writes it. Both have the
        // same type, so the compiler would not notice a swap.
        EXPECT_EQ(ks::sql::LikePredicate(queue_, false, c.escape, &c.pattern, &c.value), c.like)
            << Describe(c.value) << " LIKE " << Describe(c.pattern);
        EXPECT_EQ(ks::sql::LikePredicate(queue_, true, c.escape, &c.pattern, &c.value), c.not_like)
            << Describe(c.value) << " NOT LIKE " << Describe(c.pattern);
    }
    EXPECT_EQ(States(), "");
}

// Unlike a comparison of mismatched types, which counts as equal, LIKE answers UNKNOWN here. Both
// register a single HY000.
TEST_F(PredicateTest, LikeOfANumberIsATypeMismatch) {
    DBCVALUE number = Int(5);
    DBCVALUE pattern = Chars("5");
    EXPECT_EQ(ks::sql::LikePredicate(queue_, false, 0, &pattern, &number), U);
    EXPECT_EQ(States(), "HY000");
}

// No time limit is set, so a matcher that backtracks would show as a run that does not end. The
// pattern needs thirty times "a" and then a "b": the text of 20000 times "a" has no "b" and fails,
// and turning its last letter into "b" makes it match.
TEST_F(PredicateTest, LikeWithManyPercentSignsOnALongTextEndsQuickly) {
    // Backtracking over every "%" would take longer than the age of the
    // universe here; the matcher places each segment once.
    std::string text(20000, 'a');
    std::string pattern;
    for (int i = 0; i < 30; ++i) {
        pattern += "%a";
    }
    pattern += "%b";
    DBCVALUE value = Chars(text);
    DBCVALUE like = Chars(pattern);
    EXPECT_EQ(ks::sql::LikePredicate(queue_, false, 0, &like, &value), F);
    text.back() = 'b';
    // Built again after the text changes, so the test does not depend on whether a DBCVALUE copies
    // its text or points to it.
    value = Chars(text);
    EXPECT_EQ(ks::sql::LikePredicate(queue_, false, 0, &like, &value), T);
}

struct InCase {
    DBCVALUE value;
    std::vector<DBCVALUE> list;
    DBCBOOL in;
    DBCBOOL not_in;
};

// Null is searched for like any other value: it is found in (1, 2, null), while against (1, 2) IN
// is FALSE and NOT IN is TRUE, not UNKNOWN. An empty list gives FALSE for a defined value but
// UNKNOWN for an undefined one.
TEST_F(PredicateTest, InFindsTheFirstEqualElementAndNullFindsNull) {
    const InCase cases[] = {
        {Int(2), {Int(1), Int(2)}, T, F},
        {Int(3), {Int(1), Int(2)}, F, T},
        {Null(), {Int(1), Int(2), Null()}, T, F},
        {Null(), {Int(1), Int(2)}, F, T},
        {Int(1), {}, F, T},
        {Dbl(2.0), {Int(1), Int(2)}, T, F},
        {Chars("b "), {Chars("a"), Chars("b")}, T, F},
        // An undefined value is in no list and out of none.
        {NoData(), {Int(1), Int(2)}, U, U},
        {NoData(), {}, U, U},
    };
    for (const InCase& c : cases) {
        // The predicate takes pointers, which here refer to the elements of c.list; these stay in
        // place for both calls.
        std::vector<const DBCVALUE*> list;
        for (const DBCVALUE& v : c.list) {
            list.push_back(&v);
        }
        EXPECT_EQ(ks::sql::InValuesPredicate(queue_, false, &c.value, list), c.in)
            << Describe(c.value);
        EXPECT_EQ(ks::sql::InValuesPredicate(queue_, true, &c.value, list), c.not_in)
            << Describe(c.value);
    }
    EXPECT_EQ(States(), "");
}

struct QuantifiedCase {
    // Comparison code from 1 to 6, applied as "value op row", with the value on the left.
    int op;
    // True for ALL, false for ANY.
    bool all;
    DBCVALUE value;
    std::vector<DBCVALUE> rows;
    DBCBOOL expected;
};

TEST_F(PredicateTest, QuantifiedComparisonsOverNoRowsAreTrueForAllAndFalseForAny) {
    std::vector<QuantifiedCase> cases;
    // With no rows nothing can contradict ALL and nothing can satisfy ANY, so the operator and the
    // value do not matter. Each operator is tried with a number and with null, which makes 24
    // cases.
    for (int op = 1; op <= 6; ++op) {
        cases.push_back({op, true, Int(5), {}, T});
        cases.push_back({op, false, Int(5), {}, F});
        cases.push_back({op, true, Null(), {}, T});
        cases.push_back({op, false, Null(), {}, F});
    }
    // For 2 < (1, 2, 3), ALL is already FALSE at the first row, since 2 < 1 fails, whereas ANY has
    // to reach the third row to become TRUE.
    const QuantifiedCase with_rows[] = {
        {ks::sql::kCompareLess, true, Int(0), {Int(1), Int(2), Int(3)}, T},
        {ks::sql::kCompareLess, true, Int(2), {Int(1), Int(2), Int(3)}, F},
        {ks::sql::kCompareLess, false, Int(2), {Int(1), Int(2), Int(3)}, T},
        {ks::sql::kCompareLess, false, Int(5), {Int(1), Int(2), Int(3)}, F},
        {kCompareEqual, true, Int(1), {Int(1), Int(1)}, T},
        {kCompareEqual, true, Int(1), {Int(1), Int(2)}, F},
        {ks::sql::kCompareGreaterOrEqual, true, Int(3), {Int(1), Int(2), Int(3)}, T},
        {ks::sql::kCompareNotEqual, false, Int(1), {Int(1), Int(1)}, F},
        // An undefined value compared with rows is UNKNOWN.
        {kCompareEqual, true, NoData(), {Int(1)}, U},
        {kCompareEqual, false, NoData(), {Int(1)}, U},
    };
    cases.insert(cases.end(), std::begin(with_rows), std::end(with_rows));
    for (const QuantifiedCase& c : cases) {
        // Carries the answer from row to row, so each case needs a new one.
        ks::sql::Quantified q(c.op, c.all);
        for (const DBCVALUE& row : c.rows) {
            // Asked before each row, so that the loop can stop early; Answer() must then be right
            // without the remaining rows.
            if (q.Done()) {
                break;
            }
            q.Add(queue_, &c.value, &row);
        }
        EXPECT_EQ(q.Answer(), c.expected)
            << Describe(c.value) << " op " << c.op << (c.all ? " ALL" : " ANY") << " over "
            << c.rows.size() << " rows";
    }
}

// The nine rows are all pairs of the three values, in both orders, so an operand treated
// differently on the left and right would show. FALSE decides AND and TRUE decides OR even against
// UNKNOWN: F AND U is F, T OR U is T.
TEST(TruthTest, NotAndOrFollowTheirTablesAndOnlyTruePassesAFilter) {
    const struct {
        DBCBOOL a;
        DBCBOOL b;
        // The underscore is needed because "and" and "or" are operator words in C++.
        DBCBOOL and_;
        DBCBOOL or_;
    } cases[] = {
        {T, T, T, T}, {T, F, F, T}, {F, T, F, T}, {F, F, F, F}, {T, U, F, T},
        {U, T, F, T}, {F, U, F, F}, {U, F, F, F}, {U, U, U, U},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ks::sql::TruthAnd(c.a, c.b), c.and_) << c.a << " AND " << c.b;
        EXPECT_EQ(ks::sql::TruthOr(c.a, c.b), c.or_) << c.a << " OR " << c.b;
    }
    EXPECT_EQ(ks::sql::TruthNot(T), F);
    EXPECT_EQ(ks::sql::TruthNot(F), T);
    EXPECT_EQ(ks::sql::TruthNot(U), U);
    // A value that is neither TRUE nor FALSE is negated to UNKNOWN.
    EXPECT_EQ(ks::sql::TruthNot(7), U);
    EXPECT_TRUE(ks::sql::Accepts(T));
    EXPECT_FALSE(ks::sql::Accepts(F));
    EXPECT_FALSE(ks::sql::Accepts(U));
    // A plain 1 is not DBC_BOOL_TRUE, so a C++ bool must not be passed on as a DBCBOOL: its true
    // would be filtered out.
    EXPECT_FALSE(ks::sql::Accepts(1));
}

}  // namespace
