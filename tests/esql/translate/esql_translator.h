// The tests' EXEC SQL translator: turns the EXEC SQL blocks of a fixed-form
// COBOL test program into the call sequence of esqlrun32's entries, so that
// cobc can compile it. Test scaffolding for the forms the test programs and
// the embedded-SQL program writer use; anything else is refused.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ks::test::translate {

struct Translation {
    std::string text;                 // the translated program
    std::vector<std::string> errors;  // "file:line: reason"; no text then
};

Translation TranslateEsql(std::string_view source, std::string_view file_name);

}  // namespace ks::test::translate
