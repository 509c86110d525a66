// The request log of the "MicroFocus" service: every request the servers of
// this process received, field by field as it arrived (raw fields as their
// bytes, strings without their byte 0, longs as decimal text), so a test
// can hold a request against its layout.
#pragma once

#include <string>
#include <vector>

namespace ks::peers {

struct MfRequest {
    int code = -1;                    // the request code byte
    std::vector<std::string> fields;  // what followed it
};

// The requests logged since the last call, oldest first.
std::vector<MfRequest> TakeMfRequests();

}  // namespace ks::peers
