// Table definitions from CREATE TABLE statements: column layout and formats,
// keys and their components, reordering for contiguous keys, the refusals.
#include <gmock/gmock.h>

#include <string>

#include "lib/datasrc/tables/dstreetable.h"
#include "tests/datasrc/datasrc_fixture.h"
#include "tests/parser/parser_fixture.h"

namespace {

using ks::test::Request;
using ks::test::ScopedQueue;

// "name file=... type=N attrs=...", then one line per column
// ("NAME offset+length native") and one per key ("IDX0 U|D offset+length:COLUMN ...").
std::string DumpDefinition(const DSTABLE_S* table) {
    // The table's name must not be null, while a missing file name or attribute text is shown as
    // "-".
    std::string dump = std::string(table->name) +
                       " file=" + (table->filename != nullptr ? table->filename : "-") +
                       " type=" + std::to_string(table->filetype) +
                       " attrs=" + (table->attributes != nullptr ? table->attributes : "-");
    // Columns are listed by position, not by offset. When the layout is rearranged the lines keep
    // the order of the statement and only the offsets move, as in "B 8+4" before "C 4+4".
    for (int i = 1; i <= table->columns; ++i) {
        const DSCOLUMN_S* column = DSColumnAt(table, i);
        dump += "\n" + std::string(column->name) + " " + std::to_string(column->offset) + "+" +
                std::to_string(column->length) + " " + std::to_string(column->nativetype);
    }
    for (int k = 1; k <= table->keys; ++k) {
        const DSKEY_S* key = DSKeyAt(table, k);
        // A null key name would be undefined behaviour here, so the dump suits definitions whose
        // keys are all named.
        dump += "\n" + std::string(key->name) + (key->nonunique != 0 ? " D" : " U");
        for (int c = 1; c <= key->components; ++c) {
            const DSCOMPONENT* component = DSComponentAt(key, c);
            // Only the component's first column is named. That is enough for these cases, where
            // each component covers one column, but further columns would go unseen.
            dump += " " + std::to_string(component->offset) + "+" +
                    std::to_string(component->length) + ":" +
                    DSComponentColumnAt(component, 1)->name;
        }
    }
    return dump;
}

struct TreeTableCase {
    std::string sql;
    // The type handed to the call. A FILETYPE in the statement takes precedence: with 1 passed,
    // 'CAR' gives type 3 and 'MBP-1K' type 4.
    int filetype;
    std::string definition;  // the dump, or "" when refused
    // Compared whole, so an empty list also demands that an accepted statement leaves no message.
    std::vector<std::string> messages;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of TreeTableCase.
// Failures then show the statement instead of raw bytes.
void PrintTo(const TreeTableCase& c, std::ostream* os) {
    *os << c.sql << " (file type " << c.filetype << ")";
}

class TreeTable : public ::testing::TestWithParam<TreeTableCase> {};

// One body serves both suites: a refused statement dumps as "", and definition and messages are
// both checked each time, so a refusal without its message fails as surely as a wrong layout.
TEST_P(TreeTable, GivesTheDefinitionOrTheMessages) {
    const TreeTableCase& c = GetParam();
    // Kept in a variable so that the parse tree lives through the call that reads it.
    Request request(c.sql);
    // Stops here if the statement does not parse, so that a parser error is not mistaken for a
    // refusal by the table code.
    ASSERT_THAT(request.parsed().messages, ::testing::IsEmpty());
    ScopedQueue queue;
    PDSTABLE_S table =
        DSGetTableFromParseTreeS(queue, nullptr, c.filetype, 0, request.trees().at(0));
    EXPECT_EQ(table != nullptr ? DumpDefinition(table) : "", c.definition);
    EXPECT_EQ(ks::test::Messages(queue), c.messages);
    if (table != nullptr) {
        DSFreeTableS(queue, table);
    }
}

// Puts the state HY000 and the native error 0 before the text, the form in which the expected
// messages are compared.
std::string Refused(const std::string& text) {
    return "HY000 0 " + text;
}

// Offsets add up the lengths of the columns before: CHAR(10), INTEGER and DECIMAL(5,2) take 10, 4
// and 5 bytes, 19 in all. The primary key becomes IDX0 even when written last. A relative key lies
// before the record at -4 and adds nothing to MaxRecLen. Types 9 and 3 need the columns of a key
// side by side, so UNIQUE (A, C) moves C to 4 and B to 8, while type 1 leaves C at 8. Keys may
// overlap: (D, A) and (A, C) chain into D 4, A 6, C 10, after B at 0.
INSTANTIATE_TEST_SUITE_P(
    Definitions, TreeTable,
    ::testing::Values(
        TreeTableCase{"CREATE TABLE T (A CHAR(10), B INTEGER, C DECIMAL(5,2))",
                      1,
                      "T file=- type=1 attrs=Organization=Sequential;RecordingMode=Fixed;"
                      "MaxRecLen=19\nA 0+10 1\nB 10+4 13\nC 14+5 15",
                      {}},
        TreeTableCase{"CREATE TABLE T (A CHAR(10) PRIMARY KEY, B INTEGER, C SMALLINT, "
                      "UNIQUE (B, C))",
                      1,
                      "T file=- type=1 attrs=Organization=Indexed;RecordingMode=Fixed;"
                      "MaxRecLen=16;Keys={{Unique=Yes;Components={{Offset=0;Length=10}}},"
                      "{Unique=Yes;Components={{Offset=10;Length=4},{Offset=14;Length=2}}}}"
                      "\nA 0+10 1\nB 10+4 13\nC 14+2 13\nIDX0 U 0+10:A\nIDX1 U 10+4:B 14+2:C",
                      {}},
        TreeTableCase{"CREATE TABLE C..T (A NUMERIC(7,2), B DECIMAL(7,2), C DATE, D TIME, "
                      "E TIMESTAMP, F REAL, GG DOUBLE, H BIT, I VARCHAR(3), J BINARY(2), "
                      "KK TINYINT, FILENAME 'sub/t.dat', FILETYPE 'CAR')",
                      1,
                      "T file=sub/t.dat type=3 attrs=Organization=Sequential;RecordingMode=Fixed;"
                      "MaxRecLen=58\nA 0+4 11\nB 4+7 28\nC 11+6 40\nD 17+6 41\nE 23+16 42"
                      "\nF 39+4 21\nGG 43+8 22\nH 51+1 12\nI 52+3 1\nJ 55+2 4\nKK 57+1 13",
                      {}},
        TreeTableCase{"CREATE TABLE T (A DECIMAL(5,0), FILETYPE 'MBP-1K')",
                      1,
                      "T file=- type=4 "
                      "attrs=Organization=Sequential;RecordingMode=Fixed;MaxRecLen=5\nA 0+5 26",
                      {}},
        TreeTableCase{"CREATE TABLE T (A CHAR(2) DUPLICATE, B CHAR(3), DUPLICATE (B), "
                      "PRIMARY KEY (B, A))",
                      8,
                      "T file=- type=8 attrs=Organization=Indexed;RecordingMode=Fixed;MaxRecLen=5;"
                      "Keys={{Unique=Yes;Components={{Offset=2;Length=3},{Offset=0;Length=2}}},"
                      "{Unique=No;Components={{Offset=2;Length=3}}},"
                      "{Unique=No;Components={{Offset=0;Length=2}}}}"
                      "\nA 0+2 1\nB 2+3 1\nIDX0 U 2+3:B 0+2:A\nIDX1 D 2+3:B\nIDX2 D 0+2:A",
                      {}},
        TreeTableCase{"CREATE TABLE T (N INTEGER RELATIVE KEY, A CHAR(3))",
                      1,
                      "T file=- type=1 attrs=Organization=Relative;RecordingMode=Fixed;MaxRecLen=3"
                      "\nN -4+4 13\nA 0+3 1\nIDX0 U -4+4:N",
                      {}},
        TreeTableCase{"CREATE TABLE T (A CHAR(4), B CHAR(4), C CHAR(4), UNIQUE (A, C))",
                      9,
                      "T file=- type=9 attrs=Organization=Indexed;RecordingMode=Fixed;MaxRecLen=12;"
                      "Keys={{Unique=Yes;Components={{Offset=0;Length=4},{Offset=4;Length=4}}}}"
                      "\nA 0+4 1\nB 8+4 1\nC 4+4 1\nIDX0 U 0+4:A 4+4:C",
                      {}},
        TreeTableCase{"CREATE TABLE T (A CHAR(4), B CHAR(4), C CHAR(4), D CHAR(2), "
                      "UNIQUE (D, A), DUPLICATE (A, C))",
                      3,
                      "T file=- type=3 attrs=Organization=Indexed;RecordingMode=Fixed;MaxRecLen=14;"
                      "Keys={{Unique=Yes;Components={{Offset=4;Length=2},{Offset=6;Length=4}}},"
                      "{Unique=No;Components={{Offset=6;Length=4},{Offset=10;Length=4}}}}"
                      "\nA 6+4 1\nB 0+4 1\nC 10+4 1\nD 4+2 1\nIDX0 U 4+2:D 6+4:A"
                      "\nIDX1 D 6+4:A 10+4:C",
                      {}},
        TreeTableCase{"CREATE TABLE T (A CHAR(4), B CHAR(4), C CHAR(4), UNIQUE (A, C))",
                      1,
                      "T file=- type=1 attrs=Organization=Indexed;RecordingMode=Fixed;MaxRecLen=12;"
                      "Keys={{Unique=Yes;Components={{Offset=0;Length=4},{Offset=8;Length=4}}}}"
                      "\nA 0+4 1\nB 4+4 1\nC 8+4 1\nIDX0 U 0+4:A 8+4:C",
                      {}}));

// Each statement parses and is refused afterwards, with exactly one message. A relative key
// together with a unique key fails because they ask for Relative and Indexed organization at once.
// For type 9, (A, C) and (B, C) would need C directly after A and directly after B, and (A, B, A)
// would need A in two places. The file name check follows the path: 'a/../../t.dat' enters one
// directory and climbs two, so it ends outside. Absolute paths and drive letters are refused too;
// the doubled backslash is C++ escaping for a single one.
INSTANTIATE_TEST_SUITE_P(
    Refusals, TreeTable,
    ::testing::Values(
        TreeTableCase{"CREATE TABLE T (A CHAR(1) PRIMARY KEY, B CHAR(1), PRIMARY KEY (B))",
                      1,
                      "",
                      {Refused("Multiple primary keys defined for table T")}},
        TreeTableCase{"CREATE TABLE T (A CHAR(1), A INTEGER)",
                      1,
                      "",
                      {Refused("Column defined more than once A")}},
        TreeTableCase{"CREATE TABLE T (A CHAR(4) RELATIVE KEY)",
                      1,
                      "",
                      {Refused("The relative key column has to be of INTEGER data type A")}},
        TreeTableCase{"CREATE TABLE T (A INTEGER RELATIVE KEY, B CHAR(1) UNIQUE)",
                      1,
                      "",
                      {Refused("Duplicate file type T")}},
        TreeTableCase{"CREATE TABLE T (A INTEGER RELATIVE KEY, B INTEGER RELATIVE KEY)",
                      1,
                      "",
                      {Refused("Multiple relative keys defined for table T")}},
        TreeTableCase{"CREATE TABLE T (A CHAR(1), UNIQUE (A, X))",
                      1,
                      "",
                      {Refused("Undefined key column X")}},
        TreeTableCase{"CREATE TABLE T (A CHAR(4), B CHAR(4), C CHAR(4), UNIQUE (A, C), "
                      "UNIQUE (B, C))",
                      9,
                      "",
                      {Refused("Invalid column combinations within the keys C")}},
        TreeTableCase{"CREATE TABLE T (A CHAR(4), B CHAR(4), UNIQUE (A, B, A))",
                      9,
                      "",
                      {Refused("Invalid column combinations within the keys A")}},
        TreeTableCase{"CREATE TABLE T (A CHAR(1), FILENAME '../t.dat')",
                      1,
                      "",
                      {Refused("The file name leaves the directory of the data source ../t.dat")}},
        TreeTableCase{"CREATE TABLE T (A CHAR(1), FILENAME 'a/../../t.dat')",
                      1,
                      "",
                      {Refused("The file name leaves the directory of the data source "
                               "a/../../t.dat")}},
        TreeTableCase{"CREATE TABLE T (A CHAR(1), FILENAME '/etc/t.dat')",
                      1,
                      "",
                      {Refused("The file name leaves the directory of the data source "
                               "/etc/t.dat")}},
        TreeTableCase{"CREATE TABLE T (A CHAR(1), FILENAME 'C:\\t.dat')",
                      1,
                      "",
                      {Refused("The file name leaves the directory of the data source "
                               "C:\\t.dat")}}));

// A missing tree and a tree of another statement are no errors: both give null and leave the queue
// empty. A caller can thus pass any parsed statement and take null without a message as "not a
// table definition".
TEST(TreeTableEntries, OtherTreesAndNoTreeGiveNothing) {
    ScopedQueue queue;
    EXPECT_EQ(DSGetTableFromParseTreeS(queue, nullptr, 1, 0, nullptr), nullptr);
    Request request("DROP TABLE T");
    EXPECT_EQ(DSGetTableFromParseTreeS(queue, nullptr, 1, 0, request.trees().at(0)), nullptr);
    EXPECT_THAT(ks::test::Messages(queue), ::testing::IsEmpty());
}

TEST(TreeTableEntries, KeyAttributesAreAppended) {
    ScopedQueue queue;
    Request request("CREATE TABLE T (A CHAR(2), B SMALLINT DUPLICATE, UNIQUE (B, A))");
    // A takes bytes 0 and 1, B bytes 2 and 3. The key (B, A) therefore has its components at
    // offsets 2 and 0, and type 1 does not rearrange the columns to suit it.
    PDSTABLE_S table = DSGetTableFromParseTreeS(queue, nullptr, 1, 0, request.trees().at(0));
    // Fatal, because the calls below are meant to work on a real table.
    ASSERT_NE(table, nullptr);
    // The buffer starts with text of its own, ending in the semicolon that separates it from what
    // is added.
    char text[200] = "MaxRecLen=4;";
    // The size passed is that of the whole buffer, not of the room left after the existing text.
    EXPECT_EQ(DSSetTableKeyAttributesS(queue, table, text, sizeof text), DBC_SUCCESS);
    // The old text stays in front. Components keep the order of the key, offset 2 before 0, and
    // the column's own DUPLICATE follows as a second key that is not unique.
    EXPECT_STREQ(text,
                 "MaxRecLen=4;Keys={{Unique=Yes;Components={{Offset=2;Length=2},"
                 "{Offset=0;Length=2}}},{Unique=No;Components={{Offset=2;Length=2}}}}");
    // Without a table the call still reports success, so a caller need not test for null first.
    EXPECT_EQ(DSSetTableKeyAttributesS(queue, nullptr, text, sizeof text), DBC_SUCCESS);
    DSFreeTableS(queue, table);
}

}  // namespace
