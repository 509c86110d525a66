/*
 * Prepares, compiles and runs the COBOL test programs, either on GnuCOBOL's own files or through
 * the SQLRECIO32 file handler on a test database. Preparing a database connects db_, sets the
 * handler's environment and writes sqlrecio.cfg with the tables and field descriptions it names;
 * this has to come before a program runs through the handler. Executables are compiled once and
 * shared by all tests of the process, while output, configuration and log belong to the single
 * test. When a database is missing, skipped_ holds the reason for the test to report.
 */
#include "tests/filehandler/cobol_program_posix.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>

#include "lib/base/platform/files/tempfile.h"
#include "runtime/filehandler/tables/scriptsplit.h"
#include "tests/filehandler/exports.h"
#include "tests/support/databases/test_databases.h"
#include "tests/support/scratch_files.h"

namespace ks::test {

namespace {

const std::string kPrograms = KS_COBOL_PROGRAMS_DIR;

bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// The parameter is unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold.
std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// programs/<stem>.<way><suffix> where there is one, else
// programs/<stem><suffix>; empty when neither is there.
std::string ForWay(const std::string& stem, std::string_view way, const std::string& suffix) {
    std::string own = kPrograms + "/" + stem + "." + std::string(way) + suffix;
    // Without the check for an empty way, the name tried would have two dots in a row, as in
    // "rerun..expected".
    if (!way.empty() && Exists(own)) {
        return own;
    }
    std::string shared = kPrograms + "/" + stem + suffix;
    return Exists(shared) ? shared : std::string();
}

std::vector<std::string> Words(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

}  // namespace

std::string ProgramSource(std::string_view name) {
    return kPrograms + "/" + std::string(name) + ".cbl";
}

// Reads the settings from the comment lines at the top of a program. A line "Files:
// LOCKFILE=LOCKS" gives the assign name LOCKFILE on the table LOCKS. Several "Files:" lines add
// up, while a later "Runs:" line replaces an earlier one.
ProgramHeader ReadProgramHeader(std::string_view name) {
    ProgramHeader header;
    for (const std::string& line : ReadFileLines(ProgramSource(name))) {
        // Any line with this word ends the header, even a comment, so the settings must stand
        // above it.
        if (line.find("DIVISION") != std::string::npos) {
            break;
        }
        // Index 6 is column 7, where fixed-format COBOL marks a comment with an asterisk.
        if (line.size() < 7 || line[6] != '*') {
            continue;
        }
        std::vector<std::string> words = Words(line.substr(7));
        if (words.empty()) {
            continue;
        }
        if (words.front() == "Runs:") {
            header.runs.assign(words.begin() + 1, words.end());
        } else if (words.front() == "Files:") {
            for (auto word = words.begin() + 1; word != words.end(); ++word) {
                // A word without "=" gives npos, and npos + 1 wraps to 0, so the whole word serves
                // as both assign name and table name.
                size_t equals = word->find('=');
                header.files.push_back({word->substr(0, equals), word->substr(equals + 1)});
            }
        }
    }
    return header;
}

// Gives names such as "rerun/sqlite", one for each way in a program's "Runs:" line; a program
// without that line is left out.
std::vector<std::string> ListedProgramRuns() {
    std::vector<std::string> programs;
    for (const auto& entry : std::filesystem::directory_iterator(kPrograms)) {
        if (entry.path().extension() == ".cbl") {
            programs.push_back(entry.path().stem().string());
        }
    }
    // Directory iteration has no defined order; sorting keeps the list the same from run to run.
    std::sort(programs.begin(), programs.end());
    std::vector<std::string> runs;
    for (const std::string& program : programs) {
        for (const std::string& way : ReadProgramHeader(program).runs) {
            runs.push_back(program + "/" + way);
        }
    }
    return runs;
}

void CobolProgramTest::SetUp() {
    if (std::system("cobc --version > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "GnuCOBOL (cobc) is not installed";
    }
}

// Returns false only when the database is missing, with skipped_ set. GnuCOBOL's own files need no
// preparation.
bool CobolProgramTest::UseWay(std::string_view way, const std::vector<ProgramFile>& files) {
    if (way == kGnuCobol) {
        return true;
    }
    // A test may have called UseDatabase itself and stored the result, as the kill test does; its
    // connection is then kept.
    if (connection_.empty()) {
        connection_ = UseDatabase(std::string(way));
    }
    if (connection_.empty()) {
        return false;
    }
    std::string mapping = "[Files]\n";
    for (const ProgramFile& file : files) {
        std::string stem = LowerCase(file.table);
        // The result is ignored because the table may not exist. For a table that has only a .cre
        // script, this drop is what leaves it to be made during the run.
        db_.Exec("DROP TABLE " + OdbcSession::Quoted(file.table));
        if (std::string script = ForWay(stem, way, ".sql"); !script.empty()) {
            // The script is split because each statement is executed, and reported on failure, by
            // itself.
            for (const std::string& statement : fh::SplitScript(ReadFileBytes(script))) {
                EXPECT_TRUE(db_.Exec(statement)) << way << ": " << statement;
            }
        }
        std::string specification = "TBL=" + file.table + ";";
        if (std::string rdf = ForWay(stem, way, ".rdf"); !rdf.empty()) {
            Write(stem + ".rdf", ReadFileBytes(rdf));
            specification += "RDF=" + stem + ".rdf;";
        }
        if (std::string create = ForWay(stem, way, ".cre"); !create.empty()) {
            Write(file.table + ".CRE", ReadFileBytes(create));
        }
        // One entry reads LOCKFILE='TBL=LOCKS;RDF=locks.rdf;...' with the connection string at its
        // end. The file is written once after the loop, so it holds the entries of all files.
        mapping += file.assign + "='" + specification + connection_ + "'\n";
    }
    Write("sqlrecio.cfg", mapping);
    return true;
}

// Returns the path of the executable, or an empty string after recording a failure. A failed
// compilation is not remembered, so the next call tries again.
std::string CobolProgramTest::Build(const std::string& source, bool through_handler) {
    static std::mutex mutex;
    static const os::ScopedTempDirectory built("kscobol");
    static std::map<std::pair<std::string, bool>, std::string> executables;
    // The lock test runs two programs from two threads, so the map needs the lock. It is held
    // during compilation as well, which keeps two threads from building into the same path.
    std::lock_guard lock(mutex);
    auto key = std::make_pair(source, through_handler);
    if (auto it = executables.find(key); it != executables.end()) {
        return it->second;
    }
    // The number of finished builds serves as the file name. Entries are never removed, so no
    // finished executable is overwritten.
    std::string executable = built.File(std::to_string(executables.size()));
    std::string library = SqlrecioPath();
    // The library path must contain a slash; the directory goes to -L and the rest, as an exact
    // file name, to -l:. The rpath lets the executable find the library at run time without a
    // search path in the environment.
    std::string directory = library.substr(0, library.find_last_of('/'));
    std::string compile = "cobc -x -std=mf " +
                          std::string(through_handler ? "-fcallfh=SQLRECIO32 " : "") + "-I '" +
                          kPrograms + "' -o '" + executable + "' '" + source + "' -L'" + directory +
                          "' -l:" + library.substr(directory.size() + 1) + " -Q -Wl,-rpath,'" +
                          directory + "' > '" + executable + ".cobc' 2>&1";
    if (std::system(compile.c_str()) != 0) {
        ADD_FAILURE() << source << ":\n" << ReadFileBytes(executable + ".cobc");
        return {};
    }
    executables.emplace(key, executable);
    return executable;
}

std::vector<std::string> CobolProgramTest::Run(const std::string& executable,
                                               const std::string& name) {
    // Build has already recorded the failure, so no second one is added here.
    if (executable.empty()) {
        return {};
    }
    std::string output = File(name + ".out");
    std::string run = kRunPrefix + "'" + executable + "' > '" + output + "' 2>&1";
    // A non-zero exit is a failure but does not stop here: the lines printed so far are still
    // returned for comparison.
    EXPECT_EQ(std::system(run.c_str()), 0) << name << ":\n" << ReadFileBytes(output);
    return ReadFileLines(output);
}

std::vector<std::string> CobolProgramTest::RunProgram(std::string_view name, std::string_view way) {
    std::string executable = Build(ProgramSource(name), way != kGnuCobol);
    // The way is part of the output name, as in "lockholder.postgresql.out". Programs with
    // different names can run side by side in one test, while a repeated run overwrites its
    // earlier output.
    return Run(executable, std::string(name) + "." + std::string(way));
}

std::vector<std::string> CobolProgramTest::Expected(std::string_view name, std::string_view way) {
    std::string expected = ForWay(std::string(name), way, ".expected");
    if (expected.empty()) {
        ADD_FAILURE() << "programs/" << name << ".expected is missing";
        return {};
    }
    return ReadFileLines(expected);
}

// Returns the connection string to put into sqlrecio.cfg, or an empty string with the reason in
// skipped_.
std::string CobolProgramTest::UseDatabase(const std::string& name) {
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
    // MariaDB reads double quotes as string delimiters by default, and the tests' SQL uses them
    // around names. The setting holds for the session of db_ only, not for the connection a COBOL
    // program opens.
    if (name == "mariadb") {
        EXPECT_TRUE(db_.Exec("SET sql_mode = 'ANSI_QUOTES'"));
    }
    SetEnv("TLM_DATA_DEFINITIONS", File(""));
    SetEnv("TLM_WRITE_ERROR_LOG", "YES");
    SetEnv("TLM_ERROR_LOG_FILE", File("error.log"));
    return connection;
}

bool CobolProgramTest::MakeCounterFile(const std::string& connection) {
    db_.Exec("DROP TABLE \"COUNTERS\"");
    if (!db_.Exec(
            "CREATE TABLE \"COUNTERS\" (\"ID\" INTEGER NOT NULL PRIMARY KEY, \"N\" INTEGER)") ||
        !db_.Exec("INSERT INTO \"COUNTERS\" VALUES (1, 0)")) {
        return false;
    }
    Write("counters.rdf",
          "[File]\nMaxRecLen=8\n[Fields]\n"
          "ID=\"Column=ID;Offset=0;Length=4;Type=9\"\n"
          "N=\"Column=N;Offset=4;Length=4;Type=9\"\n");
    Write("sqlrecio.cfg", "[Files]\nCOUNTERS='TBL=COUNTERS;RDF=counters.rdf;" + connection + "'\n");
    return true;
}

std::vector<std::string> CobolProgramTest::LogMessages() {
    std::vector<std::string> messages;
    for (const std::string& line : ReadFileLines(File("error.log"))) {
        // Cuts the line after its first "] ", so tests compare the message without the prefix in
        // front of it.
        messages.push_back(line.substr(line.find("] ") + 2));
    }
    return messages;
}

}  // namespace ks::test
