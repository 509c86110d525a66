// quickwiz32 as a whole: settings and work data source read, the sheet of five pages, the clean-up.
#include "generator/cobol/wizard/program/quickwiz_win32.h"

#include <windows.h>

#include <commctrl.h>

#include <array>

#include "generator/cobol/mapping/typedefaults.h"
#include "generator/cobol/wizard/pagekit/pagekit_win32.h"
#include "generator/cobol/wizard/pages/pages_win32.h"
#include "generator/cobol/wizard/resource.h"
#include "generator/cobol/worktables/worktables.h"
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/msgqueue.h"
#include "toolkit/uiparts.h"

namespace ks::quickwiz {

namespace {

// One wizard page: the name of its dialog template in the resources, its procedure, and the string
// numbers of its header texts.
struct PageRow {
    const char* dialog;
    DLGPROC proc;
    int title;
    int subtitle;  // 0: none
};

// The order here is the order in which Next leads through the pages. The array's size also sets
// the handles made and the page count given to the sheet.
constexpr std::array<PageRow, 5> kPages = {{
    {"CONNECTDIALOG", ConnectPageProc, IDS_CONNECT_TITLE, IDS_CONNECT_SUBTITLE},
    {"SELECTDIALOG", SelectPageProc, IDS_SELECT_TITLE, IDS_SELECT_SUBTITLE},
    {"TARGETDIALOG", TargetPageProc, IDS_TARGET_TITLE, IDS_TARGET_SUBTITLE},
    {"OUTPUTDIALOG", OutputPageProc, IDS_OUTPUT_TITLE, IDS_OUTPUT_SUBTITLE},
    {"GENERATEDIALOG", GeneratePageProc, IDS_GENERATE_TITLE, 0},
}};

void RunWizard(WizardState& state) {
    std::array<HPROPSHEETPAGE, kPages.size()> pages{};
    std::size_t made = 0;
    for (const PageRow& row : kPages) {
        PROPSHEETPAGEA page{};
        page.dwSize = sizeof page;
        // Without a subtitle the flag is left out, and the null pointer that MAKEINTRESOURCEA(0)
        // yields is not used.
        page.dwFlags = PSP_USEHEADERTITLE | (row.subtitle != 0 ? PSP_USEHEADERSUBTITLE : 0);
        page.hInstance = state.instance;
        page.pszTemplate = row.dialog;
        page.pfnDlgProc = row.proc;
        page.pszHeaderTitle = MAKEINTRESOURCEA(row.title);
        page.pszHeaderSubTitle = MAKEINTRESOURCEA(row.subtitle);
        page.lParam = reinterpret_cast<LPARAM>(&state);
        // A failed page is not counted. If the third fails, `made` stays 2 and the first two are
        // destroyed below.
        if ((pages[made] = CreatePropertySheetPageA(&page)) == nullptr) {
            break;
        }
        ++made;
    }
    if (made == pages.size()) {
        PROPSHEETHEADERA sheet{};
        sheet.dwSize = sizeof sheet;
        sheet.dwFlags = PSH_WIZARD97 | PSH_HEADER | PSH_USEICONID;
        sheet.hwndParent = GetDesktopWindow();
        sheet.hInstance = state.instance;
        // Both are names of resources and not handles: PSH_USEICONID says so for the icon, and the
        // header bitmap is a name as long as PSH_USEHBMHEADER is not set.
        sheet.pszIcon = "ApplicationIcon";
        sheet.pszbmHeader = "HeaderBitmap";
        sheet.nPages = static_cast<UINT>(pages.size());
        sheet.phpage = pages.data();
        // Returns only when the wizard is closed. The sheet destroys the pages given to it, so
        // they are destroyed by hand only in the other branch, where no sheet took them over.
        PropertySheetA(&sheet);
    } else {
        for (std::size_t at = 0; at < made; ++at) {
            DestroyPropertySheetPage(pages[at]);
        }
    }
    // A run still under way uses the connections the clean-up closes.
    if (state.worker != nullptr) {
        WaitForSingleObject(state.worker, INFINITE);
        CloseHandle(state.worker);
        state.worker = nullptr;
    }
}

// The settings are read before there is a queue, so refusals are kept as texts and entered here as
// warnings, to be shown with the next messages.
void RegisterRefusedSettings(DBCHANDLE queue, const std::vector<std::string>& refused) {
    for (const std::string& text : refused) {
        DBCRegisterMsgS(queue, "01000", 0, DBC_SUCCESS_WITH_INFO, text.c_str());
    }
}

// Run calls this after its own queue is destroyed, so the disconnect gets a queue of its own, and
// its messages vanish with it unseen.
void CloseTarget(WizardState& state) {
    if (state.target != nullptr) {
        DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
        DBSDisconnectS(queue, state.target);
        state.target = nullptr;
        DBCDestroyMsgQueueS(queue);
    }
}

int Run(HINSTANCE instance) {
    WizardState state;
    state.instance = instance;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    KSCInitControlsS();
    const std::vector<std::string> refused = ReadWizardSettings(state.settings);
    state.type_defaults = cobolgen::LoadTypeDefaults();
    // Stays 1 unless both the queue and the work data source can be had. Cancelling the wizard
    // still ends with 0.
    int exit_code = 1;
    state.queue = DBCCreateMsgQueueS(nullptr);
    if (state.queue != nullptr) {
        RegisterRefusedSettings(state.queue, refused);
        state.work = cobolgen::OpenWorkDataSource(state.queue);
        if (state.work != nullptr) {
            exit_code = 0;
            RunWizard(state);
            // Reached only after RunWizard has waited for the worker, so no run is using the
            // source any more. It is null if no connection was left open.
            if (state.source != nullptr) {
                DBSDisconnectS(state.queue, state.source);
                state.source = nullptr;
                ShowQueue(GetDesktopWindow(), state.queue);
            }
            cobolgen::DropWorkTables(state.queue, state.work);
            state.work = nullptr;
        }
        // The last chance to show messages, also those of a work data source that did not open, in
        // which case the wizard never appeared.
        ShowQueue(GetDesktopWindow(), state.queue);
        DBCDestroyMsgQueueS(state.queue);
        state.queue = nullptr;
    }
    // From here on the steps run after a failed start too, so the settings are written back in
    // either case.
    CloseTarget(state);
    state.output.Discard();
    WriteWizardSettings(state.settings);
    return exit_code;
}

}  // namespace

int RunQuickWiz(HINSTANCE instance) {
    // The 1 matches the exit code of a run that could not start.
    return GuardEntry(1, [&] { return Run(instance); });
}

}  // namespace ks::quickwiz
