// Binary fields of the program's areas: big-endian (COBOL COMP) or in the
// machine's own order, read and written byte by byte so that no field needs
// to be aligned.
#pragma once

#include <cstdint>
#include <cstring>

namespace ks::esql {

inline std::uint32_t GetBig(const unsigned char* at, int width) {
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i) {
        value = (value << 8) | at[i];
    }
    return value;
}

inline void PutBig(unsigned char* at, int width, std::uint32_t value) {
    for (int i = width; i-- > 0;) {
        at[i] = static_cast<unsigned char>(value);
        value >>= 8;
    }
}

inline std::int32_t GetBig32(const unsigned char* at) {
    return static_cast<std::int32_t>(GetBig(at, 4));
}
inline std::int16_t GetBig16(const unsigned char* at) {
    return static_cast<std::int16_t>(GetBig(at, 2));
}

// Written big-endian when `big` is set, else in the machine's order.
inline void PutBinary(unsigned char* at, int width, std::int64_t value, bool big) {
    auto bits = static_cast<std::uint64_t>(value);
    for (int i = 0; i < width; ++i) {
        int rank = big ? width - 1 - i : i;
        at[i] = static_cast<unsigned char>(bits >> (rank * 8));
    }
}

inline std::int64_t GetBinary(const unsigned char* at, int width, bool big) {
    std::uint64_t bits = 0;
    for (int i = 0; i < width; ++i) {
        int rank = big ? width - 1 - i : i;
        bits |= std::uint64_t{at[i]} << (rank * 8);
    }
    if (width < 8 && (bits >> (width * 8 - 1)) & 1) {
        bits |= ~std::uint64_t{0} << (width * 8);
    }
    return static_cast<std::int64_t>(bits);
}

// A pointer-sized slot (handles, addresses) in the machine's order.
inline void* GetPointer(const unsigned char* at) {
    void* value = nullptr;
    std::memcpy(&value, at, sizeof value);
    return value;
}
inline void PutPointer(unsigned char* at, const void* value) {
    std::memcpy(at, &value, sizeof value);
}

}  // namespace ks::esql
