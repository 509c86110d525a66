// Text a program hands over (statement texts, cursor names, names and
// statements in host variables) in the character set the drivers take.
#pragma once

#include <string>

namespace ks::esql {

// On Windows the program's text is in the OEM code page and goes to the
// drivers in the ANSI code page; elsewhere it goes as the program holds it.
void OemTextIn(std::string& text);

}  // namespace ks::esql
