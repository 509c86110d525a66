// The select-directory and select-file dialogs.
#include <windows.h>

#include <string>

#include "lib/base/platform/entryguard.h"
#include "lib/gui/files/directorytree.h"
#include "lib/gui/files/filebrowser.h"
#include "lib/gui/window/dialogguard.h"
#include "lib/gui/window/notification.h"
#include "lib/gui/window/placement.h"
#include "toolkit/module.h"
#include "toolkit/resource.h"
#include "toolkit/uiparts.h"

namespace ks::toolkit {

namespace {

// Runs the two modal selection dialogs. Select checks the request and passes it to the dialog;
// Start keeps its address in the dialog and sets the pane's root; notifications from the pane fill
// the edit field; and Finish copies that field into the caller's buffer on OK. The field, not the
// pane, decides the result. The select-file dialog also places its controls itself, using sizes
// shared by all its instances.
constexpr int kDirectoryTreeId = 3001;
constexpr int kDirectoryEditId = 4001;
constexpr int kFileBrowserId = 5000;
constexpr int kFileLabelId = 3000;
constexpr int kFileEditId = 4000;
constexpr int kMargin = 10;
// Counted without the NUL: a joined path of 1023 characters is accepted, one of 1024 is refused.
constexpr std::size_t kJoinedPathMax = 1023;

// Valid only once Start has stored the pointer. The request belongs to the caller and outlives the
// dialog because DialogBoxParamA does not return until the dialog ends.
const KSCSELECTDIRECTORY* RequestOf(HWND dialog) {
    return reinterpret_cast<const KSCSELECTDIRECTORY*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// Null, empty and spaces-only texts are blank; a tab or any other character makes the text count.
bool Blank(const char* text) {
    if (text == nullptr) {
        return true;
    }
    for (; *text != '\0'; ++text) {
        if (*text != ' ') {
            return false;
        }
    }
    return true;
}

// WM_INITDIALOG of both: the request kept, the caption, the start path
// handed to the pane.
void Start(HWND dialog, LPARAM l, int pane) {
    const auto* request = reinterpret_cast<const KSCSELECTDIRECTORY*>(l);
    // Has to be done at initialisation, since later messages do not carry the request and Finish
    // finds it only here.
    SetWindowLongPtrA(dialog, DWLP_USER, l);
    ks::gui::CenterWindow(dialog);
    if (!Blank(request->pszTitle)) {
        SetWindowTextA(dialog, request->pszTitle);
    }
    // The path goes to the pane as it is, null included, which is what SelectFile supplies.
    SendDlgItemMessageA(dialog, pane, ks::gui::kSetRoot, 0, reinterpret_cast<LPARAM>(request->pszInitialPath));
}

// OK: the field's text into the caller's buffer. A path longer than the
// buffer is refused with a box, never cut; the dialog stays.
void Finish(HWND dialog, int edit) {
    const KSCSELECTDIRECTORY* request = RequestOf(dialog);
    const int length = GetWindowTextLengthA(GetDlgItem(dialog, edit));
    // length leaves out the NUL, so an equal value is already one too many. With cPathMax 260, 259
    // characters fit, while 260 are refused and the box says there is room for 259.
    if (length >= request->cPathMax) {
        const std::string text = "The path has " + std::to_string(length) + " characters; there is room for " +
                                 std::to_string(request->cPathMax - 1) + ".";
        MessageBoxA(dialog, text.c_str(), MessageTitle(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    GetDlgItemTextA(dialog, edit, request->pszPath, request->cPathMax);
    // The 1 given here becomes the result of DialogBoxParamA and so of Select; cancelling gives 0
    // the same way.
    EndDialog(dialog, 1);
}

// WM_COMMAND of both; true when handled.
bool Commanded(HWND dialog, WPARAM w, int edit) {
    // Only the low word, the control's id, is compared. Escape needs no code of its own because
    // the dialog manager sends it as IDCANCEL.
    if (LOWORD(w) == IDOK) {
        Finish(dialog, edit);
        return true;
    }
    if (LOWORD(w) == IDCANCEL) {
        EndDialog(dialog, 0);
        return true;
    }
    return false;
}

INT_PTR CALLBACK SelectDirectoryProc(HWND dialog, UINT message, WPARAM w, LPARAM l) {
    return ks::gui::GuardDialog([&]() -> INT_PTR {
        switch (message) {
        case WM_INITDIALOG:
            Start(dialog, l, kDirectoryTreeId);
            return TRUE;
        case WM_COMMAND:
            return Commanded(dialog, w, kDirectoryEditId) ? TRUE : FALSE;
        case ks::gui::kToolkitNotify: {
            const auto* n = ks::gui::NotificationOf(message, l);
            // Other codes are still answered with TRUE but change nothing. For this one, fields[2]
            // holds the address of the text to show.
            if (n->code == ks::gui::kTreeSelected) {
                SetDlgItemTextA(dialog, kDirectoryEditId, reinterpret_cast<const char*>(n->fields[2]));
            }
            return TRUE;
        }
        default:
            return FALSE;
        }
    });
}

// The sizes the select-file layout keeps, measured at the first start.
struct FileMetrics {
    bool measured = false;
    int button_width = 0, button_height = 0, label_width = 0, edit_height = 0;
};
// One copy for the whole process, so later dialogs are laid out with the sizes the first one had.
FileMetrics metrics;

void Measure(HWND dialog) {
    if (metrics.measured) {
        return;
    }
    // GetWindowRect gives screen coordinates, but only the differences are used, so the dialog's
    // position does not matter. One button is measured and its size serves for both.
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, IDOK), &r);
    metrics.button_width = r.right - r.left;
    metrics.button_height = r.bottom - r.top;
    GetWindowRect(GetDlgItem(dialog, kFileLabelId), &r);
    metrics.label_width = r.right - r.left;
    GetWindowRect(GetDlgItem(dialog, kFileEditId), &r);
    metrics.edit_height = r.bottom - r.top;
    metrics.measured = true;
}

// Works from the bottom edge upwards. With a client area of 400 by 300, buttons of 75 by 25, a
// label 60 wide and an edit 20 high, the buttons stand at y = 265, OK at x = 10 and Cancel at x =
// 95. The label and edit row is at y = 235, with the edit from x = 70 and 320 wide. The browser
// fills 380 by 215 from (10, 10), ending a margin above that row.
void LayOutFileDialog(HWND dialog) {
    RECT client{};
    GetClientRect(dialog, &client);
    const int width = client.right - client.left;
    const FileMetrics& m = metrics;
    const int top = client.bottom - m.button_height - kMargin;
    MoveWindow(GetDlgItem(dialog, IDOK), kMargin, top, m.button_width, m.button_height, TRUE);
    MoveWindow(GetDlgItem(dialog, IDCANCEL), kMargin + m.button_width + kMargin, top, m.button_width,
               m.button_height, TRUE);
    const int row = top - m.edit_height - kMargin;
    MoveWindow(GetDlgItem(dialog, kFileLabelId), kMargin, row, m.label_width, m.edit_height, TRUE);
    MoveWindow(GetDlgItem(dialog, kFileEditId), kMargin + m.label_width, row, width - 2 * kMargin - m.label_width,
               m.edit_height, TRUE);
    MoveWindow(GetDlgItem(dialog, kFileBrowserId), kMargin, kMargin, width - 2 * kMargin,
               row - client.top - kMargin - kMargin, TRUE);
}

// The chosen file: directory and name, with a separator between them
// where the directory has none at its end.
void FileChosen(HWND dialog, const char* directory, const char* name) {
    std::string path = directory == nullptr ? "" : directory;
    if (!path.empty() && path.back() != '\\' && path.back() != '/') {
        path += '\\';
    }
    path += name == nullptr ? "" : name;
    if (path.size() > kJoinedPathMax) {
        MessageBoxA(dialog, "The path of the chosen file is too long.", MessageTitle(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    SetDlgItemTextA(dialog, kFileEditId, path.c_str());
}

INT_PTR CALLBACK SelectFileProc(HWND dialog, UINT message, WPARAM w, LPARAM l) {
    return ks::gui::GuardDialog([&]() -> INT_PTR {
        switch (message) {
        case WM_INITDIALOG:
            // Has to precede the layout, which resizes the very controls measured here and depends
            // on the stored sizes.
            Measure(dialog);
            Start(dialog, l, kFileBrowserId);
            LayOutFileDialog(dialog);
            return TRUE;
        case WM_SIZE:
            LayOutFileDialog(dialog);
            return TRUE;
        case WM_COMMAND:
            return Commanded(dialog, w, kFileEditId) ? TRUE : FALSE;
        case ks::gui::kToolkitNotify: {
            const auto* n = ks::gui::NotificationOf(message, l);
            if (n->code == ks::gui::kFileChosen) {
                FileChosen(dialog, reinterpret_cast<const char*>(n->fields[0]),
                           reinterpret_cast<const char*>(n->fields[1]));
            }
            // The return value of a dialog procedure only says that the message was handled; the
            // answer the sender sees is taken from this slot, so it is set right before returning
            // TRUE.
            SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);  // a drag is refused
            return TRUE;
        }
        default:
            return FALSE;
        }
    });
}

// A null request, a null buffer or a size below 1 gives 0 without opening a dialog, so Finish can
// rely on room for at least the NUL. A negative result, meaning the dialog could not be shown, is
// folded into 0, so a caller cannot tell it from Cancel.
int Select(HWND owner, const KSCSELECTDIRECTORY* request, int resource, DLGPROC proc) {
    if (request == nullptr || request->pszPath == nullptr || request->cPathMax < 1) {
        return 0;
    }
    const INT_PTR result = DialogBoxParamA(ModuleInstance(), MAKEINTRESOURCEA(resource), owner, proc,
                                           reinterpret_cast<LPARAM>(request));
    return result < 0 ? 0 : static_cast<int>(result);
}

}  // namespace

int SelectFile(HWND owner, char* path, int size) {
    // The two nulls are the title and the start path, so the dialog keeps its own caption. A local
    // request is enough because Select returns only after the dialog has closed.
    KSCSELECTFILE request{nullptr, nullptr, path, size};
    return Select(owner, &request, IDD_SELECT_FILE, SelectFileProc);
}

}  // namespace ks::toolkit

int WINAPI KSCSelectDirectoryS(HWND hwndOwner, PKSCSELECTDIRECTORY pRequest) {
    return ks::GuardEntry(0, [&] {
        return ks::toolkit::Select(hwndOwner, pRequest, IDD_SELECT_DIRECTORY, ks::toolkit::SelectDirectoryProc);
    });
}

// KSCSELECTFILE and KSCSELECTDIRECTORY name the same struct, so the request goes to the shared
// Select without a cast.
int WINAPI KSCSelectFileS(HWND hwndOwner, PKSCSELECTFILE pRequest) {
    return ks::GuardEntry(0, [&] {
        return ks::toolkit::Select(hwndOwner, pRequest, IDD_SELECT_FILE, ks::toolkit::SelectFileProc);
    });
}
