// The usage and SQL type texts of the editor's field rows.
#include "generator/schema/editor/edits/fieldtexts.h"

#include "lib/odbc/sqltypelist.h"

namespace ks::editor {

namespace {

// "9(5)V9(2)": the integer digits, then the decimal places.
std::string Picture(std::int32_t precision, std::int32_t scale) {
    std::string picture;
    // Precision counts all digits, so the integer part is what the scale leaves: 7 and 2 give 5.
    // The subtraction is done in 64 bits so that extreme values cannot overflow.
    const std::int64_t digits = std::int64_t{precision} - scale;
    if (digits > 1) {
        picture = "9(" + std::to_string(digits) + ")";
    } else if (digits == 1) {
        picture = "9";
    }
    // Precision 2 with scale 2 has no integer digits and gives "V9(2)"; precision 5 with scale 1
    // gives "9(4)V9".
    if (scale > 0) {
        picture += "V9";
        if (scale > 1) {
            picture += "(" + std::to_string(scale) + ")";
        }
    }
    return picture;
}

// The code is compared with a field's NATIVE_TYPE, and sign puts an "S" before the picture. Each
// clause starts with a blank because it is appended directly to the picture.
struct Usage {
    std::int32_t code;
    bool sign;
    const char* clause;
};

// Some clauses occur twice, once with and once without the sign: codes 2 and 17 are both BINARY, 7
// and 19 both COMP-3.
constexpr Usage kUsages[] = {
    {2, true, " BINARY"},
    {7, true, " COMP-3"},
    {8, true, " COMP-4"},
    {9, true, " COMP-5"},
    {10, false, " COMP-6"},
    {12, false, " DISPLAY TRAILING"},
    {13, false, " DISPLAY LEADING"},
    {14, false, " DISPLAY TRAILING SEPARATE"},
    {15, false, " DISPLAY LEADING SEPARATE"},
    {16, true, " PACKED_DECIMAL"},
    {17, false, " BINARY"},
    {19, false, " COMP-3"},
    {20, false, " COMP-4"},
    {21, false, " COMP-5"},
    {23, false, " DISPLAY"},
    {24, false, " PACKED DECIMAL"},
};

}  // namespace

std::string CobolUsageText(const TLMDB_FIELD_S& field, std::string_view group_text) {
    // The group test comes first, so a group's type code has no influence on its text.
    if (field.GROUP != 0) {
        return std::string(group_text);
    }
    switch (field.NATIVE_TYPE) {
        case 1:
            // A precision of 0 gives a bare "X", while 1 gives "X(1)".
            return field.PRECISION < 1 ? "X" : "X(" + std::to_string(field.PRECISION) + ")";
        case 4:
            return "COMP-0";
        case 5:
            return "COMP-1";
        case 6:
            return "COMP-2";
        default:
            break;
    }
    for (const Usage& usage : kUsages) {
        if (usage.code == field.NATIVE_TYPE) {
            // Code 7 with precision 7 and scale 2 becomes "S9(5)V9(2) COMP-3".
            return (usage.sign ? "S" : "") + Picture(field.PRECISION, field.SCALE) + usage.clause;
        }
    }
    return {};
}

std::string SqlTypeText(std::int32_t sql_type, std::int32_t precision, std::int32_t scale,
                        std::string_view unknown_text) {
    using ks::odbc::TypeSize;
    const ks::odbc::NamedSqlType* type =
        ks::odbc::FindNamedSqlType(sql_type, ks::odbc::TypeList::kFieldDialog);
    if (type != nullptr) {
        std::string text = type->name;
        if (type->size != TypeSize::kNone) {
            text += "(" + std::to_string(precision);
            // A scale below 1 is left out, so precision 9 with scale 0 gives "(9)" and not "(9,
            // 0)". Types with a size other than kDigits show the precision alone.
            if (type->size == TypeSize::kDigits && scale >= 1) {
                text += ", " + std::to_string(scale);
            }
            text += ")";
        }
        return text;
    }
    return std::string(unknown_text);
}

}  // namespace ks::editor
