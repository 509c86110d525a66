// CONVERT(column, BINARY) as a key column: the key's bytes read as binary,
// compared byte by byte whatever the collation. The records read through
// the key, and the rows, which must be those of an unkeyed copy.
#include <cstdint>
#include <string>
#include <vector>

#include "lib/datasrc/recordsread.h"
#include "tests/datasrc/table_files.h"
#include "tests/rowfetcher/fetch_fixture.h"

namespace ks::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAreArray;

struct ConvertCase {
    const char* where;      // "B(x)" stands for CONVERT(x, SQL_BINARY)
    std::vector<Row> rows;  // in the key's order where read by key
    std::uint64_t reads;    // records read through the keyed table
    bool by_key = true;     // false: read in full
};

class ConvertKey : public SqlOnTempFiles, public ::testing::WithParamInterface<FileKind> {
  protected:
    void SetUp() override {
        SqlOnTempFiles::SetUp();
        file_type_ = GetParam().type;
    }

    static std::string Expand(std::string text) {
        for (std::size_t at = text.find("B("); at != std::string::npos; at = text.find("B(", at)) {
            const std::size_t close = text.find(')', at);
            const std::string inner = text.substr(at + 2, close - at - 2);
            const std::string converted = "{fn CONVERT(" + inner + ", SQL_BINARY)}";
            text.replace(at, close - at + 1, converted);
            at += converted.size();
        }
        return text;
    }

    std::vector<Row> Read(const std::string& select) {
        const std::uint64_t before = datasrc::ThreadRecordsRead();
        std::vector<Row> rows = Rows(select);
        reads_ = datasrc::ThreadRecordsRead() - before;
        return rows;
    }

    void Check(const std::string& table, const std::vector<ConvertCase>& cases) {
        for (const ConvertCase& c : cases) {
            const std::string where = " WHERE " + Expand(c.where);
            const std::string keyed = "SELECT V FROM " + table + where;
            if (c.by_key) {
                EXPECT_THAT(Read(keyed), ElementsAreArray(c.rows)) << keyed;
            } else {
                EXPECT_THAT(Read(keyed), UnorderedElementsAreArray(c.rows)) << keyed;
            }
            EXPECT_EQ(reads_, c.reads) << keyed;
            const std::string unkeyed = "SELECT V FROM U" + table + where;
            EXPECT_THAT(Rows(unkeyed), UnorderedElementsAreArray(c.rows)) << unkeyed;
        }
    }

    std::uint64_t reads_ = 0;
};

// A text key whose bytes sort as they compare: byte order, blanks padding
// the field, so that a text sorts below the longer ones it begins unless a
// byte below the blank follows it ("a\x01" before "a").
TEST_P(ConvertKey, TextKeyReadAsBinary) {
    const std::string columns = "SV CHAR(6), SW VARCHAR(4), V CHAR(4)";
    const std::vector<Row> rows{
        {"ab", "w1", "ab"},   {"abc", "w2", "abc"},  {"B", "w1", "B"},
        {"b", "w3", "b"},     {"a", "w2", "a"},      {"Ab", "w4", "Ab"},
        {"a b", "w1", "a_b"}, {"a\x01", "w2", "a1"}, {"ab\x01", "w3", "ab1"}};
    Table("CREATE TABLE CVT (" + columns + ", PRIMARY KEY (SV), DUPLICATE (SW))", rows);
    Table("CREATE TABLE UCVT (" + columns + ")", rows);
    source_.IndexSort("CVT", "SV").IndexSort("CVT", "SW");
    Check(
        "CVT",
        {
            // Equal values: the text as the field holds it, padded with blanks.
            {"B(SV) = 'ab'", {{"ab"}}, 1},
            {"'ab' = B(SV)", {{"ab"}}, 1},
            {"B(SV) = 'ab        '", {{"ab"}}, 1},
            {"{fn CONVERT(SV, SQL_VARBINARY)} = 'abc'", {{"abc"}}, 1},
            {"{fn CONVERT(SV, SQL_LONGVARBINARY)} = B('a b')", {{"a_b"}}, 1},
            {"B(SV) = 'a'", {{"a"}}, 1},
            // Bytes ending in blanks are no text the field holds: the key
            // finds the shorter one, the comparison refuses it.
            {"B(SV) = B('ab  ')", {}, 1},
            {"B(SV) < B('ab  ')", {{"Ab"}, {"B"}, {"a1"}, {"a"}, {"a_b"}, {"ab1"}, {"ab"}}, 8},
            {"B(SV) > B('ab  ')", {{"abc"}, {"b"}}, 4},
            {"B(SV) = 'ab   x'", {}, 0},
            // Longer than the field: no record holds it.
            {"B(SV) = 'abcdefg'", {}, 0},
            // A lower bound starts below every text the value begins.
            {"B(SV) > 'ab'", {{"ab1"}, {"abc"}, {"b"}}, 4},
            {"B(SV) >= 'ab'", {{"ab1"}, {"ab"}, {"abc"}, {"b"}}, 4},
            {"'ab' <= B(SV)", {{"ab1"}, {"ab"}, {"abc"}, {"b"}}, 4},
            // A bound the field cannot hold reads from the first record.
            {"B(SV) > 'abcdefg'", {{"b"}}, 9},
            // An upper bound ends behind the greatest field of a text not
            // above the value.
            {"B(SV) < 'ab'", {{"Ab"}, {"B"}, {"a1"}, {"a"}, {"a_b"}}, 8},
            {"B(SV) <= 'a'", {{"Ab"}, {"B"}, {"a"}}, 5},
            {"B(SV) < 'a\x01z'", {{"Ab"}, {"B"}, {"a1"}, {"a"}}, 5},
            {"B(SV) <= 'abcdefg'",
             {{"Ab"}, {"B"}, {"a1"}, {"a"}, {"a_b"}, {"ab1"}, {"ab"}, {"abc"}},
             9},
            {"B(SV) > 'ab' AND B(SV) < 'b'", {{"ab1"}, {"abc"}}, 4},
            {"B(SV) >= 'a' AND B(SV) <= 'a b'", {{"a1"}, {"a"}, {"a_b"}}, 4},
            // Alternatives read one after the other.
            {"B(SV) = 'b' OR B(SV) = 'B'", {{"b"}, {"B"}}, 2},
            // A VARCHAR key and the bytes of a SUBSTRING.
            {"B(SW) = 'w2'", {{"abc"}, {"a"}, {"a1"}}, 4, false},
            {"{fn CONVERT(SUBSTRING(SV, 1, 2), SQL_BINARY)} = 'ab'", {{"ab1"}, {"ab"}, {"abc"}}, 4},
            // No key: BETWEEN, IN, NOT, an unkeyed OR and text values that
            // are no text (a number).
            {"B(SV) BETWEEN 'a' AND 'b'",
             {{"a"}, {"a1"}, {"a_b"}, {"ab"}, {"ab1"}, {"abc"}, {"b"}},
             9,
             false},
            {"B(SV) IN ('a', 'B')", {{"a"}, {"B"}}, 9, false},
            {"NOT (B(SV) = 'ab')",
             {{"abc"}, {"B"}, {"b"}, {"a"}, {"Ab"}, {"a_b"}, {"a1"}, {"ab1"}},
             9,
             false},
            {"B(SV) = 'ab' OR V = 'b'", {{"ab"}, {"b"}}, 9, false},
        });
}

// A binary field pads its bytes with NULs, which a text value's trailing
// blanks cannot be told from once converted: no key, the rows all the same.
TEST_P(ConvertKey, BinaryColumnsGiveNoKey) {
    const std::string columns = "BV BINARY(4), V CHAR(4)";
    const std::vector<Row> rows{{"ab", "ab"}, {"ab  ", "ab2"}, {"b", "b"}, {"a", "a"}};
    Table("CREATE TABLE CVB (" + columns + ", PRIMARY KEY (BV))", rows);
    Table("CREATE TABLE UCVB (" + columns + ")", rows);
    source_.IndexSort("CVB", "BV");
    Check("CVB", {
                     {"B(BV) = 'ab'", {{"ab"}}, 4, false},
                     {"B(BV) = 'ab  '", {{"ab"}}, 4, false},
                     {"B(BV) = B('ab  ')", {{"ab2"}}, 4, false},
                     {"B(BV) > 'ab'", {{"ab2"}, {"b"}}, 4, false},
                     {"B(BV) <= 'ab'", {{"a"}, {"ab"}}, 4, false},
                 });
}

INSTANTIATE_TEST_SUITE_P(Files, ConvertKey, ::testing::Values(kFileKinds[0], kFileKinds[1]),
                         [](const auto& param_info) {
                             return std::string(param_info.param.label == std::string("D-ISAM")
                                                    ? "DIsam"
                                                    : param_info.param.label);
                         });

}  // namespace
}  // namespace ks::test
