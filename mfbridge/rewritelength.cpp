// Rewrites of variable records at the length asked for: the length the handler holds set first.
#include "mfbridge/rewritelength.h"

#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>

#include "lib/base/platform/entryguard.h"
#include "lib/mf/opcodes.h"
#include "mfbridge/fcd/fcd3offsets.h"
#include "mfbridge/fcd/opcodekinds.h"
#include "mfbridge/reads/keyparts.h"

namespace ks::mfbridge {
namespace {

using namespace fcd3;

constexpr unsigned char kVariable = 1;     // recording mode
constexpr unsigned char kInputOutput = 2;  // open mode
constexpr unsigned char kSequential = 0;   // access mode, without the user status bit

// The length of the record each description's last call read; none where
// the last call was not a read, or failed. Only descriptions a rewrite
// here looks at are noted; `noted` counts them, so that the calls of every
// other file pass without the lock while none is.
std::mutex read_mutex;
std::map<const unsigned char*, std::uint32_t> read_lengths;
std::atomic<std::size_t> noted{0};

// Whether a rewrite of `fcd` goes through RewriteAtLength's own steps.
bool RewrittenHere(const unsigned char* fcd) {
    return fcd[kOrganization] == kIndexed && fcd[kRecordingMode] == kVariable &&
           fcd[kOpenMode] == kInputOutput;
}

std::uint32_t CurrentLength(const unsigned char* fcd) {
    return BigEndian(fcd + kCurrentLength, 4);
}

bool StatusIs(const unsigned char* fcd, char first, char second) {
    return fcd[kStatus] == first && fcd[kStatus + 1] == second;
}

void SetStatus(unsigned char* fcd, char first, char second) {
    fcd[kStatus] = static_cast<unsigned char>(first);
    fcd[kStatus + 1] = static_cast<unsigned char>(second);
}

enum class LastCall { kOtherThanARead, kReadOfTheLength, kReadOfAnotherLength };

// What the last call for `fcd` was: a read of a record of `length` bytes, of
// another length, or no read.
LastCall LastCallOf(const unsigned char* fcd, std::uint32_t length) noexcept {
    return ks::GuardEntry(LastCall::kReadOfAnotherLength, [&] {
        const std::lock_guard lock(read_mutex);
        const auto read = read_lengths.find(fcd);
        return read == read_lengths.end() ? LastCall::kOtherThanARead
               : read->second == length   ? LastCall::kReadOfTheLength
                                          : LastCall::kReadOfAnotherLength;
    });
}

}  // namespace

void NoteReadLength(std::uint16_t code, const unsigned char* fcd) noexcept {
    ks::GuardEntry(0, [&] {
        const bool read =
            (IsNextReadCode(code) || IsKeyedReadCode(code) || IsPreviousReadCode(code)) &&
            fcd[kStatus] == '0' && RewrittenHere(fcd);
        if (!read && noted.load(std::memory_order_acquire) == 0) {
            return 0;
        }
        const std::lock_guard lock(read_mutex);
        if (read) {
            read_lengths[fcd] = CurrentLength(fcd);
        } else {
            read_lengths.erase(fcd);
        }
        noted.store(read_lengths.size(), std::memory_order_release);
        return 0;
    });
}

void RewriteAtLength(std::uint16_t code, unsigned char* fcd, HandlerCall call) noexcept {
    if (!RewrittenHere(fcd)) {
        call(code, fcd);
        return;
    }
    const LastCall last = LastCallOf(fcd, CurrentLength(fcd));
    if ((fcd[kAccessMode] & static_cast<unsigned char>(~kUserStatus)) == kSequential) {
        // Without a read just before, the handler refuses the rewrite (43).
        if (last == LastCall::kReadOfAnotherLength) {
            SetStatus(fcd, '4', '4');
        } else {
            call(code, fcd);
        }
        return;
    }
    // After a read of a record of the length, the handler holds that length.
    if (last == LastCall::kReadOfTheLength) {
        call(code, fcd);
        return;
    }
    call(ks::mf::op::kWrite, fcd);
    if (StatusIs(fcd, '2', '2')) {
        call(code, fcd);
    } else if (fcd[kStatus] == '0') {
        call(ks::mf::op::kDelete, fcd);
        if (StatusIs(fcd, '0', '0')) {
            SetStatus(fcd, '2', '3');
        }
    }
}

}  // namespace ks::mfbridge
