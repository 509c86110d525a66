// The two status bytes of a File Control Description: "00", "10" and so on
// are two characters; 9/n is the character '9' followed by the binary byte n.
#pragma once

#include <string>

#include "lib/dbc/messages/types.h"

namespace ks::mf {

struct FileStatus {
    KSBYTE_T first = '0';
    KSBYTE_T second = '0';

    // Two characters, such as "23".
    static constexpr FileStatus Of(const char (&text)[3]) {
        return {static_cast<KSBYTE_T>(text[0]), static_cast<KSBYTE_T>(text[1])};
    }
    // '9' and the binary error number.
    static constexpr FileStatus Nine(KSBYTE_T number) { return {'9', number}; }

    bool operator==(const FileStatus&) const = default;

    // "23" or "9/68", for messages and test output.
    std::string ToString() const;
};

}  // namespace ks::mf
