// Threads with a chosen stack size: detached ones, as the C run time's
// _beginthread starts them, and joinable ones for callers that must wait for
// the end (listeners being stopped, tests).
//
// A stack size of 0 takes the system's default. Otherwise the thread gets at
// least the size asked for; on POSIX never less than 1 MiB, since a Windows
// thread asked for a small stack still reserves the program's default and
// code written for it may need that much.
#pragma once

#include <cstddef>
#include <functional>

namespace ks::os {

using ThreadStart = void (*)(void* argument);

// Runs start(argument) on a new detached thread. False when `start` is null
// or the system cannot start the thread.
bool StartDetachedThread(ThreadStart start, std::size_t stack_size, void* argument);

// A thread that is waited for: Join, or the destructor, waits for its end.
class Thread {
  public:
    Thread() = default;
    ~Thread();
    Thread(Thread&&) noexcept = default;
    Thread& operator=(Thread&& other) noexcept;

    // Runs `body` on a new thread. False when this object already holds a
    // thread that was not joined, `body` is empty, or the system refuses.
    bool Start(std::function<void()> body, std::size_t stack_size = 0);
    bool joinable() const noexcept { return static_cast<bool>(join_); }
    // Waits for the end of the thread; false when there is none to wait for.
    bool Join() noexcept;

  private:
    friend bool StartDetachedThread(ThreadStart, std::size_t, void*);

    // Starts `body` (never empty) on a new thread: detached when `join` is
    // null, else joinable, with `join` set to what waits for it and releases
    // it. One version per platform.
    static bool Launch(std::function<void()> body, std::size_t stack_size,
                       std::function<bool()>* join);

    std::function<bool()> join_;
};

}  // namespace ks::os
