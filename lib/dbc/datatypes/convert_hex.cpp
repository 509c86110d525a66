// Hexadecimal text and bytes.
#include <cstring>

#include "lib/base/text/text.h"
#include "lib/dbc/datatypes/convert.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/messages.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/truncation.h"
#include "lib/dbc/datatypes/value_errors.h"

DBCRETURN DBCCharToBinaryS(DBCHANDLE hMsgQueue, KSBYTE_T* Binary, DBCLEN cbBinaryMax,
                           const KSTCHAR_T* Char, DBCLEN cChar) {
    // A null buffer or a size below one counts as no room: nothing is zeroed, and the first digit
    // pair already ends in truncation.
    DBCLEN room = Binary != nullptr && cbBinaryMax > 0 ? cbBinaryMax : 0;
    if (room > 0) {
        std::memset(Binary, 0, static_cast<std::size_t>(room));
    }
    DBCLEN length = DBCStrLenS(Char, cChar);
    DBCLEN written = 0;
    for (DBCLEN i = 0; i < length; i += 2) {
        bool pair = length - i >= 2;
        // Room is checked before the digits, so a pair that does not fit is never examined: with
        // room for one byte, "41zz" gives "01004", not "22018". A lone last digit skips this check
        // because it needs no room.
        if (pair && written == room) {
            ks::dbc::RegisterTruncation(hMsgQueue);
            break;
        }
        int high = ks_ctox_s(Char[i]);
        // The 0 stands in for the missing digit and lets the test below judge the lone digit by
        // itself.
        int low = pair ? ks_ctox_s(Char[i + 1]) : 0;
        if (high < 0 || low < 0) {
            ks::dbc::RegisterValueError(hMsgQueue, "22018", DBCMSG_NO_HEX_LITERAL_S);
            break;
        }
        if (pair) {
            Binary[written++] = static_cast<KSBYTE_T>(high << 4 | low);
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DBCBinaryToCharS(DBCHANDLE hMsgQueue, KSTCHAR_T* Target, DBCLEN cTarget,
                           const KSBYTE_T* Source, DBCLEN cbSource) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    DBCLEN length = DBCByteLengthS(Source, cbSource);
    // Not even the NUL fits, so nothing is written; it counts as truncation only if there were
    // bytes to convert.
    if (Target == nullptr || cTarget < 1) {
        if (length > 0) {
            ks::dbc::RegisterTruncation(hMsgQueue);
        }
        return DBCGetMsgCodeS(hMsgQueue);
    }
    DBCLEN written = 0;
    for (DBCLEN i = 0; i < length; ++i) {
        // Three characters are two digits and the NUL. With cTarget 4 the first byte fits, then 4
        // - 2 is less than 3 and the loop stops, leaving index 2 for the NUL.
        if (cTarget - written < 3) {
            ks::dbc::RegisterTruncation(hMsgQueue);
            break;
        }
        Target[written++] = kDigits[Source[i] >> 4];
        Target[written++] = kDigits[Source[i] & 0x0F];
    }
    Target[written] = '\0';
    return DBCGetMsgCodeS(hMsgQueue);
}
