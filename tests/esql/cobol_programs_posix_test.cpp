// GnuCOBOL programs (programs/*.cbl), translated by hand or by the tests'
// EXEC SQL translator from programs/*.sqb, calling the run time's entries
// with the shipped copybooks, compiled with cobc -std=mf against the
// built esqlrun32 and run on each database: their output must be exactly
// the expected file beside them, and the table a program leaves must hold
// exactly its rows, as python3-pyodbc reads them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>

#include "lib/base/tempfile.h"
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
    {"CUSTSUM", "SELECT SUM(AMOUNT), COUNT(BONUS) FROM @T@", "-3827160549382731.09|4\n",
     "sqlite"},
    {"DYNSQL", "SELECT ID, NAME FROM @T@ ORDER BY ID", "1|NAME 1\n2|NAME 2\n3|NAME 3\n"},
    {"CUSTESQL", "SELECT ID, AMOUNT, NOTE, BONUS, RATE FROM @T@ ORDER BY ID",
     "1|1234567890123455.78|CUSTOMER 'O\"NEIL'|1|-123.4567\n"
     "3|1234567890123453.78|CUSTOMER 'O\"NEIL'|3|-370.3701\n"
     "4|1234567890123452.78|CUSTOMER 'O\"NEIL'|-|-493.8268\n"
     "5|1234567890123451.78|CUSTOMER 'O\"NEIL'|5|-617.2835\n"},
};

// A program of programs/ and the database it runs on.
struct ProgramRun {
    const char* program;
    const char* database;
};

class EsqlCobolTest : public ks::test::EsqlTest,
                      public ::testing::WithParamInterface<ProgramRun> {
  protected:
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
        std::string command = "cobc -x -std=mf -fstatic-call -I '" +
                              std::string(KS_ESQL_COPYBOOKS) + "' -o '" + executable + "' '" +
                              KS_ESQL_PROGRAMS_DIR + "/" + name + ".cbl' -L'" + directory +
                              "' -l:" KS_ESQL_FILE_NAME " -Q -Wl,-rpath,'" + directory +
                              "' > '" + executable + ".log' 2>&1";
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
    std::string output = File(program + ".out");
    // SQLite keeps only fifteen digits of a NUMERIC column.
    std::string decimal = database == "sqlite" ? "VARCHAR(24)" : "DECIMAL(18,2)";
    // The translated program names its table in its statements; the others
    // take a name of their own.
    const std::string table = program == "CUSTESQL" ? program : ks::test::UniqueName("cobol");
    std::string run = kSanitizerOptions + "ESQL_CONNECT='" + connection + "' ESQL_TABLE='" +
                      table + "' ESQL_DECIMAL='" + decimal + "' '" + executable + "' > '" +
                      output + "' 2>&1";
    EXPECT_EQ(std::system(run.c_str()), 0) << ks::test::ReadFileBytes(output);
    EXPECT_EQ(ks::test::ReadFileLines(output),
              ks::test::ReadFileLines(std::string(KS_ESQL_PROGRAMS_DIR) + "/" + program +
                                      ".expected"));
    const std::string directory = File("");
    for (const TableCheck& check : kTableChecks) {
        if (check.program == program && check.not_on != database) {
            std::string query = check.query;
            query.replace(query.find("@T@"), 3, table);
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
    [](const ::testing::TestParamInfo<ProgramRun>& info) {
        return std::string(info.param.program) + "_" + info.param.database;
    });

}  // namespace
