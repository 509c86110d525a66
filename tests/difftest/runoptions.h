// The run's seed and size: `--seed=N` and `--queries=N` on the command line of
// test_difftest, for longer runs than the one CTest makes.
#pragma once

#include <cstdint>

namespace ks::difftest {

struct RunOptions {
    uint32_t seed = 20261213;
    int queries = 500;  // per check and file type
};

RunOptions& Options();

}  // namespace ks::difftest
