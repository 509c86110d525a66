// Feeds arbitrary text to the settings-file reader of every program. What it
// takes must pass the read rules (texts within their length, type codes of
// the COBOL type table, lengths other than 0), and what a configuration
// program took and writes again reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tools/settings/settingsfile.h"

namespace {

using namespace ks::settings;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckRules(const SettingTable& table) {
    for (const Setting& setting : table.settings()) {
        Require(setting.text.size() <= kMaxTextLength);
        Require(PassesRule(setting.definition.rule, setting.number));
    }
}

void RoundTrip(const Program& program, const SettingTable& table) {
    std::string text;
    if (!FormatSettingsFile(program, table, ItemSet::All(), "00:00:00  01/01/00", text).ok) {
        return;
    }
    const std::vector<std::string_view> names = program.Names();
    SettingTable again(names);
    Refusals refused;
    ImportSettingsText(program, again, ItemSet::All(), text, refused);
    Require(refused.empty());
    for (const Section& section : program.written) {
        for (std::string_view key : section.keys) {
            const Setting* a = table.Find(key);
            const Setting* b = again.Find(key);
            Require(a && b && a->number == b->number && a->text == b->text);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const Program* program : {&HandlerConfiguration(), &EsqlConfiguration(), &SetupHandlerSettings(),
                                   &SetupEsqlSettings()}) {
        const std::vector<std::string_view> names = program->Names();
        SettingTable table(names);
        Refusals refused;
        ImportSettingsText(*program, table, ItemSet::All(), text, refused);
        CheckRules(table);
        RoundTrip(*program, table);
    }
    return 0;
}
