// quickwiz32's settings table under the user's key, read at start and written back at exit.
#include "generator/cobol/wizard/wizardsettings.h"

#include "generator/cobol/connectstring.h"
#include "lib/base/registry/registry.h"

namespace ks::quickwiz {

namespace {

using W = WizardSettings;

// Each row sets exactly one of the two member pointers and leaves the other null. The read and
// write loops test `text` to pick the branch, so a row with both null would dereference a null
// member pointer.
constexpr SettingRow Text(const char* name, std::string W::*text, std::size_t size) {
    return {name, reg::kRegSz, text, nullptr, size};
}
constexpr SettingRow Number(const char* name, std::uint32_t W::*number) {
    return {name, reg::kRegDword, nullptr, number, 4};
}

// The array length is fixed by kSettingRows, so change both together: a surplus row does not
// compile, and a missing one leaves a zeroed row at the end that the loops would still visit. The
// names are the registry value names; renaming one makes a stored setting unreadable under its new
// name.
constexpr std::array<SettingRow, kSettingRows> kRows = {{
    Text("ConnectString", &W::ConnectString, 1024),
    Text("CatalogFilter", &W::CatalogFilter, 256),
    Text("SchemaNameFilter", &W::SchemaNameFilter, 256),
    Text("ObjectNameFilter", &W::ObjectNameFilter, 256),
    Text("ObjectTypeFilter", &W::ObjectTypeFilter, 256),
    Text("CobolFunctionsOuputFileName", &W::CobolFunctionsOuputFileName, 500),
    Text("CobolEsqlOutputFileName", &W::CobolEsqlOutputFileName, 500),
    Text("SqlOutputFileName", &W::SqlOutputFileName, 500),
    Text("CobolEditor", &W::CobolEditor, 1000),
    Text("SqlEditor", &W::SqlEditor, 1000),
    Text("TargetConnectString", &W::TargetConnectString, 1024),
    Number("IncludeDriverInfo", &W::IncludeDriverInfo),
    Number("CobolKeySequence", &W::CobolKeySequence),
    Number("GenerateSchemaName", &W::GenerateSchemaName),
    Number("LongVarBinaryLength", &W::LongVarBinaryLength),
    Number("LongVarCharLength", &W::LongVarCharLength),
    Number("IncludeSqlStatements", &W::IncludeSqlStatements),
    Text("SchemaName", &W::SchemaName, 500),
    Number("SqlIndexSequence", &W::SqlIndexSequence),
    Number("UseIndexSequence", &W::UseIndexSequence),
    Number("PrefixIndexNames", &W::PrefixIndexNames),
    Number("GenerateDeclare", &W::GenerateDeclare),
    Number("GenerateCreate", &W::GenerateCreate),
    Number("GenerateCreateIndex", &W::GenerateCreateIndex),
    Number("GenerateConstraints", &W::GenerateConstraints),
    Number("TargetCompiler", &W::TargetCompiler),
}};

// Compares the member pointer and not the value name, and number rows, whose `text` is null, match
// neither. A new setting that holds a connection string has to be added here, or its password
// would be written to the registry.
bool IsConnectString(const SettingRow& row) {
    return row.text == &W::ConnectString || row.text == &W::TargetConnectString;
}

}  // namespace

const std::array<SettingRow, kSettingRows>& SettingRows() {
    return kRows;
}

// Works row by row, so one bad value does not stop the others. Whatever is skipped keeps what the
// caller already had in `settings`, which is how the defaults survive. The answer holds one
// sentence for each text that was too long.
std::vector<std::string> ReadWizardSettings(WizardSettings& settings) {
    std::vector<std::string> refused;
    const auto store = reg::ActiveStore();
    // Without the key nothing is read and `settings` stays as it was. The answer is then empty
    // too, so an empty answer means only that no text was refused.
    if (!store->CreateKey(reg::Hive::kCurrentUser, kSettingsKey).ok()) {
        return refused;
    }
    for (const SettingRow& row : kRows) {
        const reg::ResultOf<reg::Value> read =
            store->QueryValue(reg::Hive::kCurrentUser, kSettingsKey, row.name);
        // The type is checked before any conversion, so a number stored under a text row's name is
        // passed over.
        if (!read.ok() || read.value.type != row.type || read.value.data.empty()) {
            continue;
        }
        if (row.text != nullptr) {
            const std::optional<std::string> text = read.value.AsString();
            // An empty stored text counts as absent: a CobolEditor saved as empty comes back as
            // Notepad.exe when `settings` starts from its defaults.
            if (!text || text->empty()) {
                continue;
            }
            // `size` counts the closing NUL, so a row of 1024 takes 1023 characters and refuses
            // 1024; the message therefore names size - 1.
            if (text->size() >= row.size) {
                refused.push_back("The setting " + std::string(row.name) + " is longer than " +
                                  std::to_string(row.size - 1) + " characters and was not taken.");
                continue;
            }
            settings.*row.text = *text;
        } else if (const std::optional<std::uint32_t> number = read.value.AsDword()) {
            settings.*row.number = *number;
        }
    }
    return refused;
}

void WriteWizardSettings(const WizardSettings& settings) {
    const auto store = reg::ActiveStore();
    if (!store->CreateKey(reg::Hive::kCurrentUser, kSettingsKey).ok()) {
        return;
    }
    for (const SettingRow& row : kRows) {
        if (row.text != nullptr) {
            const std::string& text = settings.*row.text;
            // Only the stored copy loses the password; `settings` is const and keeps the full
            // string for the running program.
            store->SetValue(
                reg::Hive::kCurrentUser, kSettingsKey,
                reg::Value::String(row.name,
                                   IsConnectString(row) ? cobolgen::WithoutPassword(text) : text));
        } else {
            store->SetValue(reg::Hive::kCurrentUser, kSettingsKey,
                            reg::Value::Dword(row.name, settings.*row.number));
        }
    }
}

// Copies only the settings named here; the other fields of the result keep the defaults of
// GeneratorSettings. ConnectString goes over unchanged, with its password if it has one.
cobolgen::GeneratorSettings GeneratorSettingsOf(const WizardSettings& settings) {
    cobolgen::GeneratorSettings run;
    run.ConnectString = settings.ConnectString;
    run.CobolFunctionsOuputFileName = settings.CobolFunctionsOuputFileName;
    run.SchemaName = settings.SchemaName;
    // The registry holds unsigned 32-bit numbers and the generator takes signed ones, so a stored
    // 0xFFFFFFFF arrives as -1.
    const auto number = [](std::uint32_t value) { return static_cast<std::int32_t>(value); };
    run.TargetCompiler = number(settings.TargetCompiler);
    run.IncludeDriverInfo = number(settings.IncludeDriverInfo);
    run.IncludeSqlStatements = number(settings.IncludeSqlStatements);
    run.LongVarCharLength = number(settings.LongVarCharLength);
    run.LongVarBinaryLength = number(settings.LongVarBinaryLength);
    run.GenerateDeclare = number(settings.GenerateDeclare);
    run.GenerateCreate = number(settings.GenerateCreate);
    run.GenerateCreateIndex = number(settings.GenerateCreateIndex);
    run.GenerateConstraints = number(settings.GenerateConstraints);
    run.UseIndexSequence = number(settings.UseIndexSequence);
    run.PrefixIndexNames = number(settings.PrefixIndexNames);
    return run;
}

}  // namespace ks::quickwiz
