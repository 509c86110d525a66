// What each program keeps: its registry keys with their values, its export sections and imports.
#include "tools/settings/programs.h"

#include <algorithm>

#include "lib/cobol/typemap.h"
#include "tools/settings/typemapping.h"

namespace ks::settings {

namespace {

using Names = std::vector<std::string_view>;

namespace rows = settingrows;

using Uses = std::initializer_list<rows::SetupUse>;
// The default of RowNames, meant to filter nothing out. A use added to SetupUse must be added here
// too, or its rows drop out of the configuration programs' keys and sections.
constexpr Uses kEveryUse = {rows::SetupUse::kImported, rows::SetupUse::kKeyOnly,
                            rows::SetupUse::kLeftOut};

// The settings of `program` the tools keep in `section`, in registry and
// export order; of them those the distribution tool treats as one of `uses`.
Names RowNames(rows::Programs program, rows::Section section, Uses uses = kEveryUse) {
    Names names;
    for (const rows::SettingRow* row : KeptRows(program, section)) {
        if (std::find(uses.begin(), uses.end(), row->setup) != uses.end()) {
            names.push_back(row->name);
        }
    }
    return names;
}

// These lists are built during static initialisation, and the Make functions copy from them. The
// accessors at the end must therefore not be called from another file's static initialiser, which
// could run before the lists are filled.
const Names kHandlerOdbc = RowNames(rows::Programs::kHandler, rows::Section::kOdbc);
const Names kHandlerOther = RowNames(rows::Programs::kHandler, rows::Section::kOther);
const Names kEsqlOdbc = RowNames(rows::Programs::kEsql, rows::Section::kOdbc);
const Names kEsqlOther = RowNames(rows::Programs::kEsql, rows::Section::kOther);

// The export and import choices the configuration programs keep.
const Names kHandlerChoices = {
    "TLM_EXPORT_MF_OPTIONS", "TLM_EXPORT_ODBC_OPTIONS", "TLM_EXPORT_OTHER_OPTIONS", "TLM_EXPORT_FILE",
    "TLM_IMPORT_MF_OPTIONS", "TLM_IMPORT_ODBC_OPTIONS", "TLM_IMPORT_OTHER_OPTIONS", "TLM_IMPORT_FILE",
};

// Appends the lists in argument order, which becomes the order of the registry values. Duplicates
// are kept; Program::Names() is what removes them.
Names Joined(std::initializer_list<const Names*> lists) {
    Names joined;
    for (const Names* list : lists) {
        joined.insert(joined.end(), list->begin(), list->end());
    }
    return joined;
}

// Keeps the order of `names`. An entry of `left_out` that does not occur in `names` has no effect.
Names Without(const Names& names, const Names& left_out) {
    Names kept;
    std::copy_if(names.begin(), names.end(), std::back_inserter(kept), [&](std::string_view name) {
        return std::find(left_out.begin(), left_out.end(), name) == left_out.end();
    });
    return kept;
}

Names MicroFocusNames() {
    std::span<const std::string_view> names = MicroFocusValueNames();
    return Names(names.begin(), names.end());
}

// The type mapping's date and time format entries ("SQL_DATE_FORMAT" ...).
Names FormatEntryNames() {
    Names names;
    for (const cobol::MappingEntry& entry : cobol::MappingEntries()) {
        if (entry.kind == cobol::MappingEntryKind::kFormat) {
            names.push_back(entry.name);
        }
    }
    return names;
}

Program MakeHandlerConfiguration() {
    // The split year lies in the handler's own registry key but is exported in the runtime
    // section. That section shares Item::kMicroFocus with the Micro Focus section, so the two are
    // selected together.
    const Names split_year = {rows::kSplitYearName};
    Program program;
    program.keys = {
        {kHandlerKey, Joined({&kHandlerChoices, &split_year, &kHandlerOdbc, &kHandlerOther})},
        {kMicroFocusKey, MicroFocusNames()},
    };
    program.written = {
        {kOdbcSection, Item::kOdbc, kHandlerOdbc},
        {kOtherSection, Item::kOther, kHandlerOther},
        {kMicroFocusSection, Item::kMicroFocus, MicroFocusNames()},
        {kRuntimeSection, Item::kMicroFocus, split_year},
    };
    program.read = program.written;
    return program;
}

Program MakeEsqlConfiguration() {
    // This program has neither the Micro Focus key nor its section, so the two choices for them
    // are dropped: six of the eight remain.
    const Names choices = Without(kHandlerChoices, {"TLM_EXPORT_MF_OPTIONS", "TLM_IMPORT_MF_OPTIONS"});
    Program program;
    program.keys = {{kEsqlKey, Joined({&choices, &kEsqlOdbc, &kEsqlOther})}};
    program.written = {
        {kOdbcSection, Item::kOdbc, kEsqlOdbc},
        {kOtherSection, Item::kOther, kEsqlOther},
    };
    program.read = program.written;
    return program;
}

// The distribution tool's file-handler table lacks the settings it leaves
// out (the lock time-out, the error log) and the split year, imports none it
// only writes into the key, and takes the translator last.
Program MakeSetupHandlerSettings() {
    auto setup_names = [](rows::Section section, Uses uses) {
        Names names = RowNames(rows::Programs::kHandler, section, uses);
        // The predicate holds for every name but the translator, so that one moves to the end and
        // the rest keep their order: A, translator, B becomes A, B, translator.
        std::stable_partition(names.begin(), names.end(),
                              [](std::string_view name) { return name != rows::kTranslator.name; });
        return names;
    };
    // A kKeyOnly row gets into the registry key but not into the import list; a kLeftOut row gets
    // into neither.
    const Uses written = {rows::SetupUse::kImported, rows::SetupUse::kKeyOnly};
    const Uses imported = {rows::SetupUse::kImported};
    const Names odbc_key = setup_names(rows::Section::kOdbc, written);
    const Names other_key = setup_names(rows::Section::kOther, written);
    // The date and time format entries are taken out once here, so they are missing from both the
    // registry key and the import section.
    const Names micro_focus =
        Without(MicroFocusNames(), FormatEntryNames());
    Program program;
    program.keys = {{kHandlerKey, Joined({&odbc_key, &other_key})}, {kMicroFocusKey, micro_focus}};
    program.read = {
        {kOdbcSection, Item::kOdbc, setup_names(rows::Section::kOdbc, imported)},
        {kOtherSection, Item::kOther, setup_names(rows::Section::kOther, imported)},
        {kMicroFocusSection, Item::kMicroFocus, micro_focus},
    };
    return program;
}

Program MakeSetupEsqlSettings() {
    // Starts from the configuration program's sections and replaces its key list, which drops the
    // export and import choices.
    Program program = MakeEsqlConfiguration();
    program.keys = {{kEsqlKey, Joined({&kEsqlOdbc, &kEsqlOther})}};
    // Must stay ahead of the clear: in the other order the import list would be emptied as well.
    program.read = program.written;
    program.written.clear();
    return program;
}

}  // namespace

// The result follows the order of kRows, so reordering that table also reorders registry values
// and exported lines. The pointers refer to the rows themselves; nothing is copied.
std::vector<const settingrows::SettingRow*> KeptRows(settingrows::Programs program,
                                                     settingrows::Section section) {
    std::vector<const settingrows::SettingRow*> kept;
    for (const settingrows::SettingRow* row : settingrows::kRows) {
        if (settingrows::Holds(row->programs, program) && row->ToolsKeep() &&
            row->section == section) {
            kept.push_back(row);
        }
    }
    return kept;
}

// Gathers names in the order first met: keys, then written, then read sections. In the handler
// configuration the split year occurs in a key and in both section lists, yet is returned once.
std::vector<std::string_view> Program::Names() const {
    std::vector<std::string_view> names;
    auto add = [&names](const std::vector<std::string_view>& more) {
        for (std::string_view name : more) {
            if (std::find(names.begin(), names.end(), name) == names.end()) {
                names.push_back(name);
            }
        }
    };
    for (const RegistryKey& key : keys) {
        add(key.names);
    }
    for (const Section& section : written) {
        add(section.keys);
    }
    for (const Section& section : read) {
        add(section.keys);
    }
    return names;
}

// Built at the first call and kept until the program ends, so callers may hold the reference. The
// other three accessors work the same way.
const Program& HandlerConfiguration() {
    static const Program program = MakeHandlerConfiguration();
    return program;
}

const Program& EsqlConfiguration() {
    static const Program program = MakeEsqlConfiguration();
    return program;
}

// Its `written` list stays empty, so only the keys and the import sections contribute names.
const Program& SetupHandlerSettings() {
    static const Program program = MakeSetupHandlerSettings();
    return program;
}

const Program& SetupEsqlSettings() {
    static const Program program = MakeSetupEsqlSettings();
    return program;
}

}  // namespace ks::settings
