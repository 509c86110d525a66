// The work tables in our own driver's temporary tables, through the driver
// manager: created, filled, read, listed, counted and dropped.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "generator/client/workdatasource.h"
#include "generator/cobol/mapping/columnlayout.h"
#include "generator/cobol/worktables/catalogreaders.h"
#include "lib/base/registry/registry.h"
#include "lib/base/registry/registry_memory.h"
#include "generator/cobol/worktables/worktables.h"
#include "tests/cobolgen/work_fixture.h"
#include "tests/repostore/odbc_session.h"

namespace {

using namespace ks::cobolgen;
using ks::test::cobolgen::ListedComponents;
using ks::test::cobolgen::ListedKeys;
using ks::test::cobolgen::QueueText;
using ks::test::cobolgen::WorkTablesTest;

// The fixture's SetUp has already created the tables on work_, and that connection stays open
// throughout. The row must therefore be visible across two live connections, not merely survive a
// reopen.
TEST_F(WorkTablesTest, SharedWithEveryGeneratorThroughOneConnectionString) {
    // One virtual directory of the maker's domain and the product: a work
    // table the generator fills is read by any connection on that string.
    const std::string shared = ks::client::kWorkDataSource;
    // Each keyword is searched for with its leading and closing semicolon, so a longer path or a
    // keyword that merely ends in DBQ does not match. Both must name the same directory.
    for (const char* keyword :
         {";DBQ=/kestrum.com/Tallowmere;", ";Qualifier=/kestrum.com/Tallowmere;"}) {
        EXPECT_NE(shared.find(keyword), std::string::npos) << keyword;
    }
    ASSERT_EQ(InsertAvailableObject(queue_, work_, {"s", "shared", "TABLE", "c"}), DBC_SUCCESS)
        << QueueText(queue_);
    ks::test::repostore::OdbcSession other(shared);
    ASSERT_TRUE(other.connected()) << other.error();
    const ks::test::repostore::Outcome read =
        other.Run("SELECT \"OBJECT_NAME\" FROM \"AVAILABLE_OBJECTS\"");
    EXPECT_EQ(read.states, "");
    EXPECT_EQ(read.rows, (std::vector<std::string>{"shared"}));
}

TEST_F(WorkTablesTest, SelectionsKeepTheirOrderAndEmptySchemas) {
    // Three rows share the name cust and differ only in schema or type, so the key needs all three
    // parts. The 254-character row checks that long names are stored without being refused.
    const std::vector<ObjectRow> objects = {
        {"public", "orders", "TABLE", "db"},
        {"", "cust", "TABLE", ""},
        {"public", "cust", "VIEW", "db"},
        {"public", "cust", "TABLE", "db"},
        {std::string(254, 's'), std::string(254, 'n'), "TABLE", std::string(254, 'c')},
    };
    for (const ObjectRow& row : objects) {
        EXPECT_EQ(InsertAvailableObject(queue_, work_, row), DBC_SUCCESS) << QueueText(queue_);
    }
    // A second row of one schema, name and type is refused.
    EXPECT_LT(InsertAvailableObject(queue_, work_, {"public", "cust", "TABLE", "other"}), 0);
    // 23000 is the SQLSTATE of a violated integrity constraint. The refused row differs from a
    // stored one in its catalog alone, so the catalog is no part of the key. QueueText also
    // empties the queue for the checks that follow.
    EXPECT_NE(QueueText(queue_).find("23000"), std::string::npos);

    // ">" of the empty-schema object and of the view.
    for (ObjectRow key : {ObjectRow{"", "cust", "TABLE", ""}, ObjectRow{"public", "cust", "VIEW", ""}}) {
        // The key goes in without a catalog and the read fills it from the stored row. That is why
        // the loop takes a copy it can change, and why the selected view later shows the catalog
        // db.
        ASSERT_EQ(ReadAvailableObject(queue_, work_, key), DBC_SUCCESS) << QueueText(queue_);
        EXPECT_EQ(InsertSelectedObject(queue_, work_, key), DBC_SUCCESS) << QueueText(queue_);
    }
    EXPECT_EQ(CountSelectedObjects(queue_, work_), 2);
    DBCFreeMsgsS(queue_);

    std::vector<std::string> available;
    EXPECT_EQ(ListAvailableObjects(queue_, work_,
                                   [&](const ObjectRow& row) {
                                       // Six characters keep public and orders whole and cut the
                                       // long names to ssssss and nnnnnn, so a failure stays
                                       // readable.
                                       available.push_back(row.schema_name.substr(0, 6) + "." +
                                                           row.object_name.substr(0, 6) + " " +
                                                           row.object_type);
                                       // A handler returns 1 to get the next row and 0 to end the
                                       // listing.
                                       return 1;
                                   }),
              DBC_SUCCESS)
        << QueueText(queue_);
    // Five objects were inserted and two selected, so three remain: a selected object is no longer
    // listed as available. cust comes before orders although it was inserted later.
    EXPECT_EQ(available, (std::vector<std::string>{"public.cust TABLE", "public.orders TABLE",
                                                   "ssssss.nnnnnn TABLE"}));

    // A handler that stops after the first row.
    int seen = 0;
    // The comma expression counts the row and then returns 0. Stopping early is a normal end, so
    // the result is still DBC_SUCCESS.
    EXPECT_EQ(ListSelectedObjects(queue_, work_, [&](const ObjectRow&) { return ++seen, 0; }),
              DBC_SUCCESS);
    EXPECT_EQ(seen, 1);

    // "<" of the empty-schema object.
    EXPECT_EQ(DeleteSelectedObject(queue_, work_, {"", "cust", "TABLE", ""}), DBC_SUCCESS);
    std::vector<ObjectRow> selected;
    ListSelectedObjects(queue_, work_, [&](const ObjectRow& row) {
        selected.push_back(row);
        return 1;
    });
    EXPECT_EQ(selected, (std::vector<ObjectRow>{{"public", "cust", "VIEW", "db"}}));
    EXPECT_EQ(ClearWorkTable(queue_, work_, WorkTable::kSelectedObjects), DBC_SUCCESS);
    EXPECT_EQ(CountSelectedObjects(queue_, work_), 0);

    // Chosen in any order, after rows were deleted, the selection is listed
    // by schema, name and type: what is generated never depends on the moves.
    for (const ObjectRow& row : {objects[0], objects[3], objects[1]}) {
        EXPECT_EQ(InsertSelectedObject(queue_, work_, row), DBC_SUCCESS) << QueueText(queue_);
    }
    selected.clear();
    ListSelectedObjects(queue_, work_, [&](const ObjectRow& row) {
        selected.push_back(row);
        return 1;
    });
    // The rows went in as orders, public cust, then cust with the empty schema, and come back in
    // exactly the reverse order: the empty schema sorts first, then cust before orders.
    EXPECT_EQ(selected, (std::vector<ObjectRow>{objects[1], objects[3], objects[0]}));
    EXPECT_EQ(QueueText(queue_), "");
}

TEST_F(WorkTablesTest, LayoutKeysAndComponents) {
    // The fourth value of a row is the field's offset and the sixth its length, so each field
    // starts where the one before ends: 0 + 4 = 4, 4 + 20 = 24.
    const std::vector<ColumnLayout> columns = {
        {1, "cust_no", "CUST-NO", 0, 9, 4, 9, 0, 3, 0, -1},
        {2, "name", "NAME", 4, 1, 20, 20, 0, 1, 0, -1},
        {3, "when", "WHEN-FIELD", 24, 23, 6, 6, 0, 2, 2, 2147483647},
    };
    for (const ColumnLayout& column : columns) {
        EXPECT_EQ(InsertColumn(queue_, work_, column), DBC_SUCCESS) << QueueText(queue_);
    }
    // The last field starts at 24 and is 6 long, which gives 30.
    EXPECT_EQ(RecordLength(queue_, work_), 30);
    EXPECT_EQ(ListedKeys(queue_, work_), 0);
    std::vector<ColumnLayout> listed;
    EXPECT_EQ(ListKeyColumns(queue_, work_, [&](const ColumnLayout& c) {
                  listed.push_back(c);
                  return 1;
              }),
              DBC_SUCCESS);
    // Columns alone give no key columns; keys and components must exist first. The vector being
    // empty here also lets the next listing append to it without a clear.
    EXPECT_TRUE(listed.empty());

    EXPECT_EQ(InsertKey(queue_, work_, {1, "CUST-PKEY", 1}), DBC_SUCCESS);
    EXPECT_EQ(InsertKey(queue_, work_, {2, "", 0}), DBC_SUCCESS);
    // A component holds its key's number, its place in that key and the column's name; the name is
    // what ties it to a column row.
    EXPECT_EQ(InsertComponent(queue_, work_, {1, 1, "cust_no"}), DBC_SUCCESS);
    EXPECT_EQ(InsertComponent(queue_, work_, {2, 1, "when"}), DBC_SUCCESS);
    EXPECT_EQ(InsertComponent(queue_, work_, {2, 2, "name"}), DBC_SUCCESS);
    EXPECT_EQ(ListedKeys(queue_, work_), 2);
    EXPECT_EQ(ListedComponents(queue_, work_, 2), 2);
    EXPECT_EQ(ListedComponents(queue_, work_, 3), 0);

    ListColumns(queue_, work_, [&](const ColumnLayout& c) {
        listed.push_back(c);
        return 1;
    });
    EXPECT_EQ(listed, columns);
    listed.clear();
    ListKeyColumns(queue_, work_, [&](const ColumnLayout& c) {
        listed.push_back(c);
        return 1;
    });
    // The order is by key, then by place in the key, not by column number: cust_no from key 1,
    // then when and name from key 2.
    EXPECT_EQ(listed, (std::vector<ColumnLayout>{columns[0], columns[2], columns[1]}));
    std::vector<KeyRow> keys;
    ListKeys(queue_, work_, [&](const KeyRow& k) {
        keys.push_back(k);
        return 1;
    });
    EXPECT_EQ(keys, (std::vector<KeyRow>{{1, "CUST-PKEY", 1}, {2, "", 0}}));
    std::vector<ComponentRow> parts;
    ListComponents(queue_, work_, 2, [&](const ComponentRow& c) {
        parts.push_back(c);
        return 1;
    });
    EXPECT_EQ(parts, (std::vector<ComponentRow>{{2, 1, "when"}, {2, 2, "name"}}));

    EXPECT_EQ(ResetComponents(queue_, work_), DBC_SUCCESS);
    EXPECT_EQ(ListedComponents(queue_, work_, 2), 0);
    EXPECT_EQ(QueueText(queue_), "");
}

TEST_F(WorkTablesTest, WithoutATargetTypesHoldsTheBuiltInList) {
    ASSERT_EQ(LoadTargetTypes(queue_, nullptr), DBC_SUCCESS) << QueueText(queue_);
    std::int32_t found = 0;
    for (std::int32_t type : {-11, -10, -9, -8, -6, -4, -3, -2, -1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                              11, 12}) {
        // A new row in each round keeps a failed read from passing the check below on values left
        // from the round before.
        TypeRow row;
        if (ReadType(queue_, work_, type, row) == DBC_SUCCESS) {
            ++found;
        }
        EXPECT_EQ(row.odbc_type, type);
    }
    EXPECT_EQ(found, 21);
    TypeRow numeric;
    ReadType(queue_, work_, 2, numeric);
    EXPECT_EQ(numeric, (TypeRow{"NUMERIC", 2, "precision,scale"}));
    TypeRow none{"kept", 0, ""};
    // Type -5 is left out of the loop above because the built-in list has no row for it. A read
    // that finds nothing leaves the caller's row as it was.
    EXPECT_EQ(ReadType(queue_, work_, -5, none), DBC_NO_DATA);
    EXPECT_EQ(none.type_name, "kept");
    DBCFreeMsgsS(queue_);
    // Loading again replaces the rows.
    ASSERT_EQ(LoadTargetTypes(queue_, nullptr), DBC_SUCCESS) << QueueText(queue_);
}

TEST_F(WorkTablesTest, ColumnsNoFieldCanHoldAreErrors) {
    MappingContext context;
    const SourceColumn fits{"ok", 12, 10, 0, 1, "varchar"};
    // The result is 1 for a column that fits and for those that do not, so errors show only in the
    // queue and mapping goes on to the next column.
    EXPECT_EQ(MapSourceColumn(queue_, work_, fits, context), 1);
    EXPECT_EQ(QueueText(queue_), "");
    const SourceColumn empty{"blob", -150, 0, 0, 1, "mystery"};
    EXPECT_EQ(MapSourceColumn(queue_, work_, empty, context), 1);
    EXPECT_EQ(QueueText(queue_),
              "HY000 The column blob (SQL type -150, size 0) gives a COBOL field of no length\n");
    // A character column mapped to a binary code by the registry.
    auto registry = std::make_shared<ks::reg::MemoryStore>();
    // The in-memory store stands in for the registry until the end of the test. The value takes
    // effect although the context has already served two columns.
    ks::reg::ScopedStore installed(registry);
    registry->SetValue(ks::reg::Hive::kLocalMachine,
                       "SOFTWARE\\KESTRUM\\Tallowmere\\FileHandler\\MicroFocus",
                       ks::reg::Value::Dword("SQL_CHAR", 9));
    const SourceColumn wide{"code", 1, 20, 0, 1, "char"};
    EXPECT_EQ(MapSourceColumn(queue_, work_, wide, context), 1);
    EXPECT_EQ(QueueText(queue_),
              "HY000 The column code needs 20 digits; its binary field holds at most 18\n");
    // Ten bytes for ok, none for blob and eight for the binary field of code: the columns reported
    // as errors are still laid out.
    EXPECT_EQ(RecordLength(queue_, work_), 18);
}

// This test does without the fixture, whose SetUp would already have created the tables.
TEST(WorkDataSource, OpensTwiceOnlyAfterTheDrop) {
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    PDBSCONNECTION_S work = OpenWorkDataSource(queue);
    ASSERT_NE(work, nullptr) << QueueText(queue);
    // The tables exist: a second creation fails and returns no connection,
    // with only the script's messages.
    EXPECT_EQ(OpenWorkDataSource(queue), nullptr);
    const std::string messages = QueueText(queue);
    EXPECT_NE(messages.find("AVAILABLE_OBJECTS"), std::string::npos) << messages;
    // The failed second opening must leave the first connection and its tables usable, since they
    // are dropped through it here.
    EXPECT_EQ(DropWorkTables(queue, work), DBC_SUCCESS) << QueueText(queue);
    work = OpenWorkDataSource(queue);
    ASSERT_NE(work, nullptr) << QueueText(queue);
    // Tables left behind would make the next opening in this process fail, as the second one above
    // did.
    EXPECT_EQ(DropWorkTables(queue, work), DBC_SUCCESS) << QueueText(queue);
    DBCDestroyMsgQueueS(queue);
}

}  // namespace
