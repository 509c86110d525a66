// The fields of records and the keys of file descriptors, on every kind of
// store.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "tests/repostore/repository_fixture.h"

namespace {

using ks::test::repostore::Put;
using ks::test::repostore::QueueText;
using ks::test::repostore::RepositoryTest;

// Writes fields and keys of the file descriptor CUSTOMERS through the repository calls and reads
// them back to prove that nothing is lost, reordered or left behind. Field builds a record with
// fixed defaults, and the Text overloads flatten a record into one string, so that one comparison
// covers all its listed members. Collected hands its Add to the select calls as the row callback
// and gathers those strings in the order of the calls. The steps of a test build on each other:
// later reads, updates and deletes rely on the rows inserted first, in a store that starts without
// such rows.
TLMDB_FIELD_S Field(const char* record, std::int32_t sequence, const std::string& name,
                    const std::string& column, std::int32_t offset, std::int32_t size) {
    TLMDB_FIELD_S f{};
    Put(f.FILE_DESCRIPTOR, "CUSTOMERS");
    Put(f.RECORD, record);
    f.SEQUENCE = sequence;
    Put(f.FIELD_NAME, name);
    Put(f.QUALIFIER, "CUST-REC");
    f.LEVEL = 5;
    f.FIELD_ID = sequence;
    f.REDEFINES_ID = -1;
    f.INDEX = 0;
    Put(f.INDEX_STRING, "");
    f.FILLER_INDEX = 0;
    f.REDEFINITION_ID = 0;
    Put(f.COLUMN_NAME, column);
    f.GROUP = 0;
    f.NATIVE_TYPE = 11;
    f.OFFSET = offset;
    f.SIZE = size;
    f.PRECISION = size;
    f.SCALE = 0;
    f.SQL_TYPE = 12;
    f.GENERATE = 1;
    return f;
}

// Joins every member that Field sets, so a column mixed up with its neighbour shows in the
// comparison. The first field of the test gives
// CUSTOMERS/CUST-REC/1/CUST-ID/CUST-REC/5/1/-1/0//0/0/CUST_ID/0/11/0/10/10/0/12/1; the double
// slash is the empty INDEX_STRING. A member added to Field must be added here too, or it goes
// unchecked.
std::string Text(const TLMDB_FIELD_S& f) {
    return std::string(f.FILE_DESCRIPTOR) + "/" + f.RECORD + "/" + std::to_string(f.SEQUENCE) +
           "/" + f.FIELD_NAME + "/" + f.QUALIFIER + "/" + std::to_string(f.LEVEL) + "/" +
           std::to_string(f.FIELD_ID) + "/" + std::to_string(f.REDEFINES_ID) + "/" +
           std::to_string(f.INDEX) + "/" + f.INDEX_STRING + "/" + std::to_string(f.FILLER_INDEX) +
           "/" + std::to_string(f.REDEFINITION_ID) + "/" + f.COLUMN_NAME + "/" +
           std::to_string(f.GROUP) + "/" + std::to_string(f.NATIVE_TYPE) + "/" +
           std::to_string(f.OFFSET) + "/" + std::to_string(f.SIZE) + "/" +
           std::to_string(f.PRECISION) + "/" + std::to_string(f.SCALE) + "/" +
           std::to_string(f.SQL_TYPE) + "/" + std::to_string(f.GENERATE);
}

std::string Text(const TLMDB_KEY_S& k) {
    return std::string(k.FILE_DESCRIPTOR) + "/" + std::to_string(k.SEQUENCE) + "/" + k.KEY_NAME +
           "/" + std::to_string(k.UNIQUE) + "/" + k.INDEX_NAME;
}

// Row callback and its result in one type. Text is chosen by Record, and both overloads must stay
// declared above this template, because the record types lie outside this namespace and a later
// overload would not be found.
template <typename Record>
struct Collected {
    std::vector<std::string> rows;
    // Static, so that it fits a plain function pointer; the object comes in through user. The
    // casts are unchecked: the pointer passed must be to a Collected of the same Record that the
    // select call delivers.
    static int Add(void* row, void* user) {
        static_cast<Collected*>(user)->rows.push_back(Text(*static_cast<Record*>(row)));
        // Nonzero asks for the next row.
        return 1;
    }
};

class FieldsKeysTest : public RepositoryTest {
  protected:
    FieldsKeysTest() : RepositoryTest(ks::test::repostore::Catalog::kSharedCatalog) {}
};

TEST_P(FieldsKeysTest, FieldsReadBackAsWritten) {
    // Sequence 3 leaves a gap after 1, so the number read back can't be a mere count of the rows.
    TLMDB_FIELD_S edges = Field("CUST-REC", 3, "CUST-NAME", "CUST_NAME", 10, 4);
    // The limits of int and the long texts below would show a column or a buffer that is too
    // narrow.
    edges.LEVEL = INT_MAX;
    edges.FIELD_ID = INT_MIN;
    edges.INDEX = 7;
    Put(edges.INDEX_STRING, std::string(100, '9'));
    Put(edges.QUALIFIER, std::string(254, 'q'));
    Put(edges.COLUMN_NAME, std::string(254, 'C'));
    // The array copies edges, so changes to edges must come before this line. The third field
    // repeats sequence 1 under another record, which has to be accepted: a sequence is unique only
    // within its record.
    const TLMDB_FIELD_S fields[] = {Field("CUST-REC", 1, "CUST-ID", "CUST_ID", 0, 10), edges,
                                    Field("CUST-ADDR", 1, "ADDR-ID", "ADDR_ID", 0, 10)};
    for (const TLMDB_FIELD_S& field : fields) {
        // Fatal on failure, as every later step needs these rows.
        ASSERT_EQ(TLMDBInsertField(queue_, repository_, &field), DBC_SUCCESS) << QueueText(queue_);
    }
    // One field by sequence: OFFSET 10 and SIZE 4 come back as written.
    TLMDB_FIELD_S wanted{};
    Put(wanted.FILE_DESCRIPTOR, "CUSTOMERS");
    Put(wanted.RECORD, "CUST-REC");
    wanted.SEQUENCE = 3;
    EXPECT_EQ(TLMDBSelectField(queue_, repository_, &wanted), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(Text(wanted), Text(edges));
    // By column name.
    TLMDB_FIELD_S by_column{};
    Put(by_column.FILE_DESCRIPTOR, "CUSTOMERS");
    Put(by_column.RECORD, "CUST-REC");
    // SEQUENCE stays 0 here, which no row has, so only the column name can lead to the first
    // field.
    Put(by_column.COLUMN_NAME, "CUST_ID");
    EXPECT_EQ(TLMDBSelectFieldFromColumnName(queue_, repository_, &by_column), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(Text(by_column), Text(fields[0]));
    // A record's fields in sequence order, descriptor and record filled in.
    TLMDB_FILE_S record{};
    Put(record.FILE_DESCRIPTOR, "CUSTOMERS");
    Put(record.RECORD, "CUST-REC");
    Collected<TLMDB_FIELD_S> rows;
    EXPECT_EQ(TLMDBSelectFields(queue_, repository_, &record, rows.Add, &rows), DBC_SUCCESS)
        << QueueText(queue_);
    // The field of CUST-ADDR has the same descriptor and must not appear.
    EXPECT_EQ(rows.rows, (std::vector<std::string>{Text(fields[0]), Text(edges)}));
    // A record without fields: no callback, no no-data code left.
    Put(record.RECORD, "NO-FIELDS");
    Collected<TLMDB_FIELD_S> none;
    EXPECT_EQ(TLMDBSelectFields(queue_, repository_, &record, none.Add, &none), DBC_SUCCESS);
    EXPECT_TRUE(none.rows.empty());

    // Update every column after SEQUENCE.
    TLMDB_FIELD_S changed = Field("CUST-REC", 3, "CUST-NAME2", "CUST_NAME2", 12, 30);
    changed.SCALE = -2;
    EXPECT_EQ(TLMDBUpdateField(queue_, repository_, &changed), DBC_SUCCESS) << QueueText(queue_);
    // wanted still holds the old values, so the select must also overwrite long texts with shorter
    // ones.
    EXPECT_EQ(TLMDBSelectField(queue_, repository_, &wanted), DBC_SUCCESS);
    EXPECT_EQ(Text(wanted), Text(changed));
    // A column name twice in a record is refused (the unique column set).
    TLMDB_FIELD_S clash = Field("CUST-REC", 4, "OTHER", "CUST_ID", 40, 1);
    EXPECT_EQ(TLMDBInsertField(queue_, repository_, &clash), DBC_ERROR);
    QueueText(queue_);

    // Deleting the fields of the descriptor removes every record's.
    EXPECT_EQ(TLMDBDeleteFields(queue_, repository_, "CUSTOMERS"), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_FILE_FIELDS\""), "0");
    EXPECT_EQ(TLMDBSelectField(queue_, repository_, &wanted), DBC_NO_DATA);
    // A select that finds nothing leaves the caller's record untouched.
    EXPECT_EQ(Text(wanted), Text(changed));
}

TEST_P(FieldsKeysTest, KeysAndTheirFields) {
    TLMDB_KEY_S primary{};
    Put(primary.FILE_DESCRIPTOR, "CUSTOMERS");
    primary.SEQUENCE = 1;
    Put(primary.KEY_NAME, "CUST-ID");
    primary.UNIQUE = 1;
    Put(primary.INDEX_NAME, std::string(254, 'i'));
    TLMDB_KEY_S alternate = primary;
    alternate.SEQUENCE = 2;
    Put(alternate.KEY_NAME, "CUST-NAME");
    alternate.UNIQUE = 0;
    // The copy of primary brought 254 characters along; this key is to have an empty index name.
    std::memset(alternate.INDEX_NAME, 0, sizeof alternate.INDEX_NAME);
    // Inserted in reverse, so that the order 1, 2 expected from TLMDBSelectKeys can't come from
    // the order of insertion.
    for (const TLMDB_KEY_S* key : {&alternate, &primary}) {
        ASSERT_EQ(TLMDBInsertKey(queue_, repository_, key), DBC_SUCCESS) << QueueText(queue_);
    }
    EXPECT_EQ(TLMDBInsertKey(queue_, repository_, &primary), DBC_ERROR);
    QueueText(queue_);
    TLMDB_KEY_FIELD_S part{};
    Put(part.FILE_DESCRIPTOR, "CUSTOMERS");
    part.KEY_INDEX = 1;
    part.SEQUENCE = 1;
    Put(part.RECORD, "CUST-REC");
    Put(part.FIELD_NAME, "CUST-ID");
    EXPECT_EQ(TLMDBInsertKeyField(queue_, repository_, &part), DBC_SUCCESS) << QueueText(queue_);

    Collected<TLMDB_KEY_S> keys;
    EXPECT_EQ(TLMDBSelectKeys(queue_, repository_, "CUSTOMERS", keys.Add, &keys), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(keys.rows, (std::vector<std::string>{Text(primary), Text(alternate)}));

    TLMDB_KEY_S wanted{};
    Put(wanted.FILE_DESCRIPTOR, "CUSTOMERS");
    wanted.SEQUENCE = 2;
    EXPECT_EQ(TLMDBSelectKey(queue_, repository_, &wanted), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(Text(wanted), Text(alternate));
    Put(alternate.INDEX_NAME, "CUSTOMERS_NAME");
    alternate.UNIQUE = 1;
    EXPECT_EQ(TLMDBUpdateKey(queue_, repository_, &alternate), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(TLMDBSelectKey(queue_, repository_, &wanted), DBC_SUCCESS);
    EXPECT_EQ(Text(wanted), Text(alternate));

    EXPECT_EQ(TLMDBDeleteKeys(queue_, repository_, "CUSTOMERS"), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_KEYS\""), "0");
    // The key field was never deleted by name: it goes along with the keys of its descriptor.
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_KEY_FIELDS\""), "0");
}

// The test name is taken from the store's own name, so the entries of kStores must be unique and
// made of characters that GoogleTest accepts in names.
INSTANTIATE_TEST_SUITE_P(Stores, FieldsKeysTest, ::testing::ValuesIn(ks::test::repostore::kStores),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
