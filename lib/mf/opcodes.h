// Operation codes of the callable file handler (two-byte big-endian fields).
#pragma once

#include <cstdint>

namespace ks::mf::op {

// Gives each file operation a distinct 16-bit number, listed in ascending order. In the two-byte
// field the high byte comes first, so 0xFA80 is stored as FA then 80. The high byte is 0xFA for
// all of them except this one, so a test of that byte alone misses the file query.
inline constexpr std::uint16_t kQueryFile = 0x0006;
inline constexpr std::uint16_t kOpenInput = 0xFA00;
inline constexpr std::uint16_t kOpenOutput = 0xFA01;
inline constexpr std::uint16_t kOpenInputOutput = 0xFA02;
inline constexpr std::uint16_t kOpenExtend = 0xFA03;
inline constexpr std::uint16_t kOpenInputNoRewind = 0xFA04;
inline constexpr std::uint16_t kOpenOutputNoRewind = 0xFA05;
inline constexpr std::uint16_t kOpenInputReversed = 0xFA08;
inline constexpr std::uint16_t kUnlock = 0xFA0E;
inline constexpr std::uint16_t kClose = 0xFA80;
inline constexpr std::uint16_t kCloseWithLock = 0xFA81;
inline constexpr std::uint16_t kCloseNoRewind = 0xFA82;
// Next, previous and key reads each have four codes: no lock, with lock, kept lock and a plain
// one. The four are not adjacent: for previous they are 0xFA8C, 0xFADE, 0xFADF and 0xFAF9.
inline constexpr std::uint16_t kReadPreviousNoLock = 0xFA8C;
inline constexpr std::uint16_t kReadNextNoLock = 0xFA8D;
inline constexpr std::uint16_t kReadKeyNoLock = 0xFA8E;
inline constexpr std::uint16_t kReadDirect = 0xFAC9;
inline constexpr std::uint16_t kStepNext = 0xFACA;
inline constexpr std::uint16_t kStepFirst = 0xFACC;
inline constexpr std::uint16_t kReadNextWithLock = 0xFAD8;
inline constexpr std::uint16_t kReadNextKeptLock = 0xFAD9;
inline constexpr std::uint16_t kReadKeyWithLock = 0xFADA;
inline constexpr std::uint16_t kReadKeyKeptLock = 0xFADB;
// Commit and rollback lie between the locking reads, so a range test from 0xFAD8 to 0xFADF would
// take them for reads.
inline constexpr std::uint16_t kCommit = 0xFADC;
inline constexpr std::uint16_t kRollback = 0xFADD;
inline constexpr std::uint16_t kReadPreviousWithLock = 0xFADE;
inline constexpr std::uint16_t kReadPreviousKeptLock = 0xFADF;
inline constexpr std::uint16_t kStartEqualAnyLength = 0xFAE8;
inline constexpr std::uint16_t kStartEqual = 0xFAE9;
inline constexpr std::uint16_t kStartGreater = 0xFAEA;
inline constexpr std::uint16_t kStartGreaterOrEqual = 0xFAEB;
// GnuCOBOL's START LAST and START FIRST.
inline constexpr std::uint16_t kStartLast = 0xFAEC;
inline constexpr std::uint16_t kStartFirst = 0xFAED;
inline constexpr std::uint16_t kWrite = 0xFAF3;
inline constexpr std::uint16_t kRewrite = 0xFAF4;
inline constexpr std::uint16_t kReadNext = 0xFAF5;
inline constexpr std::uint16_t kReadKey = 0xFAF6;
inline constexpr std::uint16_t kDelete = 0xFAF7;
inline constexpr std::uint16_t kDeleteFile = 0xFAF8;
inline constexpr std::uint16_t kReadPrevious = 0xFAF9;
// The two "less" starts stand apart from the block 0xFAE8 to 0xFAED, so one range does not cover
// the starts.
inline constexpr std::uint16_t kStartLess = 0xFAFE;
inline constexpr std::uint16_t kStartLessOrEqual = 0xFAFF;

}  // namespace ks::mf::op
