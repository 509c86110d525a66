// Threads on POSIX: pthread_create with a stack of whole pages and at least 1 MiB.
#include "lib/base/platform/threads/thread.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace ks::os {
namespace {

// Starts a thread that runs a std::function kept on the heap. Launch boxes the body, fills the
// attributes through SetUp and passes the raw pointer to pthread_create; Run takes ownership in
// the new thread and frees the function when the body returns. A null `join` starts the thread
// detached.
constexpr std::size_t kSmallestStack = std::size_t{1} << 20;

void* Run(void* boxed) {
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(boxed));
    (*body)();
    return nullptr;
}

// Whole pages, and never below kSmallestStack; 0 when the size cannot be had.
std::size_t StackBytes(std::size_t requested) {
    long page = sysconf(_SC_PAGESIZE);
    std::size_t granule = page > 0 ? static_cast<std::size_t>(page) : 4096;
    std::size_t bytes = std::max(requested, kSmallestStack);
    if (bytes > SIZE_MAX - granule) {
        return 0;
    }
    // Rounds up: with 4096-byte pages a request of 1,050,000 becomes 257 pages, 1,052,672 bytes.
    // The check above keeps this sum from wrapping.
    return (bytes + granule - 1) / granule * granule;
}

bool SetUp(pthread_attr_t& attr, std::size_t stack_size, bool detached) {
    if (stack_size != 0) {
        std::size_t bytes = StackBytes(stack_size);
        if (bytes == 0 || pthread_attr_setstacksize(&attr, bytes) != 0) {
            return false;
        }
    }
    return !detached || pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0;
}

}  // namespace

bool Thread::Launch(std::function<void()> body, std::size_t stack_size,
                    std::function<bool()>* join) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        return false;
    }
    pthread_t id;
    auto boxed = std::make_unique<std::function<void()>>(std::move(body));
    // `boxed` keeps ownership until pthread_create succeeds, so a failure frees the body here.
    // After a success the thread may already have deleted it, which is harmless because release()
    // only forgets the pointer.
    bool started = SetUp(attr, stack_size, join == nullptr) &&
                   pthread_create(&id, &attr, Run, boxed.get()) == 0;
    pthread_attr_destroy(&attr);
    if (!started) {
        return false;
    }
    boxed.release();  // the thread owns it now
    if (join != nullptr) {
        *join = [id] { return pthread_join(id, nullptr) == 0; };
    }
    return true;
}

}  // namespace ks::os
