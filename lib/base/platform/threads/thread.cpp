// Detached and joinable threads: what both platforms share over their Launch.
#include "lib/base/platform/threads/thread.h"

#include <utility>

namespace ks::os {

bool StartDetachedThread(ThreadStart start, std::size_t stack_size, void* argument) {
    if (start == nullptr) {
        return false;
    }
    return Thread::Launch([start, argument] { start(argument); }, stack_size, nullptr);
}

Thread::~Thread() {
    Join();
}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        // The thread held so far is waited for first, since overwriting `join_` would lose the
        // only means to wait for it; the assignment may therefore block.
        Join();
        join_ = std::exchange(other.join_, nullptr);
    }
    return *this;
}

bool Thread::Start(std::function<void()> body, std::size_t stack_size) {
    if (joinable() || !body) {
        return false;
    }
    return Launch(std::move(body), stack_size, &join_);
}

bool Thread::Join() noexcept {
    if (!join_) {
        return false;
    }
    // `join_` is emptied before the wait begins, so a later Join returns false and Start can be
    // used again.
    return std::exchange(join_, nullptr)();
}

}  // namespace ks::os
