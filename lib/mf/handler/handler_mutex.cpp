// The name of the handler lock: "KSMicroFocusMutex_" and the process id.
#include "lib/mf/handler/handler_mutex.h"

#include <array>
#include <cstdio>

#include "lib/base/platform/process/process.h"

namespace ks::mf {

std::string HandlerMutex::Name() {
    std::array<char, 128> name{};
    std::snprintf(name.data(), name.size(), "%s_%d", "KSMicroFocusMutex",
                  static_cast<int>(ks::os::ProcessId()));
    return name.data();
}

}  // namespace ks::mf
