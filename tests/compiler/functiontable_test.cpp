// The rows of the scalar functions against the rest of the engine: every
// scalar function the lexer knows as a keyword has its row, the row's name is
// that keyword, and the type its row gives is the type compilation describes
// and the type the function computes.
#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/memory/heap.h"
#include "lib/dbc/sqllexer/keywords.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sqloperators/scalarfn_table.h"
#include "tests/compiler/compiler_fixture.h"
#include "tests/values/value_builders.h"

namespace {

using ks::sql::FunctionDef;
using ks::sql::FunctionResult;
using ks::sql::FunctionSyntax;
using ks::test::Compilation;

// The scalar functions of ODBC's lists (string, numeric, time and date,
// system, conversion) and of its bit operations.
constexpr std::array<std::string_view, 68> kOdbcFunctions{
    "ASCII",         "BIT_LENGTH",   "CHAR",         "CHAR_LENGTH",  "CHARACTER_LENGTH",
    "CONCAT",        "DIFFERENCE",   "INSERT",       "LCASE",        "LEFT",
    "LENGTH",        "LOCATE",       "LTRIM",        "OCTET_LENGTH", "POSITION",
    "REPEAT",        "REPLACE",      "RIGHT",        "RTRIM",        "SOUNDEX",
    "SPACE",         "SUBSTRING",    "UCASE",        "ABS",          "ACOS",
    "ASIN",          "ATAN",         "ATAN2",        "CEILING",      "COS",
    "COT",           "DEGREES",      "EXP",          "FLOOR",        "LOG",
    "LOG10",         "MOD",          "PI",           "POWER",        "RADIANS",
    "RAND",          "ROUND",        "SIGN",         "SIN",          "SQRT",
    "TAN",           "TRUNCATE",     "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP",
    "CURDATE",       "CURTIME",      "DAYNAME",      "DAYOFMONTH",   "DAYOFWEEK",
    "DAYOFYEAR",     "HOUR",         "MINUTE",       "MONTH",        "MONTHNAME",
    "NOW",           "QUARTER",      "SECOND",       "TIMESTAMPADD", "TIMESTAMPDIFF",
    "WEEK",          "YEAR",         "CONVERT",
};

// Keywords of those lists the grammar reads as something else: USER is a
// value of its own.
constexpr std::array<std::string_view, 1> kOtherwiseRead{"USER"};

const DBCKEYWORD_S* KeywordNamed(std::string_view name) {
    for (const DBCKEYWORD_S* k = ks::dbc::kSqlKeywords; k->name != nullptr && k->name[0] != 0; ++k) {
        if (name == k->name) {
            return k;
        }
    }
    return nullptr;
}

TEST(FunctionTable, EveryKeywordFunctionHasItsRow) {
    std::set<std::string_view> seen;
    for (std::string_view name : kOdbcFunctions) {
        const DBCKEYWORD_S* keyword = KeywordNamed(name);
        if (keyword == nullptr || std::find(kOtherwiseRead.begin(), kOtherwiseRead.end(), name) !=
                                      kOtherwiseRead.end()) {
            continue;
        }
        const FunctionDef* def = ks::sql::FindFunctionByToken(keyword->tokentype, name);
        ASSERT_NE(def, nullptr) << name;
        EXPECT_EQ(ks::sql::FindFunction(def->code), def) << name;
        seen.insert(def->name);
    }
    for (const FunctionDef& def : ks::sql::ScalarFunctions()) {
        const DBCKEYWORD_S* keyword = KeywordNamed(def.name);
        if (def.keyword == 0) {
            // Functions named by an identifier are no keyword.
            EXPECT_EQ(keyword, nullptr) << def.name;
            EXPECT_EQ(ks::sql::FindFunctionByToken(DBC_TOKEN_IDENTIFIER, def.name), &def);
        } else {
            ASSERT_NE(keyword, nullptr) << def.name;
            EXPECT_EQ(keyword->tokentype, def.keyword) << def.name;
        }
        EXPECT_LE(def.minimum, def.maximum) << def.name;
        EXPECT_LE(def.maximum, def.arguments.size()) << def.name;
    }
    // No token but an identifier finds the rows named by identifiers.
    EXPECT_EQ(ks::sql::FindFunctionByToken(DBC_TOKEN_END, ""), nullptr);
    EXPECT_EQ(ks::sql::FindFunctionByToken(DBC_TOKEN_DELIMITED_IDENTIFIER, "AS_CHAR"), nullptr);
    EXPECT_EQ(ks::sql::FindFunctionByToken(DBC_TOKEN_IDENTIFIER, "as_char"), nullptr);
    EXPECT_EQ(ks::sql::FindFunction(0), nullptr);
    EXPECT_EQ(ks::sql::FindFunction(-1), nullptr);
    EXPECT_EQ(ks::sql::FindFunction(1000), nullptr);
    EXPECT_GE(seen.size(), 60U);
}

// One argument of each kind the row allows: its text in a statement and its
// value at run time, for the most specific type the mask allows.
struct Sample {
    std::string text;
    DBCVALUE value;
    int selector;  // the code of an interval or data type name
};

Sample SampleFor(int mask) {
    using namespace ks::test;
    if ((mask & ks::sql::kArgInterval) != 0) {
        return {"SQL_TSI_DAY", Null(), ks::sql::kTsiDay};
    }
    if ((mask & ks::sql::kArgDataType) != 0) {
        return {"SQL_INTEGER", Null(), ks::sql::kToInteger};
    }
    if ((mask & ks::sql::kArgInteger) != 0) {
        return {"1", Int(1), 0};
    }
    if ((mask & ks::sql::kArgTimestamp) != 0) {
        return {"{ts '2024-01-31 12:00:00'}", Stamp(2024, 1, 31, 12, 0, 0, 0), 0};
    }
    if ((mask & ks::sql::kArgDouble) != 0) {
        return {"1.0", Dbl(1.0), 0};
    }
    if ((mask & ks::sql::kArgBinary) != 0) {
        return {"X'41'", Bytes("A"), 0};
    }
    return {"'abc'", Chars("abc"), 0};
}

// The argument class (the compiler's bits) of a value type.
int ClassOfValue(int type) {
    switch (type) {
        case DBC_VALUE_CHAR:
            return ks::sql::kArgChar;
        case DBC_VALUE_INTEGER:
            return ks::sql::kArgInteger;
        case DBC_VALUE_DOUBLE:
            return ks::sql::kArgDouble;
        case DBC_VALUE_DATE:
            return ks::sql::kArgDate;
        case DBC_VALUE_TIME:
            return ks::sql::kArgTime;
        case DBC_VALUE_TIMESTAMP:
            return ks::sql::kArgTimestamp;
        case DBC_VALUE_BINARY:
            return ks::sql::kArgBinary;
        default:
            return 0;
    }
}

// The class a row's result has, given its first argument's.
int ClassOfResult(const FunctionDef& def, int first) {
    switch (def.result) {
        case FunctionResult::kInteger:
            return ks::sql::kArgInteger;
        case FunctionResult::kDouble:
            return ks::sql::kArgDouble;
        case FunctionResult::kText:
            return ks::sql::kArgChar;
        case FunctionResult::kDate:
            return ks::sql::kArgDate;
        case FunctionResult::kTime:
            return ks::sql::kArgTime;
        case FunctionResult::kTimestamp:
            return ks::sql::kArgTimestamp;
        case FunctionResult::kBitwise:
        case FunctionResult::kSameAsFirst:
            return first;
        case FunctionResult::kConvert:
            return ks::sql::kArgInteger;  // the samples convert to SQL_INTEGER
    }
    return 0;
}

TEST(FunctionTable, RowTypesAreWhatTheEngineDescribesAndComputes) {
    const DBCTIMESTAMP now{2024, 3, 15, 10, 20, 30, 0};
    ASSERT_GE(ks::sql::ScalarFunctions().size(), 70U);
    for (const FunctionDef& def : ks::sql::ScalarFunctions()) {
        std::vector<Sample> samples;
        for (std::size_t i = 0; i < def.minimum; ++i) {
            samples.push_back(SampleFor(def.arguments[i]));
        }
        std::string call(def.name);
        call += "(";
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const bool in_form = def.syntax == FunctionSyntax::kInForm && i == 1;
            call += (i == 0 ? "" : in_form ? " IN " : ", ") + samples[i].text;
        }
        call += ")";

        Compilation compilation;
        DESCRIPTOR described;
        compilation.Compile(call, &described);
        EXPECT_THAT(compilation.Messages(), ::testing::IsEmpty()) << call;
        const int first = samples.empty() ? 0 : ClassOfValue(samples[0].value.type);
        const int expected = ClassOfResult(def, first);
        EXPECT_EQ(GetDescriptorArgumentType(&described), expected) << call << " described";

        std::vector<const DBCVALUE*> values;
        int selector = 0;
        const int selector_at = ks::sql::SelectorArgument(def);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (static_cast<int>(i) == selector_at) {
                selector = samples[i].selector;
            } else {
                values.push_back(&samples[i].value);
            }
        }
        ks::test::ScopedQueue queue;
        KSHEAP heap = ks_hpcreate(4096);
        DBCVALUE result{};
        ks::sql::Function(queue, heap, def.code, &now, selector, values, &result);
        // A double result may be computed as an integer, which the column
        // holds exactly (ABS of an integer).
        const int computed = ClassOfValue(result.type);
        EXPECT_TRUE(computed == expected ||
                    (expected == ks::sql::kArgDouble && computed == ks::sql::kArgInteger))
            << call << " computed " << computed << ", described " << expected;
        EXPECT_THAT(ks::test::DrainQueue(queue), ::testing::IsEmpty()) << call;
        ks_hpdestroy(heap);
    }
}

}  // namespace
