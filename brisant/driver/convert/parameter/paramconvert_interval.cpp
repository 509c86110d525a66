// Parameters of the interval SQL types.
#include <cstring>

#include "brisant/driver/convert/outcome.h"
#include "brisant/driver/convert/parameter/paramconvert_families.h"
#include "lib/dbc/datatypes/convert.h"

namespace ks::driver::convert {

namespace {

struct Borders {
    std::int16_t start;
    std::int16_t end;
};

// The leading and trailing field codes of interval type `index` (1 year to
// 13 minute to second: the SQL_IS_* numbering, and the SQL types minus 100).
Borders BordersOf(int index) {
    constexpr Borders kBorders[] = {
        {0, 0}, {6, 6}, {5, 5}, {4, 4}, {3, 3}, {2, 2}, {1, 1},
        {6, 5}, {4, 3}, {4, 2}, {4, 1}, {3, 2}, {3, 1}, {2, 1},
    };
    return index >= 1 && index <= 13 ? kBorders[index] : kBorders[0];
}

bool IsIntervalCType(SQLSMALLINT c_type) {
    return c_type >= SQL_C_INTERVAL_YEAR && c_type <= SQL_C_INTERVAL_MINUTE_TO_SECOND;
}

// The fields of the structure that its own interval type names, negated
// when its sign is set; `overflow` when one exceeds 32 signed bits.
bool FromStruct(const SQL_INTERVAL_STRUCT& in, DBCINTERVAL& out, bool& overflow) {
    // The application's interval type may be any number: read as one, never
    // as the enumeration.
    static_assert(sizeof in.interval_type == sizeof(int));
    int type = 0;
    std::memcpy(&type, &in.interval_type, sizeof type);
    const Borders borders = BordersOf(type);
    if (borders.start == 0) {
        return false;
    }
    out.start = borders.start;
    out.end = borders.end;
    const int sign = in.interval_sign == SQL_TRUE ? -1 : 1;
    auto take = [&](std::int16_t field, SQLUINTEGER datum, std::int32_t& target) {
        if (field <= borders.start && field >= borders.end) {
            overflow = overflow || datum > static_cast<SQLUINTEGER>(INT32_MAX);
            target = sign * static_cast<std::int32_t>(datum & 0x7FFFFFFF);
        }
    };
    if (borders.start >= DBC_INTERVAL_MONTH) {
        take(DBC_INTERVAL_YEAR, in.intval.year_month.year, out.year);
        take(DBC_INTERVAL_MONTH, in.intval.year_month.month, out.month);
        return true;
    }
    const auto& ds = in.intval.day_second;
    take(DBC_INTERVAL_DAY, ds.day, out.day);
    take(DBC_INTERVAL_HOUR, ds.hour, out.hour);
    take(DBC_INTERVAL_MINUTE, ds.minute, out.minute);
    take(DBC_INTERVAL_SECOND, ds.second, out.second);
    if (borders.end == DBC_INTERVAL_SECOND) {
        take(DBC_INTERVAL_SECOND, ds.fraction, out.fraction);
    }
    return true;
}

std::int32_t* FieldOf(DBCINTERVAL& interval, std::int16_t code) {
    switch (code) {
        case DBC_INTERVAL_YEAR:
            return &interval.year;
        case DBC_INTERVAL_MONTH:
            return &interval.month;
        case DBC_INTERVAL_DAY:
            return &interval.day;
        case DBC_INTERVAL_HOUR:
            return &interval.hour;
        case DBC_INTERVAL_MINUTE:
            return &interval.minute;
        default:
            return &interval.second;
    }
}

}  // namespace

DBCRETURN ParamToInterval(DBCHANDLE queue, SQLSMALLINT sql_type, const ParameterSource& source,
                          DBCVALUE& value) {
    const Borders borders = BordersOf(sql_type - 100);
    DBCINTERVAL interval{};
    DBCRETURN code = DBC_SUCCESS;
    if (source.c_type == SQL_C_DEFAULT || IsIntervalCType(source.c_type)) {
        bool overflow = false;
        if (!FromStruct(LoadDatum<SQL_INTERVAL_STRUCT>(source.data), interval, overflow)) {
            RegisterNotSupported(queue);
            return DBC_ERROR;
        }
        if (overflow) {
            DBCRegisterMsgS(queue, "22015", 0, DBC_ERROR, "Interval field overflow");
            return DBC_ERROR;
        }
    } else if (IsTextCType(source.c_type)) {
        std::string text;
        if (!ReadParamChars(queue, source, text)) {
            return DBC_ERROR;
        }
        interval.start = borders.start;
        interval.end = borders.end;
        if (DBCCharToIntervalS(queue, &interval, text.c_str(), static_cast<DBCLEN>(text.size())) <
            0) {
            return DBC_ERROR;
        }
    } else if (borders.start == borders.end) {
        // A number is the single field of a one-field interval, read as an
        // INTEGER parameter.
        DBCVALUE number{};
        code = ParamToInteger(queue, SQL_INTEGER, source, number);
        if (code < 0) {
            return DBC_ERROR;
        }
        interval.start = borders.start;
        interval.end = borders.end;
        *FieldOf(interval, borders.start) = number.data.i;
    } else {
        RegisterNotSupported(queue);
        return DBC_ERROR;
    }
    value.type = DBC_VALUE_INTERVAL;
    value.data.interval = interval;
    return code;
}

}  // namespace ks::driver::convert
