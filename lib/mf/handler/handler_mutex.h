// The lock that every handler call of the process holds. On Windows it is
// the kernel mutex named "KSMicroFocusMutex_" and the process id, created
// unowned and waited for without a time limit; elsewhere a mutex of the
// process (a name there would reach no one else).
#pragma once

#include <string>

namespace ks::mf {

class HandlerMutex {
  public:
    HandlerMutex();
    ~HandlerMutex();
    HandlerMutex(const HandlerMutex&) = delete;
    HandlerMutex& operator=(const HandlerMutex&) = delete;

    // False when the mutex could not be made; it must not be used then.
    bool valid() const noexcept { return handle_ != nullptr; }
    void lock() noexcept;
    void unlock() noexcept;

    // "KSMicroFocusMutex_" and the process id.
    static std::string Name();

  private:
    void* handle_;
};

}  // namespace ks::mf
