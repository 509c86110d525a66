/*
 * Checks the conversion between a KeyNode tree and REGEDIT4 text in both directions. Trees built
 * through Put are turned into text by FormatRegedit4, then compared with a literal or parsed back
 * by ParseRegedit4 and compared with the tree they came from. Handwritten import text covers
 * syntax such as deletions, comments and CRLF line ends, and a table of malformed inputs pins the
 * line and reason of the failure. ParseRegedit4 returns nullopt on success and fills the tree it
 * is given, so each parse starts with a fresh KeyNode.
 */
#include "lib/base/registry/regedit4.h"
#include "tests/registry/print_value.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace ks::reg {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The vector holds views, not copies of the characters, so the names must outlive it. String
// literals do.
std::vector<std::string_view> Path(std::initializer_list<std::string_view> names) {
    return names;
}

// Missing keys on the path are made on the way. An empty path puts the value on the root itself.
// Make reports through its second argument whether the key is new, which doesn't matter here.
void Put(KeyNode& root, std::initializer_list<std::string_view> path, const Value& value) {
    bool created = false;
    std::vector<std::string_view> names(path);
    root.Make(names, created).PutValue(value);
}

std::vector<uint8_t> Counting(size_t count) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) {
        // The cast keeps the low byte: index 36 gives 252, index 37 gives 259 and so 3. As 7 is
        // odd, a byte value repeats only after 256 steps, so lost or swapped pieces of a long list
        // show up.
        bytes[i] = static_cast<uint8_t>(i * 7);
    }
    return bytes;
}

TEST(Regedit4, FormatsKeysAndValuesAsRegeditExportsThem) {
    KeyNode root;
    std::initializer_list<std::string_view> handler = {"SOFTWARE", "KESTRUM", "Tallowmere",
                                                       "FileHandler"};
    // Values go in out of name order on purpose: Trace is put first and must come out last.
    Put(root, handler, Value::Dword("Trace", 10));
    Put(root, handler, Value::Binary("Bytes", {0x00, 0x7f, 0xff}));
    Put(root, handler, Value::String("Path", "%T%", kRegExpandSz));
    Put(root, handler, Value::MultiString("List", {"a", "b"}));
    Put(root, handler, Value::Qword("Big", 0x0102030405060708ull));
    // A line break can't stand inside a quoted string, so this text is expected as hex(1), with
    // its closing NUL as the last byte.
    Put(root, handler, Value::String("Lines", "a\r\nb"));
    Put(root, {"SOFTWARE", "KESTRUM", "Tallowmere"},
        Value::String("Documentation", "C:\\Help \"x\""));
    Put(root, {"SOFTWARE", "KESTRUM", "Tallowmere"}, Value::String("", "default"));
    bool created = false;
    // Only Database is new. The other three names match existing keys despite their case, and the
    // output keeps the spelling those keys were made with.
    root.Make(Path({"Software", "kestrum", "TALLOWMERE", "Database"}), created);

    // Keys and values are expected in name order, with the unnamed value first as "@". The root
    // holds no value and gets no section of its own. The qword's bytes run from the lowest, 08, to
    // the highest, 01.
    EXPECT_EQ(FormatRegedit4(root, Hive::kLocalMachine),
              "REGEDIT4\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\KESTRUM]\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\KESTRUM\\Tallowmere]\n"
              "@=\"default\"\n"
              "\"Documentation\"=\"C:\\\\Help \\\"x\\\"\"\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\KESTRUM\\Tallowmere\\Database]\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\KESTRUM\\Tallowmere\\FileHandler]\n"
              "\"Big\"=hex(b):08,07,06,05,04,03,02,01\n"
              "\"Bytes\"=hex:00,7f,ff\n"
              "\"Lines\"=hex(1):61,0d,0a,62,00\n"
              "\"List\"=hex(7):61,00,62,00,00\n"
              "\"Path\"=hex(2):25,54,25,00\n"
              "\"Trace\"=dword:0000000a\n"
              "\n");
}

TEST(Regedit4, LongByteListsGoOnOverLinesOfAtMost80Characters) {
    KeyNode root;
    Put(root, {"Software", "Blob"}, Value::Binary("Data", Counting(300)));
    std::string text = FormatRegedit4(root, Hive::kCurrentUser);
    std::istringstream lines(text);
    std::string line;
    int continued = 0;
    while (std::getline(lines, line)) {
        EXPECT_LE(line.size(), 80u) << line;
        // The emptiness check must come first, as back() on an empty string is undefined.
        if (!line.empty() && line.back() == '\\') {
            ++continued;
            // A list may break only after a comma, so the two digits of a byte stay together.
            EXPECT_EQ(line[line.size() - 2], ',') << line;
        }
    }
    // 300 bytes take 900 characters: a dozen lines at least.
    EXPECT_GE(continued, 11);

    KeyNode parsed;
    ASSERT_EQ(ParseRegedit4(text, Hive::kCurrentUser, parsed), std::nullopt);
    EXPECT_TRUE(parsed == root);
}

TEST(Regedit4, EveryValueSurvivesARoundTrip) {
    KeyNode root;
    // Each value here could be changed by a careless writer or reader. "Text without NUL", for
    // one, would gain a terminator if written as a quoted string, since reading a quoted string
    // adds one.
    const std::vector<Value> odd = {
        Value::String("Quote \" and \\ in a name", "Quote \" and \\ in a text \\"),
        Value::String("= [ ] ; @", "; not a comment"),
        Value::String("Spaces", "  padded  "),
        Value{"Text without NUL", kRegSz, {'a', 'b'}},
        Value{"Text with inner NUL", kRegSz, {'a', 0, 'b', 0}},
        Value{"Text without data", kRegSz, {}},
        Value::String("High bytes", "caf\xe9 \x80"),
        Value{"Short dword", kRegDword, {1, 2}},
        Value::Binary("Empty", {}),
        Value::Binary("Long", Counting(1000)),
        Value{"Unknown type", 0x12345678, {9, 8, 7}},
        Value::Dword("Max", 0xFFFFFFFF),
    };
    for (const Value& value : odd) {
        Put(root, {"Software", "Odd"}, value);
    }
    Put(root, {}, Value::String("At the root", "yes"));
    // A reader that ended the section at the first "]" would cut this name short.
    Put(root, {"Software", "Odd", "]["}, Value::String("", "key name with brackets"));

    std::string text = FormatRegedit4(root, Hive::kCurrentUser);
    KeyNode parsed;
    auto failure = ParseRegedit4(text, Hive::kCurrentUser, parsed);
    // The streamed part is evaluated only when the assertion fails, so failure is dereferenced
    // only when it holds something.
    ASSERT_EQ(failure, std::nullopt) << failure->line << ": " << failure->reason << "\n" << text;
    EXPECT_TRUE(parsed == root) << text;
    const std::vector<Value>& read = parsed.Find(Path({"software", "odd"}))->values;
    EXPECT_EQ(read.size(), odd.size());
    for (const Value& value : odd) {
        // The parsed values stand in name order, not in the order of the list above, so each is
        // searched for. Together with the equal sizes this rules out extra values.
        auto it = std::find(read.begin(), read.end(), value);
        EXPECT_NE(it, read.end()) << value.name;
    }
    // Writing the parsed tree again must give the same text, so repeated export and import can't
    // drift.
    EXPECT_EQ(FormatRegedit4(parsed, Hive::kCurrentUser), text);
}

TEST(Regedit4, ReadsRegeditStyleImportText) {
    // Order matters in this text: Gone is made by one section and removed by a later one, and the
    // Larkspan section is opened twice, the second time to delete Old and overwrite Editor under
    // other spellings.
    const std::string text =
        "REGEDIT4\r\n"
        "\r\n"
        "; settings of the code generator\r\n"
        "[HKEY_CURRENT_USER\\Software\\KESTRUM\\Larkspan]\r\n"
        "\"Editor\"=\"Notepad.exe\"\r\n"
        "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\r\n"
        "  17,18,19,1A,1B\r\n"
        "\"Flags\"=DWORD:0000FFFF\r\n"
        "\"Old\"=\"gone\"\r\n"
        "\r\n"
        "[Hkey_Current_User\\SOFTWARE\\kestrum\\LARKSPAN\\Gone]\r\n"
        "@=\"x\"\r\n"
        "[hkey_current_user\\SOFTWARE\\kestrum\\LARKSPAN]\r\n"
        "\"old\"=-\r\n"
        "\"EDITOR\"=\"vi\"\r\n"
        "[-HKEY_CURRENT_USER\\Software\\KESTRUM\\Larkspan\\gone]\r\n";
    KeyNode root;
    ASSERT_EQ(ParseRegedit4(text, Hive::kCurrentUser, root), std::nullopt);

    const KeyNode* key = root.Find(Path({"software", "kestrum", "larkspan"}));
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->subkeys.empty());
    std::vector<uint8_t> blob;
    // The first line of the blob carries 23 bytes, 00 to 16, and the continuation five more, 17 to
    // 1B, which makes 28 or 0x1c.
    for (uint8_t b = 0; b < 0x1c; ++b) {
        blob.push_back(b);
    }
    // EDITOR replaces Editor instead of adding a value, and the deletion takes Old away, so three
    // remain.
    EXPECT_THAT(key->values, ElementsAre(Value::Binary("Blob", blob), Value::String("Editor", "vi"),
                                         Value::Dword("Flags", 0xFFFF)));
    // The first spelling of every key is the one kept.
    ASSERT_EQ(root.subkeys.size(), 1u);
    EXPECT_EQ(root.subkeys.begin()->first, "Software");
    EXPECT_EQ(root.subkeys.begin()->second->subkeys.begin()->first, "KESTRUM");
}

TEST(Regedit4, EmptyTextIsAnEmptyHive) {
    // Wholly empty text passes without a header, and blanks after the header are allowed. A lone
    // blank line is refused in the next test.
    for (std::string_view text : {"", "REGEDIT4", "REGEDIT4\n\n", "REGEDIT4  \r\n; nothing\n"}) {
        KeyNode root;
        EXPECT_EQ(ParseRegedit4(text, Hive::kLocalMachine, root), std::nullopt) << text;
        EXPECT_TRUE(root == KeyNode{}) << text;
    }
}

TEST(Regedit4, MalformedTextIsRejectedWithItsLine) {
    struct Case {
        std::string text;
        size_t line;
        std::string reason;
    };
    const std::string head = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n";
    // Errors count physical lines: "zz" on a continuation line is reported at 4, not at 3 where
    // its value began. In "N="x" the second quote closes the name as N=, so the complaint is about
    // the missing equals sign.
    const std::vector<Case> cases = {
        {"Windows Registry Editor Version 5.00\n", 1, "REGEDIT4"},
        {" \n", 1, "REGEDIT4"},
        {"REGEDIT4\n\n\"Orphan\"=\"x\"\n", 3, "section"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A\n", 2, "]"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n", 2, "not in HKEY_LOCAL_MACHINE"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A\\\\B]\n", 2, "empty"},
        {"REGEDIT4\n[-HKEY_LOCAL_MACHINE]\n", 2, "root"},
        {"REGEDIT4\ngarbage\n", 2, "a key section or a value expected"},
        {head + "\"N\"=dword:123456789\n", 3, "dword"},
        {head + "\"N\"=dword:\n", 3, "dword"},
        {head + "\"N\"=hex:01,02,\\\n  03,zz\n", 4, "\"zz\""},
        {head + "\"N\"=hex:01,\\\n", 3, "end of the file"},
        {head + "\"N\"=hex:01,,02\n", 3, "\"\" is not a hexadecimal byte"},
        {head + "\"N\"=hex:01,02,\n", 3, "after the last comma"},
        {head + "\"N\"=hex:100\n", 3, "\"100\""},
        {head + "\"N\"=hex(zz):00\n", 3, "hex(N)"},
        {head + "\"N\"=hex(1:00\n", 3, "hex(N)"},
        {head + "\"N\"=word:1\n", 3, "a value must be"},
        {head + "\"N\"=\"unterminated\n", 3, "closing quote"},
        {head + "\"N=\"x\"\n", 3, "\"=\" expected"},
        {head + "\"N\"=\"bad \\n escape\"\n", 3, "backslash"},
        {head + "\"N\" \"x\"\n", 3, "\"=\" expected"},
        {head + "\"N\"=\"x\" trailing\n", 3, "after the closing quote"},
        {head + "\n\n\"N\"=\n", 5, "a value must be"},
    };
    for (const Case& c : cases) {
        KeyNode root;
        auto failure = ParseRegedit4(c.text, Hive::kLocalMachine, root);
        // Stops the test here when parsing succeeds, because the checks below dereference failure.
        ASSERT_TRUE(failure.has_value()) << c.text;
        EXPECT_EQ(failure->line, c.line) << c.text;
        EXPECT_THAT(failure->reason, HasSubstr(c.reason)) << c.text;
    }
}

}  // namespace
}  // namespace ks::reg
