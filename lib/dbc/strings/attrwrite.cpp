// Writing attribute strings that read back as they were written.
#include <string>
#include <string_view>

#include "lib/dbc/strings/attrtoken.h"

namespace ks::attr {

bool BracesPairUp(std::string_view text) {
    int depth = 0;
    for (KSCHAR_T c : text) {
        depth += c == '{' ? 1 : c == '}' ? -1 : 0;
        if (depth < 0) {
            return false;
        }
    }
    return depth == 0;
}

namespace {

// A plain loop: find_first_of searches the four characters once per byte.
bool HoldsSeparator(std::string_view text) {
    for (const char c : text) {
        if (c == ';' || c == '=' || c == '{' || c == '}') {
            return true;
        }
    }
    return false;
}

}  // namespace

void AppendText(std::string& out, std::string_view text) {
    if (!HoldsSeparator(text)) {
        out += text;
    } else {
        out += '{';
        out += text;
        out += '}';
    }
}

void AppendPair(std::string& out, std::string_view keyword, std::string_view value) {
    if (!out.empty()) {
        out += ';';
    }
    AppendText(out, keyword);
    out += '=';
    AppendText(out, value);
}

}  // namespace ks::attr
