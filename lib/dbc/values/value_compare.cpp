// Three-way comparison of values.
#include <array>
#include <cstdint>

#include "lib/dbc/datatypes/value_errors.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/values/value.h"
#include "lib/dbc/values/value_access.h"

namespace {

using ks::dbc::Order;

// Orders two values that may differ in type, giving a three-way result or one of two special
// codes. DBCCompareS first settles missing, no-data and NULL operands, then passes the rest to
// OrderValues, which chooses a comparison by the left type and then the right. Dates, times,
// timestamps and intervals become arrays with the most significant field first, so that one loop
// can order them all. A mismatch is registered on the message queue in a single place, while
// no-data is returned without a message.
constexpr int kMismatch = -2;
constexpr int kNoData = 100;

// The first difference of two field lists decides.
template <typename T, std::size_t N>
int OrderFields(const std::array<T, N>& a, const std::array<T, N>& b) {
    // This relies on the most significant field coming first: for 2024-01-31 and 2024-02-01 the
    // years tie, month 1 against 2 decides, and the days are not looked at.
    for (std::size_t i = 0; i < N; ++i) {
        if (int order = Order(a[i], b[i]); order != 0) {
            return order;
        }
    }
    return 0;
}

// Whatever is not a DATE is read as a timestamp, so callers must check the type before they call.
std::array<std::int32_t, 3> DateFields(const DBCVALUE& v) {
    if (v.type == DBC_VALUE_DATE) {
        return {v.data.d.year, v.data.d.month, v.data.d.day};
    }
    return {v.data.ts.year, v.data.ts.month, v.data.ts.day};
}

// The timestamp's fraction is left out: a TIME of 10:20:30 equals a timestamp at 10:20:30 with any
// fraction.
std::array<std::int32_t, 3> TimeFields(const DBCVALUE& v) {
    if (v.type == DBC_VALUE_TIME) {
        return {v.data.t.hour, v.data.t.minute, v.data.t.second};
    }
    return {v.data.ts.hour, v.data.ts.minute, v.data.ts.second};
}

std::array<std::int64_t, 7> TimestampFields(const DBCTIMESTAMP& ts) {
    return {ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second, ts.fraction};
}

// The borders take no part and nothing is carried between fields: day 1, hour 0 sorts above day 0,
// hour 24, because the day is compared first.
std::array<std::int32_t, 7> IntervalFields(const DBCINTERVAL& iv) {
    return {iv.year, iv.month, iv.day, iv.hour, iv.minute, iv.second, iv.fraction};
}

const KSBYTE_T* AsBytes(const KSTCHAR_T* chars) {
    return reinterpret_cast<const KSBYTE_T*>(chars);
}

// The order of two values that are both present and not NULL on the left;
// kMismatch for a pair without an order.
int OrderValues(const DBCVALUE& a, const DBCVALUE& b) {
    const int right = b.type;
    switch (a.type) {
        case DBC_VALUE_INTEGER:
        case DBC_VALUE_DOUBLE:
        case DBC_VALUE_DECIMAL:
            if (right == DBC_VALUE_INTEGER && a.type == DBC_VALUE_INTEGER) {
                return Order(a.data.i, b.data.i);
            }
            // This test has to come before the NumberOf comparison, so that a pair with two exact
            // forms is decided on those.
            if (ks::dbc::IsExactNumber(a) && ks::dbc::IsExactNumber(b)) {
                return ks::dbc::CompareExact(ks::dbc::ExactOf(a), ks::dbc::ExactOf(b));
            }
            // Only the right side needs the test, as the case labels already show that the left is
            // a number.
            if (ks::dbc::IsNumber(b)) {
                return Order(ks::dbc::NumberOf(a), ks::dbc::NumberOf(b));
            }
            break;
        case DBC_VALUE_CHAR:
            if (right == DBC_VALUE_CHAR) {
                return DBCStrSortS(a.data.string.data, a.data.string.length, b.data.string.data,
                                   b.data.string.length);
            }
            // Text against binary goes byte by byte instead of through the text sort, and
            // DBCStrLenS supplies the byte count of the text.
            if (right == DBC_VALUE_BINARY) {
                return DBCBinCmpS(AsBytes(a.data.string.data),
                                  DBCStrLenS(a.data.string.data, a.data.string.length),
                                  b.data.binary.data, b.data.binary.length);
            }
            break;
        case DBC_VALUE_BINARY:
            if (right == DBC_VALUE_BINARY) {
                return DBCBinCmpS(a.data.binary.data, a.data.binary.length, b.data.binary.data,
                                  b.data.binary.length);
            }
            if (right == DBC_VALUE_CHAR) {
                return DBCBinCmpS(a.data.binary.data, a.data.binary.length,
                                  AsBytes(b.data.string.data),
                                  DBCStrLenS(b.data.string.data, b.data.string.length));
            }
            break;
        case DBC_VALUE_DATE:
            // Against a timestamp only the date part counts: 2024-05-01 equals 2024-05-01
            // 13:00:00. Two different timestamps of one day can therefore both equal the same
            // date.
            if (right == DBC_VALUE_DATE || right == DBC_VALUE_TIMESTAMP) {
                return OrderFields(DateFields(a), DateFields(b));
            }
            break;
        case DBC_VALUE_TIME:
            if (right == DBC_VALUE_TIME || right == DBC_VALUE_TIMESTAMP) {
                return OrderFields(TimeFields(a), TimeFields(b));
            }
            break;
        case DBC_VALUE_TIMESTAMP:
            if (right == DBC_VALUE_DATE) {
                return OrderFields(DateFields(a), DateFields(b));
            }
            if (right == DBC_VALUE_TIME) {
                return OrderFields(TimeFields(a), TimeFields(b));
            }
            if (right == DBC_VALUE_TIMESTAMP) {
                return OrderFields(TimestampFields(a.data.ts), TimestampFields(b.data.ts));
            }
            break;
        case DBC_VALUE_INTERVAL:
            if (right == DBC_VALUE_INTERVAL) {
                return OrderFields(IntervalFields(a.data.interval),
                                   IntervalFields(b.data.interval));
            }
            break;
        default:
            break;
    }
    // Reached by a left type without a case and by a right type its case does not take, such as an
    // integer against text.
    return kMismatch;
}

}  // namespace

// Types whose values sort above NULL.
bool ks::dbc::IsOrderedType(int type) {
    // Keep this list in step with the cases of OrderValues when a type is added.
    switch (type) {
        case DBC_VALUE_INTEGER:
        case DBC_VALUE_DOUBLE:
        case DBC_VALUE_DECIMAL:
        case DBC_VALUE_CHAR:
        case DBC_VALUE_BINARY:
        case DBC_VALUE_DATE:
        case DBC_VALUE_TIME:
        case DBC_VALUE_TIMESTAMP:
        case DBC_VALUE_INTERVAL:
            return true;
        default:
            return false;
    }
}

int DBCCompareS(DBCHANDLE hMsgQueue, const DBCVALUE* pValue1, const DBCVALUE* pValue2) {
    static const DBCVALUE kNull{};
    const DBCVALUE& a = pValue1 != nullptr ? *pValue1 : kNull;
    const DBCVALUE& b = pValue2 != nullptr ? *pValue2 : kNull;
    // Tested before NULL, so NULL against no-data gives 100 and not -1.
    if (a.type == DBC_VALUE_NO_DATA || b.type == DBC_VALUE_NO_DATA) {
        return kNoData;
    }
    if (a.type == DBC_VALUE_NULL) {
        return b.type == DBC_VALUE_NULL ? 0 : -1;
    }
    int order = kMismatch;
    // OrderValues has no branch for a NULL on the right, so that case is settled here.
    if (b.type == DBC_VALUE_NULL) {
        order = ks::dbc::IsOrderedType(a.type) ? 1 : kMismatch;
    } else {
        order = OrderValues(a, b);
    }
    if (order == kMismatch) {
        ks::dbc::RegisterTypeMismatch(hMsgQueue);
    }
    return order;
}
