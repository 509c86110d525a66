// One diagnostic record of an ODBC handle read by SQLGetDiagRec.
#include "lib/odbc/diagnostics.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace ks::odbc {

// Fetches one diagnostic record into local buffers and returns it as owned strings, or nothing
// when the call does not succeed.
std::optional<Diagnostic> ReadDiagnostic(SQLSMALLINT handle_type, SQLHANDLE handle,
                                         SQLSMALLINT record, std::size_t text_capacity) {
    // A capacity of 0 becomes 1, leaving room for the terminator only; the upper limit, 32767,
    // keeps the cast to SQLSMALLINT exact.
    std::size_t capacity = std::clamp<std::size_t>(
        text_capacity, 1, static_cast<std::size_t>(std::numeric_limits<SQLSMALLINT>::max()));
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    std::vector<SQLCHAR> text(capacity, 0);
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagRec(handle_type, handle, record, state, &native, text.data(),
                                 static_cast<SQLSMALLINT>(capacity), &length);
    // Truncated text reports SQL_SUCCESS_WITH_INFO, which counts as success here.
    if (!SQL_SUCCEEDED(rc)) {
        return std::nullopt;
    }
    text.back() = 0;
    return Diagnostic{reinterpret_cast<const char*>(state), native,
                      reinterpret_cast<const char*>(text.data())};
}

}  // namespace ks::odbc
