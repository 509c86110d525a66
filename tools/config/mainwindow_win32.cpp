// The main dialog of the configuration programs, its window class, message
// loop and help.
#include <windows.h>

#include <commctrl.h>

#include "generator/library/tlmgen.h"
#include "lib/gui/window/dialogguard.h"
#include "lib/gui/window/placement.h"
#include "tools/config/configstate_win32.h"
#include "tools/settings/settingskeys.h"

namespace ks::config {

namespace {

// Runs a configuration program from start to exit. RunConfiguration puts the program and an
// empty-handed settings table into the shared State, registers the window class and creates the
// dialog, whose WM_INITDIALOG reads the registry into the table and then builds the tab pages. The
// pages edit that table while the message loop runs; OK writes it back, Cancel just destroys the
// window, and WM_DESTROY ends the loop. The table must exist before the dialog is created, and the
// help call is initialized before the dialog and uninitialized after it.
constexpr int kMainDialog = 1000;
constexpr int kMainTab = 2000;
constexpr int kHelpButton = 3000;
constexpr int kExportCommand = 6010;
constexpr int kImportCommand = 6011;
constexpr char kClassName[] = "KSTLMConfiguration";

constexpr UINT kHelpInitialize = 28;
constexpr UINT kHelpUninitialize = 29;

HWND SystemHelp(HWND window, const char* file, UINT command, DWORD_PTR data) {
    // The static is set on the first call, so loading is tried once and a failure is remembered.
    // Without the library or its function each help request returns null and nothing opens.
    static const auto call = [] {
        HMODULE module = LoadLibraryA("hhctrl.ocx");
        return module ? reinterpret_cast<HelpCall>(reinterpret_cast<void (*)()>(GetProcAddress(module, "HtmlHelpA"))) : nullptr;
    }();
    return call ? call(window, file, command, data) : nullptr;
}

}  // namespace

HelpCall& CurrentHelp() {
    static HelpCall help = SystemHelp;
    return help;
}

namespace {

// Kept in the order of MainPageDescriptors, so that one tab index finds both the window and its
// descriptor.
std::vector<HWND>& MainPages() {
    static std::vector<HWND> pages;
    return pages;
}

std::vector<PageDescriptor> MainPageDescriptors(const ConfigProgram& program) {
    std::vector<PageDescriptor> pages;
    if (program.language_page) {
        pages.push_back({1001, 9000, LanguagePageProcedure, 11000, nullptr});
    }
    for (const OptionPage& page : program.option_pages) {
        const int title = page.title == "ODBC Options" ? 9001 : 9002;
        // The descriptor keeps the address of an element of program.option_pages, so that vector
        // must stay in place as long as the pages use it.
        pages.push_back({1002, title, OptionPageProcedure, page.help_context, &page});
    }
    return pages;
}

// A page stores an edit field's text when the field loses the focus; Enter
// (OK) and the menu leave the focus where it is, so the field that has it
// is told now, before the table is written or exported.
void CommitFocusedField(HWND dialog) {
    HWND focused = GetFocus();
    char class_name[16] = {};
    // A class name too long for the buffer is cut to 15 characters, which still cannot equal
    // "Edit". Focus on a button or list ends here, as there is no typed text to store.
    if (focused == nullptr || !IsChild(dialog, focused) ||
        GetClassNameA(focused, class_name, sizeof class_name) == 0 ||
        lstrcmpiA(class_name, "Edit") != 0) {
        return;
    }
    // The message goes to the field's own parent, the page, and not to the main dialog.
    // SendMessageA returns after the page has handled it, so the table is up to date for the
    // caller's next step.
    SendMessageA(GetParent(focused), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focused), EN_KILLFOCUS),
                 reinterpret_cast<LPARAM>(focused));
}

// OK: the keys written, then the end; a key that cannot be written is
// reported and the dialog stays, so that nothing is lost unseen.
void Accept(HWND dialog) {
    CommitFocusedField(dialog);
    const settings::Outcome written = settings::WriteRegistryKeys(State().program->settings, *State().table);
    if (!written.ok) {
        const std::string text = "The settings could not be saved:\n" + written.message;
        MessageBoxA(dialog, text.c_str(), ResourceText(9900).c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    DestroyWindow(dialog);
}

INT_PTR CALLBACK MainProcedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    return ks::gui::GuardDialog([&]() -> INT_PTR {
        ConfigState& state = State();
        switch (message) {
            case WM_INITDIALOG: {
                SetWindowTextA(dialog, std::string(state.program->caption).c_str());
                // The table is filled before the pages are created, because an option page reads
                // its values while handling its own WM_INITDIALOG.
                settings::ReadRegistryKeys(state.program->settings, *state.table);
                gui::CenterWindow(dialog);
                const std::vector<PageDescriptor> pages = MainPageDescriptors(*state.program);
                MainPages() = CreateTabPages(GetDlgItem(dialog, kMainTab), pages);
                // No tab change is reported for the page shown first, so its help topic is set
                // here. The program must have at least one page.
                state.help_context = pages.front().help_context;
                return TRUE;
            }
            case WM_NOTIFY: {
                const NMHDR* header = reinterpret_cast<const NMHDR*>(lparam);
                if (header->idFrom == kMainTab && header->code == TCN_SELCHANGE) {
                    const int selected = ShowSelectedPage(header->hwndFrom, MainPages());
                    // The descriptors are built again in the same order, so the tab's index picks
                    // the topic that the Help button will ask for.
                    state.help_context = MainPageDescriptors(*state.program)[static_cast<std::size_t>(selected)].help_context;
                }
                return FALSE;
            }
            case WM_COMMAND:
                switch (LOWORD(wparam)) {
                    case IDOK:
                        Accept(dialog);
                        return TRUE;
                    case IDCANCEL:
                        DestroyWindow(dialog);
                        return TRUE;
                    case kExportCommand:
                        CommitFocusedField(dialog);
                        RunTransferDialog(dialog, true);
                        return TRUE;
                    case kImportCommand:
                        if (RunTransferDialog(dialog, false)) {
                            // The pages are children of the tab control, not of the dialog.
                            // EnumChildWindows also visits deeper descendants, so it reaches them,
                            // and their controls get the message as well.
                            EnumChildWindows(
                                dialog,
                                [](HWND child, LPARAM) {
                                    SendMessageA(child, kRefreshPage, 0, 0);
                                    return TRUE;
                                },
                                0);
                        }
                        return TRUE;
                    case kHelpButton:
                        CurrentHelp()(dialog, TLMGENGetHelpFileName(), kHelpContext,
                                      static_cast<DWORD_PTR>(state.help_context));
                        return TRUE;
                }
                return FALSE;
            case WM_DESTROY:
                PostQuitMessage(0);
                return FALSE;
        }
        return FALSE;
    });
}

// "#32770" with the class style 0x4000, icon 100 and menu 6000, named
// kClassName.
bool RegisterMainClass(HINSTANCE resources) {
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    if (!GetClassInfoExA(nullptr, "#32770", &window_class)) {
        return false;
    }
    window_class.style |= 0x4000;
    // The class must belong to the same instance that RunConfiguration later passes to
    // UnregisterClassA. The fields not changed here, such as the dialog window procedure and the
    // extra window bytes, stay as copied from the system class.
    window_class.hInstance = resources;
    window_class.hIcon = LoadIconA(resources, MAKEINTRESOURCEA(100));
    window_class.lpszMenuName = MAKEINTRESOURCEA(6000);
    window_class.lpszClassName = kClassName;
    return RegisterClassExA(&window_class) != 0;
}

}  // namespace

ConfigState& State() {
    static ConfigState state;
    return state;
}

HelpCall InstallHelpCall(HelpCall call) {
    HelpCall previous = CurrentHelp();
    // Null puts SystemHelp back, so the pointer can be called without a check. The former call is
    // returned so that the caller can restore it.
    CurrentHelp() = call ? call : SystemHelp;
    return previous;
}

const ConfigProgram& HandlerConfigurationProgram() {
    // Static because RunConfiguration keeps the program's address in State and the pages point
    // into its option pages.
    static const ConfigProgram program{
        "KESTRUM Tallowmere - File Handler Configuration",
        settings::HandlerConfiguration(),
        HandlerOptionPages(),
        true,
        {{9003, settings::Item::kMicroFocus, "TLM_EXPORT_MF_OPTIONS", "TLM_IMPORT_MF_OPTIONS"},
         {9001, settings::Item::kOdbc, "TLM_EXPORT_ODBC_OPTIONS", "TLM_IMPORT_ODBC_OPTIONS"},
         {9002, settings::Item::kOther, "TLM_EXPORT_OTHER_OPTIONS", "TLM_IMPORT_OTHER_OPTIONS"}},
        14000,
        14001};
    return program;
}

const ConfigProgram& EsqlConfigurationProgram() {
    // Without a language page the first option page becomes tab 0.
    static const ConfigProgram program{
        "KESTRUM Tallowmere - Embedded SQL Configuration",
        settings::EsqlConfiguration(),
        EsqlOptionPages(),
        false,
        {{9001, settings::Item::kOdbc, "TLM_EXPORT_ODBC_OPTIONS", "TLM_IMPORT_ODBC_OPTIONS"},
         {9002, settings::Item::kOther, "TLM_EXPORT_OTHER_OPTIONS", "TLM_IMPORT_OTHER_OPTIONS"}},
        15002,
        15003};
    return program;
}

int RunConfiguration(const ConfigProgram& program, HINSTANCE resources) {
    // The tab and list-view classes must be registered before a dialog that contains them can be
    // created.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    ConfigState& state = State();
    state.program = &program;
    state.resources = resources;
    const std::vector<std::string_view> names = program.settings.Names();
    // emplace replaces a table left from an earlier run, so no old values carry over.
    state.table.emplace(names);
    if (!RegisterMainClass(resources)) {
        // Nothing needs undoing yet: help has not been initialized and the class does not exist.
        return 0;
    }
    CurrentHelp()(nullptr, nullptr, kHelpInitialize, 0);
    HWND dialog = CreateDialogParamA(resources, MAKEINTRESOURCEA(kMainDialog), GetDesktopWindow(), MainProcedure, 0);
    if (!dialog) {
        char text[512] = {};
        // The buffer starts zeroed, so the box has an empty text if the system has no message for
        // the error.
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, GetLastError(), 0, text, sizeof text, nullptr);
        MessageBoxA(nullptr, text, ResourceText(9900).c_str(), MB_OK | MB_ICONWARNING);
    } else {
        ShowWindow(dialog, SW_SHOW);
        SetForegroundWindow(dialog);
        MSG message;
        // GetMessageA gives 0 for WM_QUIT and -1 for an error; the comparison ends the loop on
        // both.
        while (GetMessageA(&message, nullptr, 0, 0) > 0) {
            // IsDialogMessageA handles keys such as Tab, Enter and Escape and dispatches what it
            // takes, so those messages must not be dispatched a second time.
            if (!IsDialogMessageA(dialog, &message)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        }
        // After OK or Cancel the window is already gone; this covers a loop that ended while it
        // was still open.
        if (IsWindow(dialog)) {
            DestroyWindow(dialog);
        }
    }
    MainPages().clear();
    CurrentHelp()(nullptr, nullptr, kHelpUninitialize, 0);
    // A class cannot be unregistered while one of its windows exists, so this follows the
    // destruction of the dialog.
    UnregisterClassA(kClassName, resources);
    return 0;
}

}  // namespace ks::config
