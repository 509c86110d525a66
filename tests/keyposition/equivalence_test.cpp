// Generated conditions over a table with two keys of several parts, read by key and over an
// unkeyed copy: the same rows each time.
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "lib/base/text/collation.h"
#include "tests/datasrc/table_files.h"
#include "tests/rowfetcher/fetch_fixture.h"

namespace ks::test {
namespace {

using ::testing::UnorderedElementsAreArray;

// One condition on GA, GB or GC with small constants, some above the data (the
// keys' bytes sort as the values only for numbers that are not negative).
std::string Atom(std::mt19937& random) {
    static const char* const kColumns[] = {"GA", "GB", "GC"};
    const char* column = kColumns[random() % 3];
    auto value = [&] { return std::to_string(random() % 9); };
    static const char* const kOperators[] = {"=", "<", "<=", ">", ">="};
    // Values of the rows of VALS, some null, some repeated; each subquery
    // names VALS apart, as two of them in one query must.
    static int subqueries = 0;
    auto vals = [] { return "VALS Q" + std::to_string(++subqueries); };
    auto rows = [&] {
        return "(SELECT N FROM " + vals() + " WHERE N " + kOperators[random() % 5] + " " + value() +
               ")";
    };
    switch (random() % 10) {
        case 0:
            return std::string(column) + " BETWEEN " + value() + " AND " + value();
        case 1:
            return std::string(column) + " NOT BETWEEN " + value() + " AND " + value();
        case 2:
            return std::string(column) + " IN (" + value() + ", " + value() + ", " + value() + ")";
        case 3:
            return std::string(column) + " IN " + rows();
        case 4:
            return std::string(column) + " " + kOperators[random() % 5] + " ANY " + rows();
        case 5:
            return std::string(column) + " " + kOperators[random() % 5] + " (SELECT MAX(N) FROM " +
                   vals() + " WHERE N < " + value() + ")";
        case 6:
            return value() + " BETWEEN " + column + " AND " + value();
        case 7:
            return value() + " BETWEEN " + value() + " AND " + column;
        default:
            return std::string(column) + " " + kOperators[random() % 5] + " " + value();
    }
}

std::string Condition(std::mt19937& random, int depth) {
    if (depth == 0 || random() % 3 == 0) {
        return Atom(random);
    }
    const char* join = random() % 2 == 0 ? " AND " : " OR ";
    return "(" + Condition(random, depth - 1) + join + Condition(random, depth - 1) + ")";
}

class KeyEquivalence : public SqlOnTempFiles, public ::testing::WithParamInterface<FileKind> {
  protected:
    // RND with its keys and URND without, the same generated rows in both.
    void MakeTables(std::mt19937& random) {
        std::vector<Row> rows;
        for (int i = 0; i < 60; ++i) {
            rows.push_back({std::to_string(1 + random() % 6), std::to_string(1 + random() % 6),
                            std::to_string(1 + random() % 4), std::to_string(i)});
        }
        const std::string columns = "GA INTEGER, GB INTEGER, GC INTEGER, V CHAR(4)";
        Table("CREATE TABLE RND (" + columns + ", DUPLICATE (GA, GB, GC), DUPLICATE (GC, GA))",
              rows);
        Table("CREATE TABLE URND (" + columns + ")", rows);
        source_.IndexSort("RND", "GA").IndexSort("RND", "GB").IndexSort("RND", "GC");
        Table("CREATE TABLE VALS (N INTEGER)",
              {{"3"}, {"-"}, {"1"}, {"3"}, {"6"}, {"0"}, {"8"}, {"1"}});
    }

    void SetUp() override {
        SqlOnTempFiles::SetUp();
        file_type_ = GetParam().type;
    }

    // `name` keyed by SV and by SW, SV, and "U" + `name` without keys, the
    // same rows in both; the keys sort as their bytes.
    void TextTables(const std::string& name, const std::string& columns,
                    const std::vector<Row>& rows) {
        Table("CREATE TABLE " + name + " (" + columns + ", DUPLICATE (SV), DUPLICATE (SW, SV))",
              rows);
        Table("CREATE TABLE U" + name + " (" + columns + ")", rows);
        source_.IndexSort(name, "SV").IndexSort(name, "SW");
    }

    // Under the binary collation, then the one in use: `count` WHERE clauses
    // that `where` makes give the same rows by key as over the copy.
    void SameRowsUnderEitherCollation(const std::string& name, int count,
                                      const std::function<std::string()>& where) {
        const text::Collation saved = text::CurrentCollation();
        for (const text::Collation collation : {text::Collation::kBinary, saved}) {
            text::SetCollation(collation);
            for (int i = 0; i < count; ++i) {
                const std::string clause = where();
                const std::vector<Row> unkeyed = Rows("SELECT V FROM U" + name + clause);
                EXPECT_THAT(Rows("SELECT V FROM " + name + clause),
                            UnorderedElementsAreArray(unkeyed))
                    << clause;
            }
        }
        text::SetCollation(saved);
    }
};

TEST_P(KeyEquivalence, GeneratedConditionsGiveTheSameRowsByKey) {
    std::mt19937 random(20261213);
    MakeTables(random);
    for (int i = 0; i < 160; ++i) {
        const std::string where = " WHERE " + Condition(random, 3);
        const std::vector<Row> unkeyed = Rows("SELECT V FROM URND" + where);
        EXPECT_THAT(Rows("SELECT V FROM RND" + where), UnorderedElementsAreArray(unkeyed)) << where;
    }
}

// The keyed table inside joins, its key values taken from the outer rows.
TEST_P(KeyEquivalence, GeneratedJoinsGiveTheSameRowsByKey) {
    std::mt19937 random(1213);
    MakeTables(random);
    Table("CREATE TABLE OUTR (X INTEGER, Y INTEGER)",
          {{"1", "2"}, {"3", "3"}, {"7", "1"}, {"2", "6"}, {"3", "1"}});
    static const char* const kJoins[] = {
        "FROM OUTR, @ WHERE @.GA = OUTR.X AND ",
        "FROM OUTR, @ WHERE @.GA = OUTR.X AND @.GB >= OUTR.Y AND ",
        "FROM OUTR, @ WHERE @.GC = OUTR.Y AND @.GA IN (3, 1) AND @.GB > OUTR.X AND ",
        "FROM OUTR LEFT OUTER JOIN @ ON @.GA = OUTR.X AND @.GB < OUTR.Y + 2 WHERE ",
        "FROM OUTR, @ WHERE @.GA IN (SELECT N FROM VALS WHERE N <= OUTR.X) AND @.GB = OUTR.Y AND ",
        ("FROM OUTR, @ WHERE @.GB = (SELECT MIN(N) FROM VALS WHERE N > OUTR.Y) AND @.GA = OUTR.X "
         "AND "),
        "FROM OUTR, @ WHERE OUTR.Y BETWEEN @.GA AND OUTR.X AND @.GC = OUTR.Y AND ",
    };
    for (int i = 0; i < 70; ++i) {
        const std::string tail = std::string(kJoins[i % 7]) + Condition(random, 2);
        auto with = [&](const std::string& table) {
            std::string text = "SELECT OUTR.X, V " + tail;
            for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@')) {
                text.replace(at, 1, table);
            }
            return text;
        };
        EXPECT_THAT(Rows(with("RND")), UnorderedElementsAreArray(Rows(with("URND"))))
            << with("RND");
    }
}

// Short texts of mixed case, blanks and digits, as values and as bounds.
std::string Letters(std::mt19937& random) {
    static const char kLetters[] = "aAbB 1";
    std::string text;
    for (std::size_t n = 1 + random() % 3; n > 0; --n) {
        text += kLetters[random() % (sizeof kLetters - 1)];
    }
    return text;
}

std::string TextAtom(std::mt19937& random) {
    auto value = [&] { return "'" + Letters(random) + "'"; };
    static const char* const kOperators[] = {"=", "<", "<=", ">", ">="};
    // Bytes of either key column, from any place, of any length that fits.
    auto part = [&] {
        const int start = 1 + static_cast<int>(random() % 3);
        const int length = 1 + static_cast<int>(random() % (4 - start));
        return std::string("SUBSTRING(") + (random() % 2 == 0 ? "SV" : "SW") + ", " +
               std::to_string(start) + ", " + std::to_string(length) + ")";
    };
    switch (random() % 6) {
        case 0:
            return "SV BETWEEN " + value() + " AND " + value();
        case 1:
            return "SV IN (" + value() + ", " + value() + ")";
        case 2:
            return part() + " " + kOperators[random() % 5] + " " + value();
        case 3:
            return part() + " IN (" + value() + ", " + value() + ")";
        default:
            return std::string("SV ") + kOperators[random() % 5] + " " + value();
    }
}

// Text keys under either collation: ranges by key only under the binary
// one, where the bytes sort as the filters compare.
TEST_P(KeyEquivalence, GeneratedTextConditionsGiveTheSameRowsByKey) {
    std::mt19937 random(2026);
    std::vector<Row> rows;
    for (int i = 0; i < 40; ++i) {
        rows.push_back(
            {Letters(random), random() % 5 == 0 ? "-" : Letters(random), std::to_string(i)});
    }
    TextTables("TXT", "SV CHAR(3), SW CHAR(3), V CHAR(4)", rows);
    SameRowsUnderEitherCollation("TXT", 60, [&] {
        std::string where = " WHERE " + TextAtom(random);
        if (random() % 2 == 0) {
            where += (random() % 2 == 0 ? " AND " : " OR ") + TextAtom(random);
        }
        if (random() % 3 == 0) {
            where += " AND SW " + std::string(random() % 2 == 0 ? "= '" : "<= '") +
                     Letters(random) + "'";
        }
        return where;
    });
}

// Texts with blanks, up to one longer than the fields. (A byte below the
// blank sorts a field before the shorter text it continues; only the
// predicate a key segment reads by follows that order.)
std::string Bytes(std::mt19937& random) {
    static const char kBytes[] = "aAb ";
    std::string text;
    for (std::size_t n = random() % 5; n > 0; --n) {
        text += kBytes[random() % (sizeof kBytes - 1)];
    }
    return text;
}

// CONVERT of either key column or of its bytes to a binary type, compared
// with text, with bytes, or in forms that give no key.
std::string BinaryAtom(std::mt19937& random) {
    static const char* const kTypes[] = {"SQL_BINARY", "SQL_VARBINARY", "SQL_LONGVARBINARY"};
    static const char* const kOperators[] = {"=", "<", "<=", ">", ">="};
    auto value = [&] {
        const std::string text = "'" + Bytes(random) + "'";
        return random() % 4 == 0 ? "{fn CONVERT(" + text + ", SQL_BINARY)}" : text;
    };
    std::string column = random() % 3 == 0 ? "SW" : "SV";
    if (random() % 4 == 0) {
        const int start = 1 + static_cast<int>(random() % 3);
        column = "SUBSTRING(" + column + ", " + std::to_string(start) + ", " +
                 std::to_string(1 + random() % (4 - start)) + ")";
    }
    const std::string converted = "{fn CONVERT(" + column + ", " + kTypes[random() % 3] + ")}";
    switch (random() % 6) {
        case 0:
            return converted + " BETWEEN " + value() + " AND " + value();
        case 1:
            return converted + " IN ('" + Bytes(random) + "', '" + Bytes(random) + "')";
        case 2:
            return value() + " " + kOperators[random() % 5] + " " + converted;
        default:
            return converted + " " + kOperators[random() % 5] + " " + value();
    }
}

// Binary comparisons of text keys, under either collation: the key's
// ranges whatever the collation, with texts that blanks continue.
TEST_P(KeyEquivalence, GeneratedBinaryConditionsGiveTheSameRowsByKey) {
    std::mt19937 random(1214);
    std::vector<Row> rows;
    for (int i = 0; i < 40; ++i) {
        std::string sv = Bytes(random).substr(0, 3);
        std::string sw = Bytes(random).substr(0, 3);
        rows.push_back({sv, random() % 6 == 0 ? "-" : sw, std::to_string(i)});
    }
    TextTables("BTX", "SV CHAR(3), SW VARCHAR(3), V CHAR(4)", rows);
    SameRowsUnderEitherCollation("BTX", 80, [&] {
        std::string where = " WHERE " + BinaryAtom(random);
        if (random() % 2 == 0) {
            where += (random() % 2 == 0 ? " AND " : " OR ") + BinaryAtom(random);
        }
        return where;
    });
}

INSTANTIATE_TEST_SUITE_P(Files, KeyEquivalence, ::testing::Values(kFileKinds[0], kFileKinds[1]),
                         [](const auto& param_info) {
                             return std::string(param_info.param.type == 11 ? "Temp" : "DIsam");
                         });

}  // namespace
}  // namespace ks::test
