// The description lines of one field of a COBOL record: level, PICTURE and USAGE.
#include "generator/cobol/mapping/recordfield.h"

#include <string_view>

#include "generator/cobol/names/cobolname.h"

namespace ks::cobolgen {

namespace {


std::string SubName(const std::string& data_name, std::string_view suffix) {
    return MakeCobolName(std::string_view(data_name).substr(0, kCutBeforeSuffix), suffix);
}

std::string Picture(const ColumnLayout& column) {
    const bool signed_code = column.cobol_type >= 3 && column.cobol_type <= 16 &&
                             column.cobol_type != 6 && column.cobol_type != 10;
    const std::string sign = signed_code ? "S" : "";
    const auto p = column.precision;
    const auto s = column.scale;
    if (s != 0 && p != 0) {
        return "PIC " + sign + "9(" + std::to_string(p - s) + ")V9(" + std::to_string(s) + ")";
    }
    if (s != 0) {
        return "PIC " + sign + "V9(" + std::to_string(s) + ")";
    }
    return "PIC " + sign + "9(" + std::to_string(p) + ")";
}

struct SubField {
    std::string_view suffix;
    std::string_view picture;
};

constexpr SubField kYear = {"-YEAR", "PIC S9(4) COMP-5"};
constexpr SubField kMonth = {"-MONTH", "PIC 9(4) COMP-5"};
constexpr SubField kDay = {"-DAY", "PIC 9(4) COMP-5"};
constexpr SubField kHour = {"-HOUR", "PIC 9(4) COMP-5"};
constexpr SubField kMinute = {"-MINUTE", "PIC 9(4) COMP-5"};
constexpr SubField kSecond = {"-SECOND", "PIC 9(4) COMP-5"};
constexpr SubField kFraction = {"-FRACTION", "PIC 9(9) COMP-5"};

void WriteSubFields(const ColumnLayout& column, std::initializer_list<SubField> fields,
                    std::string& out) {
    for (const SubField& field : fields) {
        out += "           10 " + Padded(SubName(column.data_name, field.suffix), 22) + " " +
               std::string(field.picture) + ".\n";
    }
}

// What follows the picture clause of a numeric code; null for codes that
// are written otherwise. Codes 11 and 22 are binary in machine order, as
// the file handler reads them: COMP-5, since a COMP-X item is stored
// big-endian by GnuCOBOL and its value would arrive byte-swapped.
const char* UsageTail(std::int32_t code) {
    switch (code) {
        case 3: case 18: return " COMP.\n";
        case 4: return " COMP-0.\n";
        case 7: case 19: return " COMP-3.\n";
        case 8: case 20: return " COMP-4.\n";
        case 9: case 11: case 21: case 22: return " COMP-5.\n";
        case 10: return " COMP-6.\n";
        case 12: return " SIGN TRAILING.\n";
        case 13: return " SIGN LEADING.\n";
        case 14: return " SIGN TRAILING SEPARATE.\n";
        case 15: return " SIGN LEADING SEPARATE.\n";
        case 16: case 24: return " PACKED-DECIMAL.\n";
        case 17: return " BINARY.\n";
        case 23: return ".\n";
        default: return nullptr;
    }
}

}  // namespace

std::string Padded(std::string_view text, std::size_t width) {
    std::string padded(text);
    if (padded.size() < width) {
        padded.append(width - padded.size(), ' ');
    }
    return padded;
}

void WriteRecordField(const ColumnLayout& column, std::string& out) {
    const std::int32_t code = column.cobol_type;
    if (code >= 100 && code <= 102) {
        out += "         05 " + column.data_name + ".\n";
    } else if (code >= 2 && code <= 24 && (column.null_mapping == 1 || column.null_mapping == 2)) {
        out += "         05 " + SubName(column.data_name, "-G") + ".\n";
        out += "           10 " + Padded(column.data_name, 22) + " ";
    } else {
        out += "         05 " + Padded(column.data_name, 24) + " ";
    }
    switch (code) {
        case 1: case 2: out += "PIC X(" + std::to_string(column.length) + ").\n"; return;
        case 5: out += "USAGE COMP-1.\n"; return;
        case 6: out += "USAGE COMP-2.\n"; return;
        case 100: WriteSubFields(column, {kYear, kMonth, kDay}, out); return;
        case 101: WriteSubFields(column, {kHour, kMinute, kSecond}, out); return;
        case 102:
            WriteSubFields(column, {kYear, kMonth, kDay, kHour, kMinute, kSecond, kFraction}, out);
            return;
        case 103: out += "PIC X(16).\n"; return;
        default: break;
    }
    if (const char* tail = UsageTail(code)) {
        out += Picture(column) + tail;
        return;
    }
    // A four-byte Btrieve date (code 200) and any code without a usage of
    // its own: its bytes as text.
    out += "PIC X(" + std::to_string(column.length) + ").\n";
}

}  // namespace ks::cobolgen
