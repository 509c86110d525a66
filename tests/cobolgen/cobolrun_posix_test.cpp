// The generated file-I/O program run for real: wrapped with the division
// headers the fragment leaves to the user and a procedure that writes,
// reads by key and in order, rewrites and deletes; compiled with GnuCOBOL
// against sqlrecio32 and run on the source table through the generated
// file specification and record-definition file. Every status is checked,
// then every value in the database, as pyodbc reads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "generator/cobol/fileprogram.h"
#include "generator/cobol/worktables/catalogreaders.h"
#include "generator/cobol/worktables/worktables.h"
#include "tests/cobolgen/program_run.h"
#include "tests/cobolgen/source_fixture.h"
#include "tests/support/scratch_files.h"

namespace {

using namespace ks::cobolgen;
using ks::test::ReadFileBytes;
using ks::test::WriteFileBytes;
using ks::test::cobolgen::DataSourceSection;
using ks::test::cobolgen::kRunPrefix;
using ks::test::cobolgen::LinkOptions;
using ks::test::cobolgen::PyodbcRows;
using ks::test::cobolgen::QueueText;
using ks::test::cobolgen::Replaced;
using ks::test::cobolgen::Split;

// The procedure the test adds: each step shows its file status.
constexpr const char* kProcedure = R"(       MAIN-LINE.
           PERFORM SET-FILE-NAMES
           PERFORM OPEN-FILES
           DISPLAY "OPEN " QG-CUST-STATUS
           MOVE 999999999 TO CUST-NO
           MOVE "Last 'quoted' ""name""" TO NAME
           MOVE "ZZ" TO REGION
           MOVE 9999 TO CREATED-YEAR
           MOVE 12 TO CREATED-MONTH
           MOVE 31 TO CREATED-DAY
           MOVE 2024 TO CHANGED-FIELD-YEAR
           MOVE 2 TO CHANGED-FIELD-MONTH
           MOVE 29 TO CHANGED-FIELD-DAY
           MOVE 23 TO CHANGED-FIELD-HOUR
           MOVE 59 TO CHANGED-FIELD-MINUTE
           MOVE 59 TO CHANGED-FIELD-SECOND
           MOVE 0 TO CHANGED-FIELD-FRACTION
           MOVE @HIGH@ TO CREDIT
           MOVE "a note" TO NOTE
           WRITE QG-CUST-RECORD
           DISPLAY "WRITE " QG-CUST-STATUS
           MOVE -999999999 TO CUST-NO
           MOVE "First" TO NAME
           MOVE "AA" TO REGION
           MOVE 1 TO CREATED-YEAR
           MOVE 1 TO CREATED-MONTH
           MOVE 1 TO CREATED-DAY
           MOVE 1970 TO CHANGED-FIELD-YEAR
           MOVE 1 TO CHANGED-FIELD-MONTH
           MOVE 1 TO CHANGED-FIELD-DAY
           MOVE 0 TO CHANGED-FIELD-HOUR
           MOVE 0 TO CHANGED-FIELD-MINUTE
           MOVE 0 TO CHANGED-FIELD-SECOND
           MOVE -@HIGH@ TO CREDIT
           MOVE SPACES TO NOTE
           WRITE QG-CUST-RECORD
           DISPLAY "WRITE " QG-CUST-STATUS
           WRITE QG-CUST-RECORD
           DISPLAY "WRITE AGAIN " QG-CUST-STATUS
           MOVE 5 TO CUST-NO
           MOVE "Fifth" TO NAME
           WRITE QG-CUST-RECORD
           DISPLAY "WRITE " QG-CUST-STATUS
           MOVE 999999999 TO CUST-NO
           READ QG-CUST
           DISPLAY "READ " QG-CUST-STATUS " " NAME " " CREATED-YEAR
           MOVE 12345 TO CUST-NO
           READ QG-CUST
           DISPLAY "READ MISSING " QG-CUST-STATUS
           MOVE -999999999 TO CUST-NO
           START QG-CUST KEY IS NOT LESS THAN CUST-NO
           DISPLAY "START " QG-CUST-STATUS
           PERFORM 4 TIMES
               READ QG-CUST NEXT
               DISPLAY "NEXT " QG-CUST-STATUS " " CUST-NO " " NAME
           END-PERFORM
           MOVE 5 TO CUST-NO
           READ QG-CUST
           MOVE "Fifth rewritten" TO NAME
           MOVE 12.5 TO CREDIT
           MOVE "now noted" TO NOTE
           REWRITE QG-CUST-RECORD
           DISPLAY "REWRITE " QG-CUST-STATUS
           MOVE -999999999 TO CUST-NO
           DELETE QG-CUST
           DISPLAY "DELETE " QG-CUST-STATUS
           DELETE QG-CUST
           DISPLAY "DELETE AGAIN " QG-CUST-STATUS
           PERFORM CLOSE-FILES
           DISPLAY "CLOSE " QG-CUST-STATUS
           STOP RUN.
)";

const std::vector<std::string> kStatuses = {
    "OPEN 00",
    "WRITE 00",
    "WRITE 00",
    "WRITE AGAIN 22",
    "WRITE 00",
    "READ 00 Last 'quoted' \"name\" +09999",
    "READ MISSING 23",
    "START 00",
    "NEXT 00 -0999999999 First               ",
    "NEXT 00 +0000000005 Fifth               ",
    "NEXT 00 +0999999999 Last 'quoted' \"name\"",
    "NEXT 10 +0999999999 Last 'quoted' \"name\"",
    "REWRITE 00",
    "DELETE 00",
    "DELETE AGAIN 23",
    "CLOSE 00",
};

// The generated fragment made a program: the headers it leaves out, the
// test's `procedure` first in the PROCEDURE DIVISION, and each RECORD KEY
// or ALTERNATE KEY of one column written plainly (GnuCOBOL 3.1.2 places a
// split key of one column at offset 0).
std::string WrapProgram(const std::string& fragment, const std::string& procedure) {
    const std::string set = "      $SET CALLFH(SQLRECIO)";
    const std::size_t component_indent = 22;
    std::vector<std::string> lines = Split(fragment, '\n');
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::size_t name_end = line.find(" KEY ") + 5;
        const bool key = line.starts_with("           RECORD KEY ") ||
                         line.starts_with("           ALTERNATE KEY ");
        if (key && i + 2 < lines.size() && lines[i + 2].find(" OF ") == std::string::npos) {
            text += line.substr(0, name_end) + lines[++i].substr(component_indent) + "\n";
            continue;
        }
        if (line == "       FILE SECTION.") {
            text += "       DATA DIVISION.\n";
        }
        text += line + "\n";
        if (line == set) {
            text += "       IDENTIFICATION DIVISION.\n       PROGRAM-ID. QGRUN.\n"
                    "       ENVIRONMENT DIVISION.\n";
        }
        if (line == "       PROCEDURE DIVISION.") {
            text += procedure;
        }
    }
    return text;
}

class CobolRunTest : public ks::test::cobolgen::SourceTest {
  protected:
    void SetUp() override {
        SourceTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure() && !ks::test::cobolgen::HaveCobc()) {
            GTEST_SKIP() << "GnuCOBOL (cobc) is not installed";
        }
    }
    // What the program `text` prints, compiled as <name> against the file
    // handler and run on the source through the data source "qg_source".
    std::string RunWithFileHandler(const std::string& name, const std::string& text) {
        EXPECT_TRUE(WriteFileBytes(scratch_.File("odbc.ini"), DataSourceSection(connection_)));
        return RunProgram(CompileProgram(name, text, LinkOptions(KS_SQLRECIO_LIBRARY)),
                          kRunPrefix + "ODBCINI='" + scratch_.File("odbc.ini") +
                              "' TLM_DATA_DEFINITIONS='" + scratch_.path() +
                              "' TLM_WRITE_ERROR_LOG=YES TLM_ERROR_LOG_FILE='" + ErrorLog() + "'");
    }
    std::string ErrorLog() { return scratch_.File("error.log"); }

    // The file-I/O program written for `table`, which the statement
    // `create` makes anew, wrapped with `procedure`; empty after a failure.
    std::string ProgramOfNewTable(const std::string& table, const std::string& create,
                                  const std::string& procedure) {
        for (const std::string& sql : {"DROP TABLE IF EXISTS " + table, create}) {
            const ks::test::repostore::Outcome outcome = session_->Run(sql);
            if (!outcome.ok()) {
                ADD_FAILURE() << sql << ": " << outcome.states;
                return {};
            }
        }
        const std::vector<ObjectRow> objects = AvailableObjects(source_, table, "TABLE");
        if (objects.size() != 1) {
            ADD_FAILURE() << table << " is not in the catalog once";
            return {};
        }
        GeneratorSettings settings = ProgramSettings(table + ".cbl");
        settings.TargetCompiler = kMicroFocusCompiler;
        std::string text =
            WrapProgram(WriteFileIoProgram(queue_, source_, settings, objects), procedure);
        const std::string messages = QueueText(queue_);
        if (!messages.empty()) {
            ADD_FAILURE() << messages;
            return {};
        }
        return text;
    }
};

TEST_P(CobolRunTest, GeneratedProgramWritesReadsRewritesAndDeletes) {
    const std::vector<ObjectRow> objects = AvailableObjects(source_, "qg_cust", "TABLE");
    ASSERT_EQ(objects.size(), 1u);
    GeneratorSettings settings = ProgramSettings("program.cbl");
    settings.TargetCompiler = kMicroFocusCompiler;
    // SQLite keeps NUMERIC(9,2) as a double: its largest value there is one
    // a double holds exactly.
    const bool floating = std::string(GetParam()) == "sqlite";
    const std::string text =
        WrapProgram(WriteFileIoProgram(queue_, source_, settings, objects),
                    Replaced(kProcedure, "@HIGH@", floating ? "9999999.75" : "9999999.99"));
    ASSERT_EQ(QueueText(queue_), "");
    EXPECT_NE(text.find("           RECORD KEY CUST-NO OF QG-CUST-RECORD\n"), std::string::npos);
    const std::string output = RunWithFileHandler("program", text);
    EXPECT_EQ(Split(output, '\n'), kStatuses) << ReadFileBytes(ErrorLog());

    const std::string high = floating ? "9999999.75" : "9999999.99";
    EXPECT_EQ(PyodbcRows(connection_,
                         "SELECT cust_no, name, region, created, changed, credit, note "
                         "FROM qg_cust ORDER BY cust_no",
                         scratch_.path()),
              "5|Fifth rewritten|AA|0001-01-01|1970-01-01 00:00:00|12.5" +
                  std::string(floating ? "" : "0") +
                  "|now noted\n999999999|Last 'quoted' \"name\"|ZZ|9999-12-31|"
                  "2024-02-29 23:59:59|" +
                  high + "|a note\n");
}

// The order table's key of two columns, its integers at their edges and a
// zero quantity, which is its NULL; the second zero quantity is a duplicate
// of its alternate key ("02").
constexpr const char* kOrdersProcedure = R"(       MAIN-LINE.
           PERFORM SET-FILE-NAMES
           PERFORM OPEN-FILES
           DISPLAY "OPEN " QG-ORDERS-STATUS
           MOVE 7 TO CUST-NO
           MOVE 2147483647 TO ORDER-NO
           MOVE "nut" TO ITEM
           MOVE -32768 TO QTY
           WRITE QG-ORDERS-RECORD
           DISPLAY "WRITE " QG-ORDERS-STATUS
           MOVE -2147483648 TO ORDER-NO
           MOVE "bolt" TO ITEM
           MOVE 0 TO QTY
           WRITE QG-ORDERS-RECORD
           DISPLAY "WRITE " QG-ORDERS-STATUS
           WRITE QG-ORDERS-RECORD
           DISPLAY "WRITE AGAIN " QG-ORDERS-STATUS
           MOVE 3 TO ORDER-NO
           MOVE "washer" TO ITEM
           WRITE QG-ORDERS-RECORD
           DISPLAY "WRITE " QG-ORDERS-STATUS
           INITIALIZE QG-ORDERS-RECORD
           MOVE 7 TO CUST-NO
           MOVE 2147483647 TO ORDER-NO
           MOVE "nut" TO ITEM
           READ QG-ORDERS
           DISPLAY "READ " QG-ORDERS-STATUS " " ITEM " " QTY
           MOVE 32767 TO QTY
           REWRITE QG-ORDERS-RECORD
           DISPLAY "REWRITE " QG-ORDERS-STATUS
           MOVE 3 TO ORDER-NO
           MOVE "washer" TO ITEM
           DELETE QG-ORDERS
           DISPLAY "DELETE " QG-ORDERS-STATUS
           PERFORM CLOSE-FILES
           STOP RUN.
)";

TEST_P(CobolRunTest, KeyOfTwoColumnsAndANullQuantity) {
    const std::vector<ObjectRow> objects = AvailableObjects(source_, "qg_orders", "TABLE");
    ASSERT_EQ(objects.size(), 1u);
    GeneratorSettings settings = ProgramSettings("orders.cbl");
    settings.TargetCompiler = kMicroFocusCompiler;
    const std::string text =
        WrapProgram(WriteFileIoProgram(queue_, source_, settings, objects), kOrdersProcedure);
    ASSERT_EQ(QueueText(queue_), "");
    EXPECT_EQ(RunWithFileHandler("orders", text),
              "OPEN 00\nWRITE 00\nWRITE 00\nWRITE AGAIN 22\nWRITE 02\n"
              "READ 00 nut        -32768\nREWRITE 00\nDELETE 00\n")
        << ReadFileBytes(ErrorLog()) << text;
    EXPECT_EQ(PyodbcRows(connection_,
                         "SELECT cust_no, order_no, item, qty FROM qg_orders ORDER BY order_no",
                         scratch_.path()),
              "7|-2147483648|bolt|-\n7|2147483647|nut|32767\n");
}

// A table of further types at the edges of their fields, written and read
// back through its generated record definition.
constexpr const char* kTypesProcedure = R"(       MAIN-LINE.
           PERFORM SET-FILE-NAMES
           PERFORM OPEN-FILES
           DISPLAY "OPEN " QG-TYPES-STATUS
           MOVE 1 TO K
           MOVE -9999 TO S
           MOVE 999999999999999999 TO B
           MOVE 3.5 TO R
           MOVE -2.25 TO D
           MOVE -@HIGH@ TO AMOUNT
           MOVE 23 TO T-HOUR
           MOVE 59 TO T-MINUTE
           MOVE 58 TO T-SECOND
           MOVE "ABCDE" TO C
           MOVE SPACES TO V
           WRITE QG-TYPES-RECORD
           DISPLAY "WRITE " QG-TYPES-STATUS
           INITIALIZE QG-TYPES-RECORD
           MOVE 1 TO K
           READ QG-TYPES
           DISPLAY "READ " QG-TYPES-STATUS
           DISPLAY S " " B " " AMOUNT
           DISPLAY T-HOUR ":" T-MINUTE ":" T-SECOND
           DISPLAY C "|" V "|"
           IF R = 3.5 AND D = -2.25
               DISPLAY "FLOATS KEPT"
           END-IF
           PERFORM CLOSE-FILES
           DISPLAY "CLOSE " QG-TYPES-STATUS
           STOP RUN.
)";

TEST_P(CobolRunTest, RecordOfFurtherTypesRoundTrips) {
    const std::string name = GetParam();
    const std::string real = name == "mariadb" ? "FLOAT" : "REAL";
    // SQLite's driver reads DECIMAL(9,2) as text of two characters, and
    // keeps NUMERIC as a double.
    const bool floating = name == "sqlite";
    const std::string amount = floating ? "NUMERIC(9,2)" : "DECIMAL(9,2)";
    const std::string high = floating ? "9999999.75" : "9999999.99";
    const std::string text = ProgramOfNewTable(
        "qg_types",
        "CREATE TABLE qg_types (k INTEGER NOT NULL PRIMARY KEY, s SMALLINT NOT NULL, "
        "b BIGINT NOT NULL, r " + real + " NOT NULL, d DOUBLE PRECISION NOT NULL, "
        "amount " + amount + " NOT NULL, t TIME NOT NULL, c CHAR(5) NOT NULL, v VARCHAR(5))",
        Replaced(kTypesProcedure, "@HIGH@", high));
    ASSERT_FALSE(text.empty());
    const std::string output = RunWithFileHandler("types", text);
    EXPECT_EQ(output, "OPEN 00\nWRITE 00\nREAD 00\n-09999 +00999999999999999999 -" + high +
                          "\n00023:00059:00058\nABCDE|     |\nFLOATS KEPT\nCLOSE 00\n")
        << ReadFileBytes(ErrorLog());
    // Spaces in the nullable text are NULL.
    EXPECT_EQ(PyodbcRows(connection_, "SELECT * FROM qg_types", scratch_.path()),
              "1|-9999|999999999999999999|3.5|-2.25|-" + high + "|23:59:58|ABCDE|-\n");
}

// The small integers, a long text and bytes at the edges of their fields:
// the long text fills its whole field, which must reach the table uncut;
// the bytes are low and high and of either sign bit, a fixed binary field's
// last byte a low value that must stay; a national text fills its field
// with the UTF-8 bytes of characters of two and three bytes.
constexpr const char* kSmallAndLongProcedure = R"(       MAIN-LINE.
           PERFORM SET-FILE-NAMES
           PERFORM OPEN-FILES
           DISPLAY "OPEN " QG-SMALL-STATUS
           MOVE 1 TO K
           MOVE -128 TO T
           MOVE 1 TO F
           MOVE ALL "x" TO LV
           MOVE "<" TO LV(1:1)
           MOVE ">" TO LV(1024:1)
           MOVE LOW-VALUES TO VB
           MOVE X"00FF7F80" TO VB(1:4)
           MOVE LOW-VALUES TO X
           MOVE X"00112233445566778899AABBCCDDEEFF" TO X(1:16)
           MOVE "Ä€x" TO NC
@FIXED-MOVE@           WRITE QG-SMALL-RECORD
           DISPLAY "WRITE " QG-SMALL-STATUS
           INITIALIZE QG-SMALL-RECORD
           MOVE 1 TO K
           READ QG-SMALL
           DISPLAY "READ " QG-SMALL-STATUS " " T " " F " "
                   LV(1:2) LV(1023:2)
           IF VB(1:4) = X"00FF7F80"
              AND X(1:16) = X"00112233445566778899AABBCCDDEEFF"
              AND NC = "Ä€x"@FIXED-CHECK@
               DISPLAY "BYTES KEPT"
           END-IF
           PERFORM CLOSE-FILES
           STOP RUN.
)";

TEST_P(CobolRunTest, SmallIntegersLongTextAndBytesRoundTrip) {
    const std::string source = GetParam();
    const bool postgresql = source == "postgresql";
    const bool mariadb = source == "mariadb";
    // PostgreSQL has neither TINYINT nor BIT: SMALLINT stands in; it has a
    // GUID, where the others get a long binary column (SQLite's driver gives
    // a BLOB no size, which no field can hold). Only MariaDB has a fixed
    // binary type, and its national text is a wide one; the others keep
    // NCHAR as plain text.
    const std::string columns =
        postgresql ? "t SMALLINT NOT NULL, f SMALLINT NOT NULL, lv TEXT, vb BYTEA, x UUID"
        : mariadb  ? "t TINYINT NOT NULL, f BIT(1) NOT NULL, lv TEXT, "
                     "vb VARBINARY(4), x BLOB, fb BINARY(4) NOT NULL"
                   : "t TINYINT NOT NULL, f BIT NOT NULL, lv TEXT, "
                     "vb VARBINARY(4), x LONGVARBINARY";
    const std::string fixed = "X\"FF7F8000\"";
    std::string procedure = Replaced(kSmallAndLongProcedure, "@FIXED-MOVE@",
                                     mariadb ? "           MOVE " + fixed + " TO FB\n" : "");
    procedure = Replaced(procedure, "@FIXED-CHECK@", mariadb ? " AND FB = " + fixed : "");
    const std::string text = ProgramOfNewTable(
        "qg_small",
        "CREATE TABLE qg_small (k INTEGER NOT NULL PRIMARY KEY, " + columns + ", nc NCHAR(6))",
        procedure);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find(" LV                       PIC X(1024).\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" NC                       PIC X(6).\n"), std::string::npos) << text;
    EXPECT_EQ(RunWithFileHandler("small", text),
              std::string("OPEN 00\nWRITE 00\nREAD 00 ") +
                  (postgresql ? "-00128 +00001" : "-128 001") + " <xx>\nBYTES KEPT\n")
        << ReadFileBytes(ErrorLog());
    // A long binary column's field of 1024 bytes goes whole, low values and
    // all; the GUID's first three parts are numbers in the machine's order.
    const std::string bytes = "00112233445566778899aabbccddeeff";
    EXPECT_EQ(PyodbcRows(connection_,
                         std::string("SELECT k, t, f, lv, vb, x, nc") + (mariadb ? ", fb" : "") +
                             " FROM qg_small",
                         scratch_.path()),
              std::string("1|-128|") + (postgresql ? "1" : "True") + "|<" +
                  std::string(1022, 'x') + ">|" +
                  (postgresql ? "00ff7f80" + std::string((1024 - 4) * 2, '0') +
                                    "|33221100-5544-7766-8899-AABBCCDDEEFF"
                              : "00ff7f80|" + bytes + std::string((1024 - 16) * 2, '0')) +
                  "|\u00c4\u20acx" + (postgresql ? "   " : "") + (mariadb ? "|ff7f8000" : "") +
                  "\n");
}

// Binary fields of the codes the handler reads in machine order (11
// signed, 22 unsigned), as the registry may map integers to them: values
// whose bytes differ when swapped go to the table and come back.
constexpr const char* kBinaryProcedure = R"(       MAIN-LINE.
           PERFORM SET-FILE-NAMES
           PERFORM OPEN-FILES
           DISPLAY "OPEN " QG-BINARY-STATUS
           MOVE 1 TO K
           MOVE 258 TO I
           MOVE 1 TO S
           WRITE QG-BINARY-RECORD
           DISPLAY "WRITE " QG-BINARY-STATUS
           MOVE 2 TO K
           MOVE -2147483648 TO I
           MOVE 32767 TO S
           WRITE QG-BINARY-RECORD
           DISPLAY "WRITE " QG-BINARY-STATUS
           INITIALIZE QG-BINARY-RECORD
           MOVE 1 TO K
           READ QG-BINARY
           DISPLAY "READ " QG-BINARY-STATUS " " I " " S
           MOVE 2 TO K
           READ QG-BINARY
           DISPLAY "READ " QG-BINARY-STATUS " " I " " S
           PERFORM CLOSE-FILES
           STOP RUN.
)";

TEST_P(CobolRunTest, MachineOrderBinaryFieldsRoundTrip) {
    const char* key = "SOFTWARE\\KESTRUM\\Tallowmere\\FileHandler\\MicroFocus";
    for (const auto& [name, code] :
         {std::pair{"SQL_INTEGER", 11u}, std::pair{"SQL_SMALLINT", 22u}}) {
        registry_->SetValue(ks::reg::Hive::kLocalMachine, key, ks::reg::Value::Dword(name, code));
    }
    const std::string text = ProgramOfNewTable(
        "qg_binary",
        "CREATE TABLE qg_binary (k INTEGER NOT NULL PRIMARY KEY, i INTEGER NOT NULL, "
        "s SMALLINT NOT NULL)",
        kBinaryProcedure);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find(" I                        PIC S9(9) COMP-5.\n"), std::string::npos);
    EXPECT_NE(text.find(" S                        PIC 9(4) COMP-5.\n"), std::string::npos);
    const std::string output = RunWithFileHandler("binary", text);
    EXPECT_EQ(output, "OPEN 00\nWRITE 00\nWRITE 00\nREAD 00 +0000000258 00001\n"
                      "READ 00 -2147483648 32767\n")
        << ReadFileBytes(ErrorLog());
    EXPECT_EQ(PyodbcRows(connection_, "SELECT * FROM qg_binary ORDER BY k", scratch_.path()),
              "1|258|1\n2|-2147483648|32767\n");
}

// The colliding tables' columns under the names they get: each one the
// program declares itself gets "-2" (QG-CLASH-STATUS-2 is the second
// table's file: its column gets "-3"), the reserved word "-FIELD"; the key
// named like the file-name item gets "-3" (its "-2" is a column's). The
// second table, whose names would be the first one's, is QG-CLASH-STATUS-2.
constexpr const char* kClashProcedure = R"(       MAIN-LINE.
           PERFORM SET-FILE-NAMES
           PERFORM OPEN-FILES
           DISPLAY "OPEN " QG-CLASH-STATUS " " QG-CLASH-STATUS-2-STATUS
           INITIALIZE QG-CLASH-RECORD
           MOVE 1 TO K OF QG-CLASH-RECORD
           MOVE "Y" TO QG-CLASH-STATUS-3
           MOVE "RR" TO QG-CLASH-RECORD-2
           MOVE "FFF" TO QG-CLASH-FILE-NAME-2
           MOVE 7 TO QG-CLASH-2
           MOVE 5 TO BYTE-1-2
           MOVE "O" TO OPEN-FILES-2
           MOVE "S" TO STATUS-FIELD
           MOVE "NNNN" TO N
           MOVE "I" TO N-IND
           WRITE QG-CLASH-RECORD
           DISPLAY "WRITE " QG-CLASH-STATUS
           MOVE 2 TO K OF QG-CLASH-STATUS-2-RECORD
           MOVE "V" TO V
           WRITE QG-CLASH-STATUS-2-RECORD
           DISPLAY "WRITE " QG-CLASH-STATUS-2-STATUS
           INITIALIZE QG-CLASH-RECORD
           MOVE 1 TO K OF QG-CLASH-RECORD
           MOVE "Y" TO QG-CLASH-STATUS-3
           READ QG-CLASH
           DISPLAY "READ " QG-CLASH-STATUS " " QG-CLASH-RECORD-2
                   QG-CLASH-FILE-NAME-2 OPEN-FILES-2 STATUS-FIELD
                   N N-IND
           PERFORM CLOSE-FILES
           DISPLAY "CLOSE " QG-CLASH-STATUS
           STOP RUN.
)";

TEST_P(CobolRunTest, ColumnsAndTablesNamedLikeTheProgramsOwnNamesCompileAndRun) {
    for (const std::string& sql : ks::test::cobolgen::ClashTable()) {
        const ks::test::repostore::Outcome outcome = session_->Run(sql);
        ASSERT_TRUE(outcome.ok()) << sql << ": " << outcome.states;
    }
    const std::vector<ObjectRow> objects = AvailableObjects(source_, "qg_clash%", "TABLE");
    ASSERT_EQ(objects.size(), 2u);
    GeneratorSettings settings = ProgramSettings("clash.cbl");
    settings.TargetCompiler = kMicroFocusCompiler;
    const std::string text =
        WrapProgram(WriteFileIoProgram(queue_, source_, settings, objects), kClashProcedure);
    ASSERT_EQ(QueueText(queue_), "");
    EXPECT_NE(text.find("KEY QG-CLASH-FILE-NAME-3 =\n"), std::string::npos) << text;
    EXPECT_NE(ReadFileBytes(scratch_.File("QG-CLASH-STATUS-2.rdf")).find("Column=v"),
              std::string::npos);
    const std::string output = RunWithFileHandler("clash", text);
    EXPECT_EQ(output, "OPEN 00 00\nWRITE 00\nWRITE 00\nREAD 00 RRFFFOSNNNNI\nCLOSE 00\n")
        << ReadFileBytes(ErrorLog()) << text;
    EXPECT_EQ(PyodbcRows(connection_,
                         "SELECT k, qg_clash_status, qg_clash_record, qg_clash_file_name, "
                         "qg_clash, byte_1, open_files, status, n, n_ind FROM qg_clash",
                         scratch_.path()),
              "1|Y|RR|FFF|7|5|O|S|NNNN|I\n");
    EXPECT_EQ(PyodbcRows(connection_, "SELECT k, v FROM qg_clash_status", scratch_.path()),
              "2|V\n");
}

// A decimal column of 18 digits with 4 places: SQLite's driver describes
// it as text of 4 characters; the field is the declared decimal all the
// same, and values at its edges go to the table and back.
constexpr const char* kDecimalProcedure = R"(       MAIN-LINE.
           PERFORM SET-FILE-NAMES
           PERFORM OPEN-FILES
           DISPLAY "OPEN " QG-DEC-STATUS
           MOVE 1 TO K
           MOVE @LOW@ TO AMOUNT
           WRITE QG-DEC-RECORD
           DISPLAY "WRITE " QG-DEC-STATUS
           MOVE 2 TO K
           MOVE @HIGH@ TO AMOUNT
           WRITE QG-DEC-RECORD
           DISPLAY "WRITE " QG-DEC-STATUS
           INITIALIZE QG-DEC-RECORD
           MOVE 1 TO K
           READ QG-DEC
           DISPLAY "READ " QG-DEC-STATUS " " AMOUNT
           MOVE 2 TO K
           READ QG-DEC
           DISPLAY "READ " QG-DEC-STATUS " " AMOUNT
           PERFORM CLOSE-FILES
           STOP RUN.
)";

TEST_P(CobolRunTest, DecimalDescribedAsShortTextGetsItsDeclaredField) {
    // SQLite keeps a decimal as a double: its edges there are values a
    // double holds exactly.
    const bool floating = std::string(GetParam()) == "sqlite";
    const std::string low = floating ? "-1234567.0625" : "-99999999999999.9999";
    const std::string high = floating ? "98765.5" : "99999999999999.9999";
    const std::string text = ProgramOfNewTable(
        "qg_dec",
        "CREATE TABLE qg_dec (k INTEGER NOT NULL PRIMARY KEY, amount DECIMAL(18,4) NOT NULL)",
        Replaced(Replaced(kDecimalProcedure, "@LOW@", low), "@HIGH@", high));
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find("PIC X(4)"), std::string::npos) << text;
    const std::string output = RunWithFileHandler("decimal", text);
    const auto shown = [](const std::string& value) {
        // As DISPLAY shows a signed field of 14 and 4 digits.
        const bool negative = value.starts_with('-');
        const std::string digits = negative ? value.substr(1) : value;
        const std::size_t point = digits.find('.');
        const std::string whole = digits.substr(0, point);
        std::string places = digits.substr(point + 1);
        places.resize(4, '0');
        return std::string(negative ? "-" : "+") + std::string(14 - whole.size(), '0') + whole +
               "." + places;
    };
    EXPECT_EQ(output, "OPEN 00\nWRITE 00\nWRITE 00\nREAD 00 " + shown(low) + "\nREAD 00 " +
                          shown(high) + "\n")
        << ReadFileBytes(ErrorLog()) << text;
    EXPECT_EQ(PyodbcRows(connection_, "SELECT k, amount FROM qg_dec ORDER BY k", scratch_.path()),
              "1|" + low + "\n2|" + high + "\n");
}

INSTANTIATE_TEST_SUITE_P(Sources, CobolRunTest, ::testing::ValuesIn(ks::test::cobolgen::kSources),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
