// Decimal text to double.
#include <string_view>

#include "lib/dbc/datatypes/decimaldouble.h"
#include "lib/base/text/whitespace.h"
#include "lib/dbc/datatypes/convert.h"
#include "lib/dbc/datatypes/convert_double.h"
#include "lib/dbc/messages/messages.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/truncation.h"
#include "lib/dbc/datatypes/value_errors.h"

namespace {

// The work buffer of the conversion holds this many characters and a NUL.
constexpr std::size_t kMostDoubleCharacters = 99;

// ReadDecimalDouble skips nothing in front of a number, so leading white space has to go first.
// The same helper then shows whether only white space follows the number.
std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && ks::text::IsWhiteSpace(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

}  // namespace

namespace ks::dbc {

bool CharToDouble(DBCHANDLE hMsgQueue, const KSTCHAR_T* String, DBCLEN cString, double* value) {
    std::string_view text = EffectiveText(String, cString);
    // The cut comes before the leading white space is removed, so that space counts toward the 99
    // characters. A text cut here can still fail below and then registers both messages.
    if (text.size() > kMostDoubleCharacters) {
        text = text.substr(0, kMostDoubleCharacters);
        RegisterTruncation(hMsgQueue);
    }
    text = TrimLeft(text);
    ks::text::DecimalDouble number = ks::text::ReadDecimalDouble(text);
    // For "12 x" the number has length 2 and the rest trims to "x", so the whole text is refused.
    if (number.length == 0 || number.overflow || !TrimLeft(text.substr(number.length)).empty()) {
        RegisterValueError(hMsgQueue, "22018", DBCMSG_NO_NUMERIC_LITERAL_S);
        return false;
    }
    *value = number.value;
    return true;
}

}  // namespace ks::dbc

DBCRETURN DBCCharToDoubleS(DBCHANDLE hMsgQueue, double* pDouble, const KSTCHAR_T* String,
                           DBCLEN cString) {
    // A local value keeps the caller's double untouched on failure.
    double value = 0.0;
    if (ks::dbc::CharToDouble(hMsgQueue, String, cString, &value) && pDouble != nullptr) {
        *pDouble = value;
    }
    return DBCGetMsgCodeS(hMsgQueue);
}
