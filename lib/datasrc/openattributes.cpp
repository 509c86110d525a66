// Open and table attribute strings read into settings, kept per string.
#include "lib/datasrc/openattributes.h"

#include <cstdlib>
#include <string_view>
#include <utility>

#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/fields/fieldconvert.h"
#include "lib/dbc/strings/attr.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/strings/keptsettings.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::datasrc {
namespace {

// Turns an attribute string into a settings structure. OpenSettingsOf and TableSettingsOf pass the
// string, with ReadOpen or ReadTable as its reader, to a store of kept results. The reader walks
// the pairs through ForEachAttribute and fills only the members whose keywords occur, so an empty
// optional means that the string did not mention the setting. Keywords and named values are
// compared through DBCStrCmpS, not byte by byte.
bool Same(std::string_view left, const char* right) {
    return DBCStrCmpS(left.data(), static_cast<DBCLEN>(left.size()), right, DBC_NTS) == 0;
}

// An empty value is blank too, since the search then finds nothing.
bool IsBlank(std::string_view value) {
    return value.find_first_not_of(" \t") == std::string_view::npos;
}

// Leading digits in `base` (0: automatic), as strtol reads them.
long Number(std::string_view value, int base) {
    // strtol needs a terminated string, which a view does not promise, so up to 31 characters are
    // copied. A value without leading digits gives 0.
    std::string text(value.substr(0, 31));
    return std::strtol(text.c_str(), nullptr, base);
}

// A decimal setting; a blank value leaves it as it was.
template <typename Number_t>
void SetDecimal(std::optional<Number_t>& setting, std::string_view value) {
    // Only blanks are skipped: "abc" sets 0, and "12x" sets 12.
    if (!IsBlank(value)) {
        setting = static_cast<Number_t>(Number(value, 10));
    }
}

// Calls `visit` once for each pair, in the order the cursor gives them. The views borrow the
// pair's memory, so a visitor has to copy what it keeps, as ReadOpen does for the code table. If
// the string cannot be opened, nothing is visited.
template <typename Visit>
void ForEachAttribute(DBCHANDLE queue, const char* text, DBCLEN length, Visit visit) {
    DBCHANDLE cursor = DBCOpenAttributeStringS(queue, text, length);
    if (cursor == nullptr) {
        return;
    }
    while (PDBCATTR_S pair = DBCNextAttributeS(queue, cursor)) {
        std::string_view keyword(pair->keyword, pair->ckeyword == DBC_NTS
                                                    ? std::char_traits<char>::length(pair->keyword)
                                                    : pair->ckeyword);
        std::string_view value(pair->value, pair->cvalue == DBC_NTS
                                                ? std::char_traits<char>::length(pair->value)
                                                : pair->cvalue);
        visit(keyword, value);
    }
    DBCCloseAttributeStringS(queue, cursor);
}

// Anything but "Yes" clears the flag, even an empty value. A bit is never in both masks, so the
// last of repeated keywords wins: for mask 4, "Yes" and then "No" leaves 4 in `flags_cleared` and
// 0 in `flags_set`.
void SetFlag(DSOPENSETTINGS& s, KSBYTE_T mask, std::string_view value) {
    if (Same(value, "Yes")) {
        s.flags_set |= mask;
        s.flags_cleared &= static_cast<KSBYTE_T>(~mask);
    } else {
        s.flags_cleared |= mask;
        s.flags_set &= static_cast<KSBYTE_T>(~mask);
    }
}

DSOPENSETTINGS ReadOpen(DBCHANDLE queue, const char* text, DBCLEN length) {
    DSOPENSETTINGS s;
    ForEachAttribute(queue, text, length, [&](std::string_view keyword, std::string_view value) {
        if (Same(keyword, "Mode")) {
            // An unknown value sets DS_MODE_NONE, which differs from a missing keyword: that
            // leaves `mode` empty.
            s.mode = Same(value, "Delete")   ? DS_MODE_DELETE
                     : Same(value, "Insert") ? DS_MODE_INSERT
                     : Same(value, "Select") ? DS_MODE_SELECT
                     : Same(value, "Update") ? DS_MODE_UPDATE
                                             : DS_MODE_NONE;
        } else if (Same(keyword, "AsciiSign7")) {
            SetFlag(s, DS_FLAG_ASCII_SIGN7, value);
        } else if (Same(keyword, "OemToAnsi")) {
            SetFlag(s, DS_FLAG_OEM_TO_ANSI, value);
        } else if (Same(keyword, "Ebcdic")) {
            SetFlag(s, DS_FLAG_EBCDIC, value);
        } else if (Same(keyword, "SignEbcdic")) {
            SetFlag(s, DS_FLAG_SIGN_EBCDIC, value);
        } else if (Same(keyword, "Y2KSplit")) {
            SetDecimal(s.y2ksplit, value);
        } else if (Same(keyword, "BaseCentury")) {
            SetDecimal(s.base_century, value);
        } else if (Same(keyword, "CodeTable")) {
            s.codetable = std::string(value);
        }
        static constexpr const char* kPassedOn[] = {"IsolationLevel", "Timeout",     "Autocommit",
                                                    "RetryTimeout",   "Environment", "CheckKeys",
                                                    "CheckReclen"};
        for (const char* name : kPassedOn) {
            if (Same(keyword, name)) {
                // The keyword is written as the table above spells it, not as the string did.
                // Repeated keywords are appended again, in their order.
                s.passed += std::string(";") + name + "=" + std::string(value);
                if (Same(keyword, "Autocommit")) {
                    // Autocommit is both passed on and read here. A value other than "Off" or "On"
                    // keeps what an earlier pair set.
                    s.autocommit = Same(value, "Off")  ? std::optional<int>(0)
                                   : Same(value, "On") ? std::optional<int>(1)
                                                       : s.autocommit;
                }
            }
        }
        if (Same(keyword, "Variables")) {
            s.passed += ";Variables={" + std::string(value) + "}";
        }
    });
    return s;
}

DSTABLESETTINGS ReadTable(DBCHANDLE queue, const char* text, DBCLEN length) {
    DSTABLESETTINGS s;
    ForEachAttribute(queue, text, length, [&](std::string_view keyword, std::string_view value) {
        if (Same(keyword, "NullCharacter")) {
            // Base 0 takes decimal, hexadecimal and octal: "32", "0x20" and "040" all give 32.
            // Only the low byte is kept, so 256 becomes 0. Unlike the lengths below, a blank value
            // sets 0.
            s.null_character =
                Same(value, "Space") ? ' ' : static_cast<KSBYTE_T>(Number(value, 0) & 0xFF);
        } else if (Same(keyword, "MaxRecLen")) {
            SetDecimal(s.maxreclen, value);
        } else if (Same(keyword, "MinRecLen")) {
            SetDecimal(s.minreclen, value);
        } else if (Same(keyword, "RecordingMode")) {
            // Any other value leaves the recording mode as it was.
            if (Same(value, "Variable")) {
                s.variable = true;
            } else if (Same(value, "Fixed")) {
                s.variable = false;
            }
        }
    });
    return s;
}

}  // namespace

DSOPENSETTINGS OpenSettingsOf(DBCHANDLE queue, const char* text, DBCLEN length) {
    // Made on the first call and never deleted, so it stays usable while other static objects are
    // destroyed at exit.
    static auto* kept = new ks::dbc::KeptSettings<DSOPENSETTINGS>;
    return kept->Of(queue, text, length, ReadOpen);
}

DSTABLESETTINGS TableSettingsOf(DBCHANDLE queue, const char* text) {
    // Kept apart from the open settings, because the same string means something else to each
    // reader. `text` must end in a zero byte, as its length is passed as DBC_NTS.
    static auto* kept = new ks::dbc::KeptSettings<DSTABLESETTINGS>;
    return kept->Of(queue, text, DBC_NTS, ReadTable);
}

}  // namespace ks::datasrc
