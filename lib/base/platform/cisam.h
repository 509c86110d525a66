// The published C-ISAM call interface's records and values, in the 32-bit
// layout the ISAM libraries expect (60-byte key description of 8 parts,
// 132 bytes with the 20 parts of D-ISAM). Shared by the ISAM call layer and
// the stand-in library, which must agree on them byte for byte.
#pragma once

#include <cstdint>

namespace ks::cisam {

struct keypart {
    std::int16_t kp_start;  // offset of the part in the record
    std::int16_t kp_leng;   // its length
    std::int16_t kp_type;   // its type (kCharType ... and kDescending)
};

template <int Parts>
struct basic_keydesc {
    std::int16_t k_flags;   // kDuplicates set: duplicates allowed
    std::int16_t k_nparts;  // parts in use
    keypart k_part[Parts];
    std::int16_t k_len;       // sum of the part lengths
    std::int32_t k_rootnode;  // the library's
    static constexpr int kParts = Parts;
};

using keydesc = basic_keydesc<8>;         // C-ISAM and mbp
using disam_keydesc = basic_keydesc<20>;  // D-ISAM
static_assert(sizeof(keydesc) == 60);
static_assert(sizeof(disam_keydesc) == 132);

struct dictinfo {
    std::int16_t di_nkeys;    // low 15 bits: keys; kVariableKeys: variable-length records
    std::int16_t di_recsize;  // maximum record length
    std::int16_t di_idxsize;  // bytes of a key description
    std::int32_t di_nrecords;
};
static_assert(sizeof(dictinfo) == 12);

// Open and build modes.
constexpr int kInput = 0;
constexpr int kOutput = 1;
constexpr int kInOut = 2;
constexpr int kAccessMask = 3;
constexpr int kVariableLength = 0x10;
constexpr int kAutoLock = 0x200;
constexpr int kManualLock = 0x400;
constexpr int kExclusiveLock = 0x800;

// Read and start modes (low byte) and the lock flag of a read.
constexpr int kFirst = 0;
constexpr int kLast = 1;
constexpr int kNext = 2;
constexpr int kPrevious = 3;
constexpr int kCurrent = 4;
constexpr int kEqual = 5;
constexpr int kGreater = 6;
constexpr int kGreaterOrEqual = 7;
constexpr int kReadModeMask = 0xff;
constexpr int kLockRead = 0x100;

// Key flags and part types.
constexpr int kDuplicates = 1;
constexpr int kCharType = 0;
constexpr int kIntType = 1;   // 2 bytes, most significant first
constexpr int kLongType = 2;  // 4 bytes, most significant first
constexpr int kTypeMask = 0x7f;
constexpr int kDescending = 0x80;
constexpr int kVariableKeys = 0x8000;  // in di_nkeys

// iserrno values.
constexpr int kDuplicateKey = 100;
constexpr int kNotOpen = 101;
constexpr int kBadArgument = 102;
constexpr int kBadKey = 103;
constexpr int kTooManyFiles = 104;
constexpr int kBadFile = 105;
constexpr int kNotExclusive = 106;
constexpr int kLocked = 107;
constexpr int kKeyExists = 108;
constexpr int kPrimaryKey = 109;
constexpr int kEndOfFile = 110;
constexpr int kNoRecord = 111;
constexpr int kNoCurrent = 112;
constexpr int kFileLocked = 113;
constexpr int kBadFileName = 114;
constexpr int kNoMemory = 116;

}  // namespace ks::cisam
