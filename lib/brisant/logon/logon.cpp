// Logon: connecting with the completed logon attribute string, with the
// data dictionary of a temporary data source made on first use.
//
// This build shows no logon dialog: a window is not used, and a logon that
// a protected data source refuses ends as cancelled.
#include <memory>
#include <optional>
#include <string>

#include "lib/base/entryguard.h"
#include "lib/brisant/client.h"
#include "lib/brisant/logon/logonattributes.h"
#include "lib/brisant/records/storedpassword.h"
#include "lib/dbc/attr.h"
#include "lib/dbc/dbcstring.h"
#include "lib/dbc/entryreport.h"
#include "lib/dbc/msgqueue.h"

namespace {

constexpr DBCLEN kLocationMax = 512;
constexpr DBCLEN kFileTypeMax = 128;

struct QueueDeleter {
    void operator()(void* queue) const { DBCDestroyMsgQueueS(queue); }
};
using ScratchQueue = std::unique_ptr<void, QueueDeleter>;

// A temporary data source gets its data dictionary when it has none yet.
DBCHANDLE ConnectTemporary(DBCHANDLE queue, const KSTCHAR_T* location, const KSTCHAR_T* attributes,
                           DBCLEN length) {
    ScratchQueue scratch(DBCCreateMsgQueueS(queue));
    if (scratch == nullptr) {
        return nullptr;
    }
    DBCHANDLE handle =
        BNConnectS(scratch.get(), nullptr, location, DBC_NTS, nullptr, 0, attributes, length);
    if (handle != nullptr || DBCGetMsgCodeS(scratch.get()) == DBC_NEED_DATA) {
        DBCCopyMessagesS(queue, scratch.get());
        if (handle == nullptr) {
            DBCRegisterMsgCodeS(queue, DBC_NEED_DATA);
        }
        return handle;
    }
    DBCFreeMsgsS(scratch.get());
    if (BNCreateCatalogS(scratch.get(), location, DBC_NTS, nullptr, 0, attributes, length) < 0) {
        DBCCopyMessagesS(queue, scratch.get());
        return nullptr;
    }
    return BNConnectS(queue, nullptr, location, DBC_NTS, nullptr, 0, attributes, length);
}

}  // namespace

DBCHANDLE BNLogonS(DBCHANDLE hMsgQueue, DBCHANDLE /*hWnd*/, const KSTCHAR_T* Attributes,
                   DBCLEN cAttributes, KSTCHAR_T* Output, DBCLEN cOutputMax, int /*Prompt*/) {
    return ks::GuardEntry<>(
        nullptr,
        [&]() -> DBCHANDLE {
            const DBCLEN length = DBCLengthS(Attributes, cAttributes);
            KSTCHAR_T location[kLocationMax] = {};
            KSTCHAR_T file_type[kFileTypeMax] = {};
            DBCGetAttributeValueS(hMsgQueue, Attributes, length, "Location", DBC_NTS, location,
                                  kLocationMax);
            DBCGetAttributeValueS(hMsgQueue, Attributes, length, "FileType", DBC_NTS, file_type,
                                  kFileTypeMax);
            std::optional<std::string> completed = ks::brisant::CompleteLogonAttributes(
                hMsgQueue, std::string_view(Attributes != nullptr ? Attributes : "",
                                            static_cast<std::size_t>(length)));
            if (!completed) {
                return nullptr;
            }
            const auto size = static_cast<DBCLEN>(completed->size());
            DBCHANDLE handle = std::string_view(file_type) == "Temp"
                                   ? ConnectTemporary(hMsgQueue, location, completed->c_str(), size)
                                   : BNConnectS(hMsgQueue, nullptr, location, DBC_NTS, nullptr, 0,
                                                completed->c_str(), size);
            // A refused logon without a dialog to ask again ends as cancelled.
            if (DBCGetMsgCodeS(hMsgQueue) == DBC_NEED_DATA) {
                DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
                BNDisconnectS(hMsgQueue, handle);
                ks::brisant::ForgetSecret(*completed);
                return nullptr;
            }
            if (handle != nullptr && Output != nullptr && cOutputMax > 0) {
                DBCStrCpyS(hMsgQueue, Output, cOutputMax, completed->c_str(), size);
            }
            ks::brisant::ForgetSecret(*completed);
            return handle;
        },
        ks::dbc::ReportTo(hMsgQueue));
}

DBCRETURN BNLogonPromptS(DBCHANDLE hMsgQueue, DBCHANDLE /*hWnd*/, const KSTCHAR_T* Attributes,
                         DBCLEN cAttributes, KSTCHAR_T* Output, DBCLEN cOutputMax) {
    return ks::GuardEntry<>(
        DBC_ERROR,
        [&]() -> DBCRETURN {
            const DBCLEN length = DBCLengthS(Attributes, cAttributes);
            std::optional<std::string> completed = ks::brisant::CompleteLogonAttributes(
                hMsgQueue, std::string_view(Attributes != nullptr ? Attributes : "",
                                            static_cast<std::size_t>(length)));
            if (completed && Output != nullptr) {
                DBCStrCpyS(hMsgQueue, Output, cOutputMax, completed->c_str(),
                           static_cast<DBCLEN>(completed->size()));
            }
            if (completed) {
                ks::brisant::ForgetSecret(*completed);
            }
            return DBCGetMsgCodeS(hMsgQueue);
        },
        ks::dbc::ReportTo(hMsgQueue));
}
