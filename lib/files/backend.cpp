// The register of back ends, one slot per file type, and the check that a record fits its file.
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
// The back end of each type, filled from kServed when first used.
struct Slots {
    Slots() {
        for (const Served& served : kServed) {
            of[static_cast<std::size_t>(served.type)].store(served.backend);
        }
    }
    std::array<std::atomic<const BackEnd*>, kTypes> of{};
};

Slots& Register() {
    static Slots slots;
    return slots;
}

// Whether the layer serves each type, by its number: every operation on an
// open file looks its back end up.
constexpr std::array<bool, kTypes> kServedTypes = [] {
    std::array<bool, kTypes> served{};
    for (const Served& entry : kServed) {
        served[static_cast<std::size_t>(entry.type)] = true;
    }
    return served;
}();

bool IsServed(FHFILETYPE type) {
    return type >= 0 && type < kTypes && kServedTypes[static_cast<std::size_t>(type)];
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
    return IsServed(Type) ? Register().of[static_cast<std::size_t>(Type)].load() : nullptr;
}

const BackEnd* InstallBackEnd(FHFILETYPE Type, const BackEnd* backend) {
    return IsServed(Type) ? Register().of[static_cast<std::size_t>(Type)].exchange(backend)
                          : nullptr;
}

}  // namespace ks::files
