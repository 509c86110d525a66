// The "Language Options" page: the language list, the dialog of the one
// language (its "Type Mappings" and "Runtime Settings" tabs) and those two
// pages.
#include <windows.h>

#include <commctrl.h>

#include "lib/gui/dialogkit/listviewrows.h"
#include "lib/gui/window/dialogguard.h"
#include "runtime/settingrows/settingrows.h"
#include "tools/config/configstate_win32.h"
#include "tools/config/typelists.h"
#include "tools/settings/typemapping.h"

namespace ks::config {

namespace {

constexpr int kLanguages = 4004;
constexpr int kLanguageTab = 2004;
constexpr int kMappingList = 4000;
constexpr int kDefaults = 3003;
constexpr int kType = 4001;
constexpr int kLength = 5000;
constexpr int kNull = 4005;
constexpr int kLayout = 4007;
constexpr int kSplitYear = 5005;
constexpr int kSimulateIndexes = 3004;
constexpr int kRedirector = 3005;

// Declared ahead because LanguagePages() takes the addresses of both procedures, whose bodies come
// further down.
INT_PTR CALLBACK MappingPageProcedure(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK RuntimePageProcedure(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

const std::vector<PageDescriptor>& LanguagePages() {
    static const std::vector<PageDescriptor> pages = {
        {1301, 9010, MappingPageProcedure, 0, nullptr},
        {1302, 9011, RuntimePageProcedure, 0, nullptr},
    };
    return pages;
}

// Filled once the language dialog is initialised and read at each tab change. There is a single
// vector for the process, so a second language dialog would overwrite the page handles of the
// first; another language would need its own storage.
std::vector<HWND>& LanguageTabPages() {
    static std::vector<HWND> pages;
    return pages;
}

INT_PTR CALLBACK LanguageDialogProcedure(HWND dialog, UINT message, WPARAM, LPARAM lparam) {
    return ks::gui::GuardDialog([&]() -> INT_PTR {
        if (message == WM_INITDIALOG) {
            LanguageTabPages() = CreateTabPages(GetDlgItem(dialog, kLanguageTab), LanguagePages());
            return TRUE;
        }
        if (message == WM_NOTIFY) {
            const NMHDR* header = reinterpret_cast<const NMHDR*>(lparam);
            if (header->idFrom == kLanguageTab && header->code == TCN_SELCHANGE) {
                ShowSelectedPage(header->hwndFrom, LanguageTabPages());
            }
        }
        return FALSE;
    });
}

// Does no range check: `index` must be a position in MappingRows(). List positions serve as such
// because FillMappings inserts the rows in that order. Callers working from ShownRow() must rule
// out -1 first, since the cast would turn it into a huge index.
const settings::MappingRow& RowAt(int index) {
    return settings::MappingRows()[static_cast<std::size_t>(index)];
}

// The row whose editors are shown; -1 before the first is.
int& ShownRow() {
    // Shared by the list notifications, the editors' commands and the refresh. FillMappings sets
    // it back to -1 while it rebuilds the list, and ShowMapping gives it a row again; at -1,
    // TakeLength and the WM_COMMAND branch leave the table alone.
    static int row = -1;
    return row;
}

// Reads the setting table, not the editors, so a new value must be stored before this is called.
// The layout has no column of its own, which is why a layout change needs no redraw.
void RedrawMapping(HWND page, int index) {
    const settings::MappingRow& row = RowAt(index);
    const settings::SettingTable& table = *State().table;
    HWND list = GetDlgItem(page, kMappingList);
    gui::SetListViewItemText(list, index, 1, std::string(CobolTypeText(table.Number(row.name))));
    gui::SetListViewItemText(
        list, index, 2,
        row.length_name.empty() ? "" : std::to_string(table.Number(row.length_name)));
    // Stays empty, and so blanks the column, when the stored number matches none of the NULL
    // choices.
    std::string null_text;
    for (const NullChoice& choice : NullChoices()) {
        if (choice.code == table.Number(row.null_name)) {
            null_text = choice.text;
        }
    }
    gui::SetListViewItemText(list, index, 3, null_text);
}

// Rebuilds the whole list and loses the shown row on the way. A caller that wants to keep the row
// must read ShownRow() beforehand, pass it as `selected` and call ShowMapping afterwards to load
// the editors.
void FillMappings(HWND page, int selected) {
    HWND list = GetDlgItem(page, kMappingList);
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    ShownRow() = -1;
    int index = 0;
    for (const settings::MappingRow& row : settings::MappingRows()) {
        // The copy supplies the terminating NUL that a string_view does not promise, and the
        // writable pointer that LVITEMA asks for.
        std::string name(row.name);
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = index;
        item.pszText = name.data();
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        // The item has to exist before its other columns can be set, so the redraw follows the
        // insertion. The index moves on only after the call has received the current one.
        RedrawMapping(page, index++);
    }
    SelectListRow(list, selected);
}

// Stores `data` beside the text so that a choice can later be read back as a code instead of a
// position. The position comes from the reply to CB_ADDSTRING, because a sorting combo box need
// not append at the end.
void AddComboEntry(HWND combo, std::string_view text, LPARAM data, bool current) {
    const LRESULT at =
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::string(text).c_str()));
    SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
    if (current) {
        SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
}

// Covers a stored number that matches no entry. Only the display changes: CB_SETCURSEL raises no
// CBN_SELCHANGE, so the table keeps its number until the user makes a choice.
void SelectFirstWhenNone(HWND combo) {
    if (SendMessageA(combo, CB_GETCURSEL, 0, 0) < 0) {
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
    }
}

// The layouts of the chosen type: disabled and "<unused>" when it takes none.
void FillLayouts(HWND page, const settings::MappingRow& row) {
    HWND types = GetDlgItem(page, kType);
    HWND layouts = GetDlgItem(page, kLayout);
    SendMessageA(layouts, CB_RESETCONTENT, 0, 0);
    // The position in the type combo box is used directly as an index into AllowedTypesOf(). This
    // holds only while that box is filled for the same row and in the same order, as ShowMapping
    // does before calling here; sorting the box would pair a type with the layouts of another.
    const LRESULT chosen = SendMessageA(types, CB_GETCURSEL, 0, 0);
    const std::vector<AllowedType>& allowed = AllowedTypesOf(row.sql_type);
    const AllowedType* type = chosen >= 0 ? &allowed[static_cast<std::size_t>(chosen)] : nullptr;
    // Three cases end in the disabled placeholder: no type is chosen, the chosen type has no
    // layouts, or the row has no setting to hold one. The null test must come first, as the second
    // reads through the pointer.
    if (!type || type->layouts.empty() || row.layout_name.empty()) {
        AddComboEntry(layouts, ResourceText(9203), 0, true);
        EnableWindow(layouts, FALSE);
        return;
    }
    const std::int32_t current = State().table->Number(row.layout_name);
    for (std::int32_t layout : type->layouts) {
        // If a type allows layouts 1 and 2 and the table holds 2, the second entry is selected. If
        // the table holds 5, neither matches and the call after the loop shows layout 1.
        AddComboEntry(layouts, LayoutText(layout), layout, layout == current);
    }
    SelectFirstWhenNone(layouts);
    EnableWindow(layouts, TRUE);
}

// Loads the editors of one row from the table. The type combo box must be filled and have its
// selection before FillLayouts runs, because the layouts offered depend on the type chosen there.
void ShowMapping(HWND page, int index) {
    ShownRow() = index;
    const settings::MappingRow& row = RowAt(index);
    const settings::SettingTable& table = *State().table;
    HWND types = GetDlgItem(page, kType);
    SendMessageA(types, CB_RESETCONTENT, 0, 0);
    for (const AllowedType& type : AllowedTypesOf(row.sql_type)) {
        AddComboEntry(types, CobolTypeText(type.code), type.code,
                      type.code == table.Number(row.name));
    }
    SelectFirstWhenNone(types);
    FillLayouts(page, row);
    HWND nulls = GetDlgItem(page, kNull);
    SendMessageA(nulls, CB_RESETCONTENT, 0, 0);
    for (const NullChoice& choice : NullChoices()) {
        AddComboEntry(nulls, choice.text, choice.code, choice.code == table.Number(row.null_name));
    }
    SelectFirstWhenNone(nulls);
    const bool has_length = !row.length_name.empty();
    // A row without a length shows the placeholder text in a disabled field. TakeLength skips such
    // rows, so the placeholder is never parsed as a number.
    SetDlgItemTextA(page, kLength,
                    has_length ? std::to_string(table.Number(row.length_name)).c_str()
                               : ResourceText(9203).c_str());
    EnableWindow(GetDlgItem(page, kLength), has_length);
}

// The length field into the shown row (0 and what is no number give 1024).
void TakeLength(HWND page) {
    if (ShownRow() < 0 || RowAt(ShownRow()).length_name.empty()) {
        return;
    }
    char text[32] = {};
    GetDlgItemTextA(page, kLength, text, sizeof text);
    std::uint32_t length = UnsignedNumber(text);
    if (length == 0) {
        // The length setting has the read rule kNotZero, so a 0 is replaced here before it can
        // reach the table.
        length = settings::kDefaultLongLength;
    }
    State().table->SetNumber(RowAt(ShownRow()).length_name, static_cast<std::int32_t>(length));
    RedrawMapping(page, ShownRow());
}

// Returns the code stored by AddComboEntry, not the position; 0 when nothing is selected.
std::int32_t ChosenData(HWND page, int combo) {
    const LRESULT at = SendDlgItemMessageA(page, combo, CB_GETCURSEL, 0, 0);
    return at < 0
               ? 0
               : static_cast<std::int32_t>(SendDlgItemMessageA(page, combo, CB_GETITEMDATA, at, 0));
}

INT_PTR CALLBACK MappingPageProcedure(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    return ks::gui::GuardDialog([&]() -> INT_PTR {
        switch (message) {
            case WM_HELP:
                ShowPopup(PopupSet::kLanguage, *reinterpret_cast<const HELPINFO*>(lparam));
                return TRUE;
            case kRefreshPage: {
                // Read before FillMappings, which sets the shown row to -1. A page that has shown
                // no row yet starts with the first.
                const int selected = ShownRow() < 0 ? 0 : ShownRow();
                FillMappings(page, selected);
                ShowMapping(page, selected);
                return TRUE;
            }
            case WM_INITDIALOG: {
                HWND list = GetDlgItem(page, kMappingList);
                SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT,
                             LVS_EX_FULLROWSELECT);
                AddListColumn(list, 0, 9200, 130);
                AddListColumn(list, 1, 9201, 150);
                AddListColumn(list, 2, 9202, 80);
                AddListColumn(list, 3, 9206, 100);
                FillMappings(page, 0);
                ShowMapping(page, 0);
                return TRUE;
            }
            case WM_NOTIFY: {
                const NMLISTVIEW* change = reinterpret_cast<const NMLISTVIEW*>(lparam);
                if (change->hdr.idFrom == kMappingList && change->hdr.code == LVN_ITEMCHANGED) {
                    // Moving from row 2 to row 5 takes the selection from 2 and gives it to 5.
                    // When 2 loses it while still the shown row, its length field is stored; this
                    // has to happen before ShowMapping(5) overwrites the field.
                    if ((change->uOldState & LVIS_SELECTED) &&
                        !(change->uNewState & LVIS_SELECTED) && change->iItem == ShownRow()) {
                        TakeLength(page);
                    }
                    // Only the step from unselected to selected loads the editors, so other state
                    // changes, such as focus, do not refill them.
                    if (!(change->uOldState & LVIS_SELECTED) &&
                        (change->uNewState & LVIS_SELECTED)) {
                        ShowMapping(page, change->iItem);
                    }
                }
                return FALSE;
            }
            case WM_COMMAND: {
                const int id = LOWORD(wparam);
                const int code = HIWORD(wparam);
                if (ShownRow() < 0) {
                    return FALSE;
                }
                const settings::MappingRow& row = RowAt(ShownRow());
                settings::SettingTable& table = *State().table;
                // The length is taken when the field loses the focus rather than at each
                // keystroke, so a half-typed number is not stored or replaced by the default.
                if (id == kLength && code == EN_KILLFOCUS) {
                    TakeLength(page);
                } else if (id == kType && code == CBN_SELCHANGE) {
                    // The new type is stored first because RedrawMapping reads it from the table.
                    // FillLayouts works from the combo box's selection, which has already changed
                    // when CBN_SELCHANGE arrives.
                    table.SetNumber(row.name, ChosenData(page, kType));
                    FillLayouts(page, row);
                    RedrawMapping(page, ShownRow());
                } else if (id == kNull && code == CBN_SELCHANGE) {
                    table.SetNumber(row.null_name, ChosenData(page, kNull));
                    RedrawMapping(page, ShownRow());
                } else if (id == kLayout && code == CBN_SELCHANGE && !row.layout_name.empty()) {
                    table.SetNumber(row.layout_name, ChosenData(page, kLayout));
                } else if (id == kDefaults) {
                    // Kept in a local because FillMappings clears the shown row. The loop resets
                    // the settings of all rows, not just the shown one, so the whole list is
                    // rebuilt.
                    const int selected = ShownRow();
                    for (const settings::MappingRow& each : settings::MappingRows()) {
                        table.Reset(std::vector<std::string_view>{
                            each.name, each.null_name, each.length_name, each.layout_name});
                    }
                    FillMappings(page, selected);
                    ShowMapping(page, selected);
                }
                return FALSE;
            }
        }
        return FALSE;
    });
}

void ShowRuntimeValues(HWND page) {
    const settings::SettingTable& table = *State().table;
    // The stored 32 bits are shown unsigned: a stored -1 appears as 4294967295, matching the
    // unsigned reading when the field is taken back.
    SetDlgItemTextA(
        page, kSplitYear,
        std::to_string(static_cast<std::uint32_t>(table.Number(settingrows::kSplitYearName)))
            .c_str());
    CheckDlgButton(page, kSimulateIndexes,
                   table.Number(settingrows::kSimulateIndexesName) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(page, kRedirector,
                   table.Number(settingrows::kEnableRedirectorName) ? BST_CHECKED : BST_UNCHECKED);
}

INT_PTR CALLBACK RuntimePageProcedure(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    return ks::gui::GuardDialog([&]() -> INT_PTR {
        if (message == WM_HELP) {
            ShowPopup(PopupSet::kLanguage, *reinterpret_cast<const HELPINFO*>(lparam));
            return TRUE;
        }
        if (message == WM_INITDIALOG || message == kRefreshPage) {
            ShowRuntimeValues(page);
            return TRUE;
        }
        if (message != WM_COMMAND) {
            return FALSE;
        }
        settings::SettingTable& table = *State().table;
        const int id = LOWORD(wparam);
        if (id == kSimulateIndexes || id == kRedirector) {
            table.SetNumber(id == kSimulateIndexes ? settingrows::kSimulateIndexesName
                                                   : settingrows::kEnableRedirectorName,
                            IsDlgButtonChecked(page, id) == BST_CHECKED ? 1 : 0);
        } else if (id == kSplitYear && HIWORD(wparam) == EN_KILLFOCUS) {
            char text[32] = {};
            GetDlgItemTextA(page, kSplitYear, text, sizeof text);
            // UnsignedNumber gives 0 both for a typed 0 and for text that is no number, so a real
            // zero is recognised by its exact text. "0" and "50" are stored; "abc" leaves the
            // table unchanged.
            if (std::string_view(text) == "0" || UnsignedNumber(text) != 0) {
                table.SetNumber(settingrows::kSplitYearName,
                                static_cast<std::int32_t>(UnsignedNumber(text)));
            }
            // Runs after accepted and refused input alike, so a refused entry gives way to the
            // value still in the table.
            ShowRuntimeValues(page);
        }
        return FALSE;
    });
}

}  // namespace

// Each entry of the language combo box carries the window handle of its dialog as item data, and a
// selection change shows that dialog and hides the others.
INT_PTR CALLBACK LanguagePageProcedure(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    return ks::gui::GuardDialog([&]() -> INT_PTR {
        if (message == WM_HELP) {
            ShowPopup(PopupSet::kLanguage, *reinterpret_cast<const HELPINFO*>(lparam));
            return TRUE;
        }
        if (message == WM_INITDIALOG) {
            HWND languages = GetDlgItem(page, kLanguages);
            HWND dialog = CreateDialogParamA(State().resources, MAKEINTRESOURCEA(1300), page,
                                             LanguageDialogProcedure, 0);
            RECT below;
            GetWindowRect(languages, &below);
            // GetWindowRect gives screen coordinates, while SetWindowPos places a child relative
            // to its parent. The rectangle is converted as two points, its top-left and
            // bottom-right corners.
            MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&below), 2);
            SetWindowPos(dialog, nullptr, 0, below.bottom + 4, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            const LRESULT at = SendMessageA(languages, CB_ADDSTRING, 0,
                                            reinterpret_cast<LPARAM>(ResourceText(9400).c_str()));
            SendMessageA(languages, CB_SETITEMDATA, static_cast<WPARAM>(at),
                         reinterpret_cast<LPARAM>(dialog));
            ShowWindow(dialog, SW_SHOW);
            // Setting the selection from code sends no CBN_SELCHANGE, so the dialog is shown
            // explicitly above instead of by the branch below.
            SendMessageA(languages, CB_SETCURSEL, 0, 0);
            return TRUE;
        }
        if (message == WM_COMMAND && LOWORD(wparam) == kLanguages &&
            HIWORD(wparam) == CBN_SELCHANGE) {
            HWND languages = GetDlgItem(page, kLanguages);
            const LRESULT chosen = SendMessageA(languages, CB_GETCURSEL, 0, 0);
            const LRESULT count = SendMessageA(languages, CB_GETCOUNT, 0, 0);
            for (LRESULT at = 0; at < count; ++at) {
                ShowWindow(reinterpret_cast<HWND>(SendMessageA(languages, CB_GETITEMDATA, at, 0)),
                           at == chosen ? SW_SHOW : SW_HIDE);
            }
        }
        return FALSE;
    });
}

}  // namespace ks::config
