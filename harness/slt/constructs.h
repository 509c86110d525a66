// Finding the constructs of the list of intended differences in a
// statement of the published material (already in the dialect's spelling).
#pragma once

#include <vector>

#include "harness/slt/differences.h"
#include "harness/slt/sqltokens.h"

namespace ks::slt {

// Each construct of the list the statement holds, once, in list order.
std::vector<Construct> FindConstructs(const Tokens& tokens);

}  // namespace ks::slt
