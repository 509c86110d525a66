// The steps of DSSETUP as the step file "TLM.INI" beside the program lists
// them in its section "Tallowmere": CopyFiles, ConfigData and
// RegistryEntries, each a list of section names.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "lib/dbc/config/profile_text.h"
#include "tools/setup/commandline.h"
#include "tools/setup/expansion.h"
#include "tools/setup/progress.h"

namespace ks::setup {

inline constexpr std::string_view kStepFileName = "TLM.INI";
inline constexpr std::string_view kStepSection = "Tallowmere";
inline constexpr std::string_view kRegistryEntriesKey = "SOFTWARE\\KESTRUM\\Tallowmere";

struct StepContext {
    const profile::ProfileText& steps;
    const std::vector<Definition>& definitions;
    EnvironmentLookup environment;
    Progress& progress;
    std::ostream& log;  // why a step failed
};

// Copies the files of each listed section from its source directory into its
// target directory (made with its missing parents); the first copy that
// fails ends the step with false.
bool CopyFiles(const StepContext& context);

// Imports the settings files of each listed section into the registry key
// its Key names ("FileHandler" or "EmbeddedSQL"; any other is skipped).
// False when a file cannot be read, a value is refused or a registry write
// fails; the other files are still imported.
bool WriteConfigurationData(const StepContext& context);

// Writes every key of each listed section as a text value of the same name
// under kRegistryEntriesKey. False when the key cannot be made or a value
// cannot be written.
bool WriteRegistryEntries(const StepContext& context);

// The whole run: the command line, then the three steps, each only after the
// one before succeeded. 0 when all succeeded, 1 otherwise; a command-line
// error ends with 1 before the step file is read.
int RunSetup(std::string_view program_directory, std::string_view command_line, Progress& progress,
             std::ostream& log);

}  // namespace ks::setup
