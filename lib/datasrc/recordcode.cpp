// Code conversion of whole records between the file's code page and the
// program's: the text areas through the code table, the OEM code page or
// EBCDIC, the digits and signs of DISPLAY fields, and the overpunch sign
// characters.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "lib/base/text/cp850.h"
#include "lib/base/text/ebcdic.h"
#include "lib/datasrc/tabledata.h"
#include "lib/datasrc/tables/dscodes.h"
#include "lib/dbc/config/codetable.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

using Translate = DBCLEN (*)(DBCHANDLE, const KSTCHAR_T*, DBCLEN, KSTCHAR_T*, DBCLEN);

// Clips each text area to the record and hands it to `apply` in place. With maxreclen 100, an area
// at offset 90 of length 20 gives 10 bytes; one starting at 100 or later leaves no length and is
// skipped. A negative offset needs its own test, since the subtraction would not shorten such an
// area.
template <typename Apply>
void ForEachArea(TABLEDATA& t, KSBYTE_T* record, Apply apply) {
    for (const CHARAREA& area : t.chararealist) {
        DBCLEN length = std::min(area.length, t.maxreclen - area.offset);
        if (area.offset >= 0 && length > 0) {
            apply(record + area.offset, length);
        }
    }
}

void TranslateAreas(TABLEDATA& t, KSBYTE_T* record, Translate translate) {
    // Input and output are the same bytes, and the length the translation returns is dropped, so
    // an area keeps its place and size.
    ForEachArea(t, record, [&](KSBYTE_T* bytes, DBCLEN length) {
        auto* text = reinterpret_cast<KSTCHAR_T*>(bytes);
        // The room one beyond the area: the translation keeps a byte for a
        // NUL that it writes only behind a NUL-terminated input.
        translate(t.hcodetable, text, length, text, length + 1);
    });
}

// The fields of the DISPLAY columns in `record`, with their native type.
template <typename Apply>
void ForEachDisplayField(TABLEDATA& t, KSBYTE_T* record, Apply apply) {
    for (std::size_t i = 1; i < t.columntable.size(); ++i) {
        COLUMNDATA* data = t.columntable[i].get();
        // Callbacks rely on a length of at least 1: they index `length - 1` in an unsigned type,
        // which would wrap at zero.
        if (data == nullptr || data->data == nullptr || data->column->length <= 0) {
            continue;
        }
        apply(data->column->nativetype, record + data->column->offset,
              static_cast<std::size_t>(data->column->length));
    }
}

// Clearing the top two bits turns an EBCDIC digit into the ASCII one, 0xF5 to 0x35, and leaves an
// ASCII digit alone.
KSBYTE_T Low6(KSBYTE_T byte) {
    return static_cast<KSBYTE_T>(byte & 0x3F);
}
// Forces zone F on the low four bits, 0x35 to 0xF5. A sign held in the old zone is lost, so it has
// to be read beforehand.
KSBYTE_T ZoneF(KSBYTE_T byte) {
    return static_cast<KSBYTE_T>((byte & 0x0F) | 0xF0);
}

// EBCDIC digits to ASCII with the embedded sign at `sign` (an EBCDIC zone of
// D or B is negative: ASCII zone 7).
void DigitsFromEbcdic(KSBYTE_T* field, std::size_t length, std::size_t sign) {
    // Read before the loop, because Low6 wipes the upper zone bits: 0xD5 becomes 0x15 and no
    // longer tells its sign.
    KSBYTE_T zone = static_cast<KSBYTE_T>(field[sign] >> 4);
    for (std::size_t i = 0; i < length; ++i) {
        field[i] = Low6(field[i]);
    }
    bool negative = zone == 0xD || zone == 0xB;
    // The digit survives in the low four bits and gets its ASCII zone here: 0xD5 ends as 0x75,
    // while 0xC5 and 0xF5 both end as 0x35.
    field[sign] = static_cast<KSBYTE_T>((field[sign] & 0x0F) | (negative ? 0x70 : 0x30));
}

void DisplayFromEbcdic(int native, KSBYTE_T* field, std::size_t length) {
    switch (native) {
        // A plain field can share the trailing branch: a last digit of zone F counts as not
        // negative and comes out as 0x30 to 0x39 like the others.
        case DS_NATIVE_DISPLAY:
        case DS_NATIVE_DISPLAY_TRAILING:
            DigitsFromEbcdic(field, length, length - 1);
            break;
        case DS_NATIVE_DISPLAY_LEADING:
            DigitsFromEbcdic(field, length, 0);
            break;
        case DS_NATIVE_DISPLAY_TRAILING_SEPARATE:
            for (std::size_t i = 0; i + 1 < length; ++i) {
                field[i] = Low6(field[i]);
            }
            // A separate sign is a character, not a digit. Low6 would turn the EBCDIC minus 0x60
            // into a blank, 0x20.
            ks_ebc2asc(field + length - 1, 1);
            break;
        case DS_NATIVE_DISPLAY_LEADING_SEPARATE:
            for (std::size_t i = 1; i < length; ++i) {
                field[i] = Low6(field[i]);
            }
            ks_ebc2asc(field, 1);
            break;
        default:
            break;
    }
}

// ASCII digits to EBCDIC, the sign byte at `sign` getting zone D when its
// ASCII zone says negative.
void DigitsToEbcdic(KSBYTE_T* field, std::size_t length, std::size_t sign, bool realia) {
    // Taken before ZoneF overwrites the zone of every byte, the sign byte included.
    KSBYTE_T zone = static_cast<KSBYTE_T>(field[sign] & 0xF0);
    for (std::size_t i = 0; i < length; ++i) {
        field[i] = ZoneF(field[i]);
    }
    // Zone 7 is negative for all callers, zone 2 only for the two CA kinds: there 0x25 becomes
    // 0xD5, elsewhere 0xC5.
    bool negative = zone == 0x70 || (realia && zone == 0x20);
    field[sign] = static_cast<KSBYTE_T>((field[sign] & 0x0F) | (negative ? 0xD0 : 0xC0));
}

void DisplayToEbcdic(int native, KSBYTE_T* field, std::size_t length) {
    switch (native) {
        // No sign is written for a plain field: its last digit gets zone F, not C or D.
        case DS_NATIVE_DISPLAY:
            for (std::size_t i = 0; i < length; ++i) {
                field[i] = ZoneF(field[i]);
            }
            break;
        case DS_NATIVE_DISPLAY_TRAILING:
        case DS_NATIVE_CA_DISPLAY_TRAILING:
            DigitsToEbcdic(field, length, length - 1, native == DS_NATIVE_CA_DISPLAY_TRAILING);
            break;
        case DS_NATIVE_DISPLAY_LEADING:
        case DS_NATIVE_CA_DISPLAY_LEADING:
            DigitsToEbcdic(field, length, 0, native == DS_NATIVE_CA_DISPLAY_LEADING);
            break;
        case DS_NATIVE_DISPLAY_TRAILING_SEPARATE:
            for (std::size_t i = 0; i + 1 < length; ++i) {
                field[i] = ZoneF(field[i]);
            }
            // ZoneF would make 0xFD of an ASCII minus, 0x2D, so the sign goes through the
            // character conversion.
            ks_asc2ebc(field + length - 1, 1);
            break;
        case DS_NATIVE_DISPLAY_LEADING_SEPARATE:
            for (std::size_t i = 1; i < length; ++i) {
                field[i] = ZoneF(field[i]);
            }
            ks_asc2ebc(field, 1);
            break;
        default:
            break;
    }
}

KSBYTE_T OverpunchToAscii(KSBYTE_T byte) {
    if (byte == 0x7B) {
        return 0x30;
    }
    if (byte >= 0x41 && byte <= 0x49) {
        return static_cast<KSBYTE_T>(byte - 0x41 + 0x31);
    }
    if (byte == 0x7D) {
        return 0x70;
    }
    if (byte >= 0x4A && byte <= 0x52) {
        return static_cast<KSBYTE_T>(byte - 0x4A + 0x71);
    }
    return byte;
}

// The inverse of OverpunchToAscii for the twenty signed digits. A positive digit is always
// overpunched, 0x35 to E, since nothing in the byte tells it from an unsigned one.
KSBYTE_T AsciiToOverpunch(KSBYTE_T byte) {
    if (byte == 0x30) {
        return 0x7B;
    }
    if (byte >= 0x31 && byte <= 0x39) {
        return static_cast<KSBYTE_T>(byte - 0x31 + 0x41);
    }
    if (byte == 0x70) {
        return 0x7D;
    }
    if (byte >= 0x71 && byte <= 0x79) {
        return static_cast<KSBYTE_T>(byte - 0x71 + 0x4A);
    }
    return byte;
}

// Only the embedded-sign kinds are touched, and in them only the sign byte; plain, separate-sign
// and CA fields keep their bytes.
void ConvertSignBytes(TABLEDATA& t, KSBYTE_T* record, KSBYTE_T (*convert)(KSBYTE_T)) {
    ForEachDisplayField(t, record, [&](int native, KSBYTE_T* field, std::size_t length) {
        if (native == DS_NATIVE_DISPLAY_TRAILING) {
            field[length - 1] = convert(field[length - 1]);
        } else if (native == DS_NATIVE_DISPLAY_LEADING) {
            field[0] = convert(field[0]);
        }
    });
}

using ConvertByte = std::optional<unsigned char> (*)(unsigned char) noexcept;

// The text column holding byte `offset` of the record.
std::string ColumnAt(const TABLEDATA& t, DBCLEN offset) {
    for (int i = 1; i <= t.table->columns; ++i) {
        const DSCOLUMN_S* column = DSColumnAt(t.table, i);
        // The range is half open, and where columns overlap the lowest numbered one with a name
        // wins.
        if (column != nullptr && offset >= column->offset &&
            offset < column->offset + column->length && column->name != nullptr) {
            return column->name;
        }
    }
    return "?";
}

// The text areas between the OEM and the ANSI code page, all or none: the
// first character the target code page lacks is named, and the record stays
// as it was.
bool ConvertOem(DBCHANDLE queue, TABLEDATA& t, KSBYTE_T* record, ConvertByte convert,
                const char* target) {
    const KSBYTE_T* lacking = nullptr;
    ForEachArea(t, record, [&](KSBYTE_T* bytes, DBCLEN length) {
        // The first pass only looks. ForEachArea cannot be stopped, so once a byte is found this
        // condition makes the remaining areas do nothing.
        for (DBCLEN i = 0; lacking == nullptr && i < length; ++i) {
            lacking = convert(bytes[i]) ? nullptr : bytes + i;
        }
    });
    if (lacking != nullptr) {
        char character[8];
        std::snprintf(character, sizeof character, "0x%02X", unsigned{*lacking});
        const std::string where = std::string(character) + " of column " +
                                  ColumnAt(t, static_cast<DBCLEN>(lacking - record));
        DBCRegisterMsgS(queue, "22018", 1, DBC_ERROR, target, where.c_str());
        return false;
    }
    ForEachArea(t, record, [&](KSBYTE_T* bytes, DBCLEN length) {
        for (DBCLEN i = 0; i < length; ++i) {
            // The dereference is valid because the first pass found a counterpart for every byte
            // of these areas.
            bytes[i] = *convert(bytes[i]);
        }
    });
    return true;
}

}  // namespace

// A code table takes the place of the EBCDIC and OEM steps, whose flags then have no effect. Only
// a character refused by ConvertOem gives false.
bool ConvertRecordFromFile(DBCHANDLE hMsgQueue, TABLEDATA& t, KSBYTE_T* record) {
    if (t.hcodetable != nullptr) {
        TranslateAreas(t, record, DBCTranslateStringFromDataSourceS);
    } else {
        // The mirror of the conversion to the file: EBCDIC first, then OEM.
        if ((t.settings.flags & DS_FLAG_EBCDIC) != 0) {
            ForEachArea(t, record,
                        [](KSBYTE_T* bytes, DBCLEN length) { ks_ebc2asc(bytes, length); });
            ForEachDisplayField(t, record, DisplayFromEbcdic);
        }
        if ((t.settings.flags & DS_FLAG_OEM_TO_ANSI) != 0 &&
            !ConvertOem(hMsgQueue, t, record, ks::text::OemToAnsiByte,
                        "The ANSI code page has no character for the OEM character ")) {
            return false;
        }
    }
    // Runs on either path. After the EBCDIC step a signed digit is already 0x30 to 0x39 or 0x70 to
    // 0x79, which OverpunchToAscii leaves as it is.
    if ((t.settings.flags & DS_FLAG_SIGN_EBCDIC) != 0) {
        ConvertSignBytes(t, record, OverpunchToAscii);
    }
    return true;
}

bool ConvertToFile(DBCHANDLE hMsgQueue, TABLEDATA& t, KSBYTE_T* record) {
    if (t.hcodetable != nullptr) {
        TranslateAreas(t, record, DBCTranslateStringToDataSourceS);
    } else {
        // OEM comes first because its tables expect ANSI bytes, not EBCDIC ones. It also means
        // that a refusal leaves the record untouched, so the insert, update and delete calls can
        // return at once without converting back.
        if ((t.settings.flags & DS_FLAG_OEM_TO_ANSI) != 0 &&
            !ConvertOem(hMsgQueue, t, record, ks::text::AnsiToOemByte,
                        "The OEM code page has no character for the ANSI character ")) {
            return false;
        }
        if ((t.settings.flags & DS_FLAG_EBCDIC) != 0) {
            ForEachArea(t, record,
                        [](KSBYTE_T* bytes, DBCLEN length) { ks_asc2ebc(bytes, length); });
            ForEachDisplayField(t, record, DisplayToEbcdic);
        }
    }
    // Must follow the digit conversion: signs already in EBCDIC zones C or D match no case of
    // AsciiToOverpunch and stay.
    if ((t.settings.flags & DS_FLAG_SIGN_EBCDIC) != 0) {
        ConvertSignBytes(t, record, AsciiToOverpunch);
    }
    return true;
}
