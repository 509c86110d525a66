// The run-time settings of the embedded-SQL run time, read once per process
// from the machine's registry key kEsqlSettingsKey (on Linux the file-backed
// store of lib/base/registry/registry.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/settingrows/settingrows.h"

namespace ks::esql {

inline constexpr std::string_view kEsqlSettingsKey = settingrows::kEsqlKey;

constexpr std::uint32_t EsqlDefault(const settingrows::SettingRow& row) {
    return static_cast<std::uint32_t>(row.esql_default);
}

// Texts are empty when not set; the numbers start from their rows' defaults.
struct EsqlSettings {
    std::uint32_t access_mode = EsqlDefault(settingrows::kAccessMode);
    std::uint32_t autocommit = EsqlDefault(settingrows::kAutocommit);
    std::uint32_t connection_timeout = EsqlDefault(settingrows::kConnectionTimeout);
    std::uint32_t login_timeout = EsqlDefault(settingrows::kLoginTimeout);
    std::uint32_t odbc_cursors = EsqlDefault(settingrows::kOdbcCursors);
    std::uint32_t packet_size = EsqlDefault(settingrows::kPacketSize);
    std::uint32_t trace = EsqlDefault(settingrows::kTrace);
    std::string tracefile;
    std::string translate_lib;
    std::uint32_t translate_option = EsqlDefault(settingrows::kTranslateOption);
    std::uint32_t txn_isolation = EsqlDefault(settingrows::kTxnIsolation);
    std::uint32_t concurrency = EsqlDefault(settingrows::kConcurrency);
    std::uint32_t cursor_scrollable = EsqlDefault(settingrows::kCursorScrollable);
    std::uint32_t cursor_sensitivity = EsqlDefault(settingrows::kCursorSensitivity);
    std::uint32_t cursor_type = EsqlDefault(settingrows::kCursorType);
    std::uint32_t keyset_size = EsqlDefault(settingrows::kKeysetSize);
    std::uint32_t query_timeout = EsqlDefault(settingrows::kQueryTimeout);
    std::uint32_t driver_completion = EsqlDefault(settingrows::kDriverCompletion);
    std::uint32_t fetch_scroll = EsqlDefault(settingrows::kFetchScroll);
    std::uint32_t verbose = EsqlDefault(settingrows::kVerbose);

    bool operator==(const EsqlSettings&) const = default;
};

// The defaults, each replaced by a DWORD value (numbers) or a non-empty
// string value (texts) of the same name in the key; values of another type
// are ignored.
EsqlSettings ReadEsqlSettings();

}  // namespace ks::esql
