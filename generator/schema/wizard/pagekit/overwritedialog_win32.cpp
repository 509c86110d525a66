// The question before the generation run replaces an existing file, and its answer.
#include "generator/schema/wizard/pagekit/overwritedialog_win32.h"

#include <cstdio>

#include "generator/schema/wizard/pagekit/pagekit_win32.h"
#include "generator/schema/wizard/pagekit/wizardstate_win32.h"
#include "generator/schema/wizard/resource.h"
#include "lib/gui/window/dialogguard.h"

namespace ks::defwiz {

namespace {

using ks::defgen::OverwriteAnswer;

// Asks whether an existing output file may be replaced and turns the pressed button into an
// OverwriteAnswer. AskOverwrite passes the address of the path as the dialog parameter, the
// procedure builds the question from it, and EndDialog hands the button's identifier back as the
// result. Two answers also outlast the dialog as flags in the shared state: yes to all and cancel.
INT_PTR CALLBACK OverwriteProc(HWND dialog, UINT message, WPARAM w, LPARAM l) {
    return gui::GuardDialog([&]() -> INT_PTR {
        switch (message) {
            case WM_INITDIALOG: {
                // The pointer is valid here because the dialog is modal: AskOverwrite, and with it
                // the caller's string, stays alive until the dialog ends.
                const auto* path = reinterpret_cast<const std::string*>(l);
                char text[2048];
                // A very long path is cut to fit the buffer, and snprintf still ends the text with
                // a null.
                std::snprintf(text, sizeof text,
                              "The output file\r\r%s\r\ralready exists! Overwrite?", path->c_str());
                SetDlgItemTextA(dialog, DEFGEN_IDC_STATUS, text);
                SendDlgItemMessageA(dialog, DEFGEN_IDC_OVERWRITE_ICON, STM_SETICON,
                                    reinterpret_cast<WPARAM>(LoadIcon(nullptr, IDI_WARNING)), 0);
                return TRUE;
            }
            case WM_COMMAND:
                switch (LOWORD(w)) {
                    case DEFGEN_IDC_OVERWRITE_YES:
                    case DEFGEN_IDC_OVERWRITE_YES_TO_ALL:
                    case DEFGEN_IDC_OVERWRITE_NO:
                    case DEFGEN_IDC_OVERWRITE_CANCEL:
                        EndDialog(dialog, LOWORD(w));
                        return TRUE;
                    // Escape arrives as IDCANCEL and is mapped to the Cancel button, so the caller
                    // has one value to handle.
                    case IDCANCEL:
                        EndDialog(dialog, DEFGEN_IDC_OVERWRITE_CANCEL);
                        return TRUE;
                    default:
                        return FALSE;
                }
            default:
                return FALSE;
        }
    });
}

}  // namespace

OverwriteAnswer AskOverwrite(HWND owner, const std::string& path) {
    WizardState& state = State();
    const INT_PTR button = DialogBoxParamA(state.instance, "DEFGEN_DLG_OVERWRITE_OUTPUT", owner,
                                           OverwriteProc, reinterpret_cast<LPARAM>(&path));
    switch (button) {
        case DEFGEN_IDC_OVERWRITE_YES:
            return OverwriteAnswer::kYes;
        case DEFGEN_IDC_OVERWRITE_YES_TO_ALL:
            state.overwrite_all = true;
            return OverwriteAnswer::kYesToAll;
        case DEFGEN_IDC_OVERWRITE_NO:
            return OverwriteAnswer::kNo;
        // Besides Cancel this takes the 0 or -1 that DialogBoxParamA returns when the dialog could
        // not be shown. Without an answer from the user, nothing is approved for overwriting.
        default:
            state.generation_cancel = true;
            return OverwriteAnswer::kCancel;
    }
}

}  // namespace ks::defwiz
