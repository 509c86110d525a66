// The system tables of the layout scripts: every built-in layout to the
// byte, layout files, and the refusals when there is no layout.
#include <gmock/gmock.h>

#include <fstream>
#include <string>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "lib/base/platform/files/windir.h"
#include "lib/datasrc/layout.h"
#include "lib/datasrc/layoutscripts.h"
#include "tests/datasrc/datasrc_fixture.h"

namespace {

using ks::datasrc::LayoutSource;
using ks::datasrc::SystemTables;
using ks::test::ScopedQueue;

// One expected table as plain text. The keys and columns members hold just what KeysOf and
// ColumnsOf write for a table, so a difference of one separator or blank fails the comparison. The
// file member is the bare file name; the test puts the directory and the separator before it.
struct LayoutTable {
    const char* name;
    DBCLEN record_length;
    const char* file;
    const char* keys;
    const char* columns;
};

#include "tests/datasrc/layout_cases.inc"

// Writes the columns in table order as "name offset length", separated by a comma and a blank,
// with a star after a column whose nullable is 0. A two-byte column A at offset 0 that may not be
// null gives "A 0 2*". DSColumnAt counts from 1, hence the loop bounds.
std::string ColumnsOf(const DSTABLE_S* table) {
    std::string text;
    for (int i = 1; i <= table->columns; ++i) {
        const DSCOLUMN_S* column = DSColumnAt(table, i);
        // The std::string in the middle makes the plus signs join text; between two literals they
        // would not compile.
        text += (i > 1 ? ", " : "") + std::string(column->name) + " " +
                std::to_string(column->offset) + " " + std::to_string(column->length) +
                (column->nullable == 0 ? "*" : "");
    }
    return text;
}

// Writes the keys in table order, "U " before a unique key and "D " before one that allows
// duplicates, with commas between the column names. A unique key over A and B followed by a
// duplicate key over B gives "U A,B | D B".
std::string KeysOf(const DSTABLE_S* table) {
    std::string text;
    for (int k = 1; k <= table->keys; ++k) {
        const DSKEY_S* key = DSKeyAt(table, k);
        text += (k > 1 ? " | " : "") + std::string(key->nonunique != 0 ? "D " : "U ");
        for (int c = 1; c <= key->components; ++c) {
            const DSCOMPONENT* component = DSComponentAt(key, c);
            // The column is reached through the component, and both must describe the same bytes
            // of the record. These expectations report a difference but let the text be finished.
            const DSCOLUMN_S* column = DSComponentColumnAt(component, 1);
            EXPECT_EQ(component->offset, column->offset) << table->name;
            EXPECT_EQ(component->length, column->length) << table->name;
            text += (c > 1 ? "," : "") + std::string(column->name);
        }
    }
    return text;
}

// Takes the furthest end of the columns, not their sum or the end of the last one, so gaps,
// overlaps and column order make no difference. Columns at 0 for 32 and at 32 for 2 bytes give 34;
// a table without columns gives 0.
DBCLEN RecordLength(const DSTABLE_S* table) {
    DBCLEN end = 0;
    for (int i = 1; i <= table->columns; ++i) {
        const DSCOLUMN_S* column = DSColumnAt(table, i);
        end = std::max(end, column->offset + column->length);
    }
    return end;
}

// Characters as characters, bytes as bytes, whole numbers as signed binary.
int NativeTypeOf(int sqltype) {
    // SQL types not listed count as bytes. A layout column of a new type is expected to have
    // native type 4 until it gets a case here.
    switch (sqltype) {
        case 1:
        case 12:
            return 1;
        case -6:
        case 4:
        case 5:
            return 13;
        default:
            return 4;
    }
}

// One run of the parameterized test. The tables are held by pointer, so several file types can
// share one list of expected tables, and the list must outlive the test run.
struct LayoutCase {
    const char* title;
    int version;
    int file_type;
    const std::vector<LayoutTable>* tables;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayoutCase. Without it a failing case would be printed as raw bytes instead of its title.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.title;
}

// Holds no state: the test body makes its own queue and tables for each parameter.
class BuiltInLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(BuiltInLayout, GivesEveryTableToTheByte) {
    const LayoutCase& c = GetParam();
    ScopedQueue queue;
    SystemTables tables;
    // The null file name leaves the choice of the layout to version and file type. A failure ends
    // the test here, with the queue's messages in the report.
    ASSERT_TRUE(tables.Load(queue, {nullptr, c.version, c.file_type, 0, "cat"}))
        << ::testing::PrintToString(ks::test::Messages(queue));
    // Both lists are indexed with the same i below, so unequal sizes must end the test first.
    ASSERT_EQ(tables.tables().size(), c.tables->size());
    for (std::size_t i = 0; i < c.tables->size(); ++i) {
        const LayoutTable& expected = (*c.tables)[i];
        const DSTABLE_S* table = tables.tables()[i];
        // The order of the tables is part of the check. A wrong name stops the test, since the
        // later comparisons would set two different tables side by side.
        ASSERT_STREQ(table->name, expected.name);
        EXPECT_EQ(table->filetype, c.file_type) << expected.name;
        // Joined by this platform's separator, as every table file is.
        EXPECT_EQ(std::string(table->filename),
                  std::string("cat") + ks::os::PathSeparator() + expected.file);
        EXPECT_EQ(RecordLength(table), expected.record_length) << expected.name;
        EXPECT_EQ(ColumnsOf(table), expected.columns) << expected.name;
        EXPECT_EQ(KeysOf(table), expected.keys) << expected.name;
        for (int n = 1; n <= table->columns; ++n) {
            const DSCOLUMN_S* column = DSColumnAt(table, n);
            EXPECT_EQ(column->nativetype, NativeTypeOf(column->sqltype)) << column->name;
        }
    }
    // A load that succeeds must not leave a warning behind either.
    EXPECT_THAT(ks::test::Messages(queue), ::testing::IsEmpty());
}

// File types 1 and 8 share the version 3 list while 2 and 3 have one of their own, so the layout
// depends on the file type as well as the version.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BuiltInLayout,
    ::testing::Values(
        LayoutCase{"Version3", DS_LAYOUT_VERSION3, 1, &kVersion3Tables},
        LayoutCase{"Version3 D-ISAM", DS_LAYOUT_VERSION3, 8, &kVersion3Tables},
        LayoutCase{"Version3 CA-Realia 16", DS_LAYOUT_VERSION3, 2, &kRealiaVersion3Tables},
        LayoutCase{"Version3 CA-Realia 32", DS_LAYOUT_VERSION3, 3, &kRealiaVersion3Tables},
        LayoutCase{"Version4", DS_LAYOUT_VERSION4, 1, &kVersion4Tables},
        LayoutCase{"Version4 temporary", DS_LAYOUT_VERSION4, 11, &kVersion4Tables},
        LayoutCase{"Version5", DS_LAYOUT_VERSION5, 1, &kVersion5Tables},
        LayoutCase{"Version5 D-ISAM", DS_LAYOUT_VERSION5, 8, &kVersion5Tables}));

// No file is named and the versions have no built-in layout, so Load has nothing to build from.
// The new queue in each round keeps the comparison to exactly one message.
TEST(LayoutSources, WithoutALayoutNothingIsBuilt) {
    for (int version : {0, 2, 6}) {
        ScopedQueue queue;
        SystemTables tables;
        EXPECT_FALSE(tables.Load(queue, {nullptr, version, 1, 0, "cat"}));
        EXPECT_TRUE(tables.tables().empty());
        EXPECT_EQ(ks::test::Messages(queue),
                  ks::test::Texts{"HY000 1 Missing layout information for system tables."})
            << version;
    }
}

// Version 3 would load by itself, as the built-in cases show. The failure here proves that a named
// file is not silently replaced by the version's layout.
TEST(LayoutSources, AMissingLayoutFileIsNamedAndTheVersionNotUsed) {
    ScopedQueue queue;
    SystemTables tables;
    ks::os::ScopedTempDirectory dir;
    const std::string file = dir.File("no-such-layout.sql");
    EXPECT_FALSE(tables.Load(queue, {file.c_str(), DS_LAYOUT_VERSION3, 1, 0, "cat"}));
    const ks::test::Texts messages = ks::test::Messages(queue);
    ASSERT_EQ(messages.size(), 1u);
    const std::string start =
        "HY000 1 Unable to open the layout file '" + file + "' for the system tables: ";
    // Just the start of the message is fixed. The reason after the colon may differ between
    // systems, so the next line merely asks that there is one.
    EXPECT_EQ(messages[0].substr(0, start.size()), start);
    EXPECT_GT(messages[0].size(), start.size());
}

// A layout file as a text file of this platform (its own line ends).
bool WriteTextFile(const std::string& path, const char* text) {
    // Opened without the binary flag, so the C++ library writes each "\n" as the platform's line
    // end. If the open fails, the stream is already in a failed state and the function returns
    // false.
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

TEST(LayoutSources, ALayoutFileGoesThroughTheParser) {
    ks::os::ScopedTempDirectory dir;
    const std::string file = dir.File("layout-file.sql");
    // The first table names no file and gets its name from the table name in the directory "cat";
    // the second names its own file, which is kept without a directory.
    ASSERT_TRUE(WriteTextFile(
        file,
        "CREATE TABLE SYSTABLES (\"TABLE_NAME\" CHAR(32), PRIMARY KEY (\"TABLE_NAME\"));\n"
        "CREATE TABLE MINE (\"A\" SMALLINT NOT NULL, FILENAME 'mine.dat');\n"));
    ScopedQueue queue;
    SystemTables tables;
    ASSERT_TRUE(tables.Load(queue, {file.c_str(), DS_LAYOUT_VERSION5, 8, 0, "cat"}))
        << ::testing::PrintToString(ks::test::Messages(queue));
    ASSERT_EQ(tables.tables().size(), 2u);
    // There is no star: being the primary key does not by itself make the column refuse null.
    EXPECT_EQ(ColumnsOf(tables.Find("SYSTABLES")), "TABLE_NAME 0 32");
    EXPECT_EQ(std::string(tables.Find("SYSTABLES")->filename),
              std::string("cat") + ks::os::PathSeparator() + "SYSTABLE.dat");
    EXPECT_EQ(ColumnsOf(tables.Find("MINE")), "A 0 2*");
    EXPECT_STREQ(tables.Find("MINE")->filename, "mine.dat");
    // Version 5 was asked for too, but the tables come from the file alone.
    EXPECT_EQ(tables.Find("SYSCOLUMNS"), nullptr);
}

TEST(LayoutSources, AStatementThatFailsStopsWithTheParsersMessages) {
    ks::os::ScopedTempDirectory dir;
    const std::string file = dir.File("broken-layout.sql");
    ASSERT_TRUE(WriteTextFile(file, "CREATE TABLE SYSTABLES (\"TABLE_NAME\" TEXT);"));
    ScopedQueue queue;
    SystemTables tables;
    // Version 0 has no built-in layout, so the file is the only source here. Its one statement
    // fails and no table is left behind.
    EXPECT_FALSE(tables.Load(queue, {file.c_str(), 0, 1, 0, "cat"}));
    EXPECT_TRUE(tables.tables().empty());
    const ks::test::Texts messages = ks::test::Messages(queue);
    ASSERT_FALSE(messages.empty());
    // Compares the first message only; others may follow it.
    EXPECT_EQ(messages[0], "42000 -1 Illegal data type TEXT");
}

}  // namespace
