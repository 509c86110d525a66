// Every production of the grammar, accepted and rejected, as canonical trees
// and exact messages.
#include <gmock/gmock.h>

#include "tests/parser/parser_fixture.h"

namespace ks::test {
namespace {

struct AcceptedCase {
    std::string sql;
    std::vector<std::string> trees;
};

struct RejectedCase {
    std::string sql;
    std::vector<std::string> messages;
};

void PrintTo(const AcceptedCase& c, std::ostream* os) {
    *os << c.sql;
}

void PrintTo(const RejectedCase& c, std::ostream* os) {
    *os << c.sql;
}

const AcceptedCase kAccepted[] = {
#include "tests/parser/accepted_cases.inc"
};

const RejectedCase kRejected[] = {
#include "tests/parser/rejected_cases.inc"
};

class Accepted : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(Accepted, GivesItsTree) {
    const Parsed parsed = Parse(GetParam().sql);
    EXPECT_THAT(parsed.messages, ::testing::IsEmpty());
    EXPECT_EQ(parsed.code, DBC_SUCCESS);
    EXPECT_EQ(parsed.trees, GetParam().trees);
}

INSTANTIATE_TEST_SUITE_P(Grammar, Accepted, ::testing::ValuesIn(kAccepted));

class Rejected : public ::testing::TestWithParam<RejectedCase> {};

TEST_P(Rejected, LeavesItsMessages) {
    const Parsed parsed = Parse(GetParam().sql);
    EXPECT_EQ(parsed.messages, GetParam().messages);
    EXPECT_LT(parsed.code, 0);
}

INSTANTIATE_TEST_SUITE_P(Grammar, Rejected, ::testing::ValuesIn(kRejected));

// Comparisons at the edge of the plainest form (a column of one or two
// names against such a column or a short unsigned integer), which is taken
// without a trial parse: inside it and just beyond it, the same tree or the
// same messages.
struct ComparisonCase {
    std::string where;
    std::vector<std::string> trees;     // of "SELECT A FROM T WHERE " + where
    std::vector<std::string> messages;  // when it is refused
};

void PrintTo(const ComparisonCase& c, std::ostream* os) {
    *os << c.where;
}

const ComparisonCase kComparisons[] = {
    {R"~(A = 1)~",
     {R"~((select (query (select A) (from (table T)) (where (=@22 A (int 1))))))~"},
     {}},
    {R"~(T.A <> B)~",
     {R"~((select (query (select A) (from (table T)) (where (<>@22 T.A B)))))~"},
     {}},
    {R"~("Q" <= T.B)~",
     {R"~((select (query (select A) (from (table T)) (where (<=@22 Q T.B)))))~"},
     {}},
    {R"~(A = 123456789)~",
     {R"~((select (query (select A) (from (table T)) (where (=@22 A (int 123456789))))))~"},
     {}},
    {R"~(A = 1234567890)~",
     {R"~((select (query (select A) (from (table T)) (where (=@22 A (int 1234567890))))))~"},
     {}},
    {R"~(A > 2147483648)~",
     {R"~((select (query (select A) (from (table T)) (where (>@22 A (double 2147483648))))))~"},
     {}},
    {R"~(A = B + 1)~",
     {R"~((select (query (select A) (from (table T)) (where (=@22 A (+ B (int 1)))))))~"},
     {}},
    {R"~(A = B.C)~",
     {R"~((select (query (select A) (from (table T)) (where (=@22 A B.C)))))~"},
     {}},
    {R"~(A.B = C AND D < 5)~",
     {R"~((select (query (select A) (from (table T)) (where (and (=@22 A.B C) (<@34 D (int 5)))))))~"},
     {}},
    {R"~(A = ABS(B))~",
     {R"~((select (query (select A) (from (table T)) (where (=@22 A (fn 54 B))))))~"},
     {}},
    {R"~(ABS(A) = 1)~",
     {R"~((select (query (select A) (from (table T)) (where (=@22 (fn 54 A) (int 1))))))~"},
     {}},
    {R"~(A = ALL (SELECT B FROM U))~",
     {R"~((select (query (select A) (from (table T)) (where (= all@22 A (query (select B) (from (table U))))))))~"},
     {}},
    {R"~(A = (SELECT B FROM U))~",
     {R"~((select (query (select A) (from (table T)) (where (=@22 A (query (select B) (from (table U))))))))~"},
     {}},
    {R"~(C..T.A = 1)~",
     {R"~((select (query (select A) (from (table T)) (where (=@22 C..T.A (int 1))))))~"},
     {}},
    {R"~(A = C..T.B)~",
     {R"~((select (query (select A) (from (table T)) (where (=@22 A C..T.B)))))~"},
     {}},
    {R"~(A = ?)~", {R"~((select (query (select A) (from (table T)) (where (=@22 A ?1)))))~"}, {}},
    {R"~(A >= -1)~",
     {R"~((select (query (select A) (from (table T)) (where (>=@22 A (int -1))))))~"},
     {}},
    {R"~(A BETWEEN 1 AND 2)~",
     {R"~((select (query (select A) (from (table T)) (where (between@22 A (int 1) (int 2))))))~"},
     {}},
    {R"~(A IN (1, 2))~",
     {R"~((select (query (select A) (from (table T)) (where (in@22 A ((int 1) (int 2)))))))~"},
     {}},
    {R"~(A IS NULL)~",
     {R"~((select (query (select A) (from (table T)) (where (is-null@22 A)))))~"},
     {}},
    {R"~(T.A LIKE 'x')~",
     {R"~((select (query (select A) (from (table T)) (where (like@22 T.A (char 'x') '\')))))~"},
     {}},
    {R"~(S.T.A = 1)~",
     {R"~((select (query (select A) (from (table T)))))~"},
     {R"~(42000 -1 Missing predicate definition (BETWEEN, IN, LIKE, NULL, Comparison) before  S)~",
      R"~(42000 -1 Additional characters found after the end of the SQL statement)~"}},
    {R"~(A = S.T.B)~",
     {R"~((select (query (select A) (from (table T)) (where (= any@22 A (query (select S.T.B) (from (table <none>))))))))~"},
     {R"~(42000 -1 ANY  expected before  S)~", R"~(42000 -1 '('  expected before  S)~",
      R"~(42000 -1 SELECT  expected before  S)~", R"~(42000 -1 Schemata are not supported)~",
      R"~(42000 -1 FROM  expected before  )~", R"~(42000 -1 <identifier>  expected before  )~",
      R"~(42000 -1 ')'  expected before  )~"}},
    {R"~(A =)~",
     {R"~((select (query (select A) (from (table T)) (where (= any@22 A (query (select <none>) (from (table <none>))))))))~"},
     {R"~(42000 -1 ANY  expected before  )~", R"~(42000 -1 '('  expected before  )~",
      R"~(42000 -1 SELECT  expected before  )~", R"~(42000 -1 Operand expected before  )~",
      R"~(42000 -1 FROM  expected before  )~", R"~(42000 -1 <identifier>  expected before  )~",
      R"~(42000 -1 ')'  expected before  )~"}},
    {R"~(A = B.)~",
     {R"~((select (query (select A) (from (table T)) (where (= any@22 A (query (select B.) (from (table <none>))))))))~"},
     {R"~(42000 -1 ANY  expected before  B)~", R"~(42000 -1 '('  expected before  B)~",
      R"~(42000 -1 SELECT  expected before  B)~", R"~(42000 -1 <identifier>  expected before  )~",
      R"~(42000 -1 FROM  expected before  )~", R"~(42000 -1 <identifier>  expected before  )~",
      R"~(42000 -1 ')'  expected before  )~"}},
    {R"~(A = B. = 1)~",
     {R"~((select (query (select A) (from (table T)) (where (= any@22 A (query (select B.) (from (table <none>))))))))~"},
     {R"~(42000 -1 ANY  expected before  B)~", R"~(42000 -1 '('  expected before  B)~",
      R"~(42000 -1 SELECT  expected before  B)~", R"~(42000 -1 <identifier>  expected before  =)~",
      R"~(42000 -1 FROM  expected before  =)~", R"~(42000 -1 <identifier>  expected before  =)~",
      R"~(42000 -1 ')'  expected before  =)~",
      R"~(42000 -1 Additional characters found after the end of the SQL statement)~"}},
    {R"~(A = 1 +)~",
     {R"~((select (query (select A) (from (table T)) (where (=@22 A (+ (int 1) <none>))))))~"},
     {R"~(42000 -1 Operand expected before  )~"}},
    {R"~(A = B(1))~",
     {R"~((select (query (select A) (from (table T)) (where (=@22 A B)))))~"},
     {R"~(42000 -1 Additional characters found after the end of the SQL statement)~"}},
    {R"~(A.B.C.D = 1)~",
     {R"~((select (query (select A) (from (table T)))))~"},
     {R"~(42000 -1 Missing predicate definition (BETWEEN, IN, LIKE, NULL, Comparison) before  A)~",
      R"~(42000 -1 Additional characters found after the end of the SQL statement)~"}},
};

class PlainComparison : public ::testing::TestWithParam<ComparisonCase> {};

TEST_P(PlainComparison, ParsesAsWithATrial) {
    const Parsed parsed = Parse("SELECT A FROM T WHERE " + GetParam().where);
    EXPECT_EQ(parsed.messages, GetParam().messages);
    EXPECT_EQ(parsed.trees, GetParam().trees);
    EXPECT_EQ(parsed.code < 0, !GetParam().messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Grammar, PlainComparison, ::testing::ValuesIn(kComparisons));

}  // namespace
}  // namespace ks::test
