// A join that reads its inner table by a unique key, one keyed read per
// outer row: once those reads have earned one reading of the inner table,
// it is read on into an index of its rows and the later outer rows find
// theirs there. The rows are checked against the same join worked out here
// over the values written, whichever way the inner table ends up read; the
// records read are counted by the table layer.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "tests/datasrc/table_files.h"
#include "tests/rowfetcher/fetch_fixture.h"

// The program's other file registers the data source libraries.
namespace ks::test::lookupjoin {

// Outer row i (from 1): Z the inner key it looks up, beyond the inner rows
// for some; S the same as text ("c" and the number), NULL for every 13th.
int OuterKey(int i, int inner) {
    return i * 7 % (inner + inner / 4 + 2) + 1;
}

std::optional<std::string> OuterText(int i, int inner) {
    if (i % 13 == 0) {
        return std::nullopt;
    }
    return "c" + std::to_string(OuterKey(i, inner));
}

// Inner row j (from 1): X = j, Y = j mod 10; K = "c" and j, except the
// last row's, which is NULL when the inner table has more than one row.
int InnerY(int j) {
    return j % 10;
}

std::optional<std::string> InnerText(int j, int inner) {
    if (inner > 1 && j == inner) {
        return std::nullopt;
    }
    return "c" + std::to_string(j);
}

std::string Written(const std::optional<std::string>& text) {
    return text.value_or("-");
}

// A query over the join of A and an inner table whose row number is
// `inner`: its rows, those with an inner row, the sums of both numbers and
// of a checksum of each pair, so that every pair counts however many the
// rows are.
std::string Summary(const std::string& inner, const std::string& from) {
    return "SELECT COUNT(*), SUM(" + inner + " * 0 + 1), SUM(A.X), SUM(" + inner +
           "), SUM(MOD(A.X * 7919 + " + inner + ", 100003)) " + from;
}

struct Sizes {
    int outer;
    int inner;
};

class LookupJoin : public SqlOnTempFiles,
                   public ::testing::WithParamInterface<std::tuple<FileKind, Sizes>> {
  protected:
    void SetUp() override {
        SqlOnTempFiles::SetUp();
        file_type_ = std::get<0>(GetParam()).type;
        sizes_ = std::get<1>(GetParam());
        std::vector<Row> a;
        for (int i = 1; i <= sizes_.outer; ++i) {
            a.push_back({std::to_string(i), std::to_string(OuterKey(i, sizes_.inner)),
                         Written(OuterText(i, sizes_.inner))});
        }
        std::vector<Row> b;
        std::vector<Row> c;
        for (int j = 1; j <= sizes_.inner; ++j) {
            b.push_back({std::to_string(j), std::to_string(InnerY(j))});
            c.push_back({Written(InnerText(j, sizes_.inner)), std::to_string(j)});
        }
        Table("CREATE TABLE A (X INTEGER, Z INTEGER, S CHAR(8), PRIMARY KEY (X))", a);
        Table("CREATE TABLE B (X INTEGER, Y INTEGER, PRIMARY KEY (X), DUPLICATE (Y))", b);
        Table("CREATE TABLE C (K CHAR(8), N INTEGER, PRIMARY KEY (K))", c);
    }

    // What the query of `Summary` gives for the rows of A joined to the
    // inner rows `match` gives each (none: an empty list); `left` keeps an
    // outer row without a match, with NULL.
    std::vector<Row> Expected(const std::function<std::vector<int>(int i)>& match,
                              bool left) const {
        long long rows = 0;
        long long matched = 0;
        long long outer_sum = 0;
        long long inner_sum = 0;
        long long pairs = 0;
        for (int i = 1; i <= sizes_.outer; ++i) {
            const std::vector<int> inner = match(i);
            for (int j : inner) {
                ++rows;
                ++matched;
                outer_sum += i;
                inner_sum += j;
                pairs += (i * 7919LL + j) % 100003;
            }
            if (inner.empty() && left) {
                ++rows;
                outer_sum += i;
            }
        }
        const auto sum = [&](long long value, long long count) {
            return count == 0 ? std::string("-") : std::to_string(value);
        };
        return {{std::to_string(rows), sum(matched, matched), sum(outer_sum, rows),
                 sum(inner_sum, matched), sum(pairs, matched)}};
    }

    // The inner row whose X is outer row i's Z.
    std::vector<int> ByKey(int i) const {
        const int z = OuterKey(i, sizes_.inner);
        return z <= sizes_.inner ? std::vector<int>{z} : std::vector<int>{};
    }

    // The inner row whose K equals outer row i's S: NULL meets NULL, as a
    // plain read compares them.
    std::vector<int> ByText(int i) const {
        const std::optional<std::string> s = OuterText(i, sizes_.inner);
        for (int j = 1; j <= sizes_.inner; ++j) {
            if (InnerText(j, sizes_.inner) == s) {
                return {j};
            }
        }
        return {};
    }

    Sizes sizes_{};
};

TEST_P(LookupJoin, RowsAreThoseOfTheJoinWhicheverWayTheInnerTableIsRead) {
    const auto by_key = [&](int i) { return ByKey(i); };
    const auto y_is_3 = [&](int i) {
        std::vector<int> rows = ByKey(i);
        std::erase_if(rows, [](int j) { return InnerY(j) != 3; });
        return rows;
    };
    const auto by_text = [&](int i) { return ByText(i); };
    const struct {
        std::string select;
        std::vector<Row> expected;
    } cases[] = {
        {Summary("B.X", "FROM A, B WHERE B.X = A.Z"), Expected(by_key, false)},
        {Summary("B.X", "FROM B, A WHERE A.Z = B.X"), Expected(by_key, false)},
        {Summary("B.X", "FROM A INNER JOIN B ON B.X = A.Z"), Expected(by_key, false)},
        {Summary("B.X", "FROM A LEFT OUTER JOIN B ON B.X = A.Z"), Expected(by_key, true)},
        // A condition on the inner table alone, in WHERE and in ON.
        {Summary("B.X", "FROM A, B WHERE B.X = A.Z AND B.Y = 3"), Expected(y_is_3, false)},
        {Summary("B.X", "FROM A LEFT OUTER JOIN B ON B.X = A.Z AND B.Y + 0 = 3"),
         Expected(y_is_3, true)},
        // A text key, NULLs on both sides.
        {Summary("C.N", "FROM A, C WHERE C.K = A.S"), Expected(by_text, false)},
        {Summary("C.N", "FROM A LEFT OUTER JOIN C ON C.K = A.S"), Expected(by_text, true)},
        // A correlated subquery looking the key up once per outer row.
        {Summary("A.Z", "FROM A WHERE EXISTS (SELECT * FROM B WHERE B.X = A.Z)"),
         Expected(by_key, false)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Rows(c.select), c.expected) << c.select;
    }
}

// The inner table read by key at first, then once whole, or by key to the
// end where the outer rows never earn that.
TEST_P(LookupJoin, InnerTableIsReadOnceWhenTheOuterRowsOutnumberIt) {
    const std::vector<Row> expected = Expected([&](int i) { return ByKey(i); }, false);
    ASSERT_EQ(Rows(Summary("B.X", "FROM A, B WHERE B.X = A.Z")), expected);
    const std::uint64_t outer = table_reads_["A"];
    const std::uint64_t inner = table_reads_["B"];
    EXPECT_EQ(outer, static_cast<std::uint64_t>(sizes_.outer));
    // Keyed reads alone read one record per outer row that finds its own.
    const std::uint64_t keyed = expected.front()[1] == "-" ? 0 : std::stoull(expected.front()[1]);
    if (sizes_.outer >= 2 * sizes_.inner + 512) {
        // At most the first 256 + inner starts by key; the table once.
        EXPECT_LE(inner, static_cast<std::uint64_t>(2 * sizes_.inner + 512 + 1));
        EXPECT_TRUE(keyed == 0 ? inner == 0 : inner < keyed) << inner << " of " << keyed;
    } else {
        // Never more than the keyed reads and one record earned per start.
        EXPECT_GE(inner, keyed);
        EXPECT_LE(inner, keyed + static_cast<std::uint64_t>(sizes_.outer));
    }
}

// Outer rows that look up the first hundred inner keys only: once a step
// has read the first records into the index, every later start finds its
// record among them and reads none by key. So at most the starts of the
// first step read by key, and the index what the starts earn.
TEST_P(LookupJoin, StartsFoundAmongTheRecordsReadSoFarReadNoneByKey) {
    std::vector<Row> d;
    for (int i = 1; i <= sizes_.outer; ++i) {
        d.push_back({std::to_string(i), std::to_string((i - 1) % 100 + 1)});
    }
    Table("CREATE TABLE D (X INTEGER, Z INTEGER, PRIMARY KEY (X))", d);
    long long rows = 0;
    long long inner_sum = 0;
    for (int i = 1; i <= sizes_.outer; ++i) {
        if (const int z = (i - 1) % 100 + 1; z <= sizes_.inner) {
            ++rows;
            inner_sum += z;
        }
    }
    ASSERT_EQ(
        Rows("SELECT COUNT(*), SUM(B.X) FROM D, B WHERE B.X = D.Z"),
        (std::vector<Row>{{std::to_string(rows), rows == 0 ? "-" : std::to_string(inner_sum)}}));
    const auto outer = static_cast<std::uint64_t>(sizes_.outer);
    const auto inner = static_cast<std::uint64_t>(sizes_.inner);
    EXPECT_LE(table_reads_["B"], 256 + std::min(outer, inner));
}

// A statement of the same session after the inner table changed reads it
// as it is then.
TEST_P(LookupJoin, ChangedInnerTableIsReadAsItIsNow) {
    const std::string select = Summary("B.X", "FROM A, B WHERE B.X = A.Z");
    ASSERT_EQ(Rows(select), Expected([&](int i) { return ByKey(i); }, false));
    const int added = sizes_.inner + 1;
    ASSERT_EQ(Rows("INSERT INTO B (X, Y) VALUES (" + std::to_string(added) + ", 1)"),
              std::vector<Row>{Row{"1"}});
    EXPECT_EQ(Rows(select), Expected(
                                [&](int i) {
                                    std::vector<int> rows = ByKey(i);
                                    if (OuterKey(i, sizes_.inner) == added) {
                                        rows.push_back(added);
                                    }
                                    return rows;
                                },
                                false));
}

// Outer and inner rows: more outer rows than the inner table has (read
// once, over one step and over several), fewer (never read whole), an
// empty inner table and one of one row.
const Sizes kSizes[] = {{1200, 200}, {2400, 700}, {300, 1500}, {600, 0}, {600, 1}};

INSTANTIATE_TEST_SUITE_P(Files, LookupJoin,
                         ::testing::Combine(::testing::Values(kFileKinds[0], kFileKinds[1]),
                                            ::testing::ValuesIn(kSizes)),
                         [](const auto& param_info) {
                             const FileKind& kind = std::get<0>(param_info.param);
                             const Sizes& sizes = std::get<1>(param_info.param);
                             return std::string(kind.label == std::string("D-ISAM") ? "DIsam"
                                                                                    : kind.label) +
                                    "_Outer" + std::to_string(sizes.outer) + "_Inner" +
                                    std::to_string(sizes.inner);
                         });

}  // namespace ks::test::lookupjoin
