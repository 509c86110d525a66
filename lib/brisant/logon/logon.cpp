// Logon: connecting with the completed logon attribute string, with the
// data dictionary of a temporary data source made on first use, asking the
// user again on the caller's window while a protected data source refuses.
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "lib/base/platform/entryguard.h"
#include "lib/brisant/client.h"
#include "lib/brisant/logon/logonattributes.h"
#include "lib/brisant/logon/logondialog.h"
#include "lib/brisant/records/storedpassword.h"
#include "lib/dbc/strings/attr.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

// Turns a logon attribute string into a connection. Prompt reads the string, shows a dialog if one
// is needed and writes the completed string; Connect tries it, by way of ConnectTemporary for a
// temporary data source. The code DBC_NEED_DATA in the caller's queue means that the logon was
// refused, and Logon asks and connects again as long as it is there. Completed strings can hold a
// password, so they are wiped after use. BNLogonPromptS does the prompting alone, without
// connecting.
constexpr DBCLEN kLocationMax = 512;
// Also the buffer size for the two Yes attributes read in Logon.
constexpr DBCLEN kFileTypeMax = 128;

struct QueueDeleter {
    void operator()(void* queue) const { DBCDestroyMsgQueueS(queue); }
};
using ScratchQueue = std::unique_ptr<void, QueueDeleter>;

// A temporary data source gets its data dictionary when it has none yet.
DBCHANDLE ConnectTemporary(DBCHANDLE queue, const KSTCHAR_T* location, const KSTCHAR_T* attributes,
                           DBCLEN length) {
    // The first attempt may fail just because there is no dictionary yet, so its messages are kept
    // away from the caller's queue until it is clear that they matter.
    ScratchQueue scratch(DBCCreateMsgQueueS(queue));
    if (scratch == nullptr) {
        return nullptr;
    }
    DBCHANDLE handle =
        BNConnectS(scratch.get(), nullptr, location, DBC_NTS, nullptr, 0, attributes, length);
    // A request for logon data shows that the dictionary is there and protected, so none must be
    // created. The messages are passed on in both cases.
    if (handle != nullptr || DBCGetMsgCodeS(scratch.get()) == DBC_NEED_DATA) {
        DBCCopyMessagesS(queue, scratch.get());
        if (handle == nullptr) {
            // The refusal has to stand in the caller's queue, because that is where Logon looks
            // for it.
            DBCRegisterMsgCodeS(queue, DBC_NEED_DATA);
        }
        return handle;
    }
    // The failed first attempt is forgotten, so that an error below reports only the creation.
    DBCFreeMsgsS(scratch.get());
    if (BNCreateCatalogS(scratch.get(), location, DBC_NTS, nullptr, 0, attributes, length) < 0) {
        DBCCopyMessagesS(queue, scratch.get());
        return nullptr;
    }
    // The second attempt is the last one and reports straight to the caller.
    return BNConnectS(queue, nullptr, location, DBC_NTS, nullptr, 0, attributes, length);
}

DBCHANDLE Connect(DBCHANDLE queue, DBCHANDLE window, bool temporary, const KSTCHAR_T* location,
                  const std::string& attributes) {
    // Lives until the return, so it covers the whole attempt, including the creation of a
    // dictionary.
    ks::brisant::WaitCursor wait(window);
    const auto size = static_cast<DBCLEN>(attributes.size());
    return temporary ? ConnectTemporary(queue, location, attributes.c_str(), size)
                     : BNConnectS(queue, nullptr, location, DBC_NTS, nullptr, 0, attributes.c_str(),
                                  size);
}

struct Prompted {
    std::optional<std::string> completed;  // none: cancelled or failed
    bool asked_user = false;               // a dialog asked for user id and password
};

// Shows the dialog the attributes ask for (none without a window) and
// completes them.
Prompted Prompt(DBCHANDLE queue, DBCHANDLE window, std::string_view attributes) {
    Prompted prompted;
    ks::brisant::LogonData data;
    if (ks::brisant::ReadLogonData(queue, attributes, data)) {
        const ks::brisant::DialogOutcome outcome =
            ks::brisant::ShowLogonDialog(queue, window, data);
        // Accepting is not enough: a dialog without user id and password leaves this false, and
        // Logon then stops asking.
        prompted.asked_user = outcome == ks::brisant::DialogOutcome::accepted &&
                              ks::brisant::AsksForUser(ks::brisant::LogonDialogTemplate(data));
        // No dialog counts as completed, since the string is then written from the attributes
        // alone. Other outcomes leave completed empty.
        if (outcome == ks::brisant::DialogOutcome::none ||
            outcome == ks::brisant::DialogOutcome::accepted) {
            prompted.completed =
                ks::brisant::WriteLogonAttributes(queue, data, prompted.asked_user);
        }
    }
    // Wiped whether or not a string was written; a completed string carries what the connection
    // needs.
    ks::brisant::ForgetSecret(data.password);
    return prompted;
}

std::string Attribute(DBCHANDLE queue, std::string_view attributes, const char* key,
                      DBCLEN capacity) {
    // Filled with zeros, so the length below is 0 when the call writes nothing.
    std::string value(static_cast<std::size_t>(capacity), '\0');
    DBCGetAttributeValueS(queue, attributes.data(), static_cast<DBCLEN>(attributes.size()), key,
                          DBC_NTS, value.data(), capacity);
    // Cuts the buffer to the text: "Temp" read into 128 characters becomes a string of 4. With the
    // zeros left in, the comparison with "Temp" in Logon would fail.
    value.resize(std::strlen(value.c_str()));
    return value;
}

DBCHANDLE Logon(DBCHANDLE queue, DBCHANDLE window, std::string_view attributes, KSTCHAR_T* output,
                DBCLEN capacity) {
    const std::string location = Attribute(queue, attributes, "Location", kLocationMax);
    const bool prompt_environment =
        DBCStrCmpS(Attribute(queue, attributes, "PromptEnvironment", kFileTypeMax).c_str(), DBC_NTS,
                   "Yes", DBC_NTS) == 0;
    // Compared exactly, so "temp" does not make the data source temporary.
    const bool temporary = Attribute(queue, attributes, "FileType", kFileTypeMax) == "Temp";
    const bool suppress =
        DBCStrCmpS(Attribute(queue, attributes, "SuppressLogonDialog", kFileTypeMax).c_str(),
                   DBC_NTS, "Yes", DBC_NTS) == 0;

    // Unless PromptEnvironment is Yes, the first attempt is made without a dialog, and the window
    // is used only after a refusal.
    Prompted first = Prompt(queue, prompt_environment ? window : nullptr, attributes);
    if (!first.completed) {
        return nullptr;
    }
    DBCHANDLE handle = Connect(queue, window, temporary, location.c_str(), *first.completed);
    // Holds the string of the latest attempt, while the first one is kept unchanged as the start
    // of each new prompt.
    std::string current = *first.completed;
    // Asked again while the data source refuses, each time from the first
    // string; a prompt that asks for nothing would only be refused again.
    while (DBCGetMsgCodeS(queue) == DBC_NEED_DATA && window != nullptr && !suppress) {
        // The old refusal must be gone before the next attempt, otherwise a successful logon would
        // still look refused and the loop would go on.
        DBCResetMsgCodeS(queue, DBC_NEED_DATA);
        BNDisconnectS(queue, handle);
        // Both ways of leaving the loop early must return no handle, and the end of the function
        // must not disconnect this one again.
        handle = nullptr;
        Prompted again = Prompt(queue, window, *first.completed);
        if (!again.completed) {
            break;
        }
        if (!again.asked_user) {
            // Puts back the code reset above, so that the check after the loop treats the logon as
            // refused.
            DBCRegisterMsgCodeS(queue, DBC_NEED_DATA);
            ks::brisant::ForgetSecret(*again.completed);
            break;
        }
        // Wiped before the assignment, which may give up the old buffer with the password still in
        // it.
        ks::brisant::ForgetSecret(current);
        current = std::move(*again.completed);
        handle = Connect(queue, window, temporary, location.c_str(), current);
    }
    // Still refused: there is no window, the dialog is suppressed or the prompt asked for no user.
    // The caller gets DBC_NO_DATA and no handle.
    if (DBCGetMsgCodeS(queue) == DBC_NEED_DATA) {
        DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
        BNDisconnectS(queue, handle);
        handle = nullptr;
    }
    // The output is the string that led to the connection, including what the user typed; without
    // a connection it is not written.
    if (handle != nullptr && output != nullptr && capacity > 0) {
        DBCStrCpyS(queue, output, capacity, current.c_str(), static_cast<DBCLEN>(current.size()));
    }
    // Comes after the copy to the output, which still needs the text.
    ks::brisant::ForgetSecret(current);
    ks::brisant::ForgetSecret(*first.completed);
    return handle;
}

}  // namespace

DBCHANDLE BNLogonS(DBCHANDLE hMsgQueue, DBCHANDLE hWnd, const KSTCHAR_T* Attributes,
                   DBCLEN cAttributes, KSTCHAR_T* Output, DBCLEN cOutputMax, int /*Prompt*/) {
    // An exception, such as a failed allocation in the strings, does not leave this entry point:
    // it is reported to the queue and null is returned.
    return ks::GuardEntry<>(
        nullptr,
        [&]() -> DBCHANDLE {
            const DBCLEN length = DBCLengthS(Attributes, cAttributes);
            // The view is never built on a null pointer, which is replaced by an empty text.
            return Logon(hMsgQueue, hWnd,
                         std::string_view(Attributes != nullptr ? Attributes : "",
                                          static_cast<std::size_t>(length)),
                         Output, cOutputMax);
        },
        ks::dbc::ReportTo(hMsgQueue));
}

DBCRETURN BNLogonPromptS(DBCHANDLE hMsgQueue, DBCHANDLE hWnd, const KSTCHAR_T* Attributes,
                         DBCLEN cAttributes, KSTCHAR_T* Output, DBCLEN cOutputMax) {
    return ks::GuardEntry<>(
        DBC_ERROR,
        [&]() -> DBCRETURN {
            const DBCLEN length = DBCLengthS(Attributes, cAttributes);
            // The window is passed on directly; PromptEnvironment is not asked here as it is in
            // Logon.
            Prompted prompted = Prompt(hMsgQueue, hWnd,
                                       std::string_view(Attributes != nullptr ? Attributes : "",
                                                        static_cast<std::size_t>(length)));
            if (prompted.completed && Output != nullptr) {
                DBCStrCpyS(hMsgQueue, Output, cOutputMax, prompted.completed->c_str(),
                           static_cast<DBCLEN>(prompted.completed->size()));
            }
            // Wiped even when there is no output buffer to copy to.
            if (prompted.completed) {
                ks::brisant::ForgetSecret(*prompted.completed);
            }
            // The code of the queue is the whole result, also when the prompt completed nothing
            // and the output was left alone.
            return DBCGetMsgCodeS(hMsgQueue);
        },
        ks::dbc::ReportTo(hMsgQueue));
}
