// Long lists and chains parse in one pass; nesting has a limit with a
// message instead of a stack overflow.
#include <gmock/gmock.h>

#include <string>

#include "tests/parser/parser_fixture.h"

namespace ks::test {
namespace {

constexpr int kItems = 10000;

// The separator goes between items only, so Repeated("1", ",", 3) gives "1,1,1", and a count of
// zero gives an empty string.
std::string Repeated(const std::string& item, const std::string& separator, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            text += separator;
        }
        text += item;
    }
    return text;
}

// Assumes the first statement is a SELECT and does not check its kind; at() throws if there is no
// tree at all. The node belongs to the request and must not be used after it.
const DMBOOLEXPR_S* Where(const Request& request) {
    return request.trees().at(0)->data.select->query->where;
}

TEST(ParserScale, TenThousandInValues) {
    Request request("SELECT A FROM T WHERE A IN (" + Repeated("1", ",", kItems) + ")");
    ASSERT_THAT(request.parsed().messages, ::testing::IsEmpty());
    const DMIN_S& in = Where(request)->data.predicate->data.in;
    ASSERT_NE(in.valuelist, nullptr);
    EXPECT_EQ(in.valuelist->size(), kItems);
}

TEST(ParserScale, TenThousandAndOrTerms) {
    for (const auto& [separator, type] : {std::pair{" AND ", DM_BOOL_AND}, {" OR ", DM_BOOL_OR}}) {
        Request request("SELECT A FROM T WHERE " + Repeated("A = 1", separator, kItems));
        ASSERT_THAT(request.parsed().messages, ::testing::IsEmpty()) << separator;
        // The chain leans to the right: each AND or OR node holds one predicate on its left and
        // the rest on its right. Three terms make two such nodes, so counting starts at one for
        // the predicate that ends the chain.
        int terms = 1;
        for (const DMBOOLEXPR_S* node = Where(request); node->type == type;
             node = node->data.and_.right) {
            EXPECT_EQ(node->data.and_.left->type, DM_BOOL_PREDICATE);
            ++terms;
        }
        EXPECT_EQ(terms, kItems) << separator;
    }
}

TEST(ParserScale, TenThousandSelectItemsAndSums) {
    Request request("SELECT " + Repeated("A", ", ", kItems) +
                    " FROM T WHERE B = " + Repeated("1", " + ", kItems));
    ASSERT_THAT(request.parsed().messages, ::testing::IsEmpty());
    EXPECT_EQ(request.trees().at(0)->data.select->query->selectlist->size(), kItems);
}

// Nested forms whose trial parses would repeat at every level if their
// answers were not kept: these finish at once.
TEST(ParserScale, NestedTrialsStayLinear) {
    // If each level were parsed twice, 40 levels would take 2^40, about a trillion, innermost
    // parses. A lost answer therefore shows up as a test that does not finish.
    const int depth = 40;
    std::string cases = "A";
    for (int i = 0; i < depth; ++i) {
        cases = "CASE WHEN (" + cases + ") = 1 THEN 1 ELSE 0 END";
    }
    std::string joins = "T0";
    for (int i = 1; i <= depth; ++i) {
        joins = "(" + joins + " LEFT OUTER JOIN T" + std::to_string(i) + " ON A = 1)";
    }
    for (const std::string& sql :
         {"SELECT " + cases + " FROM T", "SELECT A FROM " + joins,
          "SELECT A FROM T WHERE " + std::string(depth, '(') + "A = 1" + std::string(depth, ')')}) {
        EXPECT_THAT(Parse(sql).messages, ::testing::IsEmpty()) << sql;
    }
}

TEST(ParserScale, NestingDeeperThanTheLimitIsAnError) {
    const std::string too_deep = "The SQL statement is nested too deeply";
    const int deep = 1000;
    // Each text reaches the limit by a different route: operand parentheses, condition
    // parentheses, subqueries, function calls and table parentheses. The last is left unclosed.
    const std::vector<std::string> texts = {
        "SELECT " + std::string(deep, '(') + "A" + std::string(deep, ')') + " FROM T",
        "SELECT A FROM T WHERE " + std::string(deep, '(') + "A = 1" + std::string(deep, ')'),
        "SELECT A FROM T WHERE " + Repeated("A IN (SELECT A FROM T WHERE", " ", deep) + " A = 1" +
            std::string(deep, ')'),
        "SELECT " + Repeated("UCASE(", "", deep) + "A" + std::string(deep, ')') + " FROM T",
        "SELECT A FROM " + std::string(deep, '(') + "T",
    };
    for (const std::string& sql : texts) {
        const Request request(sql + "; DELETE FROM T");
        // Contains is used because recovery may leave further messages beside this one.
        EXPECT_THAT(request.parsed().messages, ::testing::Contains(Syntax(too_deep)))
            << sql.substr(0, 60);
        // The parse goes on with the next statement.
        ASSERT_EQ(request.parsed().trees.size(), 2u);
        EXPECT_EQ(request.parsed().trees[1], "(delete T)");
    }
    // Sixty levels must pass and a thousand must fail; the exact limit between them is not pinned.
    const int allowed = 60;
    EXPECT_THAT(
        Parse("SELECT " + std::string(allowed, '(') + "A" + std::string(allowed, ')') + " FROM T")
            .messages,
        ::testing::IsEmpty());
}

}  // namespace
}  // namespace ks::test
