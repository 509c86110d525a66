// Every production of the grammar, accepted and rejected, as canonical trees
// and exact messages.
#include <gmock/gmock.h>

#include "tests/parser/parser_fixture.h"

namespace ks::test {
namespace {

// One row of the accepted table: a request text and the canonical trees it has to give. It has no
// field for messages, because a row here stands for a text that parses without leaving one.
struct AcceptedCase {
    std::string sql;
    // One entry per statement, in the order of the text, so "SELECT A FROM T; DELETE FROM T" needs
    // two entries, the second being "(delete T)". The vectors are compared whole, and a missing or
    // extra tree fails the row just as a wrong one does.
    std::vector<std::string> trees;
};

// A row of the rejected table lists messages only. The parser can still hand back trees for a
// refused text, but this suite does not look at them; the refused rows of kPlainForms pin both.
struct RejectedCase {
    std::string sql;
    // Each entry is state, native code and text joined by single blanks, as in "42000 -1 Operand
    // expected before  FROM". Texts of the "expected before" kind put two blanks ahead of the
    // offending token, and nothing follows those blanks when the input has ended, so trailing
    // spaces in an entry count.
    std::vector<std::string> messages;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of its type. It makes a failing row show its SQL text; without it the parameter would be printed
// as raw bytes.
void PrintTo(const AcceptedCase& c, std::ostream* os) {
    *os << c.sql;
}

void PrintTo(const RejectedCase& c, std::ostream* os) {
    *os << c.sql;
}

// The included text is pasted into the initializer, so it may hold nothing but braced rows
// separated by commas, and comments. A row's position becomes the number at the end of its test
// name, so a row inserted in the middle renumbers the tests after it.
const AcceptedCase kAccepted[] = {
#include "tests/parser/accepted_cases.inc"
};

const RejectedCase kRejected[] = {
#include "tests/parser/rejected_cases.inc"
};

class Accepted : public ::testing::TestWithParam<AcceptedCase> {};

// The checks are all EXPECTs, so a broken row reports its messages, its code and its trees
// together. That tells a text that is now refused from one whose tree has merely changed.
TEST_P(Accepted, GivesItsTree) {
    // Parse destroys its request, and with it the heap given to the parser, before it returns. The
    // result holds only strings and a code, so it can be read afterwards.
    const Parsed parsed = Parse(GetParam().sql);
    // A record of any severity fails the row, so an accepted text may not leave even a warning.
    EXPECT_THAT(parsed.messages, ::testing::IsEmpty());
    EXPECT_EQ(parsed.code, DBC_SUCCESS);
    EXPECT_EQ(parsed.trees, GetParam().trees);
}

// The three suites of this program share the prefix Grammar and are kept apart by the fixture
// name, as in Grammar/Accepted.GivesItsTree/0 and Grammar/Rejected.LeavesItsMessages/0.
INSTANTIATE_TEST_SUITE_P(Grammar, Accepted, ::testing::ValuesIn(kAccepted));

class Rejected : public ::testing::TestWithParam<RejectedCase> {};

TEST_P(Rejected, LeavesItsMessages) {
    const Parsed parsed = Parse(GetParam().sql);
    // The full list is compared in queue order, so the follow-on messages of error recovery are
    // pinned along with the first one. A change that only adds, drops or reorders a later message
    // fails here.
    EXPECT_EQ(parsed.messages, GetParam().messages);
    // The fixture takes the code before it drains the queue, so it still reflects the messages
    // compared above. Errors give a value below zero.
    EXPECT_LT(parsed.code, 0);
}

INSTANTIATE_TEST_SUITE_P(Grammar, Rejected, ::testing::ValuesIn(kRejected));

// Comparisons, table references and set functions at the edge of their
// plainest forms (a column of one or two names against such a column or a
// short unsigned integer; a table of one name, with or without a
// correlation name, that no join follows; a set function without DISTINCT),
// which are taken without a trial parse: inside them and
// just beyond them, the same tree or the same messages.
struct PlainCase {
    std::string sql;
    std::vector<std::string> trees;
    // An empty list means the text must parse without error. For a refused text the list follows
    // the recovery step by step: after "A =" with nothing behind it, the parser goes on as if a
    // quantified comparison had begun, so it asks for ANY, then '(' and SELECT, and the tree holds
    // "= any" over an empty query.
    std::vector<std::string> messages;  // when it is refused
};

void PrintTo(const PlainCase& c, std::ostream* os) {
    *os << c.sql;
}

// The number after @ is the zero-based offset of the predicate's first character: in "SELECT A
// FROM T WHERE A.B = C AND D < 5" the first predicate starts at 22 and the second at 34. Number
// rows straddle the integer range: 1234567890 stays an int, while 2147483648, one above the
// largest signed 32-bit value, becomes a double. Raw strings with the ~ delimiter let quotes,
// parentheses and the backslash of the LIKE escape stand unescaped. Keep new rows in pairs where
// possible, one inside a plain form and one just past it.
const PlainCase kPlainForms[] = {
    {R"~(SELECT A FROM T WHERE A = 1)~",
     {R"~((select (query (select A) (from (table T)) (where (=@22 A (int 1))))))~"},
     {}},
    {R"~(SELECT A FROM T WHERE T.A <> B)~",
     {R"~((select (query (select A) (from (table T)) (where (<>@22 T.A B)))))~"},
     {}},
    {R"~(SELECT A FROM T WHERE "Q" <= T.B)~",
     {R"~((select (query (select A) (from (table T)) (where (<=@22 Q T.B)))))~"},
     {}},
    {R"~(SELECT A FROM T WHERE A = 123456789)~",
     {R"~((select (query (select A) (from (table T)) (where (=@22 A (int 123456789))))))~"},
     {}},
    {R"~(SELECT A FROM T WHERE A = 1234567890)~",
     {R"~((select (query (select A) (from (table T)) (where (=@22 A (int 1234567890))))))~"},
     {}},
    {R"~(SELECT A FROM T WHERE A > 2147483648)~",
     {R"~((select (query (select A) (from (table T)) (where (>@22 A (double 2147483648))))))~"},
     {}},
    {R"~(SELECT A FROM T WHERE A = B + 1)~",
     {R"~((select (query (select A) (from (table T)) (where (=@22 A (+ B (int 1)))))))~"},
     {}},
    {R"~(SELECT A FROM T WHERE A = B.C)~",
     {R"~((select (query (select A) (from (table T)) (where (=@22 A B.C)))))~"},
     {}},
    {R"~(SELECT A FROM T WHERE A.B = C AND D < 5)~",
     {R"~((select (query (select A) (from (table T)) (where (and (=@22 A.B C) (<@34 D (int 5)))))))~"},
     {}},
    {R"~(SELECT A FROM T WHERE A = ABS(B))~",
     {R"~((select (query (select A) (from (table T)) (where (=@22 A (fn 54 B))))))~"},
     {}},
    {R"~(SELECT A FROM T WHERE ABS(A) = 1)~",
     {R"~((select (query (select A) (from (table T)) (where (=@22 (fn 54 A) (int 1))))))~"},
     {}},
    {R"~(SELECT A FROM T WHERE A = ALL (SELECT B FROM U))~",
     {R"~((select (query (select A) (from (table T)) (where (= all@22 A (query (select B) (from (table U))))))))~"},
     {}},
    {R"~(SELECT A FROM T WHERE A = (SELECT B FROM U))~",
     {R"~((select (query (select A) (from (table T)) (where (=@22 A (query (select B) (from (table U))))))))~"},
     {}},
    {R"~(SELECT A FROM T WHERE C..T.A = 1)~",
     {R"~((select (query (select A) (from (table T)) (where (=@22 C..T.A (int 1))))))~"},
     {}},
    {R"~(SELECT A FROM T WHERE A = C..T.B)~",
     {R"~((select (query (select A) (from (table T)) (where (=@22 A C..T.B)))))~"},
     {}},
    {R"~(SELECT A FROM T WHERE A = ?)~",
     {R"~((select (query (select A) (from (table T)) (where (=@22 A ?1)))))~"},
     {}},
    {R"~(SELECT A FROM T WHERE A >= -1)~",
     {R"~((select (query (select A) (from (table T)) (where (>=@22 A (int -1))))))~"},
     {}},
    {R"~(SELECT A FROM T WHERE A BETWEEN 1 AND 2)~",
     {R"~((select (query (select A) (from (table T)) (where (between@22 A (int 1) (int 2))))))~"},
     {}},
    {R"~(SELECT A FROM T WHERE A IN (1, 2))~",
     {R"~((select (query (select A) (from (table T)) (where (in@22 A ((int 1) (int 2)))))))~"},
     {}},
    {R"~(SELECT A FROM T WHERE A IS NULL)~",
     {R"~((select (query (select A) (from (table T)) (where (is-null@22 A)))))~"},
     {}},
    {R"~(SELECT A FROM T WHERE T.A LIKE 'x')~",
     {R"~((select (query (select A) (from (table T)) (where (like@22 T.A (char 'x') '\')))))~"},
     {}},
    {R"~(SELECT A FROM T WHERE S.T.A = 1)~",
     {R"~((select (query (select A) (from (table T)))))~"},
     {R"~(42000 -1 Missing predicate definition (BETWEEN, IN, LIKE, NULL, Comparison) before  S)~",
      R"~(42000 -1 Additional characters found after the end of the SQL statement)~"}},
    {R"~(SELECT A FROM T WHERE A = S.T.B)~",
     {R"~((select (query (select A) (from (table T)) (where (= any@22 A (query (select S.T.B) (from (table <none>))))))))~"},
     {R"~(42000 -1 ANY  expected before  S)~", R"~(42000 -1 '('  expected before  S)~",
      R"~(42000 -1 SELECT  expected before  S)~", R"~(42000 -1 Schemata are not supported)~",
      R"~(42000 -1 FROM  expected before  )~", R"~(42000 -1 <identifier>  expected before  )~",
      R"~(42000 -1 ')'  expected before  )~"}},
    {R"~(SELECT A FROM T WHERE A =)~",
     {R"~((select (query (select A) (from (table T)) (where (= any@22 A (query (select <none>) (from (table <none>))))))))~"},
     {R"~(42000 -1 ANY  expected before  )~", R"~(42000 -1 '('  expected before  )~",
      R"~(42000 -1 SELECT  expected before  )~", R"~(42000 -1 Operand expected before  )~",
      R"~(42000 -1 FROM  expected before  )~", R"~(42000 -1 <identifier>  expected before  )~",
      R"~(42000 -1 ')'  expected before  )~"}},
    {R"~(SELECT A FROM T WHERE A = B.)~",
     {R"~((select (query (select A) (from (table T)) (where (= any@22 A (query (select B.) (from (table <none>))))))))~"},
     {R"~(42000 -1 ANY  expected before  B)~", R"~(42000 -1 '('  expected before  B)~",
      R"~(42000 -1 SELECT  expected before  B)~", R"~(42000 -1 <identifier>  expected before  )~",
      R"~(42000 -1 FROM  expected before  )~", R"~(42000 -1 <identifier>  expected before  )~",
      R"~(42000 -1 ')'  expected before  )~"}},
    {R"~(SELECT A FROM T WHERE A = B. = 1)~",
     {R"~((select (query (select A) (from (table T)) (where (= any@22 A (query (select B.) (from (table <none>))))))))~"},
     {R"~(42000 -1 ANY  expected before  B)~", R"~(42000 -1 '('  expected before  B)~",
      R"~(42000 -1 SELECT  expected before  B)~", R"~(42000 -1 <identifier>  expected before  =)~",
      R"~(42000 -1 FROM  expected before  =)~", R"~(42000 -1 <identifier>  expected before  =)~",
      R"~(42000 -1 ')'  expected before  =)~",
      R"~(42000 -1 Additional characters found after the end of the SQL statement)~"}},
    {R"~(SELECT A FROM T WHERE A = 1 +)~",
     {R"~((select (query (select A) (from (table T)) (where (=@22 A (+ (int 1) <none>))))))~"},
     {R"~(42000 -1 Operand expected before  )~"}},
    {R"~(SELECT A FROM T WHERE A = B(1))~",
     {R"~((select (query (select A) (from (table T)) (where (=@22 A B)))))~"},
     {R"~(42000 -1 Additional characters found after the end of the SQL statement)~"}},
    {R"~(SELECT A FROM T WHERE A.B.C.D = 1)~",
     {R"~((select (query (select A) (from (table T)))))~"},
     {R"~(42000 -1 Missing predicate definition (BETWEEN, IN, LIKE, NULL, Comparison) before  A)~",
      R"~(42000 -1 Additional characters found after the end of the SQL statement)~"}},
    {R"~(SELECT A FROM T X, U Y WHERE X.A = Y.B)~",
     {R"~((select (query (select A) (from (table T X) (table U Y)) (where (=@29 X.A Y.B)))))~"},
     {}},
    {R"~(SELECT A FROM T, U)~",
     {R"~((select (query (select A) (from (table T) (table U)))))~"},
     {}},
    {R"~(SELECT A FROM T LEFT OUTER JOIN U ON T.A = U.A)~",
     {R"~((select (query (select A) (from (join left T (join single U) (on (=@37 T.A U.A)))))))~"},
     {}},
    {R"~(SELECT A FROM T X INNER JOIN U Y ON X.A = Y.A)~",
     {R"~((select (query (select A) (from (join inner T X (join single U Y) (on (=@36 X.A Y.A)))))))~"},
     {}},
    {R"~(SELECT A FROM T X RIGHT OUTER JOIN U ON X.A = U.A, V)~",
     {R"~((select (query (select A) (from (join right T X (join single U) (on (=@40 X.A U.A))) (table V)))))~"},
     {}},
    {R"~(SELECT A FROM T FULL OUTER JOIN U ON T.A = U.A)~",
     {R"~((select (query (select A) (from (join full T (join single U) (on (=@37 T.A U.A)))))))~"},
     {}},
    {R"~(SELECT A FROM C..T X, U)~",
     {R"~((select (query (select A) (from (table C..T X) (table U)))))~"},
     {}},
    {R"~(SELECT A FROM T X Y)~",
     {R"~((select (query (select A) (from (table T X)))))~"},
     {R"~(42000 -1 Additional characters found after the end of the SQL statement)~"}},
    {R"~(SELECT A FROM T X LEFT)~",
     {R"~((select (query (select A) (from (join left T X (join single <none>))))))~"},
     {R"~(42000 -1 OUTER  expected before  )~", R"~(42000 -1 JOIN  expected before  )~",
      R"~(42000 -1 <identifier>  expected before  )~", R"~(42000 -1 ON  expected before  )~",
      R"~(42000 -1 Missing predicate definition (BETWEEN, IN, LIKE, NULL, Comparison) before  )~"}},
    {R"~(SELECT A FROM T X LEFT OUTER JOIN)~",
     {R"~((select (query (select A) (from (join left T X (join single <none>))))))~"},
     {R"~(42000 -1 <identifier>  expected before  )~", R"~(42000 -1 ON  expected before  )~",
      R"~(42000 -1 Missing predicate definition (BETWEEN, IN, LIKE, NULL, Comparison) before  )~"}},
    {R"~(SELECT A FROM S.T X)~",
     {R"~((select (query (select A) (from (table S.T X)))))~"},
     {R"~(42000 -1 Schemata are not supported)~"}},
    {R"~(SELECT A FROM (T LEFT OUTER JOIN U ON T.A = U.A))~",
     {R"~((select (query (select A) (from (join left T (join single U) (on (=@38 T.A U.A)))))))~"},
     {}},
    {R"~(SELECT A FROM T X WHERE)~",
     {R"~((select (query (select A) (from (table T X)))))~"},
     {R"~(42000 -1 Missing predicate definition (BETWEEN, IN, LIKE, NULL, Comparison) before  )~"}},
    {R"~(SELECT A FROM T, )~",
     {R"~((select (query (select A) (from (table T) (table <none>)))))~"},
     {R"~(42000 -1 <identifier>  expected before  )~"}},
    {R"~(SELECT A FROM T X GROUP BY A)~",
     {R"~((select (query (select A) (from (table T X)) (group A))))~"},
     {}},
    {R"~(SELECT A FROM "T T" "X" ORDER BY A)~",
     {R"~((select (query (select A) (from (table T T X))) (order A asc)))~"},
     {}},
    {R"~(SELECT COUNT(*) FROM T)~",
     {R"~((select (query (select (count *)) (from (table T)))))~"},
     {}},
    {R"~(SELECT COUNT(DISTINCT A), SUM(ALL B) FROM T)~",
     {R"~((select (query (select (count distinct A) (sum *)) (from (table <none>)))))~"},
     {R"~(42000 -1 Operand expected before  ALL)~", R"~(42000 -1 ')'  expected before  ALL)~",
      R"~(42000 -1 FROM  expected before  ALL)~",
      R"~(42000 -1 <identifier>  expected before  ALL)~",
      R"~(42000 -1 Additional characters found after the end of the SQL statement)~"}},
    {R"~(SELECT MAX(DISTINCT T.A) FROM T)~",
     {R"~((select (query (select (max distinct T.A)) (from (table T)))))~"},
     {}},
    {R"~(SELECT SUM(DISTINCT A + 1) FROM T)~",
     {R"~((select (query (select (sum *)) (from (table <none>)))))~"},
     {R"~(42000 -1 Operand expected before  DISTINCT)~",
      R"~(42000 -1 ')'  expected before  DISTINCT)~",
      R"~(42000 -1 FROM  expected before  DISTINCT)~",
      R"~(42000 -1 <identifier>  expected before  DISTINCT)~",
      R"~(42000 -1 Additional characters found after the end of the SQL statement)~"}},
    {R"~(SELECT COUNT DISTINCT A FROM T)~",
     {R"~((select (query (select (count *)) (from (table <none>)))))~"},
     {R"~(42000 -1 '('  expected before  DISTINCT)~",
      R"~(42000 -1 '*'  expected before  DISTINCT)~",
      R"~(42000 -1 ')'  expected before  DISTINCT)~",
      R"~(42000 -1 FROM  expected before  DISTINCT)~",
      R"~(42000 -1 <identifier>  expected before  DISTINCT)~",
      R"~(42000 -1 Additional characters found after the end of the SQL statement)~"}},
    {R"~(SELECT MIN(A), AVG(DISTINCT B) FROM T)~",
     {R"~((select (query (select (min A) (avg distinct B)) (from (table T)))))~"},
     {}},
    {R"~(SELECT COUNT( FROM T)~",
     {R"~((select (query (select (count *)) (from (table T)))))~"},
     {R"~(42000 -1 '*'  expected before  FROM)~", R"~(42000 -1 ')'  expected before  FROM)~"}},
};

// Accepted and refused texts share this one fixture, since the point of a row is which side of a
// plain form it lies on, and neighbouring rows often differ in just that.
class PlainForm : public ::testing::TestWithParam<PlainCase> {};

// The test sees only the outcome and cannot tell whether a trial parse took place. It fails when a
// shortcut gives a different tree, message or code from the one written in the row, which is what
// anyone extending the plain forms has to preserve.
TEST_P(PlainForm, ParsesAsWithATrial) {
    const Parsed parsed = Parse(GetParam().sql);
    EXPECT_EQ(parsed.messages, GetParam().messages);
    EXPECT_EQ(parsed.trees, GetParam().trees);
    // One line serves both kinds of row: with no expected messages the code must not be negative,
    // and with some it must be. A row that expected nothing but a warning would therefore not fit
    // here, because a non-empty list demands an error code.
    EXPECT_EQ(parsed.code < 0, !GetParam().messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Grammar, PlainForm, ::testing::ValuesIn(kPlainForms));

}  // namespace
}  // namespace ks::test
