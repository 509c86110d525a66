// Reading the arguments of a scalar function and writing its result.
#include "lib/sqloperators/scalarfn_call.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "lib/dbc/messages/messages.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/values/value.h"
#include "lib/dbc/values/value_access.h"
#include "lib/dbc/datatypes/value_calendar.h"
#include "lib/sqloperators/valueop.h"

namespace ks::sql::scalar {

namespace {

// Gives the function families a uniform way to read arguments and write the result. Readers clear
// or fill their output and return false on failure, so a family can simply stop and leave the
// result undefined. Setters write through result_, checking range or calendar where the value
// needs it, and NewText and NewBytes share NewBuffer for results that need storage of their own.
// Errors go to queue_, which the entry function reads at the end.
constexpr DBCTIMESTAMP kZeroTimestamp{};

bool Succeeded(DBCRETURN code) {
    return code >= 0;
}

}  // namespace

const DBCTIMESTAMP& Call::now() const {
    return now_ != nullptr ? *now_ : kZeroTimestamp;
}

const DBCVALUE& Call::Arg(std::size_t i) const {
    // An index past the end and a null pointer both read as NullValue, so a family may ask for an
    // optional argument without checking count().
    return i < args_.size() && args_[i] != nullptr ? *args_[i] : NullValue;
}

std::string_view Call::Text(std::size_t i) const {
    return ks::dbc::CharsOf(Arg(i));
}

bool Call::AnyNull() const {
    // Looks at the arguments passed, so an omitted optional argument does not count as null here,
    // although IsNull on its index would say so.
    for (std::size_t i = 0; i < count(); ++i) {
        if (IsNull(i)) {
            return true;
        }
    }
    return false;
}

bool Call::ReadDouble(std::size_t i, double* out) const {
    *out = 0.0;
    return Succeeded(DBCGetValueDoubleDataS(queue_, &Arg(i), out));
}

bool Call::ReadInteger(std::size_t i, std::int32_t* out) const {
    *out = 0;
    const DBCVALUE& v = Arg(i);
    // Doubles and texts take the way through a double, to be truncated and range-checked below;
    // the other types are left to the library's own integer reader.
    if (v.type != DBC_VALUE_DOUBLE && v.type != DBC_VALUE_CHAR) {
        return Succeeded(DBCGetValueLongDataS(queue_, &v, out));
    }
    double d = 0.0;
    if (!ReadDouble(i, &d)) {
        return false;
    }
    // Truncation goes toward zero and comes before the range check: 2.9 gives 2, -2.9 gives -2,
    // and 2147483647.5 still fits as 2147483647.
    double whole = std::trunc(d);
    // Written as a negated "inside the range" so that NaN, which fails every comparison, is
    // rejected too. Casting such a value to an integer would be undefined behaviour.
    if (!(whole >= std::numeric_limits<std::int32_t>::min() &&
          whole <= std::numeric_limits<std::int32_t>::max())) {
        RangeError();
        return false;
    }
    *out = static_cast<std::int32_t>(whole);
    return true;
}

bool Call::ReadDate(std::size_t i, DBCDATE* out) const {
    *out = {};
    return Succeeded(DBCGetValueDateDataS(queue_, &Arg(i), out));
}

bool Call::ReadTime(std::size_t i, DBCTIME* out) const {
    *out = {};
    return Succeeded(DBCGetValueTimeDataS(queue_, &Arg(i), out));
}

bool Call::ReadTimestamp(std::size_t i, DBCTIMESTAMP* out) const {
    *out = {};
    // Passes now() rather than now_, so the reader gets a valid timestamp even when the execution
    // supplied none.
    return Succeeded(DBCGetValueTimestampDataS(queue_, &Arg(i), &now(), out));
}

void Call::SetInteger(std::int32_t i) const {
    result_->type = DBC_VALUE_INTEGER;
    result_->data.i = i;
}

void Call::SetWideInteger(std::int64_t i) const {
    if (i < std::numeric_limits<std::int32_t>::min() ||
        i > std::numeric_limits<std::int32_t>::max()) {
        RangeError();
        return;
    }
    SetInteger(static_cast<std::int32_t>(i));
}

bool Call::ReadExact(std::size_t i, ks::dbc::Exact* out) const {
    const DBCVALUE& v = Arg(i);
    if (v.type == DBC_VALUE_DECIMAL) {
        *out = ks::dbc::ExactOf(v);
        return true;
    }
    if (v.type != DBC_VALUE_CHAR) {
        return false;
    }
    DBCLEN length = v.data.string.length;
    // DBC_NTS means the text ends at its NUL; any other negative length is taken as an empty text.
    std::string_view text(v.data.string.data,
                          length == DBC_NTS ? std::strlen(v.data.string.data)
                                            : static_cast<std::size_t>(std::max<DBCLEN>(length, 0)));
    // A number text that a double can hold is refused, so CONVERT to DECIMAL makes it a double
    // instead. Use the output only after true, as parsing may already have written to it.
    return ks::dbc::ParseExact(text, *out) && ks::dbc::ExactDigits(*out) > ks::dbc::kDoubleDigits;
}

void Call::SetDouble(double f) const {
    // Catches NaN as well as both infinities, for instance from an overflowing computation.
    if (!std::isfinite(f)) {
        RangeError();
        return;
    }
    result_->type = DBC_VALUE_DOUBLE;
    result_->data.f = f;
}

// A date or time the calendar or the clock does not have (read from text
// or a data field) gives "22008" and leaves the result undefined.
void Call::SetDate(const DBCDATE& d) const {
    if (ks::dbc::CheckDate(queue_, d)) {
        result_->type = DBC_VALUE_DATE;
        result_->data.d = d;
    }
}

void Call::SetTime(const DBCTIME& t) const {
    if (ks::dbc::CheckTime(queue_, t)) {
        result_->type = DBC_VALUE_TIME;
        result_->data.t = t;
    }
}

void Call::SetTimestamp(const DBCTIMESTAMP& ts) const {
    if (ks::dbc::CheckTimestamp(queue_, ts)) {
        result_->type = DBC_VALUE_TIMESTAMP;
        result_->data.ts = ts;
    }
}

void Call::SetView(std::string_view text) const {
    result_->type = DBC_VALUE_CHAR;
    result_->data.string.data = const_cast<KSCHAR_T*>(text.data());
    result_->data.string.length = static_cast<DBCLEN>(text.size());
}

void Call::SetBytesView(const KSBYTE_T* bytes, DBCLEN length) const {
    result_->type = DBC_VALUE_BINARY;
    result_->data.binary.data = const_cast<KSBYTE_T*>(bytes);
    result_->data.binary.length = length;
}

void* Call::NewBuffer(std::uint64_t length, int type) const {
    // Checked in 64 bits, before the length is narrowed to size_t or DBCLEN, so a huge computed
    // length cannot wrap round to a small one.
    if (length > kMaxResultLength) {
        RangeError();
        return nullptr;
    }
    auto size = static_cast<std::size_t>(length);
    if (!AllocValueBuffer(queue_, heap_, result_, size)) {
        return nullptr;
    }
    auto* data = static_cast<char*>(result_->buffer);
    data[size] = '\0';
    result_->type = type;
    result_->data.string.data = data;
    result_->data.string.length = static_cast<DBCLEN>(size);
    return data;
}

char* Call::NewText(std::uint64_t length) const {
    return static_cast<char*>(NewBuffer(length, DBC_VALUE_CHAR));
}

KSBYTE_T* Call::NewBytes(std::uint64_t length) const {
    return static_cast<KSBYTE_T*>(NewBuffer(length, DBC_VALUE_BINARY));
}

void Call::RangeError() const {
    // Withdraws any type already set, so a range error leaves no half-written value behind.
    result_->type = DBC_VALUE_NO_DATA;
    DBCRegisterMsgS(queue_, "HY000", 0, DBC_ERROR, DBCMSG_EXPRESSION_OUT_OF_RANGE_S);
}

}  // namespace ks::sql::scalar
