// The classes = makes of the stored texts and the order < puts them in,
// against every form that compares texts: = must be an equivalence and <
// a strict order whose ties are exactly its classes; GROUP BY, DISTINCT,
// COUNT(DISTINCT) and UNION must make the same classes, ORDER BY, MIN and
// MAX follow the same order, on the keyed table K and the unkeyed U.
#include <algorithm>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/enginepaths/awkwardtexts.h"
#include "tests/enginepaths/pathsfixture.h"

namespace ks::enginepaths {
namespace {

using Ids = std::set<long long>;

// What lies in one of two sorted ranges and not in the other, listed.
template <typename Range>
std::string Apart(const Range& got, const Range& expected) {
    std::string listed;
    const auto list = [&](const char* side, const Range& a, const Range& b) {
        std::vector<typename Range::value_type> only;
        std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only));
        for (const auto& element : only) {
            listed += side;
            for (long long id : element) {
                listed += " " + std::to_string(id);
            }
            listed += "\n";
        }
    };
    list("got only", got, expected);
    list("expected only", expected, got);
    return listed;
}

class TextClasses : public StoredTextPaths {
  protected:
    void SetUp() override {
        StoredTextPaths::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(Pairs("SELECT X.ID, Y.ID FROM U X, U Y WHERE X.CODE = Y.CODE", equal_));
        ASSERT_TRUE(Pairs("SELECT X.ID, Y.ID FROM U X, U Y WHERE X.CODE < Y.CODE", less_));
        // The last row is NULL, as are the texts of blanks and NULs alone
        // when read: = holds them equal, and GROUP BY puts them together.
        for (long long id = 1; id <= Rows(); ++id) {
            classes_.insert(ClassOfRow(id));
        }
    }

    // The rows of a query of integers, or a failure.
    bool Integers(const std::string& query, std::vector<std::vector<long long>>& rows) {
        const sqlshell::Outcome outcome = Run(query);
        if (outcome.error) {
            ADD_FAILURE() << query << " failed";
            return false;
        }
        rows.clear();
        for (const sqlshell::Row& row : outcome.rows) {
            std::vector<long long> numbers;
            for (const sqlshell::Cell& cell : row) {
                numbers.push_back(cell.integer);
            }
            rows.push_back(numbers);
        }
        return true;
    }

    // The pairs of IDs a join gives, by the first.
    bool Pairs(const std::string& query, std::map<long long, Ids>& pairs) {
        std::vector<std::vector<long long>> rows;
        if (!Integers(query, rows)) {
            return false;
        }
        for (const auto& row : rows) {
            pairs[row[0]].insert(row[1]);
        }
        return true;
    }

    long long Rows() const { return static_cast<long long>(stored_.size()) + 1; }

    Ids ClassOfRow(long long id) {
        const Ids& equal = equal_[id];
        return equal.empty() ? Ids{id} : equal;
    }

    bool Less(long long x, long long y) const {
        const auto at = less_.find(x);
        return at != less_.end() && at->second.count(y) != 0;
    }

    // The class of the rows the text `text` is equal to, by the engine.
    Ids ClassOf(const std::string& text) {
        std::vector<std::vector<long long>> rows;
        Ids ids;
        if (Integers("SELECT ID FROM U WHERE CODE = " + TextExpression(text), rows)) {
            for (const auto& row : rows) {
                ids.insert(row[0]);
            }
        }
        return ids;
    }

    // Whether the texts of one column that `query` gives are one of each
    // class of the rows whose IDs `of` holds (NULL that of the NULL row).
    void OnePerClass(const std::string& query, const Ids& of) {
        std::set<Ids> expected;
        for (const Ids& c : classes_) {
            if (std::any_of(c.begin(), c.end(), [&](long long id) { return of.count(id) != 0; })) {
                expected.insert(c);
            }
        }
        const sqlshell::Outcome outcome = Run(query);
        ASSERT_FALSE(outcome.error) << query;
        std::multiset<Ids> got;
        for (const sqlshell::Row& row : outcome.rows) {
            got.insert(row[0].kind == sqlshell::Cell::Kind::kNull ? ClassOfRow(Rows())
                                                                  : ClassOf(row[0].text));
        }
        const std::multiset<Ids> want(expected.begin(), expected.end());
        EXPECT_TRUE(got == want) << query << " (seed " << Seed() << ")\n" << Apart(got, want);
    }

    std::map<long long, Ids> equal_;  // each row's equal rows
    std::map<long long, Ids> less_;   // each row's greater rows
    std::set<Ids> classes_;
};

// = holds each text equal to itself and its equal rows to each other; of
// two texts one is less, or they are equal, never both; < is transitive.
TEST_P(TextClasses, EqualIsAnEquivalenceAndLessAnOrder) {
    const auto n = static_cast<long long>(stored_.size());
    int faults = 0;
    for (long long x = 1; x <= n && faults < 5; ++x) {
        EXPECT_EQ(equal_[x].count(x), 1U) << "row " << x;
        for (long long y : equal_[x]) {
            if (equal_[y] != equal_[x] && ++faults < 5) {
                ADD_FAILURE() << "rows " << x << " and " << y << " are equal, their classes not";
            }
        }
        for (long long y = 1; y <= n; ++y) {
            const int ways =
                (Less(x, y) ? 1 : 0) + (Less(y, x) ? 1 : 0) + (equal_[x].count(y) != 0 ? 1 : 0);
            if (ways != 1 && ++faults < 5) {
                ADD_FAILURE() << "rows " << x << " and " << y << " compare " << ways
                              << " ways (seed " << Seed() << ")";
            }
            for (long long z = 1; Less(x, y) && z <= n; ++z) {
                if (Less(y, z) && !Less(x, z) && ++faults < 5) {
                    ADD_FAILURE() << "rows " << x << " < " << y << " < " << z << " but not " << x
                                  << " < " << z << " (seed " << Seed() << ")";
                }
            }
        }
    }
}

// GROUP BY makes the classes of =, on either table; NULL is a group of its
// own.
TEST_P(TextClasses, GroupByMakesTheClassesOfEqual) {
    std::multiset<std::vector<long long>> expected;
    for (const Ids& c : classes_) {
        expected.insert({*c.begin(), static_cast<long long>(c.size())});
    }
    for (const char* table : {"U", "K"}) {
        std::vector<std::vector<long long>> rows;
        const std::string query =
            std::string("SELECT MIN(ID), COUNT(*) FROM ") + table + " GROUP BY CODE";
        ASSERT_TRUE(Integers(query, rows));
        const std::multiset<std::vector<long long>> got(rows.begin(), rows.end());
        EXPECT_TRUE(got == expected) << query << " (seed " << Seed() << ")\n"
                                     << Apart(got, expected);
    }
}

// DISTINCT and UNION give one text of each class, COUNT(DISTINCT) counts
// the classes, also of the rows of a part of the table.
TEST_P(TextClasses, DistinctAndUnionKeepOneTextOfEachClass) {
    const auto n = static_cast<long long>(stored_.size());
    Ids all;
    Ids lower;
    for (long long id = 1; id <= Rows(); ++id) {
        all.insert(id);
        if (id <= n / 2) {
            lower.insert(id);
        }
    }
    OnePerClass("SELECT DISTINCT CODE FROM U", all);
    OnePerClass("SELECT DISTINCT CODE FROM K", all);
    OnePerClass("SELECT DISTINCT CODE FROM U WHERE ID <= " + std::to_string(n / 2), lower);
    OnePerClass("SELECT CODE FROM K WHERE ID > " + std::to_string(n / 2) +
                    " UNION SELECT CODE FROM U WHERE ID <= " + std::to_string(n / 2),
                all);
    OnePerClass("SELECT CODE FROM U UNION SELECT CODE FROM K", all);
    std::vector<std::vector<long long>> rows;
    ASSERT_TRUE(Integers("SELECT COUNT(DISTINCT CODE) FROM U", rows));
    // COUNT leaves out the class of NULL.
    const auto counted = static_cast<long long>(classes_.size()) - 1;
    EXPECT_EQ(rows, (std::vector<std::vector<long long>>{{counted}}));
    // Per group, the classes among the rows up to its PID.
    const std::string quarter = std::to_string(n / 4);
    ASSERT_TRUE(Integers(
        "SELECT P.PID, COUNT(DISTINCT K.CODE) FROM P, K WHERE K.ID <= P.PID "
        "AND P.PID IN (" +
            quarter + ", " + std::to_string(n / 2) + ", " + std::to_string(n) + ") GROUP BY P.PID",
        rows));
    EXPECT_EQ(rows.size(), 3U);
    for (const auto& row : rows) {
        std::set<Ids> met;
        for (long long id = 1; id <= row[0]; ++id) {
            if (ClassOfRow(id) != ClassOfRow(Rows())) {
                met.insert(ClassOfRow(id));
            }
        }
        EXPECT_EQ(row[1], static_cast<long long>(met.size())) << "rows up to " << row[0];
    }
}

// ORDER BY puts no row after one less than it; MIN and MAX are the
// classes of the least and the greatest rows, of the table and of a part.
TEST_P(TextClasses, OrderByMinAndMaxFollowLess) {
    const auto n = static_cast<long long>(stored_.size());
    for (const char* query : {"SELECT ID FROM U WHERE CODE IS NOT NULL ORDER BY CODE",
                              "SELECT ID FROM K WHERE CODE IS NOT NULL ORDER BY CODE",
                              "SELECT ID FROM U WHERE CODE IS NOT NULL ORDER BY CODE DESC"}) {
        std::vector<std::vector<long long>> rows;
        ASSERT_TRUE(Integers(query, rows));
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(Rows()) - ClassOfRow(Rows()).size())
            << query;
        const bool descending = std::string(query).find("DESC") != std::string::npos;
        int faults = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            for (std::size_t j = i + 1; j < rows.size(); ++j) {
                const long long before = rows[i][0];
                const long long after = rows[j][0];
                if ((descending ? Less(before, after) : Less(after, before)) && ++faults < 5) {
                    ADD_FAILURE() << query << ": row " << before << " before " << after << " (seed "
                                  << Seed() << ")";
                }
            }
        }
    }
    std::mt19937 random(Seed() + 2);
    for (int round = 0; round < 4; ++round) {
        const long long from = 1 + static_cast<long long>(random() % static_cast<unsigned>(n));
        const long long to = from + static_cast<long long>(random() % static_cast<unsigned>(n));
        const std::string part =
            " WHERE ID BETWEEN " + std::to_string(from) + " AND " + std::to_string(to);
        Ids least;
        Ids greatest;
        // Set functions leave NULL out.
        const Ids& nulls = ClassOfRow(Rows());
        const auto counted = [&](long long id) { return id <= n && nulls.count(id) == 0; };
        for (long long x = from; x <= to; ++x) {
            if (!counted(x)) {
                continue;
            }
            bool is_least = true;
            bool is_greatest = true;
            for (long long y = from; y <= to; ++y) {
                if (!counted(y)) {
                    continue;
                }
                is_least = is_least && !Less(y, x);
                is_greatest = is_greatest && !Less(x, y);
            }
            if (is_least) {
                least.insert(equal_[x].begin(), equal_[x].end());
            }
            if (is_greatest) {
                greatest.insert(equal_[x].begin(), equal_[x].end());
            }
        }
        for (const auto& [function, expected] : {std::pair{"MIN", least}, {"MAX", greatest}}) {
            std::vector<std::vector<long long>> rows;
            const std::string query = std::string("SELECT ID FROM U WHERE CODE = (SELECT ") +
                                      function + "(Y.CODE) FROM K Y" + part + ")";
            ASSERT_TRUE(Integers(query, rows));
            Ids got;
            for (const auto& row : rows) {
                got.insert(row[0]);
            }
            EXPECT_EQ(got, expected) << query << " (seed " << Seed() << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FileTypes, TextClasses, ::testing::ValuesIn(FileTypes()));

}  // namespace
}  // namespace ks::enginepaths
