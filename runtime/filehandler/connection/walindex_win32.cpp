// No write-ahead log index on Windows: reads there run a transaction per statement.
#include "runtime/filehandler/connection/walindex.h"

namespace ks::fh {

// Not opened on Windows: reads there run a transaction per statement.
WalIndexView::~WalIndexView() = default;

bool WalIndexView::Open(const std::string&) {
    return false;
}

std::optional<WalIndexView::Header> WalIndexView::Read() const {
    return std::nullopt;
}

}  // namespace ks::fh
