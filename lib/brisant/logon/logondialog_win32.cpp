// The logon dialogs on Windows, from the templates of the resource library.
#include <windows.h>

#include <array>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "lib/brisant/logon/logondialog.h"
#include "lib/brisant/logon/logonwindows.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/wire/dbcenv.h"

namespace {

// Runs the logon dialog and carries one LogonData through it. ShowLogonDialog picks the template
// and passes the address of the data; LogonDialog keeps it in the dialog's DWLP_USER slot, fills
// the controls from it and writes them back only on OK, so a cancelled dialog leaves the data as
// it was. One procedure serves templates with different controls, so the code checks which ones
// exist. In the environment list, item data 0 marks the entry for no environment and 1 a real
// name.
constexpr int kUserIdField = 5010;
constexpr int kPasswordField = 5011;
constexpr int kEnvironmentList = 3007;
constexpr int kHelpButton = 4000;
constexpr int kFieldMost = 255;
constexpr DBCLEN kEnvironmentBuffer = 8192;
constexpr const char* kNoEnvironment = "<no environment>";

// Guards both the name and the handle below, which have to change together.
std::mutex library_mutex;
std::string library_name = "brisres.dll";
HMODULE library = nullptr;

// The length may be DBC_NTS for a terminated text, as Initialise passes it; a null text gives an
// empty view whatever the length.
std::string_view Given(const KSTCHAR_T* text, DBCLEN length) {
    if (text == nullptr) {
        return {};
    }
    return {text, static_cast<std::size_t>(DBCLengthS(text, length))};
}

std::string ControlText(HWND dialog, int id) {
    // Room for 255 characters and the terminator; the array starts zeroed, so a control that gives
    // no text reads as an empty string.
    std::array<char, kFieldMost + 1> text{};
    GetDlgItemTextA(dialog, id, text.data(), static_cast<int>(text.size()));
    return text.data();
}

// Centres the dialog over its owner, or over the screen without one.
void Centre(HWND dialog) {
    RECT own{};
    RECT area{};
    GetWindowRect(dialog, &own);
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (owner == nullptr || !GetWindowRect(owner, &area)) {
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    }
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    // Half of the spare room goes on each side: an owner from 100 to 900 and a dialog 300 wide
    // give 100 + (800 - 300) / 2 = 350. The zero size is ignored because of SWP_NOSIZE.
    SetWindowPos(dialog, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CloseHelp(HWND dialog, const ks::brisant::LogonData& data) {
    if (!data.help_file.empty()) {
        WinHelpA(dialog, data.help_file.c_str(), HELP_QUIT, 0);
    }
}

void Initialise(HWND dialog, ks::brisant::LogonData& data) {
    Centre(dialog);
    // From here on LogonDialog finds the data in this slot, so the object must outlive the dialog;
    // the modal call in ShowLogonDialog ensures that.
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&data));
    // The limit holds for what the user types; it does not shorten the text set below.
    SendDlgItemMessageA(dialog, kUserIdField, EM_LIMITTEXT, data.user_id_length, 0);
    SendDlgItemMessageA(dialog, kPasswordField, EM_LIMITTEXT, data.password_length, 0);
    if (!data.user_id.empty()) {
        SetDlgItemTextA(dialog, kUserIdField, data.user_id.c_str());
    }
    if (!data.password.empty()) {
        SetDlgItemTextA(dialog, kPasswordField, data.password.c_str());
    }
    if (HWND list = GetDlgItem(dialog, kEnvironmentList)) {
        // The list must be filled before the selection, because filling empties it and
        // BNSetEnvironmentS searches what is there.
        BNFillEnvironmentListS(list, data.location.c_str(), DBC_NTS);
        BNSetEnvironmentS(list, data.environment.c_str(), DBC_NTS);
    }
}

void Accept(HWND dialog, ks::brisant::LogonData& data) {
    // The environment-only template may lack these fields. Reading them anyway would replace the
    // values from the attributes with empty text.
    if (GetDlgItem(dialog, kUserIdField) != nullptr) {
        data.user_id = ControlText(dialog, kUserIdField);
    }
    if (GetDlgItem(dialog, kPasswordField) != nullptr) {
        data.password = ControlText(dialog, kPasswordField);
    }
    if (HWND list = GetDlgItem(dialog, kEnvironmentList)) {
        // Cleared first, so that no selection, or the entry with item data 0, leaves the
        // environment empty.
        data.environment.clear();
        const LRESULT item = SendMessageA(list, CB_GETCURSEL, 0, 0);
        // CB_GETLBTEXT takes no buffer size, so the length is compared with the array beforehand.
        if (item != CB_ERR && SendMessageA(list, CB_GETITEMDATA, item, 0) != 0 &&
            SendMessageA(list, CB_GETLBTEXTLEN, item, 0) <= kFieldMost) {
            std::array<char, kFieldMost + 1> text{};
            SendMessageA(list, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text.data()));
            data.environment = text.data();
        }
    }
}

}  // namespace

void BNSetResourceLibraryS(const KSTCHAR_T* LibraryName) {
    std::lock_guard lock(library_mutex);
    // Dropping the handle makes the next BNGetResourceHandle load the library under the new name.
    if (library != nullptr) {
        FreeLibrary(library);
        library = nullptr;
    }
    library_name = LibraryName != nullptr ? LibraryName : "brisres.dll";
}

HMODULE BNGetResourceHandle() {
    std::lock_guard lock(library_mutex);
    if (library == nullptr) {
        library = LoadLibraryA(library_name.c_str());
    }
    return library;
}

HMODULE BNGetModuleHandle() {
    // The initialiser of a local static runs once even when several threads arrive together.
    // GetModuleHandleA adds no reference, so there is nothing to free.
    static const HMODULE host = [] {
        std::array<char, 1024> name{};
        GetModuleFileNameA(nullptr, name.data(), static_cast<DWORD>(name.size()));
        return GetModuleHandleA(name.data());
    }();
    return host;
}

INT_PTR CALLBACK LogonDialog(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_INITDIALOG) {
        Initialise(hDlg, *reinterpret_cast<ks::brisant::LogonData*>(lParam));
        return TRUE;
    }
    auto* data = reinterpret_cast<ks::brisant::LogonData*>(GetWindowLongPtrA(hDlg, DWLP_USER));
    // Windows sends some messages before WM_INITDIALOG, when the slot is still zero; these are
    // left to the default handling.
    if (uMsg != WM_COMMAND || data == nullptr) {
        return FALSE;
    }
    switch (LOWORD(wParam)) {
        case IDOK:
            // The controls are read before EndDialog. Its result, 1 here and 0 for cancel, is what
            // ShowLogonDialog tells the outcomes apart by; -1 is left for a dialog that could not
            // be shown.
            Accept(hDlg, *data);
            CloseHelp(hDlg, *data);
            EndDialog(hDlg, 1);
            return TRUE;
        case IDCANCEL:
            CloseHelp(hDlg, *data);
            EndDialog(hDlg, 0);
            return TRUE;
        case kHelpButton:
            if (!data->help_file.empty()) {
                WinHelpA(hDlg, data->help_file.c_str(), HELP_CONTEXT, data->help_id);
            }
            return TRUE;
        default:
            return FALSE;
    }
}

void BNFillEnvironmentListS(HWND hComboBox, const KSTCHAR_T* Location, DBCLEN cLocation) {
    SendMessageA(hComboBox, CB_RESETCONTENT, 0, 0);
    const LRESULT none =
        SendMessageA(hComboBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kNoEnvironment));
    // The mark, not the position, identifies this entry: a sorted combo box may place it anywhere,
    // and item data moves along with its item.
    SendMessageA(hComboBox, CB_SETITEMDATA, none, 0);
    // The lookup gets a queue of its own, so its messages do not reach the logon's queue. If it
    // fails, the list simply keeps the one entry added above.
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    if (queue == nullptr) {
        return;
    }
    std::string names(kEnvironmentBuffer, '\0');
    const std::string location(Given(Location, cLocation));
    const DBCRETURN code = DBCGetEnvironmentStringS(queue, location.c_str(), DBC_NTS, "", DBC_NTS,
                                                    "", DBC_NTS, names.data(), kEnvironmentBuffer);
    DBCDestroyMsgQueueS(queue);
    if (code < 0 || code == DBC_NO_DATA) {
        return;
    }
    // The names lie one after another, each with its terminator, and an empty name ends them: for
    // "DEV" and "PROD" the pointer moves on by 4, then by 5, and stops.
    for (const char* name = names.c_str(); *name != '\0'; name += std::strlen(name) + 1) {
        const LRESULT item =
            SendMessageA(hComboBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        SendMessageA(hComboBox, CB_SETITEMDATA, item, 1);
    }
}

void BNSetEnvironmentS(HWND hComboBox, const KSTCHAR_T* Environment, DBCLEN cEnvironment) {
    const std::string_view given = Given(Environment, cEnvironment);
    if (given.empty()) {
        const LRESULT count = SendMessageA(hComboBox, CB_GETCOUNT, 0, 0);
        for (LRESULT item = 0; item < count; ++item) {
            const LRESULT data = SendMessageA(hComboBox, CB_GETITEMDATA, item, 0);
            if (data == CB_ERR) {
                break;
            }
            if (data == 0) {
                SendMessageA(hComboBox, CB_SETCURSEL, item, 0);
                return;
            }
        }
        return;
    }
    // Cut to 255 characters, the longest entry that Accept reads back.
    const std::string name(given.substr(0, kFieldMost));
    // Starting from -1 searches the whole list for an entry equal to the full name, ignoring case;
    // Accept then returns the spelling of the list.
    LRESULT item = SendMessageA(hComboBox, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                reinterpret_cast<LPARAM>(name.c_str()));
    if (item == CB_ERR) {
        item = SendMessageA(hComboBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        // Marked as a real name, so that Accept returns an environment from the attributes even if
        // the location does not list it.
        SendMessageA(hComboBox, CB_SETITEMDATA, item, 1);
    }
    SendMessageA(hComboBox, CB_SETCURSEL, item, 0);
}

namespace ks::brisant {

DialogOutcome ShowLogonDialog(DBCHANDLE queue, DBCHANDLE window, LogonData& data) {
    const char* dialog_template = LogonDialogTemplate(data);
    if (window == nullptr || dialog_template == nullptr) {
        return DialogOutcome::none;
    }
    HMODULE resources = BNGetResourceHandle();
    const INT_PTR result =
        resources == nullptr
            ? -1
            : DialogBoxParamA(resources, dialog_template, static_cast<HWND>(window), LogonDialog,
                              reinterpret_cast<LPARAM>(&data));
    // Covers both a resource library that did not load and a dialog that could not be created.
    // GetLastError has to be read before another Windows call replaces the code.
    if (result == -1) {
        std::array<char, 1024> text{};
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       GetLastError(), 0, text.data(), static_cast<DWORD>(text.size() - 1),
                       nullptr);
        std::string reason = text.data();
        // System messages end in a line break, which is removed before the text goes into the
        // queue.
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) {
            reason.pop_back();
        }
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "Windows Error: ", reason.c_str());
        return DialogOutcome::failed;
    }
    if (result == 0) {
        DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
        return DialogOutcome::cancelled;
    }
    return DialogOutcome::accepted;
}

WaitCursor::WaitCursor(DBCHANDLE window) {
    if (window != nullptr) {
        // SetCursor returns the cursor shown before. It may be null, and the destructor then
        // restores nothing.
        previous_ = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    }
}

WaitCursor::~WaitCursor() {
    if (previous_ != nullptr) {
        SetCursor(static_cast<HCURSOR>(previous_));
    }
}

}  // namespace ks::brisant
