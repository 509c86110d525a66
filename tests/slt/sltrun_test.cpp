// Whole runs of the harness on small scripts on the engine in process: what
// passes, what fails, what an intended difference explains, the copy
// without keys and other FROM orders; the command line and gzipped input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if defined(KS_HAVE_ZLIB)
#include <zlib.h>
#endif

#include "lib/base/platform/files/tempfile.h"
#include "harness/slt/scriptfile.h"
#include "harness/slt/sltmain.h"
#include "harness/slt/sltrun.h"
#include "harness/slt/storedrows.h"
#include "tools/sqlshell/logicscript.h"

namespace ks::slt {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Tables as the published index scripts declare them, with rows at the
// edges of the integer range and a text of the full VARCHAR length.
const std::string kTables = R"(statement ok
CREATE TABLE tab0(pk INTEGER PRIMARY KEY, col0 INTEGER, col1 TEXT)

statement ok
INSERT INTO tab0 VALUES(0,2147483647,'a')

statement ok
INSERT INTO tab0 VALUES(1,-2147483648,'bb')

statement ok
INSERT INTO tab0 VALUES(2,5,'0123456789012345678901234567890123456789012345678901234567890123')

statement ok
INSERT INTO tab0 VALUES(3,5,'c')

statement ok
CREATE TABLE tab1(pk INTEGER PRIMARY KEY, col0 INTEGER, col1 TEXT)

statement ok
CREATE INDEX idx_tab1_0 on tab1 (col0 DESC)

statement ok
CREATE UNIQUE INDEX idx_tab1_1 ON tab1 (col1)

statement ok
INSERT INTO tab1 SELECT * FROM tab0

)";

// Runs a script from memory with the default options. "case.test" is no file, only the name the
// report puts before a position. The report is replaced on each call.
SltCounts RunText(const std::string& text, std::string& report) {
    std::ostringstream out;
    SltOptions options;
    const SltCounts counts = RunScriptText("case.test", text, options, out);
    report = out.str();
    return counts;
}

// The three numbers leave out the records of kTables, which run before the case's own. The texts
// can be appended as they are because kTables ends in an empty line, which closes its last record.
struct RunCase {
    const char* name;
    std::string records;  // after kTables
    long passed, failed, not_in_dialect;
    const char* reason;  // counted once, or null
};

// A difference counts as not in dialect only if it is the one the dialect is known to give;
// several cases therefore come in pairs, one with the explained result and one with a result
// nothing explains, which must fail.
TEST(SltRun, CountsPassedFailedAndNotInDialect) {
    // NOT over a comparison with the NULL of a CASE without ELSE: no rows.
    const std::string kNotNullCase =
        "query I rowsort\nSELECT pk FROM tab0 WHERE NOT col0 = CASE pk WHEN 9 THEN 1 END\n----\n";
    // Two of the pairs in numbers. SUM(col0) over rows 2 and 3 is 10: in integers 25 / 10 * 2 is
    // 4, as a double it is 5, so an expected 4 is explained and an expected 6 is not. GROUP BY
    // col1, col0 makes four groups by the text column but three by the alias, where the two rows
    // with 5 fall together.
    const std::vector<RunCase> cases = {
        {"right answers over both tables",
         "query I rowsort label-1\nSELECT pk FROM tab0 WHERE col0 = 5\n----\n2\n3\n\n"
         "query I rowsort label-1\nSELECT pk FROM tab1 WHERE col0 = 5\n----\n2\n3\n",
         2, 0, 0, nullptr},
        {"a wrong expected result fails",
         "query I nosort\nSELECT pk FROM tab1 WHERE col0 > 5\n----\n1\n", 0, 1, 0, nullptr},
        {"reversed bounds are a symmetric BETWEEN",
         "query I rowsort label-2\nSELECT pk FROM tab0 WHERE col0 BETWEEN 6 AND 4\n----\n\n"
         "query I rowsort label-2\nSELECT pk FROM tab1 WHERE col0 >= 6 AND col0 <= 4\n----\n",
         1, 0, 1, "symmetric BETWEEN"},
        {"BETWEEN does not excuse another wrong result",
         "query I rowsort\nSELECT pk FROM tab1 WHERE col0 BETWEEN 4 AND 6\n----\n3\n", 0, 1, 0,
         nullptr},
        {"an inner query naming its table's name with a column is refused",
         "query I rowsort\nSELECT pk FROM tab0 WHERE col0 > (SELECT MIN(tab0.col0) FROM tab0)\n"
         "----\n0\n2\n3\n",
         0, 0, 1, "reused correlation name"},
        {"an inner query reusing its table's name gets its own correlation name",
         "query I rowsort\nSELECT pk FROM tab0 WHERE col0 > (SELECT MIN(col0) FROM tab1)\n----\n"
         "0\n2\n3\n\n"
         "query I rowsort\nSELECT pk FROM tab1 WHERE col0 IN (SELECT col0 FROM tab1 WHERE pk > 1)\n"
         "----\n2\n3\n",
         2, 0, 0, nullptr},
        {"a refused construct elsewhere is a failure",
         "query I rowsort\nSELECT pk FROM tab0 WHERE col0 IN (SELECT col0 FROM "
         "tab1)\n----\n0\n1\n2\n3\n",
         1, 0, 0, nullptr},
        {"AS before a correlation name is translated",
         "query I rowsort\nSELECT cor0.pk FROM tab1 AS cor0 WHERE cor0.col1 = 'bb'\n----\n1\n", 1,
         0, 0, nullptr},
        {"a value longer than its column fails the statement",
         "statement ok\nINSERT INTO tab0 VALUES(9,1,"
         "'01234567890123456789012345678901234567890123456789012345678901234')\n",
         0, 1, 0, nullptr},
        {"a SUM is a double",
         "query I rowsort\nSELECT 25 / SUM(col0) * 2 FROM tab0 WHERE pk > 1\n----\n4\n", 0, 0, 1,
         "SUM typed DOUBLE"},
        {"a SUM typed DOUBLE does not excuse another wrong result",
         "query I rowsort\nSELECT 25 / SUM(col0) * 2 FROM tab0 WHERE pk > 1\n----\n6\n", 0, 1, 0,
         nullptr},
        {"a GROUP BY name that an alias has groups by the alias",
         "query I rowsort\nSELECT col0 + 0 AS col1 FROM tab0 GROUP BY col1, col0\n----\n"
         "-2147483648\n2147483647\n5\n5\n",
         0, 0, 1, "GROUP BY alias"},
        {"a comparison with a NULL a CASE computes is TRUE or FALSE",
         kNotNullCase, 0, 0, 1, "NULL is a value"},
        {"and so are its BETWEEN bounds",
         "query I rowsort\nSELECT pk FROM tab1 WHERE NOT col0 NOT BETWEEN 0 AND CASE WHEN pk > 2 "
         "THEN 9 END\n----\n3\n",
         0, 0, 1, nullptr},
        {"a NULL a CASE computes does not excuse another wrong result",
         kNotNullCase + "1\n", 0, 1, 0, nullptr},
        {"a query on a view the dialect never created",
         "statement ok\nCREATE VIEW view1 AS SELECT pk FROM tab0\n\n"
         "query I rowsort\nSELECT pk FROM view1 WHERE pk > 1\n----\n2\n3\n",
         0, 0, 2, "query on a view"},
        {"the other engines' records are skipped",
         "onlyif mysql\nquery I nosort\nSELECT pk FROM tab0 WHERE pk = 0\n----\n7\n\n"
         "skipif mysql\nquery I nosort\nSELECT pk FROM tab0 WHERE pk = 0\n----\n0\n",
         1, 0, 0, nullptr},
    };
    for (const RunCase& c : cases) {
        std::string report;
        // Every case runs on freshly made tables, so rows inserted by one case are not seen by the
        // next.
        const SltCounts counts = RunText(kTables + c.records, report);
        // The tables' statements pass; the CREATE INDEX records do not run.
        EXPECT_EQ(counts.passed - 7, c.passed) << c.name << "\n" << report;
        EXPECT_EQ(counts.failed, c.failed) << c.name << "\n" << report;
        EXPECT_EQ(counts.not_in_dialect, c.not_in_dialect) << c.name << "\n" << report;
        if (c.reason != nullptr) {
            // The key must exist: at() throws when the reason was never counted, and that ends the
            // test.
            EXPECT_EQ(counts.reasons.at(c.reason), 1) << c.name;
        }
        if (c.failed > 0) {
            EXPECT_THAT(report, HasSubstr("case.test:")) << c.name;
        }
        // Holds for the cases without a query of their own too, such as the one whose only record
        // is an INSERT that fails.
        EXPECT_GT(counts.compared, 0) << c.name;
    }
}

// Works on the script as read, without running it. The question is whether a literal NULL lands in
// a numeric column, so a NULL for a TEXT column does not count.
TEST(SltRun, FindsNullsWrittenIntoNumericColumns) {
    // The values are matched to the columns by the INSERT's own column list where there is one:
    // with (b,a), a NULL in first place goes to the text column b. Every row of a list of VALUES
    // is looked at. A NULL that comes out of a SELECT is not found.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"CREATE TABLE t1(a INTEGER, b TEXT)\n\nstatement ok\nINSERT INTO t1 VALUES(NULL,'x')",
         true},
        {"CREATE TABLE t1(a INTEGER, b TEXT)\n\nstatement ok\nINSERT INTO t1 VALUES(1,NULL)",
         false},
        {"CREATE TABLE t1(a INTEGER, b TEXT)\n\nstatement ok\nINSERT INTO t1(b,a) VALUES(NULL,2)",
         false},
        {"CREATE TABLE t1(a INTEGER, b TEXT)\n\nstatement ok\nINSERT INTO t1(b,a) VALUES('y',NULL)",
         true},
        {"CREATE TABLE t1(a TEXT, b REAL)\n\nstatement ok\nINSERT INTO t1 VALUES('z',1.5),('w',NULL)",
         true},
        {"CREATE TABLE t1(a INTEGER)\n\nstatement ok\nINSERT INTO t1 SELECT NULL", false},
    };
    for (const auto& [text, writes] : cases) {
        // The texts start behind their first "statement ok" line, which is added here to complete
        // the record.
        const sqlshell::Script script = sqlshell::ReadScript(std::string("statement ok\n") + text);
        EXPECT_EQ(WritesNumericNulls(script), writes) << text;
    }
}

// A NULL in a numeric field reads back as 0: where SQLite over the stored
// rows gives the engine's answer, the record is not in the dialect; a
// wrong answer over the same rows still fails.
TEST(SltRun, JudgesNumericNullsOverTheStoredRows) {
    // Row 4 is given a NULL in col0 and reads back 0, so IS NULL finds no row while the record
    // expects row 4.
    const std::string nulls = kTables +
                              "statement ok\nINSERT INTO tab0 VALUES(4,NULL,'d')\n\n"
                              "query I rowsort\nSELECT pk FROM tab0 WHERE col0 IS NULL\n----\n4\n";
    std::string report;
    SltCounts counts = RunText(nulls, report);
    // Without the judge over the stored rows nothing can explain the difference, and the same
    // record is a plain failure.
    if (StoredRowsJudgeAvailable()) {
        EXPECT_EQ(counts.failed, 0) << report;
        // operator[] gives 0 for a reason that was never counted, so a miss shows up as a failed
        // comparison with the report and not as an exception.
        EXPECT_EQ(counts.reasons["numeric NULL stored"], 1) << report;
    } else {
        EXPECT_EQ(counts.failed, 1) << report;
    }
    // A NULL text is lower than every text here, not unknown as in SQLite.
    counts = RunText(nulls +
                         "\nstatement ok\nINSERT INTO tab0 VALUES(5,7,NULL)\n\n"
                         "query I rowsort\nSELECT pk FROM tab0 WHERE col1 < 'b'\n----\n0\n",
                     report);
    // The new query fails with or without the judge. The earlier IS NULL record adds its own
    // failure only where the judge is not there to explain it, hence 1 or 2.
    EXPECT_EQ(counts.failed, StoredRowsJudgeAvailable() ? 1 : 2) << report;
    EXPECT_THAT(report, HasSubstr("case.test:"));
}

// The result of an inner join does not depend on the order of its tables, so the query must give
// the same values in every order tried. Only rows 2 and 3 have col0 = 5, which gives the sorted
// values 2, 2, 3, 3.
TEST(SltRun, RunsPlainFromListsInOtherOrders) {
    std::string report;
    const SltCounts counts =
        RunText(kTables +
                    "query II valuesort\nSELECT a.pk, b.pk FROM tab0 a, tab1 b, tab0 c "
                    "WHERE a.pk = b.pk AND c.pk = b.pk AND a.col0 = 5\n----\n2\n2\n3\n3\n",
                report);
    EXPECT_EQ(counts.failed, 0) << report;
    EXPECT_EQ(counts.orders, 4);  // reversed and three drawn
}

struct Ran {
    int code;
    std::string out;
    std::string err;
};

// Calls the entry point in process with the arguments alone, without a program name. The streams
// are read only after the call has returned, so they hold the whole output.
Ran Slt(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = SltMain(args, out, err);
    return {code, out.str(), err.str()};
}

// Binary mode keeps gzip bytes and line ends as they are. The file is closed on return, before a
// run opens it.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    file << bytes;
}

TEST(SltMain, EndsWithTheCountsLine) {
    os::ScopedTempDirectory dir("slt");
    const std::string good = dir.File("good.test");
    const std::string bad = dir.File("bad.test");
    // The seven counted statements of kTables and this query make the 8 passed below. The bad
    // script has the same query with a wrong answer, 4 in place of 3.
    WriteFile(good, kTables + "query I nosort\nSELECT pk FROM tab1 WHERE col1 = 'c'\n----\n3\n");
    WriteFile(bad, kTables + "query I nosort\nSELECT pk FROM tab1 WHERE col1 = 'c'\n----\n4\n");

    Ran ran = Slt({good});
    EXPECT_EQ(ran.code, 0) << ran.out;
    EXPECT_TRUE(ran.out.ends_with("\nslt: 8 passed, 0 failed, 0 not in dialect\n")) << ran.out;

    // The counts are summed over both files, 8 and 7 passed, and one failure in either makes the
    // exit code 1. The report names the file that failed.
    ran = Slt({"--type", "temp", "--from-shuffles", "0", good, bad});
    EXPECT_EQ(ran.code, 1);
    EXPECT_TRUE(ran.out.ends_with("\nslt: 15 passed, 1 failed, 0 not in dialect\n")) << ran.out;
    EXPECT_THAT(ran.out, HasSubstr(bad + ":"));
}

TEST(SltMain, RefusesAWrongCommandLine) {
    // Each entry is one whole command line: no file at all, an unknown option, an unknown type, a
    // negative number, a number with a letter behind it, and a file that does not exist.
    const std::vector<std::vector<std::string>> wrong = {{},
                                                         {"--bogus", "x"},
                                                         {"--type", "btrieve", "x"},
                                                         {"--from-shuffles", "-1", "x"},
                                                         {"--from-shuffles", "2x", "x"},
                                                         {"no/such/file.test"}};
    for (const auto& args : wrong) {
        const Ran ran = Slt(args);
        // 2 means that the call itself was wrong, apart from the 1 for failed records.
        EXPECT_EQ(ran.code, 2) << (args.empty() ? "" : args[0]);
        EXPECT_THAT(ran.err, HasSubstr("slt")) << (args.empty() ? "" : args[0]);
    }
}

TEST(SltMain, PrintsTheListOfDifferences) {
    // The list needs no script, while an empty command line is refused. Its names are the ones the
    // runs count as reasons, each with the kind of difference in brackets: another result, or a
    // refusal.
    const Ran ran = Slt({"--differences"});
    EXPECT_EQ(ran.code, 0);
    EXPECT_THAT(ran.out, HasSubstr("symmetric BETWEEN (another result): "));
    EXPECT_THAT(ran.out, HasSubstr("NULL operand (refused): "));
}

// ScriptText gets only bytes and no file name, so it has to tell plain text from gzip by the
// content. Plain text is handed on unchanged, carriage returns included.
TEST(SltScriptFile, ReadsPlainText) {
    std::string text;
    std::string error;
    ASSERT_TRUE(ScriptText("statement ok\r\nSELECT 1\r\n", text, error));
    EXPECT_EQ(text, "statement ok\r\nSELECT 1\r\n");
}

#if defined(KS_HAVE_ZLIB)
// Packs a text as one gzip member in a single call. Adding 16 to the window bits of 15 makes zlib
// write the gzip header and trailer in place of its own format.
std::string Gzip(const std::string& text) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the largest size the packed text can take, so one deflate call with
    // Z_FINISH is enough and must end in Z_STREAM_END.
    std::string packed(deflateBound(&stream, static_cast<uLong>(text.size())) + 32, '\0');
    // zlib's input pointer is not const by default, hence the cast; deflate only reads from it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Cuts the buffer down to the bytes written. Left in place, the zeros behind them would be
    // part of the file.
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

TEST(SltScriptFile, UnpacksGzipWholeOrRefusesIt) {
    std::string big;
    // About 829,000 bytes of text, so that unpacking has to deliver far more than it is given.
    for (int i = 0; i < 20000; ++i) {
        big += "statement ok\nINSERT INTO t VALUES(" + std::to_string(i) + ")\n\n";
    }
    const std::string packed = Gzip(big);
    std::string text;
    std::string error;
    ASSERT_TRUE(ScriptText(packed, text, error)) << error;
    EXPECT_EQ(text, big);
    // Two members one after the other, as concatenated gzip files are.
    ASSERT_TRUE(ScriptText(packed + Gzip("halt\n"), text, error)) << error;
    // The second call must replace what the first left in text, and must go on after the end of
    // the first member instead of stopping there.
    EXPECT_EQ(text, big + "halt\n");
    // Cut short, or damaged: an error, never a shorter script.
    EXPECT_FALSE(ScriptText(packed.substr(0, packed.size() / 2), text, error));
    EXPECT_FALSE(error.empty());
    std::string damaged = packed;
    // The XOR with a value other than zero is sure to change the byte. Even if the damaged data
    // still unpacks, the checksum in the gzip trailer no longer fits.
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
    EXPECT_FALSE(ScriptText(damaged, text, error));
}

TEST(SltMain, RunsGzippedScripts) {
    os::ScopedTempDirectory dir("slt");
    const std::string file = dir.File("script.test.gz");
    // Four rows were copied into tab1. The count of 8 below is again the seven statements of
    // kTables and this query, so the packed script gives what the plain one would.
    WriteFile(file, Gzip(kTables + "query I nosort\nSELECT COUNT(*) FROM tab1\n----\n4\n"));
    const Ran ran = Slt({file});
    EXPECT_EQ(ran.code, 0) << ran.out << ran.err;
    EXPECT_TRUE(ran.out.ends_with("slt: 8 passed, 0 failed, 0 not in dialect\n")) << ran.out;
}
#endif

}  // namespace
}  // namespace ks::slt
