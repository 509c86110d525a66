// One evaluation of a scalar function: its arguments, how they are read and
// how the result is written. Shared by the function families.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "lib/base/memory/heap.h"
#include "lib/dbc/messages/types.h"
#include "lib/dbc/datatypes/value_decimal.h"
#include "lib/dbc/datatypes/value_types.h"

namespace ks::sql::scalar {

class Call {
  public:
    Call(DBCHANDLE queue, KSHEAP heap, const DBCTIMESTAMP* now, int selector,
         std::span<const DBCVALUE* const> args, DBCVALUE* result)
        : queue_(queue),
          heap_(heap),
          now_(now),
          selector_(selector),
          args_(args),
          result_(result) {}

    DBCHANDLE queue() const { return queue_; }
    int selector() const { return selector_; }
    const DBCTIMESTAMP& now() const;
    std::size_t count() const { return args_.size(); }

    // Argument `i`; a missing argument reads as null.
    const DBCVALUE& Arg(std::size_t i) const;
    int TypeOf(std::size_t i) const { return Arg(i).type; }
    bool IsNull(std::size_t i) const { return TypeOf(i) == DBC_VALUE_NULL; }
    bool IsChar(std::size_t i) const { return TypeOf(i) == DBC_VALUE_CHAR; }
    // Whether any argument is null.
    bool AnyNull() const;
    // The characters of a character argument.
    std::string_view Text(std::size_t i) const;

    // Readers: false when the argument cannot be read (its error is in the
    // queue). An integer from a double that does not fit 32 bits is a range
    // error.
    bool ReadInteger(std::size_t i, std::int32_t* out) const;
    bool ReadDouble(std::size_t i, double* out) const;
    bool ReadDate(std::size_t i, DBCDATE* out) const;
    bool ReadTime(std::size_t i, DBCTIME* out) const;
    bool ReadTimestamp(std::size_t i, DBCTIMESTAMP* out) const;

    void SetNull() const { result_->type = DBC_VALUE_NULL; }
    void SetInteger(std::int32_t i) const;
    // An integer from a wider computation: a range error when it does not fit.
    void SetWideInteger(std::int64_t i) const;
    // A double: a range error when it is not finite.
    void SetDouble(double f) const;
    // An exact decimal.
    void SetExact(ks::dbc::Exact number) const { ks::dbc::SetDecimal(result_, number); }
    // The exact decimal of argument `i`: a decimal, or a number text of more
    // digits than a double holds; false for any other.
    bool ReadExact(std::size_t i, ks::dbc::Exact* out) const;
    void SetDate(const DBCDATE& d) const;
    void SetTime(const DBCTIME& t) const;
    void SetTimestamp(const DBCTIMESTAMP& ts) const;
    // A view of characters that outlive the result (an argument's, a constant).
    void SetView(std::string_view text) const;
    void SetBytesView(const KSBYTE_T* bytes, DBCLEN length) const;
    // A new text of `length` characters in the result's buffer, to be filled
    // by the caller, NUL-terminated; null (and a range error or "HY001") when
    // it is longer than kMaxResultLength or memory runs out.
    char* NewText(std::uint64_t length) const;
    // The same for `length` bytes of a binary result.
    KSBYTE_T* NewBytes(std::uint64_t length) const;

    // "HY000" "Expression outside valid range"; the result stays undefined.
    void RangeError() const;

  private:
    void* NewBuffer(std::uint64_t length, int type) const;

    DBCHANDLE queue_;
    KSHEAP heap_;
    const DBCTIMESTAMP* now_;
    int selector_;
    std::span<const DBCVALUE* const> args_;
    DBCVALUE* result_;
};

// The families, each filling the result of the functions it knows.
void DateTimeFunction(const Call& call, int code);
void IntervalFunction(const Call& call, int code);
void StringFunction(const Call& call, int code);
void SearchFunction(const Call& call, int code);
void BitFunction(const Call& call, int code);
void NumericFunction(const Call& call, int code);
void ConvertFunction(const Call& call, int code);

}  // namespace ks::sql::scalar
