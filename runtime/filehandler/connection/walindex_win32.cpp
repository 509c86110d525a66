#include "runtime/filehandler/connection/walindex.h"

namespace ks::fh {

// Not mapped on Windows: reads there run a transaction per statement.
WalIndexView::~WalIndexView() = default;

bool WalIndexView::Map(const std::string&) {
    return false;
}

}  // namespace ks::fh
