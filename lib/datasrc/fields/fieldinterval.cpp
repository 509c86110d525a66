// Intervals stored as consecutive numeric subfields of the column's native
// type: the leading field with the column's precision, two digits for each
// further field, and the fraction with the column's scale.
#include <array>
#include <cstring>
#include <initializer_list>

#include "lib/datasrc/fields/fielddate.h"
#include "lib/datasrc/fields/fieldnumber.h"
#include "lib/datasrc/tables/dscodes.h"
#include "lib/dbc/values/value.h"

namespace {

using Field = std::int32_t DBCINTERVAL::*;

// At most N items, kept in place: reading an interval allocates nothing.
template <typename T, std::size_t N>
class FixedList {
  public:
    FixedList() = default;
    FixedList(std::initializer_list<T> items) {
        for (const T& item : items) {
            push_back(item);
        }
    }
    // Does not test for room, so the capacities must match the tables below: at most four fields
    // in a shape, and five subfields once the fraction is added.
    void push_back(const T& item) { items_[count_++] = item; }
    std::size_t size() const { return count_; }
    T& operator[](std::size_t i) { return items_[i]; }
    const T& operator[](std::size_t i) const { return items_[i]; }
    T* begin() { return items_.data(); }
    // Ends at the filled items, so a range loop skips the unused slots.
    T* end() { return items_.data() + count_; }

  private:
    std::array<T, N> items_{};
    std::size_t count_ = 0;
};

struct IntervalShape {
    // The codes run from 6 for year down to 1 for second, so start is never below end.
    std::int16_t start;
    std::int16_t end;
    FixedList<Field, 4> fields;  // without the fraction
    // Set when the interval ends in seconds, the one case in which a fraction may follow.
    bool seconds;
};

// The start and end codes of an interval SQL type and the fields it stores.
IntervalShape GetValueIntervalFields(int sqltype) {
    using I = DBCINTERVAL;
    // The order of the members is the order of the subfields in the record; reading and writing
    // both index by it.
    switch (sqltype) {
        case 101:
            return {6, 6, {&I::year}, false};
        case 102:
            return {5, 5, {&I::month}, false};
        case 103:
            return {4, 4, {&I::day}, false};
        case 104:
            return {3, 3, {&I::hour}, false};
        case 105:
            return {2, 2, {&I::minute}, false};
        case 106:
            return {1, 1, {&I::second}, true};
        case 107:
            return {6, 5, {&I::year, &I::month}, false};
        case 108:
            return {4, 3, {&I::day, &I::hour}, false};
        case 109:
            return {4, 2, {&I::day, &I::hour, &I::minute}, false};
        case 110:
            return {4, 1, {&I::day, &I::hour, &I::minute, &I::second}, true};
        case 111:
            return {3, 2, {&I::hour, &I::minute}, false};
        case 112:
            return {3, 1, {&I::hour, &I::minute, &I::second}, true};
        default:
            // Serves 113 and any code outside the table, so callers must know beforehand that the
            // column is an interval.
            return {2, 1, {&I::minute, &I::second}, true};
    }
}

bool HoldsIntervals(int native) {
    // The separate-sign formats 17 and 18 and the mbp formats 24 and 25 are among those left out;
    // such columns read as NULL and are not written.
    return (native >= 10 && native <= 16) || native == 19 || native == 20 || native == 23 ||
           (native >= 26 && native <= 30) || native == 59 || native == 60 || native == 80;
}

// One subfield as a column of its own.
struct Subfield {
    DSCOLUMN_S column;
    COLUMNDATA data;
};
using Subfields = FixedList<Subfield, 5>;  // the fields and the fraction

// The subfields in order, each with its digits; false when they do not fit the field.
bool PlaceSubfields(const COLUMNDATA& c, const IntervalShape& shape, Subfields& out) {
    const DSCOLUMN_S& column = *c.column;
    DBCLEN offset = 0;
    auto add = [&](DBCLEN digits) {
        Subfield sub{};
        sub.column = column;
        sub.column.precision = digits;
        // With no scale the subfield is a whole number, and with no subtype FieldReaderOf does not
        // flag it for further treatment.
        sub.column.scale = 0;
        sub.column.nullable = 0;
        sub.column.subtype = 0;
        sub.column.length = DSGetNativeLength(column.nativetype, digits, 0);
        sub.column.offset = column.offset + offset;
        offset += sub.column.length;
        out.push_back(sub);
    };
    for (std::size_t i = 0; i < shape.fields.size(); ++i) {
        // Type 110 with precision 3 and scale 6 gets subfields of 3, 2, 2, 2 and 6 digits, the
        // last being the fraction added below.
        add(i == 0 ? column.precision : 2);
    }
    // The fraction gets a subfield only if its digits take up bytes in this format.
    if (shape.seconds && DSGetNativeLength(column.nativetype, column.scale, 0) > 0) {
        add(column.scale);
    }
    // The column may be longer than its subfields; the bytes after them are neither read nor
    // written.
    if (offset > column.length || c.data == nullptr) {
        return false;
    }
    KSBYTE_T* at = c.data;
    // The pointers are set only now because push_back copies: set earlier, they would point at the
    // local subfield inside the lambda. For the same reason a Subfield copied out of this list
    // still refers to the column in the list.
    for (Subfield& sub : out) {
        sub.data.column = &sub.column;
        sub.data.data = at;
        sub.data.indicator = nullptr;
        at += sub.column.length;
    }
    return true;
}

}  // namespace

void GetEmptyIntervalData(const DSCOLUMN_S& Column, DBCVALUE* Value) {
    IntervalShape shape = GetValueIntervalFields(Column.sqltype);
    std::memset(&Value->data, 0, sizeof(Value->data));
    Value->type = DBC_VALUE_INTERVAL;
    // Beyond start and end everything stays zero, which makes this both the empty value and the
    // blank form that GetIntervalData fills in.
    Value->data.interval.start = shape.start;
    Value->data.interval.end = shape.end;
}

void GetIntervalData(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                     DBCVALUE* Value) {
    Subfields subfields;
    IntervalShape shape = GetValueIntervalFields(Column.column->sqltype);
    // Either failure gives NULL, even for a column declared without NULLs.
    if (!HoldsIntervals(Column.column->nativetype) || !PlaceSubfields(Column, shape, subfields)) {
        std::memset(&Value->data, 0, sizeof(Value->data));
        Value->type = DBC_VALUE_NULL;
        return;
    }
    // Has to come before the loop, since it clears the value; without a fraction subfield the
    // fraction keeps this zero.
    GetEmptyIntervalData(*Column.column, Value);
    for (std::size_t i = 0; i < subfields.size(); ++i) {
        DBCVALUE part{};
        // Goes back through the general reader, which sees an ordinary number column of the same
        // native type.
        GetNativeData(hMsgQueue, Settings, subfields[i].data, &part);
        if (part.type == DBC_VALUE_NULL) {
            // A subfield without a number makes the whole interval unknown.
            std::memset(&Value->data, 0, sizeof(Value->data));
            Value->type = DBC_VALUE_NULL;
            return;
        }
        std::int32_t number = 0;
        DBCGetValueLongDataS(hMsgQueue, &part, &number);
        // The position tells the target: the first ones match the shape's members, and one past
        // them is the fraction. The fraction counts units of the column's scale, so 12.250 seconds
        // at scale 3 gives second 12 and fraction 250.
        if (i < shape.fields.size()) {
            Value->data.interval.*shape.fields[i] = number;
        } else {
            Value->data.interval.fraction = number;
        }
    }
}

void PutInterval(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                 const DBCINTERVAL& Interval) {
    Subfields subfields;
    // The column's SQL type decides what is stored, not the start and end in Interval. Members
    // outside that shape are dropped: a column of type 103 takes only the day.
    IntervalShape shape = GetValueIntervalFields(Column.column->sqltype);
    if (!HoldsIntervals(Column.column->nativetype) || !PlaceSubfields(Column, shape, subfields)) {
        return;
    }
    for (std::size_t i = 0; i < subfields.size(); ++i) {
        // The fraction is written as it stands, so it must already be in units of the column's
        // scale.
        std::int32_t number =
            i < shape.fields.size() ? Interval.*shape.fields[i] : Interval.fraction;
        PutInteger(hMsgQueue, Settings, subfields[i].data, number);
    }
}
