// Sources read from files through the foundation's streams: line ends of
// both systems, lines longer than one line read, NUL bytes, missing files.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/cobol/support.h"

namespace ks::cobol::test {
namespace {

// Writes exact bytes to files in a temporary directory and checks what comes back, first line by
// line through OpenSourceFile and ReadSourceLine, then through a whole parse. The line cases
// compare lists of strings, with lengths chosen around 511 characters, where one line read ends.
// The parse tests compare the layout of the data items and the messages, so a lost or split line
// shows up as a missing item or a shifted offset. Each TempDir must live until its file has been
// read, because its destructor deletes the directory.
struct LineCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

std::vector<std::string> lines_of(const std::string& path) {
    StreamPtr stream = OpenSourceFile(path);
    std::vector<std::string> lines;
    // A fatal assertion cannot be used in a function that returns a value, so the test goes on
    // after this failure. The loop therefore checks the stream again, and a file that did not open
    // gives an empty list.
    EXPECT_NE(stream, nullptr) << path;
    for (std::string line; stream && ReadSourceLine(stream.get(), line);) {
        lines.push_back(line);
    }
    return lines;
}

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class SourceLines : public testing::TestWithParam<LineCase> {};

TEST_P(SourceLines, AreReadWholeWithoutTheirLineEnds) {
    TempDir dir;
    EXPECT_EQ(lines_of(dir.write("source.cbl", GetParam().bytes)), GetParam().lines);
}

// With 510 characters the carriage return is byte 511 and the line feed byte 512; with 511 the
// pair moves one byte further.
const std::string k510(510, 'a');
const std::string k511(511, 'b');
const std::string k1500(1500, 'c');
// Built by count, because a string made from the literal "\0" would be empty.
const std::string kNul(1, '\0');

// A carriage return is dropped only directly before a line feed; anywhere else it is part of the
// line. A final line feed adds no empty line, and an empty file has no lines at all.
INSTANTIATE_TEST_SUITE_P(
    Files, SourceLines,
    testing::Values(
        LineCase{"Empty", "", {}}, LineCase{"LineFeeds", "one\n\ntwo\n", {"one", "", "two"}},
        LineCase{"CarriageReturnsAndLineFeeds", "one\r\n\r\ntwo\r\n", {"one", "", "two"}},
        LineCase{"LoneCarriageReturnStays", "one\rtwo\n", {"one\rtwo"}},
        LineCase{"LastLineWithoutLineFeed", "one\ntwo", {"one", "two"}},
        // Line ends that fall at or across the edge of one line read.
        LineCase{"ReturnAtTheEdge", k510 + "\r\n" + k511 + "\r\nz", {k510, k511, "z"}},
        LineCase{"LongLines", k1500 + "\r\n" + k1500 + k511 + "\n", {k1500, k1500 + k511}},
        LineCase{"NulBytes",
                 "a" + kNul + "b\r\n" + kNul + "\n" + k511 + kNul + "c\n",
                 {"a" + kNul + "b", kNul, k511 + kNul + "c"}},
        LineCase{
            "ReturnBeforeANulByte", "a\r" + kNul + "b\n\nz\r\n", {"a\r" + kNul + "b", "", "z"}}),
    [](const testing::TestParamInfo<LineCase>& param_info) {
        return std::string(param_info.param.name);
    });

TEST(SourceFiles, ThatAreMissingOrDirectoriesDoNotOpen) {
    TempDir dir;
    EXPECT_EQ(OpenSourceFile((dir.path() / "missing.cbl").string()), nullptr);
    // On POSIX systems a directory can be opened for reading and fails only when read, so it has
    // to be refused explicitly.
    EXPECT_EQ(OpenSourceFile(dir.path().string()), nullptr);
    EXPECT_EQ(OpenSourceFile(""), nullptr);
    EXPECT_FALSE(IsReadableFile(dir.path().string()));
    EXPECT_TRUE(IsReadableFile(dir.write("present.cbl", "")));
}

TEST(SourceFiles, ParseWithNulBytesAsBlanksAndLongLinesWhole) {
    TempDir dir;
    const std::string long_name = "L" + std::string(700, '-') + "X";
    const std::string path =
        dir.write("source.cbl", "01 R.\r\n05 A" + kNul + "PIC X(3).\r\n05 " + long_name +
                                    " PIC 9(2).\r\n\t05 C PIC X.\r\n05 D PIC X(4)");
    const Parsed parsed = parse_file(path, ParseOptions{});
    // The NUL byte must separate A from PIC, or the two would run together. The sizes 3 + 2 + 1 +
    // 4 add up to the 10 of R.
    EXPECT_EQ(describe_items(parsed.parser.get()),
              "1 R off=0 size=10 occ=1 usage=12 digits=0 scale=0 sign=0\n"
              "  5 A off=0 size=3 occ=1 usage=11 digits=3 scale=0 sign=0\n"
              "  5 " +
                  long_name +
                  " off=3 size=2 occ=1 usage=8 digits=2 scale=0 sign=0\n"
                  "  5 C off=5 size=1 occ=1 usage=11 digits=1 scale=0 sign=0\n"
                  "  5 D off=6 size=4 occ=1 usage=11 digits=4 scale=0 sign=0\n");
    // D has neither a period nor a line end, yet it keeps its place in the layout.
    EXPECT_EQ(parsed.messages(),
              std::vector<std::string>{path + ":5: data description entry without a period"});
}

// A line of 511 characters, most of them tabs, widens to thousands of
// columns: its entry is read whole, and so is the next line.
TEST(SourceFiles, TabsThatWidenALineFarKeepItWhole) {
    const std::string wide = std::string(500, '\t') + "05 A PIC X.";
    // 500 tabs and the 11 characters of the entry make 511; at 8 columns a tab the entry starts
    // after column 4000.
    ASSERT_EQ(wide.size(), 511u);
    const Parsed parsed = parse_text("01 R.\n" + wide + "\n\t\t05 B PIC 9(3).\n");
    EXPECT_EQ(describe_items(parsed.parser.get()),
              "1 R off=0 size=4 occ=1 usage=12 digits=0 scale=0 sign=0\n"
              "  5 A off=0 size=1 occ=1 usage=11 digits=1 scale=0 sign=0\n"
              "  5 B off=1 size=3 occ=1 usage=8 digits=3 scale=0 sign=0\n");
    EXPECT_TRUE(parsed.messages().empty());
}

}  // namespace
}  // namespace ks::cobol::test
