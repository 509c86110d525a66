// The program's text from the OEM into the ANSI code page the Windows drivers take.
#include "runtime/esql/execute/hosttext.h"

#include "lib/base/text/cp850.h"

namespace ks::esql {

// A character the ANSI code page lacks (line graphics) keeps its byte.
void OemTextIn(std::string& text) {
    for (char& c : text) {
        if (auto ansi = text::OemToAnsiByte(static_cast<unsigned char>(c))) {
            c = static_cast<char>(*ansi);
        }
    }
}

}  // namespace ks::esql
