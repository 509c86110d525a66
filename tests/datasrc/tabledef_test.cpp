// Table definitions: columns, keys, the rule that maps key components onto
// columns, and the attribute texts of files and keys.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "lib/datasrc/tables/dsconstraint.h"
#include "lib/datasrc/tables/dstable.h"
#include "tests/datasrc/datasrc_fixture.h"

namespace {

using ks::test::ColumnNames;
using ks::test::TableDef;

// The keys' columns: keys apart by "|", components by ";", columns by ",".
std::string KeyColumns(PDSTABLE_S table) {
    std::string text;
    // Keys, components and columns are numbered from 1. A component without columns adds nothing
    // but its separator, so an empty one still shows in the text.
    for (int k = 1; k <= table->keys; ++k) {
        PDSKEY_S key = DSKeyAt(table, k);
        text += k > 1 ? "|" : "";
        for (int c = 1; c <= key->components; ++c) {
            text += (c > 1 ? ";" : "") + ColumnNames(DSComponentAt(key, c));
        }
    }
    return text;
}

class TableDefinitions : public ::testing::Test {
  protected:
    // The column comes from the table's own heap and belongs to no place in the table until
    // DSInsertColumnS is given it. Its sequence is left unset here; Order checks the number after
    // the insert.
    PDSCOLUMN_S NewColumn(const TableDef& table, const char* name) {
        PDSCOLUMN_S column = DSAllocColumnS(queue, table->heap);
        column->name = DBCStrAllocS(queue, table->heap, name, DBC_NTS);
        column->length = 1;
        return column;
    }
    // Joins the names in table order and checks on the way that each column's sequence equals its
    // place, so every call also tests the renumbering. The names need to be single letters for the
    // joined text to be unambiguous.
    std::string Order(const TableDef& table) {
        std::string names;
        for (int i = 1; i <= table->columns; ++i) {
            PDSCOLUMN_S column = DSColumnAt(table.get(), i);
            EXPECT_EQ(column->sequence, i);
            names += column->name;
        }
        return names;
    }
    ks::test::ScopedQueue queue;
};

TEST_F(TableDefinitions, ComponentsTakeTheColumnsThatCoverThemExactly) {
    TableDef table(queue, {{"A", 0, 6}, {"B", 6, 4}, {"C", 6, 2}, {"D", 8, 2}, {"E", 20, 3}},
                   "Keys={{Components={{Offset=6;Length=4}}},{Components={{Offset=6;Length=2}}},"
                   "{Components={{Offset=0;Length=10}}},{Components={{Offset=12;Length=2}}},"
                   "{Components={{Offset=20;Length=9}}},{Components={{Offset=0;Length=0}}}}");
    ASSERT_EQ(table->keys, 6);
    // Key 1 covers bytes 6-9 and takes B alone, though C and D together cover them too. Key 2
    // wants 2 bytes, for which B is too long. Key 3 goes on from A's end at 6 with B. Nothing
    // starts at 12. Key 5 asks for 9 bytes and still gets E, which covers the first 3. A length of
    // 0 takes no column. None of this queues a message.
    const char* expected[] = {"B", "C", "A,B", "", "E", ""};
    for (int k = 1; k <= table->keys; ++k) {
        EXPECT_EQ(ColumnNames(DSComponentAt(DSKeyAt(table.get(), k), 1)), expected[k - 1]) << k;
    }
    EXPECT_TRUE(ks::test::Messages(queue).empty());
}

TEST_F(TableDefinitions, AChainOfColumnsBeatsALongerFirstCandidate) {
    // At 0: X (3 bytes, then nothing covers 3..5) and Y (2 bytes, then Z to 5).
    TableDef table(queue, {{"X", 0, 3}, {"Y", 0, 2}, {"Z", 2, 3}},
                   "Keys={{Offset=0;Length=5;Unique=No}}");
    ASSERT_EQ(table->keys, 1);
    // A key written without Components, with Offset and Length directly in it, has one component.
    PDSKEY_S key = DSKeyAt(table.get(), 1);
    EXPECT_EQ(key->nonunique, 1);
    // A key without a name in its text is called IDX and its number less one, so key 1 is IDX0 and
    // key 2 in the next test is IDX1.
    EXPECT_STREQ(key->name, "IDX0");
    EXPECT_EQ(ColumnNames(DSComponentAt(key, 1)), "Y,Z");
}

TEST_F(TableDefinitions, KeysReadFromAndWrittenToTheirText) {
    // The text is compared letter by letter after the round trip, so it has to be in the form the
    // writer uses: Unique spelled out and Components given for every key.
    const std::string keys =
        "Keys={{Unique=Yes;Components={{Offset=0;Length=6}}},{Unique=No;Components={{Offset=6;"
        "Length=4},"
        "{Offset=20;Length=2}}}}";
    TableDef table(queue, {{"K", 0, 6}, {"G", 6, 4}, {"H", 20, 2}}, keys);
    ASSERT_EQ(table->keys, 2);
    EXPECT_STREQ(DSKeyAt(table.get(), 2)->name, "IDX1");
    EXPECT_EQ(DSKeyAt(table.get(), 2)->components, 2);
    char text[512];
    EXPECT_EQ(DSGetKeyAttributesS(queue, table.get(), text, sizeof text), 0);
    EXPECT_EQ(std::string(text), keys);
    char small[10];
    // Ten bytes cannot hold the text: the call returns 1 and queues one message.
    EXPECT_EQ(DSGetKeyAttributesS(queue, table.get(), small, sizeof small), 1);
    EXPECT_EQ(ks::test::Messages(queue).size(), 1u);
    // A table without keys gives an empty text, not an empty Keys list.
    TableDef none(queue, {{"K", 0, 6}});
    EXPECT_EQ(DSGetKeyAttributesS(queue, none.get(), text, sizeof text), 0);
    EXPECT_EQ(std::string(text), "");
}

TEST_F(TableDefinitions, KeysAreFoundByTheirColumnsInAnyOrder) {
    TableDef table(
        queue, {{"A", 0, 2}, {"B", 2, 2}, {"C", 4, 2}},
        "Keys={{Unique=No;Components={{Offset=0;Length=4}}},{Components={{Offset=0;Length=2},"
        "{Offset=2;Length=2}}}}");
    // The lists of column numbers end with 0. Both keys consist of A and B, key 1 as one component
    // of 4 bytes and key 2 as two of 2 bytes. DSGetKeyS finds key 1 first; DSGetUniqueKeyS passes
    // over it for its Unique=No and takes key 2, which has no Unique entry and counts as unique.
    const int both[] = {2, 1, 0};
    const int first[] = {1, 0};
    const int other[] = {1, 3, 0};
    EXPECT_EQ(DSGetKeyS(table.get(), both), 1);
    EXPECT_EQ(DSGetUniqueKeyS(table.get(), both), 2);
    // The columns must be the whole key: A alone is only the start of key 2 and finds nothing.
    EXPECT_EQ(DSGetUniqueKeyS(table.get(), first), 0);
    EXPECT_EQ(DSGetKeyS(table.get(), other), 0);
    EXPECT_EQ(GetKeyColumnCount(DSKeyAt(table.get(), 2)), 2);
}

TEST_F(TableDefinitions, ColumnsInsertMoveAndDeleteWithTheirNumbers) {
    TableDef table(queue, {{"A", 0, 1}, {"B", 1, 1}, {"C", 2, 1}}, "Keys={{Offset=1;Length=2}}");
    EXPECT_EQ(DSInsertColumnS(queue, table.get(), 1, NewColumn(table, "Z")), 0);
    EXPECT_EQ(Order(table), "ZABC");
    // A place past the end appends, and one below 1 inserts at the front; neither is an error.
    EXPECT_EQ(DSInsertColumnS(queue, table.get(), 10, NewColumn(table, "Y")), 0);
    EXPECT_EQ(Order(table), "ZABCY");
    EXPECT_EQ(DSInsertColumnS(queue, table.get(), -5, NewColumn(table, "X")), 0);
    EXPECT_EQ(Order(table), "XZABCY");
    // A name already in the table is refused and leaves the order as it was. Reading the message
    // also empties the queue.
    EXPECT_EQ(DSInsertColumnS(queue, table.get(), 2, NewColumn(table, "B")), DBC_ERROR);
    EXPECT_EQ(ks::test::Messages(queue), ks::test::Texts{"HY000 1 Column name is not unique  B"});
    EXPECT_EQ(Order(table), "XZABCY");
    // The target is counted while X is still at 1, so X lands before Y and ends up at 5, not 6.
    DSMoveColumnS(queue, table.get(), 1, 6);
    EXPECT_EQ(Order(table), "ZABCXY");  // in front of the column at 6
    // Deleting B leaves the key's component with C alone.
    EXPECT_EQ(ColumnNames(DSComponentAt(DSKeyAt(table.get(), 1), 1)), "B,C");
    EXPECT_EQ(DSDeleteColumnS(queue, table.get(), 3), 0);
    EXPECT_EQ(Order(table), "ZACXY");
    EXPECT_EQ(ColumnNames(DSComponentAt(DSKeyAt(table.get(), 1), 1)), "C");
    EXPECT_EQ(DSGetColumnByNameS(queue, table.get(), "B", DBC_NTS), nullptr);
    // Trailing blanks in the name asked for are ignored, but case is not: "c" does not find C.
    EXPECT_EQ(DSGetColumnByNameS(queue, table.get(), "Y  ", DBC_NTS)->sequence, 5);
    EXPECT_EQ(DSGetColumnByNameS(queue, table.get(), "c", DBC_NTS), nullptr);
    // The names end with nullptr, which gets no number, so three places are enough. They start at
    // -1 so that the 0 for "nope" is seen to be written.
    const KSTCHAR_T* names[] = {"C", "nope", "X", nullptr};
    int numbers[3] = {-1, -1, -1};
    DSGetColumnIndexesS(queue, table.get(), names, numbers);
    EXPECT_EQ(numbers[0], 3);
    EXPECT_EQ(numbers[1], 0);
    EXPECT_EQ(numbers[2], 4);
    EXPECT_EQ(DSDeleteAllColumnsS(queue, table.get()), 0);
    EXPECT_EQ(table->columns, 0);
    // The key and its component outlive the columns and are left empty. The name C is free again,
    // as the insert below shows.
    EXPECT_EQ(DSComponentAt(DSKeyAt(table.get(), 1), 1)->columns, 0);
    EXPECT_EQ(DSGetColumnByNameS(queue, table.get(), "C", DBC_NTS), nullptr);
    EXPECT_EQ(DSInsertColumnS(queue, table.get(), 1, NewColumn(table, "C")), 0);
}

TEST_F(TableDefinitions, ACopyOwnsItsColumnsAndKeys) {
    TableDef table(queue, {{"K", 0, 4}, {"V", 4, 8}}, "MaxRecLen=12;Keys={{Offset=0;Length=4}}",
                   "ORDERS", 8, "orders.dat");
    // Set by hand so that the copy has a row count to take over.
    table->rows = 42;
    PDSTABLE_S copy = DSCopyTableS(queue, table.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->name, "ORDERS");
    EXPECT_STREQ(copy->filename, "orders.dat");
    EXPECT_STREQ(copy->attributes, table->attributes);
    EXPECT_EQ(copy->filetype, 8);
    EXPECT_EQ(copy->rows, 42);
    EXPECT_EQ(copy->columns, 2);
    // Compares pointers, not names: the copy's key must refer to the copy's own K. A key still
    // pointing at the original's column would tie the copy to the other table's lifetime.
    PDSCOLUMN_S copied_key = DSComponentColumnAt(DSComponentAt(DSKeyAt(copy, 1), 1), 1);
    EXPECT_EQ(copied_key, DSGetColumnByNameS(queue, copy, "K", DBC_NTS));
    EXPECT_NE(copied_key, DSColumnAt(table.get(), 1));
    EXPECT_EQ(DSFreeTableS(queue, copy), 0);
    EXPECT_EQ(DSFreeTableS(queue, nullptr), 0);
}

TEST_F(TableDefinitions, KeysComponentsAndTheirColumnsMove) {
    TableDef table(queue, {{"A", 0, 2}, {"B", 2, 2}, {"C", 4, 2}, {"D", 6, 2}},
                   "Keys={{Components={{Offset=0;Length=2},{Offset=2;Length=2}}},"
                   "{Components={{Offset=4;Length=4}}},{Offset=6;Length=2}}");
    ASSERT_EQ(table->keys, 3);
    auto keys = [&table] { return KeyColumns(table.get()); };
    ASSERT_EQ(keys(), "A;B|C,D|D");
    // The cases run in this order on one table, each starting from what the one before left, so
    // none can be moved or dropped without changing the texts after it. For example, place 9 in
    // key 3 means behind its last component, which turns "C,D" into "C,D;B", and the next valid
    // case then swaps C and D there.
    const struct {
        const char* what;
        std::function<DBCRETURN()> move;
        const char* after;
    } cases[] = {
        {"key to the front", [&] { return DSMoveKeyS(queue, table.get(), 3, 1); }, "D|A;B|C,D"},
        {"key out of range", [&] { return DSMoveKeyS(queue, table.get(), 4, 1); }, "D|A;B|C,D"},
        {"component within a key", [&] { return DSMoveComponentS(queue, table.get(), 2, 2, 2, 1); },
         "D|B;A|C,D"},
        {"component to another key",
         [&] { return DSMoveComponentS(queue, table.get(), 2, 1, 3, 9); }, "D|A|C,D;B"},
        {"component of a missing key",
         [&] { return DSMoveComponentS(queue, table.get(), 7, 1, 1, 1); }, "D|A|C,D;B"},
        {"column within a component",
         [&] { return DSMoveComponentColumnS(queue, table.get(), 3, 1, 2, 3, 1, 1); }, "D|A|D,C;B"},
        {"column to another key's component",
         [&] { return DSMoveComponentColumnS(queue, table.get(), 3, 1, 1, 1, 1, 1); }, "D,D|A|C;B"},
        {"column of a missing component",
         [&] { return DSMoveComponentColumnS(queue, table.get(), 3, 5, 1, 1, 1, 1); }, "D,D|A|C;B"},
    };
    for (const auto& c : cases) {
        // Moves from a missing key or component return 0 as well, so only the text below tells
        // that they changed nothing.
        EXPECT_EQ(c.move(), 0) << c.what;
        EXPECT_EQ(keys(), c.after) << c.what;
    }
    EXPECT_EQ(DSKeyAt(table.get(), 3)->components, 2);
    // D was moved next to the D already there; a component may hold the same column twice.
    EXPECT_EQ(DSComponentAt(DSKeyAt(table.get(), 1), 1)->columns, 2);
}

TEST_F(TableDefinitions, KeysComponentsAndTheirColumnsAreDeleted) {
    TableDef table(queue, {{"A", 0, 2}, {"B", 2, 2}, {"C", 4, 2}, {"D", 6, 2}},
                   "Keys={{Components={{Offset=0;Length=2},{Offset=2;Length=2}}},"
                   "{Components={{Offset=4;Length=4}}},{Offset=6;Length=2}}");
    ASSERT_EQ(KeyColumns(table.get()), "A;B|C,D|D");
    // Key 1 is neither moved nor deleted in this test, so the pointer can be used in the cases and
    // after the loop.
    PDSKEY_S first = DSKeyAt(table.get(), 1);
    // These cases build on each other too. Component 2 is out of range only because the case
    // before left key 1 with B alone, and key 3 only because the middle key is gone. Such deletes
    // return 0 and queue no message.
    const struct {
        const char* what;
        std::function<DBCRETURN()> remove;
        const char* after;
    } cases[] = {
        {"column of a component",
         [&] { return DSDeleteComponentColumnS(queue, DSComponentAt(DSKeyAt(table.get(), 2), 1), 1); },
         "A;B|D|D"},
        {"component of a key", [&] { return DSDeleteComponentS(queue, first, 1); }, "B|D|D"},
        {"component out of range", [&] { return DSDeleteComponentS(queue, first, 2); }, "B|D|D"},
        {"component before the first", [&] { return DSDeleteComponentS(queue, first, 0); }, "B|D|D"},
        {"key in the middle", [&] { return DSDeleteKeyS(queue, table.get(), 2); }, "B|D"},
        {"key out of range", [&] { return DSDeleteKeyS(queue, table.get(), 3); }, "B|D"},
        {"last key", [&] { return DSDeleteKeyS(queue, table.get(), 2); }, "B"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.remove(), 0) << c.what;
        EXPECT_EQ(KeyColumns(table.get()), c.after) << c.what;
    }
    EXPECT_EQ(table->keys, 1);
    EXPECT_EQ(first->components, 1);
    EXPECT_EQ(DSKeyAt(table.get(), 2), nullptr) << "the freed place is empty";
    EXPECT_TRUE(ks::test::Messages(queue).empty());
}

TEST_F(TableDefinitions, ConstraintsAreAllocatedZeroedAndFreed) {
    TableDef table(queue, {{"A", 0, 2}});
    PDS_UNIQUE_CONSTRAINT_S unique = DSAllocUniqueConstraintS(queue, table->heap);
    PDS_REFERENTIAL_CONSTRAINT_S referential = DSAllocReferentialConstraintS(queue, table->heap);
    PDS_CHECK_CONSTRAINT_S check = DSAllocCheckConstraintS(queue, table->heap);
    ASSERT_NE(unique, nullptr);
    ASSERT_NE(referential, nullptr);
    ASSERT_NE(check, nullptr);
    // The column lists are made with the constraint, so entries can be added at once; the names,
    // rules and clause start as null.
    EXPECT_NE(unique->column_list, nullptr);
    EXPECT_EQ(unique->constraint_name, nullptr);
    EXPECT_EQ(unique->primary_key, 0);
    EXPECT_NE(referential->referencing_column_list, nullptr);
    EXPECT_EQ(referential->delete_rule, nullptr);
    EXPECT_EQ(check->check_clause, nullptr);
    // The constraints are freed in different states: one with a name and a list entry, one with a
    // single rule, one untouched. Freeing nullptr returns 0 too.
    unique->constraint_name = DBCStrAllocS(queue, table->heap, "PK_T", DBC_NTS);
    ks_lsinsert(unique->column_list, KS_LS_TAIL, DBCStrAllocS(queue, table->heap, "A", DBC_NTS));
    referential->update_rule = DBCStrAllocS(queue, table->heap, "CASCADE", DBC_NTS);
    EXPECT_EQ(DSFreeUniqueConstraintS(queue, unique), 0);
    EXPECT_EQ(DSFreeReferentialConstraintS(queue, referential), 0);
    EXPECT_EQ(DSFreeCheckConstraintS(queue, check), 0);
    EXPECT_EQ(DSFreeUniqueConstraintS(queue, nullptr), 0);
    EXPECT_EQ(DSFreeReferentialConstraintS(queue, nullptr), 0);
    EXPECT_EQ(DSFreeCheckConstraintS(queue, nullptr), 0);
    EXPECT_TRUE(ks::test::Messages(queue).empty());
}

TEST_F(TableDefinitions, FileAttributeTexts) {
    // The info holds maximum and minimum length, recording mode, organization and format. The
    // minimum is written for mode 'V' but not for 'F', and a mode of blank or 0 leaves
    // RecordingMode out. Organization 9 has no name and gives Undefined, format 8 gives its number
    // in IDXFORMAT(8), and file type 8 gets no Format at all.
    const struct {
        int filetype;
        DSFILEINFO_S info;
        const char* text;
    } cases[] = {
        {1,
         {120, 80, 'V', 2, 0},
         "Organization=Indexed;RecordingMode=Variable;MaxRecLen=120;MinRecLen=80;Format=Default"},
        {1,
         {50, 50, 'F', 1, 8},
         "Organization=Sequential;RecordingMode=Fixed;MaxRecLen=50;Format=IDXFORMAT(8)"},
        {8, {50, 10, ' ', 3, 1}, "Organization=Relative;MaxRecLen=50"},
        {1, {7, 0, 0, 9, 2}, "Organization=Undefined;MaxRecLen=7;Format=Level II"},
        {1, {7, 0, 0, 0, 11}, "Organization=LineSequential;MaxRecLen=7;Format=Print"},
    };
    for (const auto& c : cases) {
        char text[256];
        EXPECT_EQ(DSGetFileAttributesS(queue, c.filetype, &c.info, text, sizeof text), 0);
        EXPECT_EQ(std::string(text), c.text);
    }
}

}  // namespace
