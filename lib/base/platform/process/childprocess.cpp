// A command line split into arguments by the Windows C run time's rules.
#include "lib/base/platform/process/childprocess.h"

namespace ks::os {
namespace {

bool Blank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (i < line.size() && Blank(line[i])) {
        ++i;
    }
    // An empty or all-blank line gives an empty vector, without even a program name.
    if (i == line.size()) {
        return arguments;
    }
    // The program name: no escapes.
    std::string program;
    if (line[i] == '"') {
        const std::size_t end = line.find('"', i + 1);
        // An unclosed quote takes the rest of the line. Text right after the closing quote still
        // joins the name: "a b"c d gives a bc, then d.
        program = line.substr(i + 1, (end == std::string_view::npos ? line.size() : end) - i - 1);
        i = end == std::string_view::npos ? line.size() : end + 1;
    }
    while (i < line.size() && !Blank(line[i])) {
        program += line[i++];
    }
    arguments.push_back(program);
    for (;;) {
        while (i < line.size() && Blank(line[i])) {
            ++i;
        }
        if (i == line.size()) {
            return arguments;
        }
        std::string argument;
        bool quoted = false;
        // Quotes may open and close inside one argument, so a"b c"d is ab cd, and a lone pair ""
        // still yields an empty argument.
        while (i < line.size() && (quoted || !Blank(line[i]))) {
            std::size_t backslashes = 0;
            while (i < line.size() && line[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < line.size() && line[i] == '"') {
                // Three backslashes and a quote: 3 / 2 gives one backslash, and the odd one left
                // makes the quote literal.
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    argument += '"';
                } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    argument += '"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                argument.append(backslashes, '\\');
                // The run of backslashes may have reached the end of the line or an unquoted
                // blank, which ends the argument.
                if (i < line.size() && (quoted || !Blank(line[i]))) {
                    argument += line[i++];
                }
            }
        }
        arguments.push_back(argument);
    }
}

}  // namespace ks::os
