// SQL scripts cut into statements at every ";" the SQL lexer reads as a
// token, so that ";" inside literals, delimited names and comments does not
// cut.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ks::fh {

// The statements of `script`, each without its ";"; statements holding only
// white space are left out; the text after the last ";" is the last one.
std::vector<std::string> SplitScript(std::string_view script);

}  // namespace ks::fh
