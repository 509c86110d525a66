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

// A template because the record types share these two field names but are separate structs. It
// sets no other field, so callers zero the record first.
template <typename Record>
void Name(Record& r, const char* descriptor, const char* record) {
    Put(r.FILE_DESCRIPTOR, descriptor);
    Put(r.RECORD, record);
}

// Uses the shared catalog, emptied before each test, so the tests may insert the same keys without
// meeting each other's rows.
class SelectionsTest : public RepositoryTest {
  protected:
    SelectionsTest() : RepositoryTest(ks::test::repostore::Catalog::kSharedCatalog) {}
};

// Row callback for redefinitions: `user` is the caller's vector of strings, and a row is kept as
// "ORDERS/ORDER-REC/1/4", the last two being index and sequence. Returning 1 asks for the next
// row, 0 ends the select.
int AddRedefinition(void* row, void* user) {
    const auto& r = *static_cast<TLMDB_REDEFINITION_S*>(row);
    static_cast<std::vector<std::string>*>(user)->push_back(
        std::string(r.FILE_DESCRIPTOR) + "/" + r.RECORD + "/" +
        std::to_string(r.REDEFINITION_INDEX) + "/" + std::to_string(r.SEQUENCE));
    return 1;
}

// Row callback for source files, kept as "a.cbl=/src/a.cbl"; `user` must be a vector of strings
// here too.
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
    // Inserted with index 2 first, so the expected order 1, 2 below cannot be just the order of
    // insertion.
    for (const TLMDB_REDEFINITION_S* r : {&second, &first}) {
        ASSERT_EQ(TLMDBInsertRedefinition(queue_, repository_, r), DBC_SUCCESS)
            << QueueText(queue_);
    }
    // Only the sequence changes, from 9 to 10; the row is found by its descriptor, record and
    // index, and the row of index 1 keeps its 4.
    second.SEQUENCE = 10;
    EXPECT_EQ(TLMDBUpdateRedefinition(queue_, repository_, &second), DBC_SUCCESS)
        << QueueText(queue_);
    TLMDB_FILE_S record{};
    Name(record, "ORDERS", "ORDER-REC");
    std::vector<std::string> rows;
    // A complete run leaves the 100 of its last fetch.
    EXPECT_EQ(TLMDBSelectRedefinitions(queue_, repository_, &record, AddRedefinition, &rows),
              DBC_NO_DATA)
        << QueueText(queue_);
    // The no-data code comes without any message in the queue. QueueText also clears the code, so
    // the next calls start fresh.
    EXPECT_EQ(QueueText(queue_), "");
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
    // Two alternatives of the same redefinition, so that the delete below has more than one row to
    // take.
    for (std::int32_t number : {1, 2}) {
        alternative.ALTERNATIVE = number;
        EXPECT_EQ(TLMDBInsertSelectedAlternative(queue_, repository_, &alternative), DBC_SUCCESS)
            << QueueText(queue_);
    }
    EXPECT_EQ(Query("SELECT \"ALTERNATIVE\" FROM \"TLM_SELECTED_ALTERNATIVES\" ORDER BY 1"),
              "1; 2");
    // The record still says alternative 2 from the loop, yet both rows must go: the delete works
    // on the whole redefinition and not on one alternative.
    EXPECT_EQ(TLMDBDeleteSelectedAlternatives(queue_, repository_, &alternative), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_SELECTED_ALTERNATIVES\""), "0");
    // Deleting the record takes its redefinitions with it.
    EXPECT_EQ(TLMDBDeleteFile(queue_, repository_, &record), DBC_SUCCESS) << QueueText(queue_);
    // Two redefinitions and one redefinition field were stored before the delete. The test never
    // inserted the file itself, so deleting it succeeds and clears them without a row of its own.
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_REDEFINITIONS\""), "0");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_REDEFINITION_FIELDS\""), "0");
}

// Keeps the first row and then stops the select, so one call is expected however many rows there
// are.
int StopAtFirstSource(void* row, void* user) {
    AddSource(row, user);
    return 0;
}

// The same for redefinitions: one row is kept, then 0 ends the select.
int TakeFirst(void* row, void* user) {
    AddRedefinition(row, user);
    return 0;
}

// The code a select returns comes from its own fetches, not from what an
// earlier call left in the queue.
TEST_P(SelectionsTest, EachSelectIsJudgedByItsOwnFetches) {
    TLMDB_REDEFINITION_S redefinition{};
    Name(redefinition, "ORDERS", "ORDER-REC");
    // Two rows, so that a select stopped after one call differs from a complete one with two.
    for (std::int32_t index : {1, 2}) {
        redefinition.REDEFINITION_INDEX = index;
        ASSERT_EQ(TLMDBInsertRedefinition(queue_, repository_, &redefinition), DBC_SUCCESS)
            << QueueText(queue_);
    }
    TLMDB_FILE_S record{};
    Name(record, "ORDERS", "ORDER-REC");
    // A record without redefinitions, for the case where the callback is never called.
    TLMDB_FILE_S other{};
    Name(other, "ORDERS", "NO-REC");
    TLMDB_TABLE_S missing{};
    Put(missing.TABLE_NAME, "MISSING");
    // Leaves DBC_NO_DATA in the queue by looking up a table that is not there. A failed ASSERT
    // returns only from the lambda, which is why the callers wrap it in ASSERT_NO_FATAL_FAILURE.
    const auto leave_no_data = [&] {
        ASSERT_EQ(TLMDBSelectTable(queue_, repository_, &missing), DBC_NO_DATA);
    };
    // The stopped and the complete select each run with and without an earlier 100. In the second
    // case the queue already holds DBC_NO_DATA, TakeFirst returns 0 after one row, and the select
    // must still give DBC_SUCCESS with one call.
    const struct {
        const char* what;
        bool earlier_no_data;  // a lookup before left 100 in the queue
        TLMDB_FILE_S* of;
        TLMDBROWPROC proc;
        DBCRETURN code;
        std::size_t calls;
    } cases[] = {
        {"stopped by the callback", false, &record, TakeFirst, DBC_SUCCESS, 1},
        {"stopped after a lookup's 100", true, &record, TakeFirst, DBC_SUCCESS, 1},
        {"complete", false, &record, AddRedefinition, DBC_NO_DATA, 2},
        {"complete after a lookup's 100", true, &record, AddRedefinition, DBC_NO_DATA, 2},
        {"no rows", false, &other, AddRedefinition, DBC_NO_DATA, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.earlier_no_data) {
            ASSERT_NO_FATAL_FAILURE(leave_no_data());
        }
        std::vector<std::string> rows;
        EXPECT_EQ(TLMDBSelectRedefinitions(queue_, repository_, c.of, c.proc, &rows), c.code);
        // The queue must hold the same code as the one returned. It is read before QueueText,
        // which clears it.
        EXPECT_EQ(DBCGetMsgCodeS(queue_), c.code);
        EXPECT_EQ(rows.size(), c.calls);
        // Also resets the queue for the next case, so a case without an earlier lookup really
        // starts without its code.
        EXPECT_EQ(QueueText(queue_), "");
    }
    // The other selects clear the no-data code, also one an earlier call
    // left: a callback that stops at the first row leaves none.
    ASSERT_EQ(Query("INSERT INTO \"TLM_SOURCES\" VALUES ('a.cbl', '/src/a.cbl')"), "");
    ASSERT_EQ(Query("INSERT INTO \"TLM_SOURCES\" VALUES ('b.cbl', '/src/b.cbl')"), "");
    // Unlike the redefinitions, a complete run gives DBC_SUCCESS here as well, so both callbacks
    // expect the same code and differ only in the number of rows.
    for (const TLMDBROWPROC proc : {AddSource, StopAtFirstSource}) {
        ASSERT_NO_FATAL_FAILURE(leave_no_data());
        std::vector<std::string> sources;
        EXPECT_EQ(TLMDBSelectAllSourceFiles(queue_, repository_, proc, &sources), DBC_SUCCESS);
        EXPECT_EQ(DBCGetMsgCodeS(queue_), DBC_SUCCESS);
        // Two sources are stored: AddSource sees both, StopAtFirstSource one.
        EXPECT_EQ(sources.size(), proc == AddSource ? 2U : 1U);
    }
}

TEST_P(SelectionsTest, SourceFilesAndRecordsSelectedForGeneration) {
    // Inserted as b before a, while the selects below are expected to give them by name.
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
    // Nothing is selected yet, so every source is still available.
    EXPECT_EQ(available, all);
    // The selection holds only the name; the path in the "b.cbl=/src/b.cbl" expected below comes
    // from TLM_SOURCES.
    ASSERT_EQ(Query("INSERT INTO \"TLM_SELECTED_SOURCE_FILES\" VALUES ('b.cbl')"), "");
    // The callback appends, so the rows of the first run have to go before the vector is used
    // again.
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
    // ORDERS is selected alone first, so that the insert of all files meets one already selected;
    // the count must then be 2, with no duplicate and no error.
    EXPECT_EQ(TLMDBInsertDefinitionFile(queue_, repository_, &files[1]), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(TLMDBGetSelectedFilesCount(queue_, repository_), 1);
    EXPECT_EQ(TLMDBInsertAllDefinitionFiles(queue_, repository_), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(TLMDBGetSelectedFilesCount(queue_, repository_), 2);
    // Takes out CUSTOMERS alone, which leaves ORDERS as the only row.
    EXPECT_EQ(TLMDBDeleteDefinitionFile(queue_, repository_, &files[0]), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(Query("SELECT \"FILE_DESCRIPTOR\" FROM \"TLM_SELECTED_DEFINITION_FILES\""), "ORDERS");
    EXPECT_EQ(TLMDBDeleteAllDefinitionFiles(queue_, repository_), DBC_SUCCESS) << QueueText(queue_);
    // A second delete finds an empty selection and must still succeed, not report no data.
    EXPECT_EQ(TLMDBDeleteAllDefinitionFiles(queue_, repository_), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(TLMDBGetSelectedFilesCount(queue_, repository_), 0);
}

// One run per store; the generator turns the store's name into the end of the test's name.
INSTANTIATE_TEST_SUITE_P(Stores, SelectionsTest, ::testing::ValuesIn(ks::test::repostore::kStores),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
