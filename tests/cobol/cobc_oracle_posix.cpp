#include "tests/cobol/cobc_oracle.h"

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/cobol/support.h"

namespace ks::cobol::test {

namespace fs = std::filesystem;

bool have_cobc() {
    return std::system("cobc --version >/dev/null 2>&1") == 0;
}

std::string upper(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

std::vector<OracleItem> read_listing(const std::string& listing) {
    static const std::regex entry(R"(^(\d{5}) (\S+) +(\d\d) +([^ ,]+)(.*)$)");
    static const std::regex redefines(R"(REDEFINES (\S+))");
    static const std::regex occurs(R"(OCCURS (\d+)(?: TO (\d+))?)");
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
        std::smatch m;
        if (!in_table || !std::regex_match(line, m, entry)) {
            continue;
        }
        const int32_t level = std::stoi(m[3]);
        if (level == 66 || level == 88 || level == 78) {
            continue;
        }
        OracleItem item;
        item.level = level;
        item.name = upper(m[4]);
        const std::string rest = m[5];
        std::smatch o;
        if (std::regex_search(rest, o, occurs)) {
            item.occurs = std::stoll(o[2].matched ? o[2].str() : o[1].str());
        }
        const int64_t listed = std::stoll(m[1]);
        const bool group = m[2] == "GROUP";
        item.size_one = group && item.occurs > 0 ? listed / item.occurs : listed;
        while (!open.empty() && (open.back().level >= level || level == 1 || level == 77)) {
            open.pop_back();
        }
        std::smatch r;
        if (std::regex_search(rest, r, redefines)) {
            const std::string target = upper(r[1]);
            for (size_t i = items.size(); i > 0; --i) {
                if (items[i - 1].name == target) {
                    item.offset = items[i - 1].offset;
                    break;
                }
            }
        } else if (!open.empty()) {
            item.offset = open.back().end;
        }
        const int64_t end = item.offset + item.size_one * item.occurs;
        if (!open.empty()) {
            open.back().end = std::max(open.back().end, end);
        }
        items.push_back(item);
        open.push_back(Open{level, items.size() - 1, item.offset});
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

constexpr const char* kProbeStorage[] = {
    "01  KS-PROBE.",
    "    05  KS-P0 USAGE POINTER.",
    "    05  KS-N0 REDEFINES KS-P0 PIC 9(18) COMP-5.",
    "    05  KS-P1 USAGE POINTER.",
    "    05  KS-N1 REDEFINES KS-P1 PIC 9(18) COMP-5.",
    "    05  KS-D PIC 9(9).",
};

void add_line(std::string& out, const std::string& text) {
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
