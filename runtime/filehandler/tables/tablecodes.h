// What the table calls take and give: their results, the read types, the
// scripts of a table and the key map.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace ks::fh {

// Table key number of each FCD key number + 1.
using KeyMap = std::vector<std::uint16_t>;

// The results of the table calls. FHReadS gives them as their numbers.
enum class TableResult {
    kResultOk = 0,
    kResultFailed = 1,      // the reasons are in the queue
    kResultOdbcFailed = 2,  // the driver's diagnostics are in the error log
    kResultLockConflict = 3,
    kResultNoRow = 100,
    // WRITE and REWRITE done; the record repeats, in another row, the value
    // of a key the program declares WITH DUPLICATES (status "02").
    kResultDoneDuplicate = 102,
};
using enum TableResult;

// Read types, and what a table's cursor last did.
enum class ReadType {
    kReadNone = 0,
    kReadFirst = 1,
    kReadNext = 2,
    kReadPrevious = 3,
    kReadKey = 4,
    kReadAgain = 5,
    kReadStarted = 6,  // a START fetched a row
};
using enum ReadType;

enum class Script { kCreate, kDelete };  // "<name>.CRE", "<name>.DEL"

// The state of the reason an open gives when the table is not there.
inline constexpr std::string_view kStateNoTable = "42S02";

}  // namespace ks::fh
