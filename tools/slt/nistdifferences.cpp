// The list of intended differences between the NIST modules and the dialect.
#include "tools/slt/nistdifferences.h"

namespace ks::slt {

const std::vector<NistDifference>& NistDifferences() {
    static const std::vector<NistDifference> list = {};
    return list;
}

const NistDifference* NistDifferenceOf(std::string_view test, int check) {
    for (const NistDifference& d : NistDifferences()) {
        if (d.test == test && (d.check == 0 || d.check == check)) {
            return &d;
        }
    }
    return nullptr;
}

}  // namespace ks::slt
