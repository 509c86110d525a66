// The wire forms of table definitions and schema records: what is sent, what
// comes back, and the receive side's checks of what a peer announces.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "lib/base/memory/heap.h"
#include "lib/datasrc/tables/dscodes.h"
#include "lib/datasrc/tables/dstable_wire.h"
#include "lib/dbc/strings/dbcstring.h"
#include "tests/datasrc/datasrc_fixture.h"
#include "tests/support/wire_loop.h"

namespace {

using ks::test::ColumnNames;
using ks::test::TableDef;
using ks::test::WireFields;
using ks::test::WireLoop;

// Each call opens its own loop, so the string returned holds the bytes of this one send and
// nothing of an earlier one. A failed send is recorded without stopping, and the caller still
// compares whatever was written.
std::string SentTable(const DSTABLE_S* table) {
    WireLoop loop;
    EXPECT_EQ(DSSendTableS(loop.queue(), loop.connection(), nullptr, table), 0);
    return loop.Sent();
}

// Every test gets a new fixture and so starts with an empty queue. Receive ties the pieces
// together: it feeds prepared bytes to the receiver, then leaves the table to the test and the
// texts in `messages`.
class TableWire : public ::testing::Test {
  protected:
    // The definition received from `bytes` (null when none), the queue's
    // messages in `messages`.
    PDSTABLE_S Receive(const std::string& bytes) {
        // The loop ends with this call while the table is used after it; the caller frees the
        // table with DSFreeTableS.
        WireLoop loop(bytes);
        // The receiver reports to the fixture's queue, not to the loop's, which would be gone
        // before a test could look at it.
        PDSTABLE_S table = DSReceiveTableS(queue, loop.connection(), nullptr);
        messages = ks::test::Messages(queue);
        return table;
    }
    ks::test::ScopedQueue queue;
    // Overwritten by every Receive, so a test has to look at it before receiving again.
    ks::test::Texts messages;
};

TEST_F(TableWire, ADefinitionIsSentAsTaggedItems) {
    // K covers bytes 0 to 3 and V;1 bytes 4 to 11, which gives the 12 of MaxRecLen. The semicolon
    // in the second name is also the separator between fields of an item, so the name has to be
    // quoted on the wire.
    TableDef table(queue, {{"K", 0, 4}, {"V;1", 4, 8}}, "MaxRecLen=12;Keys={{Offset=0;Length=4}}",
                   "ORDERS", 8, "orders.dat");
    table->rows = 42;
    // The first column keeps native type 1, so a value taken from the wrong column would show.
    DSColumnAt(table.get(), 2)->nativetype = 14;
    // A leading "1" announces a definition, then each tag is followed by its text, and "End"
    // stands alone. Braces enclose values that hold separators, so {V;1} has them and K has none.
    // The key's single component, offset 0 and length 4, resolves to column K.
    EXPECT_EQ(SentTable(table.get()),
              WireFields({"1", "Table",
                          "Name=ORDERS;FileName=orders.dat;FileType=" +
                              std::string(DSStringFromFileTypeS(8)) +
                              ";Attributes={MaxRecLen=12;Keys={{Offset=0;Length=4}}};Columns=2;"
                              "Keys=1;Rows=42",
                          "Column",
                          "Name=K;Sequence=1;Offset=0;SqlType=1;Length=4;Precision=4;Scale=0;"
                          "Nullable=1;NativeType=1;SubType=0;IndexSort=0;NoTranslation=0;"
                          "NullDefault=0",
                          "Column",
                          "Name={V;1};Sequence=2;Offset=4;SqlType=1;Length=8;Precision=8;Scale=0;"
                          "Nullable=1;NativeType=14;SubType=0;IndexSort=0;NoTranslation=0;"
                          "NullDefault=0",
                          "Index", "Key=1;Name=IDX0;NonUnique=0;Components=1", "Component",
                          "Key=1;Component=1;Offset=0;Length=4;Cardinality=0;Columns=1",
                          "ComponentColumns", "Key=1;Component=1;Columns={K}", "End"}));
    // A null table is a valid thing to send: one "0", with no items and no "End".
    EXPECT_EQ(SentTable(nullptr), WireFields({"0"}));
}

TEST_F(TableWire, ADefinitionComesBackWhole) {
    // The second key's first component spans bytes 4 to 13 and so covers both V;1 (4 to 11) and
    // W,2 (12 and 13). The comma in W,2 would split a list of column names that did not quote it.
    TableDef table(queue, {{"K", 0, 4}, {"V;1", 4, 8}, {"W,2", 12, 2}},
                   "MaxRecLen=14;Keys={{Offset=0;Length=4},{Unique=No;Components={{Offset=4;"
                   "Length=10},{Offset=0;Length=2}}}}",
                   "ORDERS", 8, "orders.dat");
    table->schema = DBCStrAllocS(queue, table->heap, "SHOP", DBC_NTS);
    table->rows = 42;
    // Negative offsets have to survive the trip. This also moves W,2 out of its component's byte
    // range, yet the component is expected to list it below, so the receiver has to go by the
    // column names sent and not by offsets.
    DSColumnAt(table.get(), 3)->offset = -4;
    DSColumnAt(table.get(), 3)->nulldefault = 255;
    // A key without a name must come back with a null name, not an empty one.
    DSKeyAt(table.get(), 2)->name = nullptr;
    PDSTABLE_S back = Receive(SentTable(table.get()));
    // Fatal, because everything below reads through the pointer.
    ASSERT_NE(back, nullptr) << ::testing::PrintToString(messages);
    EXPECT_TRUE(messages.empty());
    EXPECT_STREQ(back->schema, "SHOP");
    EXPECT_STREQ(back->name, "ORDERS");
    EXPECT_STREQ(back->filename, "orders.dat");
    EXPECT_STREQ(back->attributes, table->attributes);
    EXPECT_EQ(back->filetype, 8);
    EXPECT_EQ(back->rows, 42);
    ASSERT_EQ(back->columns, 3);
    for (int i = 1; i <= 3; ++i) {
        const DSCOLUMN_S* sent = DSColumnAt(table.get(), i);
        const DSCOLUMN_S* got = DSColumnAt(back, i);
        EXPECT_STREQ(got->name, sent->name);
        EXPECT_EQ(got->sequence, i);
        EXPECT_EQ(got->offset, sent->offset);
        EXPECT_EQ(got->length, sent->length);
        EXPECT_EQ(got->nulldefault, sent->nulldefault);
        // The lookup has to give the very column at position i, so names must be registered on the
        // receiving side too, separators included.
        EXPECT_EQ(DSGetColumnByNameS(queue, back, sent->name, DBC_NTS), got);
    }
    // Checked fatally before keys 1 and 2 are read; the same goes for the component count below.
    ASSERT_EQ(back->keys, 2);
    EXPECT_STREQ(DSKeyAt(back, 1)->name, "IDX0");
    EXPECT_EQ(DSKeyAt(back, 2)->name, nullptr);
    EXPECT_EQ(DSKeyAt(back, 2)->nonunique, 1);
    ASSERT_EQ(DSKeyAt(back, 2)->components, 2);
    // Two names joined by a comma, "V;1" and "W,2", not three.
    EXPECT_EQ(ColumnNames(DSComponentAt(DSKeyAt(back, 2), 1)), "V;1,W,2");
    EXPECT_EQ(DSComponentAt(DSKeyAt(back, 2), 1)->length, 10);
    // Compares addresses: a component refers to the table's own column entry, not to a copy of it.
    EXPECT_EQ(DSComponentColumnAt(DSComponentAt(DSKeyAt(back, 1), 1), 1), DSColumnAt(back, 1));
    DSFreeTableS(queue, back);
}

TEST_F(TableWire, ColumnsInReverseOrderTakeTheirOwnPlaces) {
    // Sequence, not arrival, decides a column's place: C comes first and lands at 3. The unknown
    // tag is skipped together with its text, the leading "7" serves as well as "1", and fields
    // left out, such as SqlType, are no error.
    PDSTABLE_S back = Receive(WireFields(
        {"7", "Table", "Name=T;Columns=3;Keys=0", "Column", "Name=C;Sequence=3;Offset=2;Length=1",
         "Unknown", "whatever", "Column", "Name=B;Sequence=2;Offset=1;Length=1", "Column",
         "Name=A;Sequence=1;Offset=0;Length=1", "End"}));
    ASSERT_NE(back, nullptr) << ::testing::PrintToString(messages);
    EXPECT_STREQ(DSColumnAt(back, 1)->name, "A");
    EXPECT_STREQ(DSColumnAt(back, 3)->name, "C");
    EXPECT_EQ(DSColumnAt(back, 3)->sequence, 3);
    DSFreeTableS(queue, back);
}

// A null result has two meanings, and the messages tell them apart: none here, at least one when a
// definition is refused.
TEST_F(TableWire, NoDefinitionIsNoError) {
    EXPECT_EQ(Receive(WireFields({"0"})), nullptr);
    EXPECT_TRUE(messages.empty());
}

// What a peer may not do: each is refused whole, with "08S01".
TEST_F(TableWire, AnnouncedCountsBoundEveryPosition) {
    // These four texts fit together as one valid definition with one column and one key, so a case
    // built on them breaks a single rule.
    const std::string table = "Name=T;Columns=1;Keys=1";
    const std::string column = "Name=A;Sequence=1;Offset=0;Length=2";
    const std::string index = "Key=1;Components=1";
    const std::string component = "Key=1;Component=1;Offset=0;Length=2;Columns=1";
    // The numbers sit at the edges: 2147483647 is the largest signed 32-bit value, 4294967297
    // would become 1 if cut to 32 bits, and 256 is one more than a byte holds.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"column beyond the count",
         WireFields({"1", "Table", table, "Column", "Name=A;Sequence=2000000000", "End"})},
        {"column at 0", WireFields({"1", "Table", table, "Column", "Name=A;Sequence=0", "End"})},
        {"column before the table", WireFields({"1", "Column", column, "Table", table, "End"})},
        {"column sent twice",
         WireFields({"1", "Table", table, "Column", column, "Column", column, "End"})},
        {"a missing column",
         WireFields({"1", "Table", "Columns=2;Keys=0", "Column", column, "End"})},
        {"a huge announced count", WireFields({"1", "Table", "Columns=2147483647;Keys=0", "End"})},
        {"a negative count", WireFields({"1", "Table", "Columns=-1;Keys=0", "End"})},
        {"a count that is no number", WireFields({"1", "Table", "Columns=1x;Keys=0", "End"})},
        {"a count of more than 32 bits",
         WireFields({"1", "Table", "Columns=4294967297;Keys=0", "End"})},
        {"a byte field beyond a byte",
         WireFields({"1", "Table", "Columns=1", "Column", column + ";IndexSort=256", "End"})},
        {"two columns of one name",
         WireFields({"1", "Table", "Columns=2", "Column", column, "Column",
                     "Name=A;Sequence=2;Offset=2;Length=2", "End"})},
        {"key beyond the count",
         WireFields({"1", "Table", table, "Column", column, "Index", "Key=2;Components=1", "End"})},
        {"a missing key", WireFields({"1", "Table", table, "Column", column, "End"})},
        {"component beyond the key's count",
         WireFields({"1", "Table", table, "Column", column, "Index", index, "Component",
                     "Key=1;Component=2;Columns=0", "End"})},
        {"a missing component",
         WireFields({"1", "Table", table, "Column", column, "Index", index, "End"})},
        {"component columns missing", WireFields({"1", "Table", table, "Column", column, "Index",
                                                  index, "Component", component, "End"})},
        {"more component columns than announced",
         WireFields({"1", "Table", table, "Column", column, "Index", index, "Component", component,
                     "ComponentColumns", "Key=1;Component=1;Columns={A,A}", "End"})},
        {"a component column the table lacks",
         WireFields({"1", "Table", table, "Column", column, "Index", index, "Component", component,
                     "ComponentColumns", "Key=1;Component=1;Columns={B}", "End"})},
        {"an item text longer than the receiver's buffer",
         WireFields({"1", "Table", table + ";" + std::string(5000, 'x'), "End"})},
        {"a stream that ends before \"End\"",
         WireFields({"1", "Table", "Columns=1", "Column", column})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Receive(c.bytes), nullptr) << c.what;
        // Fatal, since taking the front of an empty list is undefined.
        ASSERT_FALSE(messages.empty()) << c.what;
        EXPECT_EQ(messages.front().substr(0, 5), "08S01") << c.what;
    }
}

// With Keys=0 no key 3 exists, and both items naming it are passed over. An "Index" item beyond
// the announced count is refused instead.
TEST_F(TableWire, ComponentsOfAbsentKeysAreIgnored) {
    PDSTABLE_S back = Receive(WireFields({"1", "Table", "Columns=1;Keys=0", "Column",
                                          "Name=A;Sequence=1;Offset=0;Length=2", "Component",
                                          "Key=3;Component=1;Columns=1", "ComponentColumns",
                                          "Key=3;Component=1;Columns={A}", "End"}));
    ASSERT_NE(back, nullptr) << ::testing::PrintToString(messages);
    EXPECT_EQ(back->keys, 0);
    DSFreeTableS(queue, back);
}

TEST_F(TableWire, SchemasGoAndComeBack) {
    // Holds the schema sent and the ones received, so it is destroyed last.
    KSHEAP heap = ks_hpcreate(4096);
    PDS_SCHEMA_S schema = DSAllocSchemaS(queue, heap);
    schema->schema_name = DBCStrAllocS(queue, heap, "SHOP", DBC_NTS);
    schema->schema_owner = DBCStrAllocS(queue, heap, "ADMIN", DBC_NTS);
    schema->schema_id = -7;
    std::string bytes;
    {
        // Both sends share one stream, so the reading side below can show that the first receive
        // stops exactly where the second begins.
        WireLoop loop;
        EXPECT_EQ(DSSendSchemaS(loop.queue(), loop.connection(), nullptr, schema), 0);
        EXPECT_EQ(DSSendSchemaS(loop.queue(), loop.connection(), nullptr, nullptr), 0);
        bytes = loop.Sent();
    }
    // Unlike a table's items, the fields of a schema are bare values known by their order.
    EXPECT_EQ(bytes, WireFields({"1", "SHOP", "ADMIN", "-7", "0"}));
    {
        WireLoop loop(bytes);
        PDS_SCHEMA_S back = DSReceiveSchemaS(queue, loop.connection(), nullptr, heap);
        ASSERT_NE(back, nullptr);
        EXPECT_STREQ(back->schema_name, "SHOP");
        EXPECT_STREQ(back->schema_owner, "ADMIN");
        EXPECT_EQ(back->schema_id, -7);
        // The second call reads the "0" and gives null without a message.
        EXPECT_EQ(DSReceiveSchemaS(queue, loop.connection(), nullptr, heap), nullptr);
        EXPECT_TRUE(ks::test::Messages(queue).empty());
    }
    const struct {
        const char* what;
        std::string bytes;
    } refused[] = {
        {"a name longer than 255", WireFields({"1", std::string(256, 'n'), "ADMIN", "1"})},
        {"an id that is no number", WireFields({"1", "SHOP", "ADMIN", "x"})},
        {"a stream cut short", WireFields({"1", "SHOP"})},
    };
    for (const auto& c : refused) {
        WireLoop loop(c.bytes);
        EXPECT_EQ(DSReceiveSchemaS(queue, loop.connection(), nullptr, heap), nullptr) << c.what;
        // Null alone would also fit an absent schema; the message is what marks a refusal.
        EXPECT_FALSE(ks::test::Messages(queue).empty()) << c.what;
    }
    ks_hpdestroy(heap);
}

}  // namespace
