// The data description parser: file-control entries and their keys, file
// descriptions, RENAMES, constants, node navigation, and faulty sources.
#include <gtest/gtest.h>

#include <ostream>

#include "generator/schema/copybook/parse_context.h"
#include "lib/dbc/messages/msgqueue.h"
#include "tests/cobol/support.h"

namespace ks::cobol::test {
namespace {

// Parses short COBOL sources and compares the nodes, tokens and messages that come out with what
// the source says. For record keys, describe_keys first turns the list of a SELECT into one
// string, so that a case can state names, uniqueness and resolved offsets together. Other tests
// follow the pointers between nodes, compute constants or step through the node list. Faulty
// sources must give a message and still place a later item correctly. Where a test needs copybooks
// or a message queue, it creates the parser itself and sets it up before the first read.
std::string describe_keys(const CBLNODE* select) {
    std::string out;
    for (const CBLKEY& key : select->keys) {
        // Only a split key has a name of its own. For a plain key the name is empty, which is why
        // the expected strings begin with a bracket and a space.
        out += "[" + key.name + (key.unique ? " unique" : " duplicates");
        for (const CBLKEYCOMPONENT& c : key.components) {
            out += " ";
            for (size_t i = 0; i < c.qualified_name.size(); ++i) {
                // The names run from the item outward and are joined by OF whichever word the
                // source used: "F-KEY OF F-GRP IN F-REC" comes out with OF twice.
                out += (i > 0 ? " OF " : "") + c.qualified_name[i];
            }
            // The offset shows which item was found when several have the same name; @none stands
            // for a name that matched no item.
            out += c.item != nullptr ? "@" + std::to_string(c.item->offset) : "@none";
        }
        out += "]";
    }
    return out;
}

struct KeyCase {
    // Becomes part of the test's name, so it must be unique within the table and consist of
    // letters, digits and underscores, as googletest demands.
    const char* name;
    const char* select;
    const char* keys;
};

class RecordKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(RecordKeys, AreKeptInSourceOrderAndResolved) {
    // Every case gets the same record: F-KEY at 0, F-ALT at 4, PART-A at 10, PART-B at 11 and a
    // second F-KEY inside F-GRP at 13. The SELECT comes first, so its keys name items that have
    // not been read yet.
    const std::string source = std::string(GetParam().select) +
                               "\nFD F. 01 F-REC. 05 F-KEY PIC X(4). 05 F-ALT PIC X(6)."
                               " 05 PART-A PIC X. 05 PART-B PIC 99. 05 F-GRP. 10 F-KEY PIC X(2).";
    const Parsed parsed = parse_text(source);
    const std::vector<const CBLNODE*> selects = parsed.nodes(CBL_NODE_FILE_CONTROL);
    ASSERT_EQ(selects.size(), 1u);
    EXPECT_EQ(selects[0]->file_name, "F");
    EXPECT_EQ(describe_keys(selects[0]), GetParam().keys);
}

// A bare F-KEY resolves to the first of the two, at 0, and only the qualified form reaches the one
// at 13. The case with other clauses is full of the words RECORD and KEY, in RECORD DELIMITER,
// MULTIPLE RECORDS and RELATIVE KEY, none of which may be taken for a record key. An unknown name
// still leaves a key behind, with no item.
INSTANTIATE_TEST_SUITE_P(
    Selects, RecordKeys,
    testing::Values(
        KeyCase{"Unique", "SELECT F ASSIGN TO 'F.DAT' ORGANIZATION INDEXED RECORD KEY IS F-KEY.",
                "[ unique F-KEY@0]"},
        KeyCase{"Alternate",
                "SELECT F ASSIGN TO 'F.DAT' ORGANIZATION INDEXED RECORD KEY IS F-KEY "
                "ALTERNATE RECORD KEY IS F-ALT WITH DUPLICATES.",
                "[ unique F-KEY@0][ duplicates F-ALT@4]"},
        KeyCase{"Split", "SELECT OPTIONAL F ASSIGN 'X' RECORD KEY IS SPLIT = PART-A PART-B.",
                "[SPLIT unique PART-A@10 PART-B@11]"},
        KeyCase{"Qualified", "SELECT F RECORD KEY F-KEY OF F-GRP IN F-REC.",
                "[ unique F-KEY OF F-GRP OF F-REC@13]"},
        KeyCase{"OtherClausesKeepNoKeys",
                "SELECT F ASSIGN TO DISK ORGANIZATION IS LINE SEQUENTIAL ACCESS MODE IS "
                "DYNAMIC LOCK MODE IS AUTOMATIC WITH LOCK ON MULTIPLE RECORDS "
                "RECORD DELIMITER IS STANDARD-1 FILE STATUS IS F-STATUS "
                "RELATIVE KEY IS F-REL.",
                ""},
        KeyCase{"UnknownKeyName", "SELECT F RECORD KEY IS NO-SUCH-FIELD.",
                "[ unique NO-SUCH-FIELD@none]"}),
    [](const testing::TestParamInfo<KeyCase>& param_info) {
        return std::string(param_info.param.name);
    });

TEST(RecordKeys, ResolveToTheirOwnFilesRecords) {
    const Parsed parsed = parse_text(
        "SELECT A RECORD KEY K. SELECT B RECORD KEY K.\n"
        "FD A. 01 A-REC. 05 K PIC X.\n"
        "FD B. 01 B-REC. 05 FILLER PIC X(3). 05 K PIC X.");
    const std::vector<const CBLNODE*> selects = parsed.nodes(CBL_NODE_FILE_CONTROL);
    ASSERT_EQ(selects.size(), 2u);
    // Both files have an item K, so a search by name alone could stop at the one in A-REC. The
    // parent and the offset 3, after the three filler bytes, prove that B's own record was
    // searched.
    EXPECT_EQ(selects[1]->keys[0].components[0].item->parent->name, "B-REC");
    EXPECT_EQ(describe_keys(selects[1]), "[ unique K@3]");
}

TEST(FileDescriptions, HoldTheirRecordsEachAtOffsetZero) {
    const Parsed parsed = parse_text(
        "FD CUST-FILE LABEL RECORDS ARE STANDARD RECORD CONTAINS 10 TO 20 CHARACTERS.\n"
        "01 REC-1. 05 A PIC X(10). 01 REC-2 PIC X(20).\n"
        "WORKING-STORAGE SECTION. 01 W PIC X.");
    const std::vector<const CBLNODE*> fds = parsed.nodes(CBL_NODE_FILE_DESCRIPTION);
    ASSERT_EQ(fds.size(), 1u);
    EXPECT_EQ(fds[0]->file_name, "CUST-FILE");
    EXPECT_EQ(parsed.item("REC-1")->parent, fds[0]);
    EXPECT_EQ(parsed.item("REC-2")->parent, fds[0]);
    // The records of a file describe the same area, so REC-2 starts at 0 again and not at 10,
    // behind REC-1.
    EXPECT_EQ(parsed.item("REC-2")->offset, 0);
    EXPECT_EQ(parsed.item("REC-2")->size_one, 20);
    // The section header ends the file description; W would otherwise be taken for a third record
    // of CUST-FILE.
    EXPECT_EQ(parsed.item("W")->parent, nullptr);
    EXPECT_TRUE(parsed.messages().empty()) << testing::PrintToString(parsed.messages());
}

// A copybook often holds just the inner entries of a record. The parser then supplies a level 01
// group to hold them, so they get a parent and running offsets as usual: A takes 3 bytes, B1 as
// binary takes 2, so C lies at 5 and the record is 6 bytes long.
TEST(Records, WithoutALevel01AreHeldByARecordNamedRecord) {
    const Parsed parsed = parse_text("05 A PIC X(3).\n05 B.\n   10 B1 PIC 9(4) COMP.\n05 C PIC X.");
    const CBLNODE* record = parsed.item("RECORD");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->level, 1);
    EXPECT_EQ(record->usage, CBL_USAGE_GROUP);
    EXPECT_EQ(record->size_one, 6);
    EXPECT_EQ(parsed.item("C")->parent, record);
    EXPECT_EQ(parsed.item("C")->offset, 5);
}

TEST(Renames, NameTheirRecordAndTheRenamedItems) {
    for (const char* through : {"THROUGH", "THRU"}) {
        const Parsed parsed =
            parse_text(std::string("01 R. 05 A PIC X. 05 B PIC X(2). 05 C PIC X(3).\n"
                                   "66 R2 RENAMES A ") +
                       through + " C.\n66 R3 RENAMES B.");
        const std::vector<const CBLNODE*> renames = parsed.nodes(CBL_NODE_RENAMES);
        ASSERT_EQ(renames.size(), 2u);
        EXPECT_EQ(renames[0]->name, "R2");
        // Pointers are compared, not names, so the RENAMES node must refer to the very nodes in
        // the list.
        EXPECT_EQ(renames[0]->record, parsed.item("R"));
        EXPECT_EQ(renames[0]->renames_from, parsed.item("A"));
        EXPECT_EQ(renames[0]->renames_thru, parsed.item("C"));
        EXPECT_EQ(renames[1]->renames_from, parsed.item("B"));
        // A null end means that a single item is renamed, without THROUGH.
        EXPECT_EQ(renames[1]->renames_thru, nullptr);
        EXPECT_EQ(parsed.item("R")->size_one, 6);  // RENAMES allocates nothing
    }
}

// A level 66 entry describes part of a record that came before it. Here there is none yet, so the
// entry is dropped, and reading goes on with the next one.
TEST(Renames, OutsideARecordMakeNoNode) {
    const Parsed parsed = parse_text("66 R2 RENAMES A. 01 A PIC X.");
    EXPECT_TRUE(parsed.nodes(CBL_NODE_RENAMES).empty());
    EXPECT_NE(parsed.item("A"), nullptr);
}

struct ConstantCase {
    // The source text between VALUE and the closing period, which the test adds itself. It may use
    // the constant TEN and the items A and B, which are declared ahead of it.
    const char* value;
    int32_t type;
    // Compared for numbers only; string cases leave it 0 and are all expected to yield TEXT.
    int32_t number;
};

void PrintTo(const ConstantCase& c, std::ostream* os) {
    *os << c.value;
}

class Constants : public testing::TestWithParam<ConstantCase> {};

TEST_P(Constants, EvaluateTheirValue) {
    const ConstantCase& c = GetParam();
    const Parsed parsed =
        parse_text(std::string("78 TEN VALUE 10. 01 R. 05 A PIC X(4). 05 B PIC X(6).\n"
                               "78 K VALUE ") +
                   c.value + ".");
    const CBLNODE* k = nullptr;
    // TEN has a constant node as well, so K has to be picked out by name. parsed.item() would not
    // help, since it does not return constants.
    for (const CBLNODE* n : parsed.nodes(CBL_NODE_CONSTANT)) {
        if (n->name == "K") {
            k = n;
        }
    }
    // An expression that cannot be computed leaves no node at all, just a message. The test
    // returns here because k is null and the checks below read through it.
    if (c.type == CBL_VALUE_INVALID) {
        EXPECT_EQ(k, nullptr);
        ASSERT_FALSE(parsed.messages().empty());
        EXPECT_NE(parsed.messages()[0].find("constant K has no valid value"), std::string::npos);
        return;
    }
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->value_type, c.type);
    if (c.type == CBL_VALUE_NUMBER) {
        EXPECT_EQ(k->number, c.number);
    } else {
        EXPECT_EQ(k->string, "TEXT");
    }
}

// Multiplication binds tighter than addition, and equal operators group from the left: 20 - 4 - 6
// is 10, not 22. Division cuts toward zero, so -10 / 3 gives -3. AND and OR work on bits: 12 AND 6
// is 1100 and 0110, hence 4. LENGTH OF B is 6, START B is its offset 4, and NEXT is the first free
// offset, 4 + 6 = 10. A sum above 2147483647 is invalid instead of wrapping round.
INSTANTIATE_TEST_SUITE_P(Expressions, Constants,
                         testing::Values(ConstantCase{"IS 42", CBL_VALUE_NUMBER, 42},
                                         ConstantCase{"2 + 3 * 4", CBL_VALUE_NUMBER, 14},
                                         ConstantCase{"3 * 4 + 2", CBL_VALUE_NUMBER, 14},
                                         ConstantCase{"20 - 4 - 6", CBL_VALUE_NUMBER, 10},
                                         ConstantCase{"(2 + 3) * 4", CBL_VALUE_NUMBER, 20},
                                         ConstantCase{"-TEN / 3", CBL_VALUE_NUMBER, -3},
                                         ConstantCase{"12 AND 6", CBL_VALUE_NUMBER, 4},
                                         ConstantCase{"1 OR 4", CBL_VALUE_NUMBER, 5},
                                         ConstantCase{"TEN * TEN", CBL_VALUE_NUMBER, 100},
                                         ConstantCase{"LENGTH OF B", CBL_VALUE_NUMBER, 6},
                                         ConstantCase{"START B", CBL_VALUE_NUMBER, 4},
                                         ConstantCase{"NEXT", CBL_VALUE_NUMBER, 10},
                                         ConstantCase{"'TEXT'", CBL_VALUE_STRING, 0},
                                         ConstantCase{"X\"54455854\"", CBL_VALUE_STRING, 0},
                                         ConstantCase{"H\"80\"", CBL_VALUE_NUMBER, 128},
                                         ConstantCase{"h'0a' + 1", CBL_VALUE_NUMBER, 11},
                                         ConstantCase{"10 / 0", CBL_VALUE_INVALID, 0},
                                         ConstantCase{"'TEXT' + 1", CBL_VALUE_INVALID, 0},
                                         ConstantCase{"NO-SUCH-CONSTANT", CBL_VALUE_INVALID, 0},
                                         ConstantCase{"2147483647 + 1", CBL_VALUE_INVALID, 0},
                                         ConstantCase{"((((1", CBL_VALUE_INVALID, 0}));

// "01 name CONSTANT AS value" is a constant like a level-78 entry.
TEST(Constants, OfLevel01AreNoDataItems) {
    // All three forms give 7, so the checks below serve for each: K works as an occurrence count,
    // and seven one-byte elements put U at 7. The trace names the form in a failure.
    for (const char* form : {"CONSTANT AS 7", "CONSTANT IS GLOBAL AS 7", "CONSTANT AS 3 + 4"}) {
        SCOPED_TRACE(form);
        const Parsed parsed = parse_text(std::string("01 K ") + form +
                                         ". 01 R. 05 T PIC X OCCURS K TIMES. 05 U PIC X.");
        EXPECT_TRUE(parsed.messages().empty()) << testing::PrintToString(parsed.messages());
        ASSERT_EQ(parsed.nodes(CBL_NODE_CONSTANT).size(), 1u);
        EXPECT_EQ(parsed.nodes(CBL_NODE_CONSTANT)[0]->number, 7);
        EXPECT_EQ(parsed.item("K"), nullptr);
        EXPECT_EQ(parsed.item("T")->occurs, 7);
        EXPECT_EQ(parsed.item("U")->offset, 7);
    }
}

// A constant is put to use when the entry that names it is read. A therefore keeps its 2 bytes
// after N has become 5, and just one node for N remains in the list.
TEST(Constants, ALaterDefinitionReplacesAnEarlierOne) {
    const Parsed parsed = parse_text("78 N VALUE 2. 01 A PIC X(N). 78 N VALUE 5. 01 B PIC X(N).");
    EXPECT_EQ(parsed.nodes(CBL_NODE_CONSTANT).size(), 1u);
    EXPECT_EQ(parsed.item("A")->size_one, 2);
    EXPECT_EQ(parsed.item("B")->size_one, 5);
}

// The parser remembers a current node, and each call moves on from where the last one stopped, so
// the order of these lines matters. The list reads SELECT, FD, R, A, G, G1, B. A kind of 0 accepts
// any node, while another kind skips those that do not match.
TEST(GetNode, WalksTheListByKindAndSiblings) {
    const Parsed parsed =
        parse_text("SELECT F RECORD KEY A. FD F. 01 R. 05 A PIC X. 05 G. 10 G1 PIC X. 05 B PIC X.");
    CBLPARSER* p = parsed.parser.get();
    // Parsing leaves no node current; one has to be chosen first, here by CBL_GET_FIRST.
    EXPECT_EQ(CblGetNode(p, CBL_GET_CURRENT, 0, nullptr), nullptr);
    EXPECT_EQ(CblGetNode(p, CBL_GET_FIRST, 0, nullptr)->kind, CBL_NODE_FILE_CONTROL);
    EXPECT_EQ(CblGetNode(p, CBL_GET_NEXT, 0, nullptr)->kind, CBL_NODE_FILE_DESCRIPTION);
    EXPECT_EQ(CblGetNode(p, CBL_GET_NEXT, CBL_NODE_DATA_ITEM, nullptr)->name, "R");
    EXPECT_EQ(CblGetNode(p, CBL_GET_NEXT, 0, nullptr)->name, "A");
    EXPECT_EQ(CblGetNode(p, CBL_GET_NEXT_SIBLING, 0, nullptr)->name, "G");
    // Steps from G straight to B, past G1, which follows G in the list but is its child.
    EXPECT_EQ(CblGetNode(p, CBL_GET_NEXT_SIBLING, 0, nullptr)->name, "B");
    EXPECT_EQ(CblGetNode(p, CBL_GET_NEXT_SIBLING, 0, nullptr), nullptr);
    // The failed step before this one returned null but left B current, so a caller can run to the
    // end and still turn back.
    EXPECT_EQ(CblGetNode(p, CBL_GET_CURRENT, 0, nullptr)->name, "B");
    EXPECT_EQ(CblGetNode(p, CBL_GET_PREVIOUS_SIBLING, 0, nullptr)->name, "G");
    EXPECT_EQ(CblGetNode(p, CBL_GET_PREVIOUS, 0, nullptr)->name, "A");
    // Going back from A by kind passes over R and the file description to reach the SELECT.
    EXPECT_EQ(CblGetNode(p, CBL_GET_PREVIOUS, CBL_NODE_FILE_CONTROL, nullptr)->file_name, "F");
    EXPECT_EQ(CblGetNode(p, CBL_GET_PREVIOUS, 0, nullptr), nullptr);
    EXPECT_EQ(CblGetNode(p, CBL_GET_LAST, CBL_NODE_FILE_DESCRIPTION, nullptr)->file_name, "F");
    EXPECT_EQ(CblGetNode(p, CBL_GET_LAST, 0, nullptr)->name, "B");
    // item() returns a const node, while CblGetNode takes a plain pointer.
    CBLNODE* g1 = const_cast<CBLNODE*>(parsed.item("G1"));
    // Giving a node makes it the current one. The next line relies on this: G1 is the only member
    // of G and has no sibling to move to.
    EXPECT_EQ(CblGetNode(p, CBL_GET_GIVEN, 0, g1), g1);
    EXPECT_EQ(CblGetNode(p, CBL_GET_NEXT_SIBLING, 0, nullptr), nullptr);
    // A node that is not in the parser's list is refused, and the current node stays G1.
    CBLNODE stranger;
    EXPECT_EQ(CblGetNode(p, CBL_GET_GIVEN, 0, &stranger), nullptr);
    EXPECT_EQ(CblGetNode(p, CBL_GET_CURRENT, 0, nullptr), g1);
    EXPECT_EQ(CblGetNode(nullptr, CBL_GET_FIRST, 0, nullptr), nullptr);
}

// Identifiers start at 1 and rise by one along the list. The constant K takes part in the count,
// so S gets 4.
TEST(Nodes, HaveIdentifiersUniqueInListOrder) {
    const Parsed parsed = parse_text("01 R. 05 A PIC X. 78 K VALUE 1. 01 S PIC X.");
    int32_t expected = 1;
    for (const CBLNODE* n : parsed.nodes()) {
        EXPECT_EQ(n->id, expected++);
    }
}

// After DECIMAL-POINT IS COMMA a comma inside a number is its decimal point,
// in the source and in the copybooks it copies.
TEST(Parser, ReadsDecimalCommasAfterDecimalPointIsComma) {
    CopybookLibrary library;
    library.add("NUMBERS.cpy", "VALUE 7,25.");
    // The first VALUE stands before the clause, so there the comma still separates 1 from 5. After
    // it, 12,50 and ,5 are single numbers, but the comma in "1, 2" is followed by a space and
    // remains a separator.
    const TestSource source = TestSource::text(
        "VALUE 1,5. SPECIAL-NAMES. DECIMAL-POINT IS COMMA.\nVALUE 12,50 ,5 1, 2 3.\nCOPY NUMBERS.");
    std::unique_ptr<CBLPARSER, ParserDeleter> parser(CblCreateParser(source.stream.get()));
    // The options have to be in place before the first token is read, since they say how the text
    // is laid out and where COPY finds NUMBERS.
    CblSetParserOption(parser.get(), CBL_OPTION_FORMAT, CBL_FORMAT_FREE);
    CblSetParserOption(parser.get(), CBL_OPTION_COPYBOOK_PATHS, library.path().string().c_str());
    CblSetParserOption(parser.get(), CBL_OPTION_COPYBOOK_EXTENSIONS, "cpy");
    std::vector<std::string> numbers;
    // No CblParse here: the test pulls the tokens itself. The call in the loop header fetches the
    // first one, so that there is a token to look at before the end is tested.
    for (CblNextParserToken(parser.get()); TokenClass(parser.get()) != CBL_TOKEN_END;
         CblNextParserToken(parser.get())) {
        if (TokenClass(parser.get()) == CBL_TOKEN_NUMBER) {
            numbers.push_back(token(parser.get()).text);
        }
    }
    // The last number comes from the copybook, which shows that the comma rule carries over into
    // copied text.
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "5", "12,50", ",5", "1", "2", "3", "7,25"}));
}

TEST(Parser, PassesOverWholePrograms) {
    const Parsed parsed = parse_text(
        "IDENTIFICATION DIVISION. PROGRAM-ID. P. DATA DIVISION. WORKING-STORAGE SECTION.\n"
        "01 W PIC 9(3).\n"
        "PROCEDURE DIVISION. MAIN. MOVE 1 TO W. IF W = 1 DISPLAY 'ONE' END-IF. STOP RUN.");
    // W is the only node. The statements of the procedure division yield neither items nor
    // complaints about unknown clauses, although they hold names, numbers and periods.
    EXPECT_EQ(parsed.nodes().size(), 1u);
    EXPECT_TRUE(parsed.messages().empty()) << testing::PrintToString(parsed.messages());
}

// The directives stand between entries, some with a period and some without, and must neither
// close the record nor count as a clause. C therefore still belongs to R, at 2 after the one-byte
// A and B.
TEST(Parser, PassesOverListingDirectivesEvenInsideRecords) {
    const Parsed parsed = parse_text(
        "01 R.\n05 A PIC X.\nEJECT\n05 B PIC X.\nSKIP2.\nTITLE 'Totals'.\n05 C PIC X.\n"
        "SKIP1\n01 S PIC X.");
    EXPECT_EQ(parsed.item("C")->parent, parsed.item("R"));
    EXPECT_EQ(parsed.item("C")->offset, 2);
    EXPECT_EQ(parsed.item("S")->parent, nullptr);
    EXPECT_TRUE(parsed.messages().empty()) << testing::PrintToString(parsed.messages());
}

struct BadSourceCase {
    const char* name;
    const char* source;
    // The full text, with file name and line, compared as a whole. For a missing period the line
    // is that of the word that should have come after it, which is where the gap shows.
    const char* message;
    const char* survivor;  // an item read after the fault
    int32_t survivor_offset;
};

class BadSources : public testing::TestWithParam<BadSourceCase> {};

TEST_P(BadSources, GiveAMessageWithFileAndLineAndReadOn) {
    const BadSourceCase& c = GetParam();
    const Parsed parsed = parse_text(c.source);
    const std::vector<std::string> messages = parsed.messages();
    ASSERT_FALSE(messages.empty()) << describe_items(parsed.parser.get());
    // Only the first message is compared, so further ones caused by the same fault do not fail the
    // case.
    EXPECT_EQ(messages[0], c.message);
    const CBLNODE* survivor = parsed.item(c.survivor);
    ASSERT_NE(survivor, nullptr) << describe_items(parsed.parser.get());
    EXPECT_EQ(survivor->offset, c.survivor_offset);
}

// The offset of the survivor tells what became of the faulty entry. The entry with level 50 is
// dropped, so B follows A at 1. An item that redefines an unknown name gets storage of its own,
// which moves B to 2. OCCURS without a count leaves a single occurrence, and a repeat count of
// zero or an unknown one leaves no bytes, so B is at 0. Two billion times two billion bytes
// exceeds 32 bits, and the offset stops at 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Sources, BadSources,
    testing::Values(
        BadSourceCase{"UnterminatedLiteral", "01 R.\n05 A PIC X VALUE 'ABC.\n05 B PIC X.",
                      "source.cbl:2: unterminated literal", "B", 1},
        BadSourceCase{"MissingPeriod", "01 R.\n05 A PIC X(2)\n05 B PIC X.",
                      "source.cbl:3: period missing before level number 05", "B", 2},
        BadSourceCase{"MissingPeriodAfterLevel88",
                      "01 R.\n05 A PIC X.\n88 ON VALUE 'Y'\n05 B PIC X.",
                      "source.cbl:4: period missing before level number 05", "B", 1},
        BadSourceCase{"MissingPeriodAfterFd", "FD F\n01 R.\n05 B PIC X.",
                      "source.cbl:2: period missing before 01", "B", 0},
        BadSourceCase{"MissingPeriodAfterSelect", "SELECT F ASSIGN TO 'X'\nFD F.\n01 B PIC X.",
                      "source.cbl:2: period missing before FD", "B", 0},
        BadSourceCase{"MissingPeriodAfterHeader", "WORKING-STORAGE SECTION\n01 B PIC X.",
                      "source.cbl:2: period missing before level number 01", "B", 0},
        BadSourceCase{"UnknownClause", "01 R.\n05 A PIC X FROBNICATE 7.\n05 B PIC X.",
                      "source.cbl:2: unknown clause FROBNICATE ignored", "B", 1},
        BadSourceCase{"LevelNumberZero", "0 A.\n01 B PIC X.",
                      "source.cbl:1: invalid level number 0", "B", 0},
        BadSourceCase{"InvalidLevelNumber", "01 R.\n05 A PIC X.\n50 Z PIC X.\n05 B PIC X.",
                      "source.cbl:3: invalid level number 50", "B", 1},
        BadSourceCase{"UnknownRedefinedItem",
                      "01 R.\n05 A PIC X.\n05 C REDEFINES Q PIC X.\n05 B PIC X.",
                      "source.cbl:3: REDEFINES names an unknown item Q", "B", 2},
        BadSourceCase{"OccursWithoutCount", "01 R.\n05 A PIC X OCCURS MANY.\n05 B PIC X.",
                      "source.cbl:2: OCCURS without a number of occurrences", "B", 1},
        BadSourceCase{"PictureMissing", "01 R.\n05 A COMP-3.\n05 B PIC X.",
                      "source.cbl:2: PICTURE clause missing for A", "B", 1},
        BadSourceCase{
            "ElementaryItemWithMembers", "01 R.\n05 A PIC X.\n10 A1 PIC X.\n05 B PIC X.",
            "source.cbl:2: entries subordinate to the elementary item A do not belong to it", "B",
            1},
        BadSourceCase{"UnknownRenamedItem", "01 R.\n05 B PIC X.\n66 Z RENAMES Q.",
                      "source.cbl:3: RENAMES names an unknown item Q", "B", 0},
        BadSourceCase{"KeyNotFound", "SELECT F RECORD KEY NOPE.\nFD F.\n01 B PIC X.",
                      "source.cbl:1: record key NOPE of file F not found", "B", 0},
        BadSourceCase{"UnclosedPictureParenthesis", "01 R.\n05 A PIC 9(5.\n05 B PIC X.",
                      "source.cbl:2: PICTURE 9(5: a parenthesis is not closed", "B", 2},
        BadSourceCase{"ZeroRepeatCount", "01 R.\n05 A PIC X(0).\n05 B PIC X.",
                      "source.cbl:2: PICTURE X(0): the repeat count (0) is no positive number", "B",
                      0},
        BadSourceCase{"UnknownRepeatConstant", "01 R.\n05 A PIC X(LEN).\n05 B PIC X.",
                      "source.cbl:2: PICTURE X(LEN): the repeat count (LEN) is no positive number",
                      "B", 0},
        BadSourceCase{"ValueWithoutLiteral", "01 R.\n05 A PIC X VALUE.\n05 B PIC X.",
                      "source.cbl:2: VALUE without a literal", "B", 1},
        BadSourceCase{"HugeSizes", "01 R.\n05 A PIC X(2000000000) OCCURS 2000000000.\n05 B PIC X.",
                      "source.cbl:2: record larger than 2147483647 bytes; sizes cut", "B",
                      2147483647}),
    [](const testing::TestParamInfo<BadSourceCase>& param_info) {
        return std::string(param_info.param.name);
    });

TEST(Parser, RegistersItsMessagesInTheMessageQueue) {
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    ASSERT_NE(queue, nullptr);
    const TestSource source = TestSource::text("01 R.\n05 A PIC X(2)\n05 B PIC X FROBNICATE.");
    CBLPARSER* parser = CblCreateParser(source.stream.get(), "queued.cbl");
    CblSetParserOption(parser, CBL_OPTION_FORMAT, CBL_FORMAT_FREE);
    // The queue must be attached before CblParse for the messages of that parse to reach it.
    CblSetParserMsgQueue(parser, queue);
    CblParse(parser);
    // Asking for the code takes no message off the queue: both can still be read below.
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_SUCCESS_WITH_INFO);
    const char* expected[] = {"queued.cbl:3: period missing before level number 05",
                              "queued.cbl:3: unknown clause FROBNICATE ignored"};
    for (const char* text : expected) {
        DBCRETURN code = 0;
        // Five characters of SQLSTATE and the terminating zero; 01000 is the general warning.
        KSTCHAR_T state[6] = {};
        KSTCHAR_T buffer[600] = {};
        ASSERT_EQ(DBCQueryMsgS(queue, &code, state, nullptr, buffer, sizeof buffer, nullptr), 0);
        EXPECT_EQ(code, DBC_SUCCESS_WITH_INFO);
        EXPECT_STREQ(state, "01000");
        EXPECT_STREQ(buffer, text);
    }
    // Proves that the parse left exactly these two messages.
    EXPECT_EQ(DBCQueryMsgS(queue, nullptr, nullptr, nullptr, nullptr, 0, nullptr), DBC_NO_DATA);
    // The parser was given the queue, so it goes first and never outlives it.
    CblDestroyParser(parser);
    DBCDestroyMsgQueueS(queue);
}

// A null parser or stream is ignored: calls that return something give null or an empty list, and
// the others do nothing. The calls without a check pass simply by coming back.
TEST(Parser, IgnoresNullArguments) {
    EXPECT_EQ(CblCreateParser(nullptr), nullptr);
    CblSetParserOption(nullptr, CBL_OPTION_FORMAT, CBL_FORMAT_FREE);
    CblSetParserOption(nullptr, CBL_OPTION_COPYBOOK_PATHS, "x");
    CblParse(nullptr);
    CblDestroyParser(nullptr);
    CblSetParserMsgQueue(nullptr, nullptr);
    EXPECT_TRUE(CblGetParserMessages(nullptr).empty());
}

}  // namespace
}  // namespace ks::cobol::test
