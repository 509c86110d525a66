// Ends the test program at once with a failure, leaving a hung thread where
// it is. On Windows the process is terminated outright: an orderly exit
// detaches every library first, and a library whose thread hangs can hold
// that up for ever.
#pragma once

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace ks::test {

[[noreturn]] inline void EndProgramNow() {
    std::fflush(stdout);
    std::fflush(stderr);
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), EXIT_FAILURE);
#endif
    std::_Exit(EXIT_FAILURE);
}

}  // namespace ks::test
