#include "runtime/esql/process/settings.h"

#include "lib/base/registry/registry.h"

namespace ks::esql {

namespace {

struct NumberSetting {
    std::string_view name;
    std::uint32_t EsqlSettings::*member;
};

struct TextSetting {
    std::string_view name;
    std::string EsqlSettings::*member;
};

using E = EsqlSettings;

constexpr NumberSetting kNumbers[] = {
    {"SQL_ATTR_ACCESS_MODE", &E::access_mode},
    {"SQL_ATTR_AUTOCOMMIT", &E::autocommit},
    {"SQL_ATTR_CONNECTION_TIMEOUT", &E::connection_timeout},
    {"SQL_ATTR_LOGIN_TIMEOUT", &E::login_timeout},
    {"SQL_ATTR_ODBC_CURSORS", &E::odbc_cursors},
    {"SQL_ATTR_PACKET_SIZE", &E::packet_size},
    {"SQL_ATTR_TRACE", &E::trace},
    {"SQL_ATTR_TRANSLATE_OPTION", &E::translate_option},
    {"SQL_ATTR_TXN_ISOLATION", &E::txn_isolation},
    {"SQL_ATTR_CONCURRENCY", &E::concurrency},
    {"SQL_ATTR_CURSOR_SCROLLABLE", &E::cursor_scrollable},
    {"SQL_ATTR_CURSOR_SENSITIVITY", &E::cursor_sensitivity},
    {"SQL_ATTR_CURSOR_TYPE", &E::cursor_type},
    {"SQL_ATTR_KEYSET_SIZE", &E::keyset_size},
    {"SQL_ATTR_QUERY_TIMEOUT", &E::query_timeout},
    {"TLM_DRIVER_COMPLETION", &E::driver_completion},
    {"TLM_FETCH_SCROLL", &E::fetch_scroll},
    {"TLM_VERBOSE", &E::verbose},
};

constexpr TextSetting kTexts[] = {
    {"SQL_ATTR_TRACEFILE", &E::tracefile},
    {"SQL_ATTR_TRANSLATE_LIB", &E::translate_lib},
};

}  // namespace

EsqlSettings ReadEsqlSettings() {
    EsqlSettings settings;
    auto store = reg::ActiveStore();
    constexpr auto kHive = reg::Hive::kLocalMachine;
    if (!store->KeyExists(kHive, kEsqlSettingsKey).ok()) {
        return settings;
    }
    for (const NumberSetting& setting : kNumbers) {
        auto value = store->QueryValue(kHive, kEsqlSettingsKey, setting.name);
        if (value.ok() && value.value.type == reg::kRegDword) {
            if (auto number = value.value.AsDword()) {
                settings.*setting.member = *number;
            }
        }
    }
    for (const TextSetting& setting : kTexts) {
        auto value = store->QueryValue(kHive, kEsqlSettingsKey, setting.name);
        if (value.ok() && value.value.type == reg::kRegSz) {
            std::string text = value.value.AsString().value_or("");
            if (!text.empty()) {
                settings.*setting.member = std::move(text);
            }
        }
    }
    return settings;
}

}  // namespace ks::esql
