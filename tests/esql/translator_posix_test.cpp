// The tests' EXEC SQL translator: each translated program kept beside its
// source in programs/ is exactly what the translator makes of it now, and
// forms it does not know are refused with the line that holds them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/esql/translate/esql_translator.h"
#include "tests/esql/translate/host_description.h"
#include "tests/support/scratch_files.h"

namespace {

using ks::test::translate::TranslateEsql;

// The translation must be programs/<name>.cbl; a text that differs is
// written into TMPDIR as <name>.cbl for review.
void ExpectKept(const std::string& translated, const std::string& name) {
    const std::string kept = ks::test::ReadFileBytes(KS_ESQL_PROGRAMS_DIR "/" + name + ".cbl");
    // An exact comparison: a difference in blanks or line ends counts too.
    if (translated != kept) {
        const char* tmp = std::getenv("TMPDIR");
        const std::string actual = std::string(tmp != nullptr ? tmp : "/tmp") + "/" + name + ".cbl";
        ks::test::WriteFileBytes(actual, translated);
        // Does not end the test, so the steps after ExpectKept still run.
        ADD_FAILURE() << name << ".cbl differs from its translation, written to " << actual;
    }
}

TEST(EsqlTranslator, GivesTheTranslatedProgramsKeptBesideTheirSources) {
    // Each name stands for a pair in the programs directory, the .sqb source and its .cbl
    // translation; another pair is covered by adding its name here.
    for (const std::string name : {"CUSTESQL"}) {
        const std::string source = ks::test::ReadFileBytes(KS_ESQL_PROGRAMS_DIR "/" + name + ".sqb");
        // An empty source would translate without an error to just the two heading comments, so it
        // is stopped here.
        ASSERT_FALSE(source.empty()) << name;
        // The file name is written into the first comment line of the output, so it must be the
        // one the kept file was made with.
        const auto translation = TranslateEsql(source, name + ".sqb");
        // The message is evaluated only on failure, when there is at least one error for front()
        // to return.
        ASSERT_TRUE(translation.errors.empty()) << translation.errors.front();
        ExpectKept(translation.text, name);
    }
}

// The embedded-SQL program writer's output (its checked text for a
// PostgreSQL source), given the heading it leaves to the user, translates
// to programs/QGESQL.cbl, and cobc accepts that.
TEST(EsqlTranslator, TranslatesTheEmbeddedSqlWritersProgram) {
    std::string program = ks::test::ReadFileBytes(KS_ESQL_WRITER_PROGRAM);
    // The pattern includes the seven leading blanks, so the heading goes in at the start of that
    // line and the columns of both stay right.
    const std::size_t storage = program.find("       WORKING-STORAGE SECTION.");
    ASSERT_NE(storage, std::string::npos) << KS_ESQL_WRITER_PROGRAM;
    program.insert(storage,
                   "       IDENTIFICATION DIVISION.\n"
                   "       PROGRAM-ID. QGESQL.\n"
                   "       DATA DIVISION.\n");
    const auto translation = TranslateEsql(program, "QGESQL.sqb");
    ASSERT_TRUE(translation.errors.empty()) << translation.errors.front();
    ExpectKept(translation.text, "QGESQL");
    const std::string log = std::string(std::getenv("TMPDIR")) + "/QGESQL.log";
    // Checks the syntax of the kept file, not of the fresh translation; the two are the same text
    // if ExpectKept has passed. The -I option names the directory where cobc looks for COPY
    // members.
    const std::string command = "cobc -fsyntax-only -std=mf -I '" + std::string(KS_ESQL_COPYBOOKS) +
                                "' '" + KS_ESQL_PROGRAMS_DIR + "/QGESQL.cbl' > '" + log + "' 2>&1";
    // The compiler's output goes to the log, so a failure shows its messages.
    EXPECT_EQ(std::system(command.c_str()), 0) << ks::test::ReadFileBytes(log);
}

struct Described {
    const char* entry;  // after "01 H "
    // In the order of the struct: SQL type, precision, length, scale, format.
    ks::test::translate::HostDescription bind;
};

// Each storage form gets the SQL type and host data format code that
// reads it: 0/4 packed, 1/5 big-endian binary, 2/7 zoned, 3/6 machine
// order binary, 9/10 separate signs, 11/12 floating point.
TEST(EsqlTranslator, DescribesHostVariablesByTheirStorage) {
    // The codes are written as numbers, so a changed constant fails here as well as a changed
    // mapping. Precision counts digits and length counts bytes: PIC S9(3)V99 has 5 of each, a
    // separate sign makes the length 6, and PIC 9(4) COMP-3 packs 4 digits into 3 bytes.
    const Described cases[] = {
        {"PIC X(7).", {1, 7, 7, 0, 0}},
        {"PIC 9(5).", {3, 5, 5, 0, 2}},
        {"PIC S9(3)V99.", {3, 5, 5, 2, 7}},
        {"PIC S9(3)V99 SIGN LEADING SEPARATE.", {3, 5, 6, 2, 10}},
        {"PIC S9(3)V99 SIGN TRAILING SEPARATE.", {3, 5, 6, 2, 9}},
        {"PIC 9(4) COMP-3.", {3, 4, 3, 0, 0}},
        {"PIC S9(17)V9 COMP-3.", {3, 18, 10, 1, 4}},
        {"PIC 9(4) COMP.", {5, 4, 2, 0, 1}},
        {"PIC S9(9) BINARY.", {4, 9, 4, 0, 5}},
        {"PIC 9(4) COMP-X.", {5, 4, 2, 0, 1}},
        {"PIC S9(2) COMP-5.", {-6, 2, 1, 0, 6}},
        {"PIC S9(18) COMP-5.", {-5, 18, 8, 0, 6}},
        {"PIC 9(7)V99 COMP-5.", {3, 9, 4, 2, 3}},
        {"COMP-1.", {7, 7, 4, 0, 11}},
        {"COMP-2.", {8, 15, 8, 0, 12}},
    };
    for (const Described& c : cases) {
        // Each form is parsed as a program of its own with the single item H, so one case cannot
        // make the name of another a duplicate.
        const auto items = ks::test::translate::ReadHostItems(
            std::string("       WORKING-STORAGE SECTION.\n       01  H ") + c.entry + "\n", "t");
        const auto found = items.described.find("H");
        ASSERT_NE(found, items.described.end()) << c.entry;
        const auto& d = found->second;
        // Compared as lists, so that a failure prints the five fields together.
        EXPECT_EQ((std::vector<int>{d.sql_type, d.precision, d.length, d.scale, d.format}),
                  (std::vector<int>{c.bind.sql_type, c.bind.precision, c.bind.length,
                                    c.bind.scale, c.bind.format}))
            << c.entry;
    }
}

struct Refusal {
    const char* procedure;  // lines after PROCEDURE DIVISION, from line 6
    // The whole text of the one error expected, with file and line.
    const char* message;
};

TEST(EsqlTranslator, RefusesWhatItDoesNotKnowNamingTheLine) {
    const std::string head =
        "       DATA DIVISION.\n"
        "       WORKING-STORAGE SECTION.\n"
        "       01  WS-A PIC X(4).\n"
        "       01  WS-G. 05 WS-G1 PIC X.\n"
        "       PROCEDURE DIVISION.\n";
    const Refusal refusals[] = {
        {"           EXEC SQL WHENEVER SQLERROR GOTO X END-EXEC\n",
         "t.sqb:6: EXEC SQL WHENEVER is not a form this translator knows"},
        {"           MOVE 1 TO X\n           EXEC SQL INCLUDE OTHER END-EXEC\n",
         "t.sqb:7: EXEC SQL INCLUDE is not a form this translator knows"},
        {"           EXEC SQL INSERT INTO T VALUES (:WS-B)\n           END-EXEC\n",
         "t.sqb:6: :WS-B is not described in the program"},
        {"           EXEC SQL INSERT INTO T VALUES (:WS-G) END-EXEC\n",
         "t.sqb:6: :WS-G a group item is not a host variable"},
        {"           EXEC SQL OPEN C9 END-EXEC\n",
         "t.sqb:6: cursor C9 is not declared with a SELECT before OPEN"},
        {"           EXEC SQL FETCH C1 INTO :WS-A, 1 END-EXEC\n",
         "t.sqb:6: FETCH INTO takes host variables only"},
        {"           EXEC SQL FETCH NEXT FROM C1 INTO :WS-A END-EXEC\n",
         "t.sqb:6: EXEC SQL FETCH is not a form this translator knows"},
        {"           EXEC SQL DECLARE C2 CURSOR FOR S2 END-EXEC\n",
         "t.sqb:6: EXEC SQL DECLARE is not a form this translator knows"},
        {"           EXEC SQL COMMIT\n", "t.sqb:6: EXEC SQL without END-EXEC"},
        {"           EXEC SQL COMMIT END-EXEC MOVE 1 TO X\n", "t.sqb:6: text after END-EXEC"},
        {"           EXEC SQL INSERT INTO T VALUES ('A\n      -    'B') END-EXEC\n",
         "t.sqb:7: a continued literal in EXEC SQL"},
    };
    for (const Refusal& refusal : refusals) {
        const auto translation = TranslateEsql(head + refusal.procedure, "t.sqb");
        // A single error is enough to withhold the text, even though the other lines could be
        // translated.
        EXPECT_TRUE(translation.text.empty()) << refusal.procedure;
        // Exactly one error also proves that a refusal does not set off others, such as a missing
        // END-EXEC after the continued literal.
        ASSERT_EQ(translation.errors.size(), 1u) << refusal.procedure;
        EXPECT_EQ(translation.errors.front(), refusal.message);
    }
}

// Host variables become markers in order, an indicator joins its
// variable, and literals, comments and casts keep their colons.
TEST(EsqlTranslator, ReplacesHostVariablesByMarkersInOrder) {
    // WS-X and WS-Y are not declared, so taking the literal or the SQL comment for a host variable
    // would give an error. The lower-case :ws-a has to match WS-A, and :WS-I follows it as its
    // indicator.
    const std::string program =
        "       DATA DIVISION.\n"
        "       WORKING-STORAGE SECTION.\n"
        "       01  WS-A PIC S9(4) COMP-5.\n"
        "       01  WS-I PIC S9(4) COMP-5.\n"
        "       01  WS-B PIC X(3).\n"
        "       PROCEDURE DIVISION.\n"
        "           EXEC SQL SELECT A::TEXT, ':WS-X' INTO :ws-a :WS-I\n"
        "               FROM T WHERE B = :WS-B -- :WS-Y\n"
        "           END-EXEC.\n";
    const auto translation = TranslateEsql(program, "t.sqb");
    ASSERT_TRUE(translation.errors.empty()) << translation.errors.front();
    // The statement on one line, 49 characters long: the indicator has gone into the first marker,
    // and the line break and the comment have left a single space. The block is indented by 11, so
    // its pieces hold (72 - 11 - 7) / 2 = 27 characters.
    const std::string sql = "SELECT A::TEXT, ':WS-X' INTO ? FROM T WHERE B = ?";
    // The first piece of the statement text that fits on a line.
    EXPECT_NE(translation.text.find("MOVE \"" + sql.substr(0, 27) + "\""), std::string::npos)
        << translation.text;
    // The length sent is that of the marked text, not of the source.
    EXPECT_NE(translation.text.find("MOVE " + std::to_string(sql.size()) + " TO KSSQL-STMT-LEN"),
              std::string::npos);
    // The operand line has 16 blanks: the block's indent of 11 and five more.
    EXPECT_NE(translation.text.find("KSSQLBINDINDICATOR\" USING SQLCA KSSQL-BLOCK\n"
                                    "                WS-I\n"),
              std::string::npos);
    // WS-B is the third item bound but has number 2, because WS-I shares number 1 with WS-A. As
    // PIC X(3) it has type 1 and precision 3.
    EXPECT_NE(translation.text.find("MOVE 2 TO KSSQL-PARAM-NO\n"
                                    "           MOVE 1 TO KSSQL-SQL-TYPE\n"
                                    "           MOVE 3 TO KSSQL-PRECISION\n"),
              std::string::npos);
    // The period after END-EXEC has moved to the last CALL of the block.
    EXPECT_NE(translation.text.find("CALL \"KSSQLEXECDIRECT\" USING SQLCA KSSQL-BLOCK.\n"),
              std::string::npos);
}

}  // namespace
