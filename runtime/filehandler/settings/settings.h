// The settings of the file handler (FHSETTINGS): 23 values, read from their
// defaults, the machine's registry key kSettingsKey, the profile file
// "sqlrecio.ini" of the current directory and the environment variables of
// the same names, each source overriding the ones before it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ks::fh {

inline constexpr std::string_view kSettingsKey = "SOFTWARE\\KESTRUM\\Tallowmere\\FileHandler";
inline constexpr std::string_view kProfileFileName = "sqlrecio.ini";

// Texts are empty when not set.
struct FHSETTINGS {
    std::int32_t access_mode = 0;
    std::int32_t autocommit = 1;
    std::int32_t concurrency = 1;
    std::int32_t connection_timeout = 0;
    std::int32_t cursor_sensitivity = 0;
    std::int32_t cursor_type = 0;
    std::int32_t keyset_size = 0;
    std::int32_t lock_timeout = 1;
    std::int32_t login_timeout = 0;
    std::int32_t metadata_id = 0;
    std::int32_t packet_size = 0;
    std::int32_t query_timeout = 10;
    std::int32_t trace = 0;
    std::string tracefile;
    std::string translate_lib;
    std::int32_t translate_option = 0;
    std::int32_t txn_isolation = 0;
    std::string data_definitions;
    std::int32_t temporary_files = 0;
    std::int32_t verbose = 0;
    std::int32_t write_error_log = 0;
    std::string error_log_file;
    std::int32_t text_conversion = 0;

    bool operator==(const FHSETTINGS&) const = default;
};

// Defaults, then registry, "sqlrecio.ini" of the current directory and the
// environment. The library translation (SQL_ATTR_TRANSLATE_LIB) names a
// library the driver manager loads, so it is not taken from the file of the
// current directory, which any directory a program runs in can hold.
FHSETTINGS ReadSettings();

// "sqlrecio.ini" of the current directory.
std::string ProfileFilePath();

// The names of the 23 settings, in the order of FHSETTINGS.
std::vector<std::string_view> SettingNames();

// `text` upper-cased the way the system's code page maps letters.
std::string UpperCase(std::string_view text);

// The signed decimal number at the start of `text` (leading blanks and a
// sign allowed; 0 without digits; held to the 32-bit range).
std::int32_t DecimalPrefix(std::string_view text);

}  // namespace ks::fh
