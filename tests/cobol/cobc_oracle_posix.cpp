/*
 * Asks an installed cobc how it lays out a source, in two ways. cobc_layout runs a syntax check
 * and hands the symbol listing to read_listing, which adds offsets up from the listed sizes.
 * run_offset_probe appends storage and a procedure division to the program, runs it and reads back
 * address differences, so slack bytes count too. Both work through the shell in the caller's
 * directory, leave their files there, fill `log` before looking at the exit status, and return
 * nothing when that status is not 0.
 */
#include "tests/cobol/cobc_oracle.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/cobol/support.h"

namespace ks::cobol::test {

namespace fs = std::filesystem;

bool have_cobc() {
    return std::system("cobc --version >/dev/null 2>&1") == 0;
}

std::string upper(std::string s) {
    for (char& c : s) {
        // toupper is undefined for negative values, which a plain char above 127 can be, hence the
        // cast.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

namespace {

bool all_digits(const std::string& s, size_t count) {
    return s.size() == count &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The word after `keyword` in `text` ("REDEFINES A", "OCCURS 1 TO 3"), empty
// when the keyword is not there.
std::string word_after(const std::string& text, const std::string& keyword, size_t skip = 0) {
    const size_t at = text.find(keyword + " ");
    if (at == std::string::npos) {
        return {};
    }
    std::istringstream words(text.substr(at + keyword.size()));
    std::string word;
    // Words 0 to `skip` are read in turn: in "OCCURS 1 TO 3" skip 0 gives 1, skip 1 gives TO and
    // skip 2 gives 3. When the words run out early, the last one read stays, so "OCCURS 2" with
    // skip 1 gives 2.
    for (size_t i = 0; i <= skip && words >> word;) {
        ++i;
    }
    while (!word.empty() && word.back() == ',') {
        word.pop_back();
    }
    return word;
}

struct ListedEntry {
    int64_t size = 0;
    std::string type;
    int32_t level = 0;
    std::string name;
    std::string rest;  // the picture and the clauses after the name
};

// "00024 GROUP          01   R   X(4), REDEFINES A": size, type, level, name.
std::optional<ListedEntry> read_entry(const std::string& line) {
    std::istringstream in(line);
    std::string size;
    std::string level;
    ListedEntry e;
    // The length test comes first because line[5] is read next. The header and the rows of
    // condition names fail on the digits or on a missing word.
    if (line.size() < 6 || line[5] != ' ' || !(in >> size >> e.type >> level >> e.name) ||
        !all_digits(size, 5) || !all_digits(level, 2)) {
        return std::nullopt;
    }
    e.size = std::stoll(size);
    e.level = std::stoi(level);
    const size_t comma = e.name.find(',');
    if (comma != std::string::npos) {
        e.name.resize(comma);
    }
    std::getline(in, e.rest);
    return e;
}

}  // namespace

std::vector<OracleItem> read_listing(const std::string& listing) {
    struct Open {
        int32_t level;
        size_t index;
        int64_t end;
    };
    std::vector<OracleItem> items;
    std::vector<Open> open;
    std::istringstream in(listing);
    std::string line;
    bool in_table = false;
    while (std::getline(in, line)) {
        if (line.rfind("SIZE  TYPE", 0) == 0) {
            in_table = true;
        }
        const std::optional<ListedEntry> e = in_table ? read_entry(line) : std::nullopt;
        if (!e || e->level == 66 || e->level == 88 || e->level == 78) {
            continue;
        }
        OracleItem item;
        item.level = e->level;
        item.name = upper(e->name);
        const std::string occurs = word_after(e->rest, "OCCURS");
        if (!occurs.empty()) {
            const bool variable = word_after(e->rest, "OCCURS", 1) == "TO";
            item.occurs = std::stoll(variable ? word_after(e->rest, "OCCURS", 2) : occurs);
        }
        // 6 bytes listed for a group of 3 occurrences give 2. A count of 0 leaves the size as
        // listed, since it cannot divide.
        item.size_one = e->type == "GROUP" && item.occurs > 0 ? e->size / item.occurs : e->size;
        // Closes the items that cannot hold this one, so that its parent is left on top. Level 77
        // needs its own test: an open 01 has a lower number and would otherwise pass for its
        // parent.
        while (!open.empty() &&
               (open.back().level >= item.level || item.level == 1 || item.level == 77)) {
            open.pop_back();
        }
        const std::string redefined = upper(word_after(e->rest, "REDEFINES"));
        if (!redefined.empty()) {
            // Searches backwards, so the nearest earlier item of that name wins when names repeat
            // across records.
            for (size_t i = items.size(); i > 0; --i) {
                if (items[i - 1].name == redefined) {
                    item.offset = items[i - 1].offset;
                    break;
                }
            }
        } else if (!open.empty()) {
            item.offset = open.back().end;
        }
        const int64_t end = item.offset + item.size_one * item.occurs;
        // A redefinition may end before the item it redefines: with A at 0 to 4, a B of 2 bytes
        // over A must not pull the end back from 4.
        if (!open.empty()) {
            open.back().end = std::max(open.back().end, end);
        }
        items.push_back(item);
        // The end starts at the item's own offset, which is where its first child will lie.
        open.push_back(Open{item.level, items.size() - 1, item.offset});
    }
    return items;
}

std::optional<std::vector<OracleItem>> cobc_layout(const fs::path& dir, const std::string& source,
                                                   bool free_format, const std::string& include,
                                                   std::string* log) {
    const std::string command = "cd '" + dir.string() + "' && cobc -std=mf -fsyntax-only" +
                                (free_format ? " -free" : "") + " -I '" + include +
                                "' -t listing.txt --tsymbols '" + source + "' >cobc.log 2>&1";
    const int rc = std::system(command.c_str());
    *log = read_file((dir / "cobc.log").string());
    if (rc != 0) {
        return std::nullopt;
    }
    return read_listing(read_file((dir / "listing.txt").string()));
}

namespace {

// The numeric items redefine the pointers, so that two addresses can be subtracted as numbers.
constexpr const char* kProbeStorage[] = {
    "01  KS-PROBE.",
    "    05  KS-P0 USAGE POINTER.",
    "    05  KS-N0 REDEFINES KS-P0 PIC 9(18) COMP-5.",
    "    05  KS-P1 USAGE POINTER.",
    "    05  KS-N1 REDEFINES KS-P1 PIC 9(18) COMP-5.",
    "    05  KS-D PIC 9(9).",
};

void add_line(std::string& out, const std::string& text) {
    // Seven blanks put the text in column 8, past the sequence and indicator columns.
    out += "       " + text + "\n";
}

}  // namespace

std::optional<std::vector<int64_t>> run_offset_probe(const fs::path& dir,
                                                     const std::string& program,
                                                     const std::vector<ProbedItem>& items,
                                                     std::string* log) {
    std::string source = program;
    for (const char* line : kProbeStorage) {
        add_line(source, line);
    }
    add_line(source, "PROCEDURE DIVISION.");
    for (const ProbedItem& item : items) {
        add_line(source, "    SET KS-P0 TO ADDRESS OF " + item.record);
        add_line(source, "    SET KS-P1 TO ADDRESS OF");
        add_line(source, "        " + item.reference);
        add_line(source, "    COMPUTE KS-D = KS-N1 - KS-N0");
        add_line(source, "    DISPLAY KS-D");
    }
    add_line(source, "    STOP RUN.");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // cobc reads it.
    std::ofstream(dir / "probe.cbl") << source;
    const std::string command = "cd '" + dir.string() +
                                "' && cobc -std=mf -x -o probe probe.cbl >probe.log 2>&1 && "
                                "./probe >offsets.txt 2>>probe.log";
    const int rc = std::system(command.c_str());
    *log = read_file((dir / "probe.log").string());
    if (rc != 0) {
        return std::nullopt;
    }
    std::vector<int64_t> offsets;
    std::istringstream in(read_file((dir / "offsets.txt").string()));
    for (std::string line; std::getline(in, line);) {
        offsets.push_back(std::stoll(line));
    }
    return offsets;
}

}  // namespace ks::cobol::test
