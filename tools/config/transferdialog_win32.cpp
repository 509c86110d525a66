// The export and import dialogs: the items to carry, the settings file's
// name, and the writing or reading of the file.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include <fstream>

#include "generator/library/tlmgen.h"
#include "lib/gui/window/dialogguard.h"
#include "lib/gui/window/placement.h"
#include "tools/config/configstate_win32.h"
#include "tools/settings/settingsfile.h"

namespace ks::config {

namespace {

// Runs the modal export and import dialogs over one procedure, told apart by Transfer::exporting.
// InitTransfer fills the list and file name from the settings table, ToggleSelected turns an
// item's flag over in that table, and Carry stores the name, checks the input and calls Export or
// Import. The table holds the choices throughout; the check marks only show them. The dialog
// closes with IDOK only after Carry succeeds, and that is what RunTransferDialog reports as true.
constexpr int kItems = 4006;
constexpr int kFile = 5002;
constexpr int kSelectFile = 3001;
constexpr int kHelpButton = 3000;

// Lives on the stack of RunTransferDialog for as long as the modal dialog runs; the window keeps
// only a pointer to it.
struct Transfer {
    bool exporting;
    HIMAGELIST images = nullptr;
};

// Each item names a flag per direction, so the two dialogs can hold different choices.
std::string_view FlagOf(const TransferItem& item, bool exporting) {
    return exporting ? item.export_flag : item.import_flag;
}

std::string_view FileValue(bool exporting) { return exporting ? "TLM_EXPORT_FILE" : "TLM_IMPORT_FILE"; }

void ShowItem(HWND list, int row, bool chosen) {
    LVITEMA item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    // Image 0 is the check mark, the one picture InitTransfer adds; I_IMAGENONE leaves the place
    // blank.
    item.iImage = chosen ? 0 : I_IMAGENONE;
    SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

// Despite its name this also reports success, when Export passes the information icon.
void Warn(HWND dialog, const std::string& text, UINT icon = MB_ICONWARNING) {
    MessageBoxA(dialog, text.c_str(), ResourceText(9900).c_str(), MB_OK | icon);
}

settings::ItemSet ChosenItems(bool exporting) {
    settings::ItemSet chosen;
    for (const TransferItem& item : State().program->items) {
        // Read from the table and not from the list, so a change by ToggleSelected counts at once.
        if (State().table->Number(FlagOf(item, exporting)) != 0) {
            chosen = chosen.With(item.item);
        }
    }
    return chosen;
}

// Opens for reading only, which does not create the file it asks about.
bool FileExists(const std::string& path) { return std::ifstream(path).is_open(); }

// The file written; false (the dialog stays) when the user keeps an
// existing file or the writing fails.
bool Export(HWND dialog, const std::string& name) {
    const std::string path = settings::SettingsFilePath(name);
    if (FileExists(path)) {
        const std::string question = "The file '" + path + "' already exists. Overwrite?";
        if (MessageBoxA(dialog, question.c_str(), ResourceText(9900).c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
            return false;
        }
    }
    std::string text;
    // The whole text is built in memory before WriteSettingsFile is called, so a formatting
    // failure leaves an existing file as it was.
    settings::Outcome outcome = settings::FormatSettingsFile(State().program->settings, *State().table,
                                                             ChosenItems(true), settings::GeneratedStamp(), text);
    if (outcome.ok) {
        outcome = settings::WriteSettingsFile(path, text);
    }
    if (!outcome.ok) {
        Warn(dialog, outcome.message);
        return false;
    }
    Warn(dialog, "The file '" + path + "' was successfully created", MB_ICONINFORMATION);
    return true;
}

// The file read; false (the dialog stays) when it cannot be read. Values
// the read rules refuse are shown; the others are taken.
bool Import(HWND dialog, const std::string& name) {
    settings::Refusals refused;
    const settings::Outcome outcome = settings::ImportSettingsFile(
        State().program->settings, *State().table, ChosenItems(false), settings::SettingsFilePath(name), refused);
    if (!outcome.ok) {
        Warn(dialog, outcome.message);
        return false;
    }
    // Refused values do not make the import fail: they are listed one per line and the dialog
    // still closes.
    if (!refused.empty()) {
        std::string text = "These values were not taken:";
        for (const std::string& refusal : refused) {
            text += "\n" + refusal;
        }
        Warn(dialog, text);
    }
    return true;
}

void SelectSettingsFile(HWND dialog, bool exporting) {
    std::string filter = ResourceText(9093);
    // ResourceText stops at the first null, so the resource separates the filter's parts with '|',
    // which become the nulls the file dialog expects. The filter ends at two nulls in a row: the
    // text has to end in '|' so that c_str()'s own null completes the pair.
    for (char& c : filter) {
        c = c == '|' ? '\0' : c;
    }
    const std::string title = ResourceText(9092);
    char file[512] = {};
    GetDlgItemTextA(dialog, kFile, file, sizeof file);
    OPENFILENAMEA choose{};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = dialog;
    choose.lpstrFilter = filter.c_str();
    choose.lpstrFile = file;
    choose.nMaxFile = sizeof file;
    choose.lpstrTitle = title.c_str();
    // An export may name a new file, an import needs one that exists. Picking only fills the
    // field; the question about overwriting comes later, in Export.
    choose.Flags = OFN_NOTESTFILECREATE | OFN_HIDEREADONLY | (exporting ? 0 : OFN_FILEMUSTEXIST);
    if (GetOpenFileNameA(&choose)) {
        SetDlgItemTextA(dialog, kFile, file);
    }
}

// Button 1: the name kept, then the file written or read.
void Carry(HWND dialog, const Transfer& transfer) {
    char name[settings::kMaxTextLength + 1] = {};
    GetDlgItemTextA(dialog, kFile, name, sizeof name);
    // Stored before the checks, so the table has the name even when the dialog stays open or the
    // transfer fails.
    State().table->SetText(FileValue(transfer.exporting), name);
    if (name[0] == '\0') {
        Warn(dialog, "Please specify a valid file name");
        return;
    }
    if (ChosenItems(transfer.exporting).empty()) {
        Warn(dialog, transfer.exporting ? "No export items selected" : "No import items selected");
        return;
    }
    if (transfer.exporting ? Export(dialog, name) : Import(dialog, name)) {
        EndDialog(dialog, IDOK);
    }
}

void InitTransfer(HWND dialog, Transfer& transfer) {
    // Later messages reach the Transfer only through this window slot.
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&transfer));
    gui::CenterWindow(dialog);
    HWND list = GetDlgItem(dialog, kItems);
    transfer.images = ImageList_Create(12, 12, ILC_COLOR4 | ILC_MASK, 1, 0);
    HBITMAP check = LoadBitmapA(State().resources, "CheckMark");
    // White pixels become transparent. The image list keeps its own copy, so the bitmap can be
    // deleted right after.
    ImageList_AddMasked(transfer.images, check, RGB(255, 255, 255));
    DeleteObject(check);
    SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(transfer.images));
    LVCOLUMNA column{};
    column.mask = LVCF_WIDTH;
    column.cx = 200;
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    // Rows go in by the order of the program's items, and ToggleSelected uses the row number as
    // index into them, so the list must not be sorted.
    int row = 0;
    for (const TransferItem& each : State().program->items) {
        std::string title = ResourceText(each.title_id);
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = row;
        item.pszText = title.data();
        item.iImage = I_IMAGENONE;
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        ShowItem(list, row++, State().table->Number(FlagOf(each, transfer.exporting)) != 0);
    }
    SendDlgItemMessageA(dialog, kFile, EM_LIMITTEXT, settings::kMaxTextLength, 0);
    SetDlgItemTextA(dialog, kFile, State().table->Text(FileValue(transfer.exporting)).c_str());
}

// A click on the list turns the selected item's choice over.
void ToggleSelected(HWND dialog, const Transfer& transfer) {
    HWND list = GetDlgItem(dialog, kItems);
    const int row =
        static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    // The row is -1 when nothing is selected.
    if (row < 0 || row >= static_cast<int>(State().program->items.size())) {
        return;
    }
    const std::string_view flag = FlagOf(State().program->items[static_cast<std::size_t>(row)], transfer.exporting);
    // A flag of 0 becomes 1 and any other value becomes 0. It is written at once, and IDCANCEL
    // does not take it back.
    const bool chosen = State().table->Number(flag) == 0;
    State().table->SetNumber(flag, chosen ? 1 : 0);
    ShowItem(list, row, chosen);
}

INT_PTR CALLBACK TransferProcedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    return ks::gui::GuardDialog([&]() -> INT_PTR {
        Transfer* transfer = reinterpret_cast<Transfer*>(GetWindowLongPtrA(dialog, DWLP_USER));
        switch (message) {
            case WM_INITDIALOG:
                // The window slot is not filled yet, so the pointer comes from lparam, as
                // RunTransferDialog passed it.
                InitTransfer(dialog, *reinterpret_cast<Transfer*>(lparam));
                return TRUE;
            case WM_NOTIFY:
                if (reinterpret_cast<const NMHDR*>(lparam)->idFrom == kItems &&
                    reinterpret_cast<const NMHDR*>(lparam)->code == NM_CLICK) {
                    ToggleSelected(dialog, *transfer);
                }
                return FALSE;
            case WM_COMMAND:
                switch (LOWORD(wparam)) {
                    case IDOK:
                        Carry(dialog, *transfer);
                        return TRUE;
                    case IDCANCEL:
                        EndDialog(dialog, IDCANCEL);
                        return TRUE;
                    case kSelectFile:
                        SelectSettingsFile(dialog, transfer->exporting);
                        return TRUE;
                    case kHelpButton:
                        CurrentHelp()(dialog, TLMGENGetHelpFileName(), kHelpContext,
                                      static_cast<DWORD_PTR>(transfer->exporting ? State().program->export_help
                                                                                 : State().program->import_help));
                        return TRUE;
                }
                return FALSE;
            case WM_DESTROY:
                if (transfer && transfer->images) {
                    ImageList_Destroy(transfer->images);
                    transfer->images = nullptr;
                }
                return FALSE;
        }
        return FALSE;
    });
}

}  // namespace

bool RunTransferDialog(HWND owner, bool exporting) {
    Transfer transfer{exporting};
    // Template 1100 is the export dialog and 1200 the import one. Cancel and a failure to open the
    // dialog both give false.
    return DialogBoxParamA(State().resources, MAKEINTRESOURCEA(exporting ? 1100 : 1200), owner, TransferProcedure,
                           reinterpret_cast<LPARAM>(&transfer)) == IDOK;
}

}  // namespace ks::config
