// The filter dialog of the Select page: object name, catalog, schema and
// object type of the objects offered.
#include "generator/cobol/wizard/pagekit/pagekit_win32.h"
#include "generator/cobol/wizard/pages/pages_win32.h"
#include "generator/cobol/wizard/resource.h"
#include "lib/gui/window/dialogguard.h"
#include "toolkit/uiparts.h"

namespace ks::quickwiz {

namespace {

struct FilterField {
    int id;
    std::string WizardSettings::*setting;
};

// Filling the dialog and reading it back both loop over this table, so another filter needs one
// entry here besides its edit and its setting.
constexpr FilterField kFilterFields[] = {
    {IDC_FILTER_OBJECT, &WizardSettings::ObjectNameFilter},
    {IDC_FILTER_CATALOG, &WizardSettings::CatalogFilter},
    {IDC_FILTER_SCHEMA, &WizardSettings::SchemaNameFilter},
    {IDC_FILTER_TYPE, &WizardSettings::ObjectTypeFilter},
};

INT_PTR CALLBACK FilterDialogProc(HWND dialog, UINT message, WPARAM w, LPARAM l) {
    return ks::gui::GuardDialog([&]() -> INT_PTR {
        if (message == WM_INITDIALOG) {
            // DialogBoxParamA hands over the state itself, not a PROPSHEETPAGE as the wizard's
            // pages get, so it is stored directly and not through KeepState. It lies in the slot
            // StateOf reads, so that works on this dialog too.
            SetWindowLongPtrA(dialog, DWLP_USER, l);
            KSCCenterWindowS(dialog);
            auto& state = *reinterpret_cast<WizardState*>(l);
            for (const FilterField& field : kFilterFields) {
                SendDlgItemMessageA(dialog, field.id, EM_LIMITTEXT, 255, 0);
                SetItemText(dialog, field.id, state.settings.*field.setting);
            }
            return TRUE;
        }
        if (message != WM_COMMAND) {
            return FALSE;
        }
        auto* state = reinterpret_cast<WizardState*>(GetWindowLongPtrA(dialog, DWLP_USER));
        switch (LOWORD(w)) {
            case IDOK:
                for (const FilterField& field : kFilterFields) {
                    // The settings change only here, all four together; an emptied edit stores an
                    // empty filter.
                    state->settings.*field.setting = ItemText(dialog, field.id);
                }
                EndDialog(dialog, 1);
                return TRUE;
            // Esc arrives as this command as well as the Cancel button; the edits are dropped and
            // the filters keep their values.
            case IDCANCEL:
                EndDialog(dialog, 0);
                return TRUE;
            default:
                return FALSE;  // Help has no action
        }
    });
}

}  // namespace

// The dialog is modal, so the pointer to `state` is used only while this call lasts. Comparing
// with 1 makes a dialog that could not be created, which answers -1, count as cancelled.
bool RunFilterDialog(HWND owner, WizardState& state) {
    return DialogBoxParamA(state.instance, "FILTERDIALOG", owner, FilterDialogProc,
                           reinterpret_cast<LPARAM>(&state)) == 1;
}

}  // namespace ks::quickwiz
