// Keys over INTEGER and SMALLINT columns, which D-ISAM and Micro Focus files
// hold as big-endian bytes and order by them: the negative values sort after
// the others there. Ranges bound by dynamic parameters and the ORDER BY of
// the key read only the records they return (and the one that ends each
// half), in the values' order; a temporary file compares the key by value
// and reads each range as one. Records read are counted by the table layer.
#include <cstdint>
#include <string>
#include <vector>

#include "lib/datasrc/recordsread.h"
#include "tests/datasrc/table_files.h"
#include "tests/rowfetcher/fetch_fixture.h"

// The libraries of the file kinds are named by the environment that
// keyposition_test.cpp registers for the whole program.
namespace ks::test::negativeslast {
namespace {

using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAreArray;

// An integer value; one no INTEGER holds as a double.
DBCVALUE Integer(long long v) {
    DBCVALUE value{};
    if (v < INT32_MIN || v > INT32_MAX) {
        value.type = DBC_VALUE_DOUBLE;
        value.data.f = static_cast<double>(v);
    } else {
        value.type = DBC_VALUE_INTEGER;
        value.data.i = static_cast<decltype(value.data.i)>(v);
    }
    return value;
}

struct NegativesLastCase {
    const char* select;
    std::vector<long long> parameters;
    std::vector<Row> rows;
    bool ordered;             // rows in this order, else in any
    std::uint64_t halves;     // records read on D-ISAM and Micro Focus files
    std::uint64_t by_value;   // on a temporary file
};

class NegativesLast : public SqlOnTempFiles, public ::testing::WithParamInterface<FileKind> {
  protected:
    void SetUp() override {
        SqlOnTempFiles::SetUp();
        file_type_ = GetParam().type;
        // Out of order in the file, the edges of each type among them.
        Table("CREATE TABLE WIDE (ID INTEGER, V CHAR(4), PRIMARY KEY (ID))",
              {{"0", "z"},
               {"2147483647", "max"},
               {"-3", "m3"},
               {"256", "p256"},
               {"-2147483648", "min"},
               {"70000", "p7"},
               {"-1", "m1"},
               {"2", "p2"},
               {"-70000", "n7"}});
        Table("CREATE TABLE NARROW (S SMALLINT, V CHAR(4), PRIMARY KEY (S))",
              {{"32767", "max"}, {"-1", "m1"}, {"0", "z"}, {"-32768", "min"}, {"1", "p1"}});
    }

    void Check(const std::string& table, const std::vector<NegativesLastCase>& cases) {
        const bool temp = GetParam().type == kTempFiles;
        for (const NegativesLastCase& c : cases) {
            std::vector<DBCVALUE> parameters;
            for (long long v : c.parameters) {
                parameters.push_back(Integer(v));
            }
            const std::vector<Row> rows = Rows(c.select, parameters);
            if (c.ordered) {
                EXPECT_THAT(rows, ElementsAreArray(c.rows)) << c.select;
            } else {
                EXPECT_THAT(rows, UnorderedElementsAreArray(c.rows)) << c.select;
            }
            EXPECT_EQ(table_reads_[table], temp ? c.by_value : c.halves) << c.select;
        }
    }
};

TEST_P(NegativesLast, ParameterRangesReadTheirRecordsOnly) {
    Check("WIDE",
          {
              {"SELECT V FROM WIDE WHERE ID BETWEEN ? AND ?",
               {-3, 2},
               {{"m3"}, {"m1"}, {"z"}, {"p2"}},
               false,
               5,
               5},
              // The bounds either way round.
              {"SELECT V FROM WIDE WHERE ID BETWEEN ? AND ?",
               {2, -3},
               {{"m3"}, {"m1"}, {"z"}, {"p2"}},
               false,
               5,
               5},
              {"SELECT V FROM WIDE WHERE ID >= ? AND ID < ?",
               {0, 70000},
               {{"z"}, {"p2"}, {"p256"}},
               false,
               4,
               4},
              {"SELECT V FROM WIDE WHERE ID < ?",
               {-1},
               {{"min"}, {"n7"}, {"m3"}},
               false,
               5,
               4},
              {"SELECT V FROM WIDE WHERE ? < ID", {2147483646}, {{"max"}}, false, 2, 1},
              // A bound beyond the field's integers.
              {"SELECT V FROM WIDE WHERE ID BETWEEN ? AND ?",
               {-3000000000, -69999},
               {{"min"}, {"n7"}},
               false,
               4,
               3},
              {"SELECT V FROM WIDE WHERE ID NOT BETWEEN ? AND ?",
               {-69999, 69999},
               {{"min"}, {"n7"}, {"p7"}, {"max"}},
               false,
               7,
               5},
          });
    Check("NARROW", {
                        {"SELECT V FROM NARROW WHERE S BETWEEN ? AND ?",
                         {-32768, 32767},
                         {{"min"}, {"m1"}, {"z"}, {"p1"}, {"max"}},
                         false,
                         6,
                         5},
                        // The half from 0 up ends at the first negative
                        // value behind it, not at the end of the file.
                        {"SELECT V FROM NARROW WHERE S BETWEEN ? AND ?",
                         {1, 32767},
                         {{"p1"}, {"max"}},
                         false,
                         3,
                         2},
                        {"SELECT V FROM NARROW WHERE S > ? AND S <= ?",
                         {-32768, 0},
                         {{"m1"}, {"z"}},
                         false,
                         3,
                         3},
                    });
}

// Bounds written in the statement: read in the same two halves, one start
// each, not as a start per integer between them (BETWEEN 0 AND 70000 would
// be 70,001 starts).
TEST_P(NegativesLast, LiteralRangesReadTheirRecordsOnly) {
    Check("WIDE",
          {
              {"SELECT V FROM WIDE WHERE ID BETWEEN -3 AND 2",
               {},
               {{"m3"}, {"m1"}, {"z"}, {"p2"}},
               false,
               5,
               5},
              {"SELECT V FROM WIDE WHERE ID BETWEEN 2 AND -3",
               {},
               {{"m3"}, {"m1"}, {"z"}, {"p2"}},
               false,
               5,
               5},
              {"SELECT V FROM WIDE WHERE ID BETWEEN 0 AND 70000",
               {},
               {{"z"}, {"p2"}, {"p256"}, {"p7"}},
               false,
               5,
               5},
              {"SELECT V FROM WIDE WHERE ID >= 3 AND ID <= 255", {}, {}, false, 1, 1},
              // The last key of the file, and the ends of the type.
              {"SELECT V FROM WIDE WHERE ID BETWEEN 2147483600 AND 2147483647",
               {},
               {{"max"}},
               false,
               2,
               1},
              {"SELECT V FROM WIDE WHERE ID BETWEEN -2147483648 AND -2147483000",
               {},
               {{"min"}},
               false,
               2,
               2},
              {"SELECT V FROM WIDE WHERE ID > -70001 AND ID < -2",
               {},
               {{"n7"}, {"m3"}},
               false,
               3,
               3},
              // One integer: one equal start.
              {"SELECT V FROM WIDE WHERE ID BETWEEN -1 AND -1", {}, {{"m1"}}, false, 1, 2},
          });
    Check("NARROW", {
                        {"SELECT V FROM NARROW WHERE S BETWEEN -32768 AND 32767",
                         {},
                         {{"min"}, {"m1"}, {"z"}, {"p1"}, {"max"}},
                         false,
                         6,
                         5},
                        {"SELECT V FROM NARROW WHERE S BETWEEN 1 AND 32767",
                         {},
                         {{"p1"}, {"max"}},
                         false,
                         3,
                         2},
                    });
}

// The same over a key with duplicates: each run of equal values read whole,
// the range ended by the first record behind it, which from 0 up may be the
// first negative value; a descending order of the range's rows.
TEST_P(NegativesLast, LiteralRangesOverRunsOfADuplicateKey) {
    Table("CREATE TABLE RUNS (ID INTEGER, G INTEGER, V CHAR(4), PRIMARY KEY (ID), DUPLICATE (G))",
          {{"1", "7", "a"},
           {"2", "-5", "b"},
           {"3", "0", "c"},
           {"4", "2147483647", "d"},
           {"5", "0", "e"},
           {"6", "-5", "f"},
           {"7", "7", "g"},
           {"8", "0", "h"},
           {"9", "2147483647", "i"}});
    Check("RUNS",
          {
              {"SELECT V FROM RUNS WHERE G BETWEEN 0 AND 7",
               {},
               {{"a"}, {"c"}, {"e"}, {"g"}, {"h"}},
               false,
               6,
               6},
              {"SELECT V FROM RUNS WHERE G BETWEEN 1 AND 2147483647",
               {},
               {{"a"}, {"d"}, {"g"}, {"i"}},
               false,
               5,
               4},
              {"SELECT V FROM RUNS WHERE G BETWEEN -2147483648 AND -5",
               {},
               {{"b"}, {"f"}},
               false,
               2,
               3},
              {"SELECT V FROM RUNS WHERE G > 7 AND G < 2147483647", {}, {}, false, 1, 1},
              {"SELECT V FROM RUNS WHERE G BETWEEN 0 AND 7 ORDER BY G DESC, V",
               {},
               {{"a"}, {"g"}, {"c"}, {"e"}, {"h"}},
               true,
               6,
               6},
          });
}

// A half from 0 up whose start finds no value at or above its bound lands
// on the first negative value, behind the half: it ends there, without
// reading the negative values to the end of the file. And the half below 0
// with a lower bound at or above 0 reads nothing.
TEST_P(NegativesLast, TheHalfFromZeroUpEndsAtTheFirstNegativeValue) {
    Table("CREATE TABLE TAIL (G INTEGER, V CHAR(4), PRIMARY KEY (G))",
          {{"3", "p3"}, {"-1", "m1"}, {"-2", "m2"}, {"-7", "m7"}});
    Check("TAIL", {
                      {"SELECT V FROM TAIL WHERE G BETWEEN 5 AND 9", {}, {}, false, 1, 0},
                      {"SELECT V FROM TAIL WHERE G BETWEEN ? AND ?", {5, 9}, {}, false, 1, 0},
                      {"SELECT V FROM TAIL WHERE G > ?", {0}, {{"p3"}}, false, 2, 1},
                      {"SELECT V FROM TAIL WHERE G >= ? AND G < ?", {-2, 9}, {{"m2"}, {"m1"}, {"p3"}}, false, 4, 3},
                      {"SELECT V FROM TAIL WHERE G BETWEEN 3 AND 9", {}, {{"p3"}}, false, 2, 1},
                  });
}

TEST_P(NegativesLast, OrderByTheKeyReadsNegativeValuesFirst) {
    Check("WIDE",
          {
              {"SELECT V FROM WIDE ORDER BY ID",
               {},
               {{"min"}, {"n7"}, {"m3"}, {"m1"}, {"z"}, {"p2"}, {"p256"}, {"p7"}, {"max"}},
               true,
               10,
               9},
              {"SELECT V FROM WIDE WHERE ID > ? ORDER BY ID",
               {-5},
               {{"m3"}, {"m1"}, {"z"}, {"p2"}, {"p256"}, {"p7"}, {"max"}},
               true,
               8,
               7},
              {"SELECT V FROM WIDE WHERE ID <= ? ORDER BY ID",
               {256},
               {{"min"}, {"n7"}, {"m3"}, {"m1"}, {"z"}, {"p2"}, {"p256"}},
               true,
               8,
               8},
              {"SELECT V FROM WIDE WHERE V <> 'z' AND V <> 'm3' ORDER BY ID",
               {},
               {{"min"}, {"n7"}, {"m1"}, {"p2"}, {"p256"}, {"p7"}, {"max"}},
               true,
               10,
               9},
              // Sought by equal values, the rows are sorted; a temporary
              // file reads the whole key in its order instead.
              {"SELECT V FROM WIDE WHERE ID IN (2, -1, 0) ORDER BY ID",
               {},
               {{"m1"}, {"z"}, {"p2"}},
               true,
               3,
               9},
          });
    Check("NARROW",
          {
              {"SELECT V FROM NARROW ORDER BY S",
               {},
               {{"min"}, {"m1"}, {"z"}, {"p1"}, {"max"}},
               true,
               6,
               5},
          });
}

TEST_P(NegativesLast, DeleteAndUpdateByAParameterRange) {
    EXPECT_THAT(Rows("UPDATE WIDE SET V = 'u' WHERE ID BETWEEN ? AND ?", {Integer(-3), Integer(0)}),
                ElementsAreArray({Row{"3"}}));
    EXPECT_THAT(Rows("DELETE FROM WIDE WHERE ID < ?", {Integer(-1)}),
                ElementsAreArray({Row{"3"}}));
    EXPECT_THAT(Rows("SELECT ID, V FROM WIDE ORDER BY ID"),
                ElementsAreArray({Row{"-1", "u"}, Row{"0", "u"}, Row{"2", "p2"}, Row{"256", "p256"},
                                  Row{"70000", "p7"}, Row{"2147483647", "max"}}));
}

INSTANTIATE_TEST_SUITE_P(Files, NegativesLast, ::testing::ValuesIn(AvailableKinds()),
                         [](const auto& param_info) {
                             const std::string label = param_info.param.label;
                             return label == "D-ISAM" ? std::string("DIsam") : label;
                         });

}  // namespace
}  // namespace ks::test::negativeslast
