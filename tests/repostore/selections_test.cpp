// Redefinitions, selected alternatives, source files and the records
// selected for generation, on every kind of store.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/repostore/repository_fixture.h"

namespace {

using ks::test::repostore::Put;
using ks::test::repostore::QueueText;
using ks::test::repostore::RepositoryTest;

template <typename Record>
void Name(Record& r, const char* descriptor, const char* record) {
    Put(r.FILE_DESCRIPTOR, descriptor);
    Put(r.RECORD, record);
}

class SelectionsTest : public RepositoryTest {
  protected:
    SelectionsTest() : RepositoryTest(ks::test::repostore::Catalog::kSharedCatalog) {}
};

int AddRedefinition(void* row, void* user) {
    const auto& r = *static_cast<TLMDB_REDEFINITION_S*>(row);
    static_cast<std::vector<std::string>*>(user)->push_back(
        std::string(r.FILE_DESCRIPTOR) + "/" + r.RECORD + "/" +
        std::to_string(r.REDEFINITION_INDEX) + "/" + std::to_string(r.SEQUENCE));
    return 1;
}

int AddSource(void* row, void* user) {
    const auto& s = *static_cast<TLMDB_SOURCE_FILE_S*>(row);
    static_cast<std::vector<std::string>*>(user)->push_back(std::string(s.FILE_NAME) + "=" +
                                                            s.SOURCE_FILE);
    return 1;
}

TEST_P(SelectionsTest, RedefinitionsAndTheirAlternatives) {
    TLMDB_REDEFINITION_S first{};
    Name(first, "ORDERS", "ORDER-REC");
    first.REDEFINITION_INDEX = 1;
    first.SEQUENCE = 4;
    TLMDB_REDEFINITION_S second = first;
    second.REDEFINITION_INDEX = 2;
    second.SEQUENCE = 9;
    for (const TLMDB_REDEFINITION_S* r : {&second, &first}) {
        ASSERT_EQ(TLMDBInsertRedefinition(queue_, repository_, r), DBC_SUCCESS)
            << QueueText(queue_);
    }
    second.SEQUENCE = 10;
    EXPECT_EQ(TLMDBUpdateRedefinition(queue_, repository_, &second), DBC_SUCCESS)
        << QueueText(queue_);
    TLMDB_FILE_S record{};
    Name(record, "ORDERS", "ORDER-REC");
    std::vector<std::string> rows;
    EXPECT_EQ(TLMDBSelectRedefinitions(queue_, repository_, &record, AddRedefinition, &rows),
              DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(rows, (std::vector<std::string>{"ORDERS/ORDER-REC/1/4", "ORDERS/ORDER-REC/2/10"}));

    TLMDB_REDEFINITION_FIELD_S field{};
    Name(field, "ORDERS", "ORDER-REC");
    field.REDEFINITION_INDEX = 1;
    field.SEQUENCE = 5;
    field.ALTERNATIVE = 2;
    EXPECT_EQ(TLMDBInsertRedefinitionField(queue_, repository_, &field), DBC_SUCCESS)
        << QueueText(queue_);
    TLMDB_SELECTED_ALTERNATIVE_S alternative{};
    Name(alternative, "ORDERS", "ORDER-REC");
    alternative.REDEFINITION_INDEX = 1;
    for (std::int32_t number : {1, 2}) {
        alternative.ALTERNATIVE = number;
        EXPECT_EQ(TLMDBInsertSelectedAlternative(queue_, repository_, &alternative), DBC_SUCCESS)
            << QueueText(queue_);
    }
    EXPECT_EQ(Query("SELECT \"ALTERNATIVE\" FROM \"TLM_SELECTED_ALTERNATIVES\" ORDER BY 1"),
              "1; 2");
    EXPECT_EQ(TLMDBDeleteSelectedAlternatives(queue_, repository_, &alternative), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_SELECTED_ALTERNATIVES\""), "0");
    // Deleting the record takes its redefinitions with it.
    EXPECT_EQ(TLMDBDeleteFile(queue_, repository_, &record), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_REDEFINITIONS\""), "0");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_REDEFINITION_FIELDS\""), "0");
}

TEST_P(SelectionsTest, SourceFilesAndRecordsSelectedForGeneration) {
    ASSERT_EQ(Query("INSERT INTO \"TLM_SOURCES\" VALUES ('b.cbl', '/src/b.cbl')"), "");
    ASSERT_EQ(Query("INSERT INTO \"TLM_SOURCES\" VALUES ('a.cbl', '/src/a.cbl')"), "");
    std::vector<std::string> all;
    std::vector<std::string> available;
    std::vector<std::string> selected;
    EXPECT_EQ(TLMDBSelectAllSourceFiles(queue_, repository_, AddSource, &all), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(TLMDBSelectAvailableSourceFiles(queue_, repository_, AddSource, &available),
              DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(all, (std::vector<std::string>{"a.cbl=/src/a.cbl", "b.cbl=/src/b.cbl"}));
    EXPECT_EQ(available, all);
    ASSERT_EQ(Query("INSERT INTO \"TLM_SELECTED_SOURCE_FILES\" VALUES ('b.cbl')"), "");
    available.clear();
    EXPECT_EQ(TLMDBSelectAvailableSourceFiles(queue_, repository_, AddSource, &available),
              DBC_SUCCESS);
    EXPECT_EQ(TLMDBSelectSelectedSourceFiles(queue_, repository_, AddSource, &selected),
              DBC_SUCCESS);
    EXPECT_EQ(available, std::vector<std::string>{"a.cbl=/src/a.cbl"});
    EXPECT_EQ(selected, std::vector<std::string>{"b.cbl=/src/b.cbl"});

    TLMDB_FILE_S files[2] = {};
    Name(files[0], "CUSTOMERS", "CUST-REC");
    Name(files[1], "ORDERS", "ORDER-REC");
    for (const TLMDB_FILE_S& file : files) {
        ASSERT_EQ(TLMDBInsertFile(queue_, repository_, &file), DBC_SUCCESS) << QueueText(queue_);
    }
    EXPECT_EQ(TLMDBInsertDefinitionFile(queue_, repository_, &files[1]), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(TLMDBGetSelectedFilesCount(queue_, repository_), 1);
    EXPECT_EQ(TLMDBInsertAllDefinitionFiles(queue_, repository_), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(TLMDBGetSelectedFilesCount(queue_, repository_), 2);
    EXPECT_EQ(TLMDBDeleteDefinitionFile(queue_, repository_, &files[0]), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(Query("SELECT \"FILE_DESCRIPTOR\" FROM \"TLM_SELECTED_DEFINITION_FILES\""), "ORDERS");
    EXPECT_EQ(TLMDBDeleteAllDefinitionFiles(queue_, repository_), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(TLMDBDeleteAllDefinitionFiles(queue_, repository_), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(TLMDBGetSelectedFilesCount(queue_, repository_), 0);
}

INSTANTIATE_TEST_SUITE_P(Stores, SelectionsTest, ::testing::ValuesIn(ks::test::repostore::kStores),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
