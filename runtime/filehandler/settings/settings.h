// The settings of the file handler (FHSETTINGS): 23 values, read from their
// defaults, the machine's registry key kSettingsKey, the profile file
// "sqlrecio.ini" of the current directory and the environment variables of
// the same names, each source overriding the ones before it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/settingrows/settingrows.h"

namespace ks::fh {

inline constexpr std::string_view kSettingsKey = settingrows::kHandlerKey;
inline constexpr std::string_view kProfileFileName = "sqlrecio.ini";

// Texts are empty when not set; the numbers start from their rows' defaults.
struct FHSETTINGS {
    std::int32_t access_mode = settingrows::kAccessMode.handler_default;
    std::int32_t autocommit = settingrows::kAutocommit.handler_default;
    std::int32_t concurrency = settingrows::kConcurrency.handler_default;
    std::int32_t connection_timeout = settingrows::kConnectionTimeout.handler_default;
    std::int32_t cursor_sensitivity = settingrows::kCursorSensitivity.handler_default;
    std::int32_t cursor_type = settingrows::kCursorType.handler_default;
    std::int32_t keyset_size = settingrows::kKeysetSize.handler_default;
    std::int32_t lock_timeout = settingrows::kLockTimeout.handler_default;
    std::int32_t login_timeout = settingrows::kLoginTimeout.handler_default;
    std::int32_t metadata_id = settingrows::kMetadataId.handler_default;
    std::int32_t packet_size = settingrows::kPacketSize.handler_default;
    std::int32_t query_timeout = settingrows::kQueryTimeout.handler_default;
    std::int32_t trace = settingrows::kTrace.handler_default;
    std::string tracefile;
    std::string translate_lib;
    std::int32_t translate_option = settingrows::kTranslateOption.handler_default;
    std::int32_t txn_isolation = settingrows::kTxnIsolation.handler_default;
    std::string data_definitions;
    std::int32_t temporary_files = settingrows::kTemporaryFiles.handler_default;
    std::int32_t verbose = settingrows::kVerbose.handler_default;
    std::int32_t write_error_log = settingrows::kWriteErrorLog.handler_default;
    std::string error_log_file;
    std::int32_t text_conversion = settingrows::kTextConversion.handler_default;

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
