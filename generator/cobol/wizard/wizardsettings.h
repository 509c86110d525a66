// quickwiz32's 26 settings under the current user's key
// "Software\KESTRUM\Larkspan": one table of rows {value name, registry type,
// variable, size}, read at start and written back at exit as a unit.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "generator/cobol/settings.h"

namespace ks::quickwiz {

inline constexpr std::string_view kSettingsKey = "Software\\KESTRUM\\Larkspan";

// The variables, with their defaults.
struct WizardSettings {
    std::string ConnectString;
    std::string CatalogFilter;
    std::string SchemaNameFilter;
    std::string ObjectNameFilter;
    std::string ObjectTypeFilter;
    std::string CobolFunctionsOuputFileName;
    std::string CobolEsqlOutputFileName;
    std::string SqlOutputFileName;
    std::string CobolEditor = "Notepad.exe";
    std::string SqlEditor = "Notepad.exe";
    std::string TargetConnectString;
    std::uint32_t IncludeDriverInfo = 1;
    std::uint32_t CobolKeySequence = 0;
    std::uint32_t GenerateSchemaName = 1;
    std::uint32_t LongVarBinaryLength = 1024;
    std::uint32_t LongVarCharLength = 1024;
    std::uint32_t IncludeSqlStatements = 0;
    std::string SchemaName;
    std::uint32_t SqlIndexSequence = 0;
    std::uint32_t UseIndexSequence = 0;
    std::uint32_t PrefixIndexNames = 0;
    std::uint32_t GenerateDeclare = 0;
    std::uint32_t GenerateCreate = 0;
    std::uint32_t GenerateCreateIndex = 0;
    std::uint32_t GenerateConstraints = 0;
    std::uint32_t TargetCompiler = 0;
};

// One row of the table: a text (REG_SZ, at most `size` bytes with its NUL)
// or a number (REG_DWORD).
struct SettingRow {
    const char* name;
    std::uint32_t type;
    std::string WizardSettings::*text;
    std::uint32_t WizardSettings::*number;
    std::size_t size;
};

inline constexpr std::size_t kSettingRows = 26;
const std::array<SettingRow, kSettingRows>& SettingRows();

// Reads every row from the active registry store into `settings`: a value
// is taken only when it exists with the row's type and is not empty. The
// key is created when missing. A text longer than its row allows keeps the
// default and is named in the answer (nothing is cut silently).
std::vector<std::string> ReadWizardSettings(WizardSettings& settings);

// Writes every row. The two connection strings are written without their
// PWD and Password attributes: the password stays in memory only.
void WriteWizardSettings(const WizardSettings& settings);

// The settings a generation run reads, from the wizard's.
cobolgen::GeneratorSettings GeneratorSettingsOf(const WizardSettings& settings);

}  // namespace ks::quickwiz
