// Values shared by the COBOL source reader and the parser: source format
// codes and the messages they collect.
#pragma once

#include <cstdint>
#include <string>

// Source format codes.
enum : int32_t {
    CBL_FORMAT_FIXED80 = 0,  // sequence area 1-6, indicator 7, text 8-72
    CBL_FORMAT_FIXED74 = 1,  // indicator 1, text 2-66
    CBL_FORMAT_FREE = 2,     // whole line; "*" or "$" in column 1 skips it
};

struct CblMessage {
    std::string file;  // source or copybook
    int32_t line = 0;  // counted from 1
    std::string text;
    bool note = false;  // passed over without losing anything of the source
};
