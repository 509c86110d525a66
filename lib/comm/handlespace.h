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

#include "lib/dbc/msgqueue.h"
#include "lib/dbc/types.h"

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

// `Data` is default-constructible and begins with `type` (byte) and `parent`
// (handle number of the owner); an entry's data is value-initialised when
// the entry is taken.
template <typename Data>
class HandleSpace {
  public:
    // Marks the space present (empty) at the first attach; counts the users.
    bool Attach() {
        std::lock_guard lock(mutex_);
        if (usage_.load() == 0) {
            Clear();
        }
        usage_.fetch_add(1);
        return true;
    }
    // The last detach empties the space and marks it absent.
    void Detach(DBCHANDLE hMsgQueue) {
        std::lock_guard lock(mutex_);
        if (!AttachedOrReport(hMsgQueue)) {
            return;
        }
        if (usage_.fetch_sub(1) == 1) {
            Clear();
        }
    }
    int usage() const { return usage_.load(); }

    // The lowest free number, taken with `initial` as its data (so that
    // other threads looking through the space see it complete); 0 with a
    // message when none is free.
    int Alloc(DBCHANDLE hMsgQueue, Data initial = Data{}) {
        std::lock_guard lock(mutex_);
        if (!AttachedOrReport(hMsgQueue)) {
            return 0;
        }
        for (int number = 1; number <= kHandleCount; ++number) {
            if (occupied_[number - 1].load(std::memory_order_relaxed) == 0) {
                data_[number - 1] = std::move(initial);
                occupied_[number - 1].store(1, std::memory_order_release);
                return number;
            }
        }
        RegisterCommError(hMsgQueue, kNoFreeHandles);
        return 0;
    }
    void Free(DBCHANDLE hMsgQueue, int number) {
        std::lock_guard lock(mutex_);
        if (!AttachedOrReport(hMsgQueue) || !InRange(hMsgQueue, number)) {
            return;
        }
        occupied_[number - 1].store(0, std::memory_order_release);
        data_[number - 1] = Data{};
    }

    // The entry's data when the number is taken; null otherwise ("Invalid
    // handle" for a number outside 1..500).
    Data* Pointer(DBCHANDLE hMsgQueue, int number) {
        if (!AttachedOrReport(hMsgQueue) || !InRange(hMsgQueue, number)) {
            return nullptr;
        }
        if (occupied_[number - 1].load(std::memory_order_acquire) == 0) {
            return nullptr;
        }
        return &data_[number - 1];
    }
    // The entry's data when it is taken and of `type`; null with a message.
    Data* Check(DBCHANDLE hMsgQueue, int number, std::uint8_t type) {
        if (!AttachedOrReport(hMsgQueue)) {
            return nullptr;
        }
        Data* data = Pointer(hMsgQueue, number);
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
    template <typename Select>
    std::vector<int> Find(Select select) {
        std::lock_guard lock(mutex_);
        std::vector<int> found;
        for (int number = 1; number <= kHandleCount && usage_.load() > 0; ++number) {
            if (occupied_[number - 1].load(std::memory_order_relaxed) != 0 &&
                select(static_cast<const Data&>(data_[number - 1]))) {
                found.push_back(number);
            }
        }
        return found;
    }

  private:
    bool AttachedOrReport(DBCHANDLE hMsgQueue) const {
        if (usage_.load() > 0) {
            return true;
        }
        RegisterCommError(hMsgQueue, kInvalidFunctionSequence);
        return false;
    }
    static bool InRange(DBCHANDLE hMsgQueue, int number) {
        if (number >= 1 && number <= kHandleCount) {
            return true;
        }
        RegisterCommError(hMsgQueue, kInvalidHandle);
        return false;
    }
    void Clear() {
        for (int i = 0; i < kHandleCount; ++i) {
            occupied_[i].store(0, std::memory_order_relaxed);
            data_[i] = Data{};
        }
    }

    std::recursive_mutex mutex_;
    std::atomic<int> usage_{0};
    std::array<std::atomic<int>, kHandleCount> occupied_{};
    std::array<Data, kHandleCount> data_{};
};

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
