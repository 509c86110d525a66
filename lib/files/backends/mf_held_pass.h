// A pass of a run of equal alternate key values that the bridge made in the
// same call as the keyed read that found the run (MFReadByKeyPassing), held
// by the Micro Focus back end for the passing read that follows.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/dbc/messages/types.h"
#include "lib/mf/fcd.h"

namespace ks::files::mf {

struct HeldPass {
    bool made = false;
    // The keyed read's outcome, an entry of lib/mf/readahead.h: the record
    // it read, and the place to find again where the pass is dropped.
    std::vector<KSBYTE_T> first;
    std::vector<KSBYTE_T> value;  // the key value the pass compared
    std::uint64_t passed = 0;
    bool run_ended = false;
    // What the pass left in the description; its record stays in the
    // record area, which nothing touches until the pass is handed out.
    ks::mf::FileStatus status{};
    std::uint32_t length = 0;
};

}  // namespace ks::files::mf
