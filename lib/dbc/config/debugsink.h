// The base layer's debug hooks: ks_dbglog is where finished debug-log lines
// end up, ks_dbgstop a stop point for debugging sessions.
//
// By default lines are discarded. SetDebugOutput routes them to the standard
// error stream or appends them to a file. Before a line is written, the
// values of password keywords in it (PWD=..., Password=...) are replaced by
// "*****" (see lib/base/text/secretmask.h). Each line is written whole with its
// line end: lines of concurrent callers never mix.
#pragma once

#include <string_view>

// Writes one finished line (without line end) to the debug output.
void ks_dbglog(const char* Text);
// Does nothing; a place for a breakpoint.
void ks_dbgstop();

namespace ks::debug {

// Name of the debug output that is the standard error stream.
inline constexpr std::string_view kStandardError = "stderr";

// Where ks_dbglog writes from now on: nowhere (empty), the standard error
// stream (kStandardError), or the end of the file of that name, created when
// missing. False when the file cannot be opened; lines are then discarded.
bool SetDebugOutput(std::string_view output);

}  // namespace ks::debug
