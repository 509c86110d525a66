// The name under which an ODBC driver finds a file of this program. Under
// Wine, Wine's odbc32 hands a connection to the host's driver manager
// unless the driver is registered with Windows' ODBC; such a host driver
// opens files by their Unix names. Everywhere else a path is the driver's
// as it is.
#pragma once

#include <string>
#include <string_view>

namespace ks::odbc {

// `path` as the driver registered under `driver` must be given it: the
// host's name of the path where this is a Windows program under Wine and
// the driver is not registered with Windows' ODBC
// (HKLM\SOFTWARE\ODBC\ODBCINST.INI\<driver>); else `path` unchanged.
std::string PathForDriver(std::string_view driver, const std::string& path);

}  // namespace ks::odbc
