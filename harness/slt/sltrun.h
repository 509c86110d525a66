// Running published sqllogictest scripts through the engine in the
// dialect, and counting: passed, failed, not in the dialect (by reason).
//
// Each script runs on a new catalog with its CREATE INDEX statements as keys
// of their tables; where it has any, once more with them left out, and every
// query must then give the same rows. A query of one SELECT over a plain
// FROM list runs also with the list reversed and in a few drawn orders,
// each of which must give the same values.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <string_view>

#include "tools/sqlshell/shellengine.h"

namespace ks::slt {

struct SltOptions {
    sqlshell::ShellOptions shell;
    int from_shuffles = 3;  // drawn FROM orders beside the reversed one
};

struct SltCounts {
    long passed = 0;
    long failed = 0;  // records, and comparisons of copies or orders
    long not_in_dialect = 0;
    long skipped = 0;          // for other engines (skipif, onlyif)
    long compared = 0;         // queries compared over the copy without keys
    long orders = 0;           // other FROM orders run
    long not_interpreted = 0;  // NIST PASS comments in a phrasing not read
    std::map<std::string, long, std::less<>> reasons;  // not in dialect

    SltCounts& operator+=(const SltCounts& other);
};

// Runs the script `text` (from `file`), reporting each failure.
SltCounts RunScriptText(std::string_view file, std::string_view text, const SltOptions& options,
                        std::ostream& report);

// "P passed, F failed, S not in dialect".
std::string SltCountsLine(const SltCounts& counts);

}  // namespace ks::slt
