// Values as text.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>

#include "lib/base/platform/entryguard.h"
#include "lib/base/text/text.h"
#include "lib/dbc/datatypes/convert.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/datatypes/interval.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/values/value.h"
#include "lib/dbc/datatypes/value_decimal.h"
#include "lib/dbc/datatypes/value_errors.h"

namespace {

// Numbers are formatted into a work buffer of this size before the copy.
constexpr int kWorkSize = 100;
// The most fraction digits an interval is written with.
constexpr int kMostScale = 80;

void AppendNumber(std::string* text, std::int64_t number, int min_digits) {
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
    (void)ec;
    std::size_t count = static_cast<std::size_t>(end - digits);
    if (count < static_cast<std::size_t>(min_digits)) {
        text->append(static_cast<std::size_t>(min_digits) - count, '0');
    }
    text->append(digits, count);
}

// The interval by its borders: a "-" when it is negative, then the absolute
// value of each field, every field after the first with two digits at least,
// and the fraction with `scale` digits when `scale` is above 0 and the
// interval has seconds. Nothing for invalid borders.
std::string IntervalText(DBCINTERVAL iv, int scale) {
    std::string text;
    const ks::dbc::IntervalLayout* layout = ks::dbc::LayoutOfInterval(iv.start, iv.end);
    if (layout == nullptr) {
        return text;
    }
    if (ks::dbc::GetIntervalSign(iv) < 0) {
        text += '-';
    }
    int field = layout->first;
    std::string_view pattern = layout->pattern;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            if (pattern[i] == '.' && scale <= 0) {
                break;
            }
            text += pattern[i];
            continue;
        }
        ++i;  // the number's kind
        std::int64_t value = ks::dbc::FieldOfInterval(iv, field);
        int digits = field == layout->first ? 1 : 2;
        if (field == ks::dbc::kFractionField) {
            digits = std::min(scale, kMostScale);
        }
        AppendNumber(&text, value < 0 ? -value : value, digits);
        ++field;
    }
    return text;
}

// The text of a value of a type that renders through the work buffer;
// false for the types that do not.
bool FormattedText(const DBCVALUE& v, int scale, std::string* text) {
    char work[kWorkSize];
    switch (v.type) {
        case DBC_VALUE_INTEGER:
            AppendNumber(text, v.data.i, 1);
            return true;
        case DBC_VALUE_DOUBLE:
            ks_sprintf_s(work, kWorkSize, "%G", v.data.f);
            break;
        case DBC_VALUE_DECIMAL:
            *text = ks::dbc::ExactText(ks::dbc::ExactOf(v));
            return true;
        case DBC_VALUE_DATE:
            ks_sprintf_s(work, kWorkSize, "%.4hd-%.2hu-%.2hu", v.data.d.year, v.data.d.month,
                         v.data.d.day);
            break;
        case DBC_VALUE_TIME:
            ks_sprintf_s(work, kWorkSize, "%.2hu:%.2hu:%.2hu", v.data.t.hour, v.data.t.minute,
                         v.data.t.second);
            break;
        case DBC_VALUE_TIMESTAMP:
            ks_sprintf_s(work, kWorkSize, "%.4hd-%.2hu-%.2hu %.2hu:%.2hu:%.2hu", v.data.ts.year,
                         v.data.ts.month, v.data.ts.day, v.data.ts.hour, v.data.ts.minute,
                         v.data.ts.second);
            break;
        case DBC_VALUE_BOOLEAN:
            *text = v.data.b == DBC_BOOL_TRUE    ? "TRUE"
                    : v.data.b == DBC_BOOL_FALSE ? "FALSE"
                                                 : "UNKNOWN";
            return true;
        case DBC_VALUE_INTERVAL:
            *text = IntervalText(v.data.interval, scale);
            return true;
        default:
            return false;
    }
    *text = work;
    return true;
}

DBCRETURN TextData(DBCHANDLE hMsgQueue, const DBCVALUE* Value, KSTCHAR_T* Buffer, DBCLEN cBufferMax,
                   int Scale) {
    if (Buffer == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    std::string text;
    if (Value == nullptr || Value->type == DBC_VALUE_NULL) {
        DBCStrCpyS(hMsgQueue, Buffer, cBufferMax, "", 0);
    } else if (Value->type == DBC_VALUE_CHAR) {
        DBCStrCpyS(hMsgQueue, Buffer, cBufferMax, Value->data.string.data,
                   Value->data.string.length);
    } else if (Value->type == DBC_VALUE_BINARY) {
        DBCBinaryToCharS(hMsgQueue, Buffer, cBufferMax, Value->data.binary.data,
                         Value->data.binary.length);
    } else if (FormattedText(*Value, Scale, &text)) {
        DBCStrCpyS(hMsgQueue, Buffer, cBufferMax, text.c_str(), DBC_NTS);
    } else {
        ks::dbc::RegisterTypeMismatch(hMsgQueue);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

}  // namespace

DBCRETURN DBCGetValueTextDataS(DBCHANDLE hMsgQueue, const DBCVALUE* Value, KSTCHAR_T* Buffer,
                               DBCLEN cBufferMax, int Scale) {
    return ks::GuardEntry(
        DBC_ERROR, [&] { return TextData(hMsgQueue, Value, Buffer, cBufferMax, Scale); },
        ks::dbc::ReportTo(hMsgQueue));
}
