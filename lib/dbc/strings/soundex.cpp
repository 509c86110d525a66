// The soundex code of a text (DBCSoundexS).
#include <string_view>

#include "lib/dbc/strings/dbcstring.h"

namespace {

constexpr char kNoCode = '\0';
constexpr char kSkipped = '-';    // vowels and y: the last code stays
constexpr char kSeparator = '+';  // h and w: the last code is forgotten

// The action of each letter from a to z.
constexpr std::string_view kLetterCodes = "-123-12+-22455-12623-1+2-2";
static_assert(kLetterCodes.size() == 26);

char CodeOf(KSTCHAR_T c) {
    if (c >= 'A' && c <= 'Z') {
        c = static_cast<KSTCHAR_T>(c - 'A' + 'a');
    }
    return c >= 'a' && c <= 'z' ? kLetterCodes[static_cast<std::size_t>(c - 'a')] : kSkipped;
}

}  // namespace

// The first character stands for itself (upper-cased) and its own code does
// not count; equal codes in a row are written once, unless h or w stands
// between them.
DBCRETURN DBCSoundexS(DBCHANDLE hMsgQueue, const KSTCHAR_T* Source, DBCLEN cSource,
                      KSTCHAR_T* Target, DBCLEN cTargetMax) {
    KSTCHAR_T result[5] = "0000";
    DBCLEN length = DBCStrLenS(Source, cSource);
    if (length > 0) {
        KSTCHAR_T first = Source[0];
        result[0] =
            first >= 'a' && first <= 'z' ? static_cast<KSTCHAR_T>(first - 'a' + 'A') : first;
        int filled = 1;
        char last = kNoCode;
        for (DBCLEN i = 1; i < length && filled < 4; ++i) {
            char code = CodeOf(Source[i]);
            if (code == kSeparator) {
                last = kNoCode;
            } else if (code != kSkipped && code != last) {
                result[filled++] = code;
                last = code;
            }
        }
    }
    return DBCStrCpyS(hMsgQueue, Target, cTargetMax, result, DBC_NTS);
}
