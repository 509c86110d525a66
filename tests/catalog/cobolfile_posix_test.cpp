// A CREATE TABLE that names a file a COBOL program wrote puts SQL over it:
// the definition goes into the catalog, the records stay as they are, and
// the rows read through the definition are the program's records.
#include <gmock/gmock.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "tests/catalog/catalog_fixture.h"

namespace {

using ks::test::Catalog;
using ks::test::Messages;
using ks::test::ScopedQueue;
using ks::test::SqlTable;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What the program shows of its records, in the order of the key's bytes
// (the sign of -999999 lies in its last digit).
const std::vector<std::string> kShown = {" 000001|ADA LOVELACE        | 0001234.56| 000000007",
                                         " 999999|ABCDEFGHIJKLMNOPQRST| 9999999.99| 999999999",
                                         "-999999|   LEADING BLANKS   |-9999999.99|-999999999"};

// Compiles the COBOL program before each test and runs it on request. The program and its output
// lie in dir_, apart from the directory of the catalog that a test makes for itself.
class CobolFile : public ::testing::Test {
  protected:
    // Skipping here, or failing an ASSERT, keeps gtest from running the test's body, so the bodies
    // can count on a compiled program.
    void SetUp() override {
#if !defined(KS_COBC)
        GTEST_SKIP() << "GnuCOBOL (cobc) is not installed";
#else
        program_ = dir_.File("customers");
        // KS_CUSTOMERS_SOURCE is a string literal from the build, joined to its neighbours by the
        // compiler. The compiler's output goes to a file so that it can be shown if the
        // compilation fails. The single quotes keep paths with blanks in one piece.
        const std::string compile = "cobc -x -free -o '" + program_ +
                                    "' '" KS_CUSTOMERS_SOURCE "' > '" + dir_.File("cobc.out") +
                                    "' 2>&1";
        ASSERT_EQ(std::system(compile.c_str()), 0)
            << ks::test::ReadFileBytes(dir_.File("cobc.out"));
#endif
    }
    // Runs the program on the file and returns what it printed, line by line. The mode is part of
    // the output's name, so "W" writes runW.out and "R" writes runR.out, and neither overwrites
    // the other. Error output goes to the same file, so a complaint of the program also makes a
    // comparison with kShown fail.
    std::vector<std::string> Run(const char* mode, const std::string& file) {
        const std::string out = dir_.File(std::string("run") + mode + ".out");
        const std::string run =
            "'" + program_ + "' " + mode + " '" + file + "' > '" + out + "' 2>&1";
        // Does not end the test: the lines are returned even after a failed run, and the caller's
        // comparison then shows what was printed.
        EXPECT_EQ(std::system(run.c_str()), 0) << ks::test::ReadFileBytes(out);
        return ks::test::ReadFileLines(out);
    }

    // Belongs to the fixture, so it outlives the catalogs and definitions in the test bodies,
    // whose destructors still use it.
    ScopedQueue queue;
    ks::os::ScopedTempDirectory dir_{"kscobol"};
    std::string program_;
};

// A value as the program's edited pictures show it.
std::string Shown(const DBCVALUE& value, int width, int scale) {
    char text[64] = "";
    // Pads to the 20 places of the NAME field, whatever width and scale say: "ADA LOVELACE" has 12
    // characters and gets 8 blanks. The value must not be longer than 20, as the count of blanks
    // would become negative.
    if (value.type == DBC_VALUE_CHAR) {
        return std::string(value.data.string.data,
                           static_cast<std::size_t>(value.data.string.length)) +
               std::string(static_cast<std::size_t>(20 - value.data.string.length), ' ');
    }
    // Whatever is neither text nor a double is read as an integer, so this fits the columns of
    // CUSTOMERS and is no general formatter.
    const double number = value.type == DBC_VALUE_DOUBLE ? value.data.f : value.data.i;
    // The sign is written apart from the number, so that it takes one place in front of the zeros
    // whether it is a blank or a minus. With width 10 and scale 2, 1234.56 becomes " 0001234.56";
    // with 6 and 0, -999999 becomes "-999999".
    std::snprintf(text, sizeof text, "%c%0*.*f", number < 0 ? '-' : ' ', width, scale,
                  number < 0 ? -number : number);
    return text;
}

// The order carries the test: the program writes the file, its bytes are kept, the table is
// created over it, and the bytes are compared after the creation and again after reading. At the
// end the program reads its own file once more, which shows that it still accepts it.
TEST_F(CobolFile, ACreateTableOverItDescribesItWithoutTouchingItsRecords) {
    // The catalog's own tables are D-ISAM files while the table described is a Micro Focus file,
    // so a catalog has to keep a table's file type apart from its own.
    Catalog catalog(queue, {"DISAM", 8}, "Version3");
    ASSERT_EQ(catalog.Create(), DBC_SUCCESS) << ::testing::PrintToString(Messages(queue));
    ASSERT_NE(catalog.Open(), nullptr);
    // Lies in the catalog's directory because the statement names the file without a path. The
    // loaded definition is expected to hold this full path.
    const std::string file = catalog.File("customers.dat");
    ASSERT_EQ(Run("W", file), kShown);
    const std::string before = ks::test::ReadFileBytes(file);

    SqlTable customers(queue,
                       "CREATE TABLE CUSTOMERS (ID DECIMAL(6,0), NAME CHAR(20),"
                       " BALANCE NUMERIC(9,2), VISITS INTEGER, PRIMARY KEY (ID),"
                       " FILENAME 'customers.dat', FILETYPE 'MF')",
                       8);
    ASSERT_NE(customers.get(), nullptr);
    // The 8 passed to SqlTable is overridden by the FILETYPE clause. Were it kept, the file would
    // be taken for D-ISAM in the steps that follow.
    ASSERT_EQ(customers->filetype, 1);
    ASSERT_EQ(DSCreateTableDefinitionLocalS(queue, catalog.handle(), customers.get(), nullptr, 0),
              DBC_SUCCESS)
        << ::testing::PrintToString(Messages(queue));
    EXPECT_EQ(ks::test::ReadFileBytes(file), before);

    // Read back from the catalog and not taken from customers, so the rows below come through the
    // stored definition.
    PDSTABLE_S table = DSLoadTableDefinitionLocalS(queue, catalog.handle(), nullptr, 0, "CUSTOMERS",
                                                   DBC_NTS, nullptr, 0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->filetype, 1);
    EXPECT_EQ(std::string(table->filename), file);
    EXPECT_EQ(DSNumTableRowsLocalS(queue, catalog.handle(), table), 3);
    DBCHANDLE handle = DSOpenTableS(queue, table, "Mode=Select", DBC_NTS);
    ASSERT_NE(handle, nullptr) << ::testing::PrintToString(Messages(queue));
    std::vector<std::string> rows;
    // One value for each of the four columns; the fetches fill the same four again for every row,
    // so they are turned into text before the next fetch.
    std::vector<DBCVALUE> row(4);
    // Unlike SystemRows this goes on with code 0 alone. A fetch that returns a warning ends the
    // loop early, and the comparison with kShown then fails.
    for (DBCRETURN rc = DSFetchS(queue, handle, 0, 1, 0, 0, row.data()); rc == 0;
         rc = DSFetchS(queue, handle, 1, 0, 0, 0, row.data())) {
        // The widths count the digits and the decimal point: NUMERIC(9,2) has 7 digits before the
        // point and 2 after it, which makes 10. The 0, 0 for NAME is not used.
        rows.push_back(Shown(row[0], 6, 0) + "|" + Shown(row[1], 0, 0) + "|" +
                       Shown(row[2], 10, 2) + "|" + Shown(row[3], 9, 0));
    }
    // The loop ends with the no-data code on the queue, which is expected here and is taken back
    // before the messages are checked.
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
    DSCloseTableS(queue, handle);
    DSFreeTableS(queue, table);
    EXPECT_EQ(rows, kShown);
    EXPECT_THAT(Messages(queue), IsEmpty());
    EXPECT_EQ(ks::test::ReadFileBytes(file), before);
    EXPECT_EQ(Run("R", file), kShown);
}

}  // namespace

namespace {

// A description of the files of invoices.cbl held against them: the keys
// a definition ends with ("key" lines of Dump), or the refusal's text.
struct DescribeCase {
    // Goes into SCOPED_TRACE, which names the case in a failure; the cases share one test.
    const char* what;
    const char* sql;
    // The complete list in the order of the definition's keys after the call. It is compared only
    // when refusal is null, so the refused cases leave it empty.
    std::vector<std::string> keys;
    // Null means that the description must be accepted. Otherwise it is a part of the one message
    // expected, so a text can stop before a path that changes from run to run, as in the case of
    // the file that is not there.
    const char* refusal = nullptr;
};

// The numbers follow from the columns: ID takes 6 bytes and CUSTOMER 8, so CUSTOMER lies at 6+8
// and the description without AMOUNT is 14 bytes long; AMOUNT fills the other 5 of the file's 19.
// Where the statement names its keys in another order, they move to the file's order but keep
// their names, so IDX1 comes before IDX0.
const DescribeCase kDescribeCases[] = {
    {"the alternate key the description leaves out comes from the file",
     "CREATE TABLE INVOICES (ID DECIMAL(6,0), CUSTOMER CHAR(8), AMOUNT NUMERIC(9,2),"
     " PRIMARY KEY (ID), FILENAME 'invoices.dat', FILETYPE 'MF')",
     {"key IDX0 U 0+6:ID", "key IDX1 D 6+8:CUSTOMER"}},
    {"keys named in another order take the file's",
     "CREATE TABLE INVOICES (ID DECIMAL(6,0), CUSTOMER CHAR(8), AMOUNT NUMERIC(9,2),"
     " DUPLICATE (CUSTOMER), UNIQUE (ID), FILENAME 'invoices.dat', FILETYPE 'MF')",
     {"key IDX1 U 0+6:ID", "key IDX0 D 6+8:CUSTOMER"}},
    {"a key of two fields matches the file's one key",
     "CREATE TABLE LINES (INVOICE DECIMAL(6,0), NO DECIMAL(3,0), QTY DECIMAL(5,0),"
     " PRIMARY KEY (INVOICE, NO), FILENAME 'lines.dat', FILETYPE 'MF')",
     {"key IDX0 U 0+6:INVOICE 6+3:NO"}},
    {"a description without keys takes the file's",
     "CREATE TABLE LINES (INVOICE DECIMAL(6,0), NO DECIMAL(3,0), QTY DECIMAL(5,0),"
     " FILENAME 'lines.dat', FILETYPE 'MF')",
     {"key IDX0 U 0+9:INVOICE,NO"}},
    {"a record key where the file keeps duplicates",
     "CREATE TABLE INVOICES (ID DECIMAL(6,0), CUSTOMER CHAR(8), AMOUNT NUMERIC(9,2),"
     " PRIMARY KEY (CUSTOMER), FILENAME 'invoices.dat', FILETYPE 'MF')",
     {},
     "The table's key differs from the file's in allowing duplicates: key 2 (offset 6 length 8,"
     " with duplicates)"},
    {"a key the file does not have",
     "CREATE TABLE INVOICES (ID DECIMAL(6,0), CUSTOMER CHAR(8), AMOUNT NUMERIC(9,2),"
     " PRIMARY KEY (ID), UNIQUE (AMOUNT), FILENAME 'invoices.dat', FILETYPE 'MF')",
     {},
     "The table has a key the file does not have: IDX1"},
    {"a record shorter than the file's",
     "CREATE TABLE INVOICES (ID DECIMAL(6,0), CUSTOMER CHAR(8), PRIMARY KEY (ID),"
     " FILENAME 'invoices.dat', FILETYPE 'MF')",
     {},
     "The record length of the file differs from the table's: 19 bytes in the file, 14 in the"
     " table"},
    {"a file that is not there",
     "CREATE TABLE GONE (ID DECIMAL(6,0), PRIMARY KEY (ID), FILENAME 'gone.dat', FILETYPE 'MF')",
     {},
     "The file to describe is not there or not readable: "},
};

// Goes through the text of Dump and not the structures, so the expected keys can be written as
// they appear in a dump.
std::vector<std::string> KeyLines(const DSTABLE_S* table) {
    std::vector<std::string> lines;
    std::istringstream dump(ks::test::Dump(table));
    for (std::string line; std::getline(dump, line);) {
        // With the start position 0, rfind matches at the beginning of the line only.
        if (line.rfind("key ", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The fixture has already compiled the customers program by now, though it is not used here; this
// test compiles a second program and writes its files into the catalog's directory.
TEST_F(CobolFile, ADescriptionOfAnExistingFileIsHeldAgainstItsKeysAndRecordLength) {
#if defined(KS_INVOICES_SOURCE)
    Catalog catalog(queue, {"DISAM", 8}, "Version3");
    ASSERT_EQ(catalog.Create(), DBC_SUCCESS) << ::testing::PrintToString(Messages(queue));
    ASSERT_NE(catalog.Open(), nullptr);
    const std::string program = dir_.File("invoices");
    // Compiled without -free, unlike the customers program. The output file cobc.out is the same
    // one SetUp used, and is overwritten.
    const std::string compile = "cobc -x -o '" + program + "' '" KS_INVOICES_SOURCE "' > '" +
                                dir_.File("cobc.out") + "' 2>&1";
    ASSERT_EQ(std::system(compile.c_str()), 0) << ks::test::ReadFileBytes(dir_.File("cobc.out"));
    // The program is given no file name, only the mode, so it is started from the catalog's
    // directory, where the statements' relative FILENAME values are looked up.
    const std::string write = "cd '" + catalog.qualifier() + "' && '" + program + "' W > /dev/null";
    ASSERT_EQ(std::system(write.c_str()), 0);
    // Taken before the first case and compared after the last: neither an accepted nor a refused
    // description may change the file.
    const std::string before = ks::test::ReadFileBytes(catalog.File("invoices.dat.1"));
    for (const DescribeCase& c : kDescribeCases) {
        SCOPED_TRACE(c.what);
        SqlTable table(queue, c.sql, 8);
        ASSERT_NE(table.get(), nullptr);
        // Works on the definition in place: keys that the statement left out are added and the
        // others put in order, which is why the keys are read from the same table afterwards.
        const DBCRETURN rc = DSDescribeTableFileLocalS(queue, catalog.handle(), table.get());
        // Fetched before the branches, since both use them: one as the text to check, the other to
        // explain a failure.
        const std::vector<std::string> messages = Messages(queue);
        if (c.refusal != nullptr) {
            EXPECT_EQ(rc, DBC_ERROR);
            // An ASSERT, because the next line reads the first message and must not run on an
            // empty list.
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_THAT(messages[0], ::testing::HasSubstr(c.refusal));
        } else {
            EXPECT_EQ(rc, DBC_SUCCESS) << ::testing::PrintToString(messages);
            EXPECT_EQ(KeyLines(table.get()), c.keys);
        }
        // The cases share one queue. Without clearing both the messages and the error code, a
        // refused case would show up in the one after it.
        DBCFreeMsgsS(queue);
        DBCResetMsgCodeS(queue, DBC_ERROR);
    }
    EXPECT_EQ(ks::test::ReadFileBytes(catalog.File("invoices.dat.1")), before);
#else
    GTEST_SKIP() << "GnuCOBOL (cobc) is not installed";
#endif
}

}  // namespace
