// Long chains of OR and AND terms compile, plan and run in time about in
// proportion to their length, and give the rows their terms select; a chain
// that hung would end the program at the bound (each runs on a std::thread
// of its own, watched from the test's).
#include <chrono>
#include <functional>
#include <string>

#include "tests/execution/execution_fixture.h"
#include "tests/support/bounded_run.h"

namespace ks::test {
namespace {

constexpr int kRows = 40;

class Chains : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::vector<std::string> inserts;
        for (int id = 1; id <= kRows; ++id) {
            inserts.push_back("INSERT INTO CHAIN VALUES (" + std::to_string(id) + ", " +
                              std::to_string(id * 10) + ")");
        }
        Table("CREATE TABLE CHAIN (ID INTEGER, V INTEGER, PRIMARY KEY (ID))", inserts);
    }
};

// `terms` terms made by `term` from 1 on, joined by `connective`.
std::string Chain(int terms, const char* connective, const std::function<std::string(int)>& term) {
    std::string chain;
    chain.reserve(static_cast<std::size_t>(terms) * 16);
    for (int n = 1; n <= terms; ++n) {
        chain += (n > 1 ? connective : "") + term(n);
    }
    return chain;
}

TEST_F(Chains, LongOrAndAndChainsGiveTheirRows) {
    // From the 21st row on the ORed keys find rows: rows 21 to 40.
    auto key_from_21 = [](int n) { return "ID = " + std::to_string(n + 20); };
    auto not_above_1 = [](int n) { return "ID <> " + std::to_string(n + 1); };
    auto any_value = [](int n) { return "V > " + std::to_string(-n); };
    auto value_from_21 = [](int n) { return "V = " + std::to_string((n + 20) * 10); };
    auto key_below = [](int n) { return "ID < " + std::to_string(n + 20); };
    auto key_or_400 = [](int n) { return "(ID = " + std::to_string(n) + " OR V = 400)"; };
    const struct {
        const char* name;
        const char* connective;
        std::function<std::string(int)> term;
        Row answer;    // COUNT(*), SUM(ID)
        bool longest;  // tried with 20,000 terms as well (the sanitizers are slow)
    } cases[] = {
        {"keys ORed", " OR ", key_from_21, {"20", "610"}, true},
        {"values of a column without a key ORed", " OR ", value_from_21, {"20", "610"}, false},
        {"keys ANDed", " AND ", not_above_1, {"1", "1"}, false},
        {"key ranges ANDed", " AND ", key_below, {"20", "210"}, true},
        {"values ANDed", " AND ", any_value, {"40", "820"}, false},
        // Only row 40 holds every pair; their alternatives must not multiply.
        {"key or value pairs ANDed", " AND ", key_or_400, {"1", "40"}, false},
    };
    constexpr std::chrono::seconds kChainBound{120};
    for (const int terms : {4000, 20000}) {
        for (const auto& c : cases) {
            if (terms > 4000 && !c.longest) {
                continue;
            }
            SCOPED_TRACE(std::string(c.name) + " x" + std::to_string(terms));
            const std::string query =
                "SELECT COUNT(*), SUM(ID) FROM CHAIN WHERE " + Chain(terms, c.connective, c.term);
            std::vector<Row> rows;
            RunBounded([&] { rows = Run(query); }, kChainBound);
            EXPECT_EQ(rows, Rows({c.answer}));
        }
    }
    // The same keys as an IN list agree.
    const std::string in_list = Chain(4000, ", ", [](int n) { return std::to_string(n + 20); });
    EXPECT_EQ(Run("SELECT COUNT(*), SUM(ID) FROM CHAIN WHERE ID IN (" + in_list + ")"),
              Rows({{"20", "610"}}));
}

// ANDed pairs of two keys: every pair's alternatives against every other
// pair's are weighed while they are few, and a long chain of them, whether
// one alternative holds every row (V = 400) or none can (a different V in
// each pair), is planned in time about in proportion to its length.
TEST_F(Chains, LongChainsOfPairsOfKeysEndInTime) {
    std::vector<std::string> inserts;
    for (int id = 1; id <= kRows; ++id) {
        inserts.push_back("INSERT INTO PAIRS VALUES (" + std::to_string(id) + ", " +
                          std::to_string(id * 10) + ")");
    }
    Table("CREATE TABLE PAIRS (ID INTEGER, V INTEGER, PRIMARY KEY (ID), DUPLICATE (V))", inserts);
    auto same_value = [](int n) { return "(ID = " + std::to_string(n) + " OR V = 400)"; };
    auto own_value = [](int n) {
        return "(ID = " + std::to_string(n) + " OR V = " + std::to_string(400 + n) + ")";
    };
    const struct {
        const char* name;
        std::function<std::string(int)> term;
        Row answer;  // COUNT(*)
    } cases[] = {
        {"one value in every pair", same_value, {"1"}},
        {"a value of its own in each pair", own_value, {"0"}},
    };
    for (const int terms : {2, 5, 4000}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " x" + std::to_string(terms));
            const std::string query =
                "SELECT COUNT(*) FROM PAIRS WHERE " + Chain(terms, " AND ", c.term);
            std::vector<Row> rows;
            RunBounded([&] { rows = Run(query); }, std::chrono::seconds{120});
            EXPECT_EQ(rows, Rows({c.answer}));
        }
    }
}

}  // namespace
}  // namespace ks::test
