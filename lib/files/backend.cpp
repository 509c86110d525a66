#include "lib/files/backend.h"

#include <array>

#include "lib/files/isam_backend.h"
#include "lib/files/mf_backend.h"
#include "lib/files/tempindex.h"
#include "lib/files/vsam.h"

namespace ks::files {
namespace {

constexpr BackEnd kVsam = {VSAMInitializeS,
                           VSAMTerminateS,
                           VSAMGetRecordCountS,
                           VSAMOpenFileS,
                           VSAMCloseFileS,
                           VSAMCreateFileS,
                           VSAMDeleteFileS,
                           nullptr,
                           VSAMReadNextS,
                           VSAMStartS,
                           VSAMReadRandomS,
                           VSAMWriteS,
                           VSAMRewriteCurrentS,
                           VSAMDeleteCurrentS,
                           VSAMReleaseS,
                           VSAMGetFileInfoS,
                           nullptr,
                           nullptr};

// Temporary files have no initialisation, no record count and no probe; their
// delete takes the name alone.
constexpr BackEnd kTemp = {nullptr,
                           nullptr,
                           nullptr,
                           TEMPOpenFileS,
                           TEMPCloseFileS,
                           TEMPCreateFileS,
                           [](DBCHANDLE queue, const KSTCHAR_T* name, const KSTCHAR_T*) {
                               return TEMPDeleteFileS(queue, name);
                           },
                           TEMPReadFirstS,
                           TEMPReadNextS,
                           TEMPStartS,
                           TEMPReadRandomS,
                           TEMPWriteS,
                           TEMPRewriteCurrentS,
                           TEMPDeleteCurrentS,
                           TEMPReleaseS,
                           nullptr,
                           nullptr,
                           nullptr};

constexpr int kTypes = FH_TEMP + 1;

std::array<const BackEnd*, kTypes>& Register() {
    static std::array<const BackEnd*, kTypes> backends = {nullptr,
                                                          MicroFocusBackEnd(),
                                                          nullptr,
                                                          nullptr,
                                                          IsamBackEnd(FH_MBP1K),
                                                          IsamBackEnd(FH_MBP4K),
                                                          nullptr,
                                                          IsamBackEnd(FH_CISAM),
                                                          IsamBackEnd(FH_DISAM),
                                                          &kVsam,
                                                          nullptr,
                                                          &kTemp};
    return backends;
}

bool Served(FHFILETYPE type) {
    return type == FH_MICRO_FOCUS || type == FH_MBP1K || type == FH_MBP4K || type == FH_CISAM ||
           type == FH_DISAM || type == FH_VSAM || type == FH_TEMP;
}

}  // namespace

const BackEnd* BackEndOf(FHFILETYPE Type) {
    return Served(Type) ? Register()[static_cast<std::size_t>(Type)] : nullptr;
}

const BackEnd* InstallBackEnd(FHFILETYPE Type, const BackEnd* backend) {
    if (!Served(Type)) {
        return nullptr;
    }
    const BackEnd*& slot = Register()[static_cast<std::size_t>(Type)];
    const BackEnd* previous = slot;
    slot = backend;
    return previous;
}

}  // namespace ks::files
