// GnuCOBOL programs of tests/filehandler/programs, compiled against the built
// sqlrecio32 and run one way or another: on GnuCOBOL's own file handler, or
// through sqlrecio32 on a test database. Their output is compared with the
// expected file beside them (see programs/README.md).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/filehandler/fh_fixture.h"
#include "tests/filehandler/odbc_session.h"

namespace ks::test {

// The program itself is not sanitized; a sanitized handler brings the
// sanitizer's run time in behind it, and leaks of the COBOL run time are not
// ours to find.
#if defined(__SANITIZE_ADDRESS__)
inline const std::string kRunPrefix = "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 ";
#else
inline const std::string kRunPrefix;
#endif

// The way that keeps a program's files on GnuCOBOL's own file handler; every
// other way is a test database's name ("sqlite", "postgresql", "mariadb"),
// reached through sqlrecio32.
inline constexpr std::string_view kGnuCobol = "gnucobol";

// A name the program ASSIGNs and the table that holds the file through
// sqlrecio32.
struct ProgramFile {
    std::string assign;
    std::string table;
};

// What a program says of itself in comment lines before its first division:
//   * Runs: gnucobol sqlite postgresql mariadb
//   * Files: DUPFILE=DUPS
struct ProgramHeader {
    std::vector<std::string> runs;
    std::vector<ProgramFile> files;
};

// The path of programs/<name>.cbl.
std::string ProgramSource(std::string_view name);
ProgramHeader ReadProgramHeader(std::string_view name);
// "<program>/<way>" for every way every program of the folder names in its
// "Runs:" line.
std::vector<std::string> ListedProgramRuns();

class CobolProgramTest : public FileHandlerTest {
  protected:
    void SetUp() override;

    // Makes `way` ready for a program with `files`: for a database, connects
    // `db_` to it (unless `connection_` says it is), drops each table and runs its setup script,
    // and maps each file to its table in "sqlrecio.cfg" (see programs/README.md). False when the
    // database is missing, with the reason in `skipped_`.
    bool UseWay(std::string_view way, const std::vector<ProgramFile>& files);
    // The executable of `source` (a .cbl file), compiled once per process,
    // with sqlrecio32 as its file handler or with GnuCOBOL's own.
    std::string Build(const std::string& source, bool through_handler);
    // Runs `executable` in the test directory; its output lines (the
    // output is kept in <name>.out).
    std::vector<std::string> Run(const std::string& executable, const std::string& name);
    // Builds and runs programs/<name>.cbl the way `UseWay` made ready.
    std::vector<std::string> RunProgram(std::string_view name, std::string_view way);
    // The expected output of programs/<name>.cbl run `way`:
    // <name>.<way>.expected where there is one, else <name>.expected.
    std::vector<std::string> Expected(std::string_view name, std::string_view way = {});

    // Connects `db_` to the test database `name` (SQLite: a file of the
    // test; MariaDB with ANSI quotes, as the file handler speaks to it) and
    // lets the file handler find its definitions in the test directory and
    // write its error log there. The connection string; empty when the
    // database is missing, with the reason in `skipped_`.
    std::string UseDatabase(const std::string& name);
    // The log's lines without their time stamps.
    std::vector<std::string> LogMessages();
    // The table COUNTERS, record 1 counting 0, made afresh on the database
    // `db_` is connected to (`connection`), and the file of
    // programs/counterfile.cpy mapped to it; false when the table fails.
    bool MakeCounterFile(const std::string& connection);

    OdbcSession db_;
    std::string connection_;  // of `db_`
    std::string skipped_;
};

}  // namespace ks::test
