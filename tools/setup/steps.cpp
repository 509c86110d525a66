// DSSETUP's steps from "TLM.INI": copying files, importing settings files, registry entries.
#include "tools/setup/steps.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/process/process.h"
#include "lib/base/registry/registry.h"
#include "lib/dbc/config/profile_file.h"
#include "tools/settings/programs.h"
#include "tools/settings/settingsfile.h"
#include "tools/settings/settingskeys.h"

namespace ks::setup {

namespace {

// The longest texts the step file's values may have: lists, directories,
// the configuration key, registry values, list items.
constexpr std::size_t kListLength = 1023;
constexpr std::size_t kDirectoryLength = 511;
constexpr std::size_t kKeyLength = 127;
constexpr std::size_t kRegistryValueLength = 511;
constexpr std::size_t kItemLength = 127;

// A value of the step file, expanded; nothing (with the reason in the log)
// when it or its expansion is longer than `limit`.
std::optional<std::string> Read(const StepContext& context, std::string_view section, std::string_view key,
                                std::string_view fallback, std::size_t limit) {
    const std::string raw = context.steps.Value(section, key).value_or(std::string(fallback));
    const std::string value = ExpandValue(raw, context.definitions, context.environment);
    if (raw.size() > limit || value.size() > limit) {
        context.log << "DSSETUP: " << key << " of [" << section << "] is longer than " << limit
                    << " characters\n";
        return std::nullopt;
    }
    return value;
}

// The items of a list: separated by ",", without blanks at either end, empty
// ones left out; nothing when an item is longer than kItemLength.
std::optional<std::vector<std::string>> Items(const StepContext& context, std::string_view list) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        std::string_view item = list.substr(start, end - start);
        const std::size_t first = item.find_first_not_of(" \t");
        item = first == std::string_view::npos ? std::string_view() : item.substr(first);
        item = item.substr(0, item.find_last_not_of(" \t") + 1);
        if (item.size() > kItemLength) {
            context.log << "DSSETUP: the list item '" << item << "' is longer than " << kItemLength
                        << " characters\n";
            return std::nullopt;
        }
        if (!item.empty()) {
            items.emplace_back(item);
        }
        start = end + 1;
    }
    return items;
}

// The section names a key of the section "Tallowmere" lists.
std::optional<std::vector<std::string>> StepSections(const StepContext& context, std::string_view key) {
    std::optional<std::string> list = Read(context, kStepSection, key, "", kListLength);
    return list ? Items(context, *list) : std::nullopt;
}

// A file of a list names a file in its directory: neither a path nor "." or
// "..", so that a step file cannot reach outside the directories it names.
bool IsPlainFileName(const StepContext& context, std::string_view name) {
    if (name.find_first_of("/\\:") == std::string_view::npos && name != "." && name != "..") {
        return true;
    }
    context.log << "DSSETUP: '" << name << "' is not a plain file name\n";
    return false;
}

// A file copied over whatever the target holds: the copy is made beside the
// target under a name of this process and then takes the target's name in
// one step, so that a second run over an installation replaces its files
// (and, on Linux, a program still running the old file keeps it whole). A
// plain copy with overwrite takes any two files for the same one on
// Windows' C++ run time and refuses.
bool CopyOne(const StepContext& context, const std::string& source, const std::string& target_directory,
             const std::string& target) {
    std::error_code ignored;
    std::filesystem::create_directories(target_directory, ignored);
    const std::string fresh = target + ".kssetup" + std::to_string(os::ProcessId());
    std::filesystem::remove(fresh, ignored);
    std::error_code error;
    if (std::filesystem::copy_file(source, fresh, error)) {
        std::filesystem::rename(fresh, target, error);
    }
    if (error) {
        std::filesystem::remove(fresh, ignored);
        context.log << "DSSETUP: cannot copy '" << source << "' to '" << target << "': " << error.message()
                    << "\n";
        return false;
    }
    return true;
}

bool CopySection(const StepContext& context, const std::string& section) {
    const std::optional<std::string> files = Read(context, section, "Files", "", kListLength);
    const std::optional<std::string> source = Read(context, section, "SourceDir", ".", kDirectoryLength);
    const std::optional<std::string> target = Read(context, section, "TargetDir", ".", kDirectoryLength);
    const std::optional<std::vector<std::string>> names = files ? Items(context, *files) : std::nullopt;
    if (!names || !source || !target) {
        return false;
    }
    const std::string source_directory = DirectoryValue(*source);
    const std::string target_directory = DirectoryValue(*target);
    for (const std::string& name : *names) {
        if (!IsPlainFileName(context, name) ||
            !CopyOne(context, source_directory + name, target_directory, target_directory + name)) {
            return false;
        }
    }
    return true;
}

const settings::Program* ProgramOfKey(std::string_view key) {
    if (key == "FileHandler") {
        return &settings::SetupHandlerSettings();
    }
    if (key == "EmbeddedSQL") {
        return &settings::SetupEsqlSettings();
    }
    return nullptr;
}

// One settings file into the registry: the key read again, the file's
// values over it, all written back.
bool ImportOne(const StepContext& context, const settings::Program& program, settings::SettingTable& table,
               const std::string& path) {
    settings::ReadRegistryKeys(program, table);
    settings::Refusals refused;
    const settings::Outcome read =
        settings::ImportSettingsFile(program, table, settings::ItemSet::All(), path, refused);
    if (!read.ok) {
        context.log << "DSSETUP: " << read.message << "\n";
        return false;
    }
    for (const std::string& refusal : refused) {
        context.log << "DSSETUP: " << path << ": " << refusal << "\n";
    }
    const settings::Outcome written = settings::WriteRegistryKeys(program, table);
    if (!written.ok) {
        context.log << "DSSETUP: " << written.message << "\n";
    }
    return refused.empty() && written.ok;
}

bool ConfigurationSection(const StepContext& context, const std::string& section,
                          settings::SettingTable& handler, settings::SettingTable& esql) {
    const std::optional<std::string> files = Read(context, section, "Files", "", kListLength);
    const std::optional<std::string> source = Read(context, section, "SourceDir", ".", kDirectoryLength);
    const std::optional<std::string> key = Read(context, section, "Key", "", kKeyLength);
    if (!files || !source || !key) {
        return false;
    }
    const settings::Program* program = ProgramOfKey(*key);
    if (files->empty() || !program) {
        return true;
    }
    settings::SettingTable& table = program == &settings::SetupHandlerSettings() ? handler : esql;
    const std::optional<std::vector<std::string>> names = Items(context, *files);
    if (!names) {
        return false;
    }
    bool all_imported = true;
    for (const std::string& name : *names) {
        all_imported = IsPlainFileName(context, name) &&
                       ImportOne(context, *program, table, DirectoryValue(*source) + name) && all_imported;
    }
    return all_imported;
}

settings::SettingTable TableOf(const settings::Program& program) {
    const std::vector<std::string_view> names = program.Names();
    return settings::SettingTable(names);
}

enum class OnFailure { kStop, kGoOn };

// Runs `each` over the sections a key of "Tallowmere" lists, showing each.
template <typename Each>
bool ForEachSection(const StepContext& context, std::string_view key, OnFailure on_failure, Each each) {
    const std::optional<std::vector<std::string>> sections = StepSections(context, key);
    if (!sections) {
        return false;
    }
    bool succeeded = true;
    for (const std::string& section : *sections) {
        context.progress.Section(section);
        succeeded = each(section) && succeeded;
        if (!succeeded && on_failure == OnFailure::kStop) {
            break;
        }
    }
    return succeeded;
}

}  // namespace

bool CopyFiles(const StepContext& context) {
    return ForEachSection(context, "CopyFiles", OnFailure::kStop,
                          [&](const std::string& section) { return CopySection(context, section); });
}

bool WriteConfigurationData(const StepContext& context) {
    settings::SettingTable handler = TableOf(settings::SetupHandlerSettings());
    settings::SettingTable esql = TableOf(settings::SetupEsqlSettings());
    return ForEachSection(context, "ConfigData", OnFailure::kGoOn, [&](const std::string& section) {
        return ConfigurationSection(context, section, handler, esql);
    });
}

bool WriteRegistryEntries(const StepContext& context) {
    return ForEachSection(context, "RegistryEntries", OnFailure::kGoOn, [&](const std::string& section) {
        const std::vector<std::string_view> keys = context.steps.KeyNames(section);
        if (keys.empty()) {
            return true;
        }
        std::shared_ptr<reg::Store> store = reg::ActiveStore();
        if (reg::Result made = store->CreateKey(reg::Hive::kLocalMachine, kRegistryEntriesKey); !made.ok()) {
            context.log << "DSSETUP: " << made.message << "\n";
            return false;
        }
        for (std::string_view key : keys) {
            const std::optional<std::string> value = Read(context, section, key, "", kRegistryValueLength);
            if (!value) {
                return false;
            }
            const reg::Result written = store->SetValue(reg::Hive::kLocalMachine, kRegistryEntriesKey,
                                                        reg::Value::String(std::string(key), *value));
            if (!written.ok()) {
                context.log << "DSSETUP: " << written.message << "\n";
                return false;
            }
        }
        return true;
    });
}

int RunSetup(std::string_view program_directory, std::string_view command_line, Progress& progress,
             std::ostream& log) {
    progress.Step(StepText::kReadingOptions);
    const CommandLine parsed = ParseCommandLine(command_line);
    if (!parsed.error.empty()) {
        log << "DSSETUP: " << parsed.error << "\n";
        return 1;
    }
    const std::string step_file = std::string(program_directory) + std::string(kStepFileName);
    const profile::ProfileText steps = profile::LoadProfile(step_file).value_or(profile::ProfileText({}));
    const StepContext context{steps, parsed.definitions,
                              [](std::string_view name) { return os::GetEnv(name); }, progress, log};
    progress.Step(StepText::kCopyingFiles);
    if (!CopyFiles(context)) {
        return 1;
    }
    progress.Step(StepText::kWritingConfiguration);
    if (!WriteConfigurationData(context)) {
        return 1;
    }
    progress.Step(StepText::kWritingRegistry);
    return WriteRegistryEntries(context) ? 0 : 1;
}

}  // namespace ks::setup
