// SQL scripts cut into statements at every ";" the SQL lexer reads as a token.
#include "runtime/filehandler/tables/scriptsplit.h"

#include "lib/dbc/sqllexer/lexer.h"
#include "runtime/filehandler/sql/sqlscan.h"

namespace ks::fh {

namespace {

// Empty text counts as blank too, so ";;" or a closing ";" adds no statement.
bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

}  // namespace

// Pieces keep their surrounding white space, and one holding only a comment is kept, since IsBlank
// looks at white space alone.
std::vector<std::string> SplitScript(std::string_view script) {
    std::vector<std::string> statements;
    auto add = [&](std::string_view text) {
        if (!IsBlank(text)) {
            statements.emplace_back(text);
        }
    };
    size_t start = 0;
    SqlScan scan(script);
    while (scan.Next()) {
        if (scan.token().type != DBC_TOKEN_SEMICOLON) {
            continue;
        }
        // In "A;B" the token lies at 1: the piece is one character from 0, and the next starts at
        // 2.
        size_t end = static_cast<size_t>(scan.token().pos);
        if (end < start || end > script.size()) {
            break;
        }
        add(script.substr(start, end - start));
        start = end + 1;
    }
    add(script.substr(start));
    return statements;
}

}  // namespace ks::fh
