// The tables of the SQL side and their cascades, on every kind of store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/repostore/repository_fixture.h"

namespace {

using ks::test::repostore::Put;
using ks::test::repostore::QueueText;
using ks::test::repostore::RepositoryTest;

// Runs the repository's functions for tables, columns, indexes, column types and selections on
// each store, then checks what they left behind with plain SQL. The API is called with the
// fixture's queue_ and repository_ handles, and its rows arrive through callbacks that turn each
// one into text. Counts read through Query show the effect of a rename or delete on all five
// tables of the cascade. The fixtures build on each other: the first reads and counts, the second
// starts each test with one filled table, and the third makes the database refuse the cascade's
// last update.
TLMDB_TABLE_S Table(const std::string& schema, const std::string& name) {
    TLMDB_TABLE_S table{};
    Put(table.SCHEMA_NAME, schema);
    Put(table.TABLE_NAME, name);
    return table;
}

// Row callback for the selects of tables: `user` must point to a vector of strings. The brackets
// keep an empty schema visible, as in "[].CUSTOMERS". Returning 1 lets the select go on, which the
// tests expecting several rows rely on.
int AddTable(void* row, void* user) {
    const auto& t = *static_cast<TLMDB_TABLE_S*>(row);
    static_cast<std::vector<std::string>*>(user)->push_back(std::string("[") + t.SCHEMA_NAME +
                                                            "]." + t.TABLE_NAME);
    return 1;
}

class SqlTablesTest : public RepositoryTest {
  protected:
    SqlTablesTest() : RepositoryTest(ks::test::repostore::Catalog::kSharedCatalog) {}

    // Takes any select that has no filter of its own and runs it with AddTable. The rows stay in
    // the order of delivery, so comparing the result checks the sorting too.
    std::vector<std::string> Tables(DBCRETURN (*select)(DBCHANDLE, PDBSCONNECTION_S, TLMDBROWPROC,
                                                        void*)) {
        std::vector<std::string> rows;
        EXPECT_EQ(select(queue_, repository_, AddTable, &rows), DBC_SUCCESS) << QueueText(queue_);
        return rows;
    }
    // The rows of the cascade's tables that name `table`, per table.
    std::string Rows(const std::string& schema, const std::string& table) {
        // One count per table is appended in the order of the list, so each table has a fixed
        // place in the text. "01000" means one row in TLM_COLUMNS and none elsewhere. The places
        // line up only while each count stays below ten.
        std::string counts;
        for (const char* name : {"TLM_TABLES", "TLM_COLUMNS", "TLM_INDEXES",
                                 "TLM_INTERFACE_TABLE_MAPPING", "TLM_SELECTED_TABLES"}) {
            // The names go between the quotes as they are, so callers must pass names without a
            // single quote.
            counts += Query(std::string("SELECT COUNT(*) FROM \"") + name +
                            "\" WHERE \"SCHEMA_NAME\" = '" + schema + "' AND \"TABLE_NAME\" = '" +
                            table + "'");
        }
        return counts;
    }
};

TEST_P(SqlTablesTest, TablesSelectionsRenameAndDelete) {
    // An empty schema name is stored as one blank (a key column) and
    // delivered empty again.
    const TLMDB_TABLE_S tables[] = {Table("shop", "ORDERS"), Table("", "CUSTOMERS"),
                                    Table(std::string(254, 's'), std::string(254, 't'))};
    for (const TLMDB_TABLE_S& table : tables) {
        ASSERT_EQ(TLMDBInsertTable(queue_, repository_, &table), DBC_SUCCESS) << QueueText(queue_);
    }
    // The same schema and name a second time is refused, not overwritten.
    EXPECT_EQ(TLMDBInsertTable(queue_, repository_, &tables[0]), DBC_ERROR);
    QueueText(queue_);
    const std::string long_table = "[" + std::string(254, 's') + "]." + std::string(254, 't');
    // Sorted by schema, then delivered: the blank one first, then "shop", then the run of s, since
    // 'h' comes before 's'. The names of 254 characters must come back uncut.
    EXPECT_EQ(Tables(TLMDBSelectTables),
              (std::vector<std::string>{"[].CUSTOMERS", "[shop].ORDERS", long_table}));

    ASSERT_EQ(Query("INSERT INTO \"TLM_SELECTED_TABLES\" VALUES ('shop', 'ORDERS')"), "");
    EXPECT_EQ(Tables(TLMDBSelectSelectedTables), std::vector<std::string>{"[shop].ORDERS"});
    // Available means in the table list but not selected: of the three tables, shop.ORDERS drops
    // out.
    EXPECT_EQ(Tables(TLMDBSelectAvailableTables),
              (std::vector<std::string>{"[].CUSTOMERS", long_table}));
    // The count is the return value itself, not a DBC_ code.
    EXPECT_EQ(TLMDBGetSelectedTablesCount(queue_, repository_), 1);

    TLMDB_TABLE_S wanted = Table("shop", "ORDERS");
    EXPECT_EQ(TLMDBSelectTable(queue_, repository_, &wanted), DBC_SUCCESS) << QueueText(queue_);
    TLMDB_TABLE_S missing = Table("shop", "NONE");
    EXPECT_EQ(TLMDBSelectTable(queue_, repository_, &missing), DBC_NO_DATA);
    QueueText(queue_);

    // Renaming moves the columns, indexes, mappings and selection along;
    // column-field mappings stay with their interface.
    ASSERT_EQ(Query("INSERT INTO \"TLM_COLUMNS\" (\"SCHEMA_NAME\", \"TABLE_NAME\", "
                    "\"COLUMN_NAME\") VALUES ('shop', 'ORDERS', 'ID')"),
              "");
    ASSERT_EQ(Query("INSERT INTO \"TLM_INDEXES\" (\"SCHEMA_NAME\", \"TABLE_NAME\", \"NUMBER\", "
                    "\"SEQUENCE\") VALUES ('shop', 'ORDERS', 1, 1)"),
              "");
    // Supplies what the inserts above leave out: the interface mapping that makes the fourth digit
    // 1, and the single column-field mapping counted after the rename.
    ASSERT_NO_FATAL_FAILURE(MapOrdersTable());
    EXPECT_EQ(Rows("shop", "ORDERS"), "11111");
    const TLMDB_TABLE_S renamed = Table("sales", "ORDERS2");
    EXPECT_EQ(TLMDBRenameTable(queue_, repository_, &tables[0], &renamed), DBC_SUCCESS)
        << QueueText(queue_);
    // Zeros under the old name together with ones under the new name show that the rows were moved
    // and not copied.
    EXPECT_EQ(Rows("shop", "ORDERS"), "00000");
    EXPECT_EQ(Rows("sales", "ORDERS2"), "11111");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_COLUMN_FIELD_MAPPING\""), "1");

    EXPECT_EQ(TLMDBDeleteTable(queue_, repository_, &renamed), DBC_SUCCESS) << QueueText(queue_);
    // One delete of the table clears its rows in all five tables, not just in the table list.
    EXPECT_EQ(Rows("sales", "ORDERS2"), "00000");
    EXPECT_EQ(Tables(TLMDBSelectTables), (std::vector<std::string>{"[].CUSTOMERS", long_table}));
    // Deleting what is not there is no failure.
    EXPECT_EQ(TLMDBDeleteTable(queue_, repository_, &renamed), DBC_SUCCESS) << QueueText(queue_);
}

// Row callback that ignores the row and only counts; `user` must point to an int the caller has
// set to zero.
int CountRows(void*, void* user) {
    ++*static_cast<int*>(user);
    return 1;
}

// The empty schema of a table: stored as one blank in the key columns,
// never as NULL, and found again by every select of a schema and a table,
// whatever the database makes of '' against ' '. A nullable schema column
// reads back empty.
TEST_P(SqlTablesTest, AnEmptySchemaIsStoredAsTheConventionsSayAndFoundEverywhere) {
    const TLMDB_TABLE_S table = Table("", "T");
    ASSERT_EQ(TLMDBInsertTable(queue_, repository_, &table), DBC_SUCCESS) << QueueText(queue_);
    // Value initialization leaves SCHEMA_NAME empty here, and likewise in the index, mapping and
    // file below, so each insert has to deal with the empty schema itself.
    TLMDB_COLUMN_S column{};
    Put(column.TABLE_NAME, "T");
    Put(column.COLUMN_NAME, "C");
    column.SEQUENCE = 1;
    ASSERT_EQ(TLMDBInsertColumn(queue_, repository_, &column), DBC_SUCCESS) << QueueText(queue_);
    TLMDB_INDEX_S index{};
    Put(index.TABLE_NAME, "T");
    Put(index.INDEX_NAME, "I");
    Put(index.COLUMN_NAME, "C");
    // Number 2 on the only index row, so that the index count of 2 expected below cannot be a
    // count of rows.
    index.NUMBER = 2;
    index.SEQUENCE = 1;
    ASSERT_EQ(TLMDBInsertIndex(queue_, repository_, &index), DBC_SUCCESS) << QueueText(queue_);
    ASSERT_EQ(TLMDBInsertSelectedTable(queue_, repository_, &table), DBC_SUCCESS)
        << QueueText(queue_);
    TLMDB_INTERFACE_TABLE_MAPPING_S mapping{};
    Put(mapping.INTERFACE_NAME, "IO");
    Put(mapping.TABLE_NAME, "T");
    mapping.SEQUENCE = 7;
    ASSERT_EQ(TLMDBInsertInterfaceTableMapping(queue_, repository_, &mapping), DBC_SUCCESS)
        << QueueText(queue_);
    TLMDB_FILE_S file{};
    Put(file.FILE_DESCRIPTOR, "F");
    Put(file.RECORD, "R");
    Put(file.TABLE_NAME, "T");
    ASSERT_EQ(TLMDBInsertFile(queue_, repository_, &file), DBC_SUCCESS) << QueueText(queue_);

    for (const char* name : {"TLM_TABLES", "TLM_COLUMNS", "TLM_INDEXES", "TLM_SELECTED_TABLES",
                             "TLM_INTERFACE_TABLE_MAPPING"}) {
        EXPECT_EQ(Query(std::string("SELECT COUNT(*) FROM \"") + name +
                        "\" WHERE \"SCHEMA_NAME\" IS NULL"),
                  "0")
            << name;
    }
    // Our own driver's fields have no length of their own: there an empty
    // text of a nullable column is NULL; it reads back empty all the same.
    const bool own_driver =
        std::string(GetParam()) == "kestrum" || std::string(GetParam()) == "disam";
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_FILES\" WHERE \"SCHEMA_NAME\" IS NULL"),
              own_driver ? "1" : "0");
    // The select works on a copy because it takes a row it may write to, while `table` has to stay
    // the unchanged key for the later calls.
    TLMDB_TABLE_S found = table;
    EXPECT_EQ(TLMDBSelectTable(queue_, repository_, &found), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(std::string(found.SCHEMA_NAME), "");
    found = table;
    EXPECT_EQ(TLMDBSelectSelectedTable(queue_, repository_, &found), DBC_SUCCESS)
        << QueueText(queue_);
    int columns = 0;
    int indexes = 0;
    EXPECT_EQ(TLMDBSelectColumns(queue_, repository_, &table, CountRows, &columns), DBC_SUCCESS);
    EXPECT_EQ(TLMDBSelectIndexes(queue_, repository_, &table, CountRows, &indexes), DBC_SUCCESS);
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(indexes, 1);
    // The result follows the index numbers: there is one row, but its NUMBER is 2.
    EXPECT_EQ(TLMDBGetIndexCount(queue_, repository_, &table), 2);
    // Cleared first, so the 7 expected afterwards can only have come from the repository.
    mapping.SEQUENCE = 0;
    EXPECT_EQ(TLMDBSelectInterfaceTableMapping(queue_, repository_, &mapping), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(mapping.SEQUENCE, 7);
    TLMDB_FILE_S read{};
    Put(read.FILE_DESCRIPTOR, "F");
    Put(read.RECORD, "R");
    // Old text in the field shows that the select really writes an empty schema, also where the
    // column holds NULL. The row is found in spite of it, so the schema is not part of a file's
    // key.
    Put(read.SCHEMA_NAME, "stale");
    EXPECT_EQ(TLMDBSelectFile(queue_, repository_, &read), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(std::string(read.SCHEMA_NAME), "");
    EXPECT_EQ(std::string(read.TABLE_NAME), "T");
    // The cascade finds the rows of the empty schema as well.
    EXPECT_EQ(TLMDBDeleteTable(queue_, repository_, &table), DBC_SUCCESS) << QueueText(queue_);
    // Five digits for the blank and five for the empty text. Asking for both makes the check hold
    // whether or not a database treats the two as equal.
    EXPECT_EQ(Rows(" ", "T") + Rows("", "T"), "0000000000");
}

// A table of the repository with a row in each table of the rename
// cascade, and where every row of the old and new name lies.
class RenameTest : public SqlTablesTest {
  protected:
    // A skip or a fatal failure in the base SetUp only returns from that function. Both are
    // checked here, so that FillOrders does not run on a repository that was never set up.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SqlTablesTest::SetUp());
        if (!IsSkipped()) {
            ASSERT_NO_FATAL_FAILURE(FillOrders());
        }
    }
    // shop.ORDERS alone in the repository, with its rows.
    void FillOrders() {
        // Emptying first lets a test call this again: rows left by an earlier case, under the old
        // or the new name, would break the counts.
        EmptyEveryTable();
        ASSERT_EQ(TLMDBInsertTable(queue_, repository_, &orders_), DBC_SUCCESS)
            << QueueText(queue_);
        for (const char* sql :
             {"INSERT INTO \"TLM_COLUMNS\" (\"SCHEMA_NAME\", \"TABLE_NAME\", \"COLUMN_NAME\") "
              "VALUES ('shop', 'ORDERS', 'ID')",
              "INSERT INTO \"TLM_INDEXES\" (\"SCHEMA_NAME\", \"TABLE_NAME\", \"NUMBER\", "
              "\"SEQUENCE\") VALUES ('shop', 'ORDERS', 1, 1)",
              "INSERT INTO \"TLM_SELECTED_TABLES\" VALUES ('shop', 'ORDERS')"}) {
            ASSERT_EQ(Query(sql), "");
        }
        ASSERT_NO_FATAL_FAILURE(MapOrdersTable());
        // The starting point the rename tests rely on: exactly one row of shop.ORDERS in each
        // table of the cascade.
        ASSERT_EQ(Rows("shop", "ORDERS"), "11111");
    }
    // The rows of both names, per table of the cascade.
    std::string Both(const TLMDB_TABLE_S& renamed) {
        // Old name first, then the new one: "11111 10000" means the old table is whole and the new
        // name has a row in TLM_TABLES only.
        return Rows("shop", "ORDERS") + " " + Rows(renamed.SCHEMA_NAME, renamed.TABLE_NAME);
    }
    // The rename refused: an error in the queue, nothing changed.
    void ExpectRefused(const TLMDB_TABLE_S& renamed, const std::string& state,
                       const std::string& rows_before) {
        // The check uses up the fixture's rows, because it ends by deleting shop.ORDERS. A test
        // that goes on to rename must call FillOrders again.
        EXPECT_EQ(TLMDBRenameTable(queue_, repository_, &orders_, &renamed), DBC_ERROR);
        EXPECT_NE(QueueText(queue_).find(state), std::string::npos);
        // Both names are counted, so a partly moved table would show as digits missing on the left
        // and added on the right.
        EXPECT_EQ(Both(renamed), rows_before);
        // The repository connection is usable afterwards, in autocommit.
        EXPECT_EQ(TLMDBDeleteTable(queue_, repository_, &orders_), DBC_SUCCESS)
            << QueueText(queue_);
        EXPECT_EQ(Rows("shop", "ORDERS"), "00000");
    }

    // The old name in every rename of these fixtures. As a member it is built before SetUp runs,
    // so FillOrders can already use it.
    const TLMDB_TABLE_S orders_ = Table("shop", "ORDERS");
};

// A name the repository holds in any table of the cascade is refused
// before anything moves, on every store (also one without transactions).
TEST_P(RenameTest, ANameInUseIsRefusedWithNothingMoved) {
    // In each case the new name has a row in just one table, marked by the single 1 in the right
    // half of `rows_before`. In the last two cases the name is absent from TLM_TABLES, so looking
    // there alone would not find it in use.
    const struct {
        const char* holder;  // where the new name has a row already
        const char* insert;
        const char* rows_before;
    } cases[] = {
        {"TLM_TABLES", "INSERT INTO \"TLM_TABLES\" VALUES ('sales', 'ORDERS2')", "11111 10000"},
        {"TLM_COLUMNS",
         "INSERT INTO \"TLM_COLUMNS\" (\"SCHEMA_NAME\", \"TABLE_NAME\", \"COLUMN_NAME\") VALUES "
         "('sales', 'ORDERS2', 'ID')",
         "11111 01000"},
        {"TLM_SELECTED_TABLES", "INSERT INTO \"TLM_SELECTED_TABLES\" VALUES ('sales', 'ORDERS2')",
         "11111 00001"},
    };
    const TLMDB_TABLE_S renamed = Table("sales", "ORDERS2");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holder);
        // Each case needs a fresh start: the previous one deleted shop.ORDERS and left its row of
        // the new name behind.
        ASSERT_NO_FATAL_FAILURE(FillOrders());
        ASSERT_EQ(Query(c.insert), "");
        // 23000 is the SQLSTATE for a violated integrity constraint, expected alike from every
        // store.
        ExpectRefused(renamed, "23000", c.rows_before);
    }
}

// Renaming a table onto its own name changes nothing and is no failure.
TEST_P(RenameTest, OntoItsOwnNameChangesNothing) {
    // Both arguments are the same object. The table's own rows must not count as a name in use, or
    // this rename would be refused like those above.
    EXPECT_EQ(TLMDBRenameTable(queue_, repository_, &orders_, &orders_), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(Rows("shop", "ORDERS"), "11111");
}

// A parameterized suite runs only where it is instantiated, and a derived fixture does not take
// over the tests of its base. RenameTest therefore needs its own list of stores besides the one
// for SqlTablesTest.
INSTANTIATE_TEST_SUITE_P(Stores, RenameTest, ::testing::ValuesIn(ks::test::repostore::kStores),
                         [](const auto& param_info) { return std::string(param_info.param); });

// The database refuses the last update of the cascade (a trigger or a check
// constraint of the test's own), after the first four moved their rows:
// the transaction rolls them back. Our own driver has neither triggers nor
// check constraints, nor transactions to roll back: there the refusal of a
// name in use above is what keeps the cascade whole.
class RenameRolledBackTest : public RenameTest {
  protected:
    // The trigger or constraint belongs to the database and not to the rows, so emptying the
    // tables would not remove it. It is dropped before the base TearDown, and only if it was
    // created and there is a session to run the statement.
    void TearDown() override {
        if (!refusal_drop_.empty() && session_ != nullptr) {
            Query(refusal_drop_);
        }
        RenameTest::TearDown();
    }
    // Makes the database refuse a selected table named REFUSED.
    void RefuseSelectedName() {
        const std::string store = GetParam();
        if (store == "sqlite") {
            // The trigger fires on updates only, so FillOrders can still insert. RAISE(ABORT)
            // undoes the failing statement but keeps the transaction open, so the four earlier
            // updates go back only if the rename rolls back.
            ASSERT_EQ(Query("CREATE TRIGGER \"TLM_REFUSE\" BEFORE UPDATE ON "
                            "\"TLM_SELECTED_TABLES\" WHEN NEW.\"TABLE_NAME\" = 'REFUSED' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                      "");
            // Set only after the statement above succeeded, so TearDown never drops something that
            // was not created.
            refusal_drop_ = "DROP TRIGGER \"TLM_REFUSE\"";
        } else {
            // Adding the constraint also checks the rows already there; the only selected table at
            // this point is ORDERS, which passes.
            ASSERT_EQ(Query("ALTER TABLE \"TLM_SELECTED_TABLES\" ADD CONSTRAINT \"TLM_REFUSE\" "
                            "CHECK (\"TABLE_NAME\" <> 'REFUSED')"),
                      "");
            refusal_drop_ = "ALTER TABLE \"TLM_SELECTED_TABLES\" DROP CONSTRAINT \"TLM_REFUSE\"";
        }
    }

    // The statement that undoes RefuseSelectedName; empty as long as no refusal is in place.
    std::string refusal_drop_;
};

TEST_P(RenameRolledBackTest, AFailureMidwayLeavesEveryRowWhereItWas) {
    ASSERT_NO_FATAL_FAILURE(RefuseSelectedName());
    const TLMDB_TABLE_S refused = Table("shop", "REFUSED");
    ExpectRefused(refused, "", "11111 00000");
    // Otherwise the same connection renames.
    ASSERT_NO_FATAL_FAILURE(FillOrders());
    // The refusal is still in place here, but it concerns the name REFUSED only, so ORDERS2 passes
    // the same last update.
    const TLMDB_TABLE_S renamed = Table("shop", "ORDERS2");
    EXPECT_EQ(TLMDBRenameTable(queue_, repository_, &orders_, &renamed), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(Both(renamed), "00000 11111");
}

INSTANTIATE_TEST_SUITE_P(Databases, RenameRolledBackTest,
                         ::testing::Values("sqlite", "postgresql", "mariadb"),
                         [](const auto& param_info) { return std::string(param_info.param); });

// Puts a whole column row into one text: names, then sequence, type, precision, scale and
// nullable, as in "shop.ORDERS.AMOUNT/2/3/18/2/1". A single comparison then covers every field.
int AddColumn(void* row, void* user) {
    const auto& c = *static_cast<TLMDB_COLUMN_S*>(row);
    static_cast<std::vector<std::string>*>(user)->push_back(
        std::string(c.SCHEMA_NAME) + "." + c.TABLE_NAME + "." + c.COLUMN_NAME + "/" +
        std::to_string(c.SEQUENCE) + "/" + std::to_string(c.SQL_TYPE) + "/" +
        std::to_string(c.PRECISION) + "/" + std::to_string(c.SCALE) + "/" +
        std::to_string(c.NULLABLE));
    return 1;
}

// Like AddColumn for an index row, without the schema: "ORDERS.PK(ID)/1/1/1" is number 1, sequence
// 1, unique 1.
int AddIndex(void* row, void* user) {
    const auto& i = *static_cast<TLMDB_INDEX_S*>(row);
    static_cast<std::vector<std::string>*>(user)->push_back(
        std::string(i.TABLE_NAME) + "." + i.INDEX_NAME + "(" + i.COLUMN_NAME + ")/" +
        std::to_string(i.NUMBER) + "/" + std::to_string(i.SEQUENCE) + "/" +
        std::to_string(i.UNIQUE));
    return 1;
}

TEST_P(SqlTablesTest, ColumnsAndIndexesOfATable) {
    // The table itself is never inserted in this test: its columns and indexes are stored, read
    // and deleted without a row in TLM_TABLES.
    const TLMDB_TABLE_S orders = Table("shop", "ORDERS");
    EXPECT_EQ(TLMDBGetIndexCount(queue_, repository_, &orders), 0);
    TLMDB_COLUMN_S column{};
    Put(column.SCHEMA_NAME, "shop");
    Put(column.TABLE_NAME, "ORDERS");
    // Inserted in the sequence 2, 1, 3, so the sorted result below shows that the select orders by
    // SEQUENCE. HUGE carries both ends of the 32-bit range; the lowest is written as a subtraction
    // because 2147483648 does not fit an int.
    const struct {
        const char* name;
        std::int32_t sequence, type, precision, scale, nullable;
    } columns[] = {{"AMOUNT", 2, 3, 18, 2, 1},
                   {"ID", 1, 4, 10, 0, 0},
                   {"HUGE", 3, -5, 2147483647, -2147483647 - 1, 2}};
    for (const auto& c : columns) {
        Put(column.COLUMN_NAME, c.name);
        column.SEQUENCE = c.sequence;
        column.SQL_TYPE = c.type;
        column.PRECISION = c.precision;
        column.SCALE = c.scale;
        column.NULLABLE = c.nullable;
        ASSERT_EQ(TLMDBInsertColumn(queue_, repository_, &column), DBC_SUCCESS)
            << QueueText(queue_);
    }
    std::vector<std::string> rows;
    EXPECT_EQ(TLMDBSelectColumns(queue_, repository_, &orders, AddColumn, &rows), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(rows, (std::vector<std::string>{"shop.ORDERS.ID/1/4/10/0/0",
                                              "shop.ORDERS.AMOUNT/2/3/18/2/1",
                                              "shop.ORDERS.HUGE/3/-5/2147483647/-2147483648/2"}));
    TLMDB_COLUMN_S wanted{};
    Put(wanted.SCHEMA_NAME, "shop");
    Put(wanted.TABLE_NAME, "ORDERS");
    Put(wanted.COLUMN_NAME, "AMOUNT");
    EXPECT_EQ(TLMDBSelectColumn(queue_, repository_, &wanted), DBC_SUCCESS) << QueueText(queue_);
    rows.clear();
    // The callback is called directly here, only to bring the single row into the same text form
    // as the others.
    AddColumn(&wanted, &rows);
    EXPECT_EQ(rows, std::vector<std::string>{"shop.ORDERS.AMOUNT/2/3/18/2/1"});

    TLMDB_INDEX_S index{};
    Put(index.SCHEMA_NAME, "shop");
    Put(index.TABLE_NAME, "ORDERS");
    // Three rows but two indexes: BY_KEY spans two columns, ID at sequence 1 and AMOUNT at 2,
    // inserted in reverse. The select has to sort by number and then by sequence.
    const struct {
        const char* name;
        const char* column;
        std::int32_t number, sequence, unique;
    } indexes[] = {{"BY_KEY", "AMOUNT", 3, 2, 0}, {"PK", "ID", 1, 1, 1}, {"BY_KEY", "ID", 3, 1, 0}};
    for (const auto& i : indexes) {
        Put(index.INDEX_NAME, i.name);
        Put(index.COLUMN_NAME, i.column);
        index.NUMBER = i.number;
        index.SEQUENCE = i.sequence;
        index.UNIQUE = i.unique;
        ASSERT_EQ(TLMDBInsertIndex(queue_, repository_, &index), DBC_SUCCESS) << QueueText(queue_);
    }
    rows.clear();
    EXPECT_EQ(TLMDBSelectIndexes(queue_, repository_, &orders, AddIndex, &rows), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(rows, (std::vector<std::string>{"ORDERS.PK(ID)/1/1/1", "ORDERS.BY_KEY(ID)/3/1/0",
                                              "ORDERS.BY_KEY(AMOUNT)/3/2/0"}));
    // Numbers 1 and 3 are in use, and the result is 3, although there are only two indexes.
    EXPECT_EQ(TLMDBGetIndexCount(queue_, repository_, &orders), 3);

    EXPECT_EQ(TLMDBDeleteColumns(queue_, repository_, &orders), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(TLMDBDeleteIndexes(queue_, repository_, &orders), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(TLMDBSelectColumn(queue_, repository_, &wanted), DBC_NO_DATA);
    QueueText(queue_);
    EXPECT_EQ(TLMDBGetIndexCount(queue_, repository_, &orders), 0);
}

// Writes a row as native type, colon, SQL type, so "3:2" maps native type 3 to SQL type 2.
int AddColumnType(void* row, void* user) {
    const auto& t = *static_cast<TLMDB_COLUMN_TYPE_S*>(row);
    static_cast<std::vector<std::string>*>(user)->push_back(std::to_string(t.NATIVE_TYPE) + ":" +
                                                            std::to_string(t.SQL_TYPE));
    return 1;
}

TEST_P(SqlTablesTest, ColumnTypes) {
    TLMDB_COLUMN_TYPE_S type{3, 3};
    EXPECT_EQ(TLMDBSetColumnType(queue_, repository_, &type), DBC_SUCCESS) << QueueText(queue_);
    // The first call found no row for native type 3 and added one; this one must change it. The
    // single "3:2" in the list below shows that no second row appeared.
    type.SQL_TYPE = 2;
    EXPECT_EQ(TLMDBSetColumnType(queue_, repository_, &type), DBC_SUCCESS) << QueueText(queue_);
    TLMDB_COLUMN_TYPE_S other{-2147483647 - 1, 2147483647};
    EXPECT_EQ(TLMDBInsertColumnType(queue_, repository_, &other), DBC_SUCCESS) << QueueText(queue_);
    // Unlike the set function, a plain insert refuses a native type that is already there.
    EXPECT_EQ(TLMDBInsertColumnType(queue_, repository_, &other), DBC_ERROR);
    QueueText(queue_);
    std::vector<std::string> rows;
    EXPECT_EQ(TLMDBSelectColumnTypes(queue_, repository_, AddColumnType, &rows), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(rows, (std::vector<std::string>{"-2147483648:2147483647", "3:2"}));
    other.SQL_TYPE = 8;
    EXPECT_EQ(TLMDBUpdateColumnType(queue_, repository_, &other), DBC_SUCCESS) << QueueText(queue_);
    // Only the native type is filled in as the key; the 0 makes sure that the 8 checked below was
    // read from the repository.
    TLMDB_COLUMN_TYPE_S wanted{-2147483647 - 1, 0};
    EXPECT_EQ(TLMDBSelectColumnType(queue_, repository_, &wanted), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(wanted.SQL_TYPE, 8);
    EXPECT_EQ(TLMDBDeleteColumnType(queue_, repository_, &wanted), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(TLMDBSelectColumnType(queue_, repository_, &wanted), DBC_NO_DATA);
    // A select that finds nothing leaves the caller's row as it was.
    EXPECT_EQ(wanted.SQL_TYPE, 8);
    QueueText(queue_);
}

TEST_P(SqlTablesTest, TheSelectionOfTables) {
    const TLMDB_TABLE_S tables[] = {Table("shop", "A"), Table("shop", "B")};
    for (const TLMDB_TABLE_S& table : tables) {
        ASSERT_EQ(TLMDBInsertTable(queue_, repository_, &table), DBC_SUCCESS) << QueueText(queue_);
    }
    EXPECT_EQ(TLMDBInsertSelectedTable(queue_, repository_, &tables[0]), DBC_SUCCESS)
        << QueueText(queue_);
    TLMDB_TABLE_S wanted = tables[0];
    EXPECT_EQ(TLMDBSelectSelectedTable(queue_, repository_, &wanted), DBC_SUCCESS)
        << QueueText(queue_);
    wanted = tables[1];
    EXPECT_EQ(TLMDBSelectSelectedTable(queue_, repository_, &wanted), DBC_NO_DATA);
    QueueText(queue_);
    // All at once on a selection that already holds a table: the key refuses.
    EXPECT_EQ(TLMDBInsertSelectedTablesAll(queue_, repository_), DBC_ERROR);
    QueueText(queue_);
    // The selection is emptied first, so that adding all tables meets no existing key and ends
    // with exactly the two tables.
    EXPECT_EQ(TLMDBDeleteSelectedTablesAll(queue_, repository_), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(TLMDBInsertSelectedTablesAll(queue_, repository_), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(TLMDBGetSelectedTablesCount(queue_, repository_), 2);
    // sales.C is not in the table list. The update changes the row of the selection alone and does
    // not ask for a matching table.
    const TLMDB_TABLE_S renamed = Table("sales", "C");
    EXPECT_EQ(TLMDBUpdateSelectedTable(queue_, repository_, &tables[1], &renamed), DBC_SUCCESS)
        << QueueText(queue_);
    // The schema sorts before the name: "sales" precedes "shop", although C comes after A.
    EXPECT_EQ(Tables(TLMDBSelectSelectedTables),
              (std::vector<std::string>{"[sales].C", "[shop].A"}));
    EXPECT_EQ(TLMDBDeleteSelectedTable(queue_, repository_, &tables[0]), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(Tables(TLMDBSelectSelectedTables), std::vector<std::string>{"[sales].C"});
}

INSTANTIATE_TEST_SUITE_P(Stores, SqlTablesTest, ::testing::ValuesIn(ks::test::repostore::kStores),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
