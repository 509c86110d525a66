// The NIST modules through the harness: reading modules and schema files,
// PASS comments read and judged against outcomes, statements in the
// dialect, and whole runs of a small suite of our own (schema, data-load
// module, run lists, module) on the engine in process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "harness/slt/nist/nistfile.h"
#include "harness/slt/nist/nistpass.h"
#include "harness/slt/nist/nistrun.h"
#include "harness/slt/nist/nisttranslate.h"
#include "harness/slt/sltmain.h"

namespace ks::slt {
namespace {

using sqlshell::Cell;
using sqlshell::Outcome;
using ::testing::HasSubstr;
using Verdict = PassVerdict::Kind;

// A Cell is filled by position: kind, integer, real, text. The fields its kind does not use stay
// zero or empty, so a change in the order of the struct's members breaks these four makers.
Cell Int(long long v) {
    return Cell{Cell::Kind::kInteger, v, 0, {}};
}
Cell Real(double v) {
    return Cell{Cell::Kind::kReal, 0, v, {}};
}
Cell Text(std::string v) {
    return Cell{Cell::Kind::kText, 0, 0, std::move(v)};
}
// A default-made Cell must be NULL. The two "HOURS is NULL" cases rest on this: this cell passes,
// while the integer 0 fails.
Cell Null() {
    return Cell{};
}

// The width comes from the first row, so the rows given must all be equally wide. Without rows
// there is nothing to measure and one column is assumed, as in the "0 rows selected" case with its
// single name. The size is read before the move, which leaves the argument without its rows.
Outcome Rows(std::vector<sqlshell::Row> rows) {
    Outcome o;
    o.has_rows = true;
    o.columns = rows.empty() ? 1 : static_cast<int>(rows[0].size());
    o.rows = std::move(rows);
    return o;
}
// An INSERT, UPDATE or DELETE that ran: only the row count is set and has_rows keeps its default.
// Changed(0) is a success that touched no row, which is not the same as Refused().
Outcome Changed(long n) {
    Outcome o;
    o.rowcount = n;
    return o;
}
// A statement that ended in an error, with SQLSTATE 23000, the class of integrity constraint
// violations. It satisfies a PASS text that asks for ERROR and fails one that asks for an inserted
// row.
Outcome Refused() {
    Outcome o;
    o.error = true;
    o.messages.push_back({"23000", "A record with this key value already exists", true});
    return o;
}

// One PASS text with the outcome it is judged against. The text is given without its "-- PASS:"
// prefix, and a "?" inside it closes one part of a longer condition.
struct JudgeCase {
    const char* pass;
    Outcome outcome;
    // Names in select-list order, written without blanks in the form ResultColumnNames gives, such
    // as COUNT(DISTINCTT1.COL4). Empty where the statement returns no rows.
    std::vector<std::string> columns;
    Verdict want;
};

// Each text goes through ReadPass and then JudgePass, without an engine: the outcomes are made by
// hand. Most phrasings appear twice, once with an outcome that fits and once with one that does
// not, so a judge that lets everything through is caught.
TEST(NistPass, JudgesTheCommonPhrasings) {
    // The grades 12, 10 and 13 add up to 35. No column is called SUM(GRADE), so "SUM(GRADE) = 35"
    // can pass only if the judge adds up the GRADE column over the rows; 36 must fail.
    const Outcome staff = Rows({{Text("E1"), Text("Alice"), Int(12)},
                                {Text("E2"), Text("Betty"), Int(10)},
                                {Text("E3"), Text("Carmen"), Int(13)}});
    const std::vector<std::string> cols = {"EMPNUM", "EMPNAME", "GRADE"};
    // Numbers may be given as a range or a tolerance. 12.34567642 is not 12.345678 but lies
    // between 12.345673 and 12.345683, so it passes, while 12.3457 lies above both and fails.
    // 8999997.25 is 0.25 away from 8999997, within the 0.5 allowed. Texts compare without their
    // trailing blanks: 'z' padded to ten characters equals "z". Values listed after a plural such
    // as EMPNUMs may come in another order than the rows, but the values of a list "in order" may
    // not.
    const std::vector<JudgeCase> cases = {
        {"If 3 rows are selected?", staff, cols, Verdict::kPassed},
        {"If 4 rows selected?", staff, cols, Verdict::kFailed},
        {"If 3 rows selected and last EMPNUM = 'E3'?", staff, cols, Verdict::kPassed},
        {"If 3 rows selected and last EMPNUM = 'E1'?", staff, cols, Verdict::kFailed},
        {"If first EMPNAME = 'Alice'?", staff, cols, Verdict::kPassed},
        {"If second row is ('E2', 'Betty', 10)?", staff, cols, Verdict::kPassed},
        {"If FOR ROW #3, GRADE = 13?", staff, cols, Verdict::kPassed},
        {"If FOR ROW #3, GRADE = 12?", staff, cols, Verdict::kFailed},
        {"If 3 rows selected with EMPNUMs: 'E3', 'E1', 'E2'?", staff, cols, Verdict::kPassed},
        {"If 3 rows selected with EMPNUMs: 'E3', 'E1', 'E4'?", staff, cols, Verdict::kFailed},
        {"If SUM(GRADE) = 35?", staff, cols, Verdict::kPassed},
        {"If SUM(GRADE) = 36?", staff, cols, Verdict::kFailed},
        // every row must hold the value a bare column names
        {"If GRADE = 12?", staff, cols, Verdict::kFailed},
        {"If EMPNO1 = 'E1'?", staff, cols, Verdict::kUnknownColumn},
        {"If count = 5?", Rows({{Int(5)}}), {"COUNT(*)"}, Verdict::kPassed},
        {"If count = 5?", Rows({{Int(4)}}), {"COUNT(*)"}, Verdict::kFailed},
        {"If count = 2 or 3 (depending)?", Rows({{Int(3)}}), {"COUNT(*)"}, Verdict::kPassed},
        {"If COUNT(DISTINCT T1.COL4) = 3?",
         Rows({{Real(1), Int(3)}}),
         {"AVG(T1.COL4)", "COUNT(DISTINCTT1.COL4)"},
         Verdict::kPassed},
        {"If SUM(HOURS)+10 = 150?", Rows({{Real(150)}}), {"SUM(HOURS)+10"}, Verdict::kPassed},
        {"If 1 row is inserted?", Changed(1), {}, Verdict::kPassed},
        {"If 2 rows are updated?", Changed(1), {}, Verdict::kFailed},
        {"If SQLCODE = 100 or no data, 0 rows deleted?", Changed(0), {}, Verdict::kPassed},
        {"If 0 rows selected, SQLCODE = 100, end of data?", Rows({}), {"A"}, Verdict::kPassed},
        {"If ERROR, unique constraint, 0 rows inserted?", Refused(), {}, Verdict::kPassed},
        {"If ERROR, unique constraint, 0 rows inserted?", Changed(0), {}, Verdict::kFailed},
        {"If 1 row is inserted?", Refused(), {}, Verdict::kFailed},
        {"If HOURS is NULL?", Rows({{Null()}}), {"HOURS"}, Verdict::kPassed},
        {"If HOURS is NULL?", Rows({{Int(0)}}), {"HOURS"}, Verdict::kFailed},
        {"If FLOATTEST = 12.345678 OR is between 12.345673 and 12.345683 ?",
         Rows({{Real(12.34567642)}}),
         {"FLOATTEST"},
         Verdict::kPassed},
        {"If FLOATTEST = 12.345678 OR is between 12.345673 and 12.345683 ?",
         Rows({{Real(12.3457)}}),
         {"FLOATTEST"},
         Verdict::kFailed},
        {"If Answer is 8999997 (plus or minus 0.5)?",
         Rows({{Real(8999997.25)}}),
         {"X"},
         Verdict::kPassed},
        {"If AVG(HOURS) is 30 to 31?", Rows({{Int(32)}}), {"AVG(HOURS)"}, Verdict::kFailed},
        {"If EMPNUM is either 'E1' or 'E4'?", Rows({{Text("E4")}}), {"EMPNUM"}, Verdict::kPassed},
        {"If T1 = 'z         '?", Rows({{Text("z")}}), {"T1"}, Verdict::kPassed},
        {"If STR = 'it''s'?", Rows({{Text("it's")}}), {"STR"}, Verdict::kPassed},
        {"If values are 'P1', 'BUDGET IN GRAMS IS ', 50000?",
         Rows({{Text("P1"), Text("BUDGET IN GRAMS IS"), Real(50000)}}),
         {"PNUM", "'B'", "B*5"},
         Verdict::kPassed},
        {"If 3 rows are selected in order with values: ( 10, 50)? (100, -200)? (0, 1)?",
         Rows({{Int(10), Int(50)}, {Int(100), Int(-200)}, {Int(0), Int(1)}}),
         {"A", "B"},
         Verdict::kPassed},
        {"If 3 rows are selected in order with values: ( 10, 50)? (100, 200)? (0, 1)?",
         Rows({{Int(10), Int(50)}, {Int(100), Int(-200)}, {Int(0), Int(1)}}),
         {"A", "B"},
         Verdict::kFailed},
        {"If in first row: CITY = 'Vienna' AND count = 2? AND in second row: CITY = 'Deale' "
         "AND count = 3?",
         Rows({{Text("Vienna"), Int(2)}, {Text("Deale"), Int(3)}}),
         {"CITY", "COUNT(*)"},
         Verdict::kPassed},
        {"If 1 row with values 'E2' and 10?",
         Rows({{Text("E2"), Int(10)}}),
         {"EMPNUM", "10"},
         Verdict::kPassed},
        {"If 3 rows are selected and first column is value 'E2'?", staff, cols, Verdict::kFailed},
        {"If 3 rows are selected with second value always = 'x'? and EMPNUMs are 'E1', 'E2', "
         "'E3'?",
         Rows({{Text("E1"), Text("x")}, {Text("E2"), Text("x")}, {Text("E3"), Text("x")}}),
         {"EMPNUM", "'x'"},
         Verdict::kPassed},
        // a table: the names, then a line a row
        {"If 2 rows are selected in the following order? 'ZZ' STAFF.EMPNUM AVG(HOURS)? ZZ E5 "
         "30 to 31? ZZ E6 -99?",
         Rows({{Text("ZZ"), Text("E5"), Real(30.5)}, {Text("ZZ"), Text("E6"), Int(-99)}}),
         {"'ZZ'", "EMPNUM", "AVG(HOURS)"},
         Verdict::kPassed},
        {"If 2 rows are selected in the following order? 'ZZ' STAFF.EMPNUM AVG(HOURS)? ZZ E5 "
         "30 to 31? ZZ E6 -99?",
         Rows({{Text("ZZ"), Text("E6"), Int(-99)}, {Text("ZZ"), Text("E5"), Real(30.5)}}),
         {"'ZZ'", "EMPNUM", "AVG(HOURS)"},
         Verdict::kFailed},
        {"If 3 rows are selected with ROW #2 as follows? EMPNUM GRADE? E2 10?", staff, cols,
         Verdict::kFailed},  // three columns, not two
        {"If 3 rows are selected with ROW #2 as follows? EMPNUM EMPNAME GRADE? E2 Betty 10?", staff,
         cols, Verdict::kPassed},
        // rows the result holds, each once
        {"Including the following two rows? GRADE = 13 and EMPNUM = 'E3'? GRADE = 12?", staff, cols,
         Verdict::kPassed},
        {"Including the following two rows? GRADE = 12? GRADE = 12?", staff, cols,
         Verdict::kFailed},
        {"If 3 rows selected with values (in any order):? EMPNUM = 'E2', GRADE = 10? EMPNUM = "
         "'E1', GRADE = 12?",
         staff, cols, Verdict::kPassed},
    };
    for (const JudgeCase& c : cases) {
        const std::optional<PassCheck> check = ReadPass(c.pass);
        // ReadPass gives an empty optional for a text it cannot read, and *check on that would be
        // undefined. The assertion therefore ends the whole test at the first unread text, and the
        // cases after it are not judged.
        ASSERT_TRUE(check) << c.pass;
        const PassVerdict verdict = JudgePass(*check, c.outcome, c.columns);
        // The kind is compared rather than a plain yes or no, because a column name the result
        // does not have (EMPNO1) has its own verdict, apart from a wrong value. The reason is
        // printed to show which part of the text did not hold.
        EXPECT_EQ(verdict.kind, c.want) << c.pass << ": " << verdict.why;
    }
}

// A text that is not fully understood must give no check at all, since a half-read one could pass
// or fail wrongly. Among them are a condition without a value, a row list that is never closed,
// and ROW #0: rows are counted from 1, as ROW #3 of the three staff rows shows. In a run such
// texts are counted as not interpreted.
TEST(NistPass, LeavesOtherPhrasingsUnread) {
    for (const char* pass :
         {"", "?", "If", "GRADE 10 precedes GRADE 12?",
          "If 5 rows are selected with NULLs together ?", "Including the following four rows?",
          "If EMPNUM pairs are 'E1'/'E4' and 'E2'/'E3'?", "If count = ?", "If FOR ROW #0, A = 1?",
          "If first row is (1, ?"}) {
        EXPECT_FALSE(ReadPass(pass)) << pass;
    }
}

TEST(NistFile, ReadsStatementsTestsAndPassComments) {
    const NistFile file = ReadNistFile(
        "-- MODULE DML999\n"
        "-- AUTHORIZATION HU\n"
        "   SELECT USER FROM HU.ECCO;\n"
        "-- TEST:0001 first!\n"
        "   INSERT INTO T VALUES ('a;b', 'c--d'); SELECT\n"
        "      COUNT(*) FROM T; -- a remark\n"
        "-- PASS:0001 If count = 1\n"
        "-- PASS:0001 OR  is between 1 and 2 ?\n"
        "-- PASS:0001 If 1 row selected?\n"
        "   INSERT INTO T VALUES ('it''s\n"
        "multi; line');\r\n"
        "-- END TEST >>> 0001 <<< END TEST\n"
        "-- TEST:0002 second!\n"
        "   DELETE FROM T\n");
    EXPECT_EQ(file.authorization, "HU");
    // Statements before the first TEST comment belong to no test and are kept apart in the
    // preamble.
    ASSERT_EQ(file.preamble.size(), 1u);
    EXPECT_EQ(file.preamble[0].sql, "SELECT USER FROM HU.ECCO");
    ASSERT_EQ(file.tests.size(), 2u);
    EXPECT_EQ(file.tests[0].number, "0001");
    const auto& s = file.tests[0].statements;
    ASSERT_EQ(s.size(), 3u);
    // A semicolon or a double hyphen inside quotes is part of the text: it neither ends the
    // statement nor starts a remark.
    EXPECT_EQ(s[0].sql, "INSERT INTO T VALUES ('a;b', 'c--d')");
    // PASS comments belong to the statement that ended last before them. The SELECT ends after
    // this INSERT, so both checks go to the SELECT and the INSERT has none.
    EXPECT_TRUE(s[0].passes.empty());
    EXPECT_EQ(s[1].line, 5);
    ASSERT_EQ(s[1].passes.size(), 2u);
    EXPECT_EQ(s[1].passes[0].line, 7);
    // The first PASS comment has no "?" at its end, so the next one continues it: two comment
    // lines, one check, joined by a single blank. The blanks inside a line stay as written, hence
    // the two after OR. The third comment starts a new check because the second ended in "?".
    EXPECT_EQ(s[1].passes[0].lines, 2);
    EXPECT_EQ(s[1].passes[0].text, "If count = 1 OR  is between 1 and 2 ?");
    EXPECT_EQ(s[1].passes[1].text, "If 1 row selected?");
    // The line break inside the quotes is kept and the doubled quote stays doubled, so the
    // statement can still be parsed as SQL.
    EXPECT_EQ(s[2].sql, "INSERT INTO T VALUES ('it''s\nmulti; line')");
    ASSERT_EQ(file.tests[1].statements.size(), 1u);  // no ";" at the end of the file
    EXPECT_EQ(file.tests[1].statements[0].sql, "DELETE FROM T");
    // The TEST comment is on the second line here, so the recognition cannot rest on the first
    // line alone. A script in the "statement ok" format must not be taken for a module.
    EXPECT_TRUE(IsNistText("\n-- TEST:0001 x\n"));
    EXPECT_FALSE(IsNistText("statement ok\nSELECT 1\n"));
}

// The elements of a schema file have no semicolons between them, so a new one starts where CREATE
// or GRANT does. The text holds two schemas to show that CREATE SCHEMA itself is not an element,
// with or without a schema name before AUTHORIZATION.
TEST(NistFile, SplitsSchemaFilesAtTheirElements) {
    std::string authorization;
    const std::vector<std::string> elements = SchemaElements(
        "-- remark\n CREATE SCHEMA AUTHORIZATION HU\n CREATE TABLE A (X INT)\n"
        " CREATE VIEW V AS SELECT X FROM A GRANT SELECT ON A TO PUBLIC\n"
        " CREATE SCHEMA OTHER AUTHORIZATION FLATER CREATE TABLE B (Y CHAR(2));",
        authorization);
    // The second AUTHORIZATION replaces the first, HU, while the elements of both schemas go into
    // one list in file order.
    EXPECT_EQ(authorization, "FLATER");
    // Elements come back as tokens joined by single blanks, which is why the brackets stand apart.
    // The remark and the final semicolon are gone.
    EXPECT_EQ(elements, (std::vector<std::string>{
                            "CREATE TABLE A ( X INT )", "CREATE VIEW V AS SELECT X FROM A",
                            "GRANT SELECT ON A TO PUBLIC", "CREATE TABLE B ( Y CHAR ( 2 ) )"}));
}

// The schemas of the suite share one catalog without qualifiers, so a qualified name either loses
// its qualifier or, where two schemas use the same table name, gets a name of its own.
TEST(NistTranslate, WritesStatementsInTheDialect) {
    NistNames names;
    // HU.STAFF becomes STAFF because HU is listed here. A longer name such as HU.STAFF.EMPNUM
    // loses only its first part.
    names.qualifiers = {"HU", "CUGINI"};
    // A rename goes before the plain dropping of the qualifier: CUGINI.AA becomes CUGINI_AA, while
    // HU.AA becomes AA. Without it both would mean the same table.
    names.renamed["CUGINI.AA"] = "CUGINI_AA";
    names.authorization = "HU";
    struct Case {
        const char* sql;
        NistSql::Action action;
        const char* want;
        const char* target;
    };
    // Types are written out in full: DECIMAL(4) gets the scale 0, a bare NUMERIC becomes
    // NUMERIC(15,0), CHARACTER becomes CHAR(1), and FLOAT is chosen by its precision, 10 giving
    // REAL and 32 giving DOUBLE. DEFAULT, CHECK and REFERENCES clauses are dropped while NOT NULL
    // and UNIQUE stay. A clause dropped from the element list takes its comma with it, or the
    // statement would not parse.
    const std::vector<Case> cases = {
        {"SELECT HU.STAFF.EMPNUM FROM HU.STAFF WHERE GRADE = SOME (SELECT X FROM CUGINI.AA)",
         NistSql::Action::kRun,
         "SELECT STAFF . EMPNUM FROM STAFF WHERE GRADE = ANY ( SELECT X FROM CUGINI_AA )", ""},
        {"INSERT INTO HU.AA VALUES (1)", NistSql::Action::kRun, "INSERT INTO AA VALUES ( 1 )",
         "AA"},
        {"UPDATE CUGINI.AA SET X = 1", NistSql::Action::kRun, "UPDATE CUGINI_AA SET X = 1",
         "CUGINI_AA"},
        {"CREATE TABLE T (A DEC(13,6), B DECIMAL(4), C NUMERIC, D CHARACTER, E CHAR(5), F INT, "
         "G FLOAT(32), H FLOAT(10), I FLOAT, J DOUBLE PRECISION, K INT DEFAULT -1 NOT NULL, "
         "L CHAR(2) CHECK (L <> 'x'), M INT REFERENCES P (Q), UNIQUE (A, B), CHECK (F > 0))",
         NistSql::Action::kRun,
         "CREATE TABLE T ( A DECIMAL ( 13 , 6 ) , B DECIMAL ( 4 , 0 ) , C NUMERIC ( 15 , 0 ) , "
         "D CHAR ( 1 ) , E CHAR ( 5 ) , F INTEGER , G DOUBLE , H REAL , I FLOAT , "
         "J DOUBLE PRECISION , K INTEGER NOT NULL , L CHAR ( 2 ) , M INTEGER , UNIQUE ( A , B ) )",
         "T"},
        {"CREATE TABLE W (E CHAR(3) REFERENCES SUN.STAFF_P(EMPNUM), P CHAR(3), "
         "FOREIGN KEY (P) REFERENCES SUN.PROJ_P(PNUM))",
         NistSql::Action::kRun, "CREATE TABLE W ( E CHAR ( 3 ) , P CHAR ( 3 ) )", "W"},
        {"COMMIT WORK", NistSql::Action::kSkip, "", ""},
        {"ROLLBACK WORK", NistSql::Action::kSkip, "", ""},
        {"GRANT SELECT ON T TO PUBLIC", NistSql::Action::kSkip, "", ""},
        {"CREATE VIEW HU.V AS SELECT * FROM T", NistSql::Action::kView, "", "V"},
    };
    // The action says what the caller has to do with the statement. Only kRun comes with SQL text;
    // kSkip and kView leave it empty. The target is the table written or created, or the view's
    // name, and is empty for a plain SELECT.
    for (const Case& c : cases) {
        const NistSql sql = TranslateNist(c.sql, names);
        EXPECT_EQ(sql.action, c.action) << c.sql;
        EXPECT_EQ(sql.sql, c.want) << c.sql;
        EXPECT_EQ(sql.target, c.target) << c.sql;
    }
}

// JudgePass finds columns by these names, so they must be spelled the way a PASS comment names
// them, without blanks and with stars expanded.
TEST(NistTranslate, NamesResultColumnsAsTheSelectListWritesThem) {
    // The column lists are needed only to expand a star. T, E, F and G in the UNION case are not
    // in the map, and the names still come out.
    const std::map<std::string, std::vector<std::string>, std::less<>> tables = {
        {"STAFF", {"EMPNUM", "GRADE"}}, {"WORKS", {"EMPNUM", "HOURS"}}};
    const auto names = [&](const char* sql) { return ResultColumnNames(Tokenize(sql), tables); };
    using V = std::vector<std::string>;
    // A bare star takes the tables in FROM order, so EMPNUM appears twice. W is looked up as the
    // table WORKS, whose name it stands for.
    EXPECT_EQ(names("SELECT * FROM STAFF, WORKS W"), (V{"EMPNUM", "GRADE", "EMPNUM", "HOURS"}));
    EXPECT_EQ(names("SELECT W.*, COUNT(*) FROM STAFF, WORKS W GROUP BY 1"),
              (V{"EMPNUM", "HOURS", "COUNT(*)"}));
    // DISTINCT belongs to the whole select list and is left out, while ALL inside SUM is part of
    // the expression and stays.
    EXPECT_EQ(names("SELECT DISTINCT S.GRADE * 10, SUM(ALL X) FROM STAFF S"),
              (V{"S.GRADE*10", "SUM(ALLX)"}));
    // Only the outermost first SELECT names the result: neither the list inside IN nor the second
    // half of the UNION adds a column.
    EXPECT_EQ(names("SELECT A FROM T WHERE B IN (SELECT C, D FROM E) UNION SELECT F FROM G"),
              (V{"A"}));
    EXPECT_TRUE(names("DELETE FROM STAFF").empty());
}

// A small suite laid out as the published one: sql/ with the run list and
// the data-load module, schema/ with its run list and schemas.
class NistSuite : public ::testing::Test {
  protected:
    // Runs before each test. The directories have to exist before the first Write, because opening
    // a file does not create them.
    void SetUp() override {
        std::filesystem::create_directories(dir_.File("sql"));
        std::filesystem::create_directories(dir_.File("schema"));
        // The list names s9.std and s1.pv1, but neither is written here. Runs of HU modules must
        // pass over both without a failure: the first is remarked as a feature beyond the entry
        // level, the second stands in the section of schema errors.
        Write("schema/runsch.all",
              "NOTE     #1  Schema Warning\nNOTE     #2  Schema Error\n"
              "NOTE     #1\nRUNSCH   s1.std    HU\nRUNSCH   s2.std    CUGINI\n"
              "RUNSCH   s9.std    SUN      - Integrity Enhancement Feature\n"
              "NOTE     #2\nRUNSCH   s1.pv1    HU\n");
        // Both schemas declare a table AA, here with column X and in s2.std with column Y, so
        // every run has to keep the two apart. The view BIG is there for the check that counts a
        // query on a view.
        Write("schema/s1.std",
              "CREATE SCHEMA AUTHORIZATION HU\n"
              "CREATE TABLE STAFF (EMPNUM CHAR(3) NOT NULL UNIQUE, GRADE DECIMAL(4))\n"
              "CREATE TABLE AA (X INT)\n"
              "CREATE VIEW BIG AS SELECT * FROM STAFF WHERE GRADE > 12\n");
        Write("schema/s2.std", "CREATE SCHEMA AUTHORIZATION CUGINI\nCREATE TABLE AA (Y INT)\n");
        // Only the programs under the Dataload note are loads. The module m, listed under the next
        // note, is the one under test.
        Write("sql/runsql.all",
              "NOTE     ------------- Dataload Programs  -------------\n"
              "RUNSQL   load1   HU\nRUNSQL   load2   CUGINI\n"
              "NOTE     ------------- Entry Syntax Flags -------------\nRUNSQL   m   HU\n");
        // The check in this load is not added to a run's counts: a module with one good check
        // reports one passed.
        Write("sql/load1.sql",
              "-- MODULE LOAD1\n-- AUTHORIZATION HU\nDELETE FROM STAFF;\n"
              "INSERT INTO STAFF VALUES ('E1', 12);\nINSERT INTO STAFF VALUES ('E2', 13);\n"
              "COMMIT WORK;\nSELECT COUNT(*) FROM STAFF;\n-- PASS:Setup If count = 2?\n");
        // The row goes into CUGINI's AA because of the AUTHORIZATION line. The module ends without
        // COMMIT WORK, and yet its row must be there for the tests that follow.
        Write("sql/load2.sql",
              "-- MODULE LOAD2\n-- AUTHORIZATION CUGINI\nINSERT INTO AA VALUES (7);\n");
    }

    // Replaces a file of the same name, which is how single tests change the suite made by SetUp.
    // The temporary stream is closed at the end of the statement, so the text is on disk before a
    // run starts.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_.File(name), std::ios::binary) << text;
    }

    // The default options do not say where the suite is, so the module's path is what leads to
    // schema/ and to the other modules in sql/. The report is replaced on each call, not added to.
    SltCounts Run(const std::string& module, std::string& report) {
        const std::string path = dir_.File("sql/m.sql");
        Write("sql/m.sql", module);
        std::ostringstream out;
        const SltCounts counts = RunNistText(path, module, SltOptions(), out);
        report = out.str();
        return counts;
    }

    os::ScopedTempDirectory dir_{"nist"};
};

TEST_F(NistSuite, RunsEachBlockOnTheCommittedData) {
    // Test 0001 deletes E1 and does not commit, so 0002 must find both loaded rows again. 0002
    // inserts E3 and commits, so 0003 counts three. The AA of HU is empty while CUGINI.AA holds 7,
    // which shows that the two tables were not merged.
    const std::string module =
        "-- MODULE M\n-- AUTHORIZATION HU\n"
        "-- TEST:0001 change without commit\n"
        "DELETE FROM HU.STAFF WHERE EMPNUM = 'E1';\n-- PASS:0001 If 1 row is deleted?\n"
        "SELECT COUNT(*) FROM STAFF;\n-- PASS:0001 If count = 1?\n"
        "ROLLBACK WORK;\n"
        "-- TEST:0002 the data as loaded again\n"
        "SELECT EMPNUM, GRADE FROM STAFF ORDER BY EMPNUM;\n"
        "-- PASS:0002 If 2 rows selected and first EMPNUM = 'E1'?\n"
        "INSERT INTO STAFF VALUES ('E3', 14);\n-- PASS:0002 If 1 row is inserted?\n"
        "COMMIT WORK;\n"
        "-- TEST:0003 committed rows stay\n"
        "SELECT COUNT(*) FROM STAFF;\n-- PASS:0003 If count = 3?\n"
        "SELECT X FROM AA;\n-- PASS:0003 If 0 rows selected?\n"
        "SELECT Y FROM CUGINI.AA;\n-- PASS:0003 If Y = 7?\n"
        "-- TEST:0004 failures, views and phrasings not read\n"
        "SELECT COUNT(*) FROM STAFF;\n-- PASS:0004 If count = 9?\n"
        "SELECT * FROM BIG;\n-- PASS:0004 If 1 row selected?\n"
        "SELECT GRADE FROM STAFF;\n-- PASS:0004 GRADE 12 precedes GRADE 13?\n"
        "-- PASS:0004 If 3 rows selected with GRADEs 12, 13, 14?\n";
    std::string report;
    const SltCounts counts = Run(module, report);
    // Two checks pass in 0001, two in 0002, three in 0003 and the last one in 0004. The statement
    // with two PASS comments gets one count for each: the first is not interpreted, the second
    // passes.
    EXPECT_EQ(counts.passed, 8) << report;
    EXPECT_EQ(counts.failed, 1) << report;
    EXPECT_EQ(counts.not_in_dialect, 1) << report;
    EXPECT_EQ(counts.reasons.at("views"), 1) << report;
    EXPECT_EQ(counts.not_interpreted, 1) << report;
    EXPECT_THAT(report, HasSubstr("m.sql:24: test 0004 check 1: COUNT is 3, not 9"));
    EXPECT_THAT(report, HasSubstr("m.sql:28: not interpreted: GRADE 12 precedes"));
}

// A schema of a feature beyond the entry level is left out of the entry
// modules' catalogs, but a module of its own authorization (a data-load
// module run on its own) runs on it.
TEST_F(NistSuite, AModuleOfASchemaBeyondTheEntryLevelRunsOnItsOwnSchema) {
    // The run list of SetUp already assigns s9.std to SUN; only now does the file exist.
    Write("schema/s9.std", "CREATE SCHEMA AUTHORIZATION SUN\nCREATE TABLE EMP (E INT)\n");
    const struct {
        const char* authorization;
        long passed;
        long failed;
    } cases[] = {{"SUN", 2, 0}, {"HU", 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.authorization);
        std::string report;
        const SltCounts counts =
            Run(std::string("-- MODULE M\n-- AUTHORIZATION ") + c.authorization +
                    "\nINSERT INTO EMP VALUES (1);\n-- PASS:Setup If 1 row is inserted?\n"
                    "SELECT COUNT(*) FROM EMP;\n-- PASS:Setup If count = 1?\n",
                report);
        EXPECT_EQ(counts.passed, c.passed) << report;
        EXPECT_EQ(counts.failed, c.failed) << report;
    }
}

TEST_F(NistSuite, ReportsASchemaThatDoesNotLoad) {
    // BOGUS is no type, so the table cannot be created. The module itself has no statement and no
    // check, so a failure can only come from loading the schema.
    Write("schema/s1.std", "CREATE SCHEMA AUTHORIZATION HU\nCREATE TABLE STAFF (A BOGUS)\n");
    std::string report;
    const SltCounts counts = Run("-- MODULE M\n-- AUTHORIZATION HU\n", report);
    EXPECT_GE(counts.failed, 1);
    EXPECT_THAT(report, HasSubstr("s1.std"));
    std::filesystem::remove(dir_.File("schema/runsch.all"));
    // A suite without its schema run list counts as one failure with a message, so such a run
    // cannot end looking like a success.
    EXPECT_EQ(Run("-- MODULE M\n", report).failed, 1);
    EXPECT_THAT(report, HasSubstr("no schema run list"));
}

TEST_F(NistSuite, CountsIntendedDifferencesOnlyWhenTheDialectGivesWhatTheListSays) {
    // Test 0269 checks 1 and 2 are listed as symmetric BETWEEN: count = 6, count = 1.
    const std::string head =
        "-- MODULE M\n-- AUTHORIZATION HU\n-- TEST:0269 BETWEEN!\n"
        "SELECT COUNT(*) FROM STAFF WHERE GRADE BETWEEN 13 AND 12;\n-- PASS:0269 If count = 0?\n";
    std::string report;
    // BETWEEN 13 AND 12 finds both loaded rows, as the dialect takes the bounds in either order.
    // That is a listed kind of difference, but the number must be the listed one too.
    SltCounts counts =
        Run(head + "SELECT COUNT(*) FROM STAFF;\n-- PASS:0269 If count = 0?\n", report);
    // The first gives 2, not the 6 of the published data: a failure; the second too.
    EXPECT_EQ(counts.failed, 2) << report;
    // Six rows with grades of 12 or 13 make the reversed BETWEEN give the 6 of the list, and the
    // query for E1 below gives its 1. Now both results differ from the PASS comments exactly as
    // listed.
    Write("sql/load1.sql",
          "-- MODULE LOAD1\n-- AUTHORIZATION HU\n"
          "INSERT INTO STAFF VALUES ('E1', 12);\nINSERT INTO STAFF VALUES ('E2', 13);\n"
          "INSERT INTO STAFF VALUES ('E3', 12);\nINSERT INTO STAFF VALUES ('E4', 13);\n"
          "INSERT INTO STAFF VALUES ('E5', 12);\nINSERT INTO STAFF VALUES ('E6', 13);\n");
    counts = Run(head +
                     "SELECT COUNT(*) FROM STAFF WHERE EMPNUM = 'E1';\n"
                     "-- PASS:0269 If count = 0?\n",
                 report);
    EXPECT_EQ(counts.failed, 0) << report;
    EXPECT_EQ(counts.not_in_dialect, 2) << report;
    EXPECT_EQ(counts.reasons.at("symmetric BETWEEN"), 2);
}

TEST_F(NistSuite, TheCommandLineTakesModules) {
    const std::string path = dir_.File("sql/m.sql");
    // SltMain reads the file itself, so the module is only written here, not passed on as text.
    Write("sql/m.sql",
          "-- MODULE M\n-- AUTHORIZATION HU\n-- TEST:0001 x\n"
          "SELECT COUNT(*) FROM STAFF;\n-- PASS:0001 If count = 2?\n"
          "-- PASS:0001 If the moon is blue?\n");
    std::ostringstream out;
    std::ostringstream err;
    // A check that is not interpreted does not change the exit code: only one of the two checks
    // here was judged, and the result is still 0.
    EXPECT_EQ(SltMain({path}, out, err), 0) << out.str() << err.str();
    EXPECT_THAT(out.str(), HasSubstr("m.sql: 1 passed, 0 failed, 0 not in dialect; "
                                     "1 not interpreted\n"));
    // The counts line comes last and in the same form as for scripts, with the number of checks
    // not interpreted on a line before it.
    EXPECT_TRUE(
        out.str().ends_with("not interpreted: 1\nslt: 1 passed, 0 failed, "
                            "0 not in dialect\n"))
        << out.str();
}

}  // namespace
}  // namespace ks::slt
