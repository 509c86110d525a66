// The Output page: the target database (the built-in types, a connection
// string typed or made in the driver manager's dialog), the output
// directory and the file naming of the CREATE and DROP scripts.
// unity: alone
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <array>
#include <string>
#include <utility>

#include "generator/library/tlmgen.h"
#include "generator/schema/wizard/importcount.h"
#include "generator/schema/wizard/outputsettings.h"
#include "generator/schema/wizard/pagekit/pagekit_win32.h"
#include "generator/schema/wizard/pagekit/targetdialog_win32.h"
#include "generator/schema/wizard/pagekit/wizardstate_win32.h"
#include "generator/schema/wizard/pages/pages_win32.h"
#include "generator/schema/wizard/resource.h"
#include "generator/schema/wizard/selection.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/gui/window/dialogguard.h"
#include "toolkit/uiparts.h"

namespace ks::defwiz {

namespace {

// The connection string chosen in the driver manager's dialog as it was
// completed, password included: the combo box and the repository hold it
// without the password, this alone in memory.
std::string chosen_target;

// The longest text a field of the page takes.
constexpr std::size_t kFieldMax = 1023;

std::string FieldText(HWND page, int id) {
    HWND field = GetDlgItem(page, id);
    // The extra character is room for the terminator. The second resize cuts the string to the
    // count really copied, which drops the terminator and any excess, since the length reported
    // first may be too large. An empty field gives an empty string.
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(field)) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextA(field, text.data(), static_cast<int>(text.size()))));
    return text;
}

// A field longer than the page takes is refused with its name, never cut
// (a cut directory or file name would write elsewhere).
bool FieldsFit(HWND page) {
    static constexpr std::pair<int, const char*> kFields[] = {
        {DEFGEN_IDC_TARGET, "target database"},
        {DEFGEN_IDC_OUTPUT_DIRECTORY, "output directory"},
        {DEFGEN_IDC_CREATE_FILE_NAME, "create file name"},
        {DEFGEN_IDC_CREATE_PREFIX, "create file name prefix"},
        {DEFGEN_IDC_DROP_FILE_NAME, "drop file name"},
        {DEFGEN_IDC_DROP_PREFIX, "drop file name prefix"},
    };
    for (const auto& [id, name] : kFields) {
        // A text of 1023 characters passes and one of 1024 is refused. The first field that is too
        // long ends the check, so one message is shown at a time.
        if (FieldText(page, id).size() > kFieldMax) {
            const std::string problem = std::string("The ") + name + " is longer than " +
                                        std::to_string(kFieldMax) + " characters.";
            DBCRegisterMsgS(State().queue, "HY000", 0, DBC_ERROR, problem.c_str());
            ShowQueue(page);
            return false;
        }
    }
    return true;
}

bool Checked(HWND page, int id) {
    return IsDlgButtonChecked(page, id) == BST_CHECKED;
}

// The item data tells the entries apart when SetTarget reads them: 0 is the unspecified target, 1
// a connection string. It is set at the index the combo box returned for the new entry.
void AddTarget(HWND combo, const std::string& text, LPARAM data) {
    const LRESULT item =
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(combo, CB_SETITEMDATA, item, data);
}

void Initialise(HWND page) {
    WizardState& state = State();
    HWND combo = GetDlgItem(page, DEFGEN_IDC_TARGET);
    RECT edit{};
    GetClientRect(GetDlgItem(page, DEFGEN_IDC_OUTPUT_DIRECTORY), &edit);
    // The height of the entries follows the output directory field, less 2 pixels: a client height
    // of 20 gives 18.
    SendMessageA(combo, CB_SETITEMHEIGHT, 0, edit.bottom - edit.top - 2);
    AddTarget(combo, LoadText(DEFGEN_IDS_UNSPECIFIED), 0);
    // The password is taken off before the stored target reaches the combo box, where it would be
    // readable.
    const std::string target =
        TargetWithoutPassword(Attribute(state.queue, state.repository, "TargetDatabase"));
    if (!target.empty()) {
        AddTarget(combo, target, 1);
    }
    const LRESULT found = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(target.c_str()));
    // Without a stored target, or when it is not found, the first entry, the unspecified target,
    // is selected.
    SendMessageA(combo, CB_SETCURSEL, found == CB_ERR || target.empty() ? 0 : found, 0);
}

// The name field enabled with "one file", the prefix field with "per table".
void EnableNaming(HWND page, int all, int name, int prefix) {
    const bool one_file = Checked(page, all);
    EnableWindow(GetDlgItem(page, name), one_file);
    EnableWindow(GetDlgItem(page, prefix), !one_file);
}

// Runs each time the page becomes active, so the file names, prefixes and radio buttons go back to
// the stored settings, and entries that Next did not store are lost. The directory is the
// exception: when none is stored, the field keeps its text.
void ShowSettings(HWND page) {
    WizardState& state = State();
    const OutputSettings s = ReadOutputSettings(state.queue, state.repository);
    if (!s.directory.empty()) {
        SetDlgItemTextA(page, DEFGEN_IDC_OUTPUT_DIRECTORY, s.directory.c_str());
    }
    CheckRadioButton(page, DEFGEN_IDC_CREATE_ALL, DEFGEN_IDC_CREATE_PER_TABLE,
                     s.create_per_table ? DEFGEN_IDC_CREATE_PER_TABLE : DEFGEN_IDC_CREATE_ALL);
    CheckRadioButton(page, DEFGEN_IDC_DROP_ALL, DEFGEN_IDC_DROP_PER_TABLE,
                     s.drop_per_table ? DEFGEN_IDC_DROP_PER_TABLE : DEFGEN_IDC_DROP_ALL);
    SetDlgItemTextA(page, DEFGEN_IDC_CREATE_FILE_NAME, s.create_name.c_str());
    SetDlgItemTextA(page, DEFGEN_IDC_CREATE_PREFIX, s.create_prefix.c_str());
    SetDlgItemTextA(page, DEFGEN_IDC_DROP_FILE_NAME, s.drop_name.c_str());
    SetDlgItemTextA(page, DEFGEN_IDC_DROP_PREFIX, s.drop_prefix.c_str());
    // EnableNaming reads the radio buttons, so it must follow the calls that check them.
    EnableNaming(page, DEFGEN_IDC_CREATE_ALL, DEFGEN_IDC_CREATE_FILE_NAME,
                 DEFGEN_IDC_CREATE_PREFIX);
    EnableNaming(page, DEFGEN_IDC_DROP_ALL, DEFGEN_IDC_DROP_FILE_NAME, DEFGEN_IDC_DROP_PREFIX);
}

void SelectDirectory(HWND page) {
    std::array<char, 512> path{};
    KSCSELECTDIRECTORY request{nullptr, nullptr, path.data(),
                               static_cast<std::int32_t>(path.size())};
    // Any result but 1 leaves the directory field as it was.
    if (KSCSelectDirectoryS(page, &request) == 1) {
        SetDlgItemTextA(page, DEFGEN_IDC_OUTPUT_DIRECTORY, path.data());
    }
}

void SelectTarget(HWND page) {
    WizardState& state = State();
    const std::optional<std::string> chosen = ChooseTargetDatabase(state.queue, page);
    // A cancelled or failed choice leaves the combo box and chosen_target alone; the reason is
    // already in the queue and is shown here.
    if (!chosen) {
        ShowQueue(page);
        return;
    }
    HWND combo = GetDlgItem(page, DEFGEN_IDC_TARGET);
    // The box holds one connection string at most, at index 1 after the unspecified target. With
    // two entries the old one is deleted first, so the new one takes index 1, which is selected
    // below.
    if (SendMessageA(combo, CB_GETCOUNT, 0, 0) > 1) {
        SendMessageA(combo, CB_DELETESTRING, 1, 0);
    }
    // The full string stays in memory and only the form without the password is shown; SetTarget
    // matches the two again.
    chosen_target = *chosen;
    AddTarget(combo, TargetWithoutPassword(*chosen), 1);
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
}

// The target of the combo box set in the work data source and stored.
std::string ComboItemText(HWND combo, LRESULT item) {
    // CB_GETLBTEXTLEN does not count the terminator, hence the extra character, which the resize
    // below drops again. The item must be a valid index; SetTarget tests for CB_ERR before it
    // calls this.
    std::string text(static_cast<std::size_t>(SendMessageA(combo, CB_GETLBTEXTLEN, item, 0)) + 1,
                     '\0');
    text.resize(static_cast<std::size_t>(
        SendMessageA(combo, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

// The target of the combo box set in the work data source and stored: an
// entry while the box shows its text, else the text typed.
void SetTarget(HWND page) {
    WizardState& state = State();
    HWND combo = GetDlgItem(page, DEFGEN_IDC_TARGET);
    const std::string shown = FieldText(page, DEFGEN_IDC_TARGET);
    const LRESULT item = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    std::string connection = shown;
    // The text is compared as well, so a selected entry counts only while the box still shows it.
    // Three cases follow: the unspecified entry clears the connection; an entry equal to
    // chosen_target without its password is replaced by the full string; any other, such as one
    // loaded from the repository by Initialise, is used as shown, without a password.
    if (item != CB_ERR && ComboItemText(combo, item) == shown) {
        if (SendMessageA(combo, CB_GETITEMDATA, item, 0) == 0) {
            connection.clear();
        } else if (TargetWithoutPassword(chosen_target) == shown) {
            // The driver manager's string, password included, kept in memory.
            connection = chosen_target;
        }
    }
    // Both the unspecified entry and an emptied box end here and choose the default target.
    if (connection.empty()) {
        TLMGENSetDefaultTarget(state.queue);
    } else {
        TLMGENSetDatabaseTarget(state.queue, connection.c_str(), DBC_NTS);
    }
    StoreTargetDatabase(state.queue, state.repository, connection);
}

bool DirectoryUsable(HWND page, const std::string& directory) {
    WizardState& state = State();
    const char* problem = nullptr;
    // The empty path is tested first, so it gets its own message and DirectoryExists is not asked
    // about it. A missing directory is reported, not created.
    if (directory.empty()) {
        problem = "Please specify a path for the output directory.";
    } else if (!DirectoryExists(directory)) {
        problem = "The output directory does not exist. Please specify a valid path.";
    }
    if (problem != nullptr) {
        DBCRegisterMsgS(state.queue, "HY000", 0, DBC_ERROR, problem);
        ShowQueue(page);
        return false;
    }
    return true;
}

LRESULT Next(HWND page) {
    WizardState& state = State();
    // The lengths are checked before anything is stored, so a field that is too long changes
    // neither the target nor the settings.
    if (!FieldsFit(page)) {
        return -1;
    }
    // The target is set and stored before the directory is checked: when the directory is then
    // refused, the page stays but the target is already stored, and the next attempt sets it
    // again.
    SetTarget(page);
    OutputSettings s;
    s.directory = FieldText(page, DEFGEN_IDC_OUTPUT_DIRECTORY);
    if (!DirectoryUsable(page, s.directory)) {
        return -1;
    }
    s.create_per_table = Checked(page, DEFGEN_IDC_CREATE_PER_TABLE);
    s.create_name = FieldText(page, DEFGEN_IDC_CREATE_FILE_NAME);
    s.create_prefix = FieldText(page, DEFGEN_IDC_CREATE_PREFIX);
    s.drop_per_table = Checked(page, DEFGEN_IDC_DROP_PER_TABLE);
    s.drop_name = FieldText(page, DEFGEN_IDC_DROP_FILE_NAME);
    s.drop_prefix = FieldText(page, DEFGEN_IDC_DROP_PREFIX);
    StoreOutputSettings(state.queue, state.repository, s);
    // The code is read before ShowQueue, because showing the records takes them out of the queue
    // and an error would no longer be seen. A negative code keeps the user on the page.
    const DBCRETURN code = DBCGetMsgCodeS(state.queue);
    ShowQueue(page);
    return code < 0 ? -1 : 0;
}

// A click on a radio button of a group: that button alone checked, the
// naming fields following it.
void ChooseFileKind(HWND page, int id, int all, int per_table, int name, int prefix) {
    // CheckRadioButton clears every identifier from the first to the last, so the two of a group
    // must be neighbours in the resource header, with "all" the lower.
    CheckRadioButton(page, all, per_table, id);
    EnableNaming(page, all, name, prefix);
}

void Command(HWND page, int id) {
    switch (id) {
        case DEFGEN_IDC_CREATE_ALL:
        case DEFGEN_IDC_CREATE_PER_TABLE:
            ChooseFileKind(page, id, DEFGEN_IDC_CREATE_ALL, DEFGEN_IDC_CREATE_PER_TABLE,
                           DEFGEN_IDC_CREATE_FILE_NAME, DEFGEN_IDC_CREATE_PREFIX);
            break;
        case DEFGEN_IDC_DROP_ALL:
        case DEFGEN_IDC_DROP_PER_TABLE:
            ChooseFileKind(page, id, DEFGEN_IDC_DROP_ALL, DEFGEN_IDC_DROP_PER_TABLE,
                           DEFGEN_IDC_DROP_FILE_NAME, DEFGEN_IDC_DROP_PREFIX);
            break;
        case DEFGEN_IDC_SELECT_DIRECTORY:
            SelectDirectory(page);
            break;
        case DEFGEN_IDC_SELECT_TARGET:
            SelectTarget(page);
            break;
        default:
            break;
    }
}

}  // namespace

INT_PTR CALLBACK OutputPageProc(HWND page, UINT message, WPARAM w, LPARAM l) {
    return gui::GuardDialog([&]() -> INT_PTR {
        switch (message) {
            case WM_INITDIALOG:
                // The target list is filled once, when the page is made, while ShowSettings runs
                // at each activation; a target chosen here therefore survives moving to another
                // page and back.
                Initialise(page);
                return TRUE;
            case WM_COMMAND:
                if (HIWORD(w) == BN_CLICKED) {
                    Command(page, LOWORD(w));
                }
                return TRUE;
            case WM_NOTIFY: {
                const auto* header = reinterpret_cast<const NMHDR*>(l);
                if (header->code == PSN_SETACTIVE) {
                    SetWizardButtons(page, PSWIZB_BACK | PSWIZB_NEXT);
                    ShowSettings(page);
                    return Answer(page, 0);
                }
                if (header->code == PSN_WIZNEXT) {
                    return Answer(page, Next(page));
                }
                if (header->code == PSN_WIZBACK) {
                    // Going back stores nothing: only Next writes the target and the settings to
                    // the repository.
                    return Answer(page, 0);
                }
                return FALSE;
            }
            default:
                return FALSE;
        }
    });
}

}  // namespace ks::defwiz
