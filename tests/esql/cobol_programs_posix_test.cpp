// GnuCOBOL programs (programs/*.cbl), translated by hand or by the tests'
// EXEC SQL translator from programs/*.sqb, and the worked examples of
// docs/embedded-sql.md (samples/esql), calling the run time's entries
// with the shipped copybooks, compiled with cobc -std=mf against the
// built esqlrun32 and run on each database (each example twice in a row):
// their output must be exactly the expected file beside them, and the
// table a program leaves must hold exactly its rows, as python3-pyodbc
// reads them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "lib/base/platform/process/environment.h"
#include "lib/base/registry/registry.h"
#include "runtime/esql/process/settings.h"
#include "tests/esql/esql_fixture.h"
#include "tests/esql/esql_harness.h"
#include "tests/support/pyodbc_rows.h"
#include "tests/support/scratch_files.h"

namespace {

// The program is not sanitized; a sanitized run time brings the
// sanitizer's library in behind it, and the COBOL run time's leaks are
// not ours to find.
#if defined(__SANITIZE_ADDRESS__)
const std::string kSanitizerOptions = "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 ";
#else
const std::string kSanitizerOptions;
#endif

// The directory of this test program, where esqlrun32 is built too.
std::string BuiltDirectory() {
    char path[4096] = {};
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string self(path, length > 0 ? static_cast<size_t>(length) : 0);
    return self.substr(0, self.find_last_of('/'));
}

// What a program leaves in its table (@T@ in the query): NULLs, amounts
// of eighteen digits to the cent and their exact sum, the lowest values of
// the host variables and a text filling its field.
struct TableCheck {
    const char* program;
    const char* query;
    const char* rows;
    const char* not_on = "";  // a database that cannot give these rows
};

const TableCheck kTableChecks[] = {
    {"CUSTSUM", "SELECT ID, AMOUNT, NOTE, BONUS FROM @T@ ORDER BY ID",
     "-2147483648|-9999999999999999.99|ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ|-32768\n"
     "1|1234567890123455.78|CUSTOMER|1\n2|1234567890123454.78|CUSTOMER|-\n"
     "3|1234567890123453.78|CUSTOMER|3\n4|1234567890123452.78|CUSTOMER|-\n"
     "5|1234567890123451.78|CUSTOMER|5\n"},
    // SQLite keeps the amounts as text: its SUM would be a double.
    {"CUSTSUM", "SELECT SUM(AMOUNT), COUNT(BONUS) FROM @T@", "-3827160549382731.09|4\n", "sqlite"},
    {"DYNSQL", "SELECT ID, NAME FROM @T@ ORDER BY ID", "1|NAME 1\n2|NAME 2\n3|NAME 3\n"},
    {"CUSTESQL", "SELECT ID, AMOUNT, NOTE, BONUS, RATE FROM @T@ ORDER BY ID",
     "1|1234567890123455.78|CUSTOMER 'O\"NEIL'|1|-123.4567\n"
     "3|1234567890123453.78|CUSTOMER 'O\"NEIL'|3|-370.3701\n"
     "4|1234567890123452.78|CUSTOMER 'O\"NEIL'|-|-493.8268\n"
     "5|1234567890123451.78|CUSTOMER 'O\"NEIL'|5|-617.2835\n"},
    // The examples name their tables themselves.
    {"EXSINGLE", "SELECT ID, NAME, AMOUNT FROM EX_SINGLE ORDER BY ID",
     "1|ADA|1234.50\n2|GRACE|-99.99\n3|-|0.00\n", "sqlite"},
    {"EXCURSOR", "SELECT ID, NAME, QTY FROM EX_CURSOR ORDER BY ID",
     "1|ITEM 1|10\n2|ITEM 2|20\n3|ITEM 3|31\n4|ITEM 4|41\n5|ITEM 5|51\n"},
    {"EXTXN", "SELECT ID FROM EX_TXN ORDER BY ID", "1\n2\n3\n4\n5\n"},
    {"EXTXN.manual", "SELECT ID FROM EX_TXN ORDER BY ID", "4\n5\n"},
};

// The table each example makes.
const std::map<std::string, std::string, std::less<>> kExampleTables = {{"EXSINGLE", "EX_SINGLE"},
                                                                        {"EXCURSOR", "EX_CURSOR"},
                                                                        {"EXPREPCR", "EX_PREPARED"},
                                                                        {"EXDYNSQL", "EX_DYNAMIC"},
                                                                        {"EXTXN", "EX_TXN"}};

// A program of programs/ or of the examples, the database it runs on, and
// for a second run of one program, how it differs: "manual" runs with
// autocommit off (SQL_ATTR_AUTOCOMMIT 0 in the run time's settings) and
// compares with <program>.manual.expected.
struct ProgramRun {
    const char* program;
    const char* database;
    const char* variant = "";
};

class EsqlCobolTest : public ks::test::EsqlTest, public ::testing::WithParamInterface<ProgramRun> {
  protected:
    static bool IsExample(std::string_view name) { return kExampleTables.contains(name); }
    static std::string SourceDirectory(std::string_view name) {
        return IsExample(name) ? KS_ESQL_EXAMPLES_DIR : KS_ESQL_PROGRAMS_DIR;
    }
    // Compiles programs/<name>.cbl with the copybooks and links the run
    // time, once per process; the executable, or empty after a failure.
    static std::string Compile(const std::string& name) {
        static const ks::os::ScopedTempDirectory built("ksesqlcobol");
        static std::map<std::string, std::string> executables;
        if (auto it = executables.find(name); it != executables.end()) {
            return it->second;
        }
        std::string executable = built.File(name);
        std::string directory = BuiltDirectory();
        std::string command =
            "cobc -x -std=mf -fstatic-call -I '" + std::string(KS_ESQL_COPYBOOKS) + "' -I '" +
            KS_ESQL_EXAMPLES_DIR + "' -o '" + executable + "' '" + SourceDirectory(name) + "/" +
            name + ".cbl' -L'" + directory + "' -l:" KS_ESQL_FILE_NAME " -Q -Wl,-rpath,'" +
            directory + "' > '" + executable + ".log' 2>&1";
        if (std::system(command.c_str()) != 0) {
            ADD_FAILURE() << ks::test::ReadFileBytes(executable + ".log");
            return {};
        }
        executables.emplace(name, executable);
        return executable;
    }
};

TEST_P(EsqlCobolTest, PrintsItsExpectedOutput) {
    if (std::system("cobc --version > /dev/null 2>&1") != 0) {
        GTEST_FAIL() << "GnuCOBOL (cobc) is not installed";
    }
    const std::string program = GetParam().program;
    const std::string database = GetParam().database;
    std::string connection = ConnectionString(database);
    if (connection.empty()) {
        GTEST_SKIP() << database << " is not available";
    }
    std::string executable = Compile(program);
    ASSERT_FALSE(executable.empty());
    const std::string variant = GetParam().variant;
    const std::string run_name = variant.empty() ? program : program + "." + variant;
    std::string output = File(run_name + ".out");
    // SQLite keeps only fifteen digits of a NUMERIC column.
    std::string decimal = database == "sqlite" ? "VARCHAR(24)" : "DECIMAL(18,2)";
    // The translated program and the examples name their tables in their
    // statements; the others take a name of their own.
    const auto example = kExampleTables.find(program);
    const std::string table = example != kExampleTables.end() ? example->second
                              : program == "CUSTESQL"         ? program
                                                              : ks::test::UniqueName("cobol");
    const std::string directory = File("");
    // The run time's settings: a hive of the test's own, empty but for
    // what the variant sets.
    const ks::os::ScopedEnv hive("KESTRUM_REGISTRY_MACHINE", File(run_name + ".reg"));
    if (variant == "manual") {
        ASSERT_TRUE(ks::reg::MakeSystemStore()
                        ->SetValue(ks::reg::Hive::kLocalMachine, ks::esql::kEsqlSettingsKey,
                                   ks::reg::Value::Dword("SQL_ATTR_AUTOCOMMIT", 0))
                        .ok());
    }
    std::string run = kSanitizerOptions + "ESQL_CONNECT='" + connection + "' ESQL_TABLE='" + table +
                      "' ESQL_DECIMAL='" + decimal + "' '" + executable + "' > '" + output +
                      "' 2>&1";
    // An example drops the table an earlier run left: run twice in a row,
    // it prints the same both times.
    const int runs = example != kExampleTables.end() ? 2 : 1;
    for (int pass = 1; pass <= runs; ++pass) {
        EXPECT_EQ(std::system(run.c_str()), 0) << ks::test::ReadFileBytes(output);
        EXPECT_EQ(ks::test::ReadFileLines(output),
                  ks::test::ReadFileLines(SourceDirectory(program) + "/" + run_name + ".expected"))
            << "run " << pass;
    }
    for (const TableCheck& check : kTableChecks) {
        if (check.program == run_name && check.not_on != database) {
            std::string query = check.query;
            if (const std::size_t at = query.find("@T@"); at != std::string::npos) {
                query.replace(at, 3, table);
            }
            EXPECT_EQ(ks::test::PyodbcRows(connection, query, directory), check.rows) << query;
        }
    }
    EXPECT_EQ(ks::test::PyodbcRows(connection, "DROP TABLE " + table, directory), "");
}

INSTANTIATE_TEST_SUITE_P(
    Programs, EsqlCobolTest,
    ::testing::Values(ProgramRun{"CUSTSUM", "sqlite"}, ProgramRun{"CUSTSUM", "postgresql"},
                      ProgramRun{"CUSTSUM", "mariadb"}, ProgramRun{"DYNSQL", "sqlite"},
                      ProgramRun{"DYNSQL", "postgresql"}, ProgramRun{"DYNSQL", "mariadb"},
                      ProgramRun{"CUSTESQL", "sqlite"}, ProgramRun{"CUSTESQL", "postgresql"},
                      ProgramRun{"CUSTESQL", "mariadb"}),
    [](const ::testing::TestParamInfo<ProgramRun>& param_info) {
        return std::string(param_info.param.program) + "_" + param_info.param.database;
    });

// The worked examples of docs/embedded-sql.md, on each database.
std::vector<ProgramRun> ExampleRuns() {
    std::vector<ProgramRun> runs;
    for (const char* database : {"sqlite", "postgresql", "mariadb"}) {
        for (const char* program : {"EXSINGLE", "EXCURSOR", "EXPREPCR", "EXDYNSQL", "EXTXN"}) {
            runs.push_back({program, database});
        }
        runs.push_back({"EXTXN", database, "manual"});
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Examples, EsqlCobolTest, ::testing::ValuesIn(ExampleRuns()),
                         [](const ::testing::TestParamInfo<ProgramRun>& param_info) {
                             return std::string(param_info.param.program) + "_" +
                                    param_info.param.database +
                                    (*param_info.param.variant
                                         ? std::string("_") + param_info.param.variant
                                         : "");
                         });

}  // namespace
