// The run's seed and size: `--seed=N` and `--queries=N` on the command line of
// test_difftest, for longer runs than the one CTest makes; `--echo` writes the
// statements that make the tables and the engine's text of every query the
// oracle test runs to standard error, as input for sqlshell.
#pragma once

#include <cstdint>

#ifndef KS_DIFFTEST_QUERIES
#define KS_DIFFTEST_QUERIES 500
#endif

namespace ks::difftest {

struct RunOptions {
    uint32_t seed = 20261213;
    int queries = KS_DIFFTEST_QUERIES;  // per check and file type
    bool echo = false;
};

RunOptions& Options();

}  // namespace ks::difftest
