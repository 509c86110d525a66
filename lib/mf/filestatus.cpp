// A file status as text: "23", or "9/" and the binary error number.
#include "lib/mf/filestatus.h"

namespace ks::mf {

std::string FileStatus::ToString() const {
    if (first == '9') {
        return "9/" + std::to_string(second);
    }
    return {static_cast<char>(first), static_cast<char>(second)};
}

}  // namespace ks::mf
