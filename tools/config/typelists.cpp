// What the Type Mappings page offers per SQL type, and the texts of layouts and NULL choices.
#include "tools/config/typelists.h"

#include <algorithm>

#include "lib/cobol/typemap.h"

namespace ks::config {

namespace {

// Decides which COBOL types and date or time layouts are offered for each SQL type, and supplies
// the texts that go with them. Range and Plain build simple lists of codes, DateLike adds a
// structure type and the layouts, and AllowedTypesOf builds the lists once and picks one by SQL
// type. The code ranges depend on the cobol constants being consecutive numbers in the expected
// order.
std::vector<std::int32_t> Range(std::int32_t first, std::int32_t last) {
    std::vector<std::int32_t> codes;
    // Both ends are included; a first above last gives an empty list.
    for (std::int32_t code = first; code <= last; ++code) {
        codes.push_back(code);
    }
    return codes;
}

// Alphanumeric and the structure, then the numeric types each with
// `layouts`, then `last` when not 0.
std::vector<AllowedType> DateLike(std::int32_t structure, const std::vector<std::int32_t>& layouts,
                                  std::int32_t last) {
    std::vector<AllowedType> list = {{cobol::kAlphanumeric, {}}, {structure, {}}};
    // Every code from kBinarySigned to kPacked is offered, so a constant added between them shows
    // up here too.
    for (std::int32_t code = cobol::kBinarySigned; code <= cobol::kPacked; ++code) {
        list.push_back({code, layouts});
    }
    if (last != 0) {
        list.push_back({last, {}});
    }
    return list;
}

std::vector<AllowedType> Plain(const std::vector<std::int32_t>& codes) {
    std::vector<AllowedType> list;
    for (std::int32_t code : codes) {
        list.push_back({code, {}});
    }
    return list;
}

}  // namespace

const std::vector<AllowedType>& AllowedTypesOf(std::int16_t sql_type) {
    using namespace cobol;
    static const std::vector<AllowedType> numeric = Plain(Range(kAlphanumeric, kPacked));
    static const std::vector<AllowedType> character = Plain({kAlphanumeric});
    static const std::vector<AllowedType> floating = Plain({kAlphanumeric, kComp2});
    static const std::vector<AllowedType> real = Plain({kAlphanumeric, kComp1});
    static const std::vector<AllowedType> guid = Plain({kAlphanumeric, kOdbcGuid});
    static const std::vector<AllowedType> date =
        DateLike(kOdbcDate, Range(kFormatYyyymmdd, kDateFormatLast), kBtrieveDate);
    // The trailing 0 means no extra type; date and timestamp end with kBtrieveDate.
    static const std::vector<AllowedType> time =
        DateLike(kOdbcTime, Range(kFormatHhmmss, kFormatHhmm), 0);
    static const std::vector<AllowedType> timestamp =
        DateLike(kOdbcTimestamp, Range(kFormatYyyymmdd, kDateFormatLast), kBtrieveDate);
    switch (sql_type) {
        case kSqlBinary: case kSqlChar: case kSqlLongvarbinary: case kSqlLongvarchar:
        case kSqlVarbinary: case kSqlVarchar:
            return character;
        case kSqlDouble: case kSqlFloat:
            return floating;
        case kSqlReal:
            return real;
        case kSqlGuid:
            return guid;
        case kSqlDate:
            return date;
        case kSqlTime:
            return time;
        case kSqlTimestamp:
            return timestamp;
        // An SQL type not named above gets the full range from kAlphanumeric to kPacked, without
        // layouts.
        default:
            return numeric;
    }
}

std::string_view LayoutText(std::int32_t code) {
    static constexpr std::string_view kLayouts[] = {"YYYYMMDD", "YYMMDD", "YYYYDDD", "YYDDD", "DDMMYYYY",
                                                    "DDMMYY",   "DDDYYYY", "DDDYY", "HHMMSS", "HHMM"};
    // The test keeps the index inside the table. Codes start at 1, so 3 gives kLayouts[2],
    // "YYYYDDD"; the table's order has to follow the cobol constants. Other codes, 0 included,
    // give an empty text.
    return code >= cobol::kFormatYyyymmdd && code <= cobol::kFormatHhmm ? kLayouts[code - 1]
                                                                      : std::string_view();
}

std::string_view CobolTypeText(std::int32_t code) { return cobol::FieldTypeText(code); }

const std::vector<NullChoice>& NullChoices() {
    // Value 0 stands for no detection, while the text "0" belongs to kNullZero, so text and value
    // must not be mixed up.
    static const std::vector<NullChoice> choices = {
        {0, "<not detected>"},
        {cobol::kNullSpaces, "SPACES"},
        {cobol::kNullLowValues, "LOW-VALUES"},
        {cobol::kNullZero, "0"}};
    return choices;
}

}  // namespace ks::config
