// The EXEC SQL blocks of a fixed-form COBOL source (indicator in column 7,
// text in columns 8-72): where each lies and the SQL text it holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ks::test::translate {

struct ExecBlock {
    int first_line = 0;  // counted from 1
    int last_line = 0;
    int indent = 0;      // columns before EXEC
    std::string sql;     // between EXEC SQL and END-EXEC, one space between words
    bool period = false; // END-EXEC.
};

struct SourceBlocks {
    std::vector<std::string> lines;
    std::vector<ExecBlock> blocks;
    std::vector<std::string> errors;  // "N: reason", N the line
};

SourceBlocks ReadExecBlocks(std::string_view source);

// The source with every line of a block blank, for the data description
// parser.
std::string WithoutBlocks(const SourceBlocks& source);

}  // namespace ks::test::translate
