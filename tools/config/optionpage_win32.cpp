// The option pages ("ODBC Options", "Other Options"): the list of rows and
// the editor of the selected row's kind.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <odbcinst.h>

#include <array>

#include "lib/gui/dialogkit/listviewrows.h"
#include "lib/gui/window/dialogguard.h"
#include "runtime/settingrows/settingrows.h"
#include "tools/config/configstate_win32.h"

namespace ks::config {

namespace {

// Shows one page's settings as a two-column list, with an editor below it that fits the selected
// row. Each page window keeps a pointer to its OptionPage, while the values live in the table
// shared through State. Selecting a row makes ShowEditor load its value; leaving a field, picking
// a choice or closing a chooser stores the new value in the table and redraws the list's second
// column. Nothing here writes the registry. List positions double as indexes into the page's rows,
// so the two must keep the same order.
constexpr int kList = 4002;
constexpr int kDefaults = 3003;
constexpr int kChoiceLabel = 2001;
constexpr int kFieldLabel = 2002;
constexpr int kChoices = 4003;
constexpr int kNumber = 5001;
constexpr int kFile = 5002;
constexpr int kSelectFile = 3001;
constexpr int kTranslatorLibrary = 5003;
constexpr int kSelectTranslator = 3002;
constexpr int kReadOnly = 2003;
constexpr int kText = 5004;
// ShowEditor hides everything in this array before it shows the controls for one row. A new editor
// control has to be added here, or it stays visible when another row is selected.
constexpr std::array kEditors = {kChoiceLabel, kFieldLabel, kChoices,           kNumber,
                                 kFile,        kSelectFile, kTranslatorLibrary, kSelectTranslator,
                                 kReadOnly,    kText};

const OptionPage& PageOf(HWND page) {
    // Valid from the moment WM_INITDIALOG has stored the pointer; an earlier call would
    // dereference null.
    return *reinterpret_cast<const OptionPage*>(GetWindowLongPtrA(page, DWLP_USER));
}

int SelectedRow(HWND page) {
    // Starting at -1 makes the search include the first row. The result is -1 when no row is
    // selected, which callers must test before using it as an index.
    return static_cast<int>(
        SendDlgItemMessageA(page, kList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void RedrawRow(HWND page, int row) {
    const OptionRow& option = PageOf(page).rows[static_cast<std::size_t>(row)];
    gui::SetListViewItemText(GetDlgItem(page, kList), row, 1, ValueText(option, *State().table));
}

// A name that is not on this page changes nothing, so callers need not know which rows the page
// has.
void RedrawRowNamed(HWND page, std::string_view name) {
    const std::vector<OptionRow>& rows = PageOf(page).rows;
    for (std::size_t at = 0; at < rows.size(); ++at) {
        if (rows[at].name == name) {
            RedrawRow(page, static_cast<int>(at));
        }
    }
}

// The rows anew, the row selected before selected again.
void FillList(HWND page, int selected) {
    HWND list = GetDlgItem(page, kList);
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    const std::vector<OptionRow>& rows = PageOf(page).rows;
    for (std::size_t at = 0; at < rows.size(); ++at) {
        // The label is a view and LVITEMA wants a terminated, writable string, hence the copy. The
        // list keeps its own text, so the copy may go at the end of each pass.
        std::string label(rows[at].label);
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = static_cast<int>(at);
        item.pszText = label.data();
        item.lParam = static_cast<LPARAM>(at);
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        // The value is a subitem and can be set only once the row has been inserted.
        RedrawRow(page, static_cast<int>(at));
    }
    SelectListRow(list, selected);
}

void ShowEditor(HWND page, int row) {
    for (int id : kEditors) {
        ShowWindow(GetDlgItem(page, id), SW_HIDE);
    }
    // With no selection every editor stays hidden.
    if (row < 0) {
        return;
    }
    const OptionRow& option = PageOf(page).rows[static_cast<std::size_t>(row)];
    const settings::SettingTable& table = *State().table;
    const std::string label = std::string(option.label) + ":";
    auto show = [&](int id) { ShowWindow(GetDlgItem(page, id), SW_SHOW); };
    const std::string text = table.Text(option.name);
    switch (option.editor) {
        case Editor::kChoice: {
            SetDlgItemTextA(page, kChoiceLabel, label.c_str());
            HWND combo = GetDlgItem(page, kChoices);
            SendMessageA(combo, CB_RESETCONTENT, 0, 0);
            for (const Choice& choice : option.choices) {
                // The position comes from the combo box, not from a loop counter, because a
                // sorting combo box may insert the text elsewhere.
                const LRESULT at =
                    SendMessageA(combo, CB_ADDSTRING, 0,
                                 reinterpret_cast<LPARAM>(std::string(choice.text).c_str()));
                SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at),
                             static_cast<LPARAM>(choice.value));
                // If no choice has the stored value, the box is left without a selection and the
                // table keeps its value.
                if (choice.value == table.Number(option.name)) {
                    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
                }
            }
            show(kChoiceLabel);
            show(kChoices);
            // Returns instead of breaking because a choice has its own label control; the other
            // kinds share kFieldLabel, set after the switch.
            return;
        }
        case Editor::kNumber:
            SetDlgItemTextA(page, kNumber, ValueText(option, table).c_str());
            show(kNumber);
            break;
        case Editor::kFileName:
            SetDlgItemTextA(page, kFile, text.c_str());
            show(kFile);
            show(kSelectFile);
            break;
        case Editor::kTranslator:
            SetDlgItemTextA(page, kTranslatorLibrary, text.c_str());
            show(kTranslatorLibrary);
            show(kSelectTranslator);
            break;
        case Editor::kReadOnly:
            SetDlgItemTextA(page, kReadOnly, text.c_str());
            show(kReadOnly);
            break;
        case Editor::kText:
            SetDlgItemTextA(page, kText, text.c_str());
            show(kText);
            break;
    }
    SetDlgItemTextA(page, kFieldLabel, label.c_str());
    show(kFieldLabel);
}

std::string FieldText(HWND page, int id) {
    // One byte more than the limit that WM_INITDIALOG sets on the edit fields, for the terminating
    // zero. Longer text would be cut to fit.
    char text[settings::kMaxTextLength + 1] = {};
    GetDlgItemTextA(page, id, text, sizeof text);
    return text;
}

const OptionRow* CurrentRow(HWND page) {
    const int row = SelectedRow(page);
    return row < 0 ? nullptr : &PageOf(page).rows[static_cast<std::size_t>(row)];
}

// What an editor holds, stored in the selected row's value.
void TakeField(HWND page, int id) {
    // The text goes to the row selected at this moment, so the message must be handled before the
    // selection moves to another row.
    const OptionRow* row = CurrentRow(page);
    if (!row) {
        return;
    }
    settings::SettingTable& table = *State().table;
    if (id == kNumber) {
        // The parsed number is written back to the field, so the user sees what was stored and not
        // what was typed. The table holds signed 32-bit values with the same bits: 4294967295 is
        // stored as -1.
        const std::uint32_t number = UnsignedNumber(FieldText(page, kNumber));
        SetDlgItemTextA(page, kNumber, std::to_string(number).c_str());
        table.SetNumber(row->name, static_cast<std::int32_t>(number));
    } else {
        table.SetText(row->name, FieldText(page, id));
    }
    RedrawRow(page, SelectedRow(page));
}

void SelectLogFile(HWND page) {
    const OptionRow* log_row = nullptr;
    for (const OptionRow& row : PageOf(page).rows) {
        // The row is found by its editor kind and not by the selection. If a page had several such
        // rows, the last would be used.
        if (row.editor == Editor::kFileName) {
            log_row = &row;
        }
    }
    if (!log_row) {
        return;
    }
    std::string filter = ResourceText(9091);
    for (char& c : filter) {
        // The dialog wants its filter as strings separated by zero bytes and closed by two. c_str
        // supplies one of the closing pair, so the resource text has to end in '|' to supply the
        // other.
        c = c == '|' ? '\0' : c;
    }
    const std::string title = ResourceText(9090);
    char file[512] = {};
    // The current value becomes the name the dialog proposes, cut to 511 characters if longer.
    lstrcpynA(file, State().table->Text(log_row->name).c_str(), sizeof file);
    OPENFILENAMEA choose{};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = page;
    choose.lpstrFilter = filter.c_str();
    choose.lpstrFile = file;
    choose.nMaxFile = sizeof file;
    choose.lpstrTitle = title.c_str();
    choose.Flags = OFN_NOTESTFILECREATE | OFN_HIDEREADONLY;
    // Cancelling or an error gives FALSE and leaves table, field and list as they were.
    if (GetOpenFileNameA(&choose)) {
        State().table->SetText(log_row->name, file);
        SetDlgItemTextA(page, kFile, file);
        RedrawRowNamed(page, log_row->name);
    }
}

// Gives the installer function the signature of TranslatorCall. On 32-bit Windows SQLGetTranslator
// uses another calling convention, so its address could not be stored in that pointer type
// directly.
BOOL SystemTranslator(HWND owner, char* name, WORD name_size, WORD* name_length, char* path,
                      WORD path_size, WORD* path_length, DWORD* option) {
    return SQLGetTranslator(owner, name, name_size, name_length, path, path_size, path_length,
                            option);
}

TranslatorCall& CurrentTranslator() {
    static TranslatorCall chooser = SystemTranslator;
    return chooser;
}

void SelectTranslator(HWND page) {
    settings::SettingTable& table = *State().table;
    char name[1024] = {};
    char path[2048] = {};
    // Name, path and option go in with their current values and are overwritten by the chooser, so
    // each serves as input and output.
    lstrcpynA(name, table.Text(settingrows::kTranslator.name).c_str(), sizeof name);
    lstrcpynA(path, table.Text(settingrows::kTranslateLib.name).c_str(), sizeof path);
    WORD name_length = 0;
    WORD path_length = 0;
    DWORD option = static_cast<DWORD>(table.Number(settingrows::kTranslateOption.name));
    if (!CurrentTranslator()(page, name, sizeof name, &name_length, path, sizeof path, &path_length,
                             &option)) {
        return;
    }
    // An empty name means no translator, so the path and option are cleared as well; otherwise the
    // table would keep a library that belongs to no translator.
    if (name[0] == '\0') {
        path[0] = '\0';
        option = 0;
    }
    table.SetText(settingrows::kTranslator.name,
                  std::string(name).substr(0, settings::kMaxTextLength));
    table.SetText(settingrows::kTranslateLib.name,
                  std::string(path).substr(0, settings::kMaxTextLength));
    table.SetNumber(settingrows::kTranslateOption.name, static_cast<std::int32_t>(option));
    SetDlgItemTextA(page, kTranslatorLibrary, path);
    // One choice changes three settings, so each of their rows is redrawn, whichever is selected.
    for (const settingrows::SettingRow* row :
         {&settingrows::kTranslator, &settingrows::kTranslateLib, &settingrows::kTranslateOption}) {
        RedrawRowNamed(page, row->name);
    }
}

}  // namespace

TranslatorCall InstallTranslatorCall(TranslatorCall call) {
    TranslatorCall previous = CurrentTranslator();
    // Null puts SystemTranslator back, so the pointer in use is never null.
    CurrentTranslator() = call ? call : SystemTranslator;
    return previous;
}

INT_PTR CALLBACK OptionPageProcedure(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    return ks::gui::GuardDialog([&]() -> INT_PTR {
        switch (message) {
            case WM_HELP:
                ShowPopup(PageOf(page).popups, *reinterpret_cast<const HELPINFO*>(lparam));
                return TRUE;
            case kRefreshPage: {
                // Read before FillList, which deletes all items and the selection with them. If
                // nothing was selected, row 0 is taken.
                const int selected = SelectedRow(page);
                FillList(page, selected < 0 ? 0 : selected);
                ShowEditor(page, SelectedRow(page));
                return TRUE;
            }
            case WM_INITDIALOG: {
                // Must come first: filling the list calls PageOf, and so may the notifications
                // that the list sends while rows are added and selected.
                SetWindowLongPtrA(page, DWLP_USER, lparam);
                HWND list = GetDlgItem(page, kList);
                SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT,
                             LVS_EX_FULLROWSELECT);
                AddListColumn(list, 0, 9204, 130);
                AddListColumn(list, 1, 9205, 150);
                for (int edit : {kNumber, kFile, kTranslatorLibrary, kText}) {
                    SendDlgItemMessageA(page, edit, EM_LIMITTEXT, settings::kMaxTextLength, 0);
                }
                FillList(page, 0);
                ShowEditor(page, 0);
                return TRUE;
            }
            case WM_NOTIFY: {
                const NMHDR* header = reinterpret_cast<const NMHDR*>(lparam);
                if (header->idFrom == kList &&
                    (header->code == LVN_ITEMCHANGED || header->code == NM_CLICK ||
                     header->code == NM_DBLCLK)) {
                    // The row is asked for anew instead of being taken from the notification,
                    // because one change of selection also reports the row that lost it.
                    ShowEditor(page, SelectedRow(page));
                }
                return FALSE;
            }
            case WM_COMMAND: {
                const int id = LOWORD(wparam);
                const int code = HIWORD(wparam);
                if (id == kChoices && code == CBN_SELCHANGE) {
                    const OptionRow* row = CurrentRow(page);
                    HWND combo = GetDlgItem(page, kChoices);
                    const LRESULT at = SendMessageA(combo, CB_GETCURSEL, 0, 0);
                    // CB_GETCURSEL gives -1 when nothing is chosen. Otherwise the item data holds
                    // the choice's value, put there by ShowEditor, so the displayed text is never
                    // parsed.
                    if (row && at >= 0) {
                        State().table->SetNumber(row->name, static_cast<std::int32_t>(SendMessageA(
                                                                combo, CB_GETITEMDATA, at, 0)));
                        RedrawRow(page, SelectedRow(page));
                    }
                } else if ((id == kNumber || id == kFile || id == kTranslatorLibrary ||
                            id == kText) &&
                           code == EN_KILLFOCUS) {
                    // Also reached from the main dialog, which sends EN_KILLFOCUS itself before OK
                    // or export.
                    TakeField(page, id);
                } else if (id == kSelectFile) {
                    SelectLogFile(page);
                } else if (id == kSelectTranslator) {
                    SelectTranslator(page);
                } else if (id == kDefaults) {
                    const int selected = SelectedRow(page);
                    // Resets the settings named by this page and leaves those of other pages
                    // alone. The change stays in the table until OK, so Cancel still discards it.
                    State().table->Reset(PageOf(page).names());
                    FillList(page, selected < 0 ? 0 : selected);
                    ShowEditor(page, SelectedRow(page));
                }
                return FALSE;
            }
        }
        return FALSE;
    });
}

}  // namespace ks::config
