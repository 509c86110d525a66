// A table of an ODBC database imported into the repository: its columns in
// catalog order with their types, its indexes numbered in catalog order; a
// table already there is replaced or kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "generator/library/tableimport.h"
#include "tests/import/import_support.h"

namespace {

using ks::library::ExistingTable;
using ks::test::import::ImportTest;
using ks::test::repostore::QueueText;

// The tests create and drop tables through Query and open a second connection, source, with the
// same connection_ string to import from. One database therefore holds both the SRC_ tables and
// the TLM_ tables of the repository, and the results are read back with plain SELECTs. Messages
// gather on the shared queue_, which is checked after the calls. The parameterized tests run once
// for each database named at the end.
class TableImportTest : public ImportTest {};

TEST_P(TableImportTest, ColumnsAndIndexesOfTheCatalog) {
    // Clears a table left by an earlier run. The result is not checked, because the table is
    // normally absent and the statement then fails.
    Query(R"(DROP TABLE "SRC_T")");
    ASSERT_EQ(Query(R"(CREATE TABLE "SRC_T" ("A" INTEGER NOT NULL PRIMARY KEY, )"
                    R"("B" VARCHAR(10), "C" DECIMAL(9,2)))"),
              "");
    ASSERT_EQ(Query(R"(CREATE INDEX "SRC_T_B" ON "SRC_T" ("B"))"), "");
    PDBSCONNECTION_S source = DBSConnectS(queue_, "", 0, connection_.c_str(), DBC_NTS, nullptr, 0);
    ASSERT_NE(source, nullptr) << QueueText(queue_);
    EXPECT_TRUE(ks::library::ImportDatabaseTable(queue_, repository_, source, "", "SRC_T",
                                                 ExistingTable::kReplace))
        << QueueText(queue_);
    EXPECT_EQ(QueueText(queue_), "");
    // Each driver's own answer: SQLite's driver knows no DECIMAL columns,
    // MariaDB's reports its text columns as wide.
    const std::map<std::string, std::string> columns = {
        {"sqlite", "A|1|4|9|10; B|2|12|10|10; C|3|12|2|10"},
        {"postgresql", "A|1|4|10|0; B|2|12|10|0; C|3|2|9|2"},
        {"mariadb", "A|1|4|10|0; B|2|-9|10|0; C|3|3|9|2"},
    };
    // Each row reads name|sequence|type|precision|scale. DECIMAL(9,2) comes back from PostgreSQL
    // as C|3|2|9|2, type 2 being NUMERIC, but from SQLite as C|3|12|2|10, type 12 being VARCHAR.
    EXPECT_EQ(Query(R"(SELECT "COLUMN_NAME", "SEQUENCE", "SQL_TYPE", "PRECISION", "SCALE" )"
                    R"(FROM "TLM_COLUMNS" WHERE "TABLE_NAME" = 'SRC_T' ORDER BY "SEQUENCE")"),
              columns.at(GetParam()));
    // The primary key's index and SRC_T_B, each of one column; the index
    // on B is not unique.
    EXPECT_EQ(Query(R"(SELECT "COLUMN_NAME", "UNIQUE" FROM "TLM_INDEXES" )"
                    R"(WHERE "TABLE_NAME" = 'SRC_T' ORDER BY "COLUMN_NAME")"),
              "A|1; B|0");
    // With kKeep a table already in the repository is left alone, and the false result says that
    // nothing was imported.
    EXPECT_FALSE(ks::library::ImportDatabaseTable(queue_, repository_, source, "", "SRC_T",
                                                  ExistingTable::kKeep));
    EXPECT_TRUE(ks::library::ImportDatabaseTable(queue_, repository_, source, "", "SRC_T",
                                                 ExistingTable::kReplace));
    // Three rows and not six: replacing removes the old column rows instead of adding to them.
    EXPECT_EQ(Query(R"(SELECT COUNT(*) FROM "TLM_COLUMNS" WHERE "TABLE_NAME" = 'SRC_T')"), "3");
    DBSDisconnectS(queue_, source);
    Query(R"(DROP TABLE "SRC_T")");
}

using ks::library::Overwrite;
using ks::library::SourceTable;

// A table the source database no longer gives columns of is an error with
// its reason, and the repository keeps what it held.
TEST_P(TableImportTest, TableTheSourceCannotDescribeIsReportedAndKept) {
    Query(R"(DROP TABLE "SRC_GONE")");
    ASSERT_EQ(Query(R"(CREATE TABLE "SRC_GONE" ("A" INTEGER NOT NULL PRIMARY KEY, "B" INTEGER))"),
              "");
    PDBSCONNECTION_S source = DBSConnectS(queue_, "", 0, connection_.c_str(), DBC_NTS, nullptr, 0);
    ASSERT_NE(source, nullptr) << QueueText(queue_);
    // Puts the table into the repository while the source can still describe it; these are the
    // rows that must outlive the failed import below.
    ASSERT_TRUE(ks::library::ImportDatabaseTable(queue_, repository_, source, "", "SRC_GONE",
                                                 ExistingTable::kReplace))
        << QueueText(queue_);
    // The source connection stays open across the drop, so the next import has to notice that the
    // table has gone.
    ASSERT_EQ(Query(R"(DROP TABLE "SRC_GONE")"), "");
    // SRC_GONE is held by the repository but no longer by the source; NO_SUCH is known to neither.
    for (const char* table : {"SRC_GONE", "NO_SUCH"}) {
        SCOPED_TRACE(table);
        // Even with kReplace, the old rows may only go once the source has given columns;
        // otherwise a failed import would lose what was held.
        EXPECT_FALSE(ks::library::ImportDatabaseTable(queue_, repository_, source, "", table,
                                                      ExistingTable::kReplace));
        EXPECT_NE(QueueText(queue_).find(std::string("gives no columns of the table \"") + table),
                  std::string::npos)
            << QueueText(queue_);
        // Empties the queue so that the second table is judged by its own message.
        DBCFreeMsgsS(queue_);
    }
    EXPECT_EQ(Query(R"(SELECT "COLUMN_NAME" FROM "TLM_COLUMNS" WHERE "TABLE_NAME" = 'SRC_GONE' )"
                    R"(ORDER BY "SEQUENCE")"),
              "A; B");
    // A failed import must not leave a table row without columns behind.
    EXPECT_EQ(Query(R"(SELECT COUNT(*) FROM "TLM_TABLES" WHERE "TABLE_NAME" = 'NO_SUCH')"), "0");
    DBSDisconnectS(queue_, source);
}

// The chosen tables imported with the answers to the overwrite question:
// which tables are asked about, and which end up imported, kept or left.
TEST_P(TableImportTest, ChosenTablesFollowTheOverwriteAnswers) {
    const std::vector<std::string> names = {"SRC_A", "SRC_B", "SRC_C"};
    for (const std::string& name : names) {
        Query("DROP TABLE \"" + name + "\"");
        ASSERT_EQ(Query("CREATE TABLE \"" + name + "\" (\"K\" INTEGER NOT NULL PRIMARY KEY)"), "");
    }
    PDBSCONNECTION_S source = DBSConnectS(queue_, "", 0, connection_.c_str(), DBC_NTS, nullptr, 0);
    ASSERT_NE(source, nullptr) << QueueText(queue_);
    std::vector<SourceTable> chosen;
    // The listing covers the database and not just this test's tables, so the three are picked out
    // by name. Their schema is taken as the driver reports it.
    for (const SourceTable& listed : ks::library::ListSourceTables(queue_, source)) {
        if (std::find(names.begin(), names.end(), listed.table) != names.end()) {
            chosen.push_back(listed);
        }
    }
    EXPECT_EQ(QueueText(queue_), "");
    // The cases below refer to tables by index, so the order must be fixed: 0 is SRC_A, 1 is SRC_B
    // and 2 is SRC_C. It is also the order in which the questions are expected.
    std::sort(chosen.begin(), chosen.end(),
              [](const SourceTable& a, const SourceTable& b) { return a.table < b.table; });
    ASSERT_EQ(chosen.size(), 3u);

    // The numbers in held and asked are indexes into chosen, answers are used up in the order of
    // the questions, and after has one entry for each chosen table.
    struct Case {
        const char* what;
        std::vector<int> held;  // of `chosen`, in the repository before
        std::vector<Overwrite> answers;
        std::vector<int> asked;
        bool imported;
        // Per table "tables|columns" in the repository after: a table held
        // and kept has no columns (they are removed before the import).
        std::vector<std::string> after;
    };
    // In "Cancel keeps what came before" only SRC_B is held. SRC_A is imported without a question
    // (1|1), Cancel at SRC_B leaves it as it was (1|0), and SRC_C is never reached (0|0). The
    // result is still true because one table was imported; it is false when Cancel comes before
    // any import.
    const std::vector<Case> cases = {
        {"none held", {}, {}, {}, true, {"1|1", "1|1", "1|1"}},
        {"No keeps only that table", {0}, {Overwrite::kNo}, {0}, true, {"1|0", "1|1", "1|1"}},
        {"Yes replaces, No keeps", {0, 1}, {Overwrite::kYes, Overwrite::kNo}, {0, 1}, true,
         {"1|1", "1|0", "1|1"}},
        {"Yes to all is asked once", {0, 2}, {Overwrite::kYesToAll}, {0}, true,
         {"1|1", "1|1", "1|1"}},
        {"Cancel keeps what came before", {1}, {Overwrite::kCancel}, {1}, true,
         {"1|1", "1|0", "0|0"}},
        {"Cancel at the first imports nothing", {0}, {Overwrite::kCancel}, {0}, false,
         {"1|0", "0|0", "0|0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* table : {"TLM_INDEXES", "TLM_COLUMNS", "TLM_TABLES"}) {
            // Rows from the previous case would count as held tables and bring up questions this
            // case does not expect.
            Query(std::string("DELETE FROM \"") + table + "\" WHERE \"TABLE_NAME\" LIKE 'SRC_%'");
        }
        for (int held : c.held) {
            ASSERT_TRUE(ks::library::ImportDatabaseTable(queue_, repository_, source,
                                                         chosen[held].schema, chosen[held].table,
                                                         ExistingTable::kReplace));
            // Removing the columns makes the outcome visible: a held table that is kept still
            // shows 0 columns, while one that is replaced shows 1 again.
            Query("DELETE FROM \"TLM_COLUMNS\" WHERE \"TABLE_NAME\" = '" + chosen[held].table +
                  "'");
        }
        std::vector<std::string> asked;
        std::size_t answered = 0;
        const bool imported = ks::library::ImportChosenTables(
            queue_, repository_, source, chosen, [&](const std::string& display_name) {
                asked.push_back(display_name);
                // Once the answers run out, a further question gets Cancel instead of a read past
                // the end. Its name is in asked by then, so the comparison below fails.
                return answered < c.answers.size() ? c.answers[answered++] : Overwrite::kCancel;
            });
        EXPECT_EQ(QueueText(queue_), "");
        EXPECT_EQ(imported, c.imported);
        std::vector<std::string> expected_asked;
        for (int i : c.asked) {
            // The callback is given the quoted display name, whose schema part depends on the
            // database, so the expected names are built with the same function.
            expected_asked.push_back(ks::library::TableDisplayName(chosen[i]));
        }
        EXPECT_EQ(asked, expected_asked);
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            const std::string where = " WHERE \"TABLE_NAME\" = '" + chosen[i].table + "'";
            // Each source table has the single column K, so a complete import gives "1|1".
            EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_TABLES\"" + where) + "|" +
                          Query("SELECT COUNT(*) FROM \"TLM_COLUMNS\"" + where),
                      c.after[i])
                << chosen[i].table;
        }
    }
    DBSDisconnectS(queue_, source);
    for (const std::string& name : names) {
        Query("DROP TABLE \"" + name + "\"");
    }
}

TEST(TableDisplayName, SchemaAndTableEachQuoted) {
    // An empty schema is left out together with its dot, not written as an empty pair of quotes.
    EXPECT_EQ(ks::library::TableDisplayName({"", "ORDERS"}), "\"ORDERS\"");
    EXPECT_EQ(ks::library::TableDisplayName({"shop", "ORDERS"}), "\"shop\".\"ORDERS\"");
}

// The parameter is also the key into the map of expected columns. A database added here needs an
// entry there, because at() throws on a missing key.
INSTANTIATE_TEST_SUITE_P(Databases, TableImportTest,
                         ::testing::Values("sqlite", "postgresql", "mariadb"),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
