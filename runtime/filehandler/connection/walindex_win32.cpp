#include "runtime/filehandler/connection/walindex.h"

namespace ks::fh {

// Not mapped on Windows: reads there run a transaction per statement.
WalIndexView::~WalIndexView() = default;

bool WalIndexView::Map(const std::string&) {
    return false;
}

std::optional<WalIndexView::Header> WalIndexView::Read() const {
    return std::nullopt;
}

}  // namespace ks::fh
