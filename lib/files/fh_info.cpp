// The file-handler layer: questions about files and file types, and the
// comparison of key values.

#include <array>

#include "lib/dbc/dbcstring.h"
#include "lib/dbc/msgqueue.h"
#include "lib/dbc/profile.h"
#include "lib/dbc/splitpath.h"
#include "lib/dbc/value.h"
#include "lib/files/backend.h"
#include "lib/files/fh.h"
#include "lib/files/fh_internal.h"
#include "lib/files/fhmessages.h"

using namespace ks::files;

namespace {

// The order in which the back ends are asked whether they know a file.
constexpr std::array<FHFILETYPE, 6> kProbeOrder = {FH_CISAM, FH_DISAM,       FH_MBP1K,
                                                   FH_MBP4K, FH_MICRO_FOCUS, FH_VSAM};

// The "Connect" string of the server that `location` names, empty for a
// local location.
std::string ServerConnect(const std::string& location) {
    std::array<KSTCHAR_T, 80> server{};
    DBCSplitPathS(location.c_str(), DBC_NTS, nullptr, 0, server.data(),
                  static_cast<DBCLEN>(server.size()));
    std::array<KSTCHAR_T, 256> connect{};
    if (server[0] != '\0') {
        DBCGetProfileStringS(server.data(), "Connect", "", connect.data(),
                             static_cast<DBCLEN>(connect.size()), "kestrum.ini");
    }
    return connect.data();
}

// Whether a file server answers for the type: the Micro Focus and ISAM
// handlers may be served there, the others never are. The question travels
// over the transport, which this build does not hold: such a server counts
// as unreachable.
int AskFileServer(int type) {
    bool asked = type == FH_MICRO_FOCUS || type == FH_MBP1K || type == FH_MBP4K ||
                 type == FH_CISAM || type == FH_DISAM;
    return asked ? -1 : 0;
}

}  // namespace

int FHGetFileHandlerInfoS(DBCHANDLE hMsgQueue, int Type, const KSTCHAR_T* Location,
                          const KSTCHAR_T* Mode) {
    std::string location = ExpandFileName(hMsgQueue, Location, Mode, false);
    if (ServerConnect(location).empty()) {
        return BackEndOf(Type) != nullptr ? 1 : 0;
    }
    return AskFileServer(Type);
}

DBCRETURN FHGetFileInfoS(DBCHANDLE hMsgQueue, int* Type, const KSTCHAR_T* FileName,
                         const KSTCHAR_T* Mode, KSTCHAR_T* Attributes, int* cAttributesMax) {
    Initialize(hMsgQueue);
    std::string name = ExpandFileName(hMsgQueue, FileName, Mode, true);
    for (FHFILETYPE type : kProbeOrder) {
        const BackEnd* backend = BackEndOf(type);
        if (backend == nullptr || backend->get_file_info == nullptr) {
            continue;
        }
        DBCResetMsgCodeS(hMsgQueue, DBC_NO_DATA);
        DBCRETURN result =
            backend->get_file_info(hMsgQueue, name.c_str(), Attributes, cAttributesMax);
        if (result < 0) {
            return DBCGetMsgCodeS(hMsgQueue);
        }
        if (result != DBC_NO_DATA) {
            if (Type != nullptr) {
                *Type = type;
            }
            return DBCGetMsgCodeS(hMsgQueue);
        }
    }
    DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
    return DBCGetMsgCodeS(hMsgQueue);
}

int FHCompareS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, const DBCVALUE* Value1,
               const DBCVALUE* Value2) {
    Initialize(hMsgQueue);
    auto* file = static_cast<PFILEDATA>(hFile);
    if (file == nullptr) {
        RegisterLayerError(hMsgQueue, kInvalidFileHandle);
        return DBCGetMsgCodeS(hMsgQueue);
    }
    if (Value1 != nullptr && Value2 != nullptr && Value1->type == DBC_VALUE_CHAR &&
        Value2->type == DBC_VALUE_CHAR && file->collation == 0) {
        return DBCBinCmpS(reinterpret_cast<const KSBYTE_T*>(Value1->data.string.data),
                          Value1->data.string.length,
                          reinterpret_cast<const KSBYTE_T*>(Value2->data.string.data),
                          Value2->data.string.length);
    }
    return DBCCompareS(hMsgQueue, Value1, Value2);
}
