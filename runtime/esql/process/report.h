// Filling the SQLCA from the diagnostics of an ODBC handle or from the run
// time's own messages. With "TLM_VERBOSE" set the messages are also shown,
// one message box each (where a window can be shown, lib/base/platform/process/librarybox.h),
// and go to the debug log (flag "ESQL"). Passwords of connection strings are
// masked wherever a text is shown.
#pragma once

#include "lib/odbc/diagnostics.h"
#include "lib/odbc/odbcapi.h"
#include "runtime/esql/layout/areas.h"
#include "runtime/esql/process/settings.h"

namespace ks::esql {

// The longest message text read, with its terminator.
inline constexpr std::size_t kMessageCapacity = 512;

// After an ODBC call that returned `rc` (not success). A failure without a
// diagnostic record still fails, with SQLSTATE "HY000".
void FillFromOdbc(SqlcaImage& sqlca, unsigned flags, const EsqlSettings& settings, SQLRETURN rc,
                  SQLSMALLINT handle_type, SQLHANDLE handle);

// A failure (SQLCODE -1) that a driver reported before, as it reported it.
void FillFromEarlier(SqlcaImage& sqlca, unsigned flags, const EsqlSettings& settings,
                     const odbc::Diagnostic& failure);

// The oldest message of the queue (SQLCODE -1), then the queue emptied; a
// queue without messages leaves the SQLCA reset.
void FillFromQueue(SqlcaImage& sqlca, unsigned flags, const EsqlSettings& settings,
                   DBCHANDLE queue);

// Registers an error of the run time's own and fills the SQLCA from it.
void Raise(SqlcaImage& sqlca, unsigned flags, const EsqlSettings& settings, DBCHANDLE queue,
           const char* state, const char* text);

}  // namespace ks::esql
