// COPY statements: copybook lookup along paths and extensions, nesting,
// REPLACING, and copybooks that are missing or copy themselves.
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>

#include "tests/cobol/support.h"

namespace ks::cobol::test {
namespace {

namespace fs = std::filesystem;

std::string found_path(const Parsed& parsed, const char* name, bool literal) {
    char output[1024];
    CblFindCopybook(parsed.parser.get(), name, literal ? 1 : 0, output, sizeof output);
    return output;
}

bool same_file(const std::string& a, const std::string& b) {
    std::error_code ec;
    // Compares the files and not the spelling of the paths. With the error_code overload a missing
    // file, such as the empty path of a failed lookup, gives false instead of an exception.
    return fs::equivalent(a, b, ec);
}

TEST(CopybookLookup, TriesThePathsInOrder) {
    TempDir dir;
    // CUSTREC lies in both directories with different records, so the record that turns up tells
    // which copy was taken; ONLYD makes the search go on to the second path.
    const std::string first = dir.write("c/CUSTREC", "01 FIRST-REC PIC X.");
    dir.write("d/CUSTREC", "01 SECOND-REC PIC X.");
    dir.write("d/ONLYD", "01 ONLY-D PIC X.");
    ParseOptions options;
    options.copybook_paths = (dir.path() / "c").string() + ";" + (dir.path() / "d").string();
    const Parsed parsed = parse_text("COPY CUSTREC. COPY ONLYD.", options);
    EXPECT_NE(parsed.item("FIRST-REC"), nullptr);
    EXPECT_EQ(parsed.item("SECOND-REC"), nullptr);
    EXPECT_NE(parsed.item("ONLY-D"), nullptr);
    EXPECT_TRUE(same_file(found_path(parsed, "CUSTREC", false), first));
    EXPECT_TRUE(same_file(found_path(parsed, "ONLYD", false), (dir.path() / "d/ONLYD").string()));
    EXPECT_EQ(found_path(parsed, "NOWHERE", false), "");
}

TEST(CopybookLookup, PathsMayBeQuotedAndBlank) {
    TempDir dir;
    dir.write("c d/CUSTREC", "01 QUOTED-REC PIC X.");
    ParseOptions options;
    // The blank entries, before the first semicolon and after the last, must be passed over, and
    // the quotes are not part of the path.
    options.copybook_paths = " ; \"" + (dir.path() / "c d").string() + "\" ;";
    EXPECT_NE(parse_text("COPY CUSTREC.", options).item("QUOTED-REC"), nullptr);
}

struct ExtensionCase {
    const char* file;
    const char* statement;
    const char* extensions;
    bool found;
};

// googletest finds this by its name and argument types and prints it for a failing case in place
// of the raw bytes of the struct.
void PrintTo(const ExtensionCase& c, std::ostream* os) {
    *os << c.statement << " / " << c.file;
}

class CopybookExtensions : public testing::TestWithParam<ExtensionCase> {};

TEST_P(CopybookExtensions, ExtendTheSearch) {
    const ExtensionCase& c = GetParam();
    TempDir dir;
    dir.write(std::string("lib/") + c.file, "01 COPIED-REC PIC X.");
    ParseOptions options;
    options.copybook_paths = (dir.path() / "lib").string();
    options.copybook_extensions = c.extensions;
    const Parsed parsed = parse_text(c.statement, options);
    EXPECT_EQ(parsed.item("COPIED-REC") != nullptr, c.found);
    // A copybook that is found leaves no message; one that is not must leave at least one.
    EXPECT_EQ(parsed.messages().empty(), c.found) << testing::PrintToString(parsed.messages());
}

// The extension list may be split by semicolons or commas, with or without dots and blanks, and
// the case of the name does not matter. The last two cases bound the search: without extensions
// CUSTREC does not match CUSTREC.cpy, and the literal 'CUSTREC.cpy' gets no second extension, so
// CUSTREC.cpy.cpy stays unfound.
INSTANTIATE_TEST_SUITE_P(
    Names, CopybookExtensions,
    testing::Values(ExtensionCase{"CUSTREC.cpy", "COPY CUSTREC.", "cpy", true},
                    ExtensionCase{"CUSTREC.CBL", "COPY CUSTREC.", "cpy;.CBL", true},
                    ExtensionCase{"CUSTREC.cbl", "COPY CUSTREC.", "cpy, cbl", true},
                    ExtensionCase{"custrec.cpy", "COPY CUSTREC.", "cpy", true},
                    ExtensionCase{"custrec.cpy", "COPY 'CustRec.cpy'.", "", true},
                    ExtensionCase{"CUSTREC.cpy", "COPY CUSTREC.", "", false},
                    ExtensionCase{"CUSTREC.cpy.cpy", "COPY 'CUSTREC.cpy'.", "cpy", false}));

TEST(CopybookLookup, WithoutPathsFindsCopybooksBesideTheSource) {
    TempDir dir;
    dir.write("src/CUSTREC.cpy", "01 BESIDE-REC PIC X.");
    // The source must be a real file here, since its directory is the one to search.
    const std::string source = dir.write("src/main.cbl", "COPY CUSTREC.");
    ParseOptions options;
    options.copybook_extensions = "cpy";
    EXPECT_NE(parse_file(source, options).item("BESIDE-REC"), nullptr);
}

TEST(CopybookLookup, AbsoluteLiteralNamesAreUsedAsTheyStand) {
    TempDir dir;
    const std::string path = dir.write("abs/REC.cpy", "01 ABSOLUTE-REC PIC X.");
    ParseOptions options;
    // This directory is not created, so the copybook can be reached by its absolute name alone.
    options.copybook_paths = (dir.path() / "elsewhere").string();
    EXPECT_NE(parse_text("COPY '" + path + "'.", options).item("ABSOLUTE-REC"), nullptr);
}

TEST(CopybookLookup, CutPathsAreNotFound) {
    TempDir dir;
    dir.write("lib/CUSTREC", "01 A PIC X.");
    ParseOptions options;
    options.copybook_paths = (dir.path() / "lib").string();
    const Parsed parsed = parse_text("", options);
    // Eight bytes would hold CUSTREC and its end mark but not the directory before it. The lookup
    // must then give an empty text, not the start of a path.
    char output[8];
    CblFindCopybook(parsed.parser.get(), "CUSTREC", 0, output, sizeof output);
    EXPECT_STREQ(output, "");
}

TEST(CopyStatement, CopybooksNestAndEndMidEntry) {
    CopybookLibrary library;
    // OUTER ends without a period, so the VALUE clause after the COPY statement completes the
    // entry of OUTER-B.
    library.add("OUTER.cpy", "05 OUTER-A PIC X.\n COPY INNER.\n 05 OUTER-B PIC X(3)");
    library.add("INNER.cpy", "05 INNER-A PIC 9(4) COMP.");
    const Parsed parsed = library.parse("01 R. COPY OUTER. VALUE 'ABC'. 05 AFTER PIC X.");
    EXPECT_TRUE(parsed.messages().empty()) << testing::PrintToString(parsed.messages());
    ASSERT_NE(parsed.item("AFTER"), nullptr);
    // OUTER-A takes byte 0, INNER-A two bytes from 1 (four digits COMP), OUTER-B three from 3 and
    // AFTER one at 6, which makes 7 in all.
    EXPECT_EQ(parsed.item("INNER-A")->offset, 1);
    EXPECT_EQ(parsed.item("OUTER-B")->offset, 3);
    EXPECT_EQ(parsed.item("OUTER-B")->size_one, 3);
    EXPECT_EQ(parsed.item("AFTER")->offset, 6);
    EXPECT_EQ(parsed.item("R")->size_one, 7);
}

TEST(CopyStatement, CopybooksInheritTheSourceFormat) {
    CopybookLibrary library;
    // The line numbers and the asterisk in column 7 have their meaning in a fixed format, so the
    // copybook gives FIXED-A without COMMENTED when it is read like its source.
    library.add("FIXEDREC.cpy",
                "000100 05 FIXED-A PIC X.                                          JUNKJUNK\n"
                "000200*05 COMMENTED PIC X.\n");
    const Parsed parsed = library.parse(fixed80({"01 R.", "COPY FIXEDREC."}), CBL_FORMAT_FIXED80);
    EXPECT_NE(parsed.item("FIXED-A"), nullptr);
    EXPECT_EQ(parsed.item("COMMENTED"), nullptr);
    EXPECT_EQ(parsed.item("R")->size_one, 1);
}

struct BadCopyCase {
    const char* name;
    const char* source;
    const char* message;
};

class BadCopyStatements : public testing::TestWithParam<BadCopyCase> {};

TEST_P(BadCopyStatements, AreIgnoredWithAMessage) {
    CopybookLibrary library;
    library.add("SELF.cpy", "05 SELF-A PIC X.\nCOPY SELF.\n05 SELF-B PIC X.");
    library.add("PING.cpy", "05 PING-A PIC X.\nCOPY PONG.");
    library.add("PONG.cpy", "05 PONG-A PIC X.\nCOPY PING.");
    const Parsed parsed = library.parse(std::string("01 R.\n05 BEFORE PIC X.\n") +
                                        GetParam().source + "\n05 AFTER PIC X.\n");
    ASSERT_NE(parsed.item("AFTER"), nullptr);
    const std::vector<std::string> messages = parsed.messages();
    ASSERT_FALSE(messages.empty());
    // Looks for a part of the text, so a directory ahead of the file name does no harm. The first
    // message alone is compared; others may follow.
    EXPECT_NE(messages[0].find(GetParam().message), std::string::npos) << messages[0];
}

// PING copies PONG, which copies PING while it is still being read, so the message names PONG.cpy,
// where the repeated COPY stands, and not the source.
INSTANTIATE_TEST_SUITE_P(
    Statements, BadCopyStatements,
    testing::Values(
        BadCopyCase{"Missing", "COPY MISSING.", "source.cbl:3: copybook MISSING not found"},
        BadCopyCase{"MissingLiteral", "COPY 'missing.cpy'.",
                    "source.cbl:3: copybook missing.cpy not found"},
        BadCopyCase{"CopiesItself", "COPY SELF.", "SELF.cpy:2: copybook SELF copies itself"},
        BadCopyCase{"CopiesThroughAnother", "COPY PING.",
                    "PONG.cpy:2: copybook PING copies itself"},
        BadCopyCase{"WithoutAName", "COPY .",
                    "source.cbl:3: COPY statement without a copybook name"},
        BadCopyCase{"ReplacingWithoutBy", "COPY PONG REPLACING ==A== .",
                    "source.cbl:3: COPY REPLACING phrase without BY"},
        BadCopyCase{"ReplaceWithoutPseudoText", "REPLACE A BY B.",
                    "source.cbl:3: REPLACE statement without pseudo-text; ignored"},
        BadCopyCase{"ReplaceWithoutBy", "REPLACE ==A== ==B==.",
                    "source.cbl:3: REPLACE phrase without BY"}),
    [](const testing::TestParamInfo<BadCopyCase>& param_info) {
        // googletest takes letters, digits and underscores in these names and wants them unique,
        // so the `name` fields must keep to that.
        return std::string(param_info.param.name);
    });

// REPLACE applies to the source after it and to what it copies, up to the
// next REPLACE statement.
TEST(ReplaceStatement, ChangesTheTextUpToTheNextReplace) {
    CopybookLibrary library;
    library.add("PART.cpy", "05 :P:-COPIED PIC X(:N:).");
    // The second TAIL becomes MID, while the first and the last, outside the reach of the REPLACE
    // statements, keep their name. ALSO adds a pair to the earlier ones, so IN-B has both a
    // replaced name and 5 bytes; LAST OFF takes back that addition alone, so IN-C has 3 bytes
    // again; OFF ends the rest.
    const Parsed parsed = library.parse(
        "01 R. 05 TAIL PIC X.\nREPLACE ==:P:== BY ==IN== ==(:N:)== BY ==(3)== ==TAIL== BY "
        "==MID==.\n"
        "05 :P:-A PIC X(:N:).\nCOPY PART.\nREPLACE ALSO ==X(3)== BY ==X(5)==.\n"
        "05 :P:-B PIC X(3).\nREPLACE LAST OFF. 05 :P:-C PIC X(3). 05 TAIL PIC X.\nREPLACE OFF.\n"
        "05 TAIL PIC X.");
    EXPECT_TRUE(parsed.messages().empty()) << testing::PrintToString(parsed.messages());
    EXPECT_EQ(parsed.item("IN-A")->size_one, 3);
    EXPECT_EQ(parsed.item("IN-COPIED")->size_one, 3);
    EXPECT_EQ(parsed.item("IN-B")->size_one, 5);
    EXPECT_EQ(parsed.item("IN-C")->size_one, 3);
    EXPECT_NE(parsed.item("MID"), nullptr);
    // R, two items named TAIL, IN-A, IN-COPIED, IN-B, IN-C and MID make 8.
    EXPECT_EQ(parsed.nodes(CBL_NODE_DATA_ITEM).size(), 8u);
    EXPECT_EQ(parsed.item("R")->size_one, 1 + 3 + 3 + 5 + 3 + 1 + 1);
}

TEST(CopyStatement, WithUnterminatedPseudoTextEndsTheInput) {
    const Parsed parsed =
        parse_text("01 R. 05 A PIC X. COPY BOOK REPLACING ==A BY B.\n05 C PIC X.");
    // The pseudo-text opened before A has no closing mark, so it swallows BY and what follows, C
    // included; R keeps the one byte of A.
    ASSERT_FALSE(parsed.messages().empty());
    EXPECT_EQ(parsed.messages()[0], "source.cbl:1: COPY REPLACING phrase without BY");
    EXPECT_EQ(parsed.item("R")->size_one, 1);
}

TEST(CopyStatement, ThatCopiesItselfStillYieldsTheTextOnce) {
    CopybookLibrary library;
    library.add("SELF.cpy", "05 SELF-A PIC X.\nCOPY SELF.\n05 SELF-B PIC X.");
    const Parsed parsed = library.parse("01 R. COPY SELF.");
    // R, SELF-A and SELF-B: the inner COPY is dropped, but the text after it in the copybook is
    // still read.
    EXPECT_EQ(parsed.nodes(CBL_NODE_DATA_ITEM).size(), 3u);
    EXPECT_EQ(parsed.item("R")->size_one, 2);
}

struct ReplacingCase {
    const char* name;
    const char* copybook;
    const char* replacing;
    const char* expected;  // describe_items of the result
};

class CopyReplacing : public testing::TestWithParam<ReplacingCase> {};

TEST_P(CopyReplacing, ReplacesTextWords) {
    const ReplacingCase& c = GetParam();
    CopybookLibrary library;
    library.add("BOOK.cpy", c.copybook);
    const Parsed parsed = library.parse(std::string("COPY BOOK ") + c.replacing + ".");
    EXPECT_TRUE(parsed.messages().empty()) << testing::PrintToString(parsed.messages());
    // Data items add their name and size, constants their name and value, each with a blank behind
    // it, so the expected texts end in a blank.
    std::string items;
    for (const CBLNODE* n : parsed.nodes()) {
        if (n->kind == CBL_NODE_DATA_ITEM) {
            items += n->name + ":" + std::to_string(n->size_one) + " ";
        } else if (n->kind == CBL_NODE_CONSTANT) {
            items += n->name + "=" +
                     (n->value_type == CBL_VALUE_STRING ? n->string : std::to_string(n->number)) +
                     " ";
        }
    }
    EXPECT_EQ(items, c.expected);
}

// Some cases fix what must not change: LEADING leaves APFX and TRAILING leaves IN-A, as the part
// stands at the wrong end, and "A OF B" does not match A on its own. Replaced text is not scanned
// again: A becomes B and stays B, though another pair turns B into C.
INSTANTIATE_TEST_SUITE_P(
    Phrases, CopyReplacing,
    testing::Values(
        ReplacingCase{"ColonTags", "01 :P:-REC. 05 :P:-ID PIC X(4).",
                      "REPLACING ==:P:== BY ==CUST==", "CUST-REC:4 CUST-ID:4 "},
        ReplacingCase{"ParenthesisTags", "01 (P)-REC. 05 (P)-ID PIC X(4).",
                      "REPLACING ==(P)== BY ==ORD==", "ORD-REC:4 ORD-ID:4 "},
        ReplacingCase{"InsideAPicture", "01 A PIC X(4).", "REPLACING ==X(4)== BY ==X(9)==", "A:9 "},
        ReplacingCase{"SeveralWordsAndAPeriod", "01 A PIC X(4). 01 B PIC X(4).",
                      "REPLACING ==B PIC X(4).== BY ==B PIC 9(2) COMP.==", "A:4 B:1 "},
        ReplacingCase{"WordsAndLiterals", "01 OLD-NAME PIC X(2). 78 K VALUE 'ABC'.",
                      "REPLACING OLD-NAME BY NEW-NAME 'ABC' BY 'XY''Z'", "NEW-NAME:2 K=XY'Z "},
        ReplacingCase{"WithoutRegardToCase", "01 Pfx-Id PIC X.",
                      "REPLACING ==PFX-ID== BY ==KEY-ID==", "KEY-ID:1 "},
        ReplacingCase{"LeadingPart", "01 PFX-A PIC X. 01 PFX PIC X. 01 APFX PIC X.",
                      "REPLACING LEADING ==PFX== BY ==NEW==", "NEW-A:1 NEW:1 APFX:1 "},
        ReplacingCase{"TrailingPart", "01 A-IN PIC X. 01 IN-A PIC X.",
                      "REPLACING TRAILING ==-IN== BY ==-OUT==", "A-OUT:1 IN-A:1 "},
        ReplacingCase{"ByNothing", "01 A PIC X(4) VALUE SPACES. 01 B PIC X.",
                      "REPLACING ==VALUE SPACES== BY ====", "A:4 B:1 "},
        ReplacingCase{"ReplacedTextIsNotReplacedAgain", "01 A PIC X. 01 B PIC XX.",
                      "REPLACING ==A== BY ==B== ==B== BY ==C==", "B:1 C:2 "},
        ReplacingCase{"QualifiedOperand", "01 A PIC X.", "REPLACING A OF B BY C", "A:1 "},
        ReplacingCase{"ContinuedLiteralInTheCopybook", "78 K VALUE 'AB'. 01 A PIC X.",
                      "REPLACING ==A== BY ==Z==", "K=AB Z:1 "}),
    [](const testing::TestParamInfo<ReplacingCase>& param_info) {
        return std::string(param_info.param.name);
    });

TEST(CopyReplacing, OneCopybookTwiceGivesTwoRecords) {
    CopybookLibrary library;
    library.add("ADDR.cpy", fixed80({"01 :T:-ADDR.", "    05 :T:-CITY PIC X(20).",
                                     "    05 :T:-ZIP PIC 9(5) COMP-3."}));
    const Parsed parsed =
        library.parse(fixed80({"COPY ADDR REPLACING ==:T:== BY ==HOME==.", "COPY ADDR",
                               "    REPLACING ==:T:==", "    BY ==WORK==."}),
                      CBL_FORMAT_FIXED80);
    EXPECT_TRUE(parsed.messages().empty()) << testing::PrintToString(parsed.messages());
    ASSERT_NE(parsed.item("HOME-ZIP"), nullptr);
    ASSERT_NE(parsed.item("WORK-ZIP"), nullptr);
    // Offsets count from the item's own record, so WORK-ZIP lies at 20 although HOME-ADDR comes
    // first. Five digits COMP-3 and the sign take 3 bytes, which gives 23.
    EXPECT_EQ(parsed.item("WORK-ZIP")->offset, 20);
    EXPECT_EQ(parsed.item("WORK-ADDR")->size_one, 23);
}

TEST(CopyReplacing, MessagesKeepTheCopybooksLines) {
    CopybookLibrary library;
    library.add("BOOK.cpy", "01 R.\n05 A PIC X.\n05 B PIC X FROBNICATE.\n");
    const Parsed parsed = library.parse("COPY BOOK REPLACING ==A== BY ==C==.");
    ASSERT_EQ(parsed.messages().size(), 1u);
    EXPECT_NE(parsed.messages()[0].find("BOOK.cpy:3: unknown clause FROBNICATE"), std::string::npos)
        << parsed.messages()[0];
}

}  // namespace
}  // namespace ks::cobol::test
