// The queries of the engine benchmark, each exposing one design point of
// the engine: per-statement planning, key ranges, scans, sorts, grouping,
// DISTINCT, key and unkeyed joins, IN lists and subqueries, correlated
// EXISTS, OR of keys, LIKE against a key prefix, UNION, changes, the
// planning of long join chains and of ANDed OR pairs, conditions on one
// table each of an unkeyed join, and equal texts read by a text key (an IN
// list, a join, point lookups).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bench/sql_engine_bench_tables.h"

namespace ks::bench {

struct Query {
    std::string id;    // "1", "4a", "15/8"
    std::string what;  // one line of what it does
    // Rows the query works through, for rows per second; 0 for a query
    // whose time is its planning.
    long work = 0;
    // Run untimed before and after the timed statements, on both sides.
    std::vector<std::string> setup;
    std::vector<std::string> timed;
    std::vector<std::string> cleanup;
    // When set, the timed statements of run r (from 0) instead of `timed`:
    // for a change that must write values other than those the run before
    // left, since a write of the stored value changes nothing on the disk.
    std::function<std::vector<std::string>(int run)> timed_in_run = nullptr;
    // The timed statements run in one transaction, its commit timed with them.
    bool transaction = false;
    // The timed statements run on a new connection, made untimed, which
    // holds nothing the statements before held open.
    bool reconnect = false;
};

// The queries at `sizes`; `sqlite` gives SQLite's spelling of a date literal.
std::vector<Query> Queries(const Sizes& sizes, bool sqlite);

}  // namespace ks::bench
