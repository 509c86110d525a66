// The exported entries of sqlrecio32: the file handler, its exit and the open-file functions.
#include "runtime/filehandler/fcd/entry.h"

#include <cstdint>
#include <string_view>

#include "lib/base/platform/entryguard.h"
#include "lib/base/platform/process/process.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/mf/fcd.h"
#include "runtime/filehandler/fcd/dispatch.h"
#include "runtime/filehandler/fcd/processenv.h"
#include "runtime/filehandler/fcd/runtimefiles.h"
#include "runtime/filehandler/messages/resources.h"
#include "runtime/filehandler/read/readengine.h"
#include "runtime/filehandler/settings/filespec.h"
#include "runtime/filehandler/settings/settings.h"
#include "runtime/filehandler/tables/tableopen.h"

namespace {

// Turns each exported call into a call on the handler's inner functions, inside a guard that stops
// exceptions at the C boundary. File operations arrive with an FCD and report through its status,
// while the FH functions work on an environment and table handles and report through the caller's
// message queue. An environment from FHGetEnvS is what FHOpenFileS needs, and the table it returns
// is what the read, create and close calls take.
constexpr unsigned long kProcessAttach = 1;

// What the guard of SQLRECIO32 caught ends the operation with status "30".
class ReportToFcd {
  public:
    explicit ReportToFcd(MFFCD3* fcd) : fcd_(fcd) {}
    // Memory failures and all other exceptions end in the same status, so the flag is ignored. It
    // must not throw, as it runs while an exception is already being handled.
    void operator()(bool /*no_memory*/) const noexcept {
        ks::mf::Fcd(fcd_).set_status(ks::mf::FileStatus::Of("30"));
    }

  private:
    MFFCD3* fcd_;
};

}  // namespace

int SQLRECIO32(KSBYTE_T* OpCode, MFFCD3* Fcd) {
    // Checked ahead of the guard because ReportToFcd writes through Fcd; with a null FCD there is
    // nowhere to put a status.
    if (OpCode == nullptr || Fcd == nullptr) {
        return 0;
    }
    ks::GuardVoidEntry(
        [&] {
            ks::mf::Fcd fcd(Fcd);
            std::uint16_t code = fcd.OperationCode(OpCode);
            // An operation that PassedToRunTime reports as passed on must not be dispatched as
            // well, or it would be carried out twice.
            if (!ks::fh::PassedToRunTime(code, OpCode, Fcd)) {
                ks::fh::Dispatch(code, fcd);
            }
        },
        ReportToFcd(Fcd));
    return 0;
}

int SQLRECIO(KSBYTE_T* OpCode, MFFCD3* Fcd) {
    return SQLRECIO32(OpCode, Fcd);
}

void SQLRECIO32EXIT() {
    // Goes through FreeProcess, so the open-file records are freed before the environment they
    // point to.
    ks::GuardVoidEntry([] { ks::fh::FreeProcess(); });
}

int KSTLMMFISDBO(const char* FileName, const KSBYTE_T* NameLength) {
    return ks::GuardEntry(0, [&] {
        if (FileName == nullptr || NameLength == nullptr) {
            return 0;
        }
        // The length bounds the name, so no terminating null is needed: bytes 00 0C give 12
        // characters.
        std::string_view name(FileName, static_cast<size_t>(MfGetBinaryValue(NameLength, 2)));
        return ks::fh::ResolveFileName(name, ks::fh::ReadSettings()) ? 1 : 0;
    });
}

int LibMain(void* Instance, unsigned long Reason, void* /*Reserved*/) {
    // The fallback is 1 as well, because Windows refuses to load a module whose entry returns 0 at
    // process attach. Other reasons change nothing.
    return ks::GuardEntry(1, [&] {
        if (Reason == kProcessAttach) {
            ks::fh::RememberModule(Instance);
        }
        return 1;
    });
}

ks::fh::FHENV* FHGetEnvS(DBCHANDLE hMsgQueue, int HandlerKind) {
    return ks::GuardEntry(
        nullptr,
        [&] { return ks::fh::GetEnvironment(ks::os::ProcessId(), hMsgQueue, HandlerKind); },
        ks::dbc::ReportTo(hMsgQueue));
}

void FHFreeEnvS() {
    // Calls FreeEnvironment directly instead of FreeProcess, which frees the open-file records
    // first.
    ks::GuardVoidEntry([] { ks::fh::FreeEnvironment(ks::os::ProcessId()); });
}

ks::fh::FHFILE* FHOpenFileS(DBCHANDLE hMsgQueue, ks::fh::FHENV* pEnv, const char* FileName,
                            int cFileName, void* /*Reserved*/) {
    return ks::GuardEntry(
        nullptr, [&] { return ks::fh::OpenTableFile(hMsgQueue, pEnv, FileName, cFileName); },
        ks::dbc::ReportTo(hMsgQueue));
}

void FHCloseFileS(DBCHANDLE hMsgQueue, ks::fh::FHFILE* pFile) {
    ks::GuardVoidEntry([&] { ks::fh::CloseTableFile(hMsgQueue, pFile); },
                       ks::dbc::ReportTo(hMsgQueue));
}

int FHCreateFileS(DBCHANDLE hMsgQueue, ks::fh::FHFILE* pFile) {
    return ks::GuardEntry(
        0, [&] { return ks::fh::CreateTableFile(hMsgQueue, pFile); }, ks::dbc::ReportTo(hMsgQueue));
}

int FHReadS(DBCHANDLE hMsgQueue, ks::fh::FHFILE* pFile, int Key, int Type, KSBYTE_T* Record) {
    return ks::GuardEntry(
        static_cast<int>(ks::fh::kResultFailed),
        [&] {
            // ReadTable takes the table by reference, so a null pointer has to be turned away
            // before it is dereferenced.
            if (pFile == nullptr || Record == nullptr) {
                return static_cast<int>(ks::fh::kResultFailed);
            }
            return static_cast<int>(ks::fh::ReadTable(hMsgQueue, *pFile, Key,
                                                      static_cast<ks::fh::ReadType>(Type), Record));
        },
        ks::dbc::ReportTo(hMsgQueue));
}
