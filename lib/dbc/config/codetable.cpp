// Characters and strings translated through a code table, to and from a data source or the network.
#include "lib/dbc/config/codetable.h"

#include <algorithm>
#include <cstring>

#include "lib/dbc/strings/dbcstring.h"

namespace {

using Direction = unsigned char (TRANSTAB::*)[256];

// Translates single bytes and whole strings through the `to` or `from` half of a table. The public
// functions only choose a half, passed as a pointer to member, and hand over to Translate or to
// one of two string routines. Data source and network share the same entries, so those two
// routines differ only when the handle is null. No state is kept between calls.
KSTCHAR_T Translate(DBCHANDLE table, Direction direction, KSTCHAR_T c) {
    if (table == nullptr) {
        return c;
    }
    // The cast keeps the index within 0..255 where char is signed: byte 0xE4 would otherwise index
    // at -28.
    unsigned char mapped =
        (static_cast<PTRANSTAB>(table)->*direction)[static_cast<unsigned char>(c)];
    return mapped != 0 ? static_cast<KSTCHAR_T>(mapped) : c;
}

// Translates the text less trailing blanks, as much as fits beside a NUL.
DBCLEN TranslateWithTable(DBCHANDLE table, Direction direction, const KSTCHAR_T* in, DBCLEN cIn,
                          KSTCHAR_T* out, DBCLEN cOutMax) {
    // The length leaves out trailing blanks, so text of nothing but blanks takes the empty branch
    // and stores a NUL even for a counted input. The callers have already ensured room for that
    // byte.
    const DBCLEN length = DBCStrLenS(in, cIn);
    if (length == 0) {
        out[0] = '\0';
        return 0;
    }
    // One byte is held back for counted input too: "ABC" with cIn 3 and cOutMax 3 yields 2 bytes.
    const DBCLEN count = std::min(length, cOutMax - 1);
    for (DBCLEN i = 0; i < count; ++i) {
        // Each byte is read before its own position is written, so translating in place works.
        out[i] = Translate(table, direction, in[i]);
    }
    if (cIn == DBC_NTS) {
        out[count] = '\0';
    }
    return count;
}

DBCLEN ToOrFromDataSource(DBCHANDLE table, Direction direction, const KSTCHAR_T* in, DBCLEN cIn,
                          KSTCHAR_T* out, DBCLEN cOutMax) {
    if (out == nullptr || cOutMax <= 0) {
        return 0;
    }
    if (table != nullptr) {
        return TranslateWithTable(table, direction, in, cIn, out, cOutMax);
    }
    if (in != out) {
        // The copy may be cut to fit, so the result is measured on `out`, not on `in`.
        DBCStrCpyS(nullptr, out, cOutMax, in, cIn);
        return DBCStrLenS(out, DBC_NTS);
    }
    // In place nothing is written. A counted length is capped by the room: cIn 10 with cOutMax 4
    // measures only the first 4 bytes.
    return DBCStrLenS(out, cIn == DBC_NTS ? DBC_NTS : std::min(cIn, cOutMax));
}

DBCLEN ToOrFromNetwork(DBCHANDLE table, Direction direction, const KSTCHAR_T* in, DBCLEN cIn,
                       KSTCHAR_T* out, DBCLEN cOutMax) {
    if (out == nullptr || cOutMax <= 0) {
        return 0;
    }
    if (table != nullptr) {
        return TranslateWithTable(table, direction, in, cIn, out, cOutMax);
    }
    // With cOutMax 8, a DBC_NTS input may fill 7 bytes and a counted one all 8.
    const DBCLEN room = cIn == DBC_NTS ? cOutMax - 1 : cOutMax;
    const DBCLEN count = std::min(DBCLengthS(in, cIn), room);
    if (count > 0) {
        // memmove, because `in` and `out` may be the same buffer.
        std::memmove(out, in, static_cast<std::size_t>(count));
    }
    if (cIn == DBC_NTS) {
        // Within bounds, since `room` was reduced by one for this case.
        out[count] = '\0';
    }
    return count;
}

}  // namespace

KSTCHAR_T DBCTranslateCharToDataSourceS(DBCHANDLE TranslationTable, KSTCHAR_T Char) {
    return Translate(TranslationTable, &TRANSTAB::to, Char);
}

KSTCHAR_T DBCTranslateCharFromDataSourceS(DBCHANDLE TranslationTable, KSTCHAR_T Char) {
    return Translate(TranslationTable, &TRANSTAB::from, Char);
}

KSTCHAR_T DBCTranslateCharToNetworkS(DBCHANDLE TranslationTable, KSTCHAR_T Char) {
    return Translate(TranslationTable, &TRANSTAB::to, Char);
}

KSTCHAR_T DBCTranslateCharFromNetworkS(DBCHANDLE TranslationTable, KSTCHAR_T Char) {
    return Translate(TranslationTable, &TRANSTAB::from, Char);
}

DBCLEN DBCTranslateStringToDataSourceS(DBCHANDLE TranslationTable, const KSTCHAR_T* StringIn,
                                       DBCLEN cStringIn, KSTCHAR_T* StringOut,
                                       DBCLEN cStringOutMax) {
    return ToOrFromDataSource(TranslationTable, &TRANSTAB::to, StringIn, cStringIn, StringOut,
                              cStringOutMax);
}

DBCLEN DBCTranslateStringFromDataSourceS(DBCHANDLE TranslationTable, const KSTCHAR_T* StringIn,
                                         DBCLEN cStringIn, KSTCHAR_T* StringOut,
                                         DBCLEN cStringOutMax) {
    return ToOrFromDataSource(TranslationTable, &TRANSTAB::from, StringIn, cStringIn, StringOut,
                              cStringOutMax);
}

DBCLEN DBCTranslateStringToNetworkS(DBCHANDLE TranslationTable, const KSTCHAR_T* StringIn,
                                    DBCLEN cStringIn, KSTCHAR_T* StringOut, DBCLEN cStringOutMax) {
    return ToOrFromNetwork(TranslationTable, &TRANSTAB::to, StringIn, cStringIn, StringOut,
                           cStringOutMax);
}

DBCLEN DBCTranslateStringFromNetworkS(DBCHANDLE TranslationTable, const KSTCHAR_T* StringIn,
                                      DBCLEN cStringIn, KSTCHAR_T* StringOut,
                                      DBCLEN cStringOutMax) {
    return ToOrFromNetwork(TranslationTable, &TRANSTAB::from, StringIn, cStringIn, StringOut,
                           cStringOutMax);
}
