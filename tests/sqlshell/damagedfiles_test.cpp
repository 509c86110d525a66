// Damaged files under the engine, on every file type kept on disk (the
// D-ISAM stand-in; Micro Focus files through the bridge where built; the
// temporary files live in memory, out of reach of damage): a file
// cut short, emptied or garbled in its header, a record or its index, a
// system table cut short, and numeric fields whose content is no number.
// Each ends within its time limit with an error, or with the values read as
// NULL and a warning naming the record and the column; nothing reads short
// without a word.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "tests/datasrc/table_files.h"
#include "tests/support/bounded_run.h"
#include "tests/support/scratch_files.h"
#include "tools/sqlshell/shellmain.h"

namespace ks::test {
namespace {

const ::testing::Environment* const kDamageLibraries =
    ::testing::AddGlobalTestEnvironment(new DataSourceLibraries);

constexpr auto kCaseLimit = std::chrono::seconds(60);

// The engine shell in this process over the catalog in `dir`: what it wrote
// to either stream.
std::string Shell(const std::string& dir, const char* type, const std::string& input,
                  bool create = false) {
    // The system tables stay on the stand-in: Micro Focus catalogs need keys
    // of several parts that GnuCOBOL's handler lacks.
    std::vector<std::string> args = {"--dir", dir, "--type", type, "--catalog-type", "isam"};
    if (create) {
        args.push_back("--create");
    }
    std::istringstream in(input);
    std::ostringstream out;
    sqlshell::ShellMain(args, in, out, out);
    return out.str();
}

struct DiskKind {
    FileKind kind;
    const char* type;          // of the shell's command line
    const char* table_file;    // the data file of table T
    const char* index_file;    // its index, when a file of its own
    const char* columns_file;  // of the system tables, when of this kind
    const char* tables_file;
};

const DiskKind kDiskKinds[] = {
    {kFileKinds[1], "isam", "T.dat", "T.idx", "SYSCOLUM.dat", "SYSTABLE.dat"},
    {kFileKinds[2], "mf", "T", nullptr, nullptr, nullptr},
};

// Where the second record of T lies: its ID (4 bytes, big-endian 2) and the
// packed 1234567 that follows it.
std::size_t SecondRecord(const std::string& bytes) {
    return bytes.find(std::string("\x00\x00\x00\x02\x12\x34\x56\x7C", 8));
}

enum class File { kTable, kIndex, kColumns, kTables };

struct DamageCase {
    const char* what;
    File file;
    std::function<void(std::string&)> damage;
    // What the queries must say, on the stand-in's files (whose slots carry
    // checksums) and on Micro Focus files; null: no such damage there.
    const char* on_isam;
    const char* on_mf;
};

const char* const kOpenError = "Error opening file ";
const char* const kBadPacked =
    "22018 Invalid numeric content in the field of table T, record 2, column P";
const char* const kBadDisplay =
    "22018 Invalid numeric content in the field of table T, record 2, column D";

const DamageCase kDamageCases[] = {
    // GnuCOBOL's handler (over Berkeley DB) would read a Micro Focus file
    // cut short as an empty one: the cut is seen before it opens the file.
    {"cut in half", File::kTable, [](std::string& d) { d.resize(d.size() / 2); }, kOpenError,
     kOpenError},
    {"one byte short", File::kTable, [](std::string& d) { d.pop_back(); }, kOpenError, kOpenError},
    {"of length 0", File::kTable, [](std::string& d) { d.clear(); }, kOpenError, kOpenError},
    {"garbled header", File::kTable,
     [](std::string& d) {
         for (std::size_t i = 0; i < 16 && i < d.size(); ++i) {
             d[i] = static_cast<char>(d[i] ^ 0x5A);
         }
     },
     kOpenError, kOpenError},
    {"garbled record", File::kTable, [](std::string& d) { d[SecondRecord(d) + 10] = '#'; },
     kOpenError, nullptr},
    {"garbled index", File::kIndex,
     [](std::string& d) { d[d.size() / 2] = static_cast<char>(d[d.size() / 2] ^ 0x21); },
     kOpenError, nullptr},
    {"SYSCOLUMNS cut in half", File::kColumns, [](std::string& d) { d.resize(d.size() / 2); },
     kOpenError, kOpenError},
    {"SYSTABLES cut in half", File::kTables, [](std::string& d) { d.resize(d.size() / 2); },
     kOpenError, kOpenError},
    {"a packed sign nibble A", File::kTable,
     [](std::string& d) { d[SecondRecord(d) + 7] = '\x7A'; }, kOpenError, kBadPacked},
    {"a packed digit nibble B", File::kTable,
     [](std::string& d) { d[SecondRecord(d) + 4] = '\x1B'; }, kOpenError, kBadPacked},
    {"a letter among DISPLAY digits", File::kTable,
     [](std::string& d) { d[SecondRecord(d) + 10] = 'x'; }, kOpenError, kBadDisplay},
    {"a DISPLAY sign byte of no sign", File::kTable,
     [](std::string& d) { d[SecondRecord(d) + 14] = '\x89'; }, kOpenError, kBadDisplay},
};

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

class DamagedFiles : public ::testing::TestWithParam<DiskKind> {};

TEST_P(DamagedFiles, AreNeverReadShortOrWrongWithoutAWord) {
    const DiskKind& disk = GetParam();
    if (!KindAvailable(disk.kind)) {
        GTEST_SKIP() << "no " << disk.kind.label << " files in this build";
    }
    os::ScopedTempDirectory dir("damaged");
    const std::string made = Shell(dir.path(), disk.type,
                                   "CREATE TABLE T (ID INTEGER, P NUMERIC(7,0), D DECIMAL(7,0), "
                                   "PRIMARY KEY (ID));"
                                   "INSERT INTO T VALUES (1, 1234567, 7654321);"
                                   "INSERT INTO T VALUES (2, 1234567, 7654321);",
                                   true);
    ASSERT_EQ(Occurrences(made, "1 row"), 2u) << made;
    const std::string intact =
        Shell(dir.path(), disk.type, "SELECT ID, P, D FROM T; SELECT SUM(P), SUM(D) FROM T;");
    ASSERT_EQ(intact,
              "1 | 1234567 | 7654321\n2 | 1234567 | 7654321\n(2 rows)\n"
              "2469134 | 15308642\n(1 row)\n");
    for (const DamageCase& c : kDamageCases) {
        const char* expected = disk.type == std::string("isam") ? c.on_isam : c.on_mf;
        const char* name = c.file == File::kTable     ? disk.table_file
                           : c.file == File::kIndex   ? disk.index_file
                           : c.file == File::kColumns ? disk.columns_file
                                                      : disk.tables_file;
        if (expected == nullptr || name == nullptr) {
            continue;
        }
        SCOPED_TRACE(c.what);
        const std::string path = dir.File(name);
        const std::string original = ReadFileBytes(path);
        ASSERT_FALSE(original.empty()) << path;
        std::string damaged = original;
        c.damage(damaged);
        ASSERT_NE(damaged, original);
        ASSERT_TRUE(WriteFileBytes(path, damaged));
        // The files written an hour ago as far as their status tells: the
        // session keeps the table's definition and file open from the first
        // statement to the second, whose report must still count the
        // records of its own reading.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            std::filesystem::last_write_time(
                entry.path(), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        }
        std::string said;
        RunBounded(
            [&] {
                said = Shell(dir.path(), disk.type,
                             "SELECT ID, P, D FROM T; SELECT SUM(P), SUM(D) FROM T;");
            },
            kCaseLimit);
        if (expected == kOpenError) {
            EXPECT_NE(said.find(kOpenError), std::string::npos) << said;
            EXPECT_EQ(said.find("rows)"), std::string::npos) << said;
        } else {
            // Both statements read the record: the row shows NULL, the sum
            // leaves it out, and each says so.
            EXPECT_EQ(Occurrences(said, expected), 2u) << said;
            const char* row =
                expected == kBadPacked ? "\n2 | NULL | 7654321\n" : "\n2 | 1234567 | NULL\n";
            EXPECT_NE(said.find(row), std::string::npos) << said;
        }
        ASSERT_TRUE(WriteFileBytes(path, original));
    }
    EXPECT_EQ(Shell(dir.path(), disk.type, "SELECT ID, P, D FROM T; SELECT SUM(P), SUM(D) FROM T;"),
              intact);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedFiles, ::testing::ValuesIn(kDiskKinds),
                         [](const ::testing::TestParamInfo<DiskKind>& param_info) {
                             return std::string(param_info.param.type);
                         });

}  // namespace
}  // namespace ks::test
