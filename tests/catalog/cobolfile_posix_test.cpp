// A CREATE TABLE that names a file a COBOL program wrote puts SQL over it:
// the definition goes into the catalog, the records stay as they are, and
// the rows read through the definition are the program's records.
#include <gmock/gmock.h>

#include <cstdlib>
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

class CobolFile : public ::testing::Test {
  protected:
    void SetUp() override {
#if !defined(KS_COBC)
        GTEST_SKIP() << "GnuCOBOL (cobc) is not installed";
#else
        program_ = dir_.File("customers");
        const std::string compile = "cobc -x -free -o '" + program_ +
                                    "' '" KS_CUSTOMERS_SOURCE "' > '" + dir_.File("cobc.out") +
                                    "' 2>&1";
        ASSERT_EQ(std::system(compile.c_str()), 0)
            << ks::test::ReadFileBytes(dir_.File("cobc.out"));
#endif
    }
    std::vector<std::string> Run(const char* mode, const std::string& file) {
        const std::string out = dir_.File(std::string("run") + mode + ".out");
        const std::string run =
            "'" + program_ + "' " + mode + " '" + file + "' > '" + out + "' 2>&1";
        EXPECT_EQ(std::system(run.c_str()), 0) << ks::test::ReadFileBytes(out);
        return ks::test::ReadFileLines(out);
    }

    ScopedQueue queue;
    ks::os::ScopedTempDirectory dir_{"kscobol"};
    std::string program_;
};

// A value as the program's edited pictures show it.
std::string Shown(const DBCVALUE& value, int width, int scale) {
    char text[64] = "";
    if (value.type == DBC_VALUE_CHAR) {
        return std::string(value.data.string.data,
                           static_cast<std::size_t>(value.data.string.length)) +
               std::string(static_cast<std::size_t>(20 - value.data.string.length), ' ');
    }
    const double number = value.type == DBC_VALUE_DOUBLE ? value.data.f : value.data.i;
    std::snprintf(text, sizeof text, "%c%0*.*f", number < 0 ? '-' : ' ', width, scale,
                  number < 0 ? -number : number);
    return text;
}

TEST_F(CobolFile, ACreateTableOverItDescribesItWithoutTouchingItsRecords) {
    Catalog catalog(queue, {"DISAM", 8}, "Version3");
    ASSERT_EQ(catalog.Create(), DBC_SUCCESS) << ::testing::PrintToString(Messages(queue));
    ASSERT_NE(catalog.Open(), nullptr);
    const std::string file = catalog.File("customers.dat");
    ASSERT_EQ(Run("W", file), kShown);
    const std::string before = ks::test::ReadFileBytes(file);

    SqlTable customers(queue,
                       "CREATE TABLE CUSTOMERS (ID DECIMAL(6,0), NAME CHAR(20),"
                       " BALANCE NUMERIC(9,2), VISITS INTEGER, PRIMARY KEY (ID),"
                       " FILENAME 'customers.dat', FILETYPE 'MF')",
                       8);
    ASSERT_NE(customers.get(), nullptr);
    ASSERT_EQ(customers->filetype, 1);
    ASSERT_EQ(DSCreateTableDefinitionLocalS(queue, catalog.handle(), customers.get(), nullptr, 0),
              DBC_SUCCESS)
        << ::testing::PrintToString(Messages(queue));
    EXPECT_EQ(ks::test::ReadFileBytes(file), before);

    PDSTABLE_S table = DSLoadTableDefinitionLocalS(queue, catalog.handle(), nullptr, 0, "CUSTOMERS",
                                                   DBC_NTS, nullptr, 0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->filetype, 1);
    EXPECT_EQ(std::string(table->filename), file);
    EXPECT_EQ(DSNumTableRowsLocalS(queue, catalog.handle(), table), 3);
    DBCHANDLE handle = DSOpenTableS(queue, table, "Mode=Select", DBC_NTS);
    ASSERT_NE(handle, nullptr) << ::testing::PrintToString(Messages(queue));
    std::vector<std::string> rows;
    std::vector<DBCVALUE> row(4);
    for (DBCRETURN rc = DSFetchS(queue, handle, 0, 1, 0, 0, row.data()); rc == 0;
         rc = DSFetchS(queue, handle, 1, 0, 0, 0, row.data())) {
        rows.push_back(Shown(row[0], 6, 0) + "|" + Shown(row[1], 0, 0) + "|" +
                       Shown(row[2], 10, 2) + "|" + Shown(row[3], 9, 0));
    }
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
    DSCloseTableS(queue, handle);
    DSFreeTableS(queue, table);
    EXPECT_EQ(rows, kShown);
    EXPECT_THAT(Messages(queue), IsEmpty());
    EXPECT_EQ(ks::test::ReadFileBytes(file), before);
    EXPECT_EQ(Run("R", file), kShown);
}

}  // namespace
