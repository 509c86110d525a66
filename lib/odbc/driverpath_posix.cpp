// A file's path for an ODBC driver on POSIX: the path as it is.
#include "lib/odbc/driverpath.h"

namespace ks::odbc {

std::string PathForDriver(std::string_view, const std::string& path) { return path; }

}  // namespace ks::odbc
