// No windows here: the error box is never shown.
#include "brisant/driver/diag/errorbox.h"

namespace ks::driver {

bool ShowErrorBox(const std::string& /*text*/) {
    return false;
}

}  // namespace ks::driver
