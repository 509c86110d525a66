// Preferences of records, fields, keys and redefinitions, on every kind of
// store.
#include <gtest/gtest.h>

#include <string>

#include "tests/repostore/repository_fixture.h"

namespace {

using ks::test::repostore::Put;
using ks::test::repostore::QueueText;
using ks::test::repostore::RepositoryTest;

// Runs on the shared catalog, which is emptied before each test, so the row counts below start
// from zero.
class PreferencesTest : public RepositoryTest {
  protected:
    PreferencesTest() : RepositoryTest(ks::test::repostore::Catalog::kSharedCatalog) {}
};

// A key for the one record ORDER-REC of ORDERS. The record starts zeroed because Put writes at
// most N - 1 characters and leaves the last one alone as the terminator.
TLMDB_FIELD_S FieldKey(const std::string& name, const std::string& qualifier,
                       std::int32_t filler_index) {
    TLMDB_FIELD_S field{};
    Put(field.FILE_DESCRIPTOR, "ORDERS");
    Put(field.RECORD, "ORDER-REC");
    Put(field.FIELD_NAME, name);
    Put(field.QUALIFIER, qualifier);
    field.FILLER_INDEX = filler_index;
    return field;
}

TEST_P(PreferencesTest, FieldsAreToldApartByFillerIndexOrName) {
    struct Case {
        TLMDB_FIELD_S key;
        const char* column;
    };
    // The first two keys differ in the filler index (and the blanks), the last two only in the
    // qualifier, so a lookup that ignored either would find the wrong column name.
    const Case cases[] = {
        {FieldKey("FILLER", "ORDER-REC", 1), "FILLER_1"},
        {FieldKey("FILLER   ", "ORDER-REC", 2), "FILLER_2"},  // trailing blanks: a filler
        {FieldKey("AMOUNT", "HEADER", 0), "HDR_AMOUNT"},
        {FieldKey("AMOUNT", "LINE", 0), "LINE_AMOUNT"},
    };
    for (const Case& c : cases) {
        // A copy, so that the key in the table stays without values for the lookups further down.
        TLMDB_FIELD_S field = c.key;
        // The first values all differ from the second ones, so whatever the second set failed to
        // replace would show.
        Put(field.COLUMN_NAME, std::string(c.column) + "_OLD");
        field.SQL_TYPE = 12;
        field.GENERATE = 1;
        ASSERT_EQ(TLMDBSetFieldPreferences(queue_, repository_, &field), DBC_SUCCESS)
            << QueueText(queue_);
        // A second set leaves one row with the second values.
        Put(field.COLUMN_NAME, c.column);
        // The smallest 32-bit integer, -2147483648, written as a difference because 2147483648
        // itself does not fit an int.
        field.SQL_TYPE = -2147483647 - 1;
        field.GENERATE = 0;
        ASSERT_EQ(TLMDBSetFieldPreferences(queue_, repository_, &field), DBC_SUCCESS)
            << QueueText(queue_);
    }
    // Eight sets on four keys leave four rows, so a repeated set replaces its row.
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_FIELD_PREFERENCES\""), "4");
    for (const Case& c : cases) {
        // Only the key is filled in, so the column name compared below has to come from the store.
        TLMDB_FIELD_S wanted = c.key;
        EXPECT_EQ(TLMDBGetFieldPreferences(queue_, repository_, &wanted), DBC_SUCCESS)
            << QueueText(queue_);
        EXPECT_STREQ(wanted.COLUMN_NAME, c.column);
        EXPECT_EQ(wanted.SQL_TYPE, -2147483647 - 1);
        EXPECT_EQ(wanted.GENERATE, 0);
    }
    // Index 3 was never stored. The lookup must report no data and leave the caller's record as it
    // was, which the "kept" text shows.
    TLMDB_FIELD_S missing = FieldKey("FILLER", "ORDER-REC", 3);
    Put(missing.COLUMN_NAME, "kept");
    EXPECT_EQ(TLMDBGetFieldPreferences(queue_, repository_, &missing), DBC_NO_DATA);
    EXPECT_STREQ(missing.COLUMN_NAME, "kept");
    QueueText(queue_);
}

TEST_P(PreferencesTest, FilesKeysAndRedefinitions) {
    TLMDB_FILE_S file{};
    Put(file.FILE_DESCRIPTOR, "ORDERS");
    Put(file.RECORD, "ORDER-REC");
    Put(file.SCHEMA_NAME, "shop");
    Put(file.TABLE_NAME, "ORDERS");
    Put(file.SCHEMA_USAGE, "NONE");
    // Both passes use the same descriptor and record, so the second replaces ORDERS by ORDERS2 in
    // the one row.
    for (const char* table : {"ORDERS", "ORDERS2"}) {
        Put(file.TABLE_NAME, table);
        ASSERT_EQ(TLMDBSetFilePreferences(queue_, repository_, &file), DBC_SUCCESS)
            << QueueText(queue_);
    }
    TLMDB_FILE_S wanted{};
    Put(wanted.FILE_DESCRIPTOR, "ORDERS");
    Put(wanted.RECORD, "ORDER-REC");
    EXPECT_EQ(TLMDBGetFilePreferences(queue_, repository_, &wanted), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_STREQ(wanted.TABLE_NAME, "ORDERS2");
    EXPECT_STREQ(wanted.SCHEMA_USAGE, "NONE");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_FILE_PREFERENCES\""), "1");

    TLMDB_KEY_S key{};
    Put(key.FILE_DESCRIPTOR, "ORDERS");
    // Key preferences are looked up by file descriptor and sequence; the index name is the value,
    // set twice as above.
    key.SEQUENCE = 2;
    for (const char* index : {"ORDERS_BY_DATE", "ORDERS_DATE"}) {
        Put(key.INDEX_NAME, index);
        ASSERT_EQ(TLMDBSetKeyPreferences(queue_, repository_, &key), DBC_SUCCESS)
            << QueueText(queue_);
    }
    TLMDB_KEY_S wanted_key{};
    Put(wanted_key.FILE_DESCRIPTOR, "ORDERS");
    wanted_key.SEQUENCE = 2;
    EXPECT_EQ(TLMDBGetKeyPreferences(queue_, repository_, &wanted_key), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_STREQ(wanted_key.INDEX_NAME, "ORDERS_DATE");
    // The same file with a sequence that was not stored finds nothing.
    wanted_key.SEQUENCE = 3;
    EXPECT_EQ(TLMDBGetKeyPreferences(queue_, repository_, &wanted_key), DBC_NO_DATA);
    // Empties the queue, so that the messages shown for the calls below are their own.
    QueueText(queue_);

    TLMDB_REDEFINITION_PREFERENCE_S choice{};
    Put(choice.FILE_DESCRIPTOR, "ORDERS");
    Put(choice.RECORD, "ORDER-REC");
    Put(choice.REDEFINITION_NAME, "ORDER-DATA");
    // A long qualifier takes part in the key; Put cuts it if the field has less room.
    Put(choice.QUALIFIER, std::string(254, 'q'));
    Put(choice.ALTERNATIVE_NAME, "ORDER-DATE");
    // This lookup answers 0 or 1 for absent or present, where the others here return DBC_SUCCESS
    // or DBC_NO_DATA.
    EXPECT_EQ(TLMDBGetRedefinitionPreferences(queue_, repository_, &choice), 0);
    // Storing the same choice again must succeed and not fail as a duplicate; the count below
    // stays at 1.
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_EQ(TLMDBSetRedefinitionPreferences(queue_, repository_, &choice), DBC_SUCCESS)
            << QueueText(queue_);
    }
    EXPECT_EQ(TLMDBGetRedefinitionPreferences(queue_, repository_, &choice), 1);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_REDEFINITION_PREFERENCES\""), "1");
    EXPECT_EQ(TLMDBDeleteRedefinitionPreferences(queue_, repository_, &choice), DBC_SUCCESS)
        << QueueText(queue_);
    // The record still holds the full key, so 0 here means that the row is gone.
    EXPECT_EQ(TLMDBGetRedefinitionPreferences(queue_, repository_, &choice), 0);
}

// A second connection after the first is gone uses no statement of the
// first.
TEST_P(PreferencesTest, ASecondConnectionAfterDisconnect) {
    TLMDB_KEY_S key{};
    Put(key.FILE_DESCRIPTOR, "ORDERS");
    key.SEQUENCE = 1;
    Put(key.INDEX_NAME, "FIRST");
    ASSERT_EQ(TLMDBSetKeyPreferences(queue_, repository_, &key), DBC_SUCCESS) << QueueText(queue_);
    ASSERT_EQ(TLMDBDisconnect(queue_, repository_), DBC_SUCCESS) << QueueText(queue_);
    // Stored in the fixture's member so that TearDown disconnects the new connection. The
    // connection string set in SetUp still applies, as only TearDown clears it.
    repository_ = TLMDBConnect(queue_);
    ASSERT_NE(repository_, nullptr) << QueueText(queue_);
    Put(key.INDEX_NAME, "SECOND");
    // The row of the first connection is still there, so this set has to replace "FIRST" over the
    // new connection.
    EXPECT_EQ(TLMDBSetKeyPreferences(queue_, repository_, &key), DBC_SUCCESS) << QueueText(queue_);
    TLMDB_KEY_S wanted = key;
    // Clears the name copied from the key; otherwise "SECOND" would match without a lookup.
    Put(wanted.INDEX_NAME, "");
    EXPECT_EQ(TLMDBGetKeyPreferences(queue_, repository_, &wanted), DBC_SUCCESS);
    EXPECT_STREQ(wanted.INDEX_NAME, "SECOND");
}

// Runs each test once per store, with the store's name as the suffix, such as "/sqlite". Test
// names allow only letters, digits and underscores, so a new store's name must keep to these.
INSTANTIATE_TEST_SUITE_P(Stores, PreferencesTest, ::testing::ValuesIn(ks::test::repostore::kStores),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
