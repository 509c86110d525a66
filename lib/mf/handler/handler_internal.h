// What the handler layer's files share: the file name of a File Control
// Description and where it lies, and the record count of a remote file.
#pragma once

#include <array>
#include <cstdint>

#include "lib/dbc/messages/types.h"
#include "lib/mf/fcd3.h"

namespace ks::mf {

struct FileName {
    std::array<KSCHAR_T, 512> text{};  // terminated
    bool remote = false;               // on a server with a "Connect" value
};

// The file name of `fcd`, or false with 9/4 when it has no address.
bool TakeFileName(MFFCD3* fcd, FileName& name);
// The record count request to the file's server: the count, or 0 with the
// status in `fcd`.
std::int32_t RemoteRecordCount(MFFCD3* fcd, const FileName& name);

}  // namespace ks::mf
