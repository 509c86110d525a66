// The reader of the settings export file.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "lib/dbc/config/profile_file.h"
#include "tools/settings/settingsfile.h"

namespace ks::settings {

namespace {

// Brings exported settings text into a SettingTable. ImportSettingsFile loads the whole file,
// ImportSettingsText splits it into lines, and ImportSections looks up the keys of each chosen
// section and hands the values it finds to TakeValue, which checks them by kind before storing
// them. A value that fails a check adds one message to the refusals and leaves its setting alone
// while the import goes on; a file that cannot be read is reported through the Outcome instead.
std::string Where(std::string_view section, std::string_view key, std::string_view value) {
    return std::string(key) + "=" + std::string(value) + " in [" + std::string(section) + "]";
}

void TakeValue(Setting& setting, std::string_view section, const std::string& value, Refusals& refused) {
    const std::string_view key = setting.definition.name;
    if (setting.definition.kind == Kind::kText) {
        if (value.size() > kMaxTextLength) {
            refused.push_back(std::string(key) + " in [" + std::string(section) + "] is longer than " +
                              std::to_string(kMaxTextLength) + " characters; the value stays as it was");
            return;
        }
        setting.text = value;
        return;
    }
    const std::optional<std::int32_t> number = DecimalValue(value);
    if (!number) {
        refused.push_back(Where(section, key, value) + " is not a number of 32 bits; the value stays " +
                          std::to_string(setting.number));
        return;
    }
    // The setting is assigned only after both the range and the rule have passed, so the refusal
    // messages can quote setting.number as the value that stays.
    if (!PassesRule(setting.definition.rule, *number)) {
        const char* why = setting.definition.rule == ReadRule::kCobolType ? " is not a COBOL type code"
                                                                           : " must not be 0";
        refused.push_back(Where(section, key, value) + why + "; the value stays " +
                          std::to_string(setting.number));
        return;
    }
    setting.number = *number;
}

}  // namespace

// Takes leading blanks, one sign and the digits that follow, and stops at the first other
// character: "12abc" gives 12 and a text without digits gives 0. Nothing is returned only when the
// number is out of range.
std::optional<std::int32_t> DecimalValue(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    std::uint64_t magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[at] - '0');
        // Tested after each digit, so magnitude is at most 4294967295 before the next
        // multiplication and the 64-bit value cannot overflow.
        if (magnitude > 0xFFFFFFFFull) {
            return std::nullopt;
        }
    }
    if (negative) {
        // One more than the largest positive 32-bit value is allowed here, because -2147483648 is
        // valid; the negation is done in 64 bits for the same reason.
        if (magnitude > 0x80000000ull) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
    }
    // Values above 2147483647 keep their 32 bits and turn negative: 4294967295 becomes -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
}

void ImportSections(const Program& program, SettingTable& table, ItemSet items,
                    const profile::ProfileText& profile, Refusals& refused) {
    // Sections are taken in the order of program.read, so when a key stands in two chosen sections
    // the last accepted value wins.
    for (const Section& section : program.read) {
        if (!items.Has(section.item)) {
            continue;
        }
        for (std::string_view key : section.keys) {
            Setting* setting = table.Find(key);
            const std::optional<std::string> value = profile.Value(section.name, key);
            // An empty value counts like a missing one: "Key=" leaves the setting as it is and
            // adds no refusal.
            if (setting && value && !value->empty()) {
                TakeValue(*setting, section.name, *value, refused);
            }
        }
    }
}

void ImportSettingsText(const Program& program, SettingTable& table, ItemSet items, std::string_view text,
                        Refusals& refused) {
    ImportSections(program, table, items, profile::ProfileText(profile::SplitLines(text)), refused);
}

Outcome ImportSettingsFile(const Program& program, SettingTable& table, ItemSet items,
                           const std::string& path, Refusals& refused) {
    std::error_code error;
    // Opening a directory can succeed on some platforms, so it is ruled out first. The overload
    // with an error code does not throw; a missing path gives false here and is reported by the
    // open below.
    if (std::filesystem::is_directory(path, error)) {
        return Outcome::Failure("The settings file '" + path + "' cannot be read: it is a directory");
    }
    // Cleared so that an older error is not reported below. A stream need not set errno, hence the
    // EIO used when it is still 0.
    errno = 0;
    // Binary mode keeps the bytes as stored; text mode on Windows would convert line ends and stop
    // at a Ctrl-Z.
    std::ifstream file(path, std::ios::in | std::ios::binary);
    std::string content;
    if (file) {
        content.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    if (!file.is_open() || file.bad()) {
        return Outcome::Failure("The settings file '" + path + "' cannot be read: " +
                                std::generic_category().message(errno ? errno : EIO));
    }
    ImportSettingsText(program, table, items, content, refused);
    return Outcome::Success();
}

}  // namespace ks::settings
