// Key positioning: the records a query reads through its key plans, counted
// by the table layer, and its rows, which must be those of the same query
// over an unkeyed copy of the table.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/base/text/collation.h"
#include "lib/datasrc/recordsread.h"
#include "tests/datasrc/table_files.h"
#include "tests/rowfetcher/fetch_fixture.h"

namespace ks::test {
namespace {

const ::testing::Environment* const kLibraries =
    ::testing::AddGlobalTestEnvironment(new DataSourceLibraries);

using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAreArray;

struct KeyPositionCase {
    const char* select;  // "@" stands for the table read by key, or its copy
    std::vector<Row> rows;
    std::uint64_t reads;  // records read through the keyed table
    bool by_key = true;   // false: read in full, rows in the file's order
};

// The binary collation while it lives, under which text keys sort by their
// bytes.
struct BinaryCollation {
    text::Collation saved = text::CurrentCollation();
    BinaryCollation() { text::SetCollation(text::Collation::kBinary); }
    ~BinaryCollation() { text::SetCollation(saved); }
    BinaryCollation(const BinaryCollation&) = delete;
    BinaryCollation& operator=(const BinaryCollation&) = delete;
};

// Over temporary files and files of the stand-in D-ISAM library.
class KeyPosition : public SqlOnTempFiles, public ::testing::WithParamInterface<FileKind> {
  protected:
    void SetUp() override {
        SqlOnTempFiles::SetUp();
        file_type_ = GetParam().type;
    }

    // The table `name` with its keys, and "U" + `name` without them, holding
    // the same rows.
    void Tables(const std::string& name, const std::string& columns, const std::string& keys,
                const std::vector<Row>& rows) {
        Table("CREATE TABLE " + name + " (" + columns + ", " + keys + ")", rows);
        Table("CREATE TABLE U" + name + " (" + columns + ")", rows);
    }

    // NUM with a unique key over ID 1 to 9 that sorts as the values, out of
    // order in the file, and its copy UNUM.
    void NumberTables() {
        Tables("NUM", "ID INTEGER, V CHAR(4)", "PRIMARY KEY (ID)",
               {{"5", "r5"},
                {"3", "r3"},
                {"8", "r8"},
                {"1", "r1"},
                {"9", "r9"},
                {"2", "r2"},
                {"7", "r7"},
                {"4", "r4"},
                {"6", "r6"}});
        source_.IndexSort("NUM", "ID");
    }

    static std::string With(std::string select, const std::string& table) {
        for (std::size_t at = select.find('@'); at != std::string::npos;
             at = select.find('@', at + table.size())) {
            select.replace(at, 1, table);
        }
        return select;
    }

    std::uint64_t reads_ = 0;

    std::vector<Row> Read(const std::string& select) {
        const std::uint64_t before = datasrc::ThreadRecordsRead();
        std::vector<Row> rows = Rows(select);
        reads_ = datasrc::ThreadRecordsRead() - before;
        return rows;
    }

    // Each case over the keyed table: its rows in order and the records
    // read (all, or with `own` those of the keyed table only); over the
    // copy: the same rows.
    void Check(const std::string& table, const std::vector<KeyPositionCase>& cases,
               bool own = false) {
        for (const KeyPositionCase& c : cases) {
            const std::string keyed = With(c.select, table);
            if (c.by_key) {
                EXPECT_THAT(Read(keyed), ElementsAreArray(c.rows)) << keyed;
            } else {
                EXPECT_THAT(Read(keyed), UnorderedElementsAreArray(c.rows)) << keyed;
            }
            EXPECT_EQ(own ? table_reads_[table] : reads_, c.reads) << keyed;
            const std::string unkeyed = With(c.select, "U" + table);
            EXPECT_THAT(Read(unkeyed), UnorderedElementsAreArray(c.rows)) << unkeyed;
        }
    }
};

TEST_P(KeyPosition, UniqueKeyEqualRangesAndLists) {
    NumberTables();
    Check("NUM",
          {
              // One record, and the next fetch ends without reading.
              {"SELECT V FROM @ WHERE ID = 5", {{"r5"}}, 1},
              {"SELECT V FROM @ WHERE 5 = ID", {{"r5"}}, 1},
              {"SELECT V FROM @ WHERE ID = 42", {}, 0},
              // A range reads its rows and the one that ends it.
              {"SELECT V FROM @ WHERE ID > 3 AND ID <= 6", {{"r4"}, {"r5"}, {"r6"}}, 4},
              {"SELECT V FROM @ WHERE ID BETWEEN 6 AND 4", {{"r4"}, {"r5"}, {"r6"}}, 4},
              // The greater of two lower bounds, ">" on equal values.
              {"SELECT V FROM @ WHERE ID > 5 AND ID >= 5", {{"r6"}, {"r7"}, {"r8"}, {"r9"}}, 4},
              {"SELECT V FROM @ WHERE ID >= 5 AND ID > 5 AND ID >= 4",
               {{"r6"}, {"r7"}, {"r8"}, {"r9"}},
               4},
              {"SELECT V FROM @ WHERE ID >= 3 AND ID > 7", {{"r8"}, {"r9"}}, 2},
              // An upper bound starts at the beginning of the key.
              {"SELECT V FROM @ WHERE ID < 3", {{"r1"}, {"r2"}}, 3},
              {"SELECT V FROM @ WHERE ID >= 9", {{"r9"}}, 1},
              {"SELECT V FROM @ WHERE ID > 9", {}, 0},
              // Values the key field cannot hold as they are.
              {"SELECT V FROM @ WHERE ID = 2.5", {}, 1},
              {"SELECT V FROM @ WHERE ID >= 2.5 AND ID < 4", {{"r3"}}, 2},
              {"SELECT V FROM @ WHERE ID > 2.5 AND ID <= 3.5", {{"r3"}}, 2},
              {"SELECT V FROM @ WHERE ID = 3000000000", {}, 0},
              {"SELECT V FROM @ WHERE ID > -3000000000 AND ID < 2", {{"r1"}}, 2},
              {"SELECT V FROM @ WHERE ID < 3000000000 AND ID > 8", {{"r9"}}, 1},
              {"SELECT V FROM @ WHERE ID IN (3000000000, 4, 4.0)", {{"r4"}}, 1},
              // Listed values in their order, each once.
              {"SELECT V FROM @ WHERE ID IN (3, 1, 3)", {{"r3"}, {"r1"}}, 2},
              {"SELECT V FROM @ WHERE ID IN (42, 7)", {{"r7"}}, 1},
              // OR: each alternative by key, a row of two only once.
              {"SELECT V FROM @ WHERE ID = 2 OR ID = 7", {{"r2"}, {"r7"}}, 2},
              {"SELECT V FROM @ WHERE ID = 2 OR ID = 2", {{"r2"}}, 2},
              {"SELECT V FROM @ WHERE ID BETWEEN 2 AND 4 OR ID BETWEEN 3 AND 5",
               {{"r2"}, {"r3"}, {"r4"}, {"r5"}},
               8},
              {"SELECT V FROM @ WHERE ID NOT BETWEEN 2 AND 8", {{"r1"}, {"r9"}}, 3},
              // The key finds, the rest of the condition filters.
              {"SELECT V FROM @ WHERE ID >= 4 AND V <> 'r5' AND ID < 7", {{"r4"}, {"r6"}}, 4},
          });
}

TEST_P(KeyPosition, KeyOfSixComponents) {
    // K1 to K5 each 1 or 2, K6 1 to 3; V spells the six values.
    std::vector<Row> rows;
    for (int i = 0; i < 128; ++i) {
        const int values[] = {
            1 + ((i >> 6) & 1), 1 + ((i >> 5) & 1), 1 + ((i >> 4) & 1),
            1 + ((i >> 3) & 1), 1 + ((i >> 2) & 1), 1 + (i & 3),
        };
        if (values[5] > 3) {
            continue;
        }
        Row row;
        std::string v;
        for (int value : values) {
            row.push_back(std::to_string(value));
            v += row.back();
        }
        row.push_back(v);
        rows.push_back(row);
    }
    std::reverse(rows.begin(), rows.end());
    Tables("SIX",
           "K1 INTEGER, K2 INTEGER, K3 INTEGER, K4 INTEGER, K5 INTEGER, K6 INTEGER, V CHAR(8)",
           "PRIMARY KEY (K1, K2, K3, K4, K5, K6)", rows);
    for (const char* column : {"K1", "K2", "K3", "K4", "K5", "K6"}) {
        source_.IndexSort("SIX", column);
    }
    Check("SIX", {
                     {"SELECT V FROM @ WHERE K1 = 1 AND K2 = 2 AND K3 = 1 AND K4 = 2 AND K5 = 1 "
                      "AND K6 = 3",
                      {{"121213"}},
                      1},
                     // Five components known: the group and the record behind it.
                     {"SELECT V FROM @ WHERE K1 = 1 AND K2 = 1 AND K3 = 1 AND K4 = 1 AND K5 = 1",
                      {{"111111"}, {"111112"}, {"111113"}},
                      4},
                     // Every combination once, in list order, the last turning fastest.
                     {"SELECT V FROM @ WHERE K1 = 2 AND K2 = 1 AND K3 = 2 AND K4 = 1 "
                      "AND K5 IN (2, 1) AND K6 IN (3, 1)",
                      {{"212123"}, {"212121"}, {"212113"}, {"212111"}},
                      4},
                     // The last group: the record on the bound is read and passed
                     // over, the end of the file ends the range.
                     {"SELECT V FROM @ WHERE K1 = 2 AND K2 = 2 AND K3 = 2 AND K4 = 2 AND K5 = 2 "
                      "AND K6 > 1",
                      {{"222222"}, {"222223"}},
                      3},
                 });
}

TEST_P(KeyPosition, CompositeKeySkipsGroups) {
    std::vector<Row> rows;
    for (int a = 1; a <= 4; ++a) {
        for (int b = 1; b <= 5; ++b) {
            if ((a == 2 && b == 3) || (a == 3 && b != 3)) {
                continue;
            }
            rows.push_back({std::to_string(a), std::to_string(b),
                            std::to_string(a) + "/" + std::to_string(b)});
        }
    }
    std::reverse(rows.begin(), rows.end());
    Tables("PAIR", "GA INTEGER, GB INTEGER, V CHAR(4)", "PRIMARY KEY (GA, GB)", rows);
    source_.IndexSort("PAIR", "GA").IndexSort("PAIR", "GB");
    Check("PAIR", {
                      {"SELECT V FROM @ WHERE GA = 2 AND GB = 4", {{"2/4"}}, 1},
                      {"SELECT V FROM @ WHERE GA = 2", {{"2/1"}, {"2/2"}, {"2/4"}, {"2/5"}}, 5},
                      {"SELECT V FROM @ WHERE GA = 2 AND GB > 2", {{"2/4"}, {"2/5"}}, 4},
                      // Each group of A entered with a start on (A, 3); a group
                      // without GB = 3 left with one start behind it.
                      {"SELECT V FROM @ WHERE GA >= 1 AND GB = 3", {{"1/3"}, {"3/3"}, {"4/3"}}, 9},
                      // The same with nothing known of A.
                      {"SELECT V FROM @ WHERE GB = 3", {{"1/3"}, {"3/3"}, {"4/3"}}, 9},
                      {"SELECT V FROM @ WHERE GB >= 5", {{"1/5"}, {"2/5"}, {"4/5"}}, 7},
                      // Every combination once, the last list turning fastest.
                      {"SELECT V FROM @ WHERE GA IN (4, 1, 4) AND GB IN (5, 2)",
                       {{"4/5"}, {"4/2"}, {"1/5"}, {"1/2"}},
                       4},
                      {"SELECT V FROM @ WHERE GA IN (2, 3) AND GB < 3", {{"2/1"}, {"2/2"}}, 6},
                      // A value the field cannot hold: no group is searched for it.
                      {"SELECT V FROM @ WHERE GA >= 1 AND GB = 3000000000", {}, 1},
                      {"SELECT V FROM @ WHERE GB = 3000000000", {}, 1},
                      {"SELECT V FROM @ WHERE GA IN (1, 2) AND GB = 3000000000", {}, 0},
                      {"SELECT V FROM @ WHERE GA = 1 AND GB = 1 OR GA = 4 AND GB >= 4",
                       {{"1/1"}, {"4/4"}, {"4/5"}},
                       4},
                  });
}

TEST_P(KeyPosition, EdgeValuesOfNumbersAndText) {
    Tables("NEG", "NV INTEGER, V CHAR(4)", "PRIMARY KEY (NV)",
           {{"-5", "m5"},
            {"0", "z"},
            {"-1", "m1"},
            {"2147483647", "max"},
            {"-2147483648", "min"},
            {"3", "p3"}});
    Check("NEG", {
                     {"SELECT V FROM @ WHERE NV = -1", {{"m1"}}, 1},
                     {"SELECT V FROM @ WHERE NV = -2147483648", {{"min"}}, 1},
                     {"SELECT V FROM @ WHERE NV IN (2147483647, -5)", {{"max"}, {"m5"}}, 2},
                 });
    // Negative numbers do not sort by their bytes, but a temporary file
    // compares an integer key by its values: there ranges and the ORDER BY
    // read by the key as one; a D-ISAM file, whose big-endian bytes sort
    // the negative values after the others, reads them in two halves, the
    // negative one first, each ended by the record behind it.
    if (file_type_ == kTempFiles) {
        Check("NEG",
              {
                  {"SELECT V FROM @ WHERE NV > -2", {{"m1"}, {"z"}, {"p3"}, {"max"}}, 4},
                  {"SELECT V FROM @ WHERE NV = -1 OR NV < -4", {{"m1"}, {"min"}, {"m5"}}, 4},
                  {"SELECT V FROM @ WHERE NV BETWEEN -5 AND 0", {{"m5"}, {"m1"}, {"z"}}, 4},
                  {"SELECT V FROM @ WHERE NV < -2147483647", {{"min"}}, 2},
                  {"SELECT V FROM @ WHERE NV >= 2147483647", {{"max"}}, 1},
                  {"SELECT V FROM @ ORDER BY NV",
                   {{"min"}, {"m5"}, {"m1"}, {"z"}, {"p3"}, {"max"}},
                   6},
              });
    } else {
        Check("NEG",
              {
                  {"SELECT V FROM @ WHERE NV > -2", {{"m1"}, {"z"}, {"p3"}, {"max"}}, 5},
                  {"SELECT V FROM @ WHERE NV = -1 OR NV < -4", {{"m1"}, {"min"}, {"m5"}}, 5},
                  {"SELECT V FROM @ ORDER BY NV",
                   {{"min"}, {"m5"}, {"m1"}, {"z"}, {"p3"}, {"max"}},
                   7},
              });
    }
    Tables("DEC", "DV DECIMAL(5,2), V CHAR(4)", "PRIMARY KEY (DV)",
           {{"1.25", "p"}, {"-1.25", "m"}, {"0", "z"}, {"999.99", "max"}, {"-999.99", "min"}});
    Check("DEC", {
                     {"SELECT V FROM @ WHERE DV = 1.25", {{"p"}}, 1},
                     {"SELECT V FROM @ WHERE DV = -1.25", {{"m"}}, 1},
                     {"SELECT V FROM @ WHERE DV = -999.99", {{"min"}}, 1},
                     {"SELECT V FROM @ WHERE DV = 1.2", {}, 0},
                     {"SELECT V FROM @ WHERE DV < 0", {{"m"}, {"min"}}, 5},
                 });
    Tables("TXT", "SV CHAR(6), V CHAR(4)", "PRIMARY KEY (SV)",
           {{"ab", "ab"},
            {"abc", "abc"},
            {"B", "B"},
            {"b", "b"},
            {"a", "a"},
            {"Ab", "Ab"},
            {"ae", "ae"},
            {"\xE6", "lig"}});
    // Marked as sorting by its bytes, text still compares by the collation
    // in filters: ranges are not read by this key.
    source_.IndexSort("TXT", "SV");
    Check("TXT", {
                     {"SELECT V FROM @ WHERE SV = 'ab'", {{"ab"}}, 1},
                     {"SELECT V FROM @ WHERE SV = 'ab    '", {{"ab"}}, 1},
                     {"SELECT V FROM @ WHERE SV = 'ab  x'", {}, 0},
                     {"SELECT V FROM @ WHERE SV IN ('b', 'B', 'b ')", {{"b"}, {"B"}}, 2},
                     {"SELECT V FROM @ WHERE SV > 'a' AND SV < 'b'",
                      {{"ab"}, {"abc"}, {"Ab"}, {"ae"}, {"lig"}},
                      8,
                      false},
                     // Letters and the ligature they spell compare equal; as
                     // key values they are two.
                     {"SELECT V FROM @ WHERE SV IN ('ae', '\xE6')", {{"ae"}, {"lig"}}, 2},
                 });
}

// Texts equal with other bytes lie apart in a key of bytes: each part of
// them is started on its first bytes, which reads nothing where the key
// holds none (a text without such forms around it reads what an equal
// value read: EdgeValuesOfNumbersAndText). Where the key holds some, the
// record a part starts on is read, and the one its next start finds.
TEST_P(KeyPosition, AnEqualTextReadsTheFormsTheKeyHolds) {
    using namespace std::string_literals;
    Tables("FORMS", "CODE CHAR(6), V CHAR(4)", "DUPLICATE (CODE)",
           {{"EAST", "a"},
            {"EA\xAD" "ST", "b"},
            {"EAST\0"s, "c"},
            {"\xAD" "EAST", "d"},
            {"EASTER", "e"},
            {"EASU", "f"},
            {"EB", "g"},
            {"ae", "h"},
            {"\xE6", "i"},
            {"EASU", "j"}});
    Check("FORMS", {
                       // Its run and the record after it; the parts that
                       // begin "EA" and a soft hyphen, and a soft hyphen,
                       // hold no form of it: two records each.
                       {"SELECT V FROM @ WHERE CODE = 'EASU'", {{"f"}, {"j"}}, 7},
                       {"SELECT V FROM @ WHERE CODE = 'EAST'", {{"c"}, {"a"}, {"b"}, {"d"}}, 8},
                       {"SELECT V FROM @ WHERE CODE = 'ae'", {{"h"}, {"i"}}, 5},
                   });
}

// Under the binary collation a text key's bytes sort as its values but
// for the padding: a NUL or a byte below the blank after the same text puts
// a greater value before the blanks of the shorter one. A lower bound
// starts below every field of its text, and the records among the range's
// that fail a bound, up to the greatest field of a text the upper bound
// takes, are read past.
TEST_P(KeyPosition, TextRangesReadPastTheFieldsThePaddingPutsBetween) {
    const BinaryCollation binary;
    using namespace std::string_literals;
    Tables("PADS", "C CHAR(6), V CHAR(4)", "DUPLICATE (C)",
           {{"EAST\t", "t"},
            {"EAST", "e"},
            {"EAS", "s"},
            {"EAST\0"s, "n"},
            {"EAST\0X"s, "x"},
            {"EASTA", "a"}});
    Check("PADS",
          {
              {"SELECT V FROM @ WHERE C <= 'EAST'", {{"s"}, {"e"}, {"n"}}, 6, false},
              {"SELECT V FROM @ WHERE C < 'EAST'", {{"s"}}, 5, false},
              {"SELECT V FROM @ WHERE C >= 'EAST'", {{"e"}, {"n"}, {"t"}, {"x"}, {"a"}}, 5, false},
              {"SELECT V FROM @ WHERE C > 'EAST'", {{"t"}, {"x"}, {"a"}}, 5, false},
              {"SELECT V FROM @ WHERE C BETWEEN 'EAST' AND 'EAST'", {{"e"}, {"n"}}, 5, false},
              {"SELECT V FROM @ WHERE C BETWEEN 'EAS' AND 'EAST'", {{"s"}, {"e"}, {"n"}}, 6, false},
              {"SELECT V FROM @ WHERE C = 'EAST'", {{"e"}, {"n"}}, 4, false},
          });
}

// Text ranges under the binary collation, where the bytes of a key sort as
// its values compare; a null text is kept as blanks and sorts first.
TEST_P(KeyPosition, NullsAtRangeEnds) {
    const BinaryCollation binary;
    Tables("NULLS", "NC CHAR(3), V CHAR(4)", "DUPLICATE (NC)",
           {{"b", "b1"}, {"-", "n1"}, {"a", "a1"}, {"-", "n2"}, {"c", "c1"}, {"b", "b2"}});
    source_.IndexSort("NULLS", "NC");
    Check("NULLS", {
                       {"SELECT V FROM @ WHERE NC IS NULL", {{"n1"}, {"n2"}}, 3},
                       {"SELECT V FROM @ WHERE NC < 'b'", {{"n1"}, {"n2"}, {"a1"}}, 4},
                       {"SELECT V FROM @ WHERE NC <= 'b' AND NC > 'a'", {{"b1"}, {"b2"}}, 4},
                       {"SELECT V FROM @ WHERE NC = 'b'", {{"b1"}, {"b2"}}, 3},
                       {"SELECT V FROM @ WHERE NC >= 'b'", {{"b1"}, {"b2"}, {"c1"}}, 3},
                       // A strict bound starts on its text too: the fields
                       // of greater texts may lie among its own
                       // (TextRangesReadPastTheFieldsThePaddingPutsBetween).
                       {"SELECT V FROM @ WHERE NC > 'c'", {}, 1},
                   });
}

// A text key needs no mark: under the binary collation its bytes sort as
// its values, so a range reads its rows and the one that ends it, and an
// ORDER BY of the key reads each record once, through no sort of its own.
TEST_P(KeyPosition, TextKeysReadRangesAndOrdersUnmarked) {
    const BinaryCollation binary;
    Tables("CODES", "CODE CHAR(4), V CHAR(4)", "PRIMARY KEY (CODE)",
           {{"d", "d"}, {"b", "b"}, {"e", "e"}, {"a", "a"}, {"c", "c"}, {"ca", "ca"}, {"~", "t"}});
    Check("CODES", {
                       {"SELECT V FROM @ WHERE CODE BETWEEN 'b' AND 'c'", {{"b"}, {"c"}}, 3},
                       {"SELECT V FROM @ WHERE CODE > 'c' AND CODE < 'e'", {{"ca"}, {"d"}}, 4},
                       {"SELECT V FROM @ WHERE CODE >= 'e'", {{"e"}, {"t"}}, 2},
                       {"SELECT V FROM @ ORDER BY CODE",
                        {{"a"}, {"b"}, {"c"}, {"ca"}, {"d"}, {"e"}, {"t"}},
                        7},
                       {"SELECT V FROM @ WHERE CODE < 'c' ORDER BY CODE", {{"a"}, {"b"}}, 3},
                   });
}

// Integer components after a range: each group of the first is entered on
// the wanted value of the second, which lies behind 256 by value but not by
// bytes, and the same rows come back once each.
TEST_P(KeyPosition, IntegerComponentsAfterARange) {
    Tables("PAIRS", "PA INTEGER, PB SMALLINT, V CHAR(6)", "PRIMARY KEY (PA, PB)",
           {{"1", "256", "a256"},
            {"1", "2", "a2"},
            {"-1", "2", "m2"},
            {"-1", "-1", "mm"},
            {"2", "1", "b1"},
            {"2", "2", "b2"},
            {"2", "-32768", "bmin"}});
    const bool by_value = file_type_ == kTempFiles;
    Check("PAIRS",
          {
              // On D-ISAM the range of the first part is read in two halves,
              // negative values first.
              {"SELECT V FROM @ WHERE PA >= -1 AND PB = 2",
               {{"m2"}, {"a2"}, {"b2"}},
               by_value ? 7u : 10u},
              {"SELECT V FROM @ WHERE PA = 2 AND PB < 2",
               by_value ? std::vector<Row>{{"bmin"}, {"b1"}} : std::vector<Row>{{"b1"}, {"bmin"}},
               4, by_value},
          });
}

TEST_P(KeyPosition, JoinsLookUpTheInnerTableByKey) {
    Tables("NUM", "ID INTEGER, V CHAR(4)", "PRIMARY KEY (ID)",
           {{"3", "k3"}, {"1", "k1"}, {"2", "k2"}, {"4", "k4"}});
    Table("CREATE TABLE OUTR (X INTEGER, W CHAR(4))", {{"2", "o2"}, {"5", "o5"}, {"1", "o1"}});
    Check("NUM", {
                     // Three outer records, one lookup each: two found, one not.
                     {"SELECT OUTR.W, @.V FROM OUTR, @ WHERE @.ID = OUTR.X",
                      {{"o2", "k2"}, {"o1", "k1"}},
                      5},
                     {"SELECT OUTR.W, @.V FROM OUTR LEFT OUTER JOIN @ ON @.ID = OUTR.X",
                      {{"o2", "k2"}, {"o5", "-"}, {"o1", "k1"}},
                      5},
                     {"SELECT OUTR.W, @.V FROM OUTR, @ WHERE @.ID = OUTR.X + 2",
                      {{"o2", "k4"}, {"o1", "k3"}},
                      5},
                 });
}

// Key values from subqueries: each distinct value of the rows sought once, in
// the order the rows give them (a null is less than every value and equal to
// a null); a subquery without rows finds nothing, but under ALL, which holds
// for every row. The records counted are those of the keyed table.
TEST_P(KeyPosition, SubqueryValuesAndValueBetweenColumnForms) {
    NumberTables();
    Table("CREATE TABLE SUBV (X INTEGER)", {{"7"}, {"3"}, {"7"}, {"-"}, {"42"}, {"3"}});
    const std::vector<Row> all = {{"r1"}, {"r2"}, {"r3"}, {"r4"}, {"r5"},
                                  {"r6"}, {"r7"}, {"r8"}, {"r9"}};
    Check("NUM",
          {
              {"SELECT V FROM @ WHERE ID IN (SELECT X FROM SUBV)", {{"r7"}, {"r3"}}, 2},
              {"SELECT V FROM @ WHERE ID = ANY (SELECT X FROM SUBV)", {{"r7"}, {"r3"}}, 2},
              {"SELECT V FROM @ WHERE ID IN (SELECT X FROM SUBV WHERE X > 100)", {}, 0},
              {"SELECT V FROM @ WHERE ID IN (SELECT X FROM SUBV) AND ID IN (3, 4)", {{"r3"}}, 2},
              {"SELECT V FROM @ WHERE ID = (SELECT MIN(X) FROM SUBV WHERE X > 0)", {{"r3"}}, 1},
              {"SELECT V FROM @ WHERE ID = (SELECT X FROM SUBV WHERE X > 100)", {}, 0},
              {"SELECT V FROM @ WHERE ID > (SELECT MIN(X) FROM SUBV WHERE X > 0) AND ID < 6",
               {{"r4"}, {"r5"}},
               3},
              {"SELECT V FROM @ WHERE ID > ANY (SELECT X FROM SUBV WHERE X > 0)",
               {{"r4"}, {"r5"}, {"r6"}, {"r7"}, {"r8"}, {"r9"}},
               6},
              {"SELECT V FROM @ WHERE ID > ANY (SELECT X FROM SUBV)", all, 9},
              {"SELECT V FROM @ WHERE ID <= ANY (SELECT X FROM SUBV WHERE X < 10)",
               {{"r1"}, {"r2"}, {"r3"}, {"r4"}, {"r5"}, {"r6"}, {"r7"}},
               8},
              // Below the greatest of no rows: the null value, below every key.
              {"SELECT V FROM @ WHERE ID < ANY (SELECT X FROM SUBV WHERE X > 100)", {}, 1},
              {"SELECT V FROM @ WHERE ID < ALL (SELECT X FROM SUBV WHERE X > 100)", all, 9, false},
              // A value between the column and a value: the column on the
              // value's side of the other bound; every row when they are equal.
              {"SELECT V FROM @ WHERE 3 BETWEEN ID AND 7", {{"r1"}, {"r2"}, {"r3"}}, 4},
              {"SELECT V FROM @ WHERE 7 BETWEEN 3 AND ID", {{"r7"}, {"r8"}, {"r9"}}, 3},
              {"SELECT V FROM @ WHERE 7 BETWEEN ID AND 3", {{"r7"}, {"r8"}, {"r9"}}, 3},
              {"SELECT V FROM @ WHERE 5 BETWEEN ID AND 5", all, 9},
              {"SELECT V FROM @ WHERE 5 BETWEEN ID AND 7 AND ID >= 4", {{"r4"}, {"r5"}}, 3},
          },
          true);
}

// SUBSTRING of key bytes with constant bounds positions on those bytes: a
// prefix as an equal start, later bytes group by group of the bytes before.
TEST_P(KeyPosition, SubstringOfKeyBytes) {
    Tables("CODES", "CODE CHAR(6), V CHAR(4)", "PRIMARY KEY (CODE)",
           {{"ABX1", "c1"},
            {"CDX2", "c2"},
            {"AB", "c3"},
            {"ABY3", "c4"},
            {"A", "c5"},
            {"EFX1", "c6"},
            {"ABCDEF", "c7"}});
    Check("CODES",
          {
              {"SELECT V FROM @ WHERE SUBSTRING(CODE, 1, 2) = 'AB'",
               {{"c3"}, {"c7"}, {"c1"}, {"c4"}},
               5},
              {"SELECT V FROM @ WHERE SUBSTRING(CODE, 1, 2) = 'A'", {{"c5"}}, 2},
              {"SELECT V FROM @ WHERE SUBSTRING(CODE, 1, 2) = 'ABC'", {}, 0},
              {"SELECT V FROM @ WHERE SUBSTRING(CODE, 1, 2) IN ('CD', 'AB', 'CD')",
               {{"c2"}, {"c3"}, {"c7"}, {"c1"}, {"c4"}},
               7},
              // Groups of the bytes before, nearly one per record here.
              {"SELECT V FROM @ WHERE SUBSTRING(CODE, 3, 1) = 'X'", {{"c1"}, {"c2"}, {"c6"}}, 8},
              {"SELECT V FROM @ WHERE SUBSTRING(CODE, 5, 2) = 'EF'", {{"c7"}}, 8},
              {"SELECT V FROM @ WHERE SUBSTRING(CODE, 1, 6) = 'ABCDEF'", {{"c7"}}, 1},
          },
          true);
}

// A range of a binary integer whose key the file orders by its bytes (the
// D-ISAM file: signed big-endian bytes, the negative values last) is read
// by one start per integer only where one or two lie between its bounds:
// only the records it returns are read. A wider range within one sign is
// read as that half of the key, ended by the record behind it; one across
// zero, or an empty one, in two halves, its negative values and the
// others. A temporary file orders the integer by value and reads the range
// as one. Bounds beyond the field's integers are cut to them.
TEST_P(KeyPosition, IntegerRangeOnAKeyOfBytes) {
    Tables("INTS", "ID INTEGER, S SMALLINT, V CHAR(4)", "PRIMARY KEY (ID), DUPLICATE (S)",
           {{"-2", "-32768", "n2"},
            {"300", "5", "p3"},
            {"-1", "32767", "n1"},
            {"0", "5", "z0"},
            {"256", "-1", "p2"},
            {"1", "0", "p1"},
            {"70000", "300", "p7"}});
    struct RangeCase {
        const char* select;
        std::vector<Row> rows;
        std::uint64_t listed, ranged;  // records read on D-ISAM, on a temporary file
    };
    const RangeCase cases[] = {
        {"SELECT V FROM @ WHERE ID BETWEEN -2 AND 1", {{"n2"}, {"n1"}, {"z0"}, {"p1"}}, 5, 5},
        {"SELECT V FROM @ WHERE ID BETWEEN 260 AND 250", {{"p2"}}, 2, 2},
        {"SELECT V FROM @ WHERE ID BETWEEN 2 AND 255", {}, 1, 1},
        {"SELECT V FROM @ WHERE ID BETWEEN 1 AND 0", {{"z0"}, {"p1"}}, 2, 3},
        {"SELECT V FROM @ WHERE S BETWEEN 32760 AND 40000", {{"n1"}}, 2, 1},
        {"SELECT V FROM @ WHERE S BETWEEN -99999 AND -32768", {{"n2"}}, 2, 2},
        {"SELECT V FROM @ WHERE S BETWEEN 4 AND 6", {{"p3"}, {"z0"}}, 3, 3},
        // A lower and an upper bound ANDed are read as their BETWEEN.
        {"SELECT V FROM @ WHERE ID >= -2 AND ID <= 1", {{"n2"}, {"n1"}, {"z0"}, {"p1"}}, 5, 5},
        {"SELECT V FROM @ WHERE 1 > ID AND V <> 'x' AND ID > -3", {{"n2"}, {"n1"}, {"z0"}}, 4, 4},
        {"SELECT V FROM @ WHERE ID > 1 AND ID < 256", {}, 1, 1},
        {"SELECT V FROM @ WHERE ID > 1 AND ID < 2", {}, 1, 1},
        {"SELECT V FROM @ WHERE ID BETWEEN -100000 AND 100000",
         {{"n2"}, {"n1"}, {"z0"}, {"p1"}, {"p2"}, {"p3"}, {"p7"}},
         8,
         7},
    };
    const bool temp = GetParam().type == kTempFiles;
    for (const RangeCase& c : cases) {
        const std::string keyed = With(c.select, "INTS");
        EXPECT_THAT(Read(keyed), UnorderedElementsAreArray(c.rows)) << keyed;
        EXPECT_EQ(table_reads_["INTS"], temp ? c.ranged : c.listed) << keyed;
        const std::string unkeyed = With(c.select, "UINTS");
        EXPECT_THAT(Read(unkeyed), UnorderedElementsAreArray(c.rows)) << unkeyed;
    }
}

// Subqueries that read the outer row give each outer row its own values.
TEST_P(KeyPosition, CorrelatedSubqueryValuesPerOuterRow) {
    Tables("NUM", "ID INTEGER, V CHAR(4)", "PRIMARY KEY (ID)",
           {{"3", "k3"}, {"1", "k1"}, {"2", "k2"}, {"4", "k4"}, {"7", "k7"}});
    source_.IndexSort("NUM", "ID");
    Table("CREATE TABLE OUTR (X INTEGER, W CHAR(4))", {{"2", "o2"}, {"5", "o5"}, {"1", "o1"}});
    Table("CREATE TABLE SUBV (X INTEGER)", {{"7"}, {"3"}, {"7"}, {"-"}, {"42"}, {"3"}});
    Check("NUM",
          {
              {"SELECT OUTR.W, @.V FROM OUTR, @ WHERE @.ID IN "
               "(SELECT SUBV.X FROM SUBV WHERE SUBV.X < OUTR.X + 3 AND SUBV.X > 0)",
               {{"o2", "k3"}, {"o5", "k7"}, {"o5", "k3"}, {"o1", "k3"}},
               4},
              {"SELECT OUTR.W, @.V FROM OUTR, @ WHERE @.ID = "
               "(SELECT MIN(SUBV.X) FROM SUBV WHERE SUBV.X > OUTR.X)",
               {{"o2", "k3"}, {"o5", "k7"}, {"o1", "k3"}},
               3},
              {"SELECT OUTR.W, @.V FROM OUTR, @ WHERE OUTR.X BETWEEN @.ID AND 4",
               {{"o2", "k1"}, {"o2", "k2"}, {"o5", "k7"}, {"o1", "k1"}},
               6},
          },
          true);
}

// An ORDER BY the key delivers needs no sort with a WHERE clause either: the
// table is read by that key alone, a range of it where one alternative
// without value lists bounds it, else the whole of it in key order; no
// temporary table is filled and read back.
TEST_P(KeyPosition, OrderByTheKeyWithAWhereClause) {
    NumberTables();
    Check("NUM", {
                     {"SELECT V FROM @ WHERE ID > 6 ORDER BY ID", {{"r7"}, {"r8"}, {"r9"}}, 3},
                     {"SELECT V FROM @ WHERE ID <= 3 ORDER BY ID", {{"r1"}, {"r2"}, {"r3"}}, 4},
                     {"SELECT V FROM @ WHERE V <> 'r5' AND V <> 'r1' ORDER BY ID",
                      {{"r2"}, {"r3"}, {"r4"}, {"r6"}, {"r7"}, {"r8"}, {"r9"}},
                      9},
                     {"SELECT V FROM @ WHERE ID = 7 OR ID = 2 ORDER BY ID", {{"r2"}, {"r7"}}, 9},
                     {"SELECT V FROM @ WHERE ID IN (7, 2) ORDER BY ID", {{"r2"}, {"r7"}}, 9},
                 });
}

// An ORDER BY of an INTEGER key as CREATE TABLE makes it reads, at every
// size and with or without a range, the records of the rows fetched and no
// more: no sort reads the table first. The fetch stops after 101 rows; the
// rows lie in the file out of key order.
TEST_P(KeyPosition, OrderByAnIntegerKeyReadsTheRowsFetchedAtEverySize) {
    constexpr std::size_t kFetched = 101;
    for (const int n : {1, 2, 100, 5000}) {
        const std::string name = "ORD" + std::to_string(n);
        std::vector<Row> scrambled;
        std::vector<Row> ordered;
        for (int i = 0; i < n; ++i) {
            const int id = static_cast<int>((static_cast<std::int64_t>(i) * 7919) % n) + 1;
            scrambled.push_back({std::to_string(id), "v" + std::to_string(id)});
            ordered.push_back({"v" + std::to_string(i + 1)});
        }
        Table("CREATE TABLE " + name + " (ID INTEGER, V CHAR(8), PRIMARY KEY (ID))", scrambled);
        const int half = n / 2;
        // A temporary file compares the key by its values; a D-ISAM file
        // reads a range in two halves of the key's bytes, the negative one
        // first, which a lower bound at or above 0 leaves empty: it reads
        // nothing.
        struct Sized {
            std::string select;
            std::vector<Row> rows;  // in the key's order
            std::uint64_t extra;    // records read beyond the rows fetched
        };
        for (const Sized& c :
             {Sized{"SELECT V FROM " + name + " ORDER BY ID", ordered, 0},
              Sized{
                  "SELECT V FROM " + name + " WHERE ID > " + std::to_string(half) + " ORDER BY ID",
                  std::vector<Row>(ordered.begin() + half, ordered.end()), 0}}) {
            const std::size_t fetched = std::min(c.rows.size(), kFetched);
            EXPECT_THAT(Read(c.select), ElementsAreArray(c.rows.begin(), c.rows.begin() + fetched))
                << c.select;
            EXPECT_EQ(reads_, fetched + c.extra) << c.select;
        }
    }
}

TEST_P(KeyPosition, DeleteAndUpdateThroughTheKey) {
    Tables("NUM", "ID INTEGER, V CHAR(4)", "PRIMARY KEY (ID)",
           {{"3", "k3"}, {"1", "k1"}, {"2", "k2"}, {"4", "k4"}, {"5", "k5"}, {"6", "k6"}});
    source_.IndexSort("NUM", "ID");
    for (const char* table : {"NUM", "UNUM"}) {
        EXPECT_THAT(Rows(With("DELETE FROM @ WHERE ID IN (4, 2) OR ID > 5", table)),
                    ElementsAreArray({Row{"3"}}))
            << table;
        EXPECT_THAT(Rows(With("UPDATE @ SET V = 'u' WHERE ID >= 3 OR ID = 1", table)),
                    ElementsAreArray({Row{"3"}}))
            << table;
        EXPECT_THAT(Rows(With("SELECT ID, V FROM @", table)),
                    UnorderedElementsAreArray({Row{"1", "u"}, Row{"3", "u"}, Row{"5", "u"}}))
            << table;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, KeyPosition, ::testing::Values(kFileKinds[0], kFileKinds[1]),
                         [](const auto& param_info) {
                             return std::string(param_info.param.label == std::string("D-ISAM")
                                                    ? "DIsam"
                                                    : param_info.param.label);
                         });

}  // namespace
}  // namespace ks::test
