// Logon: connecting from the driver's logon attribute string, with the
// data dictionary of a temporary data source made on first use.
//
// Logon dialogs and the rewriting of the attribute string that goes with
// them (user id, stored password form) are not built yet: the attribute
// string reaches the location as it was given.
#include <memory>

#include "lib/base/entryguard.h"
#include "lib/brisant/client.h"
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
    if (handle != nullptr) {
        DBCCopyMessagesS(queue, scratch.get());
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
            DBCHANDLE handle = std::string_view(file_type) == "Temp"
                                   ? ConnectTemporary(hMsgQueue, location, Attributes, length)
                                   : BNConnectS(hMsgQueue, nullptr, location, DBC_NTS, nullptr, 0,
                                                Attributes, length);
            // A refused logon without a dialog to ask again ends as cancelled.
            if (DBCGetMsgCodeS(hMsgQueue) == DBC_NEED_DATA) {
                DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
                BNDisconnectS(hMsgQueue, handle);
                return nullptr;
            }
            if (handle != nullptr && Output != nullptr && cOutputMax > 0) {
                DBCStrCpyS(hMsgQueue, Output, cOutputMax, Attributes, length);
            }
            return handle;
        },
        ks::dbc::ReportTo(hMsgQueue));
}

DBCRETURN BNLogonPromptS(DBCHANDLE hMsgQueue, DBCHANDLE /*hWnd*/, const KSTCHAR_T* /*Attributes*/,
                         DBCLEN /*cAttributes*/, KSTCHAR_T* /*Output*/, DBCLEN /*cOutputMax*/) {
    DBCRegisterMsgS(hMsgQueue, "HY000", 0, DBC_ERROR,
                    "Logon prompts are not available in this build");
    return DBCGetMsgCodeS(hMsgQueue);
}
