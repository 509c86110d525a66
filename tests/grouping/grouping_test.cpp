// The temporary-table passes of queries on temporary files: DISTINCT,
// ORDER BY, GROUP BY with HAVING, the set functions, and UNION rows.
#include <limits>
#include <string>

#include "lib/files/backend.h"
#include "lib/files/tempindex/tempindex.h"

#include "tests/rowfetcher/fetch_fixture.h"

namespace ks::test {
namespace {

struct GroupingCase {
    const char* sql;
    std::vector<Row> rows;
};

class Grouping : public SqlOnTempFiles {
  protected:
    void SetUp() override {
        SqlOnTempFiles::SetUp();
        // GRP groups, NUM integers at the edges, DBL doubles, AMT decimals
        // beyond eight digits, TXT text with a null.
        Table(
            "CREATE TABLE W (GRP INTEGER, NUM INTEGER, DBL DOUBLE, AMT DECIMAL(14,2), TXT CHAR(4))",
            {
                {"1", "2147483647", "1.5", "123456789012.25", "b"},
                {"1", "2147483647", "-0.25", "-5.5", "a"},
                {"2", "-2147483648", "1e300", "0.75", "a"},
                {"2", "-1", "-1e300", "-123456789012.5", "-"},
                {"3", "0", "0", "0", "c"},
                {"2", "-2147483648", "0", "10", "b"},
            });
        Table("CREATE TABLE E (GRP INTEGER, NUM INTEGER)", {});
        // Joined to W from the left, its columns are null for group 3.
        Table("CREATE TABLE JX (JK INTEGER, JV INTEGER)", {{"1", "5"}, {"2", "-3"}});
    }

    template <std::size_t Count>
    void ExpectRows(const GroupingCase (&cases)[Count]) {
        for (const GroupingCase& c : cases) {
            EXPECT_EQ(Rows(c.sql), c.rows) << c.sql;
        }
    }
};

TEST_F(Grouping, DistinctKeepsTheFirstOfEqualRows) {
    const GroupingCase cases[] = {
        {"SELECT DISTINCT GRP FROM W", {{"1"}, {"2"}, {"3"}}},
        {"SELECT DISTINCT TXT FROM W", {{"b"}, {"a"}, {"-"}, {"c"}}},
        {"SELECT DISTINCT GRP, TXT FROM W",
         {{"1", "b"}, {"1", "a"}, {"2", "a"}, {"2", "-"}, {"3", "c"}, {"2", "b"}}},
        // Doubles equal in value are one row, zero and negative zero too.
        {"SELECT DISTINCT DBL * 0 FROM W WHERE DBL IS NOT NULL", {{"0"}}},
        {"SELECT DISTINCT NUM FROM W WHERE GRP = 1", {{"2147483647"}}},
        {"SELECT DISTINCT GRP FROM E", {}},
    };
    ExpectRows(cases);
}

TEST_F(Grouping, OrderByComparesValues) {
    const GroupingCase cases[] = {
        // Negative numbers before positive ones.
        {"SELECT NUM FROM W ORDER BY NUM",
         {{"-2147483648"}, {"-2147483648"}, {"-1"}, {"0"}, {"2147483647"}, {"2147483647"}}},
        {"SELECT DBL FROM W ORDER BY DBL DESC",
         {{"1e+300"}, {"1.5"}, {"0"}, {"0"}, {"-0.25"}, {"-1e+300"}}},
        // Decimals of more than eight digits keep every digit and their order.
        {"SELECT AMT FROM W ORDER BY AMT",
         {{"-123456789012.5"}, {"-5.5"}, {"0"}, {"0.75"}, {"10"}, {"123456789012.25"}}},
        {"SELECT AMT FROM W ORDER BY AMT DESC",
         {{"123456789012.25"}, {"10"}, {"0.75"}, {"0"}, {"-5.5"}, {"-123456789012.5"}}},
        // Nulls first ascending, last descending.
        {"SELECT W.GRP, JX.JV FROM W LEFT OUTER JOIN JX ON W.GRP = JX.JK ORDER BY JX.JV",
         {{"3", "-"}, {"2", "-3"}, {"2", "-3"}, {"2", "-3"}, {"1", "5"}, {"1", "5"}}},
        {"SELECT W.GRP, JX.JV FROM W LEFT OUTER JOIN JX ON W.GRP = JX.JK ORDER BY JX.JV DESC",
         {{"1", "5"}, {"1", "5"}, {"2", "-3"}, {"2", "-3"}, {"2", "-3"}, {"3", "-"}}},
        // Several keys, the sorted column not selected, equal keys in the
        // order they came.
        {"SELECT TXT FROM W ORDER BY GRP DESC, NUM", {{"c"}, {"a"}, {"b"}, {"-"}, {"b"}, {"a"}}},
        {"SELECT GRP, TXT FROM W ORDER BY TXT, GRP DESC",
         {{"2", "-"}, {"2", "a"}, {"1", "a"}, {"2", "b"}, {"1", "b"}, {"3", "c"}}},
        {"SELECT DISTINCT GRP, TXT FROM W ORDER BY TXT DESC, GRP",
         {{"3", "c"}, {"1", "b"}, {"2", "b"}, {"1", "a"}, {"2", "a"}, {"2", "-"}}},
        {"SELECT GRP FROM E ORDER BY NUM", {}},
    };
    ExpectRows(cases);
}

TEST_F(Grouping, DistinctOrderedByAnUnselectedColumnIsRefused) {
    Compiled compiled(source_, "SELECT DISTINCT GRP FROM W ORDER BY NUM");
    EXPECT_EQ(compiled.plan(), nullptr);
    EXPECT_THAT(compiled.messages(),
                ::testing::Contains(::testing::HasSubstr("must be a result column")));
}

TEST_F(Grouping, GroupsAndTheirSetFunctions) {
    const GroupingCase cases[] = {
        {"SELECT GRP, COUNT(*), COUNT(DISTINCT NUM), SUM(NUM), AVG(NUM), MIN(NUM), MAX(NUM) FROM W "
         "GROUP BY GRP ORDER BY GRP",
         {{"1", "2", "1", "4294967294", "2147483647", "2147483647", "2147483647"},
          {"2", "3", "2", "-4294967297", "-1431655765", "-2147483648", "-1"},
          {"3", "1", "1", "0", "0", "0", "0"}}},
        // Nulls are left out; a group without a value has null for all but COUNT.
        {"SELECT W.GRP, COUNT(*), COUNT(DISTINCT JX.JV), SUM(JX.JV), AVG(JX.JV), MIN(JX.JV), "
         "MAX(JX.JV) "
         "FROM W LEFT OUTER JOIN JX ON W.GRP = JX.JK GROUP BY W.GRP ORDER BY W.GRP",
         {{"1", "2", "1", "10", "5", "5", "5"},
          {"2", "3", "1", "-9", "-3", "-3", "-3"},
          {"3", "1", "0", "-", "-", "-", "-"}}},
        {"SELECT GRP, MIN(TXT), MAX(TXT), COUNT(DISTINCT TXT) FROM W GROUP BY GRP ORDER BY GRP "
         "DESC",
         {{"3", "c", "c", "1"}, {"2", "a", "b", "2"}, {"1", "a", "b", "2"}}},
        {"SELECT GRP, SUM(AMT), AVG(AMT), MIN(DBL), MAX(DBL) FROM W GROUP BY GRP ORDER BY GRP",
         {{"1", "123456789006.75", "61728394503.375", "-0.25", "1.5"},
          {"2", "-123456789001.75", "-41152263000.5833", "-1e+300", "1e+300"},
          {"3", "0", "0", "0", "0"}}},
        // HAVING keeps the groups it is true for, with set functions of its own.
        {"SELECT GRP FROM W GROUP BY GRP HAVING COUNT(*) > 1 ORDER BY GRP", {{"1"}, {"2"}}},
        {"SELECT GRP, COUNT(*) FROM W GROUP BY GRP HAVING MAX(TXT) = 'c'", {{"3", "1"}}},
        {"SELECT W.GRP FROM W LEFT OUTER JOIN JX ON W.GRP = JX.JK GROUP BY W.GRP "
         "HAVING SUM(JX.JV) IS NULL",
         {{"3"}}},
        {"SELECT GRP, COUNT(*) FROM W GROUP BY GRP ORDER BY 2 DESC",
         {{"2", "3"}, {"1", "2"}, {"3", "1"}}},
        {"SELECT GRP + 1, COUNT(*) FROM W GROUP BY GRP ORDER BY 1",
         {{"2", "2"}, {"3", "3"}, {"4", "1"}}},
        // Each distinct value once, the two equal minimums of group 2 too.
        {"SELECT SUM(DISTINCT NUM), AVG(DISTINCT NUM), COUNT(DISTINCT NUM) FROM W WHERE GRP = 2",
         {{"-2147483649", "-1073741824", "2"}}},
        // An average of integers is an integer, cut toward zero.
        {"SELECT AVG(GRP) FROM W WHERE GRP < 3", {{"1"}}},
        {"SELECT AVG(NUM) FROM W WHERE GRP = 2 AND NUM > -2147483648", {{"-1"}}},
        {"SELECT COUNT(*), SUM(JX.JV) FROM W LEFT OUTER JOIN JX ON W.GRP = JX.JK WHERE W.GRP = 3",
         {{"1", "-"}}},
        {"SELECT SUM(NUM) + 1, COUNT(*) * 2 FROM W WHERE GRP = 1", {{"4294967295", "4"}}},
    };
    ExpectRows(cases);
}

TEST_F(Grouping, SmallIntegersAtTheirEdges) {
    Table("CREATE TABLE SMALLS (GRP INTEGER, SK SMALLINT)",
          {{"1", "32767"}, {"1", "32767"}, {"1", "-32768"}, {"2", "-32768"}, {"2", "-32768"}});
    const GroupingCase cases[] = {
        {"SELECT GRP, SUM(SK), AVG(SK), MIN(SK), MAX(SK), COUNT(DISTINCT SK) FROM SMALLS GROUP BY "
         "GRP "
         "ORDER BY GRP",
         {{"1", "32766", "10922", "-32768", "32767", "2"},
          {"2", "-65536", "-32768", "-32768", "-32768", "1"}}},
        {"SELECT DISTINCT SK FROM SMALLS ORDER BY SK DESC", {{"32767"}, {"-32768"}}},
    };
    ExpectRows(cases);
}

TEST_F(Grouping, SetFunctionsOverNoRowsGiveOneRow) {
    const GroupingCase cases[] = {
        {"SELECT COUNT(*), SUM(NUM), AVG(NUM), MAX(NUM), MIN(NUM), COUNT(DISTINCT NUM) FROM E",
         {{"0", "-", "-", "-", "-", "0"}}},
        {"SELECT COUNT(*) FROM W WHERE 1 = 0", {{"0"}}},
        {"SELECT COUNT(*) FROM W WHERE 1 = 0 HAVING COUNT(*) > 0", {}},
        {"SELECT GRP, COUNT(*) FROM E GROUP BY GRP", {}},
    };
    ExpectRows(cases);
}

TEST_F(Grouping, ASumBeyondItsTypeIsAnError) {
    const std::vector<Row> rows = Rows("SELECT SUM(DBL) FROM W WHERE DBL > 1");
    ASSERT_EQ(rows.size(), 1u);
    // 1e300 + 1.5 still fits; the sum over both big ones does not.
    EXPECT_EQ(rows[0][0], "1e+300");
    Table("CREATE TABLE H (DBL DOUBLE)", {{"1e308"}, {"1e308"}});
    const std::vector<Row> over = Rows("SELECT SUM(DBL) FROM H");
    ASSERT_EQ(over.size(), 1u);
    ASSERT_EQ(over[0].size(), 2u);
    EXPECT_EQ(over[0][0], "error:");
    EXPECT_THAT(over[0][1], ::testing::StartsWith("22003 "));
    // The sum an average is made of does not fit either.
    const std::vector<Row> average = Rows("SELECT AVG(DBL) FROM H");
    ASSERT_EQ(average.size(), 1u);
    EXPECT_EQ(average[0][0], "error:");
}

TEST_F(Grouping, UnionsGroupFromTheLeft) {
    Table("CREATE TABLE U1 (ID INTEGER)", {{"1"}, {"1"}, {"2"}});
    Table("CREATE TABLE U2 (ID INTEGER)", {{"2"}, {"3"}, {"3"}});
    Table("CREATE TABLE U3 (ID INTEGER)", {{"3"}, {"4"}});
    const GroupingCase cases[] = {
        {"SELECT ID FROM U1 UNION ALL SELECT ID FROM U2",
         {{"1"}, {"1"}, {"2"}, {"2"}, {"3"}, {"3"}}},
        // Duplicates go within the first member too.
        {"SELECT ID FROM U1 UNION SELECT ID FROM U2", {{"1"}, {"2"}, {"3"}}},
        // (U1 UNION ALL U2) UNION U3: no duplicate left anywhere.
        {"SELECT ID FROM U1 UNION ALL SELECT ID FROM U2 UNION SELECT ID FROM U3",
         {{"1"}, {"2"}, {"3"}, {"4"}}},
        // (U1 UNION U2) UNION ALL U3: the 3 of U3 stays.
        {"SELECT ID FROM U1 UNION SELECT ID FROM U2 UNION ALL SELECT ID FROM U3",
         {{"1"}, {"2"}, {"3"}, {"3"}, {"4"}}},
        {"SELECT ID FROM U1 UNION SELECT ID FROM U3 ORDER BY 1 DESC", {{"4"}, {"3"}, {"2"}, {"1"}}},
        {"SELECT ID FROM U2 UNION ALL SELECT ID FROM U1 ORDER BY ID",
         {{"1"}, {"1"}, {"2"}, {"2"}, {"3"}, {"3"}}},
        {"SELECT GRP FROM E UNION SELECT GRP FROM E", {}},
        // Integers and doubles meet in one column.
        {"SELECT ID FROM U1 UNION SELECT DBL FROM W WHERE GRP = 1",
         {{"1"}, {"2"}, {"1.5"}, {"-0.25"}}},
    };
    ExpectRows(cases);
}

// The images of the rows a union wrote are kept in memory up to a limit;
// past it the table's key tells the duplicates, and the rows are the same,
// in the order they first came.
TEST_F(Grouping, AUnionPastItsRowImagesInMemoryDropsTheSameDuplicates) {
    std::vector<Row> left;
    std::vector<Row> right;
    std::vector<Row> expected;
    for (int i = 0; i < 60; ++i) {
        left.push_back({std::to_string(i % 40), i % 2 == 0 ? "a" : "a  "});
        right.push_back({std::to_string(i + 20), "a"});
    }
    for (int i = 0; i < 80; ++i) {
        expected.push_back({std::to_string(i), "a"});
    }
    Table("CREATE TABLE L (N INTEGER, T CHAR(3))", left);
    Table("CREATE TABLE R (N INTEGER, T VARCHAR(5))", right);
    std::vector<Row> with_all = expected;
    with_all.insert(with_all.end(), {{"0", "a"}, {"1", "a"}, {"0", "a"}, {"1", "a"}});
    for (const std::size_t limit : {std::size_t{0}, std::size_t{600}, std::size_t{1024},
                                    std::size_t{4096}, ImageSet::kDefaultLimit}) {
        union_image_limit_ = limit;
        EXPECT_EQ(Rows("SELECT N, T FROM L UNION SELECT N, T FROM R"), expected) << limit;
        EXPECT_EQ(Rows("SELECT N, T FROM L UNION SELECT N, T FROM R UNION ALL "
                       "SELECT N, T FROM L WHERE N < 2 AND T = 'a'"),
                  with_all)
            << limit;
        EXPECT_EQ(Rows("SELECT N FROM R UNION SELECT N FROM L ORDER BY 1 DESC").size(), 80u)
            << limit;
    }
}

// The rows a union keeps in memory come first, then those its table took
// past the limit: the same rows in the same order, whichever of the two
// told the duplicates, and the table's key still sorts under ORDER BY.
TEST_F(Grouping, AUnionPastItsRowsKeptInMemoryGoesOnInItsTable) {
    std::vector<Row> left;
    std::vector<Row> right;
    // L: 27 rows apart ('a  ' is 'a'), R: 30 more, L's N < 3: 6.
    for (int i = 0; i < 30; ++i) {
        left.push_back({std::to_string(i % 20), i % 3 == 0 ? "-" : i % 2 == 0 ? "a" : "a  "});
        right.push_back({std::to_string(i + 20), i % 3 == 0 ? "a" : "-"});
    }
    Table("CREATE TABLE L (N INTEGER, T CHAR(3))", left);
    Table("CREATE TABLE R (N INTEGER, T VARCHAR(5))", right);
    const std::string distinct = "SELECT N, T FROM L UNION SELECT N, T FROM R";
    const std::string with_all = distinct + " UNION ALL SELECT N, T FROM L WHERE N < 3";
    const std::string ordered = "SELECT N, T FROM R UNION SELECT N, T FROM L ORDER BY 2, 1 DESC";
    const std::vector<Row> table_distinct = Rows(distinct);
    const std::vector<Row> table_with_all = Rows(with_all);
    const std::vector<Row> table_ordered = Rows(ordered);
    ASSERT_EQ(table_distinct.size(), 57u);
    ASSERT_EQ(table_with_all.size(), 63u);
    ASSERT_EQ(table_ordered.size(), 57u);
    for (const std::size_t held :
         {std::size_t{0}, std::size_t{200}, std::size_t{2000}, sql::execution::kHeldRowBytes}) {
        for (const std::size_t images :
             {std::size_t{0}, std::size_t{600}, ImageSet::kDefaultLimit}) {
            union_held_limit_ = held;
            union_image_limit_ = images;
            EXPECT_EQ(Rows(distinct), table_distinct) << held << " " << images;
            EXPECT_EQ(Rows(with_all), table_with_all) << held << " " << images;
            EXPECT_EQ(Rows(ordered), table_ordered) << held << " " << images;
        }
    }
}

// A union keeps a row of one integer in memory in 14 bytes (a type byte
// each for the row's two values, the integer's 4 bytes and its place in the
// table of rows), not in two whole value records of 56 bytes: eight times
// the rows stay out of its table.
TEST_F(Grouping, AUnionKeepsItsRowsPackedInMemory) {
    std::vector<Row> left;
    std::vector<Row> right;
    for (int i = 0; i < 60; ++i) {
        left.push_back({std::to_string(i), "x"});
        right.push_back({std::to_string(i + 30), "y"});
    }
    Table("CREATE TABLE L (N INTEGER, T CHAR(1))", left);
    Table("CREATE TABLE R (N INTEGER, T CHAR(1))", right);
    const std::string distinct = "SELECT N FROM L UNION SELECT N FROM R";
    const std::vector<Row> table_rows = Rows(distinct);
    ASSERT_EQ(table_rows.size(), 90u);
    union_held_limit_ = 90 * 14;
    EXPECT_EQ(Rows(distinct), table_rows);
    EXPECT_EQ(union_rows_held_, 90);
    union_held_limit_ = 90 * 14 - 1;
    EXPECT_EQ(Rows(distinct), table_rows);
    EXPECT_EQ(union_rows_held_, 89);
}

TEST_F(Grouping, ACorrelatedSubqueryGroupsAfreshForEveryOuterRow) {
    const GroupingCase cases[] = {
        // Each outer row counts the distinct texts of its own group: values
        // seen for an earlier outer row count again.
        {"SELECT GRP FROM W O WHERE 1 < (SELECT COUNT(DISTINCT I.TXT) FROM W I "
         "WHERE I.GRP = O.GRP)",
         {{"1"}, {"1"}, {"2"}, {"2"}, {"2"}}},
        {"SELECT GRP, NUM FROM W O WHERE O.NUM = (SELECT MAX(I.NUM) FROM W I WHERE I.GRP = O.GRP)",
         {{"1", "2147483647"}, {"1", "2147483647"}, {"2", "-1"}, {"3", "0"}}},
        {"SELECT GRP, TXT FROM W O WHERE 2 = (SELECT COUNT(*) FROM W I WHERE I.TXT = O.TXT) "
         "ORDER BY GRP, TXT",
         {{"1", "a"}, {"1", "b"}, {"2", "a"}, {"2", "b"}}},
        // An uncorrelated one is read once: the sums of the groups are
        // 4294967294, -4294967297 and 0.
        {"SELECT DISTINCT GRP FROM W WHERE NUM IN (SELECT SUM(I.NUM) FROM W I GROUP BY I.GRP)",
         {{"3"}}},
    };
    ExpectRows(cases);
}

// The temporary files' back end, counting the reads and deletes that pass
// through it.
struct Counted {
    static inline int read_first = 0;
    static inline int read_next = 0;
    static inline int deletes = 0;
    static inline int rewrites = 0;

    static DBCRETURN ReadFirst(DBCHANDLE queue, DBCHANDLE file, int key, int lock,
                               std::uint32_t* length, void* record) {
        ++read_first;
        return ks::files::kTempBackEnd.read_first(queue, file, key, lock, length, record);
    }
    static DBCRETURN ReadNext(DBCHANDLE queue, DBCHANDLE file, int lock, std::uint32_t* length,
                              void* record) {
        ++read_next;
        return ks::files::kTempBackEnd.read_next(queue, file, lock, length, record);
    }
    static DBCRETURN Delete(DBCHANDLE queue, DBCHANDLE file, std::uint32_t length, void* record) {
        ++deletes;
        return ks::files::kTempBackEnd.delete_current(queue, file, length, record);
    }
    static DBCRETURN Rewrite(DBCHANDLE queue, DBCHANDLE file, std::uint32_t length, void* record) {
        ++rewrites;
        return ks::files::kTempBackEnd.rewrite_current(queue, file, length, record);
    }
};

class CountedTempFiles {
  public:
    CountedTempFiles() {
        table_ = ks::files::kTempBackEnd;
        table_.read_first = Counted::ReadFirst;
        table_.read_next = Counted::ReadNext;
        table_.delete_current = Counted::Delete;
        table_.rewrite_current = Counted::Rewrite;
        saved_ = ks::files::InstallBackEnd(FH_TEMP, &table_);
        Counted::read_first = Counted::read_next = Counted::deletes = Counted::rewrites = 0;
    }
    ~CountedTempFiles() { ks::files::InstallBackEnd(FH_TEMP, saved_); }
    CountedTempFiles(const CountedTempFiles&) = delete;
    CountedTempFiles& operator=(const CountedTempFiles&) = delete;

  private:
    ks::files::BackEnd table_{};
    const ks::files::BackEnd* saved_ = nullptr;
};

TEST_F(Grouping, EmptyingALargeTableForTheNextPassReadsNoRecord) {
    constexpr int kRows = 2000;
    constexpr int kOuter = 4;
    std::vector<Row> big;
    for (int i = 1; i <= kRows; ++i) {
        big.push_back({std::to_string(i)});
    }
    Table("CREATE TABLE BIG (V INTEGER)", big);
    Table("CREATE TABLE OUTR (ID INTEGER)", {{"1"}, {"2"}, {"3"}, {"4"}});
    CountedTempFiles counted;
    // Each outer row fills the subquery's DISTINCT table with the values
    // from its ID on; the next row empties it first.
    EXPECT_EQ(Rows("SELECT ID FROM OUTR O WHERE ID IN "
                   "(SELECT DISTINCT B.V FROM BIG B WHERE B.V >= O.ID)"),
              (std::vector<Row>{{"1"}, {"2"}, {"3"}, {"4"}}));
    // The table is emptied at once, never record by record.
    EXPECT_EQ(Counted::deletes, 0);
    // One first read per table and pass, never one per record deleted.
    EXPECT_LT(Counted::read_first, 10 * kOuter);
    // Every record is read a bounded number of times per pass.
    EXPECT_LT(Counted::read_next, 4 * kOuter * kRows);
}

// A row of a group seen before finds it by the bytes of its group key;
// a null, text and equal doubles group as the table's key compares them.
TEST_F(Grouping, RowsFindTheirGroupSeenBefore) {
    const GroupingCase cases[] = {
        {"SELECT TXT, COUNT(*), SUM(GRP), AVG(NUM) FROM W GROUP BY TXT ORDER BY TXT",
         {{"-", "1", "2", "-1"}, {"a", "2", "3", "0"}, {"b", "2", "3", "0"}, {"c", "1", "3", "0"}}},
        {"SELECT DBL, COUNT(*) FROM W GROUP BY DBL HAVING COUNT(*) > 1", {{"0", "2"}}},
        {"SELECT GRP, TXT, COUNT(*), SUM(DBL) FROM W GROUP BY GRP, TXT HAVING GRP > 1 "
         "ORDER BY TXT",
         {{"2", "-", "1", "-1e+300"},
          {"2", "a", "1", "1e+300"},
          {"2", "b", "1", "0"},
          {"3", "c", "1", "0"}}},
    };
    ExpectRows(cases);
}

// COUNT(*) alone counts the rows and writes its row once; so do COUNT, SUM
// and AVG, folded in memory; beside MIN or MAX every row is folded into the
// row.
TEST_F(Grouping, CountOfRowsAloneWritesItsRowOnce) {
    constexpr int kRows = 1000;
    std::vector<Row> rows;
    for (int i = 1; i <= kRows; ++i) {
        rows.push_back({std::to_string(i % 3)});
    }
    Table("CREATE TABLE MANY (V INTEGER)", rows);
    struct Counting {
        const char* sql;
        Row row;
        int most_rewrites;
    };
    const Counting cases[] = {
        {"SELECT COUNT(*) FROM MANY", {"1000"}, 1},
        {"SELECT COUNT(*), COUNT(*) + 1 FROM MANY WHERE V = 1", {"334", "335"}, 1},
        {"SELECT COUNT(*) FROM MANY WHERE V > 5", {"0"}, 0},
        {"SELECT COUNT(*) FROM MANY HAVING COUNT(*) > 999", {"1000"}, 1},
        {"SELECT COUNT(*), SUM(V) FROM MANY", {"1000", "1000"}, 1},
        {"SELECT COUNT(*), COUNT(DISTINCT V) FROM MANY", {"1000", "3"}, 1},
        {"SELECT AVG(V), COUNT(DISTINCT V), SUM(V) FROM MANY WHERE V > 5", {"-", "0", "-"}, 1},
        // MAX folds into the row for every row, SUM once at the end.
        {"SELECT COUNT(*), MAX(V), SUM(V) FROM MANY", {"1000", "2", "1000"}, kRows + 1},
    };
    for (const Counting& c : cases) {
        CountedTempFiles counted;
        EXPECT_EQ(Rows(c.sql), std::vector<Row>{c.row}) << c.sql;
        EXPECT_LE(Counted::rewrites, c.most_rewrites) << c.sql;
        EXPECT_GE(Counted::rewrites, c.most_rewrites >= kRows ? kRows : 0) << c.sql;
    }
    // Over no rows, and for each outer row of a correlated subquery afresh.
    const GroupingCase again[] = {
        {"SELECT COUNT(*) FROM E", {{"0"}}},
        {"SELECT GRP FROM W O WHERE 3 = (SELECT COUNT(*) FROM W I WHERE I.GRP = O.GRP)",
         {{"2"}, {"2"}, {"2"}}},
    };
    ExpectRows(again);
}

TEST_F(Grouping, ATableThatDoesNotOpenLeavesNoTemporaryFileBehind) {
    // A table of the catalog without a file of its own.
    source_.Table("CREATE TABLE NOFILE (ID INTEGER)");
    Compiled compiled(source_, "SELECT DISTINCT ID FROM NOFILE ORDER BY ID");
    ASSERT_NE(compiled.statement(), nullptr);
    std::vector<std::string> tries;
    // The second execution of the statement finds no temporary file of the
    // first in its way.
    for (int i = 0; i < 2; ++i) {
        PRUNUNIT unit =
            DBCCreateRunUnitS(queue_, static_cast<PEXECOBJECT>(compiled.statement()->hexecobj));
        EXPECT_LT(ks::test::OpenStatementTables(queue_, compiled.statement(), unit), 0);
        tries.push_back(Messages());
        DBCResetMsgCodeS(queue_, DBC_ERROR);
        DBCDestroyRunUnitS(queue_, unit);
    }
    EXPECT_THAT(tries[0], ::testing::HasSubstr("Error opening file"));
    EXPECT_EQ(tries[1], tries[0]);
}
}  // namespace
}  // namespace ks::test
