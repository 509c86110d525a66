// The key-definition block of an FCD (Micro Focus layout, numbers
// big-endian): a 14-byte global part, one 16-byte key definition per key,
// then the 10-byte components of all keys. Written by the query-file
// operation from an open table, read by the layout check at OPEN.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "lib/dbc/messages/types.h"
#include "lib/mf/fcd.h"

namespace ks::fh {

struct FHFILE;

inline constexpr std::uint32_t kGlobalKeyInfoSize = 14;
inline constexpr std::uint32_t kKeyDefinitionSize = 16;
inline constexpr std::uint32_t kComponentSize = 10;
inline constexpr KSBYTE_T kKeyDuplicates = 0x40;
inline constexpr KSBYTE_T kKeyPrime = 0x10;

// A byte range of the record.
struct ByteRange {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    bool operator==(const ByteRange&) const = default;
};

// Ranges in order, a range that starts where the last one ends joined to it.
void AppendRange(std::vector<ByteRange>& ranges, ByteRange range);

// One key of the block.
struct FcdKey {
    KSBYTE_T flags = 0;
    std::vector<ByteRange> components;
};

// The keys of a block; nothing when it cannot be read.
std::optional<std::vector<FcdKey>> ReadKeyDefinitions(const KSBYTE_T* block);

// The block describing the table's keys; nothing when a key names no field.
std::optional<std::vector<KSBYTE_T>> KeyDefinitionBlock(const FHFILE& table);

// The query-file operation on an open table: writes the block (when the FCD
// has one: refused when a length the caller gave is too small) and the
// record description to the FCD.
mf::FileStatus QueryTableFile(const FHFILE& table, mf::Fcd& fcd);

}  // namespace ks::fh
