#include "lib/base/process.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace ks::os {

uint32_t ProcessId() noexcept {
    return static_cast<uint32_t>(getpid());
}

std::string ProgramFileName() {
    std::string path(256, '\0');
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) {
            return std::string();
        }
        // readlink does not say when it cut the name: a full buffer may be cut.
        if (static_cast<size_t>(length) < path.size()) {
            path.resize(static_cast<size_t>(length));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::string ModuleFileName(const void* address) {
    Dl_info info{};
    link_map* module = nullptr;
    if (address == nullptr ||
        dladdr1(address, &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) == 0) {
        return std::string();
    }
    // The program itself has an empty name in the loader's list, and dladdr
    // then reports how it was started (argv[0]), not where its file is.
    if (module == nullptr || module->l_name == nullptr || module->l_name[0] == '\0') {
        return ProgramFileName();
    }
    return module->l_name;
}

}  // namespace ks::os
