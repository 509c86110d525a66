/*
 * Checks how ini files are read: single entries, listings of sections and keys, and the raw lines
 * of a section. Each test writes its files into a scratch directory, which the fixture makes the
 * Windows directory through an environment variable, and mostly reads them back by bare name. Two
 * helpers wrap the same library call, which gives one value for a named entry and a NUL-separated
 * list when the section or entry is null or blank. Several tests share one sample file, so a
 * changed line in it can alter the expectations of all of them.
 */
#include "lib/dbc/config/profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/files/tempfile.h"
#include "tests/support/scratch_files.h"

namespace {

using ks::test::WriteFileBytes;

// A profile in a private Windows directory.
class ProfileTest : public ::testing::Test {
  protected:
    // A failed assertion in SetUp keeps the test body from running, so no test works with an empty
    // directory path.
    void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }

    // A failed assertion leaves only this helper. The failure is recorded, but the calling test
    // goes on.
    void Write(const std::string& name, const std::string& content) {
        ASSERT_TRUE(WriteFileBytes(dir_.File(name), content));
    }

    // The lines joined with `line_end`.
    static std::string Lines(const std::vector<std::string>& lines,
                             const std::string& line_end = "\n") {
        std::string text;
        for (const std::string& line : lines) {
            text += line + line_end;
        }
        return text;
    }

    // The returned count and the text are kept apart, so that tests can check one against the
    // other.
    struct Read {
        DBCLEN result;
        std::string text;
    };
    static Read Get(const char* section, const char* entry, const char* fallback,
                    const char* file = "test.ini", DBCLEN capacity = 256) {
        // The buffer is filled with X, so the NUL that ends the text must come from the call and
        // not from a zeroed buffer.
        std::vector<KSTCHAR_T> buffer(capacity > 0 ? capacity : 1, 'X');
        DBCLEN result =
            DBCGetProfileStringS(section, entry, fallback, buffer.data(), capacity, file);
        return {result, std::string(buffer.data())};
    }

    // The first `result` + 1 characters of a listing (the last NUL included).
    static std::string List(const char* section, const char* file, DBCLEN capacity = 256,
                            DBCLEN* result = nullptr) {
        // The two spare characters lie beyond the capacity that the call is told. A count that is
        // slightly too large therefore shows up as X in the result.
        std::vector<KSTCHAR_T> buffer(capacity + 2, 'X');
        DBCLEN count =
            DBCGetProfileStringS(section, nullptr, "default", buffer.data(), capacity, file);
        if (result != nullptr) {
            *result = count;
        }
        // The length is given explicitly because a list has NULs inside it, at which a plain C
        // string would end.
        return std::string(buffer.data(), static_cast<size_t>(count) + 1);
    }

    // The order of these members matters: the environment variable is initialised from the
    // directory's path and is destroyed before the directory is.
    ks::os::ScopedTempDirectory dir_;
    ks::os::ScopedEnv windir_{"KESTRUM_WINDIR", dir_.path()};
};

// The order of the lines is part of the test. A second [Main] repeats Plain and alone holds
// OnlyInSecond, so a lookup that went on past the first section of that name would be noticed. The
// listings expect the names in file order.
const std::vector<std::string> kLookupFile = {
    "; a comment before any section",
    "[Main]",
    "Plain=value",
    "  Indented   =   spaced value   ",
    "Quoted=\"a \"\"b\"\" c\"  ; comment after the quote",
    "Single='it''s'",
    "Mixed=\"it's\"",
    "Commented=before   ; after",
    "Empty=",
    "NoEquals",
    "Semi;colon=hidden",
    "Unterminated=\"abc   ",
    "TrailingTabs=x\t\t",
    "Connect=Protocol=TCP;Host=h",
    "QuotedConnect=\"Protocol=TCP;Host=h\"",
    "QuotedPadding=\"  padded  \"",
    "   ;Comment=hidden",
    "=orphan",
    "CaseKey=from Main",
    "[ Spaced ]",
    "Key=spaced section",
    "[main]",
    "CaseKey=from main",
    "[Main]",
    "Plain=second Main section",
    "OnlyInSecond=x",
};

// An entry is split at its first equals sign, and an unquoted semicolon ends the value:
// `Connect=Protocol=TCP;Host=h` gives `Protocol=TCP`, while the quoted form keeps the host.
// Doubled quotes inside quotes give one. Blanks at the end are dropped even within quotes, those
// at the start of a quoted value stay. Section and entry names match by exact case, and blanks
// inside the brackets belong to the name.
TEST_F(ProfileTest, LookupRules) {
    struct Case {
        const char* section;
        const char* entry;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"Main", "Plain", "value"},
        {"Main", "Indented", "spaced value"},
        {"Main", "Quoted", "a \"b\" c"},
        {"Main", "Single", "it's"},
        {"Main", "Mixed", "it's"},
        {"Main", "Commented", "before"},
        {"Main", "Empty", ""},
        {"Main", "NoEquals", ""},
        {"Main", "Semi", "default"},
        {"Main", "Unterminated", "abc"},
        {"Main", "TrailingTabs", "x"},
        {"Main", "Connect", "Protocol=TCP"},
        {"Main", "QuotedConnect", "Protocol=TCP;Host=h"},
        {"Main", "QuotedPadding", "  padded"},
        {"Main", ";Comment", "default"},
        {"Main", "plain", "default"},
        {"Main", "CaseKey", "from Main"},
        {"main", "CaseKey", "from main"},
        {"MAIN", "CaseKey", "default"},
        {" Spaced ", "Key", "spaced section"},
        {"Spaced", "Key", "default"},
        {"Main", "OnlyInSecond", "default"},
        {"Missing", "Plain", "default"},
    };
    // Both line ends must give the same values. With CRLF, `Empty=` has to stay empty and not
    // become a lone carriage return.
    for (const char* line_end : {"\n", "\r\n"}) {
        Write("test.ini", Lines(kLookupFile, line_end));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.section) + "/" + c.entry +
                         (line_end[0] == '\r' ? " CRLF" : ""));
            Read read = Get(c.section, c.entry, "default");
            EXPECT_EQ(read.text, c.expected);
            // The result counts the characters of the value without the closing NUL.
            EXPECT_EQ(read.result, static_cast<DBCLEN>(read.text.size()));
        }
    }
}

TEST_F(ProfileTest, DefaultLosesTrailingBlanksAndCountsWithoutThem) {
    Write("test.ini", Lines(kLookupFile));
    // A missing file behaves like a missing entry. The default of ten characters comes back as
    // eight, its two blanks dropped, and a null default gives an empty text.
    for (const char* file : {"test.ini", "missing.ini"}) {
        SCOPED_TRACE(file);
        Read read = Get("Main", "Nothing", "fallback  ", file);
        EXPECT_EQ(read.text, "fallback");
        EXPECT_EQ(read.result, 8);
        EXPECT_EQ(Get("Main", "Nothing", nullptr, file).text, "");
    }
    EXPECT_EQ(Get("Main", "Plain", "fallback", "missing.ini").text, "fallback");
}

// The capacity includes the closing NUL, so 4 leaves room for `spa` and 1 for nothing but the NUL.
// The default is cut in the same way as a value from the file.
TEST_F(ProfileTest, ResultsAreCutToTheBuffer) {
    Write("test.ini", Lines(kLookupFile));
    struct Case {
        const char* entry;
        DBCLEN capacity;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"Indented", 4, "spa"},
        // The cut leaves a blank at the end, which is dropped as well.
        {"Indented", 8, "spaced"},
        {"Quoted", 5, "a \"b"},
        {"Plain", 1, ""},
        {"Nothing", 4, "def"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " in " + std::to_string(c.capacity));
        Read read = Get("Main", c.entry, "default", "test.ini", c.capacity);
        EXPECT_EQ(read.text, c.expected);
        EXPECT_EQ(read.result, static_cast<DBCLEN>(read.text.size()));
    }
    // With capacity 0 not even a NUL may be written, so the old content must survive. A null
    // buffer gives 0 whatever capacity is claimed.
    KSTCHAR_T untouched[4] = "abc";
    EXPECT_EQ(DBCGetProfileStringS("Main", "Plain", "", untouched, 0, "test.ini"), 0);
    EXPECT_STREQ(untouched, "abc");
    EXPECT_EQ(DBCGetProfileStringS("Main", "Plain", "", nullptr, 10, "test.ini"), 0);
}

TEST_F(ProfileTest, ListsSectionNamesAndKeys) {
    Write("test.ini", Lines(kLookupFile, "\r\n"));
    using namespace std::string_literals;
    DBCLEN count = 0;
    std::string sections = List(nullptr, "test.ini", 256, &count);
    // The `s` suffix is needed to keep the NULs inside the literal. Sections are listed as they
    // occur, so Main appears twice and the blanks of ` Spaced ` remain.
    EXPECT_EQ(sections, "Main\0 Spaced \0main\0Main\0\0"s);
    // The count includes the NUL after the last name but not the one that ends the list.
    EXPECT_EQ(count, static_cast<DBCLEN>(sections.size()) - 1);
    EXPECT_EQ(List("   ", "test.ini"), sections) << "a blank section lists the sections";

    // Only the first [Main] is listed, so OnlyInSecond is absent, and so are the comment line and
    // the line without a name. Semi is listed, although looking it up gives the default.
    std::string keys = List("Main", "test.ini", 256, &count);
    EXPECT_EQ(keys,
              "Plain\0Indented\0Quoted\0Single\0Mixed\0Commented\0Empty\0NoEquals\0Semi\0"
              "Unterminated\0TrailingTabs\0Connect\0QuotedConnect\0QuotedPadding\0CaseKey\0\0"s);
    EXPECT_EQ(count, static_cast<DBCLEN>(keys.size()) - 1);
    std::vector<KSTCHAR_T> buffer(256, 'X');
    EXPECT_EQ(DBCGetProfileStringS("Main", "  ", "", buffer.data(), 256, "test.ini"), count)
        << "a blank entry lists the keys";

    // The helper passes a default, yet a listing of a missing section stays empty and does not
    // return it. The count is 0, but two NULs are written when there is room.
    EXPECT_EQ(List("Missing", "test.ini"), "\0"s);
    std::vector<KSTCHAR_T> empty(4, 'X');
    EXPECT_EQ(DBCGetProfileStringS("Missing", nullptr, "", empty.data(), 4, "test.ini"), 0);
    EXPECT_EQ(std::string(empty.data(), 2), "\0\0"s);
}

// The whole list takes 10 characters. With 9 the last name loses one letter, and with 6 there is
// no room for any of CCC, so it is left out. With 2 not even `A` and its two NULs fit, and the
// list is empty.
TEST_F(ProfileTest, ListingsAreCutInsideTheBuffer) {
    using namespace std::string_literals;
    Write("list.ini", "[A]\n[BB]\n[CCC]\n");
    struct Case {
        DBCLEN capacity;
        std::string expected;  // up to and with the NUL that ends the list
    };
    const std::vector<Case> cases = {
        {10, "A\0BB\0CCC\0\0"s},
        {9, "A\0BB\0CC\0\0"s},
        {6, "A\0BB\0\0"s},
        {5, "A\0B\0\0"s},
        {3, "A\0\0"s},
        {2, "\0"s},
        {1, "\0"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        DBCLEN count = 0;
        std::string list = List(nullptr, "list.ini", c.capacity, &count);
        EXPECT_EQ(list, c.expected);
        EXPECT_LT(count, c.capacity) << "the last NUL lies inside the buffer";
    }
}

// A line longer than any reading buffer stays one line: its tail never turns
// into entries or section headers of its own.
TEST_F(ProfileTest, LinesOfAnyLengthStayWhole) {
    // The filler repeats a piece that looks like a section header and an entry, so that a line
    // split in the middle would produce names which the listings below do not expect.
    std::string tricky;
    while (tricky.size() < 20000) {
        tricky += "[Bogus]=v;";
    }
    // The value must be quoted, or its first semicolon would end it. Without the quotes it is 6020
    // characters long, which fits the buffer of 10000.
    std::string connect = "\"Protocol=TCP;Host=h;" + std::string(6000, 'p') + "\"";
    Write("long.ini", Lines({"[Server]", "Connect=" + connect, "Tricky=x" + tricky, "After=yes",
                             "[Next]", "Key=1"}));
    using namespace std::string_literals;
    EXPECT_EQ(List(nullptr, "long.ini"), "Server\0Next\0\0"s);
    EXPECT_EQ(List("Server", "long.ini"), "Connect\0Tricky\0After\0\0"s);
    std::vector<KSTCHAR_T> buffer(10000);
    DBCLEN length = DBCGetProfileStringS("Server", "Connect", "", buffer.data(), 10000, "long.ini");
    // `substr` takes off the two quotes, which are not part of the value.
    EXPECT_EQ(std::string(buffer.data()), connect.substr(1, connect.size() - 2));
    EXPECT_EQ(length, static_cast<DBCLEN>(connect.size()) - 2);
    // The entry and the section behind the long lines must still be found.
    EXPECT_EQ(Get("Server", "After", "", "long.ini").text, "yes");
    EXPECT_EQ(Get("Next", "Key", "", "long.ini").text, "1");
}

TEST_F(ProfileTest, BareNamesLieInTheWindowsDirectoryAndPathsAreTakenAsGiven) {
    // Both directories hold a file of the same name with different values, so the value read tells
    // which file was opened.
    ks::os::ScopedTempDirectory elsewhere;
    ASSERT_TRUE(WriteFileBytes(elsewhere.File("other.ini"), "[S]\nK=elsewhere\n"));
    Write("other.ini", "[S]\nK=windows directory\n");
    EXPECT_EQ(Get("S", "K", "", "other.ini").text, "windows directory");
    EXPECT_EQ(Get("S", "K", "", elsewhere.File("other.ini").c_str()).text, "elsewhere");
    // A slash makes a path on every platform.
    std::string slashed = elsewhere.path() + "/other.ini";
    EXPECT_EQ(Get("S", "K", "", slashed.c_str()).text, "elsewhere");
    // The variable is changed after earlier lookups, so this fails if the directory is remembered
    // from the first call.
    ks::os::ScopedEnv moved("KESTRUM_WINDIR", elsewhere.path());
    EXPECT_EQ(Get("S", "K", "", "other.ini").text, "elsewhere");
}

TEST_F(ProfileTest, ChangesCountFromTheNextCall) {
    Write("test.ini", "[S]\nK=first\n");
    EXPECT_EQ(Get("S", "K", "").text, "first");
    // Nothing is called between the two writes to drop stored content, so the second lookup has to
    // notice the change by itself.
    Write("test.ini", "[S]\nK=second\n");
    EXPECT_EQ(Get("S", "K", "").text, "second");
}

// Unlike a lookup, this keeps blanks, comments and empty lines. Only the line end changes, from
// CRLF to a single newline, and the next header ends the section.
TEST_F(ProfileTest, SectionLinesComeRawAndInOrder) {
    Write("test.ini", Lines({"[Before]", "X=1", "[Main]", "  Key = value ", "; comment", "",
                             "Other", "[After]", "Y=2"},
                            "\r\n"));
    std::vector<std::string> expected = {"  Key = value \n", "; comment\n", "\n", "Other\n"};
    KSTCHAR_T buffer[64];
    DBCHANDLE handle = DBCFirstProfileLineS("Main", buffer, sizeof buffer, "test.ini");
    ASSERT_NE(handle, nullptr);
    // The first call already delivers a line along with the handle, so the list starts with the
    // buffer and the loop adds the rest.
    std::vector<std::string> lines = {buffer};
    while (DBCNextProfileLineS(handle, buffer, sizeof buffer) == 1) {
        lines.push_back(buffer);
    }
    EXPECT_EQ(lines, expected);

    // Cut silently; closing early releases the iteration.
    handle = DBCFirstProfileLineS("Main", buffer, 5, "test.ini");
    ASSERT_NE(handle, nullptr);
    EXPECT_STREQ(buffer, "  Ke");
    EXPECT_EQ(DBCNextProfileLineS(handle, buffer, 3), 1);
    EXPECT_STREQ(buffer, "; ");
    DBCCloseProfileS(handle);

    for (const char* section : {"Missing", "main"}) {
        SCOPED_TRACE(section);
        EXPECT_EQ(DBCFirstProfileLineS(section, buffer, sizeof buffer, "test.ini"), nullptr);
    }
    // A section without lines gives null just as a missing section or file does, so the caller
    // cannot tell these cases apart.
    Write("empty.ini", "[Empty]\n[Full]\nx\n");
    EXPECT_EQ(DBCFirstProfileLineS("Empty", buffer, sizeof buffer, "empty.ini"), nullptr);
    EXPECT_EQ(DBCFirstProfileLineS("Main", buffer, sizeof buffer, "missing.ini"), nullptr);
}

}  // namespace
