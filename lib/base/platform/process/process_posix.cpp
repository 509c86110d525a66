// The running process on POSIX: its id kept across calls, /proc/self/exe, the module by dladdr1.
#include "lib/base/platform/process/process.h"

#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>

namespace ks::os {

namespace {

// getpid is a system call each time, and handle look-ups ask for the id on
// every call: the id is kept, and a child made by fork forgets its parent's.
std::atomic<uint32_t> known_id{0};

void ForgetId() noexcept {
    known_id.store(0, std::memory_order_relaxed);
}

}  // namespace

uint32_t ProcessId() noexcept {
    static const bool forks_forget = pthread_atfork(nullptr, nullptr, ForgetId) == 0;
    uint32_t id = known_id.load(std::memory_order_relaxed);
    if (id == 0) {
        id = static_cast<uint32_t>(getpid());
        if (forks_forget) {
            known_id.store(id, std::memory_order_relaxed);
        }
    }
    return id;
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
