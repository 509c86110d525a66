#include "lib/odbc/driverpath.h"

namespace ks::odbc {

std::string PathForDriver(std::string_view, const std::string& path) { return path; }

}  // namespace ks::odbc
