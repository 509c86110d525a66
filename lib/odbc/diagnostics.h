// The diagnostic records of an ODBC handle, read one place for every caller.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "lib/odbc/odbcapi.h"

namespace ks::odbc {

struct Diagnostic {
    std::string state;  // the SQLSTATE, five characters
    SQLINTEGER native = 0;
    std::string text;
};

// Record `record` (from 1) of the handle, its text cut to `text_capacity`
// bytes less one as the driver cuts it; nothing when there is none.
std::optional<Diagnostic> ReadDiagnostic(SQLSMALLINT handle_type, SQLHANDLE handle,
                                         SQLSMALLINT record, std::size_t text_capacity);

// Calls `visit` with the records from the first on, until there are no more
// or it returns false.
template <typename Visit>
void ForEachDiagnostic(SQLSMALLINT handle_type, SQLHANDLE handle, std::size_t text_capacity,
                       Visit visit) {
    for (SQLSMALLINT record = 1;; ++record) {
        std::optional<Diagnostic> diagnostic =
            ReadDiagnostic(handle_type, handle, record, text_capacity);
        if (!diagnostic || !visit(*diagnostic)) {
            return;
        }
    }
}

}  // namespace ks::odbc
