// The file handler's settings (FHSETTINGS): defaults, registry, "sqlrecio.ini", environment.
#include "runtime/filehandler/settings/settings.h"

#include <array>
#include <limits>
#include <optional>

#include "lib/base/text/charcase.h"
#include "lib/base/platform/process/environment.h"
#include "lib/base/registry/registry.h"
#include "lib/base/platform/files/windir.h"
#include "lib/dbc/config/profile.h"

namespace ks::fh {

namespace {

// Longest text value taken from any source (with its terminator).
constexpr size_t kTextCapacity = 2048;
// Longest keyword text compared.
constexpr size_t kKeywordCapacity = 200;

namespace rows = settingrows;
using rows::Kind;
using rows::SettingRow;
using S = FHSETTINGS;

// A row the file handler reads, with the member that holds its value.
struct Setting {
    // One of the two member pointers is set and the other is null. ApplyText picks which to follow
    // from the row's kind, so the kind and the pointer must agree; MembersFollowRows checks this
    // at compile time.
    const SettingRow* row;
    std::int32_t FHSETTINGS::*number;
    std::string FHSETTINGS::*text;
};

constexpr Setting Number(const SettingRow& row, std::int32_t FHSETTINGS::*member) {
    return {&row, member, nullptr};
}
constexpr Setting Text(const SettingRow& row, std::string FHSETTINGS::*member) {
    return {&row, nullptr, member};
}

// A new setting needs a row, a member in FHSETTINGS and an entry here at the row's position, with
// the array size raised to match. Otherwise the static_assert below stops the build.
constexpr std::array<Setting, 23> kSettings = {
    Number(rows::kAccessMode, &S::access_mode),
    Number(rows::kAutocommit, &S::autocommit),
    Number(rows::kConcurrency, &S::concurrency),
    Number(rows::kConnectionTimeout, &S::connection_timeout),
    Number(rows::kCursorSensitivity, &S::cursor_sensitivity),
    Number(rows::kCursorType, &S::cursor_type),
    Number(rows::kKeysetSize, &S::keyset_size),
    Number(rows::kLockTimeout, &S::lock_timeout),
    Number(rows::kLoginTimeout, &S::login_timeout),
    Number(rows::kMetadataId, &S::metadata_id),
    Number(rows::kPacketSize, &S::packet_size),
    Number(rows::kQueryTimeout, &S::query_timeout),
    Number(rows::kTrace, &S::trace),
    Text(rows::kTraceFile, &S::tracefile),
    Text(rows::kTranslateLib, &S::translate_lib),
    Number(rows::kTranslateOption, &S::translate_option),
    Number(rows::kTxnIsolation, &S::txn_isolation),
    Text(rows::kDataDefinitions, &S::data_definitions),
    Number(rows::kTemporaryFiles, &S::temporary_files),
    Number(rows::kVerbose, &S::verbose),
    Number(rows::kWriteErrorLog, &S::write_error_log),
    Text(rows::kErrorLogFile, &S::error_log_file),
    Number(rows::kTextConversion, &S::text_conversion),
};

// The members are the rows the file handler reads, each once, in the rows'
// order, a text member for each text.
constexpr bool MembersFollowRows() {
    // Counts the entries matched so far; rows of other programs and rows not read at run time do
    // not advance it.
    std::size_t at = 0;
    for (const SettingRow* row : rows::kRows) {
        if (!rows::Holds(row->programs, rows::Programs::kHandler) || !row->RunTimeReads()) {
            continue;
        }
        // The size test comes first so that a surplus row is reported as a mismatch instead of
        // indexing past the array.
        if (at == kSettings.size() || kSettings[at].row != row ||
            row->IsText() != (kSettings[at].text != nullptr)) {
            return false;
        }
        ++at;
    }
    // Entries left over after the last row also fail the check.
    return at == kSettings.size();
}
static_assert(MembersFollowRows());

// The value of the row's keyword `upper` (upper case); nothing when it names
// none.
std::optional<std::int32_t> WordValue(const SettingRow& row, std::string_view upper) {
    // Empty words in a row's keyword list are skipped, so an empty text never matches one of them.
    for (const rows::Keyword& keyword : row.keywords) {
        if (!keyword.word.empty() && upper == keyword.word) {
            return keyword.value;
        }
    }
    return std::nullopt;
}

// A conversion: its keyword's value, none (0) for any other text.
std::int32_t Conversion(const SettingRow& row, std::string_view text) {
    // Unlike KeywordValue, this does not read digits as a number: a text that is no keyword gives
    // 0 even if it starts with a digit.
    return WordValue(row, UpperCase(text)).value_or(0);
}

// A keyword value: its keyword's number, a leading decimal number, or
// nothing (the value stays as it is).
std::optional<std::int32_t> KeywordValue(const SettingRow& row, std::string_view text) {
    std::string upper = UpperCase(text.substr(0, kKeywordCapacity - 1));
    if (auto value = WordValue(row, upper)) {
        return value;
    }
    // Only a digit in first place counts as a number, so 3abc gives 3, while -1 or a text with a
    // leading blank gives nothing unless it is itself a keyword.
    if (!upper.empty() && upper[0] >= '0' && upper[0] <= '9') {
        return DecimalPrefix(upper);
    }
    return std::nullopt;
}

// A text read from the profile file or the environment; empty texts are
// never applied.
void ApplyText(FHSETTINGS& settings, const Setting& setting, std::string_view text) {
    text = text.substr(0, kTextCapacity - 1);
    switch (setting.row->kind) {
        case Kind::kNumber:
            // A text without digits sets 0 here, whereas an unknown keyword in the next case
            // leaves the value of the earlier source standing.
            settings.*setting.number = DecimalPrefix(text);
            break;
        case Kind::kKeyword:
            if (auto number = KeywordValue(*setting.row, text)) {
                settings.*setting.number = *number;
            }
            break;
        case Kind::kText:
            settings.*setting.text = std::string(text);
            break;
        case Kind::kConversion:
            settings.*setting.number = Conversion(*setting.row, text);
            break;
    }
}

void ReadRegistry(FHSETTINGS& settings) {
    auto store = reg::ActiveStore();
    constexpr auto kHive = reg::Hive::kLocalMachine;
    // Without the key, the defaults stay and the later sources still apply.
    if (!store->KeyExists(kHive, kSettingsKey).ok()) {
        return;
    }
    for (const Setting& setting : kSettings) {
        auto value = store->QueryValue(kHive, kSettingsKey, setting.row->name);
        if (!value.ok()) {
            continue;
        }
        // Numbers and keywords must be stored as a DWORD and are taken as they are, without a
        // keyword lookup. Texts and conversions must be strings and go through ApplyText. A value
        // of another type is ignored.
        if (setting.row->kind == Kind::kNumber || setting.row->kind == Kind::kKeyword) {
            if (value.value.type != reg::kRegDword) {
                continue;
            }
            // The cast keeps the bit pattern, so a DWORD of 0xFFFFFFFF becomes -1.
            auto number = static_cast<std::int32_t>(value.value.AsDword().value_or(0));
            // A lock timeout of 0 from the registry is stored as 1. The row is recognized by its
            // address, which works because each Setting points to the shared row object.
            if (setting.row == &rows::kLockTimeout && number == 0) {
                number = 1;
            }
            settings.*setting.number = number;
            continue;
        }
        if (value.value.type != reg::kRegSz) {
            continue;
        }
        std::string text = value.value.AsString().value_or("");
        if (!text.empty()) {
            ApplyText(settings, setting, text);
        }
    }
}

void ReadProfile(FHSETTINGS& settings) {
    std::string path = ProfileFilePath();
    for (const Setting& setting : kSettings) {
        if (setting.row->text_role == rows::TextRole::kTranslateLibrary) {
            continue;
        }
        const std::string section(rows::SectionName(setting.row->section));
        std::string name(setting.row->name);
        char buffer[kTextCapacity];
        // The default is an empty text, so a missing entry gives length 0 and leaves the value
        // from the registry or the defaults in place.
        DBCLEN length = DBCGetProfileStringS(section.c_str(), name.c_str(), "", buffer,
                                             static_cast<DBCLEN>(sizeof buffer), path.c_str());
        if (length > 0) {
            ApplyText(settings, setting, std::string_view(buffer, static_cast<size_t>(length)));
        }
    }
}

void ReadEnvironment(FHSETTINGS& settings) {
    for (const Setting& setting : kSettings) {
        auto value = os::GetEnv(setting.row->name);
        // A variable that is set but empty counts as not set, so it cannot clear a value read
        // earlier.
        if (value && !value->empty()) {
            ApplyText(settings, setting, *value);
        }
    }
}

}  // namespace

// Reading stops at the first character that is not a digit, so 12x gives 12. Only blanks are
// skipped in front, not tabs.
std::int32_t DecimalPrefix(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ') {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    std::int64_t value = 0;
    // The limit is 2147483648, one above the largest 32-bit value, because the negative range
    // reaches one further than the positive.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        // Holding the value to the limit after every digit keeps the next multiplication by ten
        // well within 64 bits, however many digits follow.
        value = std::min(value * 10 + (text[pos] - '0'), kLimit);
    }
    // With a minus sign 2147483648 becomes the smallest 32-bit value; without one it is lowered to
    // 2147483647. Both fit the cast below.
    value = negative ? -value : std::min(value, kLimit - 1);
    return static_cast<std::int32_t>(value);
}

// The path is relative, so the directory current at the time of reading decides which file is
// meant.
std::string ProfileFilePath() {
    return std::string(".") + os::PathSeparator() + std::string(kProfileFileName);
}

std::vector<std::string_view> SettingNames() {
    std::vector<std::string_view> names;
    for (const Setting& setting : kSettings) {
        names.push_back(setting.row->name);
    }
    return names;
}

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    // Converts the copy in place, so the result has as many bytes as the input.
    text::ToUpper(upper.data(), upper.size());
    return upper;
}

// The order of the calls sets the precedence, as each reader overwrites only what its source
// supplies. With a query timeout of 5 in the registry, 10 in the profile file and an empty
// environment variable, the result is 10.
FHSETTINGS ReadSettings() {
    FHSETTINGS settings;
    ReadRegistry(settings);
    ReadProfile(settings);
    ReadEnvironment(settings);
    return settings;
}

}  // namespace ks::fh
