// The control entries of the test-double handler (handler_double.cpp),
// which the tests look up in the loaded library.
#pragma once

#include <cstdint>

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
