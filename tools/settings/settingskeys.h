// The program's registry keys (machine-wide) read into its table and written
// from it.
#pragma once

#include "tools/settings/outcome.h"
#include "tools/settings/programs.h"
#include "tools/settings/settingtable.h"

namespace ks::settings {

// Takes each value of the program's keys whose stored type is the table's
// (REG_SZ for a text, a 4-byte REG_DWORD for a number), whose text is at
// most kMaxTextLength characters and which passes its read rule; anything
// else, a missing key too, leaves the current value.
void ReadRegistryKeys(const Program& program, SettingTable& table);

// Writes every value of the program's keys in order, creating the keys. The
// first failure ends the writing and comes back with its reason.
Outcome WriteRegistryKeys(const Program& program, const SettingTable& table);

}  // namespace ks::settings
