// Every alternate key of an indexed file held against its records at once,
// as a read to each key's end holds it (keycheck.h), read anew whatever
// this process found before: what a writer that died may have left.
#pragma once

#include <optional>

namespace ks::mfbridge {

// The status byte after '9' of the first damage found in the file of
// `fcd`, by the keys its key block gives; 0 where every key agrees with the
// records; none where the trees cannot be read (or, without Berkeley DB's
// headers, are never read), so that nothing is known. Nothing here throws.
std::optional<unsigned char> WholeFileDamage(const unsigned char* fcd) noexcept;

}  // namespace ks::mfbridge
