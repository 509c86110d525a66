// The 100-byte File Control Description, as the remote "MicroFocus" protocol
// carries it: the fields of the 64-bit layout at their 100-byte offsets,
// two-byte lengths where FCD3 has four, the address fields zero, and at
// offset 28 the file's slot number. Also the key block as it is sent.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "lib/dbc/messages/types.h"
#include "lib/mf/fcd3.h"
#include "lib/mf/fcdrecords.h"

namespace ks::mf {

inline constexpr std::size_t kWireFcdSize = MF_FCD_SIZE;
using WireFcd = std::array<KSBYTE_T, kWireFcdSize>;

// The wire image of `fcd`: length 100, version 0. A number too wide for its
// narrower wire field is sent as the field's largest value (a record length
// above 65535 as 65535).
WireFcd ToWireFcd(const MFFCD3& fcd);
// Puts the fields of `wire` into `fcd`; the addresses, length and version of
// `fcd` stay.
void FromWireFcd(const WireFcd& wire, MFFCD3& fcd);

// The key block as it is sent: its first two bytes (its length L), then its
// L bytes. Nothing when the length is below 2 or above `capacity`, the
// bytes the block really has.
std::optional<std::vector<KSBYTE_T>> WireKeyBlock(const KSBYTE_T* block, std::size_t capacity);

}  // namespace ks::mf
