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

}  // namespace ks::cobol
