// Length-counted strings: lengths, searches, comparisons, upper case and trimming.
#include "lib/dbc/strings/dbcstring.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

#include "lib/base/text/collation.h"

namespace {

DBCLEN Measure(const void* source, DBCLEN length) {
    if (source == nullptr) {
        return 0;
    }
    if (length == DBC_NTS) {
        std::size_t size = std::strlen(static_cast<const char*>(source));
        return static_cast<DBCLEN>(std::min<std::size_t>(size, INT32_MAX));
    }
    return length > 0 ? length : 0;
}

std::string_view Text(const KSTCHAR_T* source, DBCLEN length) {
    return source != nullptr ? std::string_view(source, static_cast<std::size_t>(length))
                             : std::string_view();
}

bool IsWhiteSpace(KSTCHAR_T c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The length without trailing blanks and NULs.
inline DBCLEN TrimmedLength(const KSTCHAR_T* source, DBCLEN length) {
    length = Measure(source, length);
    while (length > 0 && (source[length - 1] == ' ' || source[length - 1] == '\0')) {
        --length;
    }
    return length;
}

// Whether a NUL lies inside the text; short texts, the usual case, are
// searched in place.
inline bool HoldsNul(std::string_view text) {
    if (text.size() > 16) {
        return text.find('\0') != std::string_view::npos;
    }
    for (char c : text) {
        if (c == '\0') {
            return true;
        }
    }
    return false;
}

int Sign(int value) {
    return (value > 0) - (value < 0);
}

// DBCStrSortS of texts already trimmed; `left_counted` and `right_counted`
// tell a text that may hold a NUL (one not measured to its NUL).
inline int SortTrimmed(std::string_view left, bool left_counted, std::string_view right,
                       bool right_counted) {
    if (left == right) {
        return 0;
    }
    if (ks::text::CurrentCollation() == ks::text::Collation::kBinary) {
        return ks::text::CollateBinary(left, right);
    }
    const bool left_nul = left_counted && HoldsNul(left);
    const bool right_nul = right_counted && HoldsNul(right);
    if (left_nul || right_nul) {
        return left_nul != right_nul ? (left_nul ? 1 : -1) : ks::text::CollateBinary(left, right);
    }
    return ks::text::CollateStringSort(left, right);
}

}  // namespace

DBCLEN DBCLengthS(const KSTCHAR_T* Source, DBCLEN cSource) {
    return Measure(Source, cSource);
}

DBCLEN DBCByteLengthS(const KSBYTE_T* Source, DBCLEN cSource) {
    return Measure(Source, cSource);
}

DBCLEN DBCStrLenS(const KSTCHAR_T* Source, DBCLEN cSource) {
    return TrimmedLength(Source, cSource);
}

DBCLEN DBCBinLenS(const KSBYTE_T* Source, DBCLEN cSource) {
    DBCLEN length = DBCByteLengthS(Source, cSource);
    while (length > 0 && Source[length - 1] == 0) {
        --length;
    }
    return length;
}

const KSTCHAR_T* DBCStrChrS(const KSTCHAR_T* String, DBCLEN cStringMax, KSTCHAR_T Char) {
    if (String != nullptr && cStringMax == DBC_NTS) {
        return std::strchr(String, Char);
    }
    DBCLEN length = DBCLengthS(String, cStringMax);
    return length > 0 ? static_cast<const KSTCHAR_T*>(
                            std::memchr(String, Char, static_cast<std::size_t>(length)))
                      : nullptr;
}

const KSTCHAR_T* DBCStrStrS(const KSTCHAR_T* String, DBCLEN cString, const KSTCHAR_T* Substring,
                            DBCLEN cSubstring) {
    if (String != nullptr && Substring != nullptr && cString == DBC_NTS && cSubstring == DBC_NTS) {
        return std::strstr(String, Substring);
    }
    std::string_view text = Text(String, DBCLengthS(String, cString));
    std::string_view sought = Text(Substring, DBCLengthS(Substring, cSubstring));
    if (text.empty() || sought.empty()) {
        return nullptr;
    }
    std::size_t at = text.find(sought);
    return at == std::string_view::npos ? nullptr : String + at;
}

int DBCBinCmpS(const KSBYTE_T* Left, DBCLEN cbLeft, const KSBYTE_T* Right, DBCLEN cbRight) {
    DBCLEN left = DBCBinLenS(Left, cbLeft);
    DBCLEN right = DBCBinLenS(Right, cbRight);
    if (left == 0 || right == 0) {
        return (left != 0) - (right != 0);
    }
    int common = std::memcmp(Left, Right, static_cast<std::size_t>(std::min(left, right)));
    return common != 0 ? Sign(common) : (left > right) - (left < right);
}

// Trailing blanks and NULs are padding on both paths, so a blank-padded and a
// NUL-padded copy of one text are equal, as they are to the bare text.
int DBCStrCmpS(const KSTCHAR_T* Left, DBCLEN cLeft, const KSTCHAR_T* Right, DBCLEN cRight) {
    std::string_view left = Text(Left, TrimmedLength(Left, cLeft));
    std::string_view right = Text(Right, TrimmedLength(Right, cRight));
    // The same characters are equal in every order below.
    if (left == right) {
        return 0;
    }
    // A text measured to its terminating NUL holds none.
    if ((cLeft != DBC_NTS && HoldsNul(left)) || (cRight != DBC_NTS && HoldsNul(right))) {
        return DBCBinCmpS(reinterpret_cast<const KSBYTE_T*>(Left), static_cast<DBCLEN>(left.size()),
                          reinterpret_cast<const KSBYTE_T*>(Right),
                          static_cast<DBCLEN>(right.size()));
    }
    if (left.empty() && right.empty()) {
        return 0;
    }
    return ks::text::Collate(left, right);
}

// Under the binary collation DBCStrCmpS compares the bytes of every text,
// which is a total order already; under the string sort a text holding a
// NUL compares by its bytes with any other, so those texts come after the
// others, among themselves by their bytes.
int DBCStrSortS(const KSTCHAR_T* Left, DBCLEN cLeft, const KSTCHAR_T* Right, DBCLEN cRight) {
    return SortTrimmed(Text(Left, TrimmedLength(Left, cLeft)), cLeft != DBC_NTS,
                       Text(Right, TrimmedLength(Right, cRight)), cRight != DBC_NTS);
}

namespace ks::dbc {

SortProbe::SortProbe(const KSTCHAR_T* text, DBCLEN length)
    : text_(Text(text, TrimmedLength(text, length))),
      may_hold_nul_(length != DBC_NTS && HoldsNul(text_)) {}

int SortProbe::Compare(const KSTCHAR_T* other, DBCLEN length) const {
    return SortTrimmed(text_, may_hold_nul_, Text(other, TrimmedLength(other, length)),
                       length != DBC_NTS);
}

}  // namespace ks::dbc

// Texts unequal in the collation are unequal bytewise too; texts holding a
// NUL compare bytewise, so they are equal only as the same bytes.
bool DBCStrEqualS(const KSTCHAR_T* Left, DBCLEN cLeft, const KSTCHAR_T* Right, DBCLEN cRight) {
    std::string_view left = Text(Left, TrimmedLength(Left, cLeft));
    std::string_view right = Text(Right, TrimmedLength(Right, cRight));
    if (!ks::text::CollateEqual(left, right)) {
        return false;
    }
    return left == right || (!HoldsNul(left) && !HoldsNul(right));
}

int DBCStrCollS(const KSTCHAR_T* Left, DBCLEN cLeft, const KSTCHAR_T* Right, DBCLEN cRight) {
    std::string_view left = Text(Left, DBCStrLenS(Left, cLeft));
    std::string_view right = Text(Right, DBCStrLenS(Right, cRight));
    if (left.empty() && right.empty()) {
        return 0;
    }
    return ks::text::Collate(left, right);
}

namespace ks::dbc {

bool SameName(const KSTCHAR_T* Left, DBCLEN cLeft, const KSTCHAR_T* Right, DBCLEN cRight) {
    return Text(Left, DBCStrLenS(Left, cLeft)) == Text(Right, DBCStrLenS(Right, cRight));
}

}  // namespace ks::dbc

void DBCStrToUpperS(KSTCHAR_T* String, DBCLEN cString) {
    DBCLEN length = DBCLengthS(String, cString);
    for (DBCLEN i = 0; i < length; ++i) {
        if (String[i] >= 'a' && String[i] <= 'z') {
            String[i] = static_cast<KSTCHAR_T>(String[i] - 'a' + 'A');
        }
    }
}

DBCLEN DBCStrTrimLeftS(KSTCHAR_T* String, DBCLEN cString) {
    DBCLEN length = DBCLengthS(String, cString);
    DBCLEN blanks = 0;
    while (blanks < length && IsWhiteSpace(String[blanks])) {
        ++blanks;
    }
    if (blanks == 0) {
        return length;
    }
    DBCLEN rest = length - blanks;
    std::memmove(String, String + blanks, static_cast<std::size_t>(rest));
    String[rest] = '\0';
    return rest;
}

DBCLEN DBCStrTrimRightS(KSTCHAR_T* String, DBCLEN cString) {
    DBCLEN length = DBCLengthS(String, cString);
    DBCLEN trimmed = DBCStrLenS(String, cString);
    if (trimmed != length) {
        String[trimmed] = '\0';
    }
    return trimmed;
}

// The left trim is given the trimmed length: a text of exactly cString
// characters without trailing blanks has no NUL behind it.
DBCLEN DBCStrTrimS(KSTCHAR_T* String, DBCLEN cString) {
    DBCLEN trimmed = DBCStrTrimRightS(String, cString);
    if (trimmed <= 0) {
        return trimmed;
    }
    return DBCStrTrimLeftS(String, trimmed);
}
