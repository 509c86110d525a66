// The check at OPEN that the FCD's record and keys fit the table: it maps
// every FCD key to a table key (the key map READ and START use) and, when
// allowed, makes a simulated key where no index of the table matches. A
// refusal writes its reason and the file name to the error log.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/mf/fcd.h"
#include "runtime/filehandler/tables/tablecodes.h"

namespace ks::fh {

struct FHFILE;

// True when the layout fits; `keys` then holds the key map.
bool CheckTableLayout(FHFILE& table, const mf::Fcd& fcd, std::string_view name,
                      std::uint32_t simulate_indexes, KeyMap& keys);

}  // namespace ks::fh
