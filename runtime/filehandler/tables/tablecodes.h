// What the table calls take and give: their results (0 done, 3 lock
// conflict, 100 no row, anything else a failure whose reasons are in the
// queue), the read types, the scripts of a table and the key map.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace ks::fh {

// Table key number of each FCD key number + 1.
using KeyMap = std::vector<std::uint16_t>;

inline constexpr int kResultOk = 0;
inline constexpr int kResultLockConflict = 3;
inline constexpr int kResultNoRow = 100;
// WRITE and REWRITE done; the record repeats, in another row, the value of a
// key the program declares WITH DUPLICATES (status "02").
inline constexpr int kResultDoneDuplicate = 102;

// Read types.
inline constexpr int kReadFirst = 1;
inline constexpr int kReadNext = 2;
inline constexpr int kReadPrevious = 3;
inline constexpr int kReadKey = 4;
inline constexpr int kReadAgain = 5;

enum class Script { kCreate, kDelete };  // "<name>.CRE", "<name>.DEL"

// The state of the reason an open gives when the table is not there.
inline constexpr std::string_view kStateNoTable = "42S02";

}  // namespace ks::fh
