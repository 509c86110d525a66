// The header of an SQLite write-ahead log index, taken only when both its copies agree.
#include "runtime/filehandler/connection/walindex.h"

#include <algorithm>

namespace ks::fh {

std::optional<WalIndexView::Header> WalIndexView::Agreed(const unsigned char* copies) {
    if (!std::equal(copies, copies + kHeaderSize, copies + kHeaderSize)) {
        return std::nullopt;
    }
    Header header{};
    std::copy(copies, copies + kHeaderSize, header.begin());
    return header;
}

}  // namespace ks::fh
