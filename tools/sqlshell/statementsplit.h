// SQL text cut into its statements at the ";" that end them: a ";" inside a
// string, a delimited identifier or a comment ends nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ks::sqlshell {

struct SqlPiece {
    std::string text;  // the statement without its ";"
    int line = 0;      // where it starts, from 1
};

// The statements of the text; stretches of blanks and comments alone are
// left out.
std::vector<SqlPiece> SplitStatements(std::string_view text);

}  // namespace ks::sqlshell
