// The uiparts32 entries the connection page uses, found or loaded: messages and directory choice.
#include "generator/library/connect/toolkit_win32.h"

#include <array>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/gui/window/messagebox.h"
#include "toolkit/uiparts.h"

namespace ks::library {

namespace {

constexpr char kToolkit[] = "uiparts32.dll";

// The toolkit's entry of that decorated name, or null. The module stays
// loaded for the process: windows of the toolkit may outlive a call.
template <typename Entry>
Entry* ToolkitEntry(const char* decorated) {
    HMODULE module = GetModuleHandleA(kToolkit);
    if (module == nullptr) {
        module = LoadLibraryA(kToolkit);
    }
    return module == nullptr
               ? nullptr
               : reinterpret_cast<Entry*>(reinterpret_cast<void*>(GetProcAddress(module, decorated)));
}

}  // namespace

void ShowMessages(HWND owner, DBCHANDLE queue) {
    if (auto* show =
            ToolkitEntry<decltype(KSCDisplayMsgQueueS)>(KSC_DECORATED_KSCDisplayMsgQueueS)) {
        show(owner, queue);
        return;
    }
    std::array<char, 256> title{};
    GetWindowTextA(GetAncestor(owner, GA_ROOT), title.data(), static_cast<int>(title.size()));
    ks::gui::DisplayMsgQueue(owner, queue, title.data());
}

std::string PickDirectory(HWND owner, DBCHANDLE queue) {
    auto* select = ToolkitEntry<decltype(KSCSelectDirectoryS)>(KSC_DECORATED_KSCSelectDirectoryS);
    if (select == nullptr) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR,
                        "The directory dialog is missing: uiparts32.dll could not be loaded.");
        return {};
    }
    std::array<char, 512> path{};
    KSCSELECTDIRECTORY request{nullptr, nullptr, path.data(), static_cast<std::int32_t>(path.size())};
    return select(owner, &request) != 0 ? std::string(path.data()) : std::string();
}

}  // namespace ks::library
