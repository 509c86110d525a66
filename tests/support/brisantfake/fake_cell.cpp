// Values of the fake's canned rows and of the parameters it receives.
#include <cstring>
#include <string>

#include "tests/support/brisantfake/fake.h"

namespace ks::brisant::fake {
namespace {

// Drops blanks and NULs from the end of the view only: "ab  " becomes "ab", " ab" keeps its blank,
// and a text of nothing but blanks becomes empty. The cell's own bytes are not changed.
std::string_view TrimmedRight(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

Cell::Cell() = default;

Cell Cell::NoValue() {
    return Cell();
}

// A present value whose type is NULL, unlike NoValue, for which Fetch hands out a null pointer.
// The typed factories start from it so that `present_` is set and they only have to replace type
// and data.
Cell Cell::Null() {
    Cell cell;
    cell.present_ = true;
    cell.value_.type = DBC_VALUE_NULL;
    return cell;
}

Cell Cell::Integer(std::int32_t value) {
    Cell cell = Null();
    cell.value_.type = DBC_VALUE_INTEGER;
    cell.value_.data.i = value;
    return cell;
}

Cell Cell::Double(double value) {
    Cell cell = Null();
    cell.value_.type = DBC_VALUE_DOUBLE;
    cell.value_.data.f = value;
    return cell;
}

// The value is kept as two integers: 12.34 is unscaled 1234 with scale 2.
Cell Cell::Decimal(std::int64_t unscaled, std::int32_t scale) {
    Cell cell = Null();
    cell.value_.type = DBC_VALUE_DECIMAL;
    cell.value_.data.decimal.unscaled = unscaled;
    cell.value_.data.decimal.scale = scale;
    return cell;
}

// The text goes to `bytes_` and the pointer in `value_` stays unset; value() fills it in on each
// call. A stored pointer would go stale as soon as the cell is copied or moved.
Cell Cell::Char(std::string_view text) {
    Cell cell = Null();
    cell.value_.type = DBC_VALUE_CHAR;
    cell.bytes_ = text;
    return cell;
}

Cell Cell::Binary(std::string_view bytes) {
    Cell cell = Char(bytes);
    cell.value_.type = DBC_VALUE_BINARY;
    return cell;
}

Cell Cell::Date(std::int16_t year, std::uint16_t month, std::uint16_t day) {
    Cell cell = Null();
    cell.value_.type = DBC_VALUE_DATE;
    cell.value_.data.d = {year, month, day};
    return cell;
}

Cell Cell::Time(std::uint16_t hour, std::uint16_t minute, std::uint16_t second) {
    Cell cell = Null();
    cell.value_.type = DBC_VALUE_TIME;
    cell.value_.data.t = {hour, minute, second};
    return cell;
}

Cell Cell::Timestamp(const DBCTIMESTAMP& value) {
    Cell cell = Null();
    cell.value_.type = DBC_VALUE_TIMESTAMP;
    cell.value_.data.ts = value;
    return cell;
}

Cell Cell::Interval(const DBCINTERVAL& value) {
    Cell cell = Null();
    cell.value_.type = DBC_VALUE_INTERVAL;
    cell.value_.data.interval = value;
    return cell;
}

// Makes a cell that no longer depends on the caller's memory, which lets Execute keep parameters
// after the application has reused its buffers.
Cell Cell::Of(const DBCVALUE* value) {
    if (value == nullptr) {
        return NoValue();
    }
    Cell cell = Null();
    cell.value_ = *value;
    // The buffer belongs to the caller. The character or binary pointer copied along with the
    // value is never read, as value() replaces it.
    cell.value_.buffer = nullptr;
    cell.value_.maxlength = 0;
    if (value->type == DBC_VALUE_CHAR || value->type == DBC_VALUE_BINARY) {
        const char* data = value->type == DBC_VALUE_CHAR
                               ? value->data.string.data
                               : reinterpret_cast<const char*>(value->data.binary.data);
        // Read through `string` for binary values too: both structures begin with the length,
        // followed by the pointer, as value() fills them.
        DBCLEN length = value->data.string.length;
        if (data == nullptr) {
            length = 0;
        } else if (length == DBC_NTS) {
            // "abc" passed with DBC_NTS is stored as 3 bytes.
            length = static_cast<DBCLEN>(std::strlen(data));
        }
        // Null data gives an empty value rather than NoValue, and so does a negative length other
        // than DBC_NTS.
        cell.bytes_.assign(data == nullptr ? "" : data, length < 0 ? 0 : length);
    }
    return cell;
}

DBCVALUE Cell::value() const {
    DBCVALUE value = value_;
    if (value.type == DBC_VALUE_CHAR || value.type == DBC_VALUE_BINARY) {
        // The cast is there because the fields of DBCVALUE are not const. The bytes remain the
        // cell's own, so writing through the pointer would change the cell.
        auto* bytes = const_cast<char*>(bytes_.c_str());
        value.buffer = bytes;
        // Counts the terminating NUL that `c_str()` guarantees: "abc" gives length 3 and maxlength
        // 4.
        value.maxlength = static_cast<DBCLEN>(bytes_.size() + 1);
        if (value.type == DBC_VALUE_CHAR) {
            value.data.string = {static_cast<DBCLEN>(bytes_.size()), bytes};
        } else {
            value.data.binary = {static_cast<DBCLEN>(bytes_.size()),
                                 reinterpret_cast<KSBYTE_T*>(bytes)};
        }
    }
    return value;
}

// Types must match before data is looked at, so an INTEGER 5 differs from a DECIMAL 5, and NULL
// differs from NoValue. Execute relies on this to check parameters against the script.
bool Cell::operator==(const Cell& other) const {
    if (present_ != other.present_ || value_.type != other.value_.type) {
        return false;
    }
    if (!present_) {
        return true;
    }
    const auto& left = value_.data;
    const auto& right = other.value_.data;
    switch (value_.type) {
        case DBC_VALUE_INTEGER:
            return left.i == right.i;
        case DBC_VALUE_DOUBLE:
            return left.f == right.f;
        // Compared by representation and not by numeric value: 10 with scale 1 and 100 with scale
        // 2 are different cells, though both are 1.
        case DBC_VALUE_DECIMAL:
            return left.decimal.unscaled == right.decimal.unscaled &&
                   left.decimal.scale == right.decimal.scale;
        case DBC_VALUE_CHAR:
            return TrimmedRight(bytes_) == TrimmedRight(other.bytes_);
        // Binary values are compared whole, since trailing blanks or zeros are data here.
        case DBC_VALUE_BINARY:
            return bytes_ == other.bytes_;
        case DBC_VALUE_DATE:
            return std::memcmp(&left.d, &right.d, sizeof left.d) == 0;
        case DBC_VALUE_TIME:
            return std::memcmp(&left.t, &right.t, sizeof left.t) == 0;
        case DBC_VALUE_TIMESTAMP:
            return std::memcmp(&left.ts, &right.ts, sizeof left.ts) == 0;
        case DBC_VALUE_BOOLEAN:
            return left.b == right.b;
        case DBC_VALUE_INTERVAL:
            return std::memcmp(&left.interval, &right.interval, sizeof left.interval) == 0;
        // Types without a case of their own, NULL among them, are equal as soon as the types
        // match.
        default:
            return true;
    }
}

std::string Cell::Describe() const {
    if (!present_) {
        return "no value";
    }
    const auto& data = value_.data;
    switch (value_.type) {
        case DBC_VALUE_NULL:
            return "NULL";
        case DBC_VALUE_INTEGER:
            return "INTEGER " + std::to_string(data.i);
        case DBC_VALUE_DOUBLE:
            return "DOUBLE " + std::to_string(data.f);
        case DBC_VALUE_DECIMAL:
            return "DECIMAL " + std::to_string(data.decimal.unscaled) + " scale " +
                   std::to_string(data.decimal.scale);
        case DBC_VALUE_CHAR:
            return "CHAR '" + bytes_ + "'";
        case DBC_VALUE_BINARY:
            // Only the size is shown, so two binary values of one length look alike in a mismatch
            // message even though they differ.
            return "BINARY of " + std::to_string(bytes_.size()) + " bytes";
        case DBC_VALUE_DATE:
            // Parts are not padded: the fifth of March 2024 reads "DATE 2024-3-5".
            return "DATE " + std::to_string(data.d.year) + "-" + std::to_string(data.d.month) +
                   "-" + std::to_string(data.d.day);
        // Times, timestamps, intervals and booleans end up here and show only their type number,
        // not their data.
        default:
            return "type " + std::to_string(value_.type);
    }
}

}  // namespace ks::brisant::fake
