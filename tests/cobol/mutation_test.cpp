// Thousands of mutated sources, the same on every run: the parse always ends
// and what it yields holds together.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "tests/cobol/arbitrary_source.h"
#include "tests/cobol/support.h"

namespace ks::cobol::test {
namespace {

// Damages valid COBOL at random and checks that each parse returns without reporting a fault.
// mutate splices in these pieces, among them unclosed quotes and parentheses, counts at or beyond
// the 32-bit limit, and line starts that put a hyphen or asterisk in column 7. The test prepares
// copybooks, then feeds the mutated seeds to parse_arbitrary_source, where an empty string means
// that nothing was wrong.
const char* const kPieces[] = {
    "COPY ",
    "COPY SELF. ",
    "COPY PING.",
    "COPY TWICE.",
    "COPY 'partial.cpy'",
    "REPLACING ",
    "==",
    " BY ",
    "'",
    "\"",
    ".",
    " PIC ",
    "X(",
    "9(99999999999)",
    ")",
    " OCCURS ",
    " 2147483647 ",
    " TO ",
    " REDEFINES ",
    " RENAMES ",
    " THRU ",
    " 66 ",
    " 78 ",
    " 88 ",
    " 01 ",
    " 05 ",
    " 49 ",
    " 0 ",
    " VALUE ",
    " LENGTH OF ",
    " NEXT ",
    "(((",
    " SIGN ",
    " LEADING ",
    " SEPARATE ",
    " COMP-X ",
    " USAGE ",
    " INDEX ",
    " FD ",
    " SELECT ",
    " RECORD KEY ",
    " = ",
    "*>",
    "\t",
    "\n",
    "\r\n",
    "\n      -",
    "\n      *",
    ">>SOURCE FREE\n",
    "$SET SOURCEFORMAT\"FIXED\"\n",
    "LEADING ==",
};

std::string mutate(std::string text, std::mt19937& random) {
    const int count = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < count; ++i) {
        // May equal the length, which erase, insert and resize all accept as the end of the text.
        const size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        switch (random() % 5) {
            case 0:  // drop a span
                text.erase(at, random() % 40);
                break;
            case 1:  // insert a piece of COBOL
                text.insert(at, kPieces[random() % std::size(kPieces)]);
                break;
            case 2:  // insert bytes of any value
                for (unsigned n = random() % 8; n > 0; --n) {
                    // begin() is taken anew for each byte, because an insertion may move the
                    // buffer and invalidate iterators.
                    text.insert(text.begin() + static_cast<std::ptrdiff_t>(at),
                                static_cast<char>(random() % 256));
                }
                break;
            case 3:  // repeat a span
                // substr returns a copy, so the text can be inserted into itself.
                text.insert(at, text.substr(random() % (text.size() + 1), random() % 200));
                break;
            default:  // cut the text short
                text.resize(at);
                break;
        }
    }
    return text;
}

TEST(MutatedSources, NeverCrashHangOrYieldInconsistentNodes) {
    TempDir dir;
    const std::string copybooks = (dir.path() / "copy").string();
    write_fuzz_copybooks(copybooks);
    std::vector<std::string> seeds = {
        read_file(fixture_path("layout.cbl")),
        read_file(fixture_path("copy/ADDRREC.cpy")),
        read_file(fixture_path("copy/amounts.cpy")),
        "SELECT F ASSIGN 'F' RECORD KEY IS K = A B ALTERNATE KEY K2 WITH DUPLICATES.\n"
        "FD F. 01 R. 05 K PIC X. 05 A PIC 9 COMP-3. 05 B REDEFINES A PIC X.\n"
        "66 RR RENAMES K THRU B. 78 C VALUE LENGTH OF R * 2 + NEXT.\n",
        "01 W. COPY TWICE. 05 T OCCURS 1 TO 5 DEPENDING ON N. 10 X PIC X(C) COMP-X.\n",
    };
    // The fixed seed lets a rerun of the same build reach the reported run with the same input.
    std::mt19937 random(20240501);
    constexpr int kRuns = 10000;
    for (int run = 0; run < kRuns; ++run) {
        // The five seeds take turns, 2000 runs each.
        const std::string& seed = seeds[static_cast<size_t>(run) % seeds.size()];
        const std::string input =
            std::string(1, static_cast<char>(random() % 3)) + mutate(seed, random);
        const std::string fault = parse_arbitrary_source(input, copybooks);
        ASSERT_EQ(fault, "") << "run " << run << ", input:\n" << input;
    }
}

}  // namespace
}  // namespace ks::cobol::test
