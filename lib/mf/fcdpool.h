// File Control Descriptions at fixed addresses. GnuCOBOL's file handler
// knows an open file by the address of its FCD and keeps what it learnt
// about a file with that address; an FCD freed and taken again for another
// file breaks it (wrong attributes, crashes). So a block, with the file name
// and key block it points to, is never freed: a released block serves only
// a later file of the same name and layout.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/dbc/messages/types.h"
#include "lib/mf/fcd3.h"

namespace ks::mf {

struct FcdBlock {
    MFFCD3 fcd{};
    std::string name;            // what filenameaddress points at
    std::vector<KSBYTE_T> keys;  // what keydefaddress points at
    // A record area for the calls that have no caller's record (open, close,
    // create): GnuCOBOL's handler copies from and to it even then.
    std::vector<KSBYTE_T> record;
};

// A block for a file of this `name` and key block whose other layout fields
// `layout` describes (any bytes that tell two layouts apart); its fcd zero
// filled, name and keys copied, a record area of `record_size` bytes, the
// addresses set. Null without memory.
FcdBlock* AcquireFcdBlock(std::string_view name, std::string_view layout,
                          const std::vector<KSBYTE_T>& keys, std::size_t record_size);
// Hands the block back for a later file of the same name and layout.
void ReleaseFcdBlock(FcdBlock* block);

}  // namespace ks::mf
