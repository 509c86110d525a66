// The four tables of the engine benchmark and their rows: CUSTOMER, ORDERS
// with N orders, LINES with one to three lines per order and CODES keyed
// by the text of each order's note, made by the engine itself from a seed
// table of 1,000 rows and copied from it into SQLite, so both hold the same
// values under the same keys.
#pragma once

#include <string>
#include <vector>

#include "bench/sql_engine_bench_sides.h"

namespace ks::bench {

struct Sizes {
    long orders = 0;     // N, a multiple of 1,000
    long customers = 0;  // N / 10, at least 1,000
};
Sizes SizesOf(long orders);

// The statements that make and fill the tables on the engine.
std::vector<std::string> EngineLoad(const Sizes& sizes);

// The same tables on SQLite with the same keys as indexes, their rows copied
// from the engine side; false with `why` set on an error.
bool CopyTables(EngineSide& from, SqliteSide& to, const Sizes& sizes, std::string& why);

}  // namespace ks::bench
