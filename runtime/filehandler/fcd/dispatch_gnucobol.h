// The statuses GnuCOBOL programs test for where the callable interface
// answers otherwise, given to the files of GnuCOBOL programs as GnuCOBOL's own
// file handler gives them: "35" for a file that is not there, "05" for an
// OPTIONAL one, "47", "48", "49" and "42" on a file whose OPEN failed, and
// "21" for a WRITE out of key order in sequential access.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "lib/dbc/messages/types.h"
#include "lib/mf/fcd.h"

namespace ks::fh {

inline constexpr mf::FileStatus kNotPresent = mf::FileStatus::Of("35");
inline constexpr mf::FileStatus kOptionalNotPresent = mf::FileStatus::Of("05");
inline constexpr mf::FileStatus kOutOfKeyOrder = mf::FileStatus::Of("21");

bool IsOptional(const mf::Fcd& fcd);

// GnuCOBOL's status of operation `code` on its FCD whose OPEN failed (still
// marked open, but without handle); nothing for any other FCD or code.
std::optional<mf::FileStatus> StatusWhenNotOpened(std::uint16_t code, const mf::Fcd& fcd);

// True when `queue` holds a message of `state`; the queue stays as it is.
bool QueueHoldsState(DBCHANDLE queue, std::string_view state);

// The prime key of the record, when a WRITE must keep to ascending key
// order: GnuCOBOL's indexed file in sequential access, open for output or
// extend. Keys compare byte for byte, as GnuCOBOL compares them.
std::optional<std::vector<KSBYTE_T>> KeyOrderKey(const mf::Fcd& fcd);

}  // namespace ks::fh
