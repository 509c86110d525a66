// Operations on the values of compiled expressions: result buffers, copies,
// unary minus, NULLIF and the character/binary conversion of CONVERT.
//
// Result values are records that the compiler reserves for one expression;
// their text and bytes live in blocks of the execution's heap, reused while
// they are large enough.
#pragma once

#include <cstddef>

#include "lib/base/memory/heap.h"
#include "lib/dbc/messages/types.h"
#include "lib/dbc/datatypes/value_types.h"

namespace ks::sql {

// The null value (type 0) and the undefined value (type 100: no valid data).
extern const DBCVALUE NullValue;
extern const DBCVALUE UndefinedValue;

// Longest text or byte string an expression produces; a longer result is a
// range error.
constexpr std::size_t kMaxResultLength = 65534;

// Makes `value->buffer` hold at least `size` + 1 bytes: a buffer that is not
// larger than `size` is freed and one of `size` + 1 bytes taken from `heap`
// ("HY001" and false when memory runs out).
bool AllocValueBuffer(DBCHANDLE hMsgQueue, KSHEAP heap, DBCVALUE* value, std::size_t size);

// `target` takes the type and data of `source`; text and bytes are copied
// into `target`'s own buffer (text NUL-terminated), so the copy outlives the
// source. Other types than 1 to 7 copy the type only.
void CopyValue(DBCHANDLE hMsgQueue, KSHEAP heap, const DBCVALUE* source, DBCVALUE* target);

// Unary minus: integers (wrapping at 32 bits) and doubles negated, null stays
// null; other types leave `result` as it was.
void NegSign(const DBCVALUE* operand, DBCVALUE* result);

// NULLIF: NullValue when the two compare equal, else `first`.
const DBCVALUE* NullIf(DBCHANDLE hMsgQueue, const DBCVALUE* first, const DBCVALUE* second);

// CONVERT between character and binary by SQL type code: a character value
// to BINARY, VARBINARY or LONGVARBINARY becomes binary over the same bytes, a
// binary value to CHAR, VARCHAR or LONGVARCHAR character; every other pair
// leaves `result` a copy of the value (its data shared, not copied).
void ConvertValue(int sql_type, const DBCVALUE* value, DBCVALUE* result);

// How a key value bounds the field it positions: equal to it, a lower bound
// (> and >=) or an upper bound (< and <=).
enum class KeyBound { kEqual = 0, kLower = 1, kUpper = 2 };

// The key value of a binary value compared with a text field of `length`
// bytes read as binary (the text less its trailing blanks, compared byte by
// byte, a shorter value below a longer one it begins), for the field's bytes
// as the key sorts them (the text padded with blanks). Equal: the value
// padded with blanks to the field's length. Lower bound: the value itself
// (the key is positioned on it padded with NULs, below every text it
// begins). Upper bound: one byte more than the greatest field any text not
// above the value fills, so that every such field compares below it. Its
// trailing blanks and NULs are no part of the value (they pad a text and
// the field; bytes ending in blanks key as the shorter value, a wider range
// whose rows the comparison then decides); a value longer than the field
// stays as it is. Any other value is copied unchanged. False (with the
// error) when no buffer holds the value.
bool TextKeyValue(DBCHANDLE hMsgQueue, KSHEAP heap, const DBCVALUE* value, DBCLEN length,
                  KeyBound bound, DBCVALUE* result);

}  // namespace ks::sql
