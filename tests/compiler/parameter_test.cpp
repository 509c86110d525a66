// Dynamic parameters take their type from their context: the SQL type,
// precision, scale and nullable written into the statement's parameter
// table.
#include <gmock/gmock.h>

#include <ostream>
#include <vector>

#include "tests/compiler/compiler_fixture.h"

namespace {

using ks::test::Compilation;
using ks::test::kCondition;
using ks::test::kExpression;
using ks::test::Kind;

// Compiles statements with parameters and checks the type each parameter was given. A case lists
// the expected types by parameter number; the test reads the entries back from the statement's
// table into the same struct and compares the two lists. Parameters whose context gives no type
// are expected as all zeros.
struct Typed {
    int sqltype;
    DBCLEN precision;
    int scale;
    int nullable;
    // Compares all four fields; the comparison of the two vectors at the end of the test relies on
    // it.
    bool operator==(const Typed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Typed& t) {
    return out << "{" << t.sqltype << ", " << t.precision << ", " << t.scale << ", " << t.nullable
               << "}";
}

struct ParameterCase {
    Kind kind;
    const char* text;
    std::vector<Typed> parameters;  // by number from 1
};

std::ostream& operator<<(std::ostream& out, const ParameterCase& c) {
    return out << c.text;
}

class Parameters : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(Parameters, TypedFromContext) {
    const ParameterCase& c = GetParam();
    Compilation compilation;
    compilation.CompileAs(c.kind, c.text);
    EXPECT_THAT(compilation.Messages(), ::testing::IsEmpty());
    // The count is checked separately, because the loop below looks only at as many parameters as
    // the case lists and would miss an extra one.
    EXPECT_EQ(compilation.statement()->params, static_cast<int>(c.parameters.size()));
    std::vector<Typed> typed;
    for (int i = 1; i <= static_cast<int>(c.parameters.size()); ++i) {
        const SQLPARAM* p = compilation.Parameter(i);
        // Stops the test before the null entry would be read.
        ASSERT_NE(p, nullptr) << i;
        // Compilation settles the type only; no value is bound yet.
        EXPECT_EQ(p->value, nullptr);
        typed.push_back({p->type.sqltype, p->type.precision, p->type.scale, p->type.nullable});
    }
    EXPECT_EQ(typed, c.parameters);
}

// The type of column I, and of UK, as a parameter takes it over. ABS(?) expects the same but for
// the last field, since no column stands behind it.
const Typed kInt{4, 10, 0, 0};
// Expected where the context asks for text but offers no column to copy a length from, as in V
// LIKE ? or UCASE(?).
const Typed kText{12, 254, 0, 2};

// Literals give types too: ? IN (1, 2) takes {5, 5, 0, 0} from its list. Numbers run on through
// subqueries, so in the EXISTS row the parameter inside is 1 and the one compared with S is 2.
INSTANTIATE_TEST_SUITE_P(
    Contexts, Parameters,
    ::testing::Values(
        ParameterCase{kCondition, "I = ?", {kInt}},
        ParameterCase{kCondition, "? < D", {{3, 10, 2, 1}}},
        ParameterCase{kCondition, "C <> ?", {{1, 10, 0, 1}}},
        ParameterCase{kCondition, "TS >= ?", {{11, 0, 0, 1}}},
        ParameterCase{kCondition, "I BETWEEN ? AND ?", {kInt, kInt}},
        ParameterCase{kCondition, "? BETWEEN S AND 3", {{5, 5, 0, 1}}},
        ParameterCase{kCondition, "I IN (?, 2, ?)", {kInt, kInt}},
        ParameterCase{kCondition, "? IN (1, 2)", {{5, 5, 0, 0}}},
        ParameterCase{kCondition, "V LIKE ?", {kText}},
        ParameterCase{kCondition, "? LIKE 'a%'", {kText}},
        ParameterCase{kCondition, "I + ? > 3", {kInt}},
        ParameterCase{kCondition, "? * DB > 3", {{8, 0, 0, 1}}},
        ParameterCase{kCondition, "UCASE(?) = 'A'", {kText}},
        ParameterCase{kCondition, "ABS(?) > 1", {{4, 10, 0, 2}}},
        ParameterCase{kCondition, "YEAR(?) = 2024", {kText}},
        ParameterCase{kCondition, "TIMESTAMPADD(SQL_TSI_DAY, ?, ?) > TS", {{4, 10, 0, 2}, kText}},
        ParameterCase{kCondition, "COALESCE(?, S) = 1", {{5, 5, 0, 1}}},
        ParameterCase{kCondition, "CASE WHEN I > 1 THEN ? ELSE DB END = 1", {{8, 0, 0, 1}}},
        ParameterCase{kCondition, "NULLIF(?, C) = 'x'", {{1, 10, 0, 1}}},
        ParameterCase{kCondition, "CASE ? WHEN 1 THEN 'a' END = 'a'", {{5, 5, 0, 0}}},
        ParameterCase{kCondition, "I > ALL (SELECT UK FROM U WHERE UW = ?)", {{12, 300, 0, 1}}},
        ParameterCase{kCondition, "? = (SELECT UK FROM U)", {kInt}},
        ParameterCase{
            kCondition, "EXISTS (SELECT UK FROM U WHERE UK = ?) AND S = ?", {kInt, {5, 5, 0, 1}}},
        // A parameter whose context gives no type stays untyped.
        ParameterCase{kCondition, "? IS NULL", {{0, 0, 0, 0}}},
        ParameterCase{kCondition, "? + ? = 1", {{0, 0, 0, 0}, {0, 0, 0, 0}}},
        ParameterCase{kExpression, "MOD(?, ?)", {{4, 10, 0, 2}, {4, 10, 0, 2}}}));

}  // namespace
