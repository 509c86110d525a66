// Handle spaces of the transport modules.
//
// Each module (the facade and the three protocol modules) hands out its
// handles as numbers 1 to 500 of a fixed table of its own; 0 means no handle
// and is what every failing creator returns. The table is present from the
// first attach of the process to the last detach. Every failure is
// registered as "HY000", native error 0, code -1 in the caller's queue.
//
// The table's storage and its lock live as long as the process, so that a
// detach never frees memory or a lock that another thread is still using;
// "released" means emptied and marked absent. Attach, detach, allocation and
// freeing happen under the lock; looking an entry up does not take it, since
// a handle belongs to one thread at a time.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/types.h"

namespace ks::comm {

inline constexpr int kHandleCount = 500;

// Converting between handle numbers and the library's handle type.
inline DBCHANDLE ToHandle(int number) {
    return reinterpret_cast<DBCHANDLE>(static_cast<std::uintptr_t>(number));
}
inline int ToNumber(DBCHANDLE handle) {
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    return value > static_cast<std::uintptr_t>(kHandleCount) ? kHandleCount + 1
                                                             : static_cast<int>(value);
}

// Registers one of the module's messages: "HY000", native 0, code -1.
void RegisterCommError(DBCHANDLE hMsgQueue, const char* text, const char* detail = nullptr);

// Handle-space texts.
inline constexpr char kInvalidHandle[] = "Invalid handle";
inline constexpr char kInvalidHandleType[] = "Invalid handle type";
inline constexpr char kInvalidFunctionSequence[] = "Invalid function sequence";
inline constexpr char kNoFreeHandles[] = "No more free handles available";

// An entry: its header (`occupied`, 0 free, 1 taken) followed by the
// module's handle data (`HS_HANDLEDATA`), which is default-constructible
// and begins with `type` (byte) and `parent` (handle number of the owner).
template <typename HS_HANDLEDATA>
struct HS_HANDLEENTRY {
    std::atomic<int> occupied{0};
    HS_HANDLEDATA data{};
};

template <typename HS_HANDLEDATA>
using HS_HANDLESPACE = std::array<HS_HANDLEENTRY<HS_HANDLEDATA>, kHandleCount>;

// One module's handle space: the number of attached users, the entries
// numbered 1 to 500, and the lock of attach, detach, allocation and freeing.
template <typename HS_HANDLEDATA>
struct HS_SHMSPACE {
    std::atomic<int> usage{0};
    HS_HANDLESPACE<HS_HANDLEDATA> handles{};
    std::recursive_mutex mutex;
};

namespace detail {

template <typename Data>
bool AttachedOrReport(DBCHANDLE hMsgQueue, const HS_SHMSPACE<Data>& space) {
    if (space.usage.load() > 0) {
        return true;
    }
    RegisterCommError(hMsgQueue, kInvalidFunctionSequence);
    return false;
}

inline bool InRange(DBCHANDLE hMsgQueue, int number) {
    if (number >= 1 && number <= kHandleCount) {
        return true;
    }
    RegisterCommError(hMsgQueue, kInvalidHandle);
    return false;
}

template <typename Data>
void ClearEntries(HS_SHMSPACE<Data>& space) {
    for (auto& entry : space.handles) {
        entry.occupied.store(0, std::memory_order_relaxed);
        entry.data = Data{};
    }
}

}  // namespace detail

// Marks the space present (empty) at the first attach; counts the users.
template <typename Data>
bool HandleAttach(HS_SHMSPACE<Data>& space) {
    std::lock_guard lock(space.mutex);
    if (space.usage.load() == 0) {
        detail::ClearEntries(space);
    }
    space.usage.fetch_add(1);
    return true;
}

// The last detach empties the space and marks it absent.
template <typename Data>
void HandleDetach(DBCHANDLE hMsgQueue, HS_SHMSPACE<Data>& space) {
    std::lock_guard lock(space.mutex);
    if (!detail::AttachedOrReport(hMsgQueue, space)) {
        return;
    }
    if (space.usage.fetch_sub(1) == 1) {
        detail::ClearEntries(space);
    }
}

// The lowest free number, taken with `initial` as its data (so that other
// threads looking through the space see it complete); 0 with a message
// when none is free.
template <typename Data>
int HandleAlloc(DBCHANDLE hMsgQueue, HS_SHMSPACE<Data>& space, Data initial = Data{}) {
    std::lock_guard lock(space.mutex);
    if (!detail::AttachedOrReport(hMsgQueue, space)) {
        return 0;
    }
    for (int number = 1; number <= kHandleCount; ++number) {
        auto& entry = space.handles[number - 1];
        if (entry.occupied.load(std::memory_order_relaxed) == 0) {
            entry.data = std::move(initial);
            entry.occupied.store(1, std::memory_order_release);
            return number;
        }
    }
    RegisterCommError(hMsgQueue, kNoFreeHandles);
    return 0;
}

// Clears the entry, header and data.
template <typename Data>
void HandleFree(DBCHANDLE hMsgQueue, HS_SHMSPACE<Data>& space, int number) {
    std::lock_guard lock(space.mutex);
    if (!detail::AttachedOrReport(hMsgQueue, space) || !detail::InRange(hMsgQueue, number)) {
        return;
    }
    auto& entry = space.handles[number - 1];
    entry.occupied.store(0, std::memory_order_release);
    entry.data = Data{};
}

// The entry's data when the number is taken; null otherwise ("Invalid
// handle" for a number outside 1..500, nothing for a free entry).
template <typename Data>
Data* HandlePointer(DBCHANDLE hMsgQueue, HS_SHMSPACE<Data>& space, int number) {
    if (!detail::AttachedOrReport(hMsgQueue, space) || !detail::InRange(hMsgQueue, number)) {
        return nullptr;
    }
    auto& entry = space.handles[number - 1];
    if (entry.occupied.load(std::memory_order_acquire) == 0) {
        return nullptr;
    }
    return &entry.data;
}

// The entry's data when it is taken and of `type`; null with "Invalid
// handle" (free or out of range) or "Invalid handle type".
template <typename Data>
Data* CheckHandle(DBCHANDLE hMsgQueue, HS_SHMSPACE<Data>& space, int number, std::uint8_t type) {
    if (!detail::AttachedOrReport(hMsgQueue, space)) {
        return nullptr;
    }
    Data* data = HandlePointer(hMsgQueue, space, number);
    if (data == nullptr) {
        if (number >= 1 && number <= kHandleCount) {
            RegisterCommError(hMsgQueue, kInvalidHandle);
        }
        return nullptr;
    }
    if (data->type != type) {
        RegisterCommError(hMsgQueue, kInvalidHandleType);
        return nullptr;
    }
    return data;
}

// The numbers of the taken entries that `select` accepts, read under the
// lock; the caller acts on them afterwards.
template <typename Data, typename Select>
std::vector<int> FindHandles(HS_SHMSPACE<Data>& space, Select select) {
    std::lock_guard lock(space.mutex);
    std::vector<int> found;
    for (int number = 1; number <= kHandleCount && space.usage.load() > 0; ++number) {
        const auto& entry = space.handles[number - 1];
        if (entry.occupied.load(std::memory_order_relaxed) != 0 &&
            select(static_cast<const Data&>(entry.data))) {
            found.push_back(number);
        }
    }
    return found;
}

}  // namespace ks::comm

namespace ks::comm {

// A flag that several threads read and set (a handle being closed), copied
// with the entry that holds it.
struct SharedFlag {
    std::atomic<int> value{0};
    SharedFlag() = default;
    SharedFlag(const SharedFlag& other) : value(other.value.load()) {}
    SharedFlag& operator=(const SharedFlag& other) {
        value.store(other.value.load());
        return *this;
    }
    bool set() const { return value.load() != 0; }
    void Set() { value.store(1); }
};

}  // namespace ks::comm
