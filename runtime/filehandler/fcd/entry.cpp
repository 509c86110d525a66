#include "runtime/filehandler/fcd/entry.h"

#include <cstdint>
#include <string_view>

#include "lib/mf/fcd.h"
#include "runtime/filehandler/fcd/dispatch.h"
#include "runtime/filehandler/fcd/runtimefiles.h"
#include "runtime/filehandler/messages/resources.h"
#include "runtime/filehandler/settings/filespec.h"
#include "runtime/filehandler/settings/settings.h"

namespace {

constexpr unsigned long kProcessAttach = 1;

}  // namespace

int SQLRECIO32(KSBYTE_T* OpCode, MFFCD3* Fcd) {
    if (OpCode == nullptr || Fcd == nullptr) {
        return 0;
    }
    try {
        ks::mf::Fcd fcd(Fcd);
        std::uint16_t code = fcd.OperationCode(OpCode);
        if (!ks::fh::PassedToRunTime(code, OpCode, Fcd)) {
            ks::fh::Dispatch(code, fcd);
        }
    } catch (...) {
        ks::mf::Fcd(Fcd).set_status(ks::mf::FileStatus::Of("30"));
    }
    return 0;
}

int SQLRECIO(KSBYTE_T* OpCode, MFFCD3* Fcd) {
    return SQLRECIO32(OpCode, Fcd);
}

void SQLRECIO32EXIT() {
    try {
        ks::fh::FreeProcess();
    } catch (...) {
    }
}

int KSTLMMFISDBO(const char* FileName, const KSBYTE_T* NameLength) {
    if (FileName == nullptr || NameLength == nullptr) {
        return 0;
    }
    try {
        std::string_view name(FileName, static_cast<size_t>(MfGetBinaryValue(NameLength, 2)));
        return ks::fh::ResolveFileName(name, ks::fh::ReadSettings()) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int LibMain(void* Instance, unsigned long Reason, void* /*Reserved*/) {
    if (Reason == kProcessAttach) {
        ks::fh::RememberModule(Instance);
    }
    return 1;
}
