// String resources of the file handler, by number: the module's string table
// on Windows, the same texts compiled in elsewhere (resource_strings.h).
#pragma once

#include <string>

#include "runtime/filehandler/messages/resource_strings.h"

namespace ks::fh {

inline constexpr int kStringOdbcErrorCaption = KS_FH_STRING_ODBC_ERROR_CAPTION;
inline constexpr int kStringOdbcDiagnostic = KS_FH_STRING_ODBC_DIAGNOSTIC;
inline constexpr int kStringErrorCaption = KS_FH_STRING_ERROR_CAPTION;

// The text of resource `number` (up to 99 characters); empty for an unknown
// number.
std::string ResourceString(int number);

// The module instance handle remembered at process attach (null before: the
// resources are then looked up in the program's own module).
void RememberModule(void* instance);
void* ModuleInstance();

}  // namespace ks::fh
