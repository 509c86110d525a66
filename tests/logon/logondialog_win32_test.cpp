// The logon dialogs on real windows: the dialog the attributes ask for
// appears over the caller's window with its controls filled from the
// attributes; what the user enters, and OK or Cancel, decide the completed
// string. A second thread plays the user and checks each dialog's tree,
// image and texts against the reviewed references.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "lib/base/platform/files/tempfile.h"
#include "lib/brisant/client.h"
#include "lib/brisant/logon/logonwindows.h"
#include "lib/dbc/messages/msgqueue.h"
#include "tests/support/queue_records.h"
#include "tests/support/windows/capture.h"
#include "tests/support/windows/clipped.h"
#include "tests/support/windows/driver.h"
#include "tests/support/windows/dump.h"
#include "tests/support/windows/references.h"

namespace {

// Control ids inside the dialogs. They must match the ids the dialogs are built with, since
// GetDlgItem returns null for any other and the control would count as absent.
constexpr int kUserId = 5010;
constexpr int kPassword = 5011;
constexpr int kEnvironment = 3007;
constexpr int kHelp = 4000;

struct QueueDeleter {
    void operator()(void* queue) const { DBCDestroyMsgQueueS(queue); }
};
using Queue = std::unique_ptr<void, QueueDeleter>;

using ks::test::TextOf;

// What the driver thread found in the dialog before the user's part was played. The defaults stand
// for "nothing seen", so a dialog that never appears fails the caller's checks.
struct Seen {
    bool user = false, password = false, environment = false, help = false;
    std::string user_text, password_text, environment_text;
    std::size_t colours = 0;
};

// Runs `prompt` on this thread (the dialog's modal loop) while a second
// thread finds the dialog, records what it shows, keeps its image as an
// artefact, plays `user` on it and ends it with `button`.
Seen PlayDialog(HWND owner, const std::string& shot, const std::function<void(HWND)>& user,
                int button, const std::function<void()>& prompt) {
    Seen seen;
    ks::test::RunWithDriver(prompt, [&] {
        // The dialog is recognised by its owner, which is why each test creates a window and
        // passes the same one to the prompt and to this function.
        HWND dialog = ks::test::WaitForWindow(ks::test::DialogOwnedBy(owner));
        if (dialog == nullptr) {
            return;
        }
        seen.user = GetDlgItem(dialog, kUserId) != nullptr;
        seen.password = GetDlgItem(dialog, kPassword) != nullptr;
        seen.environment = GetDlgItem(dialog, kEnvironment) != nullptr;
        seen.help = GetDlgItem(dialog, kHelp) != nullptr;
        // The password field is read under the same condition as the user field, because the two
        // appear together.
        if (seen.user) {
            seen.user_text = TextOf(GetDlgItem(dialog, kUserId));
            seen.password_text = TextOf(GetDlgItem(dialog, kPassword));
        }
        if (seen.environment) {
            HWND list = GetDlgItem(dialog, kEnvironment);
            // CB_GETCURSEL gives CB_ERR, which is negative, when nothing is selected. The text
            // then stays empty instead of indexing the items with a bad number.
            const LRESULT item = SendMessageA(list, CB_GETCURSEL, 0, 0);
            const auto items = ks::test::ComboItems(list);
            if (item >= 0 && static_cast<std::size_t>(item) < items.size()) {
                seen.environment_text = items[static_cast<std::size_t>(item)];
            }
        }
        // Image and tree are taken before the user's part is played, so the references show the
        // dialog as the attributes filled it, not what was typed later.
        EXPECT_TRUE(ks::test::WindowMatchesReference(dialog, "logon", shot));
        seen.colours = ks::test::CaptureWindow(dialog).Colours();
        EXPECT_TRUE(ks::test::MatchesGolden(ks::test::DumpWindowTree(dialog), "logon", shot));
        for (const std::string& clipped : ks::test::ClippedTexts(dialog)) {
            ADD_FAILURE() << shot << ": clipped text " << clipped;
        }
        // The input has to come before the button: the button ends the modal loop, after which the
        // dialog and its controls are gone and the prompt returns.
        user(dialog);
        ks::test::Command(dialog, button);
    });
    return seen;
}

void Type(HWND dialog, int id, const char* text) {
    ks::test::SetText(GetDlgItem(dialog, id), text);
}

// One run of the prompt dialog. The name is the trace label and also selects the reference image
// and tree, so renaming a case means renaming its references.
struct PromptCase {
    const char* name;
    const char* attributes;
    bool user, environment;  // the controls the dialog must have
    const char* shown_user;  // what the user-id field shows first
    std::function<void(HWND)> play;
    int button;
    DBCRETURN code;
    // When the code is DBC_SUCCESS, null instead means that the exact text is not compared, only
    // that the typed password does not appear in it as it was entered.
    const char* output;  // null: the output stays untouched
};

TEST(LogonDialog, ShowsTheDialogTheAttributesAskForAndTakesWhatTheUserEnters) {
    ks::test::TestWindow owner("owner");
    ASSERT_NE(owner.get(), nullptr);
    // Protected=Yes brings up the user and password fields and PromptEnvironment=Yes the
    // environment list; the first case has both, the others one of them. PromptEnvironment stays
    // in the completed string like any other key, after the first five.
    const PromptCase cases[] = {
        {"logon", "Protected=Yes;PromptEnvironment=Yes;UID=joe;Environment=E1", true, true, "joe",
         [](HWND d) { Type(d, kPassword, "pw"); }, IDOK, DBC_SUCCESS,
         "UID=joe;PWD=pw;Variables={};Environment=E1;Protected=Yes;PromptEnvironment=Yes"},
        // A server location gets the stored form, even of a password that
        // the user typed in that form's shape.
        {"user", "Location=SRV;Protected=Yes;UID=ADMIN", true, false, "ADMIN",
         [](HWND d) { Type(d, kPassword, "s3cret"); }, IDOK, DBC_SUCCESS,
         "UID=ADMIN;PWD=223883DD76960E77;Variables={};Environment=;Protected=Yes;Location=SRV"},
        {"typed-form", "Location=SRV;Protected=Yes;UID=ADMIN", true, false, "ADMIN",
         [](HWND d) { Type(d, kPassword, "00112233"); }, IDOK, DBC_SUCCESS, nullptr},
        {"environment", "PromptEnvironment=Yes", false, true, "",
         [](HWND d) {
             HWND list = GetDlgItem(d, kEnvironment);
             // CB_SETCURSEL sends no CBN_SELCHANGE, so the dialog is not notified of this choice.
             // The first entry has to give an empty Environment, not its label.
             SendMessageA(list, CB_SETCURSEL, 0, 0);  // "<no environment>"
         },
         IDOK, DBC_SUCCESS,
         "UID=;PWD=;Variables={};Environment=;Protected=No;PromptEnvironment=Yes"},
        {"cancel", "Protected=Yes;UID=joe", true, false, "joe", [](HWND) {}, IDCANCEL, DBC_NO_DATA,
         nullptr},
    };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.name);
        Queue queue(DBCCreateMsgQueueS(nullptr));
        KSTCHAR_T out[512] = "untouched";
        // No case expects DBC_ERROR, so a prompt that never ran cannot pass by its starting value.
        DBCRETURN code = DBC_ERROR;
        const Seen seen = PlayDialog(owner.get(), c.name, c.play, c.button, [&] {
            code =
                BNLogonPromptS(queue.get(), owner.get(), c.attributes, DBC_NTS, out, sizeof out);
        });
        EXPECT_EQ(seen.user, c.user);
        EXPECT_EQ(seen.password, c.user);
        EXPECT_EQ(seen.environment, c.environment);
        EXPECT_TRUE(seen.help);
        EXPECT_EQ(seen.user_text, c.shown_user);
        EXPECT_GT(seen.colours, 2u) << "the dialog is drawn";
        EXPECT_EQ(code, c.code);
        // Three outcomes are told apart: a given text must match exactly, a success without one
        // must hold the password encoded, and a cancelled prompt must not have written to the
        // buffer.
        if (c.output != nullptr) {
            EXPECT_STREQ(out, c.output);
        } else if (c.code == DBC_SUCCESS) {
            // Typed in the stored form's shape, still encoded.
            EXPECT_EQ(std::string(out).find("PWD=00112233;"), std::string::npos) << out;
        } else {
            EXPECT_STREQ(out, "untouched");
        }
        // Only this case preselects an environment. E1 comes from the attributes, and it must be
        // both in the list and selected when the dialog opens.
        if (c.environment && std::string(c.name) == "logon") {
            EXPECT_EQ(seen.environment_text, "E1") << "an unknown environment is added";
        }
    }
}

TEST(LogonDialog, WithoutTheResourceLibraryTheLogonFailsWithTheSystemsReason) {
    ks::test::TestWindow owner("owner");
    // The name stays in force beyond this call, so the test ends by setting it back to null; the
    // dialog tests need the real library again.
    BNSetResourceLibraryS("no-such-library.dll");
    Queue queue(DBCCreateMsgQueueS(nullptr));
    KSTCHAR_T out[256] = "untouched";
    EXPECT_EQ(BNLogonPromptS(queue.get(), owner.get(), "Protected=Yes", DBC_NTS, out, sizeof out),
              DBC_ERROR);
    const auto records = ks::test::DrainQueue(queue.get());
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].state, "HY000");
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix and leaves the system's own, possibly translated, reason open.
    EXPECT_EQ(records[0].text.rfind("Windows Error: ", 0), 0u) << records[0].text;
    EXPECT_STREQ(out, "untouched");
    BNSetResourceLibraryS(nullptr);
}

TEST(LogonDialog, ARefusedLogonAsksAgainUntilTheRightPasswordIsGiven) {
    ks::test::TestWindow owner("owner");
    ks::os::ScopedTempDirectory dir("logondialog");
    const std::string base = "FileType=Temp;Layout=Version5;Qualifier=" + dir.path();
    Queue queue(DBCCreateMsgQueueS(nullptr));
    // Creates the protected source with user A and password pw. Without an owner window no dialog
    // takes part, so the driver is not needed yet.
    DBCHANDLE made = BNLogonS(queue.get(), nullptr, (base + ";Protected=Yes;UID=A;PWD=pw").c_str(),
                              DBC_NTS, nullptr, 0, 0);
    ASSERT_NE(made, nullptr);
    BNDisconnectS(queue.get(), made);

    KSTCHAR_T out[512] = {};
    DBCHANDLE handle = nullptr;
    // The same wrong password without a window ends as cancelled; with an owner window the refusal
    // opens the user dialog. The driver answers just one dialog, so the password typed there has
    // to be accepted at once.
    const Seen seen = PlayDialog(
        owner.get(), "refused", [](HWND d) { Type(d, kPassword, "pw"); }, IDOK,
        [&] {
            handle =
                BNLogonS(queue.get(), owner.get(), (base + ";Protected=Yes;UID=A;PWD=bad").c_str(),
                         DBC_NTS, out, sizeof out, 0);
        });
    EXPECT_TRUE(seen.user) << "the user dialog asked again";
    EXPECT_EQ(seen.user_text, "A");
    ASSERT_NE(handle, nullptr);
    // The completed string carries the password from the dialog, not the "bad" one the call
    // started with.
    EXPECT_EQ(std::string(out), "UID=A;PWD=pw;Variables={};Environment=;Protected=Yes;" + base);
    BNDisconnectS(queue.get(), handle);

    // Cancelled on the second try: no location, code 100.
    const Seen cancelled = PlayDialog(
        owner.get(), "refused-cancel", [](HWND) {}, IDCANCEL,
        [&] {
            // The handle still holds the value of the earlier logon, so the null checked below can
            // only come from this call.
            handle =
                BNLogonS(queue.get(), owner.get(), (base + ";Protected=Yes;UID=A;PWD=bad").c_str(),
                         DBC_NTS, out, sizeof out, 0);
        });
    EXPECT_TRUE(cancelled.user);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(DBCGetMsgCodeS(queue.get()), DBC_NO_DATA);
}

}  // namespace
