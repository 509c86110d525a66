// Conditions on a text column answered alike by every way of reading: K
// holds the rows with a key on CODE, U the same rows without one, P the
// compared values (NULs among them, which no statement text can hold) and
// ONE a single row. Each condition is read through K's key, by a scan of
// U, through a row index of U (the inner table of a join), sorted by ORDER
// BY (by a key and by a sort), and counted; the values of = also through a
// row index lookup and a keyed join. Joins with =, < and >= between two
// copies of the column are read by key, through a row index and by a plain
// nested loop.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/enginepaths/awkwardtexts.h"
#include "tests/enginepaths/pathsfixture.h"

#ifndef KS_ENGINEPATHS_ROUNDS
#define KS_ENGINEPATHS_ROUNDS 4
#endif

namespace ks::enginepaths {
namespace {

class ConditionPaths : public StoredTextPaths {
  protected:
    // How a compared value may be written: as an expression (not in an IN
    // list, which takes literals), and as a subquery (only in a comparison).
    enum class Spelling { kLiteral, kExpression, kSubquery };

    // A compared value: a stored text as a literal (one without a NUL, which
    // no statement text holds), as an expression, or read from P (NULL
    // among them) where `spelling` allows it.
    std::string Value(std::mt19937& random, Spelling spelling) const {
        const std::size_t pid = random() % (stored_.size() + 1);
        const auto choice = random() % 3;
        if (spelling == Spelling::kSubquery && (pid == stored_.size() || choice == 0)) {
            return "(SELECT V FROM P WHERE PID = " + std::to_string(pid + 1) + ")";
        }
        // Neither an IN list nor a bound of BETWEEN takes the word NULL: the
        // empty text stands for it there.
        if (pid == stored_.size()) {
            return "''";
        }
        const std::string& text = stored_[pid];
        if (text.find('\0') == std::string::npos &&
            (spelling == Spelling::kLiteral || choice == 1)) {
            std::string literal = "'";
            for (const char c : text) {
                literal += c == '\'' ? "''" : std::string(1, c);
            }
            return literal + "'";
        }
        // No literal holds a NUL: the empty text instead.
        return spelling == Spelling::kLiteral ? "''" : TextExpression(text);
    }

    // A LIKE pattern, a literal: the first letters of a stored text (a
    // key's prefix), or one of a few fixed ones.
    std::string Pattern(std::mt19937& random) const {
        static const char* const kFixed[] = {"E%",  "e%",  "S%", "s%", "W%",
                                             "%A%", "_A%", "%",  "EA_"};
        std::string prefix = stored_[random() % stored_.size()].substr(0, 1 + random() % 3);
        const bool letters =
            !prefix.empty() && std::all_of(prefix.begin(), prefix.end(), [](char c) {
                return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            });
        if (!letters || random() % 2 == 0) {
            prefix = kFixed[random() % std::size(kFixed)];
        } else {
            prefix += random() % 2 == 0 ? "%" : "_%";
        }
        return "'" + prefix + "'";
    }

    // A condition on the column `c` of one table.
    std::string Condition(std::mt19937& random, int kind, const std::string& c) const {
        const auto value = [&] { return Value(random, Spelling::kSubquery); };
        const auto bound = [&] { return Value(random, Spelling::kExpression); };
        const auto listed = [&] { return Value(random, Spelling::kLiteral); };
        switch (kind) {
            case 0:
                return c + " = " + value();
            case 1:
                return c + " <> " + value();
            case 2:
                return c + " < " + value();
            case 3:
                return c + " > " + value();
            case 4:
                return c + " BETWEEN " + bound() + " AND " + bound();
            case 5:
                return c + " LIKE " + Pattern(random);
            case 6:
                return c + " IN (" + listed() + ", " + listed() + ", " + listed() + ")";
            case 7: {
                const auto pid = [&] {
                    return std::to_string(1 + random() % (stored_.size() + 1));
                };
                return c + " IN (SELECT V FROM P WHERE PID IN (" + pid() + ", " + pid() + ", " +
                       pid() + "))";
            }
            case 8:
                return c + " IS NULL";
            default:
                return c + " IS NOT NULL";
        }
    }
};

constexpr int kConditionKinds = 10;
// Conditions of each kind drawn in a run.
constexpr int kRounds = KS_ENGINEPATHS_ROUNDS;

// Every condition by each way of reading, against the scan of U.
TEST_P(ConditionPaths, EveryWayOfReadingGivesTheSameRows) {
    std::mt19937 random(Seed() + 1);
    for (int round = 0; round < kRounds; ++round) {
        for (int kind = 0; kind < kConditionKinds; ++kind) {
            // The same random draws for each table's spelling of it.
            const std::uint32_t draw = static_cast<std::uint32_t>(random());
            const auto on = [&](const std::string& column) {
                std::mt19937 same(draw);
                return Condition(same, kind, column);
            };
            const std::string scan = "SELECT ID FROM U WHERE " + on("CODE");
            if (!Same("SELECT ID FROM K WHERE " + on("CODE"), scan) ||
                !Same("SELECT U.ID FROM ONE, U WHERE " + on("U.CODE"), scan) ||
                !Same("SELECT ID FROM K WHERE " + on("CODE") + " ORDER BY ID",
                      scan + " ORDER BY ID", {0}) ||
                !Same("SELECT ID, CODE FROM K WHERE " + on("CODE") + " ORDER BY CODE, ID",
                      "SELECT ID, CODE FROM U WHERE " + on("CODE") + " ORDER BY CODE, ID", {0}) ||
                !Same("SELECT COUNT(*) FROM K WHERE " + on("CODE"),
                      "SELECT COUNT(*) FROM U WHERE " + on("CODE"))) {
                return;
            }
        }
    }
    EXPECT_EQ(failedBoth(), "");
}

// Each stored value sought by equal values read from P: through U's row
// index and through K's key, against the scan.
TEST_P(ConditionPaths, EqualValuesOfAnotherTableFindTheSameRows) {
    for (std::size_t pid = 1; pid <= stored_.size() + 1; ++pid) {
        const std::string of = " AND P.PID = " + std::to_string(pid);
        const std::string scan = "SELECT U.ID FROM U WHERE U.CODE = (SELECT V FROM P WHERE PID = " +
                                 std::to_string(pid) + ")";
        if (!Same("SELECT U.ID FROM P, U WHERE U.CODE = P.V" + of, scan) ||
            !Same("SELECT K.ID FROM P, K WHERE K.CODE = P.V" + of, scan)) {
            return;
        }
    }
    EXPECT_EQ(failedBoth(), "");
}

// Joins of the column with itself by key, through a row index and by a
// nested loop (the OR leaves no key and no index), both FROM orders.
TEST_P(ConditionPaths, JoinsGiveTheSameRowsEveryWay) {
    for (const char* op : {" = ", " < ", " >= "}) {
        const std::string on = std::string("Y.CODE") + op + "X.CODE";
        const std::string loop = "SELECT X.ID, Y.ID FROM U X, U Y WHERE (" + on + " OR X.ID < 0)";
        if (!Same("SELECT X.ID, Y.ID FROM U X, K Y WHERE " + on, loop) ||
            !Same("SELECT X.ID, Y.ID FROM K Y, U X WHERE " + on, loop) ||
            !Same("SELECT X.ID, Y.ID FROM U X, U Y WHERE " + on, loop) ||
            !Same("SELECT X.ID, Y.ID FROM U X, K Y WHERE " + on + " ORDER BY X.ID, Y.ID",
                  loop + " ORDER BY X.ID, Y.ID", {0, 1})) {
            return;
        }
    }
    EXPECT_EQ(failedBoth(), "");
}

// The ways compared are the ones taken: the plans name them.
TEST_P(ConditionPaths, EachWayIsTheOneTaken) {
    struct Case {
        std::string query;
        std::string step;  // a line the plan holds
    };
    const Case cases[] = {
        {"SELECT ID FROM K WHERE CODE = 'EAST'", "SEARCH K USING COVERING KEY 2 (CODE=?)"},
        {"SELECT ID FROM K WHERE CODE IS NULL", "SEARCH K USING COVERING KEY 2 (CODE=?)"},
        {"SELECT ID FROM K WHERE CODE IN ('a', 'e')", "KEY 2 (CODE IN (2 values))"},
        {"SELECT ID FROM K WHERE CODE IN (SELECT V FROM P WHERE PID < 3)",
         "KEY 2 (CODE IN (subquery))"},
        {"SELECT ID FROM U WHERE CODE = 'EAST'", "`--SCAN U"},
        {"SELECT U.ID FROM ONE, U WHERE U.CODE = 'EAST'", "SCAN U USING ROW INDEX"},
        {"SELECT U.ID FROM P, U WHERE U.CODE = P.V AND P.PID = 1",
         "SEARCH U USING ROW INDEX (CODE=?)"},
        {"SELECT K.ID FROM P, K WHERE K.CODE = P.V AND P.PID = 1", "KEY 2 (CODE=?)"},
        {"SELECT ID, CODE FROM U WHERE CODE > 'E' ORDER BY CODE, ID", "TEMPORARY"},
        {"SELECT X.ID, Y.ID FROM U X, K Y WHERE Y.CODE = X.CODE", "KEY 2 (CODE=?)"},
        {"SELECT X.ID, Y.ID FROM U X, U Y WHERE Y.CODE = X.CODE",
         "SEARCH U AS Y USING ROW INDEX (CODE=?)"},
        {"SELECT X.ID, Y.ID FROM U X, U Y WHERE Y.CODE < X.CODE", "SCAN U AS Y USING ROW INDEX"},
    };
    for (const Case& c : cases) {
        const std::string plan = Plan(c.query);
        EXPECT_NE(plan.find(c.step), std::string::npos) << c.query << "\n" << plan;
    }
    // The nested loop reads Y without a key and looks no value up (its row
    // index hands out every row).
    const std::string loop =
        Plan("SELECT X.ID, Y.ID FROM U X, U Y WHERE (Y.CODE = X.CODE OR X.ID < 0)");
    EXPECT_EQ(loop.find("INDEX ("), std::string::npos) << loop;
    EXPECT_EQ(loop.find("KEY"), std::string::npos) << loop;
}

INSTANTIATE_TEST_SUITE_P(FileTypes, ConditionPaths, ::testing::ValuesIn(FileTypes()));

}  // namespace
}  // namespace ks::enginepaths
