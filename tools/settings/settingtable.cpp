// The values of one program, one copy each: found, read and set by name, reset.
#include "tools/settings/settingtable.h"

#include <algorithm>

namespace ks::settings {

// Keeps the settings of one program in a vector and reaches them by name through Find, a linear
// search with exact, case-sensitive comparison. The constructor decides which names exist; the
// other members change only numbers and texts. A pointer from Find therefore stays valid until the
// table is assigned to or destroyed.
SettingTable::SettingTable(std::span<const std::string_view> names) {
    for (std::string_view name : names) {
        std::optional<Definition> definition = DefinitionOf(name);
        if (definition && !Find(name)) {
            settings_.push_back({*definition, definition->initial, {}});
        }
    }
}

Setting* SettingTable::Find(std::string_view name) {
    auto found = std::find_if(settings_.begin(), settings_.end(),
                              [name](const Setting& setting) { return setting.definition.name == name; });
    return found == settings_.end() ? nullptr : &*found;
}

const Setting* SettingTable::Find(std::string_view name) const {
    // Shares the one search; the non-const Find changes nothing itself, and the result is const
    // again for the caller.
    return const_cast<SettingTable*>(this)->Find(name);
}

std::int32_t SettingTable::Number(std::string_view name) const {
    const Setting* setting = Find(name);
    // A stored 0 looks the same as an unknown name here; Find tells them apart.
    return setting ? setting->number : 0;
}

std::string SettingTable::Text(std::string_view name) const {
    const Setting* setting = Find(name);
    return setting ? setting->text : std::string();
}

void SettingTable::SetNumber(std::string_view name, std::int32_t number) {
    if (Setting* setting = Find(name)) {
        // Stored without applying the read rule; the import and registry readers test it
        // themselves before they assign.
        setting->number = number;
    }
}

void SettingTable::SetText(std::string_view name, std::string_view text) {
    if (Setting* setting = Find(name)) {
        setting->text = text;
    }
}

void SettingTable::Reset(std::span<const std::string_view> names) {
    for (std::string_view name : names) {
        if (Setting* setting = Find(name)) {
            // Both fields are reset whatever the kind, as in the constructor: a text has no
            // initial value other than empty.
            setting->number = setting->definition.initial;
            setting->text.clear();
        }
    }
}

}  // namespace ks::settings
