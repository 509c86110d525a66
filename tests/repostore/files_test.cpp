// The files of the repository and its attributes, on every kind of store.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/repostore/repository_fixture.h"

namespace {

using ks::test::repostore::QueueText;
using ks::test::repostore::RepositoryTest;

// Stores file records, selections and attributes through the repository calls and checks what the
// calls and plain SQL then report. File builds a record and Text turns one into a string, while
// Rows supplies the row callbacks that collect results and can end a selection early. FilesTest
// brings the queue and the repository connection from its base class, and its tests share them
// across all their steps. Counts such as 3 files hold only if each test starts on a store without
// files, and the deletions at the end of a test depend on the rows set up at its start.
TLMDB_FILE_S File(const std::string& descriptor, const std::string& record,
                  const std::string& schema, const std::string& table,
                  const std::string& source = "", const std::string& usage = "",
                  const std::string& prefix = "") {
    TLMDB_FILE_S file{};
    // At most size - 1 characters are copied into the zeroed record, so the last byte stays a
    // terminator. A longer text is cut without notice; test data must fit, as kLongSource does
    // with 1023 characters.
    std::strncpy(file.FILE_DESCRIPTOR, descriptor.c_str(), sizeof file.FILE_DESCRIPTOR - 1);
    std::strncpy(file.RECORD, record.c_str(), sizeof file.RECORD - 1);
    std::strncpy(file.SCHEMA_NAME, schema.c_str(), sizeof file.SCHEMA_NAME - 1);
    std::strncpy(file.TABLE_NAME, table.c_str(), sizeof file.TABLE_NAME - 1);
    std::strncpy(file.SOURCE_FILE, source.c_str(), sizeof file.SOURCE_FILE - 1);
    std::strncpy(file.SCHEMA_USAGE, usage.c_str(), sizeof file.SCHEMA_USAGE - 1);
    std::strncpy(file.PREFIX_TABLE_NAME, prefix.c_str(), sizeof file.PREFIX_TABLE_NAME - 1);
    return file;
}

// The source file appears only as its length, which keeps the expected strings readable:
// /src/cust.cbl shows as 13. A wrong text of the right length would therefore pass.
std::string Text(const TLMDB_FILE_S& f) {
    return std::string(f.FILE_DESCRIPTOR) + "/" + f.RECORD + "/" + f.SCHEMA_NAME + "/" +
           f.TABLE_NAME + "/" + std::to_string(std::strlen(f.SOURCE_FILE)) + "/" + f.SCHEMA_USAGE +
           "/" + f.PREFIX_TABLE_NAME;
}

// Collects rows; stops after `limit` rows.
struct Rows {
    std::vector<std::string> rows;
    // Larger than any result here, so a selection runs to its end unless a test lowers it.
    std::size_t limit = 1000;
    // Expects user to point to a Rows and row to a TLMDB_FILE_S; neither cast is checked.
    static int File(void* row, void* user) {
        auto* self = static_cast<Rows*>(user);
        self->rows.push_back(Text(*static_cast<TLMDB_FILE_S*>(row)));
        // The row is stored before the test, so limit 1 keeps one row and then returns 0 to stop.
        // A limit of 0 would still keep one.
        return self->rows.size() < self->limit ? 1 : 0;
    }
    // For TLMDBSelectFileDescriptors, whose rows are plain strings and not records. The text is
    // copied, so it outlives the call.
    static int Name(void* row, void* user) {
        static_cast<Rows*>(user)->rows.emplace_back(static_cast<const char*>(row));
        return 1;
    }
};

class FilesTest : public RepositoryTest {
  protected:
    FilesTest() : RepositoryTest(ks::test::repostore::Catalog::kSharedCatalog) {}
    // A failed select is reported but does not end the test; the rows collected so far are
    // returned.
    std::vector<std::string> All() {
        Rows rows;
        EXPECT_EQ(TLMDBSelectAllFiles(queue_, repository_, Rows::File, &rows), DBC_SUCCESS)
            << QueueText(queue_);
        return rows.rows;
    }
};

const std::string kLongSource = "/src/" + std::string(1018, 's');  // 1023 characters

TEST_P(FilesTest, RoundTripOfTheRecordsOfFileDescriptors) {
    // Deliberately out of key order, so that the sorted lists expected below can't be the order of
    // insertion. The third record fills schema and table with 253 characters each.
    const TLMDB_FILE_S files[] = {
        File("ORDERS", "ORDER-REC", "shop", "ORDERS", kLongSource, "DEFAULT", "T_"),
        File("CUSTOMERS", "CUST-REC", "", "CUSTOMERS", "/src/cust.cbl", "NONE", ""),
        File("CUSTOMERS", "CUST-ADDR", std::string(253, 'x'), std::string(253, 't'), "x", "",
             "ABCDE"),
    };
    for (const TLMDB_FILE_S& file : files) {
        ASSERT_EQ(TLMDBInsertFile(queue_, repository_, &file), DBC_SUCCESS) << QueueText(queue_);
    }
    // A second record with the key of the first is refused.
    EXPECT_EQ(TLMDBInsertFile(queue_, repository_, &files[1]), DBC_ERROR);
    EXPECT_NE(QueueText(queue_), "");
    // Still 3: the refused insert added nothing.
    EXPECT_EQ(TLMDBGetFilesCount(queue_, repository_), 3);

    // Source x gives the 1, and the empty usage gives the two slashes before ABCDE.
    const std::string addr =
        "CUSTOMERS/CUST-ADDR/" + std::string(253, 'x') + "/" + std::string(253, 't') + "/1//ABCDE";
    // Sorted by descriptor, then record: CUST-ADDR comes before CUST-REC, and ORDERS last.
    EXPECT_EQ(All(), (std::vector<std::string>{addr, "CUSTOMERS/CUST-REC//CUSTOMERS/13/NONE/",
                                               "ORDERS/ORDER-REC/shop/ORDERS/1023/DEFAULT/T_"}));
    Rows names;
    EXPECT_EQ(TLMDBSelectFileDescriptors(queue_, repository_, Rows::Name, &names), DBC_SUCCESS);
    // CUSTOMERS has two records but is listed once.
    EXPECT_EQ(names.rows, (std::vector<std::string>{"CUSTOMERS", "ORDERS"}));
    Rows records;
    EXPECT_EQ(TLMDBSelectRecords(queue_, repository_, "CUSTOMERS", Rows::File, &records),
              DBC_SUCCESS);
    EXPECT_EQ(records.rows.size(), 2u);

    // A callback that stops at once is called once; no no-data code stays.
    Rows first;
    first.limit = 1;
    EXPECT_EQ(TLMDBSelectAllFiles(queue_, repository_, Rows::File, &first), DBC_SUCCESS);
    EXPECT_EQ(first.rows.size(), 1u);

    // One record by its key; a missing one leaves the record as it was.
    TLMDB_FILE_S wanted = File("ORDERS", "ORDER-REC", "", "");
    EXPECT_EQ(TLMDBSelectFile(queue_, repository_, &wanted), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(Text(wanted), "ORDERS/ORDER-REC/shop/ORDERS/1023/DEFAULT/T_");
    TLMDB_FILE_S missing = File("ORDERS", "NO-SUCH", "keep", "me");
    EXPECT_EQ(TLMDBSelectFile(queue_, repository_, &missing), DBC_NO_DATA);
    EXPECT_EQ(Text(missing), "ORDERS/NO-SUCH/keep/me/0//");
    DBCFreeMsgsS(queue_);

    // The prefix is left at its empty default, so the update must also clear the stored T_. The 10
    // expected below is the length of /src/o.cbl.
    TLMDB_FILE_S changed = File("ORDERS", "ORDER-REC", "sales", "ORDERS2", "/src/o.cbl", "NONE");
    EXPECT_EQ(TLMDBUpdateFile(queue_, repository_, &changed), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(TLMDBSelectFile(queue_, repository_, &wanted), DBC_SUCCESS);
    EXPECT_EQ(Text(wanted), "ORDERS/ORDER-REC/sales/ORDERS2/10/NONE/");
}

// Keys belong to the descriptor and not to one of its records, so they must survive until its last
// record is deleted.
TEST_P(FilesTest, SelectionsAndTheKeysThatGoWithTheLastRecord) {
    const TLMDB_FILE_S rec = File("CUSTOMERS", "CUST-REC", "", "C");
    const TLMDB_FILE_S addr = File("CUSTOMERS", "CUST-ADDR", "", "A");
    ASSERT_EQ(TLMDBInsertFile(queue_, repository_, &rec), DBC_SUCCESS) << QueueText(queue_);
    ASSERT_EQ(TLMDBInsertFile(queue_, repository_, &addr), DBC_SUCCESS) << QueueText(queue_);
    // These rows are set up with plain SQL, so the test depends on the table layout: without a
    // column list the values go by position, descriptor first and record second. An empty string
    // from Query means that the statement went through without a result.
    ASSERT_EQ(Query("INSERT INTO \"TLM_SELECTED_DEFINITION_FILES\" VALUES ('CUSTOMERS', "
                    "'CUST-ADDR')"),
              "");
    ASSERT_EQ(Query("INSERT INTO \"TLM_KEYS\" (\"FILE_DESCRIPTOR\", \"SEQUENCE\") VALUES "
                    "('CUSTOMERS', 1)"),
              "");
    ASSERT_EQ(Query("INSERT INTO \"TLM_KEY_FIELDS\" (\"FILE_DESCRIPTOR\", \"KEY_INDEX\", "
                    "\"SEQUENCE\") VALUES ('CUSTOMERS', 1, 1)"),
              "");
    Rows available;
    Rows selected;
    EXPECT_EQ(TLMDBSelectAvailableFiles(queue_, repository_, Rows::File, &available), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(TLMDBSelectSelectedFiles(queue_, repository_, Rows::File, &selected), DBC_SUCCESS)
        << QueueText(queue_);
    // Available means not selected: of the two records, one falls in each list.
    EXPECT_EQ(available.rows, std::vector<std::string>{"CUSTOMERS/CUST-REC//C/0//"});
    EXPECT_EQ(selected.rows, std::vector<std::string>{"CUSTOMERS/CUST-ADDR//A/0//"});
    EXPECT_EQ(TLMDBGetSelectedFilesCount(queue_, repository_), 1);

    EXPECT_EQ(TLMDBDeleteFile(queue_, repository_, &addr), DBC_SUCCESS) << QueueText(queue_);
    // The selection of CUST-ADDR went with the record, while CUST-REC still holds the descriptor's
    // keys.
    EXPECT_EQ(TLMDBGetSelectedFilesCount(queue_, repository_), 0);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_KEYS\""), "1");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_KEY_FIELDS\""), "1");
    EXPECT_EQ(TLMDBDeleteFile(queue_, repository_, &rec), DBC_SUCCESS) << QueueText(queue_);
    // CUST-REC was the last record of CUSTOMERS, so now the key and its key field go too.
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_KEYS\""), "0");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_KEY_FIELDS\""), "0");
    EXPECT_EQ(TLMDBGetFilesCount(queue_, repository_), 0);
    // Deleting what is not there is no failure.
    EXPECT_EQ(TLMDBDeleteFile(queue_, repository_, &rec), DBC_SUCCESS) << QueueText(queue_);
}

TEST_P(FilesTest, Attributes) {
    // Filled beforehand to show that a missing attribute empties the buffer and does not leave old
    // text in it.
    char value[256] = "stale";
    // The result is 1 for found and 0 for not found, not a DBC return code.
    EXPECT_EQ(TLMDBGetAttributeValue(queue_, repository_, "Target", value, sizeof value), 0);
    EXPECT_STREQ(value, "");
    EXPECT_EQ(TLMDBSetAttributeValue(queue_, repository_, "Target", "PostgreSQL", DBC_NTS),
              DBC_SUCCESS)
        << QueueText(queue_);
    // Setting a name again replaces its value; the count of 1 below shows that no second row was
    // added.
    EXPECT_EQ(TLMDBSetAttributeValue(queue_, repository_, "Target", "SQLite", DBC_NTS), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(TLMDBGetAttributeValue(queue_, repository_, "Target", value, sizeof value), 1);
    EXPECT_STREQ(value, "SQLite");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_ATTRIBUTES\""), "1");

    // What the column holds is kept, a longer value is cut with the warning.
    const std::string longest(254, 'v');
    EXPECT_EQ(TLMDBSetAttributeValue(queue_, repository_, "Long", longest.c_str(), DBC_NTS),
              DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(TLMDBGetAttributeValue(queue_, repository_, "Long", value, sizeof value), 1);
    EXPECT_EQ(std::string(value), longest);
    // The length is given outright in place of DBC_NTS: 255 characters, one more than the column
    // holds.
    EXPECT_EQ(TLMDBSetAttributeValue(queue_, repository_, "Long", (longest + "w").c_str(), 255),
              DBC_SUCCESS_WITH_INFO);
    EXPECT_NE(QueueText(queue_).find("01004"), std::string::npos);
    // A small buffer gets the start of the value, with the warning.
    char small[4] = {};
    EXPECT_EQ(TLMDBGetAttributeValue(queue_, repository_, "Target", small, sizeof small), 1);
    EXPECT_STREQ(small, "SQL");
    EXPECT_NE(QueueText(queue_).find("01004"), std::string::npos);
    // An error the caller's queue already holds does not hide the attribute.
    DBCRegisterMsgS(queue_, "HY000", 0, DBC_ERROR, "earlier");
    // With no buffer and size 0 the call only tells whether the attribute exists.
    EXPECT_EQ(TLMDBGetAttributeValue(queue_, repository_, "Target", nullptr, 0), 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, FilesTest, ::testing::ValuesIn(ks::test::repostore::kStores),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
