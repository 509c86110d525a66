#include "lib/files/backend.h"

#include <array>
#include <atomic>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/backends/isam_backend.h"
#include "lib/files/backends/mf_backend.h"
#include "lib/files/tempindex/tempindex.h"
#include "lib/files/backends/vsam.h"

namespace ks::files {
namespace {

// The file types the layer serves, with the back ends their modules export.
struct Served {
    FHFILETYPE type;
    const BackEnd* backend;
};
constexpr Served kServed[] = {
    {FH_MICRO_FOCUS, &kMicroFocusBackEnd},
    {FH_MBP1K, &kMbp1kBackEnd},
    {FH_MBP4K, &kMbp4kBackEnd},
    {FH_CISAM, &kCisamBackEnd},
    {FH_DISAM, &kDisamBackEnd},
    {FH_VSAM, &kVsamBackEnd},
    {FH_TEMP, &kTempBackEnd},
};

constexpr int kTypes = FH_TEMP + 1;
using Slots = std::array<std::atomic<const BackEnd*>, kTypes>;

Slots& Register() {
    static Slots slots;
    static const bool filled = [] {
        for (const Served& served : kServed) {
            slots[static_cast<std::size_t>(served.type)].store(served.backend);
        }
        return true;
    }();
    static_cast<void>(filled);
    return slots;
}

bool IsServed(FHFILETYPE type) {
    for (const Served& served : kServed) {
        if (served.type == type) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool RecordFits(DBCHANDLE hMsgQueue, std::uint32_t Length, std::uint32_t RecordLength,
                const KSTCHAR_T* FileName) {
    if (Length <= RecordLength) {
        return true;
    }
    DBCRegisterMsgS(hMsgQueue, "22001", -1, DBC_ERROR, "Record longer than the records of file ",
                    FileName != nullptr ? FileName : "");
    return false;
}

const BackEnd* BackEndOf(FHFILETYPE Type) {
    return IsServed(Type) ? Register()[static_cast<std::size_t>(Type)].load() : nullptr;
}

const BackEnd* InstallBackEnd(FHFILETYPE Type, const BackEnd* backend) {
    return IsServed(Type) ? Register()[static_cast<std::size_t>(Type)].exchange(backend) : nullptr;
}

}  // namespace ks::files
