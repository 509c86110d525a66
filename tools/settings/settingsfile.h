// The settings export file: a profile-style text file that carries the
// settings of the file handler or of the embedded-SQL run time from one
// machine to another.
//
// It opens with four comment lines (program name, maker, version, time of
// writing) and two empty lines; then each selected section of the writer's
// list with one "KEY=value" line per key and an empty line. Numbers are
// signed decimals; texts stand as they are, in double quotes only where the
// reader would otherwise take them differently (a ";", a leading quote,
// blanks at either end).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/dbc/config/profile_text.h"
#include "tools/settings/outcome.h"
#include "tools/settings/programs.h"
#include "tools/settings/settingtable.h"

namespace ks::settings {

inline constexpr std::string_view kProgramTitle = "KESTRUM Tallowmere";
inline constexpr std::string_view kFileVersion = "3.00.0059";

// The local time now as "HH:MM:SS  MM/DD/YY".
std::string GeneratedStamp();

// The file's text, with "\n" line ends, for the selected items of the
// program's sections. Fails, naming the key, for a text value that no
// reader could take back (one holding a line break or a NUL).
Outcome FormatSettingsFile(const Program& program, const SettingTable& table, ItemSet items,
                           std::string_view stamp, std::string& text);

// Writes `text` in text mode (the platform's line ends), replacing what the
// file held; a failure to open, write or close comes back with the system's
// reason.
Outcome WriteSettingsFile(const std::string& path, std::string_view text);

// Where Export writes and Import reads a settings file the user names: a
// name without a directory lies in the current directory for both.
std::string SettingsFilePath(std::string_view name);

// Refused values: each message names the key, its section, the value found
// and why the current value stayed.
using Refusals = std::vector<std::string>;

// Takes the keys of the program's read list from the selected sections of
// `profile`. A missing key or an empty value leaves the current value; a
// number is read from its leading decimal digits (none gives 0). A text
// longer than kMaxTextLength, a number outside 32 bits or a value its read
// rule refuses leaves the current value and is added to `refused`.
void ImportSections(const Program& program, SettingTable& table, ItemSet items,
                    const profile::ProfileText& profile, Refusals& refused);

// ImportSections over the text of a settings file.
void ImportSettingsText(const Program& program, SettingTable& table, ItemSet items, std::string_view text,
                        Refusals& refused);

// ImportSections over the file at `path`; a file that cannot be read is a
// failure with the system's reason, and nothing changes.
Outcome ImportSettingsFile(const Program& program, SettingTable& table, ItemSet items,
                           const std::string& path, Refusals& refused);

// The number a settings file's value stands for: leading blanks, an optional
// sign, the decimal digits up to the first other character (none: 0).
// Nothing when it lies outside both the signed and the unsigned 32-bit range;
// unsigned numbers above the signed range keep their 32 bits.
std::optional<std::int32_t> DecimalValue(std::string_view text);

}  // namespace ks::settings
