// Data pointers and binary numbers of File Control Description fields.
//
// A data-pointer field holds a machine address in the machine's own byte
// order and is as wide as a pointer (MFDATAPTR). Binary numbers of the
// record are big-endian, as COBOL COMP-X fields are.
#pragma once

#include <cstddef>

#include "lib/dbc/messages/types.h"

// Width of a data-pointer field in the 64-bit File Control Description.
inline constexpr std::size_t MF_DATA_POINTER_SIZE = 8;
static_assert(sizeof(void*) <= MF_DATA_POINTER_SIZE);

struct MFDATAPTR {
    KSBYTE_T bytes[MF_DATA_POINTER_SIZE];
};

// Stores `Pointer` into `Field`; the unused high bytes become zero.
void MFPtrToMfDataPtr(const void* Pointer, MFDATAPTR* Field);
// The address that `Field` holds (null for a null field).
void* MFMfDataPtrToPtr(const MFDATAPTR* Field);
// The pointer stored in `Field`: the record area, file name or key block.
inline void* MfGetDataPointer(const MFDATAPTR* Field) {
    return MFMfDataPtrToPtr(Field);
}

// The big-endian unsigned number in `Length` bytes (the low 32 bits when
// longer than 4); 0 when `Bytes` is null or `Length` is 0 or less.
int MfGetBinaryValue(const KSBYTE_T* Bytes, int Length);
// Stores `Value` big-endian into `Length` bytes (the high bytes get the sign
// extension when longer than 4); nothing when `Bytes` is null or `Length` is
// 0 or less.
void MfSetBinaryValue(int Value, KSBYTE_T* Bytes, int Length);
