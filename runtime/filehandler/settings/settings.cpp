#include "runtime/filehandler/settings/settings.h"

#include <array>
#include <limits>
#include <optional>
#include <span>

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

struct Keyword {
    std::string_view text;
    std::int32_t number;
};

enum class Kind { kNumber, kKeyword, kText, kConversion };
enum class Section { kOdbc, kOther };

struct Setting {
    std::string_view name;
    Kind kind;
    Section section;
    std::int32_t FHSETTINGS::*number;
    std::string FHSETTINGS::*text;
    std::span<const Keyword> keywords;
};

constexpr Keyword kAccessMode[] = {{"SQL_MODE_READ_ONLY", 1}, {"SQL_MODE_READ_WRITE", 0}};
constexpr Keyword kAutocommit[] = {{"SQL_AUTOCOMMIT_OFF", 0}, {"SQL_AUTOCOMMIT_ON", 1}};
constexpr Keyword kConcurrency[] = {{"SQL_CONCUR_READ_ONLY", 1},
                                    {"SQL_CONCUR_LOCK", 2},
                                    {"SQL_CONCUR_ROWVER", 3},
                                    {"SQL_CONCUR_VALUES", 4}};
constexpr Keyword kSensitivity[] = {
    {"SQL_UNSPECIFIED", 0}, {"SQL_INSENSITIVE", 1}, {"SQL_SENSITIVE", 2}};
constexpr Keyword kCursorType[] = {{"SQL_CURSOR_FORWARD_ONLY", 0},
                                   {"SQL_CURSOR_STATIC", 3},
                                   {"SQL_CURSOR_KEYSET_DRIVEN", 1},
                                   {"SQL_CURSOR_DYNAMIC", 2}};
constexpr Keyword kMetadataId[] = {{"SQL_TRUE", 1}, {"SQL_FALSE", 0}};
constexpr Keyword kTrace[] = {{"SQL_OPT_TRACE_OFF", 0}, {"SQL_OPT_TRACE_ON", 1}};
constexpr Keyword kIsolation[] = {{"SQL_TXN_READ_UNCOMMITTED", 1},
                                  {"SQL_TXN_READ_COMMITTED", 2},
                                  {"SQL_TXN_REPEATABLE_READ", 4},
                                  {"SQL_TXN_SERIALIZABLE", 8}};
constexpr Keyword kTemporaryFiles[] = {{"MEMORY", 0}, {"FILE", 1}};
constexpr Keyword kVerbose[] = {{"OFF", 0}, {"ERRORS", 2}, {"ALL", 1}};
constexpr Keyword kWriteErrorLog[] = {{"YES", 1}, {"NO", 0}};

constexpr Setting Number(std::string_view name, Section section, std::int32_t FHSETTINGS::*member) {
    return {name, Kind::kNumber, section, member, nullptr, {}};
}
constexpr Setting Keywords(std::string_view name, Section section, std::int32_t FHSETTINGS::*member,
                           std::span<const Keyword> keywords) {
    return {name, Kind::kKeyword, section, member, nullptr, keywords};
}
constexpr Setting Text(std::string_view name, Section section, std::string FHSETTINGS::*member) {
    return {name, Kind::kText, section, nullptr, member, {}};
}

constexpr Section kOdbc = Section::kOdbc;
constexpr Section kOther = Section::kOther;
using S = FHSETTINGS;

const std::array<Setting, 23> kSettings = {
    Keywords("SQL_ATTR_ACCESS_MODE", kOdbc, &S::access_mode, kAccessMode),
    Keywords("SQL_ATTR_AUTOCOMMIT", kOdbc, &S::autocommit, kAutocommit),
    Keywords("SQL_ATTR_CONCURRENCY", kOdbc, &S::concurrency, kConcurrency),
    Number("SQL_ATTR_CONNECTION_TIMEOUT", kOdbc, &S::connection_timeout),
    Keywords("SQL_ATTR_CURSOR_SENSITIVITY", kOdbc, &S::cursor_sensitivity, kSensitivity),
    Keywords("SQL_ATTR_CURSOR_TYPE", kOdbc, &S::cursor_type, kCursorType),
    Number("SQL_ATTR_KEYSET_SIZE", kOdbc, &S::keyset_size),
    Number("TLM_LOCK_TIMEOUT", kOdbc, &S::lock_timeout),
    Number("SQL_ATTR_LOGIN_TIMEOUT", kOdbc, &S::login_timeout),
    Keywords("SQL_ATTR_METADATA_ID", kOdbc, &S::metadata_id, kMetadataId),
    Number("SQL_ATTR_PACKET_SIZE", kOdbc, &S::packet_size),
    Number("SQL_ATTR_QUERY_TIMEOUT", kOdbc, &S::query_timeout),
    Keywords("SQL_ATTR_TRACE", kOdbc, &S::trace, kTrace),
    Text("SQL_ATTR_TRACEFILE", kOdbc, &S::tracefile),
    Text("SQL_ATTR_TRANSLATE_LIB", kOdbc, &S::translate_lib),
    Number("SQL_ATTR_TRANSLATE_OPTION", kOdbc, &S::translate_option),
    Keywords("SQL_ATTR_TXN_ISOLATION", kOdbc, &S::txn_isolation, kIsolation),
    Text("TLM_DATA_DEFINITIONS", kOther, &S::data_definitions),
    Keywords("TLM_TEMPORARY_FILES", kOther, &S::temporary_files, kTemporaryFiles),
    Keywords("TLM_VERBOSE", kOther, &S::verbose, kVerbose),
    Keywords("TLM_WRITE_ERROR_LOG", kOther, &S::write_error_log, kWriteErrorLog),
    Text("TLM_ERROR_LOG_FILE", kOther, &S::error_log_file),
    {"TLM_TEXT_CONVERSION", Kind::kConversion, kOther, &S::text_conversion, nullptr, {}},
};

std::int32_t Conversion(std::string_view text) {
    return UpperCase(text) == "OEM2ANSI" ? 1 : 0;
}

// A keyword value: its keyword's number, a leading decimal number, or
// nothing (the value stays as it is).
std::optional<std::int32_t> KeywordValue(const Setting& setting, std::string_view text) {
    std::string upper = UpperCase(text.substr(0, kKeywordCapacity - 1));
    for (const Keyword& keyword : setting.keywords) {
        if (upper == keyword.text) {
            return keyword.number;
        }
    }
    if (!upper.empty() && upper[0] >= '0' && upper[0] <= '9') {
        return DecimalPrefix(upper);
    }
    return std::nullopt;
}

// A text read from the profile file or the environment; empty texts are
// never applied.
void ApplyText(FHSETTINGS& settings, const Setting& setting, std::string_view text) {
    text = text.substr(0, kTextCapacity - 1);
    switch (setting.kind) {
        case Kind::kNumber:
            settings.*setting.number = DecimalPrefix(text);
            break;
        case Kind::kKeyword:
            if (auto number = KeywordValue(setting, text)) {
                settings.*setting.number = *number;
            }
            break;
        case Kind::kText:
            settings.*setting.text = std::string(text);
            break;
        case Kind::kConversion:
            settings.*setting.number = Conversion(text);
            break;
    }
}

void ReadRegistry(FHSETTINGS& settings) {
    auto store = reg::ActiveStore();
    constexpr auto kHive = reg::Hive::kLocalMachine;
    if (!store->KeyExists(kHive, kSettingsKey).ok()) {
        return;
    }
    for (const Setting& setting : kSettings) {
        auto value = store->QueryValue(kHive, kSettingsKey, setting.name);
        if (!value.ok()) {
            continue;
        }
        if (setting.kind == Kind::kNumber || setting.kind == Kind::kKeyword) {
            if (value.value.type != reg::kRegDword) {
                continue;
            }
            auto number = static_cast<std::int32_t>(value.value.AsDword().value_or(0));
            if (setting.number == &S::lock_timeout && number == 0) {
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
        if (setting.text == &S::translate_lib) {
            continue;
        }
        const char* section = setting.section == kOdbc ? "ODBC Options" : "Other Options";
        std::string name(setting.name);
        char buffer[kTextCapacity];
        DBCLEN length = DBCGetProfileStringS(section, name.c_str(), "", buffer,
                                             static_cast<DBCLEN>(sizeof buffer), path.c_str());
        if (length > 0) {
            ApplyText(settings, setting, std::string_view(buffer, static_cast<size_t>(length)));
        }
    }
}

void ReadEnvironment(FHSETTINGS& settings) {
    for (const Setting& setting : kSettings) {
        auto value = os::GetEnv(setting.name);
        if (value && !value->empty()) {
            ApplyText(settings, setting, *value);
        }
    }
}

}  // namespace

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
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        value = std::min(value * 10 + (text[pos] - '0'), kLimit);
    }
    value = negative ? -value : std::min(value, kLimit - 1);
    return static_cast<std::int32_t>(value);
}

std::string ProfileFilePath() {
    return std::string(".") + os::PathSeparator() + std::string(kProfileFileName);
}

std::vector<std::string_view> SettingNames() {
    std::vector<std::string_view> names;
    for (const Setting& setting : kSettings) {
        names.push_back(setting.name);
    }
    return names;
}

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    text::ToUpper(upper.data(), upper.size());
    return upper;
}

FHSETTINGS ReadSettings() {
    FHSETTINGS settings;
    ReadRegistry(settings);
    ReadProfile(settings);
    ReadEnvironment(settings);
    return settings;
}

}  // namespace ks::fh
