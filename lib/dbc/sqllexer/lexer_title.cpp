// Whether the running program is WINWORD, which alone may have line ends ignored inside words.
#include "lib/base/platform/process/process.h"
#include "lib/dbc/sqllexer/lexer_keywordlist.h"
#include "lib/dbc/sqllexer/lexer_scan.h"

namespace ks::dbc::lexer {

bool ProgramTitleIsWinword() {
    // The program does not change while the process runs.
    static const bool is_winword =
        StrCmpInsensitive(ks::os::FileTitle(ks::os::ProgramFileName()), "WINWORD") == 0;
    return is_winword;
}

}  // namespace ks::dbc::lexer
