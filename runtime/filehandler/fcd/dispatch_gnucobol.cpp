// The statuses GnuCOBOL programs test for, given as GnuCOBOL's own file handler gives them.
#include "runtime/filehandler/fcd/dispatch_gnucobol.h"

#include <array>
#include <memory>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/mf/opcodes.h"
#include "runtime/filehandler/layout/keydefs.h"

namespace ks::fh {

namespace op = mf::op;

// Works out, from an FCD's flags, open mode and key definitions, the answers that differ for
// GnuCOBOL programs. StatusWhenNotOpened and KeyOrderKey return an empty optional when their rule
// does not apply, which leaves the choice to the caller. The FCD is only read and nothing is kept
// here between calls; the previous key belongs in the open-file record.
bool IsOptional(const mf::Fcd& fcd) {
    return (fcd.otherflags() & mf::kOtherOptional) != 0;
}

std::optional<mf::FileStatus> StatusWhenNotOpened(std::uint16_t code, const mf::Fcd& fcd) {
    // A null handle beside an open mode other than closed is the mark of a failed OPEN; a REWRITE
    // then gets "49", a READ "47".
    if (!fcd.from_gnucobol() || fcd.openmode() == mf::kOpenModeClosed || fcd.handle() != nullptr) {
        return std::nullopt;
    }
    switch (code) {
        case op::kClose:
        case op::kCloseWithLock:
        case op::kCloseNoRewind:
            return mf::FileStatus::Of("42");
        case op::kWrite:
            return mf::FileStatus::Of("48");
        case op::kRewrite:
        case op::kDelete:
            return mf::FileStatus::Of("49");
        case op::kUnlock:
            return std::nullopt;
        default:
            return mf::FileStatus::Of("47");  // reads and starts
    }
}

bool QueueHoldsState(DBCHANDLE queue, std::string_view state) {
    // Each query moves on to another message until none is left, so the loop runs on a copy, which
    // the deleter destroys on every return path.
    std::unique_ptr<void, void (*)(DBCHANDLE)> copy(DBCCreateMsgQueueS(nullptr),
                                                    DBCDestroyMsgQueueS);
    if (copy == nullptr) {
        return false;
    }
    DBCCopyMessagesS(copy.get(), queue);
    bool holds = false;
    // Room for five characters and the terminating null that the comparison needs.
    std::array<KSTCHAR_T, 6> found{};
    while (DBCQueryMsgS(copy.get(), nullptr, found.data(), nullptr, nullptr, 0, nullptr) ==
           DBC_SUCCESS) {
        holds = holds || state == found.data();
    }
    return holds;
}

std::optional<std::vector<KSBYTE_T>> KeyOrderKey(const mf::Fcd& fcd) {
    if (!fcd.from_gnucobol() || fcd.organization() != mf::kOrganizationIndexed ||
        !fcd.sequential_access() ||
        (fcd.openmode() != mf::kOpenModeOutput && fcd.openmode() != mf::kOpenModeExtend)) {
        return std::nullopt;
    }
    auto keys = ReadKeyDefinitions(fcd.keydefaddress());
    const KSBYTE_T* record = fcd.recordaddress();
    if (!keys || keys->empty() || record == nullptr) {
        return std::nullopt;
    }
    std::vector<KSBYTE_T> key;
    for (const ByteRange& part : keys->front().components) {
        // A component must end within the longest record: offset 10 with length 5 ends at 15, so a
        // maximum of 14 yields no key at all.
        if (part.offset + part.length > fcd.maxreclength()) {
            return std::nullopt;
        }
        // Components are joined in definition order; lengths 3 and 2 make a 5-byte key.
        key.insert(key.end(), record + part.offset, record + part.offset + part.length);
    }
    return key;
}

}  // namespace ks::fh
