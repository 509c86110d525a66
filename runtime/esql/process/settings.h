// The run-time settings of the embedded-SQL run time, read once per process
// from the machine's registry key kEsqlSettingsKey (on Linux the file-backed
// store of lib/base/registry/registry.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ks::esql {

inline constexpr std::string_view kEsqlSettingsKey =
    "SOFTWARE\\KESTRUM\\Tallowmere\\EmbeddedSQL";

// Texts are empty when not set.
struct EsqlSettings {
    std::uint32_t access_mode = 0;
    std::uint32_t autocommit = 1;
    std::uint32_t connection_timeout = 0;
    std::uint32_t login_timeout = 0;
    std::uint32_t odbc_cursors = 2;
    std::uint32_t packet_size = 0;
    std::uint32_t trace = 0;
    std::string tracefile;
    std::string translate_lib;
    std::uint32_t translate_option = 0;
    std::uint32_t txn_isolation = 0;
    std::uint32_t concurrency = 1;
    std::uint32_t cursor_scrollable = 0;
    std::uint32_t cursor_sensitivity = 0;
    std::uint32_t cursor_type = 0;
    std::uint32_t keyset_size = 0;
    std::uint32_t query_timeout = 0;
    std::uint32_t driver_completion = 3;
    std::uint32_t fetch_scroll = 0;
    std::uint32_t verbose = 0;

    bool operator==(const EsqlSettings&) const = default;
};

// The defaults, each replaced by a DWORD value (numbers) or a non-empty
// string value (texts) of the same name in the key; values of another type
// are ignored.
EsqlSettings ReadEsqlSettings();

}  // namespace ks::esql
