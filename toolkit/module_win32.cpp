// Module instance, message title and the miscellaneous module's start-up.
#include "toolkit/module.h"

#include "lib/dbc/strings/dbcstring.h"
#include "lib/gui/controls/combobox.h"
#include "lib/gui/frames/frames.h"
#include "lib/gui/propertygrid/propertygrid.h"
#include "lib/gui/controls/splitwindow.h"
#include "lib/gui/files/directorytree.h"
#include "lib/gui/files/filebrowser.h"
#include "lib/gui/files/listing.h"
#include "lib/gui/window/dialogfilter.h"
#include "toolkit/resource.h"
#include "toolkit/uiparts.h"

namespace ks::toolkit {

namespace {

// Holds the toolkit's shared state and the table that starts and ends its modules. DllMain stores
// the instance at process attach, and the later class registrations, resource loads and dialogs
// read it. InitControls walks kModules from the front and TerminateControls walks it the same way.
// InitMisc stands first because it loads message_title, which InitTree and InitList then pass on.
HINSTANCE module_instance = nullptr;
// A static buffer, so the pointer from MessageTitle stays the same while the text behind it may
// change.
char message_title[256] = "";

struct MiscState {
    bool initialised = false;
    ATOM message_only = 0;
};
MiscState misc;

}  // namespace

HINSTANCE ModuleInstance() { return module_instance; }

void SetModuleInstance(HINSTANCE instance) { module_instance = instance; }

const char* MessageTitle() { return message_title; }

// Null keeps the present title. The source is read up to its NUL (DBC_NTS), with the buffer's size
// given as the limit.
void SetMessageTitle(const char* title) {
    if (title != nullptr) {
        DBCStrCpyS(nullptr, message_title, sizeof message_title, title, DBC_NTS);
    }
}

// The first successful call does the work and later ones return true at once. It loads the title
// from the resource, so a title of the caller's own has to be set after start-up or it is
// replaced.
bool InitMisc() {
    if (misc.initialised) {
        return true;
    }
    ks::gui::InstallDialogFilter();
    LoadStringA(module_instance, IDS_MESSAGE_TITLE, message_title, sizeof message_title);
    WNDCLASSA c{};
    // CS_GLOBALCLASS lets other modules in the process create windows of this class without naming
    // this DLL's instance.
    c.style = CS_GLOBALCLASS;
    c.lpfnWndProc = DefWindowProcA;
    c.hInstance = module_instance;
    c.hCursor = LoadCursor(nullptr, IDC_ARROW);
    c.lpszClassName = KSC_MESSAGE_ONLY_CLASS;
    misc.message_only = RegisterClassA(&c);
    if (misc.message_only == 0) {
        return false;
    }
    misc.initialised = true;
    return true;
}

// Does nothing unless InitMisc has succeeded, so an explicit shutdown followed by the one at
// process detach is harmless.
void TerminateMisc() {
    if (!misc.initialised) {
        return;
    }
    if (misc.message_only != 0) {
        UnregisterClassA(KSC_MESSAGE_ONLY_CLASS, module_instance);
        misc.message_only = 0;
    }
    ks::gui::RemoveDialogFilter();
    misc.initialised = false;
}

namespace {

// Neither pointer takes arguments, so the small functions below supply the instance, and the title
// where one is wanted.
struct Module {
    bool (*init)();
    void (*terminate)();
};

bool InitTree() { return ks::gui::InitDirectoryTree(module_instance, message_title); }
void TerminateTree() { ks::gui::TerminateDirectoryTree(module_instance); }

bool InitList() { return ks::gui::InitFileList(module_instance, message_title); }
void TerminateList() { ks::gui::TerminateFileList(module_instance); }

bool InitBrowser() { return ks::gui::InitFileBrowser(module_instance); }
void TerminateBrowser() { ks::gui::TerminateFileBrowser(module_instance); }

bool InitSplit() { return ks::gui::InitSplitWindow(module_instance); }
void TerminateSplit() { ks::gui::TerminateSplitWindow(module_instance); }

// SelectFile goes in as a function pointer, which lets the combo box open the toolkit's dialog
// without calling the toolkit by name.
bool InitCombo() { return ks::gui::InitComboBox(module_instance, SelectFile); }
void TerminateCombo() { ks::gui::TerminateComboBox(module_instance); }

bool InitMenu() { return ks::gui::InitMenuWindow(module_instance); }
void TerminateMenu() { ks::gui::TerminateMenuWindow(module_instance); }

bool InitBar() { return ks::gui::InitButtonBar(module_instance); }
void TerminateBar() { ks::gui::TerminateButtonBar(module_instance); }

bool InitAppl() { return ks::gui::InitApplWindow(module_instance); }
void TerminateAppl() { ks::gui::TerminateApplWindow(module_instance); }

bool InitGrid() { return ks::gui::InitPropertyGrid(module_instance); }
void TerminateGrid() { ks::gui::TerminatePropertyGrid(module_instance); }

bool InitTray() { return ks::gui::InitToolTray(module_instance); }
void TerminateTray() { ks::gui::TerminateToolTray(module_instance); }

// The modules built so far, in their order of start-up.
constexpr Module kModules[] = {
    {InitMisc, TerminateMisc},       {InitTree, TerminateTree},   {InitList, TerminateList},
    {InitBrowser, TerminateBrowser}, {InitSplit, TerminateSplit}, {InitMenu, TerminateMenu},
    {InitBar, TerminateBar},         {InitAppl, TerminateAppl},   {InitCombo, TerminateCombo},
    {InitGrid, TerminateGrid},       {InitTray, TerminateTray}};

}  // namespace

// A failure leaves the earlier modules started: if InitBrowser, the fourth, fails, the first three
// are up and the rest have not been tried.
bool InitControls() {
    for (const Module& module : kModules) {
        if (!module.init()) {
            return false;
        }
    }
    return true;
}

// Calls every terminate function whether or not its init ran, as at an unload without any
// start-up, so each has to tolerate a module that was never started.
void TerminateControls(bool wait_for_listings) {
    for (const Module& module : kModules) {
        module.terminate();
    }
    if (wait_for_listings) {
        ks::gui::WaitForListings();
    }
}

}  // namespace ks::toolkit

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        ks::toolkit::SetModuleInstance(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        // No waiting here: under the loader's lock a listing thread could
        // never end.
        ks::toolkit::TerminateControls(false);
    }
    return TRUE;
}
