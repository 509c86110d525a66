// The usage and SQL type texts of the editor's field rows.
#include "generator/schema/editor/edits/fieldtexts.h"

namespace ks::editor {

namespace {

// "9(5)V9(2)": the integer digits, then the decimal places.
std::string Picture(std::int32_t precision, std::int32_t scale) {
    std::string picture;
    const std::int64_t digits = std::int64_t{precision} - scale;
    if (digits > 1) {
        picture = "9(" + std::to_string(digits) + ")";
    } else if (digits == 1) {
        picture = "9";
    }
    if (scale > 0) {
        picture += "V9";
        if (scale > 1) {
            picture += "(" + std::to_string(scale) + ")";
        }
    }
    return picture;
}

struct Usage {
    std::int32_t code;
    bool sign;
    const char* clause;
};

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

struct TypeName {
    std::int32_t type;
    const char* name;
    enum { kAlone, kLength, kDigits } form;
};

constexpr TypeName kTypeNames[] = {
    {1, "CHAR", TypeName::kLength},           {12, "VARCHAR", TypeName::kLength},
    {-1, "LONGVARCHAR", TypeName::kLength},   {-8, "WCHAR", TypeName::kLength},
    {-9, "WVARCHAR", TypeName::kLength},      {-10, "WLONGVARCHAR", TypeName::kLength},
    {-2, "BINARY", TypeName::kLength},        {-3, "VARBINARY", TypeName::kLength},
    {-4, "LONGVARBINARY", TypeName::kLength}, {3, "DECIMAL", TypeName::kDigits},
    {2, "NUMERIC", TypeName::kDigits},        {-6, "TINYINT", TypeName::kAlone},
    {5, "SMALLINT", TypeName::kAlone},        {4, "INTEGER", TypeName::kAlone},
    {-5, "BIGINT", TypeName::kAlone},         {7, "REAL", TypeName::kAlone},
    {6, "FLOAT", TypeName::kAlone},           {8, "DOUBLE", TypeName::kAlone},
    {91, "DATE", TypeName::kAlone},           {92, "TIME", TypeName::kAlone},
    {93, "TIMESTAMP", TypeName::kAlone},
};

}  // namespace

std::string CobolUsageText(const TLMDB_FIELD_S& field, std::string_view group_text) {
    if (field.GROUP != 0) {
        return std::string(group_text);
    }
    switch (field.NATIVE_TYPE) {
        case 1:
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
            return (usage.sign ? "S" : "") + Picture(field.PRECISION, field.SCALE) + usage.clause;
        }
    }
    return {};
}

std::string SqlTypeText(std::int32_t sql_type, std::int32_t precision, std::int32_t scale,
                        std::string_view unknown_text) {
    for (const TypeName& name : kTypeNames) {
        if (name.type != sql_type) {
            continue;
        }
        std::string text = name.name;
        if (name.form == TypeName::kLength || name.form == TypeName::kDigits) {
            text += "(" + std::to_string(precision);
            if (name.form == TypeName::kDigits && scale >= 1) {
                text += ", " + std::to_string(scale);
            }
            text += ")";
        }
        return text;
    }
    return std::string(unknown_text);
}

}  // namespace ks::editor
