// The repository connection page: the kind in combo box 1037, the label
// 1040 that names the entry, the entry in field 1010 and the browse button
// 1011. The page keeps nothing between messages: each step reads the
// selection and the field afresh.
#include <windows.h>

#include <array>
#include <optional>
#include <string>

#include "generator/library/connect/connectchoice.h"
#include "generator/library/connect/connectpage_ids.h"
#include "generator/library/connect/internalrepository.h"
#include "generator/library/connect/odbcdialog_win32.h"
#include "generator/library/connect/remembered.h"
#include "generator/library/connect/repositoryconnect.h"
#include "generator/library/connect/toolkit_win32.h"
#include "generator/library/help.h"
#include "generator/library/tlmgen.h"
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/ownqueue.h"

namespace ks::library {

namespace {

// The longest directory and connection string the page takes.
constexpr int kDirectoryMax = 511;
constexpr int kConnectionMax = 1023;

std::string LoadText(UINT id, std::size_t size) {
    std::string text(size, '\0');
    const int length = LoadStringA(LibraryInstance(), id, text.data(), static_cast<int>(size));
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return text;
}

HWND KindCombo(HWND page) {
    return GetDlgItem(page, TLMGEN_IDC_CONNECT_KIND);
}

RepositoryKind SelectedKind(HWND page) {
    const LRESULT index = SendMessageA(KindCombo(page), CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) {
        return RepositoryKind::kNone;
    }
    const LRESULT data = SendMessageA(KindCombo(page), CB_GETITEMDATA, index, 0);
    if (data == static_cast<LRESULT>(RepositoryKind::kInternal) ||
        data == static_cast<LRESULT>(RepositoryKind::kOdbc)) {
        return static_cast<RepositoryKind>(data);
    }
    return RepositoryKind::kNone;
}

void AddKind(HWND combo, UINT text_id, RepositoryKind kind) {
    const std::string text = LoadText(text_id, 128);
    const LRESULT index = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (index >= 0) {
        SendMessageA(combo, CB_SETITEMDATA, index, static_cast<LPARAM>(kind));
    }
}

void SelectKind(HWND combo, RepositoryKind kind) {
    const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT index = 0; index < count; ++index) {
        if (SendMessageA(combo, CB_GETITEMDATA, index, 0) == static_cast<LRESULT>(kind)) {
            SendMessageA(combo, CB_SETCURSEL, index, 0);
            return;
        }
    }
}

// The label and the recorded entry of the kind selected.
void ShowKind(HWND page) {
    SetDlgItemTextA(page, TLMGEN_IDC_CONNECT_STRING, "");
    const RepositoryKind kind = SelectedKind(page);
    if (kind == RepositoryKind::kNone) {
        return;
    }
    const UINT label =
        kind == RepositoryKind::kInternal ? TLMGEN_IDS_DIRECTORY : TLMGEN_IDS_CONNECT_STRING;
    SetDlgItemTextA(page, TLMGEN_IDC_CONNECT_LABEL, (LoadText(label, 1024) + ":").c_str());
    SetDlgItemTextA(page, TLMGEN_IDC_CONNECT_STRING, RecordedEntry(kind).c_str());
}

void Initialise(HWND page) {
    HWND combo = KindCombo(page);
    AddKind(combo, TLMGEN_IDS_ODBC_DATABASE, RepositoryKind::kOdbc);
    AddKind(combo, TLMGEN_IDS_INDEX_FILES, RepositoryKind::kInternal);
    const std::optional<RepositoryKind> recorded = RecordedKind();
    if (!recorded) {
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
    } else if (*recorded == RepositoryKind::kNone) {
        SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    } else {
        SelectKind(combo, *recorded);
    }
    ShowKind(page);
}

// The field's text, or nullopt with the reason in the queue when it holds
// more than `room` characters (never cut).
std::optional<std::string> EntryText(HWND page, int room, DBCHANDLE queue) {
    HWND field = GetDlgItem(page, TLMGEN_IDC_CONNECT_STRING);
    const int length = GetWindowTextLengthA(field);
    if (length > room) {
        const std::string reason = "The entry has " + std::to_string(length) +
                                   " characters; there is room for " + std::to_string(room) + ".";
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, reason.c_str());
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    GetWindowTextA(field, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

void PutEntry(HWND page, const std::string& text) {
    SetDlgItemTextA(page, TLMGEN_IDC_CONNECT_STRING, text.c_str());
}

// The data source the user picks in the driver manager's dialog, shown
// without its passwords. A dialog cancelled or failing says so and leaves
// the field as it was.
void BrowseDataSource(HWND page, DBCHANDLE queue) {
    const DialogCompletion picked = CompleteConnection(page, "");
    switch (picked.outcome) {
        case DialogCompletion::Outcome::kCompleted:
            PutEntry(page, RememberCompletion(picked.completed));
            return;
        case DialogCompletion::Outcome::kCancelled:
            DBCRegisterMsgS(queue, "01000", 0, DBC_SUCCESS_WITH_INFO,
                            "No data source was selected; the connect string is unchanged.");
            return;
        case DialogCompletion::Outcome::kFailed:
            DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR,
                            "No data source could be selected; the connect string is unchanged. ",
                            picked.reason.c_str());
            return;
    }
}

void Browse(HWND page) {
    ks::dbc::OwnQueue queue;
    const RepositoryKind kind = SelectedKind(page);
    if (kind == RepositoryKind::kInternal) {
        const std::string directory = PickDirectory(page, queue);
        if (!directory.empty()) {
            PutEntry(page, directory);
        }
    } else if (kind == RepositoryKind::kOdbc) {
        BrowseDataSource(page, queue);
    }
    ShowMessages(page, queue);
}

// Every message of the internal connect is shown, warnings included.
PDBSCONNECTION_S ConnectInternal(HWND page, DBCHANDLE queue) {
    const std::optional<std::string> directory = EntryText(page, kDirectoryMax, queue);
    PDBSCONNECTION_S repository =
        directory ? ConnectInternalRepository(queue, *directory) : nullptr;
    ShowMessages(page, queue);
    return repository;
}

// The driver manager completes the entry first, asking for what it lacks;
// a text the browse filled in stands for the whole string it completed.
// The messages are shown when an error is among them.
PDBSCONNECTION_S ConnectOdbc(HWND page, DBCHANDLE queue) {
    const std::optional<std::string> shown = EntryText(page, kConnectionMax, queue);
    PDBSCONNECTION_S repository = nullptr;
    if (shown) {
        const std::string entered = RememberedCompletion(*shown).value_or(*shown);
        std::string completed;
        if (entered.find_first_not_of(' ') != std::string::npos) {
            DialogCompletion completion = CompleteConnection(page, entered);
            // Cancelled or failed: the string as entered, with no second
            // prompt.
            completed = completion.outcome == DialogCompletion::Outcome::kCompleted
                            ? std::move(completion.completed)
                            : entered + ";KSDBPrompt=No";
        }
        repository = ConnectOdbcRepository(queue, entered, completed);
    }
    if (DBCGetMsgCodeS(queue) < 0) {
        ShowMessages(page, queue);
    }
    return repository;
}

}  // namespace

}  // namespace ks::library

extern "C" {

TLMGENDIALOGRESULT TLMGENConnectDialogProc(TLMGENWINDOW Window, TLMGENMESSAGE Message,
                                           TLMGENWPARAM wParam, TLMGENLPARAM /*lParam*/) {
    ks::GuardVoidEntry([&] {
        if (Message == WM_INITDIALOG) {
            ks::library::Initialise(Window);
        } else if (Message == WM_COMMAND && LOWORD(wParam) == TLMGEN_IDC_CONNECT_BROWSE &&
                   HIWORD(wParam) == BN_CLICKED) {
            ks::library::Browse(Window);
        } else if (Message == WM_COMMAND && LOWORD(wParam) == TLMGEN_IDC_CONNECT_KIND &&
                   HIWORD(wParam) == CBN_SELCHANGE) {
            ks::library::ShowKind(Window);
        }
    });
    return 0;
}

PDBSCONNECTION_S TLMGENConnect(TLMGENWINDOW Window) {
    return ks::GuardEntry(static_cast<PDBSCONNECTION_S>(nullptr), [&]() -> PDBSCONNECTION_S {
        const ks::library::RepositoryKind kind = ks::library::SelectedKind(Window);
        if (kind == ks::library::RepositoryKind::kNone) {
            return nullptr;
        }
        ks::dbc::OwnQueue queue;
        return kind == ks::library::RepositoryKind::kInternal
                   ? ks::library::ConnectInternal(Window, queue)
                   : ks::library::ConnectOdbc(Window, queue);
    });
}

}  // extern "C"
