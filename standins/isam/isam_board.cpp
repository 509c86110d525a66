// The change board's parts common to every platform: the side file's name
// and the counter in the data file's head.
#include <string_view>

#include "standins/isam/isam_board.h"
#include "standins/isam/isam_format.h"

namespace ks::isam {

std::string BoardPath(const std::string& data_path) {
    const std::size_t slash = data_path.find_last_of("/\\");
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return data_path.substr(0, start) + "." + data_path.substr(start) + "-shm";
}

bool HeadCounter(const RawFile& data, std::uint64_t& changes) {
    char bytes[kDataHeaderSize];
    const std::string_view header(bytes, sizeof bytes);
    if (!data.ReadAt(0, bytes, sizeof bytes) || !IsDataHeader(header)) {
        return false;
    }
    changes = CounterOf(header);
    return true;
}

}  // namespace ks::isam
