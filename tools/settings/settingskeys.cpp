// A program's machine-wide registry keys read into its table and written from it.
#include "tools/settings/settingskeys.h"

#include "lib/base/registry/registry.h"

namespace ks::settings {

namespace {

// Moves settings between the local-machine hive and a program's table. Both directions walk
// program.keys through the store from reg::ActiveStore and match registry values to settings by
// name, passing over names the table does not hold. Reading is lenient and reports nothing, while
// writing ends at the first failure without undoing the values already written.
constexpr reg::Hive kMachine = reg::Hive::kLocalMachine;

void ReadValue(reg::Store& store, std::string_view key, Setting& setting) {
    reg::ResultOf<reg::Value> read = store.QueryValue(kMachine, key, setting.definition.name);
    if (!read.ok()) {
        return;
    }
    if (setting.definition.kind == Kind::kText) {
        std::optional<std::string> text = read.value.AsString();
        // The stored type is tested as well as the conversion, so a value of another string type
        // is not taken even if it converts to text.
        if (read.value.type == reg::kRegSz && text && text->size() <= kMaxTextLength) {
            setting.text = std::move(*text);
        }
        return;
    }
    std::optional<std::uint32_t> number = read.value.AsDword();
    // The rule sees the same signed number that is stored. The cast keeps the bits: 0xFFFFFFFF
    // becomes -1, and the opposite cast in WriteRegistryKeys gives 0xFFFFFFFF again.
    if (read.value.type == reg::kRegDword && number &&
        PassesRule(setting.definition.rule, static_cast<std::int32_t>(*number))) {
        setting.number = static_cast<std::int32_t>(*number);
    }
}

}  // namespace

void ReadRegistryKeys(const Program& program, SettingTable& table) {
    std::shared_ptr<reg::Store> store = reg::ActiveStore();
    for (const RegistryKey& key : program.keys) {
        // Any result other than success skips all names of this key; the following keys are still
        // read.
        if (!store->KeyExists(kMachine, key.path).ok()) {
            continue;
        }
        for (std::string_view name : key.names) {
            if (Setting* setting = table.Find(name)) {
                ReadValue(*store, key.path, *setting);
            }
        }
    }
}

Outcome WriteRegistryKeys(const Program& program, const SettingTable& table) {
    std::shared_ptr<reg::Store> store = reg::ActiveStore();
    for (const RegistryKey& key : program.keys) {
        // The key is created before its names are looked at, so it is made even when the table
        // holds none of them.
        if (reg::Result created = store->CreateKey(kMachine, key.path); !created.ok()) {
            return Outcome::Failure(created.message);
        }
        for (std::string_view name : key.names) {
            const Setting* setting = table.Find(name);
            if (!setting) {
                continue;
            }
            const reg::Value value =
                setting->definition.kind == Kind::kText
                    ? reg::Value::String(std::string(name), setting->text)
                    : reg::Value::Dword(std::string(name), static_cast<std::uint32_t>(setting->number));
            if (reg::Result written = store->SetValue(kMachine, key.path, value); !written.ok()) {
                return Outcome::Failure(written.message);
            }
        }
    }
    return Outcome::Success();
}

}  // namespace ks::settings
