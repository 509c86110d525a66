// Checks of the engine against itself, no oracle needed: a query over keyed
// and unkeyed copies of its tables, with its FROM entries in another order,
// its WHERE as a count and as a sum of CASE (NoREC), and its rows as those
// where the condition holds plus those where it does not (TLP).
#include <algorithm>
#include <numeric>
#include <random>

#include "tests/difftest/difftest_fixture.h"

namespace ks::difftest {
namespace {

using MetamorphicTest = DifferentialTest;

TEST_P(MetamorphicTest, KeyedAndUnkeyedTablesGiveTheSameRows) {
    QueryGenerator generator(Options().seed + 1);
    for (int i = 0; i < Options().queries; ++i) {
        const Query query = generator.Next();
        const std::string keyed = Render(query, Side::kEngine);
        const std::string unkeyed = Render(query, Side::kEngine, {true, {}});
        const sqlshell::Outcome a = Engine(keyed);
        const sqlshell::Outcome b = Engine(unkeyed);
        if (!Check(i, Difference(a, b, SortedColumns(query)), keyed, a, unkeyed, b)) {
            break;
        }
    }
}

TEST_P(MetamorphicTest, FromEntriesInAnyOrderGiveTheSameRows) {
    QueryGenerator generator(Options().seed + 2);
    std::mt19937 random(Options().seed);
    for (int i = 0; i < Options().queries; ++i) {
        const Query query = generator.Next();
        const size_t entries = query.members[0].from.size();
        if (entries < 2) {
            continue;
        }
        Variant permuted;
        permuted.from_order.resize(entries);
        std::iota(permuted.from_order.begin(), permuted.from_order.end(), 0);
        std::shuffle(permuted.from_order.begin(), permuted.from_order.end(), random);
        const std::string first = Render(query, Side::kEngine);
        const std::string second = Render(query, Side::kEngine, permuted);
        const sqlshell::Outcome a = Engine(first);
        const sqlshell::Outcome b = Engine(second);
        if (!Check(i, Difference(a, b, SortedColumns(query)), first, a, second, b)) {
            break;
        }
    }
}

// The FROM list and WHERE condition of a query's single member, or false.
bool Filtered(const Query& query, bool plain_rows, Select& select) {
    if (query.members.size() != 1 || query.members[0].where.empty() || query.members[0].aggregate ||
        (plain_rows && query.members[0].distinct)) {
        return false;
    }
    select = query.members[0];
    return true;
}

TEST_P(MetamorphicTest, CountWhereEqualsSumOfCase) {
    QueryGenerator generator(Options().seed + 3);
    for (int i = 0; i < Options().queries; ++i) {
        Select select;
        if (!Filtered(generator.Next(), false, select)) {
            continue;
        }
        select.distinct = false;
        Select counted = select;
        counted.items = {{"COUNT(*)", ""}};
        Select summed = select;
        summed.items = {{"SUM(CASE WHEN " + select.where.engine + " THEN 1 ELSE 0 END)", ""}};
        summed.where = {};
        const std::string first = RenderSelect(counted, Side::kEngine);
        const std::string second = RenderSelect(summed, Side::kEngine);
        const sqlshell::Outcome a = Engine(first);
        sqlshell::Outcome b = Engine(second);
        // A sum over no rows is NULL.
        if (!b.error && b.rows.size() == 1 && b.rows[0][0].kind == sqlshell::Cell::Kind::kNull) {
            b.rows[0][0].kind = sqlshell::Cell::Kind::kInteger;
        }
        if (!Check(i, Difference(a, b), first, a, second, b)) {
            break;
        }
    }
}

TEST_P(MetamorphicTest, RowsSplitByAConditionAndItsNegation) {
    QueryGenerator generator(Options().seed + 4);
    for (int i = 0; i < Options().queries; ++i) {
        Select select;
        // Without its condition a join of more tables is too many rows.
        if (!Filtered(generator.Next(), true, select) || select.from.size() > 2) {
            continue;
        }
        Select all = select;
        all.where = {};
        Select negated = select;
        negated.where = {"NOT (" + select.where.engine + ")", ""};
        const std::string whole = RenderSelect(all, Side::kEngine);
        const std::string parts =
            RenderSelect(select, Side::kEngine) + "\n" + RenderSelect(negated, Side::kEngine);
        const sqlshell::Outcome a = Engine(whole);
        sqlshell::Outcome b = Engine(RenderSelect(select, Side::kEngine));
        const sqlshell::Outcome rest = Engine(RenderSelect(negated, Side::kEngine));
        b.error = b.error || rest.error;
        b.messages.insert(b.messages.end(), rest.messages.begin(), rest.messages.end());
        b.rows.insert(b.rows.end(), rest.rows.begin(), rest.rows.end());
        if (!Check(i, Difference(a, b), whole, a, parts, b)) {
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FileTypes, MetamorphicTest, ::testing::Values("temp", "isam"));

}  // namespace
}  // namespace ks::difftest
