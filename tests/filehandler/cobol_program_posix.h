// GnuCOBOL programs compiled against the built sqlrecio32 and run, for the
// tests that drive the file handler the way a COBOL run time does.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/filehandler/exports.h"
#include "tests/filehandler/fh_fixture.h"
#include "tests/filehandler/odbc_session.h"
#include "tests/support/databases/test_databases.h"
#include "tests/support/scratch_files.h"

namespace ks::test {

// The program itself is not sanitized; a sanitized handler brings the
// sanitizer's run time in behind it, and leaks of the COBOL run time are not
// ours to find.
#if defined(__SANITIZE_ADDRESS__)
inline const std::string kRunPrefix = "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 ";
#else
inline const std::string kRunPrefix;
#endif

class CobolProgramTest : public FileHandlerTest {
  protected:
    void SetUp() override {
        if (std::system("cobc --version > /dev/null 2>&1") != 0) {
            GTEST_SKIP() << "GnuCOBOL (cobc) is not installed";
        }
    }

    // Compiles `source` with `options` against the built shared object and
    // runs it; its output lines.
    std::vector<std::string> CompileAndRun(const std::string& name, const std::string& source,
                                           const std::string& options) {
        Write(name + ".cbl", source);
        std::string library = SqlrecioPath();
        std::string directory = library.substr(0, library.find_last_of('/'));
        std::string compile = "cobc -x -std=mf " + options + " -o '" + File(name) + "' '" +
                              File(name + ".cbl") + "' -L'" + directory +
                              "' -l:" + library.substr(directory.size() + 1) + " -Q -Wl,-rpath,'" +
                              directory + "' > '" + File(name + ".cobc") + "' 2>&1";
        EXPECT_EQ(std::system(compile.c_str()), 0) << ReadFileBytes(File(name + ".cobc"));
        std::string run =
            kRunPrefix + ("'" + File(name) + "' > '" + File(name + ".out") + "' 2>&1");
        EXPECT_EQ(std::system(run.c_str()), 0) << ReadFileBytes(File(name + ".out"));
        return ReadFileLines(File(name + ".out"));
    }

    // Compiles and runs the program `stem`.cbl of tests/filehandler/programs.
    std::vector<std::string> RunProgramFile(const std::string& stem, const std::string& options) {
        return CompileAndRun(stem, ReadFileBytes(ProgramFile(stem + ".cbl")), options);
    }

    // The lines `stem`.expected of tests/filehandler/programs: what the
    // program shows with GnuCOBOL's own indexed file.
    static std::vector<std::string> ExpectedOutput(const std::string& stem) {
        return ReadFileLines(ProgramFile(stem + ".expected"));
    }

    static std::string ProgramFile(const std::string& name) {
        return std::string(KS_FH_PROGRAMS_DIR) + "/" + name;
    }

    // Connects `db_` to the test database `name` (SQLite: a file of the
    // test; MariaDB with ANSI quotes, as the file handler speaks to it) and
    // lets the file handler find its definitions in the test directory and
    // write its error log there. The connection string; empty when the
    // database is missing, with the reason in `skipped_`.
    std::string UseDatabase(const std::string& name) {
        TestDatabase database = FindTestDatabase(name);
        if (database.connection.empty()) {
            skipped_ = database.why;
            return "";
        }
        std::string connection = database.connection;
        if (name == "sqlite") {
            connection += ";Database=" + File("test.db");
        }
        EXPECT_TRUE(db_.Connect(connection)) << name;
        if (name == "mariadb") {
            EXPECT_TRUE(db_.Exec("SET sql_mode = 'ANSI_QUOTES'"));
        }
        SetEnv("TLM_DATA_DEFINITIONS", File(""));
        SetEnv("TLM_WRITE_ERROR_LOG", "YES");
        SetEnv("TLM_ERROR_LOG_FILE", File("error.log"));
        return connection;
    }

    // The log's lines without their time stamps.
    std::vector<std::string> LogMessages() {
        std::vector<std::string> messages;
        for (const std::string& line : ReadFileLines(File("error.log"))) {
            messages.push_back(line.substr(line.find("] ") + 2));
        }
        return messages;
    }

    OdbcSession db_;
    std::string skipped_;
};

}  // namespace ks::test
