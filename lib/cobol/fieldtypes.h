// Field type codes: how a value is stored in a COBOL record (the codes of
// record-definition files and type mappings).
#pragma once

#include <cstdint>

namespace ks::cobol {

inline constexpr std::int32_t kAlphanumeric = 1;
inline constexpr std::int32_t kBinarySigned = 2;
inline constexpr std::int32_t kCompSigned = 3;
inline constexpr std::int32_t kComp0 = 4;
inline constexpr std::int32_t kComp1 = 5;
inline constexpr std::int32_t kComp2 = 6;
inline constexpr std::int32_t kComp3Signed = 7;
inline constexpr std::int32_t kComp4Signed = 8;
inline constexpr std::int32_t kComp5Signed = 9;
inline constexpr std::int32_t kComp6 = 10;
inline constexpr std::int32_t kCompXSigned = 11;
inline constexpr std::int32_t kDisplayTrailing = 12;
inline constexpr std::int32_t kDisplayLeading = 13;
inline constexpr std::int32_t kDisplayTrailingSeparate = 14;
inline constexpr std::int32_t kDisplayLeadingSeparate = 15;
inline constexpr std::int32_t kPackedSigned = 16;
inline constexpr std::int32_t kBinary = 17;
inline constexpr std::int32_t kComp = 18;
inline constexpr std::int32_t kComp3 = 19;
inline constexpr std::int32_t kComp4 = 20;
inline constexpr std::int32_t kComp5 = 21;
inline constexpr std::int32_t kCompX = 22;
inline constexpr std::int32_t kDisplay = 23;
inline constexpr std::int32_t kPacked = 24;
inline constexpr std::int32_t kOdbcDate = 100;
inline constexpr std::int32_t kOdbcTime = 101;
inline constexpr std::int32_t kOdbcTimestamp = 102;
inline constexpr std::int32_t kOdbcGuid = 103;
inline constexpr std::int32_t kBtrieveDate = 200;

// Binary integer fields, in the compiler's byte order or the machine's.
constexpr bool IsSignedBinaryFieldType(std::int32_t type) {
    return type == kBinarySigned || type == kCompSigned || type == kComp4Signed ||
           type == kComp5Signed || type == kCompXSigned;
}
constexpr bool IsUnsignedBinaryFieldType(std::int32_t type) {
    return type == kBinary || type == kComp || type == kComp4 || type == kComp5 || type == kCompX;
}
constexpr bool IsBinaryFieldType(std::int32_t type) {
    return IsSignedBinaryFieldType(type) || IsUnsignedBinaryFieldType(type);
}

// Bytes of a binary field of `digits` decimal digits: the fewest that hold
// every value of the picture (and its negative when signed). No digits take
// no bytes; a binary field holds at most 18 digits in its 8 bytes.
constexpr int BinaryBytes(std::int64_t digits, bool is_signed) {
    constexpr std::int64_t kMaxBinaryDigits = 18;
    constexpr int kMaxBinaryBytes = 8;
    if (digits <= 0) {
        return 0;
    }
    if (digits >= kMaxBinaryDigits) {
        return kMaxBinaryBytes;
    }
    std::uint64_t largest = 1;
    for (std::int64_t i = 0; i < digits; ++i) {
        largest *= 10;
    }
    largest -= 1;
    int bytes = 1;
    while (bytes < kMaxBinaryBytes && (largest >> (8 * bytes - (is_signed ? 1 : 0))) != 0) {
        ++bytes;
    }
    return bytes;
}

}  // namespace ks::cobol
