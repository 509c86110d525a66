// A driver manager for test programs of the Windows build, linked in place
// of odbc32: Wine's odbc32 hands every connection to the host's unixODBC and
// so cannot load a Windows driver such as our own isamdrv32.dll.
//
// A connection whose DRIVER names a driver registered here is served by
// that driver's DLL, loaded from its path; every other connection goes to
// the system's odbc32.dll, loaded at run time. The handles given to the
// application are the stand-in's own, each holding the handle of the
// library that serves it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ks::standin {

// Serves connections whose DRIVER attribute is `name` (compared without
// regard to case) by the driver DLL at `file`, loaded at the first such
// connection. A later call for the same name replaces the file.
void RegisterOdbcDriver(std::string_view name, std::string file);

// The value of attribute `keyword` (compared without regard to case) of a
// connection string, without the braces that may enclose it; nullopt when
// the string has no such attribute.
std::optional<std::string> AttributeOf(std::string_view connection, std::string_view keyword);
// The value of the DRIVER attribute; empty when the string names no driver.
std::string DriverNameOf(std::string_view connection);
// Whether the string names a data source, a driver or a file data source.
bool NamesDataSource(std::string_view connection);

}  // namespace ks::standin
