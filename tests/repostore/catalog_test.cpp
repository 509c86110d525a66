// TLMDBCreateCatalog and TLMDBDropCatalog on every kind of repository.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "generator/repository/catalog/tables.h"
#include "tests/repostore/repository_fixture.h"

namespace {

using ks::repository::kTables;
using ks::test::repostore::QueueText;
using ks::test::repostore::RepositoryTest;

class CatalogTest : public RepositoryTest {
  protected:
    // Each table of the list that the test's own connection finds, with its
    // row count: "TLM_SOURCES=0 TLM_FILES=1 ...".
    std::string Counts() {
        std::string counts;
        for (const TLMDB_TABLE_DESCRIPTOR_S* table = kTables; table->name != nullptr; ++table) {
            const std::string count =
                Query("SELECT COUNT(*) FROM \"" + std::string(table->name) + "\"");
            if (count.rfind("error", 0) != 0) {
                counts += std::string(counts.empty() ? "" : " ") + table->name + "=" + count;
            }
        }
        return counts;
    }
};

const char* const kEmptyCatalog =
    "TLM_SOURCES=0 TLM_FILES=0 TLM_FILE_PREFERENCES=0 TLM_FIELD_PREFERENCES=0 "
    "TLM_REDEFINITION_PREFERENCES=0 TLM_KEY_PREFERENCES=0 TLM_SELECTED_SOURCE_FILES=0 "
    "TLM_SELECTED_DEFINITION_FILES=0 TLM_SELECTED_TABLES=0 TLM_SELECTED_INTERFACES=0 "
    "TLM_TABLES=0 TLM_INTERFACES=0 TLM_INTERFACE_TABLE_MAPPING=0 TLM_INTERFACE_PROPERTIES=0 "
    "TLM_COLUMN_FIELD_MAPPING=0 TLM_ATTRIBUTES=0 TLM_FILE_FIELDS=0 TLM_REDEFINITIONS=0 "
    "TLM_REDEFINITION_FIELDS=0 TLM_SELECTED_ALTERNATIVES=0 TLM_KEYS=0 TLM_KEY_FIELDS=0 "
    "TLM_COLUMNS=0 TLM_INDEXES=0 TLM_COLUMN_TYPES=0";

// A connection made while the caller's queue holds an earlier error is
// whole: on MariaDB too its statements take double-quoted names.
TEST_P(CatalogTest, ConnectionMadeAfterAnEarlierErrorMakesTheCatalog) {
    DBCRegisterMsgS(queue_, "HY000", 0, DBC_ERROR, "an error of the caller's");
    PDBSCONNECTION_S second = TLMDBConnect(queue_);
    ASSERT_NE(second, nullptr) << QueueText(queue_);
    const std::string messages = QueueText(queue_);
    EXPECT_EQ(messages.find('\n'), messages.size() - 1) << messages;
    EXPECT_EQ(TLMDBCreateCatalog(queue_, second), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(Counts(), kEmptyCatalog);
    EXPECT_EQ(TLMDBDisconnect(queue_, second), DBC_SUCCESS) << QueueText(queue_);
}

TEST_P(CatalogTest, CreatesWhatIsMissingLeavesWhatExistsAndDrops) {
    ASSERT_EQ(Counts(), "");
    // An error the caller's queue already holds neither hides the tables
    // nor stops their creation; it stays the queue's result.
    DBCRegisterMsgS(queue_, "HY000", 0, DBC_ERROR, "an error of the caller's");
    EXPECT_EQ(TLMDBCreateCatalog(queue_, repository_), DBC_ERROR);
    const std::string messages = QueueText(queue_);
    EXPECT_NE(messages.find("an error of the caller's"), std::string::npos);
    EXPECT_EQ(messages.find('\n'), messages.size() - 1) << messages;
    EXPECT_EQ(Counts(), kEmptyCatalog);

    // Keys hold: a second row with the key of the first is refused.
    ASSERT_EQ(Query("INSERT INTO \"TLM_FILES\" (\"FILE_DESCRIPTOR\", \"RECORD\") "
                    "VALUES ('CUSTOMERS', 'CUSTOMER-REC')"),
              "");
    EXPECT_NE(Query("INSERT INTO \"TLM_FILES\" (\"FILE_DESCRIPTOR\", \"RECORD\") "
                    "VALUES ('CUSTOMERS', 'CUSTOMER-REC')")
                  .rfind("error", 0),
              std::string::npos);

    // Only the missing table is made again; the others keep their rows.
    ASSERT_EQ(Query("DROP TABLE \"TLM_COLUMN_TYPES\""), "");
    EXPECT_EQ(TLMDBCreateCatalog(queue_, repository_), DBC_SUCCESS) << QueueText(queue_);
    std::string expected = kEmptyCatalog;
    expected.replace(expected.find("TLM_FILES=0"), 11, "TLM_FILES=1");
    EXPECT_EQ(Counts(), expected);
    ASSERT_EQ(Query("INSERT INTO \"TLM_COLUMN_TYPES\" VALUES (3, 2)"), "");
    EXPECT_NE(Query("INSERT INTO \"TLM_COLUMN_TYPES\" VALUES (3, 4)").rfind("error", 0),
              std::string::npos);

    // On a complete catalog nothing is done and nothing reported.
    EXPECT_EQ(TLMDBCreateCatalog(queue_, repository_), DBC_SUCCESS) << QueueText(queue_);

    // The drop leaves the interface properties and the column types.
    EXPECT_EQ(TLMDBDropCatalog(queue_, repository_), DBC_SUCCESS) << QueueText(queue_);
    // MariaDB's connector leaves the later statements of a text running
    // after the call; the next statement on the connection waits for them.
    TLMDBGetFilesCount(queue_, repository_);
    QueueText(queue_);
    EXPECT_EQ(Counts(), "TLM_INTERFACE_PROPERTIES=0 TLM_COLUMN_TYPES=1");
}

// The internal repository on D-ISAM files: the catalog and its rows lie in
// the directory and outlive the connection that made them.
class DisamCatalogTest : public CatalogTest {};

TEST_P(DisamCatalogTest, SurvivesADisconnectAndAReconnect) {
    ASSERT_EQ(TLMDBCreateCatalog(queue_, repository_), DBC_SUCCESS) << QueueText(queue_);
    TLMDB_FILE_S file{};
    ks::test::repostore::Put(file.FILE_DESCRIPTOR, "CUSTOMERS");
    ks::test::repostore::Put(file.RECORD, "CUST-REC");
    ks::test::repostore::Put(file.TABLE_NAME, std::string(254, 'T'));
    ASSERT_EQ(TLMDBInsertFile(queue_, repository_, &file), DBC_SUCCESS) << QueueText(queue_);
    session_.reset();
    ASSERT_EQ(TLMDBDisconnect(queue_, repository_), DBC_SUCCESS) << QueueText(queue_);
    repository_ = nullptr;
    // Every table of the catalog has its files in the directory.
    for (const TLMDB_TABLE_DESCRIPTOR_S* table = kTables; table->name != nullptr; ++table) {
        bool found = false;
        for (const auto& entry : std::filesystem::directory_iterator(scratch_.path())) {
            found = found || entry.path().filename().string().rfind(table->name, 0) == 0;
        }
        EXPECT_TRUE(found) << table->name;
    }

    repository_ = TLMDBConnect(queue_);
    ASSERT_NE(repository_, nullptr) << QueueText(queue_);
    EXPECT_EQ(TLMDBGetFilesCount(queue_, repository_), 1);
    TLMDB_FILE_S read{};
    ks::test::repostore::Put(read.FILE_DESCRIPTOR, "CUSTOMERS");
    ks::test::repostore::Put(read.RECORD, "CUST-REC");
    ASSERT_EQ(TLMDBSelectFile(queue_, repository_, &read), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(std::string(read.TABLE_NAME), std::string(254, 'T'));
    // The complete catalog is found again: nothing made, nothing reported.
    EXPECT_EQ(TLMDBCreateCatalog(queue_, repository_), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(QueueText(queue_), "");
    EXPECT_EQ(TLMDBGetFilesCount(queue_, repository_), 1);
}

INSTANTIATE_TEST_SUITE_P(Disam, DisamCatalogTest, ::testing::Values("disam"),
                         [](const auto& param_info) { return std::string(param_info.param); });

INSTANTIATE_TEST_SUITE_P(Stores, CatalogTest, ::testing::ValuesIn(ks::test::repostore::kStores),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
