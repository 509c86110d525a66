// The generated embedded-SQL program run for real: its sample sections
// performed between its CONNECT and DISCONNECT by a procedure the test
// adds, translated by the embedded-SQL tests' translator, compiled with
// GnuCOBOL against esqlrun32 and run on the source database. Every
// SQLCODE and fetched value is checked, then every row with pyodbc.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generator/cobol/esqlprogram.h"
#include "generator/cobol/worktables/catalogreaders.h"
#include "generator/cobol/worktables/worktables.h"
#include "tests/cobolgen/program_run.h"
#include "tests/cobolgen/source_fixture.h"
#include "tests/esql/translate/esql_translator.h"
#include "tests/support/scratch_files.h"

namespace {

using namespace ks::cobolgen;
using namespace ks::test::cobolgen;
using ks::test::WriteFileBytes;

// Items of the test's own, to show values.
constexpr const char* kEsqlStorage = R"cobol(       01 SHOWN-CREDIT PIC -9(7).99.
       01 SHOWN-NOTE PIC X(30).
       01 SHOWN-QTY PIC X(6).
       01 SHOWN-NUMBER REDEFINES SHOWN-QTY PIC -(5)9.
)cobol";

// Performed between CONNECT and DISCONNECT: each sample section of both
// tables, with NULL through the indicators both ways, a key written twice,
// and changes that find no row.
constexpr const char* kEsqlSteps = R"cobol(
       TEST-STEPS SECTION.
           DISPLAY "CONNECT " SQLCODE
           MOVE -999999999 TO CUST-NO
           MOVE "First" TO NAME
           MOVE "AA" TO REGION
           MOVE "0001-01-01" TO CREATED
           MOVE "1970-01-01 00:00:00" TO CHANGED-FIELD
           MOVE -@HIGH@ TO CREDIT
           MOVE "not sent" TO NOTE
           MOVE -1 TO NOTE-IND
           PERFORM INSERT-QG-CUST
           DISPLAY "INSERT NULL " SQLCODE
           INITIALIZE CUST-NO NAME REGION CREATED CHANGED-FIELD CREDIT
           MOVE "left" TO NOTE
           MOVE 0 TO NOTE-IND
           PERFORM SELECT-QG-CUST
           DISPLAY "SELECT " SQLCODE
           PERFORM SHOW-QG-CUST
           MOVE 999999999 TO CUST-NO
           MOVE "Last 'quoted' ""name""" TO NAME
           MOVE "ZZ" TO REGION
           MOVE "9999-12-31" TO CREATED
           MOVE "2024-02-29 23:59:59" TO CHANGED-FIELD
           MOVE @HIGH@ TO CREDIT
           MOVE "a note" TO NOTE
           MOVE 0 TO NOTE-IND
           PERFORM INSERT-QG-CUST
           DISPLAY "INSERT " SQLCODE
           PERFORM INSERT-QG-CUST
           IF SQLCODE < 0
               DISPLAY "INSERT AGAIN FAILS"
           END-IF
           MOVE "Rewritten" TO NAME
           MOVE -1 TO NOTE-IND
           PERFORM UPDATE-QG-CUST
           DISPLAY "UPDATE " SQLCODE " " SQLERRD(3)
           MOVE 12345 TO CUST-NO
           PERFORM UPDATE-QG-CUST
           DISPLAY "UPDATE MISSING " SQLCODE " " SQLERRD(3)
           PERFORM CURSOR-QG-CUST
           DISPLAY "CURSOR " SQLCODE
           MOVE -999999999 TO CUST-NO
           PERFORM DELETE-QG-CUST
           DISPLAY "DELETE " SQLCODE " " SQLERRD(3)
           PERFORM DELETE-QG-CUST
           DISPLAY "DELETE AGAIN " SQLCODE " " SQLERRD(3)
           MOVE 7 TO CUST-NO-2
           MOVE 1 TO ORDER-NO
           MOVE "bolt" TO ITEM
           MOVE -1 TO QTY-IND
           PERFORM INSERT-QG-ORDERS
           DISPLAY "INSERT ORDER " SQLCODE
           MOVE 2147483647 TO ORDER-NO
           MOVE "nut" TO ITEM
           MOVE 32767 TO QTY
           MOVE 0 TO QTY-IND
           PERFORM INSERT-QG-ORDERS
           DISPLAY "INSERT ORDER " SQLCODE
           MOVE -32768 TO QTY
           PERFORM UPDATE-QG-ORDERS
           DISPLAY "UPDATE ORDER " SQLCODE " " SQLERRD(3)
           MOVE 1 TO ORDER-NO
           MOVE "bolt" TO ITEM
           PERFORM DELETE-QG-ORDERS
           DISPLAY "DELETE ORDER " SQLCODE " " SQLERRD(3)
           MOVE 3 TO ORDER-NO
           MOVE "washer" TO ITEM
           MOVE -1 TO QTY-IND
           PERFORM INSERT-QG-ORDERS
           PERFORM CURSOR-QG-ORDERS
           DISPLAY "CURSOR " SQLCODE
           .

       SHOW-QG-CUST SECTION.
           PERFORM SHOW-FAILURE
           IF SQLCODE = 0
               MOVE CREDIT TO SHOWN-CREDIT
               MOVE NOTE TO SHOWN-NOTE
               IF NOTE-IND < 0
                   MOVE "(null)" TO SHOWN-NOTE
               END-IF
               DISPLAY "ROW " CUST-NO " " NAME "|" REGION "|" CREATED
                       "|" CHANGED-FIELD "|" SHOWN-CREDIT "|" SHOWN-NOTE
           END-IF
           .

       SHOW-QG-ORDERS SECTION.
           PERFORM SHOW-FAILURE
           IF SQLCODE = 0
               MOVE QTY TO SHOWN-NUMBER
               IF QTY-IND < 0
                   MOVE "(null)" TO SHOWN-QTY
               END-IF
               DISPLAY "ORDER " CUST-NO-2 " " ORDER-NO " " ITEM " "
                       SHOWN-QTY
           END-IF
           .

       SHOW-FAILURE SECTION.
           IF SQLCODE = 100
               DISPLAY "FETCH END"
           END-IF
           IF SQLCODE NOT = 0 AND SQLCODE NOT = 100
               DISPLAY "FETCH " SQLCODE " " SQLSTATE " "
                       SQLERRMC(1:SQLERRML)
           END-IF
           .
)cobol";

// The generated program made a runnable one: the headers it leaves out,
// the test's items, its steps performed before DISCONNECT and each row a
// sample cursor fetches shown.
std::string WrapEsqlProgram(const std::string& fragment, const std::string& steps) {
    // Copies the fragment line by line and inserts text at fixed landmarks. Each landmark is
    // compared with its exact indentation, so a line the generator lays out otherwise passes
    // through and its insertion is left out, without any error from here.
    std::string text;
    // The table part of the CURSOR section being copied, such as QG-CUST, and empty while the copy
    // is outside such a section.
    std::string cursor_table;
    for (const std::string& line : Split(fragment, '\n')) {
        if (line == "       WORKING-STORAGE SECTION.") {
            text += "       IDENTIFICATION DIVISION.\n       PROGRAM-ID. QGESQLRUN.\n"
                    "       DATA DIVISION.\n";
        }
        // The PERFORM goes in before the DISCONNECT line itself is copied, so the steps run while
        // the connection is still open.
        if (line == "           EXEC SQL DISCONNECT ONE END-EXEC") {
            text += "           PERFORM TEST-STEPS\n";
        }
        // Placed between DISCONNECT and STOP RUN, so the SQLCODE shown is the one DISCONNECT left,
        // and the line is the last of the program's output.
        if (line == "           STOP RUN.") {
            text += "           DISPLAY \"DISCONNECT \" SQLCODE\n";
        }
        text += line + "\n";
        // Here the line is copied first and the items follow it, which keeps them in working
        // storage next to the communication area.
        if (line == "       EXEC SQL INCLUDE SQLCA END-EXEC.") {
            text += kEsqlStorage;
        }
        // Every section header sets the name anew, so any section that is not a cursor's clears it
        // and its statements get no SHOW call.
        if (line.ends_with(" SECTION.")) {
            const bool cursor = line.starts_with("       CURSOR-");
            // The prefix with its seven spaces is 14 characters and " SECTION." is 9. A header of
            // 30 characters for CURSOR-QG-CUST leaves 30 - 14 - 9 = 7 characters from position 14,
            // which is QG-CUST.
            cursor_table = cursor ? line.substr(14, line.size() - 14 - 9) : "";
        }
        // Only an END-EXEC indented by 13 spaces counts, and only inside a cursor section. The
        // SHOW section is performed right after that statement, before another can change SQLCODE,
        // and so also sees the 100 that ends the rows.
        if (line == "             END-EXEC" && !cursor_table.empty()) {
            text += "               PERFORM SHOW-" + cursor_table + "\n";
        }
    }
    // The steps are whole sections appended after the generated ones and are reached through the
    // PERFORM lines inserted above.
    return text + steps;
}

using EsqlRunTest = SourceTest;

// Runs once for each source. It generates the program for both tables, wraps and translates it,
// compiles and runs it, then compares the printed lines and finally the stored rows. Each stage
// needs the result of the one before, so the stages use ASSERT and stop at the first failure.
TEST_P(EsqlRunTest, GeneratedSamplesRunThroughTheRunTime) {
    // A missing compiler fails the test and leaves it at once; it is not counted as a skip.
    if (!HaveCobc()) {
        GTEST_FAIL() << "GnuCOBOL (cobc) is not installed";
    }
    const std::string source = GetParam();
    const std::vector<ObjectRow> objects = AvailableObjects(source_, "qg%", "TABLE");
    // The steps and the expected rows are written for exactly QG-CUST and QG-ORDERS. A further
    // table matching the pattern would add a cursor section that performs a SHOW section the steps
    // do not have.
    ASSERT_EQ(objects.size(), 2u);
    for (const ObjectRow& row : objects) {
        InsertSelectedObject(queue_, work_, row);
    }
    ASSERT_EQ(LoadTargetTypes(queue_, nullptr), DBC_SUCCESS) << QueueText(queue_);
    GeneratorSettings settings = ProgramSettings("esql.cbl");
    settings.TargetCompiler = kMicroFocusCompiler;
    // The steps perform sections such as INSERT-QG-CUST, so the generated program has to contain
    // its SQL samples.
    settings.IncludeSqlStatements = 1;
    settings.IncludeDriverInfo = 0;
    // SQLite keeps NUMERIC(9,2) as a double: its largest value there is one
    // a double holds exactly.
    const bool floating = source == "sqlite";
    // Both values fill the seven digits before the point. The fraction .75 is three quarters,
    // which binary holds exactly, while .99 has no exact binary form.
    const std::string high = floating ? "9999999.75" : "9999999.99";
    // The marker stands in the steps twice, once behind a minus sign, so one value gives both the
    // lowest and the highest credit: -9999999.99 and 9999999.99.
    const std::string program =
        WrapEsqlProgram(EsqlProgramText(queue_, source_, settings, "\"", objects),
                        Replaced(kEsqlSteps, "@HIGH@", high));
    // Messages are collected in the queue, so an empty text means that generating the program
    // reported nothing.
    ASSERT_EQ(QueueText(queue_), "");

    const auto translation = ks::test::translate::TranslateEsql(program, "QGESQLRUN.sqb");
    // GoogleTest evaluates the streamed text only when the assertion fails, so front() is not
    // called on an empty list.
    ASSERT_TRUE(translation.errors.empty()) << translation.errors.front() << "\n" << program;
    // The generated source names only the data source. Its driver, server and login come from this
    // file, which the run finds through ODBCINI, so it must be written before the program starts.
    ASSERT_TRUE(WriteFileBytes(scratch_.File("odbc.ini"), DataSourceSection(connection_)));
    // With -fstatic-call the CALLs are bound by the linker to the run-time library instead of
    // being looked up by name at run time. The include path lets the compiler find the copybooks.
    const std::string executable =
        CompileProgram("esqlrun", translation.text,
                       "-fstatic-call -I'" + std::string(KS_ESQL_COPYBOOKS) + "' " +
                           LinkOptions(KS_ESQLRUN_LIBRARY));
    ASSERT_FALSE(executable.empty());
    const std::string output =
        RunProgram(executable, kRunPrefix + "ODBCINI='" + scratch_.File("odbc.ini") + "'");
    // The timestamp's host variable is as wide as the driver describes it:
    // 26 characters for PostgreSQL, 19 for MariaDB, 29 for SQLite.
    const std::string stamp(source == "postgresql" ? 7 : source == "sqlite" ? 10 : 0, ' ');
    // SELECT is performed after the host variables were cleared and NOTE-IND set to 0, so the key
    // and the "(null)" in its row come from the table. A positive credit has a space where the
    // minus would stand. SQLCODE 100 with a count of 0 marks a change that found no row. The
    // repeated insert prints a fixed text without its SQLCODE, so one list serves every source.
    const std::vector<std::string> expected = {
        "CONNECT +0000000000",
        "INSERT NULL +0000000000",
        "SELECT +0000000000",
        "ROW -0999999999 First               |AA|0001-01-01|1970-01-01 00:00:00" + stamp + "|-" +
            high + "|(null)                        ",
        "INSERT +0000000000",
        "INSERT AGAIN FAILS",
        "UPDATE +0000000000 +0000000001",
        "UPDATE MISSING +0000000100 +0000000000",
        "ROW -0999999999 First               |AA|0001-01-01|1970-01-01 00:00:00" + stamp + "|-" +
            high + "|(null)                        ",
        "ROW +0999999999 Rewritten           |ZZ|9999-12-31|2024-02-29 23:59:59" + stamp + "| " +
            high + "|(null)                        ",
        "FETCH END",
        "CURSOR +0000000000",
        "DELETE +0000000000 +0000000001",
        "DELETE AGAIN +0000000100 +0000000000",
        "INSERT ORDER +0000000000",
        "INSERT ORDER +0000000000",
        "UPDATE ORDER +0000000000 +0000000001",
        "DELETE ORDER +0000000000 +0000000001",
        "ORDER +0000000007 +0000000003 washer     (null)",
        "ORDER +0000000007 +2147483647 nut        -32768",
        "FETCH END",
        "CURSOR +0000000000",
        "DISCONNECT +0000000000",
    };
    // The orders' cursor reads without ORDER BY: its rows in any order.
    std::vector<std::string> lines = Split(output, '\n');
    // Matches only the rows SHOW-QG-ORDERS prints. Status lines such as "INSERT ORDER +0000000000"
    // contain the same words but start differently and keep their place.
    const auto order_row = [](const std::string& line) { return line.starts_with("ORDER +"); };
    const auto first = std::find_if(lines.begin(), lines.end(), order_row);
    // Sorts just the unbroken run of order rows, so the order of all other lines is still checked.
    // The numbers have a fixed width, so text order puts order 3 before 2147483647 as the expected
    // list does. Without any order row the range is empty and nothing moves.
    std::sort(first, std::find_if_not(first, lines.end(), order_row));
    EXPECT_EQ(lines, expected) << output << translation.text;

    // The lowest key is gone through DELETE and 12345 was never created by its UPDATE, so one row
    // is left. The note first stored as "a note" is NULL after the update and reads as "-".
    EXPECT_EQ(PyodbcRows(connection_,
                         "SELECT cust_no, name, region, created, changed, credit, note "
                         "FROM qg_cust ORDER BY cust_no",
                         scratch_.path()),
              "999999999|Rewritten|ZZ|9999-12-31|2024-02-29 23:59:59|" + high + "|-\n");
    // Order 1 was deleted, order 3 kept its NULL quantity, and the largest order number holds the
    // updated -32768 in place of 32767.
    EXPECT_EQ(PyodbcRows(connection_,
                         "SELECT cust_no, order_no, item, qty FROM qg_orders ORDER BY order_no",
                         scratch_.path()),
              "7|3|washer|-\n7|2147483647|nut|-32768\n");
}

// The colliding table's host variables: SQLCODE and INSERT-QG-CLASH are
// the program's own (the communication area's field, a sample section),
// N-IND is N's indicator; each later one gets "-2".
constexpr const char* kClashSteps = R"cobol(
       TEST-STEPS SECTION.
           DISPLAY "CONNECT " SQLCODE
           MOVE 1 TO K
           MOVE "Y" TO QG-CLASH-STATUS
           MOVE 42 TO SQLCODE-2
           MOVE "I" TO INSERT-QG-CLASH-2
           MOVE "S" TO STATUS-FIELD
           MOVE "NNNN" TO N
           MOVE "J" TO N-IND-2
           PERFORM INSERT-QG-CLASH
           DISPLAY "INSERT " SQLCODE
           INITIALIZE SQLCODE-2 INSERT-QG-CLASH-2 N-IND-2
           PERFORM SELECT-QG-CLASH
           DISPLAY "SELECT " SQLCODE " " SQLCODE-2 " "
                   INSERT-QG-CLASH-2 N-IND-2
           .
       SHOW-QG-CLASH SECTION.
           DISPLAY "ROW " K
           .
)cobol";

// Takes a table whose column names collide with names the program already uses through the same
// stages. Correct values in both directions show that each host variable is still tied to its own
// column.
TEST_P(EsqlRunTest, ColumnsNamedLikeTheProgramsOwnNames) {
    if (!HaveCobc()) {
        GTEST_FAIL() << "GnuCOBOL (cobc) is not installed";
    }
    // The statements build on one another, so they run in the given order and the first one that
    // fails ends the test.
    for (const std::string& sql : ClashTable()) {
        const ks::test::repostore::Outcome outcome = session_->Run(sql);
        ASSERT_TRUE(outcome.ok()) << sql << ": " << outcome.states;
    }
    const std::vector<ObjectRow> objects = AvailableObjects(source_, "qg_clash", "TABLE");
    ASSERT_EQ(objects.size(), 1u);
    ASSERT_EQ(LoadTargetTypes(queue_, nullptr), DBC_SUCCESS) << QueueText(queue_);
    GeneratorSettings settings = ProgramSettings("clash.cbl");
    settings.TargetCompiler = kMicroFocusCompiler;
    settings.IncludeSqlStatements = 1;
    settings.IncludeDriverInfo = 0;
    // The steps never perform the cursor sample, yet they need a SHOW-QG-CLASH section, because
    // the wrapper writes a PERFORM of it into the cursor section and the compiler has to resolve
    // that name.
    const std::string program =
        WrapEsqlProgram(EsqlProgramText(queue_, source_, settings, "\"", objects), kClashSteps);
    ASSERT_EQ(QueueText(queue_), "");
    const auto translation = ks::test::translate::TranslateEsql(program, "QGESQLRUN.sqb");
    ASSERT_TRUE(translation.errors.empty()) << translation.errors.front() << "\n" << program;
    ASSERT_TRUE(WriteFileBytes(scratch_.File("odbc.ini"), DataSourceSection(connection_)));
    // Compiling is part of the check: a data name declared twice is ambiguous wherever it is used
    // without a qualifier, and cobc rejects that.
    const std::string executable =
        CompileProgram("clash", translation.text,
                       "-fstatic-call -I'" + std::string(KS_ESQL_COPYBOOKS) + "' " +
                           LinkOptions(KS_ESQLRUN_LIBRARY));
    ASSERT_FALSE(executable.empty()) << program;
    EXPECT_EQ(RunProgram(executable, kRunPrefix + "ODBCINI='" + scratch_.File("odbc.ini") + "'"),
              "CONNECT +0000000000\nINSERT +0000000000\nSELECT +0000000000 +0000000042 IJ\n"
              "DISCONNECT +0000000000\n")
        << program;
    // Each column got a different value, so two host variables bound to each other's columns would
    // show here even if the program's own SELECT swapped them back.
    EXPECT_EQ(PyodbcRows(connection_,
                         "SELECT k, qg_clash_status, sqlcode, insert_qg_clash, status, n, n_ind "
                         "FROM qg_clash",
                         scratch_.path()),
              "1|Y|42|I|S|NNNN|J\n");
}

// A decimal column of 18 digits with 4 places, which SQLite's driver
// describes as text of 4 characters: its host variable is the declared
// decimal, and a value goes to the table and back whole.
constexpr const char* kDecimalSteps = R"cobol(
       TEST-STEPS SECTION.
           MOVE 1 TO K
           MOVE @VALUE@ TO AMOUNT
           PERFORM INSERT-QG-DEC
           DISPLAY "INSERT " SQLCODE
           INITIALIZE AMOUNT
           PERFORM SELECT-QG-DEC
           DISPLAY "SELECT " SQLCODE " " AMOUNT
           .
       SHOW-QG-DEC SECTION.
           DISPLAY "ROW " K
           .
)cobol";

// Checks the declared picture in the generated text first, then sends one negative value through
// INSERT and SELECT and compares it in the program's output and in the table.
TEST_P(EsqlRunTest, DecimalDescribedAsShortTextGetsItsDeclaredHostVariable) {
    if (!HaveCobc()) {
        GTEST_FAIL() << "GnuCOBOL (cobc) is not installed";
    }
    // The table is dropped first, so one left by an earlier run does not make the CREATE fail.
    for (const std::string& sql :
         {std::string("DROP TABLE IF EXISTS qg_dec"),
          std::string("CREATE TABLE qg_dec (k INTEGER NOT NULL PRIMARY KEY, "
                      "amount DECIMAL(18,4) NOT NULL)")}) {
        const ks::test::repostore::Outcome outcome = session_->Run(sql);
        ASSERT_TRUE(outcome.ok()) << sql << ": " << outcome.states;
    }
    const std::vector<ObjectRow> objects = AvailableObjects(source_, "qg_dec", "TABLE");
    ASSERT_EQ(objects.size(), 1u);
    ASSERT_EQ(LoadTargetTypes(queue_, nullptr), DBC_SUCCESS) << QueueText(queue_);
    GeneratorSettings settings = ProgramSettings("dec.cbl");
    settings.TargetCompiler = kMicroFocusCompiler;
    settings.IncludeSqlStatements = 1;
    settings.IncludeDriverInfo = 0;
    // SQLite keeps a decimal as a double: a value a double holds exactly.
    const bool floating = std::string(GetParam()) == "sqlite";
    // The longer value uses all 18 digits, 14 before the point and 4 after, more than a double can
    // keep, so a detour through floating point would show. The other ends in .0625, one sixteenth,
    // which is exact in binary and still fills four places.
    const std::string value = floating ? "-1234567.0625" : "-99999999999999.9999";
    const std::string program =
        WrapEsqlProgram(EsqlProgramText(queue_, source_, settings, "\"", objects),
                        Replaced(kDecimalSteps, "@VALUE@", value));
    ASSERT_EQ(QueueText(queue_), "");
    // DECIMAL(18,4) leaves 18 - 4 = 14 digits before the point, hence S9(14)V9(4).
    EXPECT_NE(program.find("AMOUNT              PIC S9(14)V9(4)."), std::string::npos) << program;
    const auto translation = ks::test::translate::TranslateEsql(program, "QGESQLRUN.sqb");
    ASSERT_TRUE(translation.errors.empty()) << translation.errors.front() << "\n" << program;
    ASSERT_TRUE(WriteFileBytes(scratch_.File("odbc.ini"), DataSourceSection(connection_)));
    const std::string executable =
        CompileProgram("dec", translation.text,
                       "-fstatic-call -I'" + std::string(KS_ESQL_COPYBOOKS) + "' " +
                           LinkOptions(KS_ESQLRUN_LIBRARY));
    ASSERT_FALSE(executable.empty()) << program;
    const std::string output =
        RunProgram(executable, kRunPrefix + "ODBCINI='" + scratch_.File("odbc.ini") + "'");
    // Only single lines are searched for, since the output also has the DISCONNECT line the
    // wrapper adds.
    EXPECT_NE(output.find("INSERT +0000000000\n"), std::string::npos) << output;
    // DISPLAY shows the sign, 14 digits, the point and 4 places.
    const std::string digits = value.substr(1);
    const std::string whole = digits.substr(0, digits.find('.'));
    std::string places = digits.substr(digits.find('.') + 1);
    // Fills missing places with zeros on the right. Both values already have four, so it changes
    // neither.
    places.resize(4, '0');
    // Zeros on the left fill the whole part to 14 digits: 1234567 gets seven of them, giving
    // -00000001234567.0625. The subtraction is unsigned, so a value may not have more than 14
    // digits before the point.
    EXPECT_NE(output.find("SELECT +0000000000 -" + std::string(14 - whole.size(), '0') + whole +
                          "." + places + "\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(PyodbcRows(connection_, "SELECT k, amount FROM qg_dec", scratch_.path()),
              "1|" + value + "\n");
}

// The source's name becomes the end of each test's name, so it must be unique and made of
// characters GoogleTest accepts there. The tests also compare it with "sqlite" and "postgresql" to
// choose their values.
INSTANTIATE_TEST_SUITE_P(Sources, EsqlRunTest, ::testing::ValuesIn(kSources),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
