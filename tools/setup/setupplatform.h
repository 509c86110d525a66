// What DSSETUP's start takes from its platform.
#pragma once

#include <string>

namespace ks::setup {

// The command line after the program's name: on Windows as the system gives
// it, elsewhere the arguments joined with blanks.
std::string CommandLineText(int argc, char** argv);

// Sets TLM_WINDOWS to the Windows directory and TLM_SYSTEM to the system
// directory, each where the platform has one (Linux: TLM_WINDOWS only, the
// directory of lib/base/platform/files/windir.h).
void SetDirectoryVariables();

}  // namespace ks::setup
