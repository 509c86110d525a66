// Threads on Windows: _beginthreadex, joined by waiting on the thread's handle.
#include "lib/base/platform/threads/thread.h"

#include <process.h>
#include <windows.h>

#include <climits>
#include <memory>

namespace ks::os {
namespace {

unsigned __stdcall Run(void* boxed) {
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(boxed));
    (*body)();
    return 0;
}

}  // namespace

bool Thread::Launch(std::function<void()> body, std::size_t stack_size,
                    std::function<bool()>* join) {
    if (stack_size > UINT_MAX) {
        return false;
    }
    // The C run time's start, so that the thread's run-time state is set up
    // and released with it.
    auto boxed = std::make_unique<std::function<void()>>(std::move(body));
    uintptr_t started =
        _beginthreadex(nullptr, static_cast<unsigned>(stack_size), Run, boxed.get(), 0, nullptr);
    if (started == 0) {
        return false;
    }
    boxed.release();  // the thread owns it now
    HANDLE handle = reinterpret_cast<HANDLE>(started);
    if (join == nullptr) {
        CloseHandle(handle);
        return true;
    }
    *join = [handle] {
        bool ended = WaitForSingleObject(handle, INFINITE) == WAIT_OBJECT_0;
        CloseHandle(handle);
        return ended;
    };
    return true;
}

}  // namespace ks::os
