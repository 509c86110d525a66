// The public status variables of a call-layer instance, by reference: what
// a reply's status block of the remote ISAM protocol updates.
#pragma once

#include <cstdint>

namespace ks::remote {

struct IsamStatusRefs {
    int& iserrno;
    int& iserrio;
    std::int32_t& isrecnum;
    int& isreclen;
    char& isstat1;
    char& isstat2;
    char& isstat3;
    char& isstat4;
};

}  // namespace ks::remote
