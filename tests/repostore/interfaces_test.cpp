// Interfaces and their selection, on every kind of store.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/repostore/repository_fixture.h"

namespace {

using ks::test::repostore::Put;
using ks::test::repostore::QueueText;
using ks::test::repostore::RepositoryTest;

// Creates interfaces, selects them, maps tables and columns to them and deletes them again,
// checking after each step what the repository still holds. Interface builds a record, and
// AddInterface and AddMapping are the row callbacks that append one string per row to a vector.
// InterfacesTest::Interfaces runs whichever interface list it is given through the first of them.
// The tests are long sequences on one store: renamed tables, selections and the reused local
// records carry over from step to step, so moving a step changes what later ones should expect.
TLMDB_INTERFACE_S Interface(const std::string& name, const std::string& descriptor,
                            const std::string& program) {
    TLMDB_INTERFACE_S record{};
    Put(record.INTERFACE_NAME, name);
    Put(record.FILE_DESCRIPTOR, descriptor);
    Put(record.PROGRAM_ID, program);
    return record;
}

// Gives strings such as ORDERIO/ORDERS/ORDPROG; an empty program leaves a trailing slash. user
// must point to a vector of strings, since the cast is unchecked.
int AddInterface(void* row, void* user) {
    const auto& i = *static_cast<TLMDB_INTERFACE_S*>(row);
    static_cast<std::vector<std::string>*>(user)->push_back(std::string(i.INTERFACE_NAME) + "/" +
                                                            i.FILE_DESCRIPTOR + "/" + i.PROGRAM_ID);
    // Nonzero keeps the selection going to the next row.
    return 1;
}

class InterfacesTest : public RepositoryTest {
  protected:
    InterfacesTest() : RepositoryTest(ks::test::repostore::Catalog::kSharedCatalog) {}

    // The full, available and selected lists share one signature, so the call itself is the
    // parameter. A failure is reported without ending the test.
    std::vector<std::string> Interfaces(DBCRETURN (*select)(DBCHANDLE, PDBSCONNECTION_S,
                                                            TLMDBROWPROC, void*)) {
        std::vector<std::string> rows;
        EXPECT_EQ(select(queue_, repository_, AddInterface, &rows), DBC_SUCCESS)
            << QueueText(queue_);
        return rows;
    }
};

TEST_P(InterfacesTest, InterfacesTheirSelectionAndTheirDeletion) {
    // Not in name order, and the last one fills its names with 254, 49 and 49 characters to show
    // that such lengths are kept whole.
    const TLMDB_INTERFACE_S records[] = {
        Interface("ORDERIO", "ORDERS", "ORDPROG"), Interface("CUSTIO", "CUSTOMERS", ""),
        Interface(std::string(254, 'N'), std::string(49, 'd'), std::string(49, 'p'))};
    for (const TLMDB_INTERFACE_S& record : records) {
        ASSERT_EQ(TLMDBInsertInterface(queue_, repository_, &record), DBC_SUCCESS)
            << QueueText(queue_);
    }
    // The name ORDERIO is already taken.
    EXPECT_EQ(TLMDBInsertInterface(queue_, repository_, &records[0]), DBC_ERROR);
    QueueText(queue_);
    const std::string longest =
        std::string(254, 'N') + "/" + std::string(49, 'd') + "/" + std::string(49, 'p');
    // Sorted by name: C, then N, then O.
    EXPECT_EQ(Interfaces(TLMDBSelectInterfaces),
              (std::vector<std::string>{"CUSTIO/CUSTOMERS/", longest, "ORDERIO/ORDERS/ORDPROG"}));

    // Only the name is given, so ORDPROG below must come from the store.
    TLMDB_INTERFACE_S wanted = Interface("ORDERIO", "", "");
    EXPECT_EQ(TLMDBSelectInterface(queue_, repository_, &wanted), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_STREQ(wanted.PROGRAM_ID, "ORDPROG");
    const TLMDB_INTERFACE_S changed = Interface("ORDERIO", "ORDERS2", "ORDPROG2");
    EXPECT_EQ(TLMDBUpdateInterface(queue_, repository_, &changed), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(TLMDBSelectInterface(queue_, repository_, &wanted), DBC_SUCCESS);
    EXPECT_STREQ(wanted.FILE_DESCRIPTOR, "ORDERS2");

    // Selecting all selects exactly every interface, whatever was before.
    EXPECT_EQ(TLMDBInsertSelectedInterface(queue_, repository_, "CUSTIO"), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(Interfaces(TLMDBSelectAvailableInterfaces),
              (std::vector<std::string>{longest, "ORDERIO/ORDERS2/ORDPROG2"}));
    EXPECT_EQ(TLMDBInsertSelectedInterfacesAll(queue_, repository_), DBC_SUCCESS)
        << QueueText(queue_);
    // CUSTIO was selected already; the count is 3 and not 4, so it was neither refused nor
    // doubled.
    EXPECT_EQ(TLMDBGetSelectedInterfacesCount(queue_, repository_), 3);
    EXPECT_EQ(TLMDBDeleteSelectedInterface(queue_, repository_, "CUSTIO"), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(Interfaces(TLMDBSelectSelectedInterfaces),
              (std::vector<std::string>{longest, "ORDERIO/ORDERS2/ORDPROG2"}));

    // Deleting an interface takes its mappings and selection along.
    ASSERT_NO_FATAL_FAILURE(MapOrdersTable());
    EXPECT_EQ(TLMDBDeleteInterface(queue_, repository_, "ORDERIO"), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_INTERFACE_TABLE_MAPPING\""), "0");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_COLUMN_FIELD_MAPPING\""), "0");
    // CUSTIO still exists but was deselected above, which leaves one selected interface.
    EXPECT_EQ(Interfaces(TLMDBSelectSelectedInterfaces), std::vector<std::string>{longest});
    EXPECT_EQ(TLMDBSelectInterface(queue_, repository_, &wanted), DBC_NO_DATA);
    QueueText(queue_);
    EXPECT_EQ(TLMDBDeleteSelectedInterfacesAll(queue_, repository_), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(TLMDBGetSelectedInterfacesCount(queue_, repository_), 0);
}

// Gives strings such as ORDERIO:shop.ORDERS/1, into the same kind of vector as AddInterface.
int AddMapping(void* row, void* user) {
    const auto& m = *static_cast<TLMDB_INTERFACE_TABLE_MAPPING_S*>(row);
    static_cast<std::vector<std::string>*>(user)->push_back(std::string(m.INTERFACE_NAME) + ":" +
                                                            m.SCHEMA_NAME + "." + m.TABLE_NAME +
                                                            "/" + std::to_string(m.SEQUENCE));
    return 1;
}

TEST_P(InterfacesTest, TablesOfInterfacesAndTheirColumnFieldMappings) {
    // An interface without tables reports 0, not an error.
    EXPECT_EQ(TLMDBGetMaxInterfaceTableMappingSequence(queue_, repository_, "ORDERIO"), 0);
    TLMDB_INTERFACE_TABLE_MAPPING_S mapping{};
    Put(mapping.INTERFACE_NAME, "ORDERIO");
    Put(mapping.SCHEMA_NAME, "shop");
    // The first pair fixes the element type for the second. The order matters: after the loop
    // mapping still holds LINES with sequence 3, which the select and the rename below rely on.
    for (const auto& [table, sequence] : {std::pair{"ORDERS", 1}, {"LINES", 3}}) {
        Put(mapping.TABLE_NAME, table);
        mapping.SEQUENCE = sequence;
        ASSERT_EQ(TLMDBInsertInterfaceTableMapping(queue_, repository_, &mapping), DBC_SUCCESS)
            << QueueText(queue_);
    }
    TLMDB_COLUMN_FIELD_MAPPING_S column{};
    Put(column.INTERFACE_NAME, "ORDERIO");
    Put(column.RECORD, "ORDER-REC");
    // The same sequences as the two tables, which ties one column-field mapping to each.
    for (std::int32_t sequence : {1, 3}) {
        column.SEQUENCE = sequence;
        column.COLUMN_NUMBER = 2;
        column.FIELD_NUMBER = 7;
        ASSERT_EQ(TLMDBInsertColumnFieldMapping(queue_, repository_, &column), DBC_SUCCESS)
            << QueueText(queue_);
    }
    // The highest sequence, not the number of tables, which is 2.
    EXPECT_EQ(TLMDBGetMaxInterfaceTableMappingSequence(queue_, repository_, "ORDERIO"), 3);
    std::vector<std::string> rows;
    EXPECT_EQ(TLMDBSelectInterfaceTableMappings(queue_, repository_, "ORDERIO", AddMapping, &rows),
              DBC_SUCCESS)
        << QueueText(queue_);
    // Ordered by sequence; by name LINES would come first.
    EXPECT_EQ(rows, (std::vector<std::string>{"ORDERIO:shop.ORDERS/1", "ORDERIO:shop.LINES/3"}));
    ASSERT_EQ(TLMDBInsertSelectedInterface(queue_, repository_, "ORDERIO"), DBC_SUCCESS);
    // Counts the tables of selected interfaces: one interface, two tables.
    EXPECT_EQ(TLMDBGetSelectedTableMappingsCount(queue_, repository_), 2);

    TLMDB_INTERFACE_TABLE_MAPPING_S wanted = mapping;
    // Cleared so that the 3 expected below can only come from the store.
    wanted.SEQUENCE = 0;
    EXPECT_EQ(TLMDBSelectInterfaceTableMapping(queue_, repository_, &wanted), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(wanted.SEQUENCE, 3);
    // Sequence 3 stays the same, so the update renames the stored LINES to LINES2.
    Put(mapping.TABLE_NAME, "LINES2");
    EXPECT_EQ(TLMDBUpdateInterfaceTableMapping(queue_, repository_, &mapping), DBC_SUCCESS)
        << QueueText(queue_);

    // A table the interface does not map: nothing deleted, nothing reported.
    TLMDB_TABLE_S table{};
    Put(table.SCHEMA_NAME, "shop");
    // The old name, which no mapping has since the rename.
    Put(table.TABLE_NAME, "LINES");
    EXPECT_EQ(TLMDBDeleteInterfaceTable(queue_, repository_, "ORDERIO", &table), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_COLUMN_FIELD_MAPPING\""), "2");
    // The renamed table goes with its column-field mappings, the other stays.
    Put(table.TABLE_NAME, "LINES2");
    EXPECT_EQ(TLMDBDeleteInterfaceTable(queue_, repository_, "ORDERIO", &table), DBC_SUCCESS)
        << QueueText(queue_);
    // Only the column-field mapping of ORDERS is left.
    EXPECT_EQ(Query("SELECT \"SEQUENCE\" FROM \"TLM_COLUMN_FIELD_MAPPING\""), "1");
    // The maximum falls back from 3 to 1 once the last table is gone.
    EXPECT_EQ(TLMDBGetMaxInterfaceTableMappingSequence(queue_, repository_, "ORDERIO"), 1);
    // mapping still carries sequence 3 while ORDERS is stored with 1. The mapping must be deleted
    // all the same, so the table's name decides here and not the sequence in the record.
    Put(mapping.TABLE_NAME, "ORDERS");
    EXPECT_EQ(TLMDBDeleteColumnFieldMappings(queue_, repository_, &mapping), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_COLUMN_FIELD_MAPPING\""), "0");
    // Only the column-field mappings went; the table itself stays mapped.
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_INTERFACE_TABLE_MAPPING\""), "1");
}

INSTANTIATE_TEST_SUITE_P(Stores, InterfacesTest, ::testing::ValuesIn(ks::test::repostore::kStores),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
