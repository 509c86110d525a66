// The file-handler layer: questions about files and file types, and the
// comparison of key values.

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include "lib/conffile/confsections.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/strings/splitpath.h"
#include "lib/dbc/values/value.h"
#include "lib/files/backend.h"
#include "lib/files/fh.h"
#include "lib/files/fh_internal.h"
#include "lib/files/fhmessages.h"
#include "lib/files/backends/isam_backend.h"
#include "lib/files/backends/isam_backend_calls.h"
#include "lib/files/backends/mf_backend.h"
#include "lib/mf/handler/handler.h"
#include "lib/wire/baseservice.h"
#include "lib/wire/dbccomm.h"

using namespace ks::files;

namespace {

// The order in which the back ends are asked whether they know a file.
constexpr std::array<FHFILETYPE, 6> kProbeOrder = {FH_CISAM, FH_DISAM,       FH_MBP1K,
                                                   FH_MBP4K, FH_MICRO_FOCUS, FH_VSAM};

// The server that `location` names; empty for a local location or a server
// without a "Connect" value.
std::string RemoteServer(const std::string& location) {
    std::array<KSTCHAR_T, 80> server{};
    DBCSplitPathS(location.c_str(), DBC_NTS, nullptr, 0, server.data(),
                  static_cast<DBCLEN>(server.size()));
    std::array<KSTCHAR_T, 256> connect{};
    if (server[0] == '\0' || CONFGetLocationConnectS(server.data(), DBC_NTS, connect.data(),
                                                     static_cast<DBCLEN>(connect.size())) != 1) {
        return {};
    }
    return connect[0] != '\0' ? server.data() : std::string();
}

// The file server's service for a file type and the request that asks
// whether it serves that type.
struct HandlerService {
    FHFILETYPE type;
    std::string_view name;
    unsigned char request;
};
constexpr std::array<HandlerService, 5> kHandlerServices = {{
    {FH_MICRO_FOCUS, "MicroFocus", 4},
    {FH_MBP1K, "mbp-1K", 99},
    {FH_MBP4K, "mbp-4K", 99},
    {FH_CISAM, "C-ISAM", 99},
    {FH_DISAM, "D-ISAM", 99},
}};

// Whether the file server answers for the type: 1 or 0, -1 when it cannot
// be reached. The conversation keeps its messages in a queue of its own, so
// the caller's messages stay as they were.
int AskFileServer(const std::string& server, int type) {
    const auto service =
        std::find_if(kHandlerServices.begin(), kHandlerServices.end(),
                     [type](const HandlerService& entry) { return entry.type == type; });
    if (service == kHandlerServices.end()) {
        return 0;
    }
    std::unique_ptr<void, void (*)(DBCHANDLE)> queue(DBCCreateMsgQueueS(nullptr),
                                                     DBCDestroyMsgQueueS);
    if (queue == nullptr) {
        return -1;
    }
    ks::wire::ServiceCall call(queue.get(), server, service->name, service->request);
    if (!call.connected()) {
        return -1;
    }
    call.Flush();
    DBCRETURN code = DBCGetMsgCodeS(queue.get());
    if (code < 0 || code == DBC_NO_DATA) {
        return 0;
    }
    const std::int32_t answer = DBCReceiveLongS(queue.get(), call.connection(), call.table());
    return DBCGetMsgCodeS(queue.get()) == DBC_SUCCESS ? answer : 0;
}

}  // namespace

int FHGetFileHandlerInfoS(DBCHANDLE hMsgQueue, int Type, const KSTCHAR_T* Location,
                          const KSTCHAR_T* Mode) {
    std::string location = ExpandFileName(hMsgQueue, Location, Mode, false);
    const std::string server = RemoteServer(location);
    if (server.empty()) {
        return BackEndOf(Type) != nullptr ? 1 : 0;
    }
    return AskFileServer(server, Type);
}

std::string ks::files::LocalHandlerProblem(DBCHANDLE hMsgQueue, int Type, const KSTCHAR_T* Location,
                                           const KSTCHAR_T* Mode) {
    if (!RemoteServer(ExpandFileName(hMsgQueue, Location, Mode, false)).empty()) {
        return {};
    }
    Initialize(hMsgQueue);
    // Only the built-in back ends load a library; one put in its place
    // answers for itself.
    const BackEnd* backend = BackEndOf(Type);
    if (backend == &kMicroFocusBackEnd) {
        return ks::mf::HandlerProblem();
    }
    const std::pair<const BackEnd*, const isam::CallLayer*> libraries[] = {
        {&kDisamBackEnd, &isam::kDisamCalls},
        {&kMbp1kBackEnd, &isam::kMbp1kCalls},
        {&kMbp4kBackEnd, &isam::kMbp4kCalls},
    };
    for (const auto& [served, calls] : libraries) {
        if (backend == served && calls->problem != nullptr) {
            return calls->problem();
        }
    }
    return {};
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
