// The intended differences between the NIST modules and the dialect: the
// checks that fail by design, each with its reason and what the dialect
// gives instead. A check fails "not in dialect" only when the statement
// gives exactly that; otherwise it is a failure.
#pragma once

#include <string_view>
#include <vector>

namespace ks::slt {

struct NistDifference {
    std::string_view test;  // "0062"
    int check = 0;          // which PASS comment of the test, from 1; 0 for all
    std::string_view name;  // a short name, printed with the counts
    // What the dialect gives, in the phrasing of a PASS comment ("If count
    // = 2?"); "ERROR" where the dialect refuses the statement.
    std::string_view dialect;
};

const std::vector<NistDifference>& NistDifferences();

// Why the dialect differs, by the differences' names.
struct NistDifferenceReason {
    std::string_view name;
    std::string_view reason;
};
const std::vector<NistDifferenceReason>& NistDifferenceReasons();

// The entry for the `check`th PASS comment of `test`, or null.
const NistDifference* NistDifferenceOf(std::string_view test, int check);

}  // namespace ks::slt
