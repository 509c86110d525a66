// The wizard frame: the five pages of the page table in a Wizard97
// property sheet.
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <array>

#include "generator/schema/wizard/pagekit/pagekit_win32.h"
#include "generator/schema/wizard/pagekit/wizardstate_win32.h"
#include "generator/schema/wizard/pages/pages_win32.h"
#include "generator/schema/wizard/program/defwiz_win32.h"
#include "generator/schema/wizard/resource.h"

namespace ks::defwiz {

namespace {

// One page of the wizard: the dialog template's resource name, its procedure, and the string ids
// of the two header lines.
struct PageRow {
    const char* template_name;
    DLGPROC procedure;
    UINT title;
    UINT subtitle;
};

// The row order is the page order of the sheet, since DefGenRunWizard creates the handles by
// index. A new page needs a row here and the array size raised.
constexpr std::array<PageRow, 5> kPages{{
    {"TLMGEN_DLG_CONNECT", ConnectPageProc, DEFGEN_IDS_CONNECT_TITLE, DEFGEN_IDS_CONNECT_SUBTITLE},
    {"DEFGEN_DLG_FILES", FilesPageProc, DEFGEN_IDS_FILES_TITLE, DEFGEN_IDS_FILES_SUBTITLE},
    {"DEFGEN_DLG_SELECT", SelectPageProc, DEFGEN_IDS_SELECT_TITLE, DEFGEN_IDS_SELECT_SUBTITLE},
    {"DEFGEN_DLG_OUTPUT", OutputPageProc, DEFGEN_IDS_OUTPUT_TITLE, DEFGEN_IDS_OUTPUT_SUBTITLE},
    {"DEFGEN_DLG_GENERATE", GeneratePageProc, DEFGEN_IDS_GENERATE_TITLE,
     DEFGEN_IDS_GENERATE_SUBTITLE},
}};

// Pages not yet handed to a sheet are destroyed with it.
struct PageHandles {
    std::array<HPROPSHEETPAGE, kPages.size()> handles{};
    // Counts the handles created so far; the destructor touches no entry beyond it.
    std::size_t made = 0;
    // Once set, the sheet owns the pages and the destructor leaves them alone.
    bool handed_over = false;
    ~PageHandles() {
        for (std::size_t i = 0; !handed_over && i < made; ++i) {
            DestroyPropertySheetPage(handles[i]);
        }
    }
};

}  // namespace

INT_PTR DefGenRunWizard() {
    const HINSTANCE instance = State().instance;
    // The header texts live until the sheet has made its pages.
    std::array<std::string, kPages.size()> titles;
    std::array<std::string, kPages.size()> subtitles;
    PageHandles pages;
    for (std::size_t i = 0; i < kPages.size(); ++i) {
        // Cuts the text by bytes: a title of 130 keeps its first 128. The subtitle is cut at 256
        // in the same way.
        titles[i] = LoadText(kPages[i].title).substr(0, 128);
        subtitles[i] = LoadText(kPages[i].subtitle).substr(0, 256);
        PROPSHEETPAGEA page{};
        page.dwSize = sizeof page;
        page.dwFlags = PSP_USEHEADERTITLE | PSP_USEHEADERSUBTITLE;
        page.hInstance = instance;
        page.pszTemplate = kPages[i].template_name;
        page.pfnDlgProc = kPages[i].procedure;
        page.lParam = 0;
        page.pszHeaderTitle = titles[i].c_str();
        page.pszHeaderSubTitle = subtitles[i].c_str();
        pages.handles[i] = CreatePropertySheetPageA(&page);
        // Leaving here lets the destructor of `pages` clean up. If the third page fails, `made` is
        // 2 and the first two pages are destroyed.
        if (pages.handles[i] == nullptr) {
            return -1;
        }
        pages.made = i + 1;
    }
    PROPSHEETHEADERA sheet{};
    sheet.dwSize = sizeof sheet;
    // PSH_USEICONID makes pszIcon a resource name, and PSH_HEADER without PSH_USEHBMHEADER does
    // the same for pszbmHeader; both are looked up in hInstance.
    sheet.dwFlags = PSH_WIZARD97 | PSH_HEADER | PSH_USEICONID;
    sheet.hwndParent = GetDesktopWindow();
    sheet.hInstance = instance;
    sheet.pszIcon = "DEFGEN_ICON_APPLICATION";
    sheet.pszbmHeader = "DEFGEN_BITMAP_HEADER";
    sheet.nPages = static_cast<UINT>(kPages.size());
    sheet.nStartPage = 0;
    sheet.phpage = pages.handles.data();
    // Set before the call, because PropertySheetA takes over the pages and destroys them itself;
    // destroying them again afterwards would free them twice.
    pages.handed_over = true;
    return PropertySheetA(&sheet);
}

}  // namespace ks::defwiz
