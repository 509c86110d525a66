// The error log and the diagnostics behind a file status. With TLM_VERBOSE
// set each diagnostic and queue message is also shown in a message box owned
// by the desktop (OK and Cancel; Cancel shows no more boxes of that call)
// where a window can be shown (lib/base/platform/process/librarybox.h), and goes to the debug
// log under the flag kVerboseFlag with its caption.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/dbc/messages/types.h"
#include "lib/odbc/odbcapi.h"
#include "runtime/filehandler/settings/settings.h"

namespace ks::fh {

struct FHENV;

inline constexpr const char* kVerboseFlag = "SQLRECIO";

// "[time] message" and, with a name, the name in double quotes, appended to
// TLM_ERROR_LOG_FILE when TLM_WRITE_ERROR_LOG is set. Passwords of inline
// file specifications, in the message or the name, are masked. Failures are silent.
void WriteLogLine(const FHSETTINGS& settings, std::string_view message,
                  std::optional<std::string_view> name = std::nullopt);

// The log line as written, for a given time text.
std::string FormatLogLine(std::string_view time, std::string_view message,
                          std::optional<std::string_view> name);

// Every diagnostic record of the handle, one log line each.
void PassOdbcDiagnostics(const FHENV& env, SQLSMALLINT handle_type, SQLHANDLE handle);

// One diagnostic record as the log shows it (SQLSTATE cut to five
// characters).
std::string FormatDiagnostic(std::string_view state, long native, std::string_view text);

// Takes every message out of the queue, one log line each, then frees them;
// with `file`, each line ends in " in file " and the file's name in quotes.
// The number of lines.
int PassQueueMessages(DBCHANDLE queue, const FHENV& env,
                      std::optional<std::string_view> file = std::nullopt);

}  // namespace ks::fh
