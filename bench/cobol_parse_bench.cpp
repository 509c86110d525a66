// Prints how many source lines a second the COBOL data description parser
// reads from a generated 200,000-line program (records with groups, tables,
// REDEFINES, packed and binary items, comments), beside cobc -fsyntax-only
// reading the same file when cobc is installed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "generator/schema/copybook/cbl_parser.h"
#include "generator/schema/copybook/source_file.h"

namespace {

namespace fs = std::filesystem;

// Times a parser on a COBOL program generated into a temporary directory, then cobc on the same
// file if it can be run. write_program fills the file from record(), parse_seconds keeps the
// fastest parse, and report divides kLines by the seconds. The rates hold only while the file has
// exactly kLines lines.
constexpr int kRecordLines = 20;
constexpr int kLines = 200000;
constexpr int kRuns = 5;

// One record of kRecordLines lines whose names carry `n`.
std::string record(int n) {
    char p[16];
    std::snprintf(p, sizeof p, "R%06d", n);
    const std::string r(p);
    // The text must keep exactly kRecordLines line ends, since write_program counts by that
    // constant. Names of seven characters keep the longest line, the one with DEPENDING ON, at 67
    // columns, inside the 72 that fixed format reads.
    return "       01  " + r + ".\n" + "           05  " + r + "-KEY          PIC X(10).\n" +
           "           05  " + r + "-AMT          PIC S9(7)V99 COMP-3 VALUE +.0.\n" +
           "           05  " + r + "-GRP.\n" + "               10  " + r +
           "-G1       PIC 9(4) COMP SYNC.\n" + "               10  " + r +
           "-G2       PIC X(20).\n" + "               10  " + r + "-G3 REDEFINES " + r + "-G2.\n" +
           "                   15  " + r + "-G31  PIC X(10).\n" + "                   15  " + r +
           "-G32  PIC 9(10).\n" + "           05  " + r + "-TAB OCCURS 12 TIMES.\n" +
           "               10  " + r + "-T1       PIC X(3).\n" + "               10  " + r +
           "-T2       PIC S9(5) COMP-5.\n" + "               10  " + r +
           "-T3       PIC 9(3)V99 VALUE .50.\n" + "      * The flag and the variable part.\n" +
           "           05  " + r + "-FLAG         PIC X.\n" + "               88  " + r +
           "-ON       VALUE \"Y\".\n" + "           05  " + r + "-ED           PIC ZZ,ZZ9.99-.\n" +
           "           05  " + r + "-CNT          PIC 9(2).\n" + "           05  " + r +
           "-VAR OCCURS 1 TO 20 DEPENDING ON " + r + "-CNT.\n" + "               10  " + r +
           "-V1       PIC X(8).\n";
}

// The program, kLines lines in all.
void write_program(const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << "       IDENTIFICATION DIVISION.\n"
           "       PROGRAM-ID. BENCH.\n"
           "       DATA DIVISION.\n"
           "       WORKING-STORAGE SECTION.\n";
    int lines = 4;
    // Starting from the 4 header lines and keeping 2 for the end, 9999 records fit and bring the
    // count to 199,984.
    for (int n = 0; lines + kRecordLines <= kLines - 2; ++n, lines += kRecordLines) {
        out << record(n);
    }
    // The 14 lines left are too few for another record, so comments fill them up to 199,998.
    for (; lines < kLines - 2; ++lines) {
        out << "      * filler comment\n";
    }
    out << "       PROCEDURE DIVISION.\n"
           "           STOP RUN.\n";
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fastest of kRuns parses; the number of nodes in `nodes`.
double parse_seconds(const fs::path& path, size_t* nodes) {
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        // The parser gets only a raw pointer to the stream, so the stream is declared first and
        // outlives it.
        ks::cobol::StreamPtr stream = ks::cobol::OpenSourceFile(path.string());
        CBLPARSER* parser = CblCreateParser(stream.get(), path.string());
        CblSetParserOption(parser, CBL_OPTION_FORMAT, CBL_FORMAT_FIXED80);
        CblParse(parser);
        *nodes = 0;
        // The parser keeps the position between calls. The count restarts in each run, so the
        // caller gets the nodes of one parse, not of all five.
        for (CBLNODE* n = CblGetNode(parser, CBL_GET_FIRST, 0, nullptr); n != nullptr;
             n = CblGetNode(parser, CBL_GET_NEXT, 0, nullptr)) {
            ++*nodes;
        }
        CblDestroyParser(parser);
        // The time covers opening the file, parsing, walking the nodes and destroying the parser.
        best = std::min(best, seconds_since(start));
    }
    return best;
}

void report(const char* who, double seconds) {
    std::printf("%-36s %8.3f s %12.0f lines/s\n", who, seconds, kLines / seconds);
}

}  // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / "kestrum-cobol-parse-bench";
    fs::create_directories(dir);
    const fs::path program = dir / "bench.cbl";
    write_program(program);
    std::printf("%d lines, best of %d runs\n", kLines, kRuns);

    size_t nodes = 0;
    report("Kestrum COBOL parser", parse_seconds(program, &nodes));
    std::printf("%-36s %zu nodes\n", "", nodes);

    // The version call only tests whether cobc can be started; its output is discarded.
    if (std::system("cobc --version >" KS_NULL_DEVICE " 2>&1") == 0) {
        const std::string command = "cobc -std=mf -fsyntax-only \"" + program.string() + "\"";
        // This is a single run that includes starting the shell and the compiler, unlike the best
        // of five above.
        const auto start = std::chrono::steady_clock::now();
        const int rc = std::system(command.c_str());
        // A failed run is still timed, but its label says so.
        report(rc == 0 ? "cobc -std=mf -fsyntax-only" : "cobc -std=mf -fsyntax-only (failed)",
               seconds_since(start));
    } else {
        std::printf("cobc not installed: no peer figure\n");
    }
    fs::remove_all(dir);
    return 0;
}
