// The handler lock as the process's named kernel mutex.
#include <windows.h>

#include "lib/mf/handler/handler_mutex.h"

namespace ks::mf {

HandlerMutex::HandlerMutex() : handle_(CreateMutexA(nullptr, FALSE, Name().c_str())) {}

HandlerMutex::~HandlerMutex() {
    if (handle_ != nullptr) {
        CloseHandle(handle_);
    }
}

void HandlerMutex::lock() noexcept {
    WaitForSingleObject(handle_, INFINITE);
}

void HandlerMutex::unlock() noexcept {
    ReleaseMutex(handle_);
}

}  // namespace ks::mf
