// A table of an ODBC database imported into the repository: its columns in
// catalog order with their types, its indexes numbered in catalog order; a
// table already there is replaced or kept.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "generator/library/tableimport.h"
#include "tests/import/import_support.h"

namespace {

using ks::library::ExistingTable;
using ks::test::import::ImportTest;
using ks::test::repostore::QueueText;

class TableImportTest : public ImportTest {};

TEST_P(TableImportTest, ColumnsAndIndexesOfTheCatalog) {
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
    EXPECT_EQ(Query(R"(SELECT "COLUMN_NAME", "SEQUENCE", "SQL_TYPE", "PRECISION", "SCALE" )"
                    R"(FROM "TLM_COLUMNS" WHERE "TABLE_NAME" = 'SRC_T' ORDER BY "SEQUENCE")"),
              columns.at(GetParam()));
    // The primary key's index and SRC_T_B, each of one column; the index
    // on B is not unique.
    EXPECT_EQ(Query(R"(SELECT "COLUMN_NAME", "UNIQUE" FROM "TLM_INDEXES" )"
                    R"(WHERE "TABLE_NAME" = 'SRC_T' ORDER BY "COLUMN_NAME")"),
              "A|1; B|0");
    EXPECT_FALSE(ks::library::ImportDatabaseTable(queue_, repository_, source, "", "SRC_T",
                                                  ExistingTable::kKeep));
    EXPECT_TRUE(ks::library::ImportDatabaseTable(queue_, repository_, source, "", "SRC_T",
                                                 ExistingTable::kReplace));
    EXPECT_EQ(Query(R"(SELECT COUNT(*) FROM "TLM_COLUMNS" WHERE "TABLE_NAME" = 'SRC_T')"), "3");
    DBSDisconnectS(queue_, source);
    Query(R"(DROP TABLE "SRC_T")");
}

INSTANTIATE_TEST_SUITE_P(Databases, TableImportTest,
                         ::testing::Values("sqlite", "postgresql", "mariadb"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
