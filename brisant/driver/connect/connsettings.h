// The settings of a connection: what its connection string and its data
// source's ODBC.INI section say, the logon attribute string built from them
// for the data-access client, and the completed connection string given
// back to the application.
#pragma once

#include <string>
#include <string_view>

#include "lib/dbc/messages/types.h"
#include "lib/odbc/odbcapi.h"

namespace ks::driver {

// "Nullable": "NoNulls", "Nulls", anything else.
enum class Nullability { kNoNulls = 0, kNulls = 1, kUnknown = 2 };

// Strings are kept without trailing blanks; an empty string is "none".
struct DRVCONNSETTINGS {
    std::string data_source_name;
    std::string location;
    std::string qualifier;
    std::string layout;
    std::string layout_file;
    std::string file_type;
    std::string data_format;
    std::string protected_catalog;
    std::string suppress_logon_dialog;
    std::string y2k_split;
    Nullability nullable = Nullability::kUnknown;
    std::string null_character;  // no keyword fills it
    std::string variables;
    std::string environment;
    std::string prompt_environment;
    std::string compliant_sql;
    std::string user_id;
    std::string password;
    std::string logon_attributes;
};

// Capacity of the logon attribute string and of the completed string, the
// terminating NUL included.
constexpr std::size_t kConnectStringCapacity = 4096;
// Capacity of a data source name, the terminating NUL included.
constexpr std::size_t kDataSourceNameCapacity = 512;

void ResetConnectSettings(DRVCONNSETTINGS& settings);

// The keywords of a connection string into the settings; the first "DSN"
// reads its ODBC.INI section first, and every key of the string overrides the
// section. The queue's code.
DBCRETURN ParseConnectString(DBCHANDLE queue, DRVCONNSETTINGS& settings, std::string_view text);

// The keys of the data source's ODBC.INI section into the settings.
DBCRETURN ReadDataSourceSection(DBCHANDLE queue, DRVCONNSETTINGS& settings, std::string_view name);

// The logon attribute string for the data-access client, into
// settings.logon_attributes. A value whose braces do not pair up cannot be
// written so that it reads back as given and is refused, and so is a string
// over its capacity: either gives an error and an empty string.
DBCRETURN BuildLogonAttributes(DBCHANDLE queue, DRVCONNSETTINGS& settings);

// The completed connection string into the application's buffer (cut with
// "01004" when too small) and its full length into `length` (each may be
// null).
DBCRETURN BuildOutConnectString(DBCHANDLE queue, const DRVCONNSETTINGS& settings, SQLCHAR* out,
                                SQLSMALLINT out_size, SQLSMALLINT* length);

// The text of a caller's string argument of `length` characters
// (SQL_NTS: up to its NUL; null or another negative length: empty).
std::string_view ArgumentText(const SQLCHAR* text, SQLINTEGER length);

}  // namespace ks::driver
