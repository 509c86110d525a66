// Starting, folding and reading the accumulators of set functions.
#include "lib/sql/execution/grouping/accumulator.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/values/value.h"
#include "lib/dbc/datatypes/value_decimal.h"
#include "lib/sqlparser/parsetree.h"

namespace ks::sql::execution {
namespace {

// Narrows to 32 bits without a test, so the caller must have checked the range first; the counters
// get that check in AddRows.
DBCVALUE Integer(std::int64_t number) {
    DBCVALUE value{};
    value.type = DBC_VALUE_INTEGER;
    value.data.i = static_cast<std::int32_t>(number);
    return value;
}

DBCVALUE Double(double number) {
    DBCVALUE value{};
    value.type = DBC_VALUE_DOUBLE;
    value.data.f = number;
    return value;
}

// A value-initialised DBCVALUE stands for null here, so this relies on its zeroed type reading as
// null.
DBCVALUE Null() {
    return DBCVALUE{};
}

// Registers the error and hands back the queue's code, so a caller can return the result directly
// as its own failure.
DBCRETURN OutOfRange(DBCHANDLE queue) {
    DBCRegisterMsgS(queue, "22003", 0, DBC_ERROR, "Value out of range ");
    return DBCGetMsgCodeS(queue);
}

bool IsNumber(const DBCVALUE& value) {
    return value.type == DBC_VALUE_DOUBLE || ks::dbc::IsExactNumber(value);
}

// A type other than double or decimal is read through its integer member, so the fold paths test
// IsNumber before they come here.
double AsDouble(const DBCVALUE& value) {
    switch (value.type) {
        case DBC_VALUE_DOUBLE:
            return value.data.f;
        case DBC_VALUE_DECIMAL:
            return ks::dbc::ExactToDouble(ks::dbc::ExactOf(value));
        default:
            return value.data.i;
    }
}

DBCRETURN Put(DBCHANDLE queue, DBCHANDLE table, int column, const DBCVALUE& value) {
    return DSPutDataS(queue, table, column, &value, 1);
}

// The integer in `column`; false with the queue's report when it cannot be
// read.
bool GetCount(DBCHANDLE queue, DBCHANDLE table, int column, std::int64_t& count) {
    DBCVALUE value{};
    if (DSGetDataS(queue, table, column, &value) < 0) {
        return false;
    }
    // A counter may come back as a double or decimal as well as an integer, and its fraction is
    // dropped. Any other type, null included, counts as 0 and is still a successful read.
    count = value.type == DBC_VALUE_INTEGER   ? value.data.i
            : value.type == DBC_VALUE_DOUBLE  ? static_cast<std::int64_t>(value.data.f)
            : value.type == DBC_VALUE_DECIMAL ? ks::dbc::ExactTruncated(ks::dbc::ExactOf(value))
                                              : 0;
    return true;
}

// Adds `rows` (0 or more) to `count`, or reports "22003" past the
// counter's range.
DBCRETURN AddRows(DBCHANDLE queue, std::int64_t& count, std::int64_t rows) {
    // The limit is tested by subtraction before anything is added, so `count` stays as it was on
    // failure. With rows = 1, a count of 2147483646 passes and becomes 2147483647; the next call
    // compares 2147483647 with 2147483646 and reports the error.
    if (count > std::numeric_limits<std::int32_t>::max() - rows) {
        return OutOfRange(queue);
    }
    count += rows;
    return DBCGetMsgCodeS(queue);
}

// `rows` (0 or more) more in the counter `column`.
DBCRETURN AddToCounter(DBCHANDLE queue, DBCHANDLE table, int column, std::int64_t rows) {
    std::int64_t count = 0;
    // Either failure leaves the stored counter untouched, because the write comes only after both
    // the read and the range test.
    if (!GetCount(queue, table, column, count) || AddRows(queue, count, rows) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    return Put(queue, table, column, Integer(count));
}

// One more in the counter `column`.
DBCRETURN Increment(DBCHANDLE queue, DBCHANDLE table, int column) {
    return AddToCounter(queue, table, column, 1);
}

DBCRETURN Mismatch(DBCHANDLE queue) {
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "Data type mismatch");
    return DBCGetMsgCodeS(queue);
}

// `sum` plus `value` as a double; "22003" when it is no finite number.
DBCRETURN AddDouble(DBCHANDLE queue, double sum, const DBCVALUE& value, double& total) {
    // `total` is assigned even when the result is not finite, so callers pass a local and store it
    // only on success.
    total = sum + AsDouble(value);
    return std::isfinite(total) ? DBCGetMsgCodeS(queue) : OutOfRange(queue);
}

// Reads the running sum, adds `value` in exact or double arithmetic, writes the sum back and then
// counts the value in the next column. The count must follow each added value, since
// GroupFunctionValue divides by it for AVG and takes a count of 0 to mean that the group had no
// values.
DBCRETURN AddToSum(DBCHANDLE queue, DBCHANDLE table, int column, const DBCVALUE& value) {
    DBCVALUE sum{};
    if (DSGetDataS(queue, table, column, &sum) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    if (!IsNumber(value)) {
        return Mismatch(queue);
    }
    DBCVALUE total{};
    // Both sides must be exact to stay exact; one double on either side moves the addition to
    // doubles.
    if (ks::dbc::IsExactNumber(sum) && ks::dbc::IsExactNumber(value)) {
        // Exact numbers add up exactly, or not at all.
        ks::dbc::Exact exact;
        if (!ks::dbc::ExactOperation(ks::dbc::ExactArith::kAdd, ks::dbc::ExactOf(sum),
                                     ks::dbc::ExactOf(value), exact)) {
            return OutOfRange(queue);
        }
        // A result without decimal places is stored as an integer, any other as a decimal with its
        // scale.
        if (exact.scale == 0) {
            ks::dbc::SetExactInteger(&total, exact.unscaled);
        } else {
            ks::dbc::SetDecimal(&total, exact);
        }
    } else {
        total = Double(0.0);
        // A stored sum that is no number, such as null, starts from 0.0.
        if (AddDouble(queue, IsNumber(sum) ? AsDouble(sum) : 0.0, value, total.data.f) < 0) {
            return DBCGetMsgCodeS(queue);
        }
    }
    if (Put(queue, table, column, total) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    return Increment(queue, table, column + 1);
}

// Serves MAX and MIN alike: `wanted` is the comparison result, 1 for greater or -1 for less, at
// which `value` replaces the kept one. For MAX with 5 kept, 7 compares as 1 and is stored, while
// another 5 compares as 0 and leaves the column alone.
DBCRETURN KeepExtreme(DBCHANDLE queue, DBCHANDLE table, int column, const DBCVALUE& value,
                      int wanted) {
    std::int64_t count = 0;
    if (!GetCount(queue, table, column + 1, count)) {
        return DBCGetMsgCodeS(queue);
    }
    // With no value counted yet the column holds only its starting null, so the first value is
    // taken without a comparison.
    bool keep = count == 0;
    if (!keep) {
        DBCVALUE kept{};
        if (DSGetDataS(queue, table, column, &kept) < 0) {
            return DBCGetMsgCodeS(queue);
        }
        const int order = DBCCompareS(queue, &value, &kept);
        // -2 is a failed comparison, not an order; it ends the fold before the counter moves.
        if (order == -2) {
            return DBCGetMsgCodeS(queue);
        }
        keep = order == wanted;
    }
    if (keep && Put(queue, table, column, value) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    // Counts every folded value, kept or not.
    return Increment(queue, table, column + 1);
}

bool IsIntegerType(const DESCRIPTOR& descriptor) {
    return descriptor.type == DM_DESC_INTEGER || descriptor.type == DM_DESC_SMALLINT ||
           descriptor.type == DM_DESC_TINYINT || descriptor.type == DM_DESC_BIT;
}

// Whether the value column of `function` is a double sum (AVG, SUM of
// other than exact decimals).
bool SumsDoubles(const SQLRESULTFUNCTION_S& function, const DESCRIPTOR& argument) {
    return function.type == DM_SETFN_AVG ||
           (function.type == DM_SETFN_SUM && argument.type != DM_DESC_DECIMAL);
}

}  // namespace

// MAX and MIN keep a value rather than a sum, and a SUM of exact decimals would lose its exactness
// in a double, so these fold through the table's columns instead.
bool FoldsNatively(const RESULTFUNCTION& function) {
    return function.base.type == DM_SETFN_COUNT || SumsDoubles(function.base, function.descriptor);
}

DBCRETURN FoldNative(DBCHANDLE queue, const SQLRESULTFUNCTION_S& function, const DBCVALUE& value,
                     NativeAccumulator& accumulator) {
    // COUNT skips the type test, so arguments that are not numbers can be counted.
    if (function.type != DM_SETFN_COUNT) {
        if (!IsNumber(value)) {
            return Mismatch(queue);
        }
        double total = 0;
        if (AddDouble(queue, accumulator.sum, value, total) < 0) {
            return DBCGetMsgCodeS(queue);
        }
        // Stored only after AddDouble succeeds, so an overflowing value leaves the previous sum in
        // place.
        accumulator.sum = total;
    }
    return AddRows(queue, accumulator.count, 1);
}

DBCRETURN PutNative(DBCHANDLE queue, DBCHANDLE table, const SQLRESULTFUNCTION_S& function,
                    const NativeAccumulator& accumulator) {
    // For COUNT the counter is the function's own column and there is no sum to write; the other
    // functions get their sum first, then the count.
    const int counter = CounterColumn(function);
    if (counter != function.column &&
        Put(queue, table, function.column, Double(accumulator.sum)) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    return Put(queue, table, counter, Integer(accumulator.count));
}

// With `column` 4, COUNT counts in column 4 and AVG in column 5.
int CounterColumn(const SQLRESULTFUNCTION_S& function) {
    return function.type == DM_SETFN_COUNT ? function.column : function.column + 1;
}

bool ReadCounter(DBCHANDLE queue, DBCHANDLE table, int column, std::int64_t& count) {
    return GetCount(queue, table, column, count);
}

DBCRETURN PutCounter(DBCHANDLE queue, DBCHANDLE table, int column, std::int64_t count) {
    return Put(queue, table, column, Integer(count));
}

DBCRETURN PutStartValues(DBCHANDLE queue, DBCHANDLE table, const SQLRESULTFUNCTION_S& function) {
    switch (function.type) {
        case DM_SETFN_COUNT:
            return Put(queue, table, function.column, Integer(0));
        case DM_SETFN_AVG:
        case DM_SETFN_SUM:
            if (Put(queue, table, function.column, Double(0.0)) < 0) {
                return DBCGetMsgCodeS(queue);
            }
            return Put(queue, table, function.column + 1, Integer(0));
        // The null is what a group without values yields for MAX and MIN, and the zero counter
        // makes KeepExtreme accept the first value.
        default:  // MAX, MIN
            if (Put(queue, table, function.column, Null()) < 0) {
                return DBCGetMsgCodeS(queue);
            }
            return Put(queue, table, function.column + 1, Integer(0));
    }
}

DBCRETURN FoldValue(DBCHANDLE queue, DBCHANDLE table, const SQLRESULTFUNCTION_S& function,
                    const DBCVALUE& value) {
    switch (function.type) {
        case DM_SETFN_COUNT:
            return Increment(queue, table, function.column);
        case DM_SETFN_AVG:
        case DM_SETFN_SUM:
            return AddToSum(queue, table, function.column, value);
        case DM_SETFN_MAX:
            return KeepExtreme(queue, table, function.column, value, 1);
        default:  // MIN
            return KeepExtreme(queue, table, function.column, value, -1);
    }
}

DBCRETURN AddRowsToCount(DBCHANDLE queue, DBCHANDLE table, const SQLRESULTFUNCTION_S& function,
                         std::int64_t rows) {
    // Adds straight into `column`, which is a counter only for COUNT; for the other functions that
    // column holds the value.
    return AddToCounter(queue, table, function.column, rows);
}

DBCRETURN GroupFunctionValue(DBCHANDLE queue, DBCHANDLE table, const RESULTFUNCTION& function,
                             DBCVALUE* result) {
    const SQLRESULTFUNCTION_S& f = function.base;
    if (f.type == DM_SETFN_AVG || f.type == DM_SETFN_SUM) {
        std::int64_t count = 0;
        if (!GetCount(queue, table, f.column + 1, count)) {
            return DBCGetMsgCodeS(queue);
        }
        // A SUM or AVG over no values is null, not the 0.0 it started from. Returning here also
        // spares AVG a division by zero.
        if (count == 0) {
            result->type = DBC_VALUE_NULL;
            return DBCGetMsgCodeS(queue);
        }
    }
    DBCVALUE sum{};
    // AVG reads into a local because its result still has to be divided; the other functions read
    // their column directly into `result`.
    if (DSGetDataS(queue, table, f.column, f.type == DM_SETFN_AVG ? &sum : result) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    if (f.type != DM_SETFN_AVG) {
        // The group table's binary field gives a negative number of its
        // integer column as a double: MIN and MAX keep their argument's type.
        if ((f.type == DM_SETFN_MIN || f.type == DM_SETFN_MAX) &&
            IsIntegerType(function.descriptor) && result->type == DBC_VALUE_DOUBLE) {
            // A MIN of -5 that was read back as the double -5.0 leaves as the integer -5.
            const double number = result->data.f;
            result->type = DBC_VALUE_INTEGER;
            result->data.i = static_cast<std::int32_t>(number);
        }
        return DBCGetMsgCodeS(queue);
    }
    std::int64_t count = 0;
    GetCount(queue, table, f.column + 1, count);
    if (sum.type == DBC_VALUE_NO_DATA) {
        result->type = DBC_VALUE_NO_DATA;
    } else if (IsIntegerType(function.descriptor)) {
        // An average of integers is an integer, cut toward zero; the sum of
        // 32-bit values is exact in a double far beyond any row count here.
        const auto total = static_cast<std::int64_t>(AsDouble(sum));
        // A sum of -7 over 2 values gives -3 here, where the double branch below would give -3.5.
        result->type = DBC_VALUE_INTEGER;
        result->data.i = static_cast<std::int32_t>(total / count);
    } else {
        result->type = DBC_VALUE_DOUBLE;
        result->data.f = AsDouble(sum) / static_cast<double>(count);
    }
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::sql::execution
