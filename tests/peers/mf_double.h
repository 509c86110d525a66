// The test-double Micro Focus handler (mf_double.cpp): its entry, which the
// test file server's "MicroFocus" service calls, and the control entries the
// tests look up when they load it as the bridge.
#pragma once

#include <cstdint>

#include "lib/mf/fcd3.h"

struct DoubleCounters {
    int calls = 0;
    std::uint16_t last_code = 0;
};

extern "C" {
// Forgets every file and counter.
using DoubleResetFn = void (*)();
// The next `lock_calls` reads and deletes answer 9/068, the next
// `busy_calls` opens 9/070.
using DoubleSetConflictsFn = void (*)(int lock_calls, int busy_calls);
using DoubleGetCountersFn = void (*)(DoubleCounters* counters);
// What KSLOCATEFILE was last given.
using DoubleLocatedNameFn = const char* (*)();
}

// The handler entry, in the calling form of the callable file handler. Not
// safe for two threads at once.
extern "C" KS_EXPORT void MFFH(KSBYTE_T* opcode, MFFCD3* raw);
// The control entries, for a test that runs the double in its own process.
extern "C" KS_EXPORT void DoubleSetConflicts(int lock_calls, int busy_calls);
// The locks set by DoubleSetConflicts begin after `calls` more reads and
// deletes.
extern "C" KS_EXPORT void DoubleSetLockAfter(int calls);
