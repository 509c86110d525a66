// Conditions of a join tested where their tables are bound: a term of WHERE
// on one table (or on tables read earlier) rejects a row before the tables
// after it are read. The rows are checked against a nested loop over the
// same values here; the records read are counted by the table layer.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lib/datasrc/recordsread.h"
#include "lib/sql/machine/filter.h"
#include "tests/datasrc/table_files.h"
#include "tests/rowfetcher/fetch_fixture.h"

// The program's other file registers the data source libraries.
namespace ks::test::joins {

using ::testing::UnorderedElementsAreArray;

constexpr int kRows = 20;

// Row i of every table: X = i, Y = i mod 5, Z = i mod 3, for i from 1.
struct Value {
    int x;
    int y;
    int z;
};

Value At(int i) {
    return {i, i % 5, i % 3};
}

std::string Field(const Value& v, char column) {
    if (column == 'x') {
        return std::to_string(v.x);
    }
    if (column == 'y') {
        return std::to_string(v.y);
    }
    return std::to_string(v.z);
}

using Test3 = std::function<bool(const Value&, const Value&, const Value&)>;

struct JoinConditionCase {
    const char* select;   // selects A.X, B.X, C.X from A, B and C
    Test3 test;           // what WHERE says of a row of A, B and C
    std::uint64_t reads;  // records read in all; 0: at most the full product's
};

class JoinConditions : public SqlOnTempFiles, public ::testing::WithParamInterface<FileKind> {
  protected:
    void SetUp() override {
        SqlOnTempFiles::SetUp();
        file_type_ = GetParam().type;
        std::vector<Row> rows;
        for (int i = 1; i <= kRows; ++i) {
            const Value v = At(i);
            rows.push_back({Field(v, 'x'), Field(v, 'y'), Field(v, 'z')});
        }
        for (const char* name : {"A", "B", "C"}) {
            Table(std::string("CREATE TABLE ") + name + " (X INTEGER, Y INTEGER, Z INTEGER)", rows);
        }
    }

    std::vector<Row> Expected(const Test3& test) const {
        std::vector<Row> rows;
        for (int a = 1; a <= kRows; ++a) {
            for (int b = 1; b <= kRows; ++b) {
                for (int c = 1; c <= kRows; ++c) {
                    if (test(At(a), At(b), At(c))) {
                        rows.push_back({std::to_string(a), std::to_string(b), std::to_string(c)});
                    }
                }
            }
        }
        return rows;
    }

    void Check(const std::vector<JoinConditionCase>& cases) {
        constexpr std::uint64_t kProduct = kRows + kRows * kRows + kRows * kRows * kRows;
        for (const JoinConditionCase& c : cases) {
            const std::uint64_t before = datasrc::ThreadRecordsRead();
            EXPECT_THAT(Rows(c.select), UnorderedElementsAreArray(Expected(c.test))) << c.select;
            const std::uint64_t reads = datasrc::ThreadRecordsRead() - before;
            if (c.reads != 0) {
                EXPECT_EQ(reads, c.reads) << c.select;
            } else {
                EXPECT_LE(reads, kProduct) << c.select;
            }
        }
    }
};

TEST_P(JoinConditions, TermsOnBoundTablesStopTheNestedLoop) {
    // Y = 1 holds for 4 rows of 20: A in full, B once per row of A kept, C
    // once per pair kept.
    constexpr std::uint64_t kEach = kRows + 4 * kRows + 4 * 4 * kRows;
    Check({
        {"SELECT A.X, B.X, C.X FROM A, B, C WHERE A.Y = 1 AND B.Y = 2 AND C.Y = 3",
         [](const Value& a, const Value& b, const Value& c) {
             return a.y == 1 && b.y == 2 && c.y == 3;
         },
         kEach},
        // Terms in any order, a term of two tables, OR and NOT in one term.
        {"SELECT A.X, B.X, C.X FROM A, B, C WHERE C.Y = 3 AND B.X = A.X + 5 AND A.Y = 1",
         [](const Value& a, const Value& b, const Value& c) {
             return c.y == 3 && b.x == a.x + 5 && a.y == 1;
         },
         kRows + 4 * kRows + 3 * kRows},
        {"SELECT A.X, B.X, C.X FROM A, B, C WHERE (A.Y = 1 OR A.Y = 2) AND NOT B.Y <> 2 "
         "AND C.X BETWEEN 1 AND 3",
         [](const Value& a, const Value& b, const Value& c) {
             return (a.y == 1 || a.y == 2) && b.y == 2 && c.x >= 1 && c.x <= 3;
         },
         kRows + 8 * kRows + 8 * 4 * kRows},
        // IN lists, LIKE and a term on all three tables.
        {"SELECT A.X, B.X, C.X FROM A, B, C WHERE A.Z = 1 AND B.Y IN (0, 4) "
         "AND C.X + B.X = A.X * 2 AND CONVERT(C.X, SQL_CHAR) LIKE '1%'",
         [](const Value& a, const Value& b, const Value& c) {
             return a.z == 1 && (b.y == 0 || b.y == 4) && c.x + b.x == a.x * 2 &&
                    std::to_string(c.x)[0] == '1';
         },
         kRows + 7 * kRows + 7 * 8 * kRows},
        // A subquery's term stays with the complete row.
        {"SELECT A.X, B.X, C.X FROM A, B, C WHERE A.Y = 1 AND B.Y = 2 "
         "AND C.X IN (SELECT E.X FROM A E WHERE E.X < 3)",
         [](const Value& a, const Value& b, const Value& c) {
             return a.y == 1 && b.y == 2 && c.x < 3;
         },
         0},
        {"SELECT A.X, B.X, C.X FROM A, B, C WHERE A.Y = 1 AND B.Y = 2 "
         "AND EXISTS (SELECT X FROM A D WHERE D.X = C.X AND D.Y = 3)",
         [](const Value& a, const Value& b, const Value& c) {
             return a.y == 1 && b.y == 2 && c.y == 3;
         },
         0},
    });
}

TEST_P(JoinConditions, EachTermIsTestedOncePerRow) {
    // A.Y = 1 runs on A's 20 rows, B.Y = 2 on B's 20 for each of A's 4
    // rows kept, C.Y = 3 on C's 20 for each of the 16 pairs kept: WHERE
    // then holds no other term and the 64 complete rows are not tested
    // again. A term the members cannot test (CASE) runs once per complete
    // row of the others, where the whole WHERE is tested.
    constexpr std::uint64_t kPlaced = kRows + 4 * kRows + 16 * kRows;
    const struct {
        const char* select;
        Test3 test;
        std::uint64_t conditions;
    } cases[] = {
        {"SELECT A.X, B.X, C.X FROM A, B, C WHERE A.Y = 1 AND B.Y = 2 AND C.Y = 3",
         [](const Value& a, const Value& b, const Value& c) {
             return a.y == 1 && b.y == 2 && c.y == 3;
         },
         kPlaced},
        {"SELECT A.X, B.X, C.X FROM A, B, C WHERE A.Y = 1 AND "
         "CASE WHEN C.X < 3 THEN 1 ELSE 0 END = 1 AND B.Y = 2",
         [](const Value& a, const Value& b, const Value& c) {
             return a.y == 1 && c.x < 3 && b.y == 2;
         },
         kRows + 4 * kRows + 16 * kRows},
        // C joined by INNER JOIN is read under its ON condition, where no
        // WHERE term is tested: the complete row keeps the whole WHERE
        // (the conditions run depend on the join order: not counted).
        {"SELECT A.X, B.X, C.X FROM A, B INNER JOIN C ON C.X = B.X WHERE A.Y = 1 "
         "AND C.Y = 2 AND B.Z = 2",
         [](const Value& a, const Value& b, const Value& c) {
             return a.y == 1 && c.x == b.x && c.y == 2 && b.z == 2;
         },
         0},
        // An error in a term is raised when its table's row is tested.
        {"SELECT A.X, B.X, C.X FROM A, B, C WHERE A.Y = 1 AND B.Y = 2 AND C.Y = 3 "
         "AND B.X / (B.X - B.X) = 1",
         nullptr, 0},
    };
    for (const auto& c : cases) {
        const std::uint64_t before = sql::machine::ThreadConditionsRun();
        if (c.test == nullptr) {
            const std::vector<Row> rows = Rows(c.select);
            ASSERT_FALSE(rows.empty()) << c.select;
            EXPECT_EQ(rows.back().front(), "error:") << c.select;
            continue;
        }
        EXPECT_THAT(Rows(c.select), UnorderedElementsAreArray(Expected(c.test))) << c.select;
        if (c.conditions != 0) {
            EXPECT_EQ(sql::machine::ThreadConditionsRun() - before, c.conditions) << c.select;
        }
    }
}

TEST_P(JoinConditions, OuterJoinsKeepTheirNullRows) {
    // WHERE on the null-supplying side is tested on the null row: A's rows
    // 6, 11 and 16 find no B, row 1 finds B's 19 and is dropped.
    std::vector<Row> expected;
    for (const char* a : {"6", "11", "16"}) {
        for (const char* c : {"2", "7", "12", "17"}) {
            expected.push_back({a, "-", c});
        }
    }
    const char* select =
        "SELECT A.X, B.X, C.X FROM A LEFT OUTER JOIN B ON B.X = A.X + 18, C "
        "WHERE A.Y = 1 AND B.X IS NULL AND C.Y = 2";
    EXPECT_THAT(Rows(select), UnorderedElementsAreArray(expected)) << select;
}

INSTANTIATE_TEST_SUITE_P(Files, JoinConditions, ::testing::Values(kFileKinds[0], kFileKinds[1]),
                         [](const auto& param_info) {
                             return std::string(param_info.param.label == std::string("D-ISAM")
                                                    ? "DIsam"
                                                    : param_info.param.label);
                         });

}  // namespace ks::test::joins
