// A command docs/sql-over-cobol-files.md gives a shop, read from the guide
// itself so that the tests run it as written.
#pragma once

#include <fstream>
#include <string>

namespace ks::test {

// The first indented line of the guide's section `section` (its heading
// line) that begins with `word` and a space, without its indent; empty
// where there is none.
inline std::string GuideCommandLine(const std::string& section, const std::string& word) {
    std::ifstream guide(KS_SQL_OVER_COBOL_FILES_DOC);
    bool in_section = false;
    for (std::string line; std::getline(guide, line);) {
        if (line.starts_with("#")) {
            in_section = line == section;
        } else if (in_section && line.starts_with("    " + word + " ")) {
            return line.substr(4);
        }
    }
    return {};
}

}  // namespace ks::test
