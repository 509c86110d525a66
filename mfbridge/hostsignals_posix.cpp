// The application's signal actions, captured before GnuCOBOL's run time starts and restored after.
#include "mfbridge/hostsignals.h"

#include <new>

namespace ks::mfbridge {

HostSignals::HostSignals() noexcept {
    try {
        kept_.reserve(static_cast<std::size_t>(NSIG));
    } catch (const std::bad_alloc&) {
        return;  // nothing kept, nothing restored
    }
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action {};
        if (signal != SIGKILL && signal != SIGSTOP && sigaction(signal, nullptr, &action) == 0) {
            kept_.push_back({signal, action});
        }
    }
}

HostSignals::~HostSignals() {
    for (const Kept& kept : kept_) {
        sigaction(kept.signal, &kept.action, nullptr);
    }
}

}  // namespace ks::mfbridge
