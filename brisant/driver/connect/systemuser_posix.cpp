// The effective user's login name from the password database.
#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "brisant/driver/connect/systemuser.h"

namespace ks::driver {

// Asks the password database for the effective user's entry.
std::string SystemUserName() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no size, so 16384 bytes are taken then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_name == nullptr) {
        return {};
    }
    // The name points into buffer, so the returned string must copy it.
    return found->pw_name;
}

}  // namespace ks::driver
