// A connection string completed by the driver manager, which asks the user
// in its own dialog (owned by a window) for what the string lacks.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace ks::library {

struct DialogCompletion {
    enum class Outcome { kCompleted, kCancelled, kFailed };
    Outcome outcome = Outcome::kFailed;
    std::string completed;  // kCompleted: the whole string, passwords included
    std::string reason;     // kFailed: the driver manager's diagnostics
};

// SQLDriverConnect with SQL_DRIVER_COMPLETE from `connection` (empty: the
// user picks a data source); the connection is closed again at once. A
// completed string longer than 1023 characters is a failure, never cut.
DialogCompletion CompleteConnection(HWND parent, std::string_view connection);

}  // namespace ks::library
