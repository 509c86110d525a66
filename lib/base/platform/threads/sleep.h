// Suspending the calling thread. Both waits last at least the time asked
// for, measured on the steady clock; they may last longer.
#pragma once

#include <cstdint>

namespace ks::os {

// Zero or a negative count returns at once.
void SleepSeconds(int32_t seconds);

void SleepMilliseconds(uint32_t milliseconds);

}  // namespace ks::os
