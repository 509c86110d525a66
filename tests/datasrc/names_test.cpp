// Data file names of tables and table names of files.
#include <gtest/gtest.h>

#include <string>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/datasrc/tables/dsnames.h"
#include "tests/datasrc/datasrc_fixture.h"

namespace {

// Gives each test a new queue and directory, and wraps the two name functions so that a test
// compares plain strings.
class TableFileNames : public ::testing::Test {
  protected:
    std::string FileOf(const char* schema, const char* table, int filetype = 1) {
        // The buffer starts with a text that is not an expected result. A call that wrote nothing
        // would show up as "unchanged", even where the expected name is empty.
        char name[600] = "unchanged";
        EXPECT_GE(DSFileNameFromTableS(queue, "", 0, schema, DBC_NTS, table, DBC_NTS, filetype,
                                       name, sizeof name),
                  0);
        return name;
    }
    std::string TableOf(const char* file) {
        char name[300] = "unchanged";
        EXPECT_GE(DSTableFromFileNameS(queue, file, DBC_NTS, 1, name, sizeof name), 0);
        return name;
    }

    // The order of these members matters: the directory must exist before its path goes into the
    // variable, and it is destroyed after the variable's object.
    ks::os::ScopedTempDirectory windir;
    ks::os::ScopedEnv windir_env{"KESTRUM_WINDIR", windir.path()};
    ks::test::ScopedQueue queue;
};

TEST_F(TableFileNames, TablesGiveTheirFileNames) {
    // A system table gets a short name with an extension for file types 1 and 11, but keeps its
    // full name for type 13. A separator becomes an underscore wherever it stands, while dots are
    // replaced only when they are the whole name: "../x" gives ".._x" and ".." gives "__".
    const struct {
        const char* schema;
        const char* table;
        int filetype;
        const char* file;
    } cases[] = {
        {"", "ORDER LINES", 1, "ORDER_LINES"},
        {"0000001A", "ORDER LINES", 1, "0000001A_ORDER_LINES"},
        {"", "SYSTABLES", 1, "SYSTABLE.dat"},
        {"", "SYSTABLES", 11, "SYSTABLE.dat"},
        {"", "SYSTABLES", 13, "SYSTABLES"},
        {"", "SYSPRIVILEGES", 8, "SYSPRIVS.dat"},
        {"", "SYSTABLES ", 1, "SYSTABLES_"},  // names compare by bytes
        {"", "systables", 1, "systables"},
        {"", "", 1, ""},
        // Names from SQL never lead out of the catalog's directory.
        {"", "../x", 1, ".._x"},
        {"", "a/b\\c:d", 1, "a_b_c_d"},
        {"", "..", 1, "__"},
        {"", ".", 1, "_"},
        {"..", "t", 1, ".._t"},
        {"/etc", "passwd", 1, "_etc_passwd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileOf(c.schema, c.table, c.filetype), c.file) << c.schema << "." << c.table;
    }
    EXPECT_TRUE(ks::test::Messages(queue).empty());
}

TEST_F(TableFileNames, LongNamesAreCutWithAWarning) {
    std::string table(600, 'T');
    char name[600];
    // The name is cut at 511 characters although the buffer has room for 599, and the code stays
    // 0. The small buffer below gives code 1 instead: five bytes hold "ORDE" and the terminator.
    EXPECT_EQ(
        DSFileNameFromTableS(queue, "", 0, "", 0, table.c_str(), DBC_NTS, 1, name, sizeof name), 0);
    EXPECT_EQ(std::string(name), std::string(511, 'T'));
    char small[5];
    EXPECT_EQ(DSFileNameFromTableS(queue, "", 0, "", 0, "ORDERS", DBC_NTS, 1, small, sizeof small),
              1);
    EXPECT_EQ(std::string(small), "ORDE");
}

TEST_F(TableFileNames, FilesGiveTheirTableNames) {
    // The directory ends at the last separator and the extension starts at the first dot after it,
    // so "orders.dat.bak" gives ORDERS.
    EXPECT_EQ(TableOf("C:\\DATA\\orders.dat.bak"), "ORDERS");
    EXPECT_EQ(TableOf("/var/data/order lines.dat"), "ORDER_LINES");
    EXPECT_EQ(TableOf("C:tab\tle"), "TAB_LE");
    EXPECT_EQ(TableOf("plain"), "PLAIN");
    EXPECT_EQ(TableOf(""), "");
    // Only ASCII letters are raised to upper case; the bytes E9 and E0 stay as they are.
    EXPECT_EQ(TableOf("d\xe9j\xe0.dat"), "D\xe9J\xe0");
}

}  // namespace
