// Every data item's offset and size compared with what GnuCOBOL allocates
// for the same source (cobc -std=mf, read from its symbol listing): the
// project's own fixtures in the three source formats, and the copybooks that
// the GnuCOBOL packages install.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "tests/cobol/cobc_oracle.h"
#include "tests/cobol/support.h"

namespace ks::cobol::test {
namespace {

namespace fs = std::filesystem;

// Pairs items by position, so both sides must list them in source order. The count is asserted
// first, since one missing item would shift the later pairs and could lead past the end of the
// shorter list.
void expect_same_layout(const Parsed& parsed, const std::vector<OracleItem>& oracle) {
    std::vector<const CBLNODE*> items = parsed.nodes(CBL_NODE_DATA_ITEM);
    ASSERT_EQ(items.size(), oracle.size()) << describe_items(parsed.parser.get());
    for (size_t i = 0; i < items.size(); ++i) {
        const CBLNODE* item = items[i];
        const OracleItem& expected = oracle[i];
        const std::string name = item->name.empty() ? "FILLER" : item->name;
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(item->level, expected.level);
        EXPECT_EQ(name, expected.name);
        EXPECT_EQ(item->offset, expected.offset);
        EXPECT_EQ(item->size_one, expected.size_one);
        EXPECT_EQ(item->occurs, expected.occurs);
    }
}

// The three renderings of a "FIXED 80" source.
std::string render(const std::string& fixed80, int32_t format) {
    if (format == CBL_FORMAT_FIXED80) {
        return fixed80;
    }
    std::istringstream in(fixed80);
    std::string out;
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) {
        // Padding to 72 columns makes column 7 and the 65 columns after it exist on short lines;
        // whatever lies past column 72 is dropped below.
        line.resize(std::max<size_t>(line.size(), 72), ' ');
        const char indicator = line[6];
        std::string text = line.substr(7, 65);
        if (format == CBL_FORMAT_FIXED74) {
            // Drops the six sequence columns and keeps the indicator with its 65 columns of text,
            // so continuation lines stay as they are.
            lines.push_back(line.substr(6, 66));
        } else if (indicator == '-' && !lines.empty()) {
            // Free format has no continuation lines: join them.
            const size_t first = text.find_first_not_of(' ');
            std::string& previous = lines.back();
            // A continued literal runs through column 72 of its first line, so the blanks up to
            // there belong to it and the repeated quote does not. A continued word joins without a
            // gap: "05 LONG-NA" and "ME PIC X." become "05 LONG-NAME PIC X."
            if (text[first] == '\'' || text[first] == '"') {
                previous.resize(65, ' ');
                previous += text.substr(first + 1);
            } else {
                previous.erase(previous.find_last_not_of(' ') + 1);
                previous += text.substr(first);
            }
        } else {
            lines.push_back(indicator == ' ' ? text : "*>" + text);
        }
    }
    for (std::string& l : lines) {
        // On a blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the line
        // becomes an empty one.
        l.erase(l.find_last_not_of(' ') + 1);
        out += l + "\n";
    }
    return out;
}

// The parameter is the source format, one of the CBL_FORMAT constants given to the instantiation
// below.
class OwnFixtures : public testing::TestWithParam<int32_t> {};

TEST_P(OwnFixtures, AgreeWithTheCompilerInEverySourceFormat) {
    if (!have_cobc()) {
        GTEST_SKIP() << "cobc (gnucobol3) is not installed";
    }
    const int32_t format = GetParam();
    TempDir dir;
    const fs::path copy_dir = dir.path() / "copy";
    // Copybooks are written twice: copy/ in the format under test for the parser, cobc-copy/ in a
    // format cobc can read. The two differ for "FIXED 74" alone.
    for (const auto& entry : fs::directory_iterator(fixture_path("copy"))) {
        const std::string text = read_file(entry.path().string());
        dir.write("copy/" + entry.path().filename().string(), render(text, format));
        dir.write("cobc-copy/" + entry.path().filename().string(),
                  format == CBL_FORMAT_FIXED74 ? text : render(text, format));
    }
    const std::string source = read_file(fixture_path("layout.cbl"));
    dir.write("layout.cbl", render(source, format));
    // cobc reads no "FIXED 74": it gets the same source in "FIXED 80".
    dir.write("cobc.cbl", format == CBL_FORMAT_FIXED74 ? source : render(source, format));

    std::string log;
    const auto oracle = cobc_layout(dir.path(), "cobc.cbl", format == CBL_FORMAT_FREE,
                                    (dir.path() / "cobc-copy").string(), &log);
    ASSERT_TRUE(oracle) << log;
    // Very few items would mean that the listing was misread, not that the layouts differ, so this
    // is told apart before the comparison.
    ASSERT_GT(oracle->size(), 70u);

    ParseOptions options;
    options.format = format;
    options.copybook_paths = copy_dir.string();
    options.copybook_extensions = "cpy";
    const Parsed parsed = parse_file((dir.path() / "layout.cbl").string(), options);
    EXPECT_TRUE(parsed.messages().empty()) << testing::PrintToString(parsed.messages());
    expect_same_layout(parsed, *oracle);
}

INSTANTIATE_TEST_SUITE_P(Formats, OwnFixtures,
                         testing::Values(CBL_FORMAT_FIXED80, CBL_FORMAT_FIXED74, CBL_FORMAT_FREE));

// Needs no cobc, so it still compares the three formats where the compiler tests are skipped.
TEST(OwnFixtures, ReadTheSameInEverySourceFormat) {
    TempDir dir;
    const std::string source = read_file(fixture_path("layout.cbl"));
    std::vector<std::string> described;
    for (int32_t format : {CBL_FORMAT_FIXED80, CBL_FORMAT_FIXED74, CBL_FORMAT_FREE}) {
        for (const auto& entry : fs::directory_iterator(fixture_path("copy"))) {
            // One directory per format keeps the renderings of a copybook, which share a file
            // name, from overwriting each other.
            dir.write(std::to_string(format) + "/" + entry.path().filename().string(),
                      render(read_file(entry.path().string()), format));
        }
        ParseOptions options;
        options.format = format;
        options.copybook_paths = (dir.path() / std::to_string(format)).string();
        options.copybook_extensions = "cpy";
        described.push_back(
            describe_items(parse_text(render(source, format), options).parser.get()));
    }
    EXPECT_EQ(described[0], described[1]);
    EXPECT_EQ(described[0], described[2]);
}

std::vector<std::string> installed_copybooks() {
    std::vector<std::string> found;
    // The shell starts even where dpkg is missing; its error is thrown away and the list stays
    // empty, upon which the test skips.
    if (FILE* pipe = popen("dpkg -L gnucobol3 libcob4-dev 2>/dev/null", "r")) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            std::string path(buffer);
            path.erase(path.find_last_not_of("\r\n") + 1);
            // The package listing holds directories too, and the extension may be in either case.
            if (upper(fs::path(path).extension().string()) == ".CPY" && fs::is_regular_file(path)) {
                found.push_back(path);
            }
        }
        pclose(pipe);
    }
    return found;
}

// The level number of the copybook's first entry, read without the parser.
int first_level(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Lines too short to reach column 8 and lines with an indicator, such as comments, cannot
        // start an entry.
        if (line.size() < 8 || line[6] != ' ') {
            continue;
        }
        std::istringstream area(line.substr(7, 65));
        std::string word;
        // The extraction must succeed first: all_of is true for an empty word, and stoi would
        // throw on it.
        if (area >> word &&
            std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return std::stoi(word);
        }
    }
    // 0 is neither 1 nor 77, so the caller puts an 01 in front.
    return 0;
}

TEST(InstalledCopybooks, AgreeWithTheCompiler) {
    if (!have_cobc()) {
        GTEST_SKIP() << "cobc (gnucobol3) is not installed";
    }
    const std::vector<std::string> copybooks = installed_copybooks();
    if (copybooks.empty()) {
        GTEST_SKIP() << "no copybooks of gnucobol3 or libcob4-dev are installed";
    }
    size_t compared = 0;
    for (const std::string& path : copybooks) {
        SCOPED_TRACE(path);
        const fs::path copybook(path);
        const int level = first_level(read_file(path));
        // A fresh directory for each copybook, so no listing of the one before can be read.
        TempDir dir;
        // A copybook that begins at 01 or 77 stands as its own record; one that begins at another
        // level, say 05, needs the 01 in front to hold its items.
        dir.write("wrapped.cbl", fixed80({"IDENTIFICATION DIVISION.", "PROGRAM-ID. WRAPPED.",
                                          "DATA DIVISION.", "WORKING-STORAGE SECTION.",
                                          level == 1 || level == 77 ? "" : "01  WRAPPED-COPYBOOK.",
                                          "    COPY \"" + copybook.filename().string() + "\".",
                                          "PROCEDURE DIVISION.", "    STOP RUN."}));
        std::string log;
        const auto oracle =
            cobc_layout(dir.path(), "wrapped.cbl", false, copybook.parent_path().string(), &log);
        if (!oracle || oracle->empty()) {
            std::cout << "[ skipped  ] " << path << ": cobc rejects it or it holds no data items\n";
            continue;
        }
        ParseOptions options;
        options.format = CBL_FORMAT_FIXED80;
        options.copybook_paths = copybook.parent_path().string();
        const Parsed parsed = parse_file((dir.path() / "wrapped.cbl").string(), options);
        // A failed ASSERT in there returns from that function alone, so the loop goes on and the
        // copybook still counts as compared.
        expect_same_layout(parsed, *oracle);
        ++compared;
    }
    // Without this the test would pass having compared nothing.
    if (compared == 0) {
        GTEST_SKIP() << "cobc rejects every installed copybook";
    }
}

// Checks the arithmetic on a hand-made listing, without cobc. A fills 0 to 4 and B lies over it, T
// takes 3 times 2 bytes from 4, and C runs from 10 to 24, the size of R. The row for T-ON yields
// no item, so seven rows give six.
TEST(CompilerListing, GivesOffsetsFromSizes) {
    const std::string listing =
        "SIZE  TYPE           LVL  NAME                           PICTURE\n"
        "00024 GROUP          01   R\n"
        "00004 ALPHANUMERIC   05   A                              X(4)\n"
        "00002 ALPHANUMERIC   05   B                              XX, REDEFINES A\n"
        "00006 GROUP          05   T                              OCCURS 1 TO 3\n"
        "00001 ALPHANUMERIC   10   T1                             X, OCCURS 2\n"
        "      CONDITIONAL    88   T-ON\n"
        "00014 ALPHANUMERIC   05   C                              X(14)\n";
    const std::vector<OracleItem> items = read_listing(listing);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[2].offset, 0);  // B redefines A
    EXPECT_EQ(items[3].offset, 4);  // T after A
    EXPECT_EQ(items[3].size_one, 2);
    EXPECT_EQ(items[3].occurs, 3);
    EXPECT_EQ(items[4].offset, 4);
    EXPECT_EQ(items[4].occurs, 2);
    EXPECT_EQ(items[5].offset, 10);  // C after 3 occurrences of T
}

}  // namespace
}  // namespace ks::cobol::test
