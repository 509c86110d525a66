// Usage words and codes, and the storage of elementary and group items.
#include "generator/schema/copybook/storage.h"

#include <algorithm>
#include <string_view>

#include "lib/cobol/fieldtypes.h"

namespace ks::cobol {
namespace {

// Turns the usage of a data description entry into a form, and a form with its picture into the
// bytes, digits, scale and sign of one occurrence. UsageFormOf finds the form from a token;
// LayoutOfElementary asks UsageCode for the code, settles the fixed-size forms first and sizes the
// others by that code. GroupUsageCode uses the same mapping, so groups and items agree. Nothing
// here keeps state between calls.
struct UsageWord {
    std::string_view text;
    CblUsageForm form;
};

// Usage words outside the keyword table.
constexpr UsageWord kUsageWords[] = {
    {"COMP-N", CblUsageForm::kCompX},
    {"COMPUTATIONAL-N", CblUsageForm::kCompX},
    {"INDEX", CblUsageForm::kIndex},
    {"POINTER", CblUsageForm::kPointer},
    {"PROCEDURE-POINTER", CblUsageForm::kPointer},
    {"FUNCTION-POINTER", CblUsageForm::kPointer},
    {"PROGRAM-POINTER", CblUsageForm::kPointer},
    {"BINARY-CHAR", CblUsageForm::kBinaryChar},
    {"BINARY-SHORT", CblUsageForm::kBinaryShort},
    {"BINARY-LONG", CblUsageForm::kBinaryLong},
    {"BINARY-DOUBLE", CblUsageForm::kBinaryDouble},
    {"FLOAT-SHORT", CblUsageForm::kFloatShort},
    {"FLOAT-LONG", CblUsageForm::kFloatLong},
    {"NATIONAL", CblUsageForm::kNational},
};

// Fixed sizes, and digits chosen so that an SQL integer type derived from
// them holds every value of the item: a signed 2-byte item needs SMALLINT
// (4 digits), an unsigned one INTEGER (5 digits).
struct FixedBinary {
    int32_t size;
    int32_t signed_digits;
    int32_t unsigned_digits;
};

// The default stands for BINARY-DOUBLE, but other forms would get its 8 bytes too, so call this
// only for the five forms that LayoutOfElementary lists in front of it. The digits are not those
// of the largest value: a signed byte reaches 127 yet reports 2.
FixedBinary FixedBinaryOf(CblUsageForm form) {
    switch (form) {
        case CblUsageForm::kBinaryChar:
            return {1, 2, 3};
        case CblUsageForm::kBinaryShort:
            return {2, 4, 5};
        case CblUsageForm::kBinaryLong:
        case CblUsageForm::kIndex:
            return {4, 9, 10};
        default:
            return {8, 18, 20};
    }
}

// For the DISPLAY-like forms the picture decides; for the others the form alone does, so PIC X
// COMP-X still gives the native code.
int32_t UsageCode(CblUsageForm form, const PictureInfo& picture, bool has_picture) {
    switch (form) {
        case CblUsageForm::kNone:
        case CblUsageForm::kDisplay:
        case CblUsageForm::kDisplay1:
        case CblUsageForm::kNational:  // the picture tells the storage, as for DISPLAY
            if (picture.alphanumeric) {
                return CBL_USAGE_ALPHANUM;
            }
            // An item without a picture, such as a group, must not pass for a numeric DISPLAY
            // item.
            return has_picture && picture.numeric ? CBL_USAGE_DISPLAY : CBL_USAGE_NONE;
        case CblUsageForm::kComp:
            return CBL_USAGE_BINARY;
        case CblUsageForm::kComp0:
            return CBL_USAGE_COMP0;
        case CblUsageForm::kComp1:
        case CblUsageForm::kFloatShort:
            return CBL_USAGE_COMP1;
        case CblUsageForm::kComp2:
        case CblUsageForm::kFloatLong:
            return CBL_USAGE_COMP2;
        case CblUsageForm::kComp3:
            return CBL_USAGE_PACKED;
        case CblUsageForm::kComp6:
            return CBL_USAGE_COMP6;
        case CblUsageForm::kComp5:
        case CblUsageForm::kCompX:
        case CblUsageForm::kBinaryChar:
        case CblUsageForm::kBinaryShort:
        case CblUsageForm::kBinaryLong:
        case CblUsageForm::kBinaryDouble:
        case CblUsageForm::kIndex:
            return CBL_USAGE_NATIVE;
        case CblUsageForm::kPointer:
            return CBL_USAGE_NONE;
    }
    return CBL_USAGE_NONE;
}

// Decimal digits of the largest unsigned value of `bytes` bytes.
int64_t DigitsOfBytes(int64_t bytes) {
    // Two bytes: 481648 / 100000 is 4, plus one gives 5, as in 65535. Eight bytes give 19 + 1 =
    // 20.
    return bytes * 240824 / 100000 + 1;  // bytes * 8 * log10(2), rounded down, plus one
}

}  // namespace

std::optional<CblUsageForm> UsageFormOf(const CBLTOKEN& token) {
    switch (token.cls) {
        case CBL_KW_BINARY:
        case CBL_KW_COMP:
        case CBL_KW_COMP_4:
            return CblUsageForm::kComp;
        case CBL_KW_COMP_0:
            return CblUsageForm::kComp0;
        case CBL_KW_COMP_1:
            return CblUsageForm::kComp1;
        case CBL_KW_COMP_2:
            return CblUsageForm::kComp2;
        case CBL_KW_COMP_3:
        case CBL_KW_PACKED_DECIMAL:
            return CblUsageForm::kComp3;
        case CBL_KW_COMP_5:
            return CblUsageForm::kComp5;
        case CBL_KW_COMP_6:
            return CblUsageForm::kComp6;
        case CBL_KW_COMP_X:
            return CblUsageForm::kCompX;
        case CBL_KW_DISPLAY:
            return CblUsageForm::kDisplay;
        case CBL_KW_DISPLAY_1:
            return CblUsageForm::kDisplay1;
        case CBL_TOKEN_WORD:
            for (const UsageWord& word : kUsageWords) {
                // The match is exact, so the token's text must already be in upper case like the
                // table.
                if (word.text == token.text) {
                    return word.form;
                }
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

// A group has no picture of its own, so a numeric one is made up. With an empty picture a DISPLAY
// group would yield CBL_USAGE_NONE, just as if it had no usage.
int32_t GroupUsageCode(CblUsageForm form) {
    if (form == CblUsageForm::kNone) {
        return CBL_USAGE_NONE;
    }
    PictureInfo numeric;
    numeric.numeric = true;
    return UsageCode(form, numeric, true);
}

// These are the forms whose size LayoutOfElementary finds without counting positions. A form added
// here needs a fixed size there too, or an item without a picture comes out with 0 bytes.
bool NeedsNoPicture(CblUsageForm form) {
    switch (form) {
        case CblUsageForm::kComp1:
        case CblUsageForm::kComp2:
        case CblUsageForm::kFloatShort:
        case CblUsageForm::kFloatLong:
        case CblUsageForm::kBinaryChar:
        case CblUsageForm::kBinaryShort:
        case CblUsageForm::kBinaryLong:
        case CblUsageForm::kBinaryDouble:
        case CblUsageForm::kIndex:
        case CblUsageForm::kPointer:
            return true;
        default:
            return false;
    }
}

ElementaryLayout LayoutOfElementary(CblUsageForm form, bool has_picture, const PictureInfo& picture,
                                    int32_t sign, bool is_unsigned) {
    ElementaryLayout out;
    out.form = form;
    out.usage = UsageCode(form, picture, has_picture);
    out.digits = picture.positions;
    out.scale = picture.scale;
    const int64_t d = out.digits;
    if (out.usage == CBL_USAGE_DISPLAY) {
        // A sign kind from a SIGN clause wins; without one, an S means a trailing sign that takes
        // no byte. Other usages ignore `sign` and look at the S alone.
        out.sign =
            sign != CBL_SIGN_NONE ? sign : (picture.is_signed ? CBL_SIGN_TRAILING : CBL_SIGN_NONE);
    } else {
        out.sign = picture.is_signed ? CBL_SIGN_SIGNED : CBL_SIGN_NONE;
    }
    // These forms return before the sizing by usage code, which would work from the picture's
    // positions, and those are 0 when there is no picture.
    switch (form) {
        case CblUsageForm::kBinaryChar:
        case CblUsageForm::kBinaryShort:
        case CblUsageForm::kBinaryLong:
        case CblUsageForm::kBinaryDouble:
        case CblUsageForm::kIndex: {
            const FixedBinary fixed = FixedBinaryOf(form);
            // Signed unless written UNSIGNED; an S in a picture has no say here.
            const bool is_signed = !is_unsigned;
            out.size = fixed.size;
            out.digits = is_signed ? fixed.signed_digits : fixed.unsigned_digits;
            out.scale = 0;
            out.sign = is_signed ? CBL_SIGN_SIGNED : CBL_SIGN_NONE;
            return out;
        }
        case CblUsageForm::kPointer:
            out.size = 8;  // an address of the 64-bit builds
            out.digits = 0;
            out.scale = 0;
            return out;
        default:
            break;
    }
    switch (out.usage) {
        case CBL_USAGE_COMP1:
            out.size = 4;
            break;
        case CBL_USAGE_COMP2:
            out.size = 8;
            break;
        case CBL_USAGE_PACKED:
            // Two digits a byte, with a half byte kept for the sign even when there is no S: 4 and
            // 5 digits both take 3 bytes.
            out.size = d / 2 + 1;
            break;
        case CBL_USAGE_BINARY:
        case CBL_USAGE_NATIVE:
            if (form == CblUsageForm::kCompX && picture.only_x) {
                // PIC X(n) COMP-X is an unsigned binary number of n bytes.
                out.size = d;
                // Here the positions count bytes, not digits: PIC X(2) COMP-X takes 2 bytes and
                // reports 5 digits.
                out.digits = DigitsOfBytes(d);
            } else {
                out.size = BinaryBytes(d, out.sign != CBL_SIGN_NONE);
            }
            break;
        case CBL_USAGE_COMP6:
            // Only a signed item spends a half byte on the sign: 4 digits take 2 bytes unsigned
            // but 3 signed.
            out.size = out.sign != CBL_SIGN_NONE ? d / 2 + 1 : (d + 1) / 2;
            break;
        case CBL_USAGE_DISPLAY:
            // A separate sign has a byte of its own, so S9(4) takes 5 bytes with it and 4 without.
            out.size = d + ((out.sign == CBL_SIGN_LEADING_SEPARATE ||
                             out.sign == CBL_SIGN_TRAILING_SEPARATE)
                                ? 1
                                : 0);
            break;
        case CBL_USAGE_COMP0:
            // COMP-0 never leaves as a usage code of its own: up to 5 digits become a 2-byte
            // binary, more become DISPLAY with one byte a digit. `form` still says kComp0.
            if (d <= 5) {
                out.usage = CBL_USAGE_BINARY;
                out.size = 2;
            } else {
                out.usage = CBL_USAGE_DISPLAY;
                out.size = d;
                // The sign was set above for a usage other than DISPLAY and has to change to a
                // kind that DISPLAY items use.
                if (out.sign == CBL_SIGN_SIGNED) {
                    out.sign = CBL_SIGN_TRAILING;
                }
            }
            break;
        default:
            // Alphanumeric: one byte a position, two for N and G.
            out.size = d + picture.national;
            break;
    }
    return out;
}

}  // namespace ks::cobol
