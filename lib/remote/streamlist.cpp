// The process-wide list of stdio stream records, its lock and the process's transport environment.
#include "lib/remote/streamlist.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "lib/base/platform/entryguard.h"
#include "lib/base/platform/threads/mutex.h"
#include "lib/comm/comm.h"
#include "lib/remote/ksstdio.h"

namespace ks::stdio {
namespace {

struct ProcessData {
    std::vector<std::unique_ptr<FILEDATA>> filelist;
    DBCHANDLE henv = COMMAllocEnvS(nullptr, nullptr, 0);
    ProcessData() = default;
    ProcessData(const ProcessData&) = delete;
    ProcessData& operator=(const ProcessData&) = delete;
    ~ProcessData() { COMMFreeEnvS(nullptr, henv); }
};

// Made by the first caller and kept for the life of the process, so no
// thread can find it gone while another holds it.
os::CriticalSection& ListLock() {
    static auto* lock = new os::CriticalSection;
    return *lock;
}

// Guarded by ListLock().
ProcessData* g_process = nullptr;

auto Position(const std::FILE* value) {
    return std::find_if(g_process->filelist.begin(), g_process->filelist.end(),
                        [value](const auto& record) { return StreamValue(record.get()) == value; });
}

}  // namespace

// Making the list's lock, on the first call of the process, allocates too.

FILEDATA* AddStream() {
    return GuardEntry(nullptr, [] {
        std::lock_guard guard(ListLock());
        if (g_process == nullptr) {
            g_process = new ProcessData;
        }
        auto record = std::make_unique<FILEDATA>();
        g_process->filelist.push_back(std::move(record));
        return g_process->filelist.back().get();
    });
}

DBCHANDLE ProcessTransportEnv() {
    return GuardEntry(nullptr, []() -> DBCHANDLE {
        std::lock_guard guard(ListLock());
        return g_process != nullptr ? g_process->henv : nullptr;
    });
}

FILEDATA* FindStream(const std::FILE* value) {
    return GuardEntry(nullptr, [value]() -> FILEDATA* {
        std::lock_guard guard(ListLock());
        if (g_process == nullptr || value == nullptr) {
            return nullptr;
        }
        auto at = Position(value);
        return at != g_process->filelist.end() ? at->get() : nullptr;
    });
}

std::unique_ptr<FILEDATA> TakeStream(const std::FILE* value) {
    return GuardEntry(nullptr, [&]() -> std::unique_ptr<FILEDATA> {
        std::lock_guard guard(ListLock());
        if (g_process == nullptr || value == nullptr) {
            return nullptr;
        }
        auto at = Position(value);
        if (at == g_process->filelist.end()) {
            return nullptr;
        }
        std::unique_ptr<FILEDATA> record = std::move(*at);
        g_process->filelist.erase(at);
        if (g_process->filelist.empty()) {
            delete g_process;
            g_process = nullptr;
        }
        return record;
    });
}

bool ProcessDataActive() {
    return GuardEntry(false, [] {
        std::lock_guard guard(ListLock());
        return g_process != nullptr;
    });
}

}  // namespace ks::stdio
