// The handler lock as a mutex of the process.
#include <mutex>
#include <new>

#include "lib/mf/handler/handler_mutex.h"

namespace ks::mf {

HandlerMutex::HandlerMutex() : handle_(new (std::nothrow) std::mutex) {}

HandlerMutex::~HandlerMutex() {
    delete static_cast<std::mutex*>(handle_);
}

void HandlerMutex::lock() noexcept {
    static_cast<std::mutex*>(handle_)->lock();
}

void HandlerMutex::unlock() noexcept {
    static_cast<std::mutex*>(handle_)->unlock();
}

}  // namespace ks::mf
