// An open table (FHFILE) as far as the record conversions see it: its
// environment (whose type mapping caps long values), the DBMS kind of its
// connection, the record length and the fields with their exchange slots.
// The table layer keeps its connection, keys and statements beside these.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/filehandler/recorddef.h"

namespace ks::fh {

struct FHENV;

// DBMS kind of an Oracle connection.
inline constexpr int kDbmsOracle = 3;

struct FHFILE {
    FHENV* env = nullptr;
    int dbms_kind = 0;
    std::uint16_t record_length = 0;
    std::vector<FHFIELD> fields;
};

}  // namespace ks::fh
