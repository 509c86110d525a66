// Describes of parameters and result columns, and the catalog calls.
#include <array>
#include <cctype>

#include "generator/client/local/dbslocal.h"
#include "tests/dbsclient/client_fixture.h"

namespace {

using ks::test::DatabaseTest;
using ks::test::StatesAndCodes;

// The statement is prepared but not executed while it is described twice, first with room for two
// of its five columns and then with room for all. The same statement is then bound, executed and
// fetched, so describing must leave it usable.
TEST_P(DatabaseTest, ADescribeFillsAtMostCapacityAndCountsEveryColumn) {
    std::string table = CreateTable(
        "c_id integer, c_name varchar(30), c_amount double precision, c_day date, c_longer_name "
        "char(4)");
    PDBSSTATEMENT_S stmt = Statement();
    std::string select = "SELECT c_id, c_name, c_amount, c_day, c_longer_name FROM " + table;
    ASSERT_EQ(DBSPrepareS(queue_, stmt, select.c_str(), DBC_NTS), DBC_SUCCESS)
        << StatesAndCodes(queue_);

    // Eight bytes hold "c_id" and "c_name" with their terminators, so the first describe has no
    // name to cut and must return plain DBC_SUCCESS.
    char names[2][8] = {};
    DBSBINDING_S items[3] = {};
    items[0] = {0, 0, sizeof names[0], 0, names[0], 0, 0, nullptr};
    items[1] = {0, 0, sizeof names[1], 0, names[1], 0, 0, nullptr};
    items[2].ctype = 99;  // beyond the capacity: untouched
    // The capacity is 2 although the array has three entries. The third is a guard that shows a
    // write past the capacity.
    DBSBINDINGS_S columns{2, 0, items};
    EXPECT_EQ(DBSDescribeColumnsS(queue_, stmt, &columns), DBC_SUCCESS);
    // The count is that of the statement's columns, not of the entries filled, so it may exceed
    // the capacity. A caller can learn from it how large an array to allocate.
    EXPECT_EQ(columns.count, 5);
    EXPECT_EQ(items[0].ctype, -16);  // INTEGER: signed long
    EXPECT_STREQ(names[0], "c_id");
    EXPECT_EQ(items[0].namelength, 4);
    EXPECT_EQ(items[1].ctype, 1);
    // After a describe the indicator holds the declared length, 30 for varchar(30). After a fetch
    // the same field holds the length of the value.
    EXPECT_EQ(items[1].indicator, 30);
    EXPECT_STREQ(names[1], "c_name");
    EXPECT_EQ(items[2].ctype, 99);

    // A name longer than its buffer is cut with a warning.
    DBSBINDING_S last[5] = {};
    // Five bytes keep four characters and the terminator, "c_lo", while namelength still reports
    // all 13 characters of c_longer_name. The other four entries have no name buffer, and the one
    // expected warning shows that this does not count as a cut.
    char cut[5] = {};
    last[4] = {0, 0, sizeof cut, 0, cut, 0, 0, nullptr};
    DBSBINDINGS_S all{5, 0, last};
    EXPECT_EQ(DBSDescribeColumnsS(queue_, stmt, &all), DBC_SUCCESS_WITH_INFO);
    EXPECT_STREQ(cut, "c_lo");
    EXPECT_EQ(last[4].namelength, 13);
    EXPECT_EQ(StatesAndCodes(queue_), "01004:1");
    DBCFreeMsgsS(queue_);

    // The caller lowers count to what it allocated before binding.
    columns.count = 2;
    // The bound variables must outlive the fetches, which write through the pointers stored in the
    // entries. The name needs 31 bytes for varchar(30) and its terminator.
    std::int32_t id = 0;
    char name[31] = {};
    items[0] = {-16, 0, 0, 0, nullptr, sizeof id, 0, &id};
    items[1] = {1, 0, 0, 0, nullptr, sizeof name, 0, name};
    EXPECT_EQ(DBSBindColumnsS(queue_, stmt, &columns), DBC_SUCCESS);
    // The row is inserted after the prepare but before the execute, and the query must still find
    // it.
    ASSERT_EQ(Exec("INSERT INTO " + table + " (c_id, c_name) VALUES (7, 'seven')"), DBC_SUCCESS);
    EXPECT_EQ(DBSExecuteS(queue_, stmt), DBC_SUCCESS) << StatesAndCodes(queue_);
    EXPECT_EQ(DBSFetchS(queue_, stmt), DBC_SUCCESS);
    EXPECT_EQ(id, 7);
    EXPECT_STREQ(name, "seven");
    EXPECT_EQ(items[1].indicator, 5);
    EXPECT_EQ(DBSFetchS(queue_, stmt), DBC_NO_DATA);
    // The end of the rows leaves DBC_NO_DATA on the queue. It is reset so that it does not carry
    // over into the close.
    DBCResetMsgCodeS(queue_, DBC_NO_DATA);
    EXPECT_EQ(DBSCloseCursorS(queue_, stmt), DBC_SUCCESS);
}

TEST_P(DatabaseTest, ParametersAreCountedAndDescribedWhereTheDriverCan) {
    std::string table = CreateTable("p_id integer, p_name varchar(30)");
    PDBSSTATEMENT_S stmt = Statement();
    std::string insert = "INSERT INTO " + table + " (p_id, p_name) VALUES (?, ?)";
    ASSERT_EQ(DBSPrepareS(queue_, stmt, insert.c_str(), DBC_NTS), DBC_SUCCESS);
    // One entry for two parameters: as with columns, count must report 2 while only the first
    // entry may be written.
    DBSBINDING_S items[1] = {};
    DBSBINDINGS_S params{1, 0, items};
    EXPECT_EQ(DBSDescribeParamsS(queue_, stmt, &params), DBC_SUCCESS) << StatesAndCodes(queue_);
    EXPECT_EQ(params.count, 2);
    EXPECT_EQ(items[0].namelength, 0);
    // A driver that cannot describe parameters does not make the call fail. The parameters are
    // still counted, and a ctype of 0 marks an entry as not described.
    if (Conn()->local->describeparams) {
        EXPECT_NE(items[0].ctype, 0);
    } else {
        EXPECT_EQ(items[0].ctype, 0);
        EXPECT_EQ(items[0].indicator, 0);
    }
}

// The number of rows a catalog result holds whose column `column` equals `value`
// (case-insensitively: the databases fold unquoted names differently).
int RowsNaming(DBCHANDLE queue, PDBSSTATEMENT_S stmt, int column, const std::string& value) {
    // Entries bind to result columns by position, so reaching column 3 means binding 1 and 2 as
    // well; only the last text is compared. The vector gets its full size here because the entries
    // keep pointers into it.
    std::vector<std::array<char, 129>> texts(static_cast<std::size_t>(column));
    std::vector<DBSBINDING_S> items;
    for (auto& buffer : texts) {
        items.push_back(
            {1, 0, 0, 0, nullptr, static_cast<std::int32_t>(buffer.size()), 0, buffer.data()});
    }
    DBSBINDINGS_S bound{column, column, items.data()};
    DBSBindColumnsS(queue, stmt, &bound);
    const char* text = texts.back().data();
    int rows = 0;
    // Any result but DBC_SUCCESS ends the loop, a warning included, so a text cut to its 129 bytes
    // would also stop the count.
    while (DBSFetchS(queue, stmt) == DBC_SUCCESS) {
        std::string got(text), want(value);
        for (auto* s : {&got, &want}) {
            for (char& c : *s) {
                // The cast to unsigned char is needed because tolower is undefined for negative
                // values other than EOF, which a plain char can hold.
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
        }
        rows += got == want;
    }
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
    DBSCloseCursorS(queue, stmt);
    // The buffers end with this function while the caller goes on using the statement, so the
    // bindings to them have to be removed.
    DBSBindColumnsS(queue, stmt, nullptr);
    return rows;
}

TEST_P(DatabaseTest, CatalogCallsListTablesColumnsIndexesAndTypes) {
    std::string table = CreateTable("k_id integer not null, k_text varchar(10)");
    ASSERT_EQ(Exec("CREATE UNIQUE INDEX " + table + "_ix ON " + table + " (k_id)"), DBC_SUCCESS);
    PDBSSTATEMENT_S stmt = Statement();
    EXPECT_EQ(DBSTablesS(queue_, stmt, nullptr, 0, nullptr, 0, table.c_str(), DBC_NTS, nullptr, 0),
              DBC_SUCCESS);
    // The positions follow the ODBC catalog results: the table name is column 3 for tables and for
    // columns, the index name is column 6 for statistics, and the type name is column 1 for type
    // information. The columns call gives one row for each of k_id and k_text, hence 2.
    EXPECT_EQ(RowsNaming(queue_, stmt, 3, table), 1);
    EXPECT_EQ(DBSColumnsS(queue_, stmt, nullptr, 0, nullptr, 0, table.c_str(), DBC_NTS, nullptr, 0),
              DBC_SUCCESS);
    EXPECT_EQ(RowsNaming(queue_, stmt, 3, table), 2);
    EXPECT_EQ(DBSStatisticsS(queue_, stmt, nullptr, 0, nullptr, 0, table.c_str(), DBC_NTS),
              DBC_SUCCESS);
    EXPECT_EQ(RowsNaming(queue_, stmt, 6, table + "_ix"), 1);
    EXPECT_EQ(DBSGetTypeInfoS(queue_, stmt), DBC_SUCCESS);
    // At least one, not exactly one, since a driver may list a type name in several rows.
    EXPECT_GE(RowsNaming(queue_, stmt, 1, Conn()->local->info.varcharname), 1);
    EXPECT_EQ(StatesAndCodes(queue_), "");
}

}  // namespace
