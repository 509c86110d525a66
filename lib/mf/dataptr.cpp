// Data-pointer fields and big-endian binary numbers of File Control Description fields.
#include "lib/mf/dataptr.h"

#include <cstdint>
#include <cstring>

// Turns addresses and ints into the bytes of record fields and back. Addresses are copied raw in
// the machine's order, so one stored and loaded in the same process comes back unchanged, while
// numbers are built by shifts and come out the same on every machine. Null fields and lengths of 0
// or less are accepted by both directions.
void MFPtrToMfDataPtr(const void* Pointer, MFDATAPTR* Field) {
    if (Field == nullptr) {
        return;
    }
    std::memset(Field->bytes, 0, sizeof Field->bytes);
    std::memcpy(Field->bytes, &Pointer, sizeof Pointer);
}

void* MFMfDataPtrToPtr(const MFDATAPTR* Field) {
    void* pointer = nullptr;
    if (Field != nullptr) {
        std::memcpy(&pointer, Field->bytes, sizeof pointer);
    }
    return pointer;
}

int MfGetBinaryValue(const KSBYTE_T* Bytes, int Length) {
    if (Bytes == nullptr || Length <= 0) {
        return 0;
    }
    // Opcodes, lengths and handles: every handler call reads several.
    if (Length == 4) {
        // Each byte is widened to unsigned first, since 0x80 or more shifted by 24 would not fit
        // an int. FF FF FF FE comes back as -2.
        return static_cast<int>(std::uint32_t{Bytes[0]} << 24 | std::uint32_t{Bytes[1]} << 16 |
                                std::uint32_t{Bytes[2]} << 8 | Bytes[3]);
    }
    if (Length == 2) {
        return static_cast<int>(std::uint32_t{Bytes[0]} << 8 | Bytes[1]);
    }
    std::uint32_t value = 0;
    for (int i = 0; i < Length; ++i) {
        value = (value << 8) | Bytes[i];
    }
    return static_cast<int>(value);
}

void MfSetBinaryValue(int Value, KSBYTE_T* Bytes, int Length) {
    if (Bytes == nullptr || Length <= 0) {
        return;
    }
    // Lengths and record numbers: every read sets the current length.
    if (Length == 4) {
        const auto value = static_cast<std::uint32_t>(Value);
        Bytes[0] = static_cast<KSBYTE_T>(value >> 24);
        Bytes[1] = static_cast<KSBYTE_T>(value >> 16);
        Bytes[2] = static_cast<KSBYTE_T>(value >> 8);
        Bytes[3] = static_cast<KSBYTE_T>(value);
        return;
    }
    // Signed and 64 bits wide, so bytes past the fourth get the sign: -2 in 6 bytes is FF FF FF FF
    // FF FE.
    auto value = static_cast<std::int64_t>(Value);
    for (int i = Length - 1; i >= 0; --i) {
        Bytes[i] = static_cast<KSBYTE_T>(value & 0xFF);
        value >>= 8;
    }
}
