// The Target page: the kind of output and the table of its options, each
// changed through the one editor of its value kind.
#include <windows.h>

#include <commctrl.h>

#include "generator/cobol/wizard/pagekit/pagekit_win32.h"
#include "generator/cobol/wizard/pages/pages_win32.h"
#include "generator/cobol/wizard/resource.h"
#include "lib/gui/dialogkit/listviewrows.h"

namespace ks::quickwiz {

namespace {

// ShowEditor hides each of these before it shows the one that fits the option. A new editor
// control must be added here, or it would stay visible beside the next option's editor. A file
// name takes two entries, the edit field and its button.
constexpr int kValueEditors[] = {IDC_VALUE_CHOICE, IDC_VALUE_NUMBER, IDC_FILE_NAME, IDC_FILE_SELECT,
                                 IDC_VALUE_TEXT};

// Takes only a number, because ValueText is given this function as its source of texts and has no
// wizard state to pass along. The strings therefore come from the module of the running program.
std::string TextOfNumber(int number) {
    return LoadText(GetModuleHandleA(nullptr), number);
}

// The option of the list's selected item, or null.
const OptionRow* CurrentOption(HWND page, const WizardState& state) {
    // The item's index serves as the option's index, which holds because ShowOptions inserts the
    // rows in table order. With nothing selected the index is -1 and the result is null. Callers
    // use the pointer after `options` is gone, and TakeValue subtracts the start of a later
    // OptionsOf from it, so OptionsOf must give a view of one lasting table and not a copy.
    const int item = ListView_GetNextItem(GetDlgItem(page, IDC_OPTIONS), -1, LVNI_SELECTED);
    const auto options = OptionsOf(state.kind);
    return item >= 0 && static_cast<std::size_t>(item) < options.size() ? &options[item] : nullptr;
}

void ShowValueText(HWND page, const WizardState& state, int item) {
    const std::string value = ValueText(OptionsOf(state.kind)[item], state.settings, TextOfNumber);
    HWND list = GetDlgItem(page, IDC_OPTIONS);
    // The cast is there because the list view structure has a non-const text pointer; the control
    // copies the text, so the local string need only last for the call.
    ListView_SetItemText(list, item, 1, const_cast<char*>(value.c_str()));
    // Labels and values whole, also a value just typed.
    gui::FitListViewColumns(list, 2);
}

void ShowEditor(HWND page, const WizardState& state) {
    const OptionRow* option = CurrentOption(page, state);
    for (int id : kValueEditors) {
        ShowWindow(GetDlgItem(page, id), SW_HIDE);
    }
    if (option == nullptr) {
        SetItemText(page, IDC_VALUE_LABEL, "");
        return;
    }
    SetItemText(page, IDC_VALUE_LABEL, TextOfNumber(option->label) + ":");
    switch (option->kind) {
        case ValueKind::kChoice: {
            HWND combo = GetDlgItem(page, IDC_VALUE_CHOICE);
            SendMessageA(combo, CB_RESETCONTENT, 0, 0);
            // No entry is selected until one matches the setting. If none does, the box stays
            // blank and TakeValue stores nothing until the user picks an entry.
            SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
            for (const Choice& choice : option->choices) {
                const LRESULT at =
                    SendMessageA(combo, CB_ADDSTRING, 0,
                                 reinterpret_cast<LPARAM>(TextOfNumber(choice.label).c_str()));
                // The value is attached at the index the box returned for the text, so label and
                // value stay paired wherever the box puts the entry.
                SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), choice.value);
                if (choice.value == state.settings.*option->number) {
                    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
                }
            }
            ShowWindow(combo, SW_SHOW);
            break;
        }
        case ValueKind::kNumber:
            // Changing the text of an edit field can raise EN_CHANGE, which TargetCommand passes
            // to TakeValue. The selected item must already be this option by then, or the value
            // would be stored under another one.
            SetItemText(page, IDC_VALUE_NUMBER, std::to_string(state.settings.*option->number));
            ShowWindow(GetDlgItem(page, IDC_VALUE_NUMBER), SW_SHOW);
            break;
        case ValueKind::kFileName:
            // One less than the option's size leaves room for the closing null: a size of 260 lets
            // the user type 259 characters. The limit is set each time because the same field
            // serves options of different sizes.
            SendDlgItemMessageA(page, IDC_FILE_NAME, EM_LIMITTEXT, option->size - 1, 0);
            SetItemText(page, IDC_FILE_NAME, state.settings.*option->text);
            ShowWindow(GetDlgItem(page, IDC_FILE_NAME), SW_SHOW);
            ShowWindow(GetDlgItem(page, IDC_FILE_SELECT), SW_SHOW);
            break;
        case ValueKind::kText:
            SendDlgItemMessageA(page, IDC_VALUE_TEXT, EM_LIMITTEXT, option->size - 1, 0);
            SetItemText(page, IDC_VALUE_TEXT, state.settings.*option->text);
            ShowWindow(GetDlgItem(page, IDC_VALUE_TEXT), SW_SHOW);
            break;
    }
}

void ShowOptions(HWND page, WizardState& state) {
    PropSheet_SetWizButtons(GetParent(page), PSWIZB_BACK | PSWIZB_NEXT);
    HWND kinds = GetDlgItem(page, IDC_KIND);
    const LRESULT chosen = SendMessageA(kinds, CB_GETCURSEL, 0, 0);
    // The kind is set before the list is touched, because the rows below and the notifications
    // they raise are all looked up in OptionsOf(state.kind). The box has a selection from the
    // start, as PrepareTarget chooses its first entry.
    state.kind = static_cast<OutputKind>(
        SendMessageA(kinds, CB_GETITEMDATA, static_cast<WPARAM>(chosen), 0));
    HWND list = GetDlgItem(page, IDC_OPTIONS);
    ListView_DeleteAllItems(list);
    int at = 0;
    for (const OptionRow& option : OptionsOf(state.kind)) {
        std::string label = TextOfNumber(option.label);
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        // Row n must show option n, since CurrentOption goes from the list's index straight to the
        // table. A sorted list would break this.
        item.iItem = at;
        item.pszText = label.data();
        ListView_InsertItem(list, &item);
        ShowValueText(page, state, at++);
    }
    ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Called directly although selecting the row also sends a notification: for a kind without
    // options there is no row to select, and this call then hides the editor of the previous kind.
    ShowEditor(page, state);
}

// The editor's value stored at once, and shown in the list.
void TakeValue(HWND page, WizardState& state, int editor) {
    const OptionRow* option = CurrentOption(page, state);
    if (option == nullptr) {
        return;
    }
    std::string text = ItemText(page, editor);
    // The box's own text is a label, so it is replaced by the value attached to the entry, written
    // as a decimal number: an entry with value 2 is passed on as "2". StoreValue thus gets text
    // from every editor.
    if (editor == IDC_VALUE_CHOICE) {
        const LRESULT at = SendDlgItemMessageA(page, editor, CB_GETCURSEL, 0, 0);
        if (at < 0) {
            return;
        }
        text = std::to_string(
            SendDlgItemMessageA(page, editor, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    }
    // When StoreValue does not accept the text, the list goes on showing the stored value while
    // the editor keeps what was typed.
    if (StoreValue(*option, text, state.settings)) {
        // The distance from the start of the table gives the row: the third option yields 2.
        ShowValueText(page, state, static_cast<int>(option - OptionsOf(state.kind).data()));
    }
}

void ChooseEditor(HWND page, WizardState& state) {
    const OptionRow* option = CurrentOption(page, state);
    // An option without a text member has a null member pointer here, which must not be applied to
    // the settings in the next step.
    if (option == nullptr || option->text == nullptr) {
        return;
    }
    std::string path = state.settings.*option->text;
    if (ChooseFile(page, LoadText(state.instance, IDS_FILE_SELECTION),
                   LoadFilter(state.instance, IDS_EXECUTABLES_FILTER), OFN_HIDEREADONLY,
                   option->size, path)) {
        // Only the field is changed here; its EN_CHANGE then leads through TargetCommand to
        // TakeValue, which stores the path and updates the list.
        SetItemText(page, IDC_FILE_NAME, path);
    }
}

void PrepareTarget(HWND page, WizardState& state) {
    HWND kinds = GetDlgItem(page, IDC_KIND);
    // The entries get 1, 2 and 3 in the order of the loop, and ShowOptions casts these numbers to
    // OutputKind. The order of the strings must therefore follow the values of that enumeration.
    int data = 1;
    for (int kind : {IDS_KIND_FILE_IO, IDS_KIND_EMBEDDED_SQL, IDS_KIND_SQL_SCRIPT}) {
        const LRESULT at =
            SendMessageA(kinds, CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(LoadText(state.instance, kind).c_str()));
        SendMessageA(kinds, CB_SETITEMDATA, static_cast<WPARAM>(at), data++);
    }
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the options are not filled in here but when the page
    // becomes active.
    SendMessageA(kinds, CB_SETCURSEL, 0, 0);
    PrepareListView(GetDlgItem(page, IDC_OPTIONS), state.instance,
                    {{IDS_COLUMN_OPTION, 170}, {IDS_COLUMN_VALUE, 100}});
}

INT_PTR TargetNotice(HWND page, WizardState& state, const NMHDR& notice) {
    if (notice.idFrom == IDC_OPTIONS) {
        // The notice is read as an NMLISTVIEW only after its code has proved to be
        // LVN_ITEMCHANGED, as other codes come with other structures. Of the two changes sent when
        // the selection moves, only the one that gains it counts. Clicks are taken as well, so
        // that a click which leaves nothing selected hides the editor.
        const bool chosen =
            notice.code == NM_CLICK || notice.code == NM_DBLCLK ||
            (notice.code == LVN_ITEMCHANGED &&
             (reinterpret_cast<const NMLISTVIEW&>(notice).uNewState & LVIS_SELECTED) != 0);
        if (chosen) {
            ShowEditor(page, state);
        }
        return FALSE;
    }
    switch (notice.code) {
        case PSN_SETACTIVE:
            ShowOptions(page, state);
            return Answer(page, 0);
        // Nothing is left to check or save, because TakeValue has stored each accepted value as it
        // was entered.
        case PSN_WIZNEXT:
            return Answer(page, 0);
        default:
            return FALSE;
    }
}

INT_PTR TargetCommand(HWND page, WizardState& state, int id, int code) {
    if (id == IDC_KIND && code == CBN_SELCHANGE) {
        ShowOptions(page, state);
    } else if (id == IDC_VALUE_CHOICE && code == CBN_SELCHANGE) {
        TakeValue(page, state, id);
    } else if ((id == IDC_VALUE_NUMBER || id == IDC_FILE_NAME || id == IDC_VALUE_TEXT) &&
               code == EN_CHANGE) {
        TakeValue(page, state, id);
    } else if (id == IDC_FILE_SELECT && code == BN_CLICKED) {
        ChooseEditor(page, state);
    } else {
        return FALSE;
    }
    return TRUE;
}

constexpr PageHandlers kTargetPage = {PrepareTarget, TargetNotice, TargetCommand};

}  // namespace

INT_PTR CALLBACK TargetPageProc(HWND page, UINT message, WPARAM w, LPARAM l) {
    return DispatchPage(page, message, w, l, kTargetPage);
}

}  // namespace ks::quickwiz
