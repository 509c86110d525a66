// The Type Mappings tab: which SQL type the import gives to the fields of
// each COBOL usage. A row of the list is chosen, the combo box below names
// its SQL type; "Set Default Values" gives every usage the automatic type.
#include <commctrl.h>

#include <array>
#include <memory>

#include "generator/schema/settings/dialogparts.h"
#include "generator/schema/settings/resource.h"
#include "generator/schema/settings/tabs.h"
#include "generator/schema/settings/values/typemappings.h"
#include "lib/gui/dialogkit/listviewrows.h"
#include "lib/gui/window/dialogguard.h"

namespace ks::schema::settings {

namespace {

// Edits a list of COBOL usages and their SQL types in memory and stores it on request.
// TypeMappingsMessage creates the tab's state, keeps it with the window and sends each message to
// a step working on it. Choosing a row makes it current and shows its type in the combo box; a
// choice there goes into the mapping and back into the list. One index links kUsageRows, the
// mappings and the list rows, so the list must stay unsorted. The repository is read at creation
// and written on kSaveSettingsTab.
struct UsageRow {
    std::int32_t usage;
    UINT text;
};

// The rows of the list, in their order.
constexpr std::array<UsageRow, 8> kUsageRows = {{
    {8, DEFGEN_IDS_DISPLAY},
    {3, DEFGEN_IDS_COMP_3},
    {1, DEFGEN_IDS_COMP_1},
    {2, DEFGEN_IDS_COMP_2},
    {4, DEFGEN_IDS_COMP_4},
    {5, DEFGEN_IDS_COMP_5},
    {6, DEFGEN_IDS_COMP_6},
    {16, DEFGEN_IDS_COMP_0},
}};

// Belongs to the window: allocated on WM_INITDIALOG and freed on WM_NCDESTROY. The context is only
// borrowed and has to outlive the tab.
struct TypeMappingsTab {
    const SettingsContext* context;
    std::array<TypeMapping, kUsageRows.size()> mappings;
    int current = -1;  // the row the combo box shows, -1 before the first choice
};

// A type other than the three known ones gives an empty text, so its row shows a blank second
// column.
std::string SqlTypeText(const SettingsContext& context, std::int32_t sql_type) {
    switch (sql_type) {
        case kAutomaticSqlType:
            return LoadText(context.instance, DEFGEN_IDS_AUTOMATIC);
        case kDecimalSqlType:
            return "DECIMAL";
        case kNumericSqlType:
            return "NUMERIC";
        default:
            return "";
    }
}

void ShowRowType(HWND tab, const TypeMappingsTab& state, int row) {
    // Not const, because the list view macro takes a pointer to writable characters.
    std::string text =
        SqlTypeText(*state.context, state.mappings[static_cast<std::size_t>(row)].sql_type);
    ListView_SetItemText(GetDlgItem(tab, DEFGEN_IDC_TYPE_MAPPINGS), row, 1, text.data());
}

// The combo box on the current mapping's SQL type, its first entry when no
// entry has that type.
void ShowCurrentType(HWND tab, const TypeMappingsTab& state) {
    HWND combo = GetDlgItem(tab, DEFGEN_IDC_MAPPED_SQL_TYPE);
    // Callers make sure that current is not -1; cast to an unsigned index it would lie far outside
    // the array.
    const std::int32_t wanted = state.mappings[static_cast<std::size_t>(state.current)].sql_type;
    const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    LRESULT chosen = 0;
    for (LRESULT at = 0; at < count; ++at) {
        if (SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0) == wanted) {
            chosen = at;
            break;
        }
    }
    // Setting the selection from code sends no CBN_SELCHANGE, so TakeChosenType does not run and
    // the mapping stays as it is, even when the first entry stands in for an unlisted type.
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

void ShowTypeMappings(HWND tab, TypeMappingsTab& state) {
    const SettingsContext& context = *state.context;
    for (std::size_t i = 0; i < kUsageRows.size(); ++i) {
        // Done before the load, so that each row has its usage and a type whatever the repository
        // holds.
        state.mappings[i] = {kUsageRows[i].usage, kAutomaticSqlType};
    }
    LoadTypeMappings(context.queue, context.repository, state.mappings);
    ShowQueue(tab, context.queue);
    HWND list = GetDlgItem(tab, DEFGEN_IDC_TYPE_MAPPINGS);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    gui::InsertListViewColumn(list, 0, LoadText(context.instance, DEFGEN_IDS_COBOL_USAGE), 180);
    gui::InsertListViewColumn(list, 1, LoadText(context.instance, DEFGEN_IDS_SQL_TYPE), 100);
    for (std::size_t i = 0; i < kUsageRows.size(); ++i) {
        gui::AppendListViewRow(list, LoadText(context.instance, kUsageRows[i].text),
                               static_cast<LPARAM>(i));
        // The row must exist before its second column can be set, so this follows the append.
        ShowRowType(tab, state, static_cast<int>(i));
    }
    HWND combo = GetDlgItem(tab, DEFGEN_IDC_MAPPED_SQL_TYPE);
    // The item data is the SQL type itself; ShowCurrentType searches for it and TakeChosenType
    // copies it into the mapping.
    AddComboEntry(combo, SqlTypeText(context, kAutomaticSqlType), kAutomaticSqlType);
    AddComboEntry(combo, SqlTypeText(context, kDecimalSqlType), kDecimalSqlType);
    AddComboEntry(combo, SqlTypeText(context, kNumericSqlType), kNumericSqlType);
    // No row is current yet, so a choice would have no mapping to go to. ChooseSelectedRow enables
    // the box.
    EnableWindow(combo, FALSE);
}

void ChooseSelectedRow(HWND tab, TypeMappingsTab& state) {
    const int row = SelectedRow(GetDlgItem(tab, DEFGEN_IDC_TYPE_MAPPINGS));
    // With nothing selected the row is -1; the previous row then stays current and the combo box
    // still edits it.
    if (row < 0 || row >= static_cast<int>(kUsageRows.size())) {
        return;
    }
    // Set before ShowCurrentType, which reads it.
    state.current = row;
    SetDlgItemTextA(
        tab, DEFGEN_IDC_MAPPED_USAGE,
        LoadText(state.context->instance, kUsageRows[static_cast<std::size_t>(row)].text).c_str());
    ShowCurrentType(tab, state);
    EnableWindow(GetDlgItem(tab, DEFGEN_IDC_MAPPED_SQL_TYPE), TRUE);
}

void TakeChosenType(HWND tab, TypeMappingsTab& state) {
    if (state.current < 0) {
        return;
    }
    TypeMapping& mapping = state.mappings[static_cast<std::size_t>(state.current)];
    // Without a selection the fallback is the mapping's own type, so nothing changes.
    mapping.sql_type = static_cast<std::int32_t>(
        SelectedComboData(GetDlgItem(tab, DEFGEN_IDC_MAPPED_SQL_TYPE), mapping.sql_type));
    ShowRowType(tab, state, state.current);
}

// Changes only the mappings in memory; the repository keeps its values until the tab is told to
// store.
void ResetToDefaults(HWND tab, TypeMappingsTab& state) {
    ResetTypeMappings(state.mappings);
    for (std::size_t i = 0; i < kUsageRows.size(); ++i) {
        ShowRowType(tab, state, static_cast<int>(i));
    }
    // Before the first choice there is no current mapping to show, and the combo box is still
    // disabled.
    if (state.current >= 0) {
        ShowCurrentType(tab, state);
    }
}

void StoreTypeMappings(HWND tab, const TypeMappingsTab& state) {
    SaveTypeMappings(state.context->queue, state.context->repository, state.mappings);
    ShowQueue(tab, state.context->queue);
}

// A single click can pass here twice, as LVN_ITEMCHANGED and as NM_CLICK. That does no harm, since
// choosing a row only shows it again.
bool ChoosesRow(const NMHDR& header, LPARAM lparam) {
    if (header.idFrom != DEFGEN_IDC_TYPE_MAPPINGS) {
        return false;
    }
    if (header.code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lparam);
        // When the selection moves from row 2 to row 5, the list reports both. Only the report for
        // row 5 has LVIS_SELECTED in its new state, so only that one counts.
        return (change->uChanged & LVIF_STATE) != 0 && (change->uNewState & LVIS_SELECTED) != 0;
    }
    return header.code == NM_CLICK || header.code == NM_DBLCLK;
}

INT_PTR TypeMappingsMessage(HWND tab, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
        auto made = std::make_unique<TypeMappingsTab>();
        made->context = reinterpret_cast<const SettingsContext*>(lparam);
        // The state is attached to the window before the controls are filled. Notifications sent
        // meanwhile find it, and if filling throws, WM_NCDESTROY still frees it.
        ShowTypeMappings(tab, *KeepState(tab, std::move(made)));
        return TRUE;
    }
    TypeMappingsTab* state = StateOf<TypeMappingsTab>(tab);
    // The last message a window gets, so no later one can meet the freed state.
    if (message == WM_NCDESTROY) {
        DropState<TypeMappingsTab>(tab);
        return FALSE;
    }
    // Some messages, such as WM_SETFONT, arrive before WM_INITDIALOG, when there is no state yet.
    if (state == nullptr) {
        return FALSE;
    }
    if (message == kSaveSettingsTab) {
        StoreTypeMappings(tab, *state);
        return TRUE;
    }
    if (message == WM_NOTIFY && ChoosesRow(*reinterpret_cast<const NMHDR*>(lparam), lparam)) {
        ChooseSelectedRow(tab, *state);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wparam) == DEFGEN_IDC_MAPPED_SQL_TYPE &&
        HIWORD(wparam) == CBN_SELCHANGE) {
        TakeChosenType(tab, *state);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wparam) == DEFGEN_IDC_SET_DEFAULT_VALUES) {
        ResetToDefaults(tab, *state);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

INT_PTR CALLBACK TypeMappingsTabProc(HWND tab, UINT message, WPARAM wparam, LPARAM lparam) {
    // An exception must not pass through the system code that calls a dialog procedure, hence the
    // guard.
    return ks::gui::GuardDialog([&] { return TypeMappingsMessage(tab, message, wparam, lparam); });
}

}  // namespace ks::schema::settings
