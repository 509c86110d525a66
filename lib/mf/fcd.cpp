// The File Control Description's fields read and set; GnuCOBOL's lock variants as operation codes.
#include "lib/mf/fcd.h"

#include "lib/mf/opcodes.h"

namespace ks::mf {

namespace {

// The lock variants of the three READ codes GnuCOBOL sends: with lock, with
// kept lock, without lock.
struct ReadVariants {
    std::uint16_t plain, with_lock, kept_lock, no_lock;
};
// One row for each plain code. The initializers are positional, so the columns must stay in the
// member order of ReadVariants.
constexpr ReadVariants kReadVariants[] = {
    {op::kReadNext, op::kReadNextWithLock, op::kReadNextKeptLock, op::kReadNextNoLock},
    {op::kReadKey, op::kReadKeyWithLock, op::kReadKeyKeptLock, op::kReadKeyNoLock},
    {op::kReadPrevious, op::kReadPreviousWithLock, op::kReadPreviousKeptLock,
     op::kReadPreviousNoLock},
};

std::uint16_t Get16(const KSBYTE_T* bytes) noexcept {
    return static_cast<std::uint16_t>(MfGetBinaryValue(bytes, 2));
}

// A four-byte length, cut to 16 bits.
std::uint16_t Get32As16(const KSBYTE_T* bytes) noexcept {
    // Unsigned, so that a length with the top bit set counts as too large and not as negative. The
    // cut is a ceiling, not a mask: 0x12000 reads as 0xFFFF, not as 0x2000.
    auto value = static_cast<std::uint32_t>(MfGetBinaryValue(bytes, 4));
    return value > 0xFFFF ? 0xFFFF : static_cast<std::uint16_t>(value);
}

}  // namespace

std::uint16_t Fcd::OperationCode(const KSBYTE_T* opcode) noexcept {
    std::uint16_t code = Get16(opcode);
    // Cleared before any return, so that the wait bit of one READ does not show in lockmode() for
    // the next operation on the same object.
    extra_lockmode_ = 0;
    if ((fcd_->callerflags & kCallerGnuCobol) == 0) {
        return code;
    }
    auto options = static_cast<std::uint32_t>(MfGetBinaryValue(fcd_->options, 4));
    // CLOSE compares the whole options value, while the READ codes below test single bits.
    if (code == op::kClose && options == kOptionCloseLock) {
        return op::kCloseWithLock;
    }
    for (const ReadVariants& read : kReadVariants) {
        if (code != read.plain) {
            continue;
        }
        // Waiting is independent of which lock is asked for, so it does not end the search. The
        // bit is kept in this object and the caller's lockmode byte stays unchanged: options 0x90
        // on kReadNext give kReadNextWithLock, with kLockWait reported by lockmode().
        if (options & kOptionReadWaitLock) {
            extra_lockmode_ = kLockWait;
        }
        // The order decides when several bits are set: kept lock wins over lock, and lock over no
        // lock, so 0x50 gives the kept-lock code. With none of the three set, the plain code is
        // returned after the loop.
        if (options & kOptionReadKeptLock) {
            return read.kept_lock;
        }
        if (options & kOptionReadLock) {
            return read.with_lock;
        }
        if (options & kOptionReadNoLock) {
            return read.no_lock;
        }
    }
    return code;
}

void Fcd::set_status(FileStatus status) noexcept {
    fcd_->status[0] = status.first;
    fcd_->status[1] = status.second;
}

std::uint16_t Fcd::maxreclength() const noexcept {
    return Get32As16(fcd_->maxreclength);
}
void Fcd::set_maxreclength(std::uint16_t value) noexcept {
    MfSetBinaryValue(value, fcd_->maxreclength, 4);
}
std::uint16_t Fcd::minreclength() const noexcept {
    return Get32As16(fcd_->minreclength);
}
void Fcd::set_minreclength(std::uint16_t value) noexcept {
    MfSetBinaryValue(value, fcd_->minreclength, 4);
}
std::uint16_t Fcd::keyid() const noexcept {
    return Get16(fcd_->keyid);
}
void Fcd::set_keyid(std::uint16_t value) noexcept {
    MfSetBinaryValue(value, fcd_->keyid, 2);
}
std::uint16_t Fcd::keylength() const noexcept {
    return Get16(fcd_->keylength);
}
void Fcd::set_keylength(std::uint16_t value) noexcept {
    MfSetBinaryValue(value, fcd_->keylength, 2);
}
std::uint32_t Fcd::currentreclen() const noexcept {
    return static_cast<std::uint32_t>(MfGetBinaryValue(fcd_->currentreclen, 4));
}
void Fcd::set_currentreclen(std::uint32_t value) noexcept {
    MfSetBinaryValue(static_cast<int>(value), fcd_->currentreclen, 4);
}
std::uint32_t Fcd::relativekey() const noexcept {
    return static_cast<std::uint32_t>(MfGetBinaryValue(fcd_->relativekey + 4, 4));
}
void Fcd::set_relativekey(std::uint32_t value) noexcept {
    // The field is one 8-byte big-endian number. Its high half must be cleared too, or old bytes
    // there would make the whole number differ from `value`, which relativekey() would not show as
    // it reads the low half only.
    MfSetBinaryValue(0, fcd_->relativekey, 4);
    MfSetBinaryValue(static_cast<int>(value), fcd_->relativekey + 4, 4);
}
void Fcd::set_namelength(std::uint16_t value) noexcept {
    MfSetBinaryValue(value, fcd_->namelength, 2);
}
void Fcd::set_header() noexcept {
    MfSetBinaryValue(MF_FCD3_SIZE, fcd_->length, 2);
    fcd_->version = 1;
}
void Fcd::set_reladdroffset(std::uint32_t value) noexcept {
    MfSetBinaryValue(0, fcd_->reladdroffset, 4);
    MfSetBinaryValue(static_cast<int>(value), fcd_->reladdroffset + 4, 4);
}

KSBYTE_T* Fcd::recordaddress() const noexcept {
    return static_cast<KSBYTE_T*>(MfGetDataPointer(&fcd_->recordaddress));
}
KSBYTE_T* Fcd::keydefaddress() const noexcept {
    return static_cast<KSBYTE_T*>(MfGetDataPointer(&fcd_->keydefaddress));
}

// The result is a view of the caller's memory, not a copy, and holds only while that buffer does.
// No terminator is looked for: trailing spaces within namelength stay part of the name.
std::string_view Fcd::filename() const noexcept {
    auto* name = static_cast<const char*>(MfGetDataPointer(&fcd_->filenameaddress));
    if (name == nullptr) {
        return {};
    }
    return {name, Get16(fcd_->namelength)};
}

}  // namespace ks::mf
