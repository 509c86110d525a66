// defwiz32 as a user runs it under Wine: the program started in this
// process, its five pages walked by a second thread over an internal
// repository of D-ISAM files and over one on SQLite: the repository
// connected, a directory of
// sources dropped onto the file list and imported, a table moved between
// the lists, the output settings refused and then taken, three generation
// runs answering the overwrite questions; the files written equal the
// headless run's golden files, the attributes are stored and "reg query"
// shows the repository recorded for the current user.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <prsht.h>
#include <shlobj.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "generator/repository/connection_string.h"
#include "generator/repository/tlmdb.h"
#include "generator/schema/settings/resource.h"
#include "generator/schema/wizard/pagekit/wizardstate_win32.h"
#include "generator/schema/wizard/program/defwiz_win32.h"
#include "generator/schema/wizard/resource.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/base/platform/process/environment.h"
#include "lib/base/registry/registry.h"
#include "lib/base/registry/registry_memory.h"
#include "tests/repostore/driver_registration.h"
#include "tests/repostore/repository_fixture.h"
#include "tests/support/databases/test_databases.h"
#include "tests/support/scratch_files.h"
#include "tests/support/windows/capture.h"
#include "tests/support/windows/driver.h"
#include "tests/support/windows/input.h"
#include "tests/support/windows/private_user.h"
#include "tests/support/windows/references.h"
#include "tests/support/windows/reg_query.h"
#include "tests/support/windows/sheet_events.h"

namespace {

namespace fs = std::filesystem;
using namespace ks::test;
using Lines = std::vector<std::string>;

constexpr int kCatalogType = 1037;
constexpr int kCatalogText = 1010;
constexpr int kMessageText = 0xFFFF;
constexpr int kSheetTabs = 12320;    // the tab control of a property sheet
constexpr int kFileNameBox = 0x47C;  // the file name of the open-file dialog

std::string Fixture(const std::string& name) {
    return ReadFileBytes(std::string(KS_IMPORT_FIXTURES) + "/" + name);
}

// The file's text without the time line of its header, line ends as LF.
std::string Written(const fs::path& path) {
    std::string text = ReadFileBytes(path.string());
    for (std::size_t at; (at = text.find('\r')) != std::string::npos;) {
        text.erase(at, 1);
    }
    const std::size_t stamp = text.find("-- Generated  ");
    if (stamp != std::string::npos) {
        text.erase(stamp, text.find('\n', stamp) - stamp);
    }
    return text;
}

const std::string kHeader = "-- KESTRUM Brackenfold, Version 3.00.0059\n\n\n";

// A shell drop of `path` as the file manager hands it over.
HDROP DropOf(const std::string& path) {
    HGLOBAL memory =
        GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + path.size() + 2);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), path.c_str(), path.size());
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

class WizardWalk : public ::testing::TestWithParam<const char*> {
  protected:
    WizardWalk() {
        // The internal repository on D-ISAM files, served by the stand-in
        // library of the tests.
        registry_->SetValue(ks::reg::Hive::kLocalMachine,
                            std::string(ks::repository::kDatabaseKey) + "\\Internal",
                            ks::reg::Value::String("FileType", "D-ISAM"));
        // "hostdisam": as a user's programs under Wine reach it, through
        // Wine's odbc32 and the host's driver manager to the Linux build of
        // our driver.
        if (Host()) {
            registry_->SetValue(ks::reg::Hive::kLocalMachine,
                                std::string(ks::repository::kDatabaseKey) + "\\Internal",
                                ks::reg::Value::String("Driver", kHostDriver));
        }
        fs::create_directories(sources_ / "more");
        fs::create_directories(out_);
        WriteFileBytes((sources_ / "cust.cbl").string(), Fixture("cust.cbl"));
        WriteFileBytes((sources_ / "more" / "cust.cbl").string(), Fixture("cust.cbl"));
    }

    static constexpr char kHostDriver[] = "KestrumTest Host Dictionary";
    static bool Internal() { return std::string(GetParam()) != "sqlite"; }
    static bool Host() { return std::string(GetParam()) == "hostdisam"; }

    void SetUp() override {
        if (Host()) {
            const TestDatabase host = FindTestDatabase("hostdictionary");
            ASSERT_FALSE(host.connection.empty()) << host.why;
        }
        if (std::string(GetParam()) == "sqlite") {
            const TestDatabase db = FindTestDatabase("sqlite");
            if (db.connection.empty()) {
                GTEST_SKIP() << db.why;
            }
            database_ = db.connection + ";Database=" + HostPath(scratch_.File("repository.db"));
        }
        ASSERT_TRUE(user_.overridden());
    }

    // The current user's repository keys as "reg query" shows them after
    // the walk: the kind chosen and its entry (no password), or an
    // internal repository's directory with its defaults.
    void ExpectRecordedRepository() {
        const std::string database(ks::repository::kDatabaseKey);
        const bool internal = Internal();
        const std::string driver = Host() ? kHostDriver : "KESTRUM Data Dictionary";
        const std::vector<std::pair<std::string, Lines>> keys = {
            {database, {internal ? "Type REG_SZ Internal" : "Type REG_SZ ODBC"}},
            {database + "\\Internal",
             internal ? Lines{"DBQ REG_SZ " + repository_dir_.path(),
                              "DataFormat REG_SZ Micro Focus COBOL", "Driver REG_SZ " + driver,
                              "FileType REG_SZ D-ISAM", "Layout REG_SZ Version3"}
                      : Lines{}},
            {database + "\\ODBC",
             internal ? Lines{"(no key)"} : Lines{"ConnectString REG_SZ " + database_}},
        };
        for (const auto& [key, lines] : keys) {
            EXPECT_EQ(RegQueryLines(user_.Shown(key), scratch_.path()), lines) << key;
        }
    }

    // The page the sheet shows.
    HWND Page() const {
        return reinterpret_cast<HWND>(SendMessageA(sheet_, PSM_GETCURRENTPAGEHWND, 0, 0));
    }
    // What may hold the sheet on its page, for a failure to name: the page
    // it shows (by index), its buttons, a box it shows, an import running,
    // an editor open, and what the sheet's thread last did with the
    // buttons pressed.
    std::string WizardStateText() const {
        const ks::defwiz::WizardState& state = ks::defwiz::State();
        HWND box = FindWindowNow(DialogOwnedBy(sheet_));
        constexpr int kNextButton = 0x3024;
        const LRESULT shown =
            SendMessageA(sheet_, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(Page()), 0);
        return std::string("; page shown: ") + std::to_string(shown) +
               ", sheet enabled: " + (IsWindowEnabled(sheet_) ? "yes" : "no") + ", Next enabled: " +
               (IsWindowEnabled(GetDlgItem(sheet_, kNextButton)) ? "yes" : "no") +
               ", import running: " + (state.import_running ? "yes" : "no") +
               ", editor open: " + (state.editor_open ? "yes" : "no") + ", box shown: " +
               (box != nullptr ? "\"" + TextOf(GetDlgItem(box, kMessageText)) + "\""
                               : std::string("none")) +
               "; sheet events: " + events_.Text();
    }
    // Waits for the page that holds control `id`.
    HWND WaitForPage(int id) {
        HWND page = nullptr;
        EXPECT_TRUE(WaitUntil([&] {
            page = Page();
            return page != nullptr && GetDlgItem(page, id) != nullptr;
        })) << "no page with control "
            << id << WizardStateText();
        Settle(sheet_);
        return page;
    }
    void Press(int button) { PostMessageA(sheet_, PSM_PRESSBUTTON, button, 0); }

    // The text of the message box over the wizard, closed with `button`.
    std::string AnswerOverBox(int button) {
        HWND box = WaitForWindow(DialogOwnedBy(sheet_));
        if (box == nullptr) {
            ADD_FAILURE() << "no message box";
            return {};
        }
        const std::string text = TextOf(GetDlgItem(box, kMessageText));
        Command(box, button);
        WaitClosed(box);
        return text;
    }
    std::string AnswerBox() { return AnswerOverBox(IDOK); }
    // Confirms the dialog over the wizard that holds control `id`.
    void Confirm(int id, int button) {
        HWND dialog = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            dialog = FindWindowNow(DialogOwnedBy(sheet_));
            return dialog != nullptr && GetDlgItem(dialog, id) != nullptr;
        })) << "no dialog with control "
            << id;
        Command(dialog, button);
        WaitClosed(dialog);
    }

    void Connect() {
        HWND page = WaitForPage(kCatalogType);
        ExpectWindowMatches(page, "defwiz", "connect");
        // An empty entry is refused on the page.
        const bool internal = Internal();
        HWND kinds = GetDlgItem(page, kCatalogType);
        const char* kind = internal ? "Index Files" : "ODBC Database";
        const LRESULT chosen = SendMessageA(kinds, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(kind));
        ASSERT_GE(chosen, 0);
        PostMessageA(kinds, CB_SETCURSEL, chosen, 0);
        PostMessageA(page, WM_COMMAND, MAKEWPARAM(kCatalogType, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(kinds));
        SetText(GetDlgItem(page, kCatalogText), "");
        Press(PSBTN_NEXT);
        EXPECT_NE(AnswerBox(), "");
        EXPECT_EQ(Page(), page);
        // A password typed with the connection string is never recorded.
        SetText(GetDlgItem(page, kCatalogText),
                internal ? repository_dir_.path() : database_ + ";PWD=secret");
        Press(PSBTN_NEXT);
    }

    void ImportByDrop() {
        HWND page = WaitForPage(DEFGEN_IDC_FILE_LIST);
        HWND list = GetDlgItem(page, DEFGEN_IDC_FILE_LIST);
        EXPECT_EQ(ListViewItems(list), Lines{});
        PostMessageA(list, WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(sources_.string())), 0);
        Confirm(DEFGEN_IDC_USE_PREFERENCES, IDOK);
        ASSERT_TRUE(WaitUntil([] { return !ks::defwiz::State().import_running; }, 20s));
        Settle(sheet_);
        EXPECT_EQ(ListViewItems(list), Lines{"CUST-FILE"});
        ExpectWindowMatches(page, "defwiz", "files");
        LeaveWhileImportRuns(page);
        OpenAndCancelDialogs(page);
        AddThenRemoveFile(page);
        Press(PSBTN_NEXT);
    }

    // "Add File..." imports the file chosen in the open-file dialog, its
    // row selected; the Delete key removes the selected row from the list
    // and the repository.
    void AddThenRemoveFile(HWND page) {
        std::string other = Fixture("cust.cbl");
        for (std::size_t at; (at = other.find("CUST-")) != std::string::npos;) {
            other.replace(at, 5, "MORE-");
        }
        const fs::path chosen = scratch_.path() + std::string("\\more.cbl");
        WriteFileBytes(chosen.string(), other);
        HWND list = GetDlgItem(page, DEFGEN_IDC_FILE_LIST);
        Command(page, DEFGEN_IDC_ADD_FILE);
        HWND open = WaitForOtherDialog(kFileNameBox);
        ASSERT_NE(open, nullptr) << "no open-file dialog";
        SetText(GetDlgItem(open, kFileNameBox), chosen.string());
        Settle(open);
        Command(open, IDOK);
        Confirm(DEFGEN_IDC_USE_PREFERENCES, IDOK);
        ASSERT_TRUE(WaitUntil([&] {
            return ListViewItems(list) == Lines{"CUST-FILE", "MORE-FILE"};
        }));
        // The import thread ends after its file shows in the list; Next
        // pressed before that asks whether to abort it.
        ASSERT_TRUE(WaitUntil([] { return !ks::defwiz::State().import_running; }))
            << "the import of more.cbl does not end";
        EXPECT_EQ(SelectedRows(list), std::vector<int>{1});
        PostKey(list, VK_DELETE);
        ASSERT_TRUE(WaitUntil([&] { return ListViewItems(list) == Lines{"CUST-FILE"}; }));
    }

    static std::vector<int> SelectedRows(HWND list) {
        std::vector<int> rows;
        for (int item = -1; (item = ListView_GetNextItem(list, item, LVNI_SELECTED)) >= 0;) {
            rows.push_back(item);
        }
        return rows;
    }

    // A visible dialog of this process other than the wizard that holds
    // control `id`, once there is one.
    HWND WaitForOtherDialog(int id) {
        struct Search {
            HWND sheet;
            int id;
            HWND found;
        } search{sheet_, id, nullptr};
        const bool shown = WaitUntil([&] {
            EnumWindows(
                [](HWND window, LPARAM data) -> BOOL {
                    auto* s = reinterpret_cast<Search*>(data);
                    DWORD process = 0;
                    GetWindowThreadProcessId(window, &process);
                    if (process == GetCurrentProcessId() && window != s->sheet &&
                        IsWindowVisible(window) && GetDlgItem(window, s->id) != nullptr) {
                        s->found = window;
                        return FALSE;
                    }
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        });
        if (!shown) {
            ADD_FAILURE() << "no dialog besides the wizard with control " << id;
        }
        return search.found;
    }

    // "Modify File.." opens the editor on the focused row and "Settings..."
    // the Settings dialog; cancelled, they change nothing on the page.
    void OpenAndCancelDialogs(HWND page) {
        HWND list = GetDlgItem(page, DEFGEN_IDC_FILE_LIST);
        Command(page, DEFGEN_IDC_MODIFY_FILE);
        HWND editor = WaitForOtherDialog(kSheetTabs);
        ASSERT_NE(editor, nullptr) << "no editor";
        EXPECT_TRUE(ks::defwiz::State().editor_open);
        PostMessageA(editor, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(editor); }));
        ASSERT_TRUE(WaitUntil([] { return !ks::defwiz::State().editor_open; }));
        Command(page, DEFGEN_IDC_SETTINGS);
        HWND settings = WaitForOtherDialog(DEFGEN_IDC_SETTINGS_TABS);
        ASSERT_NE(settings, nullptr) << "no settings dialog";
        Command(settings, IDCANCEL);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(settings); }));
        Settle(sheet_);
        EXPECT_EQ(ListViewItems(list), Lines{"CUST-FILE"});
    }

    // While an import runs the page stays: Next asks once whether to abort
    // it (No keeps it running, Yes asks for the abort), and refuses to move
    // until the import has ended.
    void LeaveWhileImportRuns(HWND page) {
        ks::defwiz::WizardState& state = ks::defwiz::State();
        state.import_running = true;
        const std::string question =
            "The import of file definitions is currently running. Do you really want to abort it?";
        Press(PSBTN_NEXT);
        EXPECT_EQ(AnswerOverBox(IDNO), question);
        EXPECT_FALSE(state.import_abort);
        Press(PSBTN_NEXT);
        EXPECT_EQ(AnswerOverBox(IDYES), question);
        // The answer is taken once the box has returned, which is after its
        // window is gone.
        EXPECT_TRUE(WaitUntil([&] { return state.import_abort.load(); })) << "no abort asked";
        // Sent and answered before the import stops counting as running: a
        // posted press could be taken after that and let the sheet go back.
        // The refusal asks nothing, so the answer comes at once.
        SendAnswered(sheet_, PSM_PRESSBUTTON, PSBTN_BACK, 0);
        EXPECT_EQ(FindWindowNow(DialogOwnedBy(sheet_)), nullptr) << "asked again";
        EXPECT_EQ(Page(), page);
        state.import_running = false;
    }

    void SelectTable() {
        HWND page = WaitForPage(DEFGEN_IDC_AVAILABLE);
        HWND available = GetDlgItem(page, DEFGEN_IDC_AVAILABLE);
        HWND selected = GetDlgItem(page, DEFGEN_IDC_SELECTED);
        EXPECT_EQ(ListViewItems(available), Lines{"<none>"});
        Click(GetDlgItem(page, DEFGEN_IDC_SELECT_ALL));
        ASSERT_TRUE(WaitUntil([&] { return ListViewItems(selected) == Lines{"<none>"}; }));
        EXPECT_EQ(ListViewItems(available), Lines{});
        Click(GetDlgItem(page, DEFGEN_IDC_DESELECT_ALL));
        ASSERT_TRUE(WaitUntil([&] { return ListViewItems(available) == Lines{"<none>"}; }));
        ListView_SetItemState(available, 0, LVIS_SELECTED, LVIS_SELECTED);
        Click(GetDlgItem(page, DEFGEN_IDC_SELECT_ONE));
        ASSERT_TRUE(WaitUntil([&] { return ListViewItems(selected) == Lines{"<none>"}; }));
        ExpectWindowMatches(page, "defwiz", "select");
        // The whole wizard once, with its header's title, subtitle and
        // bitmap (its tree holds the paths of the run, so the picture alone).
        EXPECT_TRUE(WindowMatchesReference(sheet_, "defwiz", "wizard-select"));
        Press(PSBTN_NEXT);
    }

    void ChooseOutput() {
        HWND page = WaitForPage(DEFGEN_IDC_OUTPUT_DIRECTORY);
        EXPECT_EQ(ComboItems(GetDlgItem(page, DEFGEN_IDC_TARGET)), Lines{"<unspecified>"});
        ExpectWindowMatches(page, "defwiz", "output");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, DEFGEN_IDC_CREATE_PREFIX)));
        Press(PSBTN_NEXT);
        EXPECT_NE(AnswerBox().find("Please specify a path for the output directory."),
                  std::string::npos);
        SetText(GetDlgItem(page, DEFGEN_IDC_OUTPUT_DIRECTORY), (out_ / "missing").string());
        Press(PSBTN_NEXT);
        EXPECT_NE(
            AnswerBox().find("The output directory does not exist. Please specify a valid path."),
            std::string::npos);
        EXPECT_EQ(Page(), page);
        // A directory longer than the field takes is refused, not cut.
        SetText(GetDlgItem(page, DEFGEN_IDC_OUTPUT_DIRECTORY),
                out_.string() + "\\" + std::string(1100, 'd'));
        Press(PSBTN_NEXT);
        EXPECT_NE(AnswerBox().find("The output directory is longer than 1023 characters."),
                  std::string::npos);
        EXPECT_EQ(Page(), page);
        // Per table and back: the fields follow the radio buttons.
        Click(GetDlgItem(page, DEFGEN_IDC_CREATE_PER_TABLE));
        ASSERT_TRUE(
            WaitUntil([&] { return IsWindowEnabled(GetDlgItem(page, DEFGEN_IDC_CREATE_PREFIX)); }));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, DEFGEN_IDC_CREATE_FILE_NAME)));
        Click(GetDlgItem(page, DEFGEN_IDC_CREATE_ALL));
        ASSERT_TRUE(WaitUntil(
            [&] { return IsWindowEnabled(GetDlgItem(page, DEFGEN_IDC_CREATE_FILE_NAME)); }));
        SetText(GetDlgItem(page, DEFGEN_IDC_OUTPUT_DIRECTORY), out_.string());
        TypeTargetThatCannotConnect(page);
        Press(PSBTN_NEXT);
    }

    // A typed target that does not connect: stored without its password,
    // its failure shown, the page kept; then the built-in types again.
    void TypeTargetThatCannotConnect(HWND page) {
        HWND target = GetDlgItem(page, DEFGEN_IDC_TARGET);
        SetText(target, "DSN=kestrum-nowhere;UID=me;PWD=secret");
        Press(PSBTN_NEXT);
        EXPECT_NE(AnswerBox(), "");
        while (HWND more = FindWindowNow(DialogOwnedBy(sheet_))) {
            Command(more, IDCANCEL);
            WaitClosed(more);
        }
        Settle(sheet_);
        EXPECT_EQ(Page(), page);
        EXPECT_EQ(Stored("TargetDatabase"), "DSN=kestrum-nowhere;UID=me");
        // Sent, not posted: Settle waits for the messages sent before it
        // alone, so a posted selection could still be queued when the
        // text is read.
        SendAnswered(target, CB_SETCURSEL, 0, 0);
        EXPECT_EQ(TextOf(target), "<unspecified>");
    }

    // The status of the run that the Generate page shows once it ended.
    std::string RunStatus(HWND page) {
        HWND status = GetDlgItem(page, DEFGEN_IDC_STATUS);
        EXPECT_TRUE(WaitUntil([&] { return !TextOf(status).empty(); }, 20s));
        return TextOf(status);
    }
    // Answers the overwrite question of the run with `button`.
    void AnswerOverwrite(int button) { Confirm(DEFGEN_IDC_OVERWRITE_YES_TO_ALL, button); }

    void Generate() {
        HWND page = WaitForPage(DEFGEN_IDC_GENERATE_PROGRESS);
        EXPECT_EQ(RunStatus(page), "Successfully finished");
        const std::string created = Written(out_ / "CreateAll.sql");
        const std::string dropped = Written(out_ / "DropAll.sql");
        EXPECT_EQ(created, kHeader + Fixture("cust.create.sql"));
        EXPECT_EQ(dropped, kHeader + Fixture("cust.drop.sql"));
        EXPECT_EQ(Written(out_ / "CUST_REC.rdf"), Fixture("cust.rdf"));

        // Again: Yes for the CREATE file, No for the DROP file (kept), Yes
        // to all for the rest.
        WriteFileBytes((out_ / "DropAll.sql").string(), "kept");
        WriteFileBytes((out_ / "CUST_REC.rdf").string(), "replaced");
        Press(PSBTN_BACK);
        WaitForPage(DEFGEN_IDC_OUTPUT_DIRECTORY);
        Press(PSBTN_NEXT);
        page = WaitForPage(DEFGEN_IDC_GENERATE_PROGRESS);
        AnswerOverwrite(DEFGEN_IDC_OVERWRITE_YES);
        AnswerOverwrite(DEFGEN_IDC_OVERWRITE_NO);
        AnswerOverwrite(DEFGEN_IDC_OVERWRITE_YES_TO_ALL);
        EXPECT_NE(RunStatus(page).find("Successfully finished"), std::string::npos);
        EXPECT_EQ(ReadFileBytes((out_ / "DropAll.sql").string()), "kept");
        EXPECT_EQ(Written(out_ / "CUST_REC.rdf"), Fixture("cust.rdf"));
        EXPECT_EQ(Written(out_ / "CreateAll.sql"), created);

        // Cancel at the first question ends the run.
        Press(PSBTN_BACK);
        WaitForPage(DEFGEN_IDC_OUTPUT_DIRECTORY);
        Press(PSBTN_NEXT);
        page = WaitForPage(DEFGEN_IDC_GENERATE_PROGRESS);
        // While the run waits on its question, Finish keeps the wizard.
        ASSERT_TRUE(WaitUntil([&] {
            HWND question = FindWindowNow(DialogOwnedBy(sheet_));
            return question != nullptr &&
                   GetDlgItem(question, DEFGEN_IDC_OVERWRITE_YES_TO_ALL) != nullptr;
        }));
        NMHDR finish{sheet_, 0, static_cast<UINT>(PSN_WIZFINISH)};
        // The answer as the sheet gets it: the page's DWLP_MSGRESULT read after
        // the call could already be another message's (its run's timer).
        EXPECT_NE(SendMessageA(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&finish)), 0);
        AnswerOverwrite(DEFGEN_IDC_OVERWRITE_CANCEL);
        EXPECT_EQ(RunStatus(page), "Operation cancelled");
        ExpectWindowMatches(page, "defwiz", "generate");
        Press(PSBTN_FINISH);
    }

    // Every page in turn; a step that failed ends the walk, so that the next
    // does not wait for a page that never comes.
    void Walk() {
        events_.Watch(sheet_);
        for (void (WizardWalk::*step)() :
             {&WizardWalk::Connect, &WizardWalk::ImportByDrop, &WizardWalk::SelectTable,
              &WizardWalk::ChooseOutput, &WizardWalk::Generate}) {
            (this->*step)();
            if (HasFailure()) {
                PostMessageA(sheet_, WM_CLOSE, 0, 0);
                return;
            }
        }
    }

    // The attribute as the repository the page recorded holds it.
    std::string Stored(const std::string& attribute) {
        DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
        PDBSCONNECTION_S repository = TLMDBConnect(queue);
        char value[256] = {};
        const bool present =
            repository != nullptr &&
            TLMDBGetAttributeValue(queue, repository, attribute.c_str(), value, sizeof value) == 1;
        if (repository != nullptr) {
            TLMDBDisconnect(queue, repository);
        }
        const std::string messages = repostore::QueueText(queue);
        DBCDestroyMsgQueueS(queue);
        return present ? value
                       : std::string(repository == nullptr ? "(no repository) " : "(absent) ") +
                             messages;
    }

    // The machine's defaults in memory; the current user's registry the
    // real one, in a key of the test's own, for "reg query" to read back;
    // the profiles of a Windows directory of its own, not the prefix's,
    // which every program of the run shares.
    std::shared_ptr<ks::reg::MemoryStore> registry_ = std::make_shared<ks::reg::MemoryStore>();
    PrivateCurrentUser user_{"defwiz"};
    ks::reg::ScopedStore installed_{SystemUserStore(registry_)};
    ks::os::ScopedTempDirectory windir_{"defwiz-windir"};
    ks::os::ScopedEnv windir_env_{"KESTRUM_WINDIR", windir_.path()};
    ks::os::ScopedTempDirectory scratch_{"defwiz"};
    ks::os::ScopedTempDirectory repository_dir_{"defwiz-repository"};
    fs::path sources_ = fs::path(scratch_.path()) / "sources";
    fs::path out_ = fs::path(scratch_.path()) / "out";
    std::string database_;
    HWND sheet_ = nullptr;
    SheetEvents events_;
};

TEST_P(WizardWalk, EveryPageFromConnectToGenerate) {
    int exit_code = -1;
    RunWithDriver([&] { exit_code = ks::defwiz::DefGenRunProgram(GetModuleHandleA(nullptr)); },
                  [&] {
                      sheet_ = WaitForWindow({"#32770", "", nullptr, nullptr, -1, true}, 20s);
                      ASSERT_NE(sheet_, nullptr);
                      Walk();
                      WaitClosed(sheet_);
                  },
                  60s);
    EXPECT_EQ(exit_code, 0);
    const std::pair<const char*, std::string> kAttributes[] = {
        {"OutputDirectory", out_.string()},
        {"CreateFile", "ALL"},
        {"CreateFileName", "CreateAll.sql"},
        {"CreateFileNamePrefix", "Create"},
        {"DropFile", "ALL"},
        {"DropFileName", "DropAll.sql"},
        {"DropFileNamePrefix", "Drop"},
        {"TargetDatabase", ""},
    };
    for (const auto& [name, value] : kAttributes) {
        EXPECT_EQ(Stored(name), value) << name;
    }
    ExpectRecordedRepository();
}

INSTANTIATE_TEST_SUITE_P(Repositories, WizardWalk,
                         ::testing::Values("disam", "hostdisam", "sqlite"),
                         [](const auto& param_info) { return std::string(param_info.param); });

// defwiz32 driven with the real keyboard and mouse, as a user drives it:
// keys go to the window that is active, so each is typed once the window
// meant for it is active and has the focus. Input tests run alone.
class WizardInput : public WizardWalk {
  protected:
    static bool Active(HWND window) { return GetForegroundWindow() == window; }
    // Enter pressed once `window` is the active window.
    static void EnterIn(HWND window) {
        ASSERT_TRUE(WaitUntil([&] { return Active(window); }))
            << "'" << TextOf(window) << "' is not the active window";
        PressKey(VK_RETURN);
    }

    // A message box of this process, known by what it is: a dialog with a
    // message text that is none of the wizard, the preferences dialog (whose
    // caption is the same), the open-file dialog or the editor.
    HWND MessageBoxNow() const {
        struct Search {
            HWND sheet;
            HWND found;
        } search{sheet_, nullptr};
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto* s = reinterpret_cast<Search*>(data);
                DWORD process = 0;
                GetWindowThreadProcessId(window, &process);
                HWND text = GetDlgItem(window, kMessageText);
                if (process == GetCurrentProcessId() && window != s->sheet &&
                    IsWindowVisible(window) && ClassOf(window) == "#32770" && text != nullptr &&
                    !TextOf(text).empty() &&
                    GetDlgItem(window, DEFGEN_IDC_USE_PREFERENCES) == nullptr &&
                    GetDlgItem(window, kFileNameBox) == nullptr &&
                    GetDlgItem(window, kSheetTabs) == nullptr) {
                    s->found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    // The texts of the message boxes shown one after another, each answered
    // with Enter; the first is kept as the shot `shot`. The boxes end when
    // the wizard's thread is idle with none shown.
    Lines AnswerBoxesWithEnter(const char* shot) {
        Lines texts;
        HWND box = nullptr;
        if (!WaitUntil([&] { return (box = MessageBoxNow()) != nullptr; })) {
            ADD_FAILURE() << "no message box";
            return texts;
        }
        while (box != nullptr && texts.size() < 8) {
            texts.push_back(TextOf(GetDlgItem(box, kMessageText)));
            if (texts.size() == 1) {
                EXPECT_TRUE(KeepShot(box, "defwiz", shot));
            }
            EnterIn(box);
            if (!WaitClosed(box)) {
                break;
            }
            Settle(sheet_);
            box = MessageBoxNow();
        }
        return texts;
    }

    // Clicks into `field` (an edit, or a combo box with its edit), empties
    // it and types `text`.
    void TypeIntoField(HWND field, const std::string& text) {
        ClickOn(field);
        ASSERT_TRUE(WaitUntil([&] {
            HWND focus = FocusOf(field);
            return focus == field || IsChild(field, focus);
        })) << "the field has no focus";
        PressKey(VK_END);
        for (std::size_t at = TextOf(field).size(); at > 0; --at) {
            PressKey(VK_BACK);
        }
        TypeKeys(text);
        ASSERT_TRUE(WaitUntil([&] { return TextOf(field) == text; })) << TextOf(field);
    }

    // The internal repository in the test's directory, typed and confirmed
    // with Enter on the connection page.
    void ConnectByKeyboard() {
        HWND page = WaitForPage(kCatalogType);
        ASSERT_EQ(TextOf(GetDlgItem(page, kCatalogType)), "Index Files");
        TypeIntoField(GetDlgItem(page, kCatalogText), repository_dir_.path());
        PressKey(VK_RETURN);
    }

    // "Add File..." clicked, the file's path typed into the open-file
    // dialog and confirmed with Enter, then the preferences dialog that
    // comes next confirmed with Enter.
    void AddFileByKeyboard(HWND page, const std::string& path) {
        ClickOn(GetDlgItem(page, DEFGEN_IDC_ADD_FILE));
        HWND open = WaitForOtherDialog(kFileNameBox);
        ASSERT_NE(open, nullptr) << "no open-file dialog";
        ASSERT_TRUE(WaitUntil([&] { return Active(open); }))
            << "the open-file dialog is not active";
        HWND name = GetDlgItem(open, kFileNameBox);
        TypeIntoField(name, path);
        EnterIn(open);
        ASSERT_TRUE(WaitClosed(open));
        HWND preferences = WaitForOtherDialog(DEFGEN_IDC_USE_PREFERENCES);
        ASSERT_NE(preferences, nullptr) << "no preferences dialog";
        EnterIn(preferences);
        ASSERT_TRUE(WaitClosed(preferences));
    }

    // The number of file descriptions the repository holds.
    std::string FileCount() {
        DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
        PDBSCONNECTION_S repository = TLMDBConnect(queue);
        const std::string count = repository != nullptr
                                      ? std::to_string(TLMDBGetFilesCount(queue, repository))
                                      : "(no repository) " + repostore::QueueText(queue);
        if (repository != nullptr) {
            TLMDBDisconnect(queue, repository);
        }
        DBCDestroyMsgQueueS(queue);
        return count;
    }

    void RunProgram(const std::function<void()>& walk) {
        RunWithDriver([&] { ks::defwiz::DefGenRunProgram(GetModuleHandleA(nullptr)); },
                      [&] {
                          sheet_ = WaitForWindow({"#32770", "", nullptr, nullptr, -1, true}, 20s);
                          ASSERT_NE(sheet_, nullptr);
                          events_.Watch(sheet_);
                          walk();
                          if (IsWindow(sheet_)) {
                              Press(PSBTN_CANCEL);
                          }
                          WaitClosed(sheet_);
                      },
                      60s);
    }
};

// A sound source added through the open-file dialog, then one with syntax
// errors (a PICTURE not closed, a missing period, VALUE without a literal):
// every error comes at once in a box of its own naming the file, line and
// error, the last one saying the file is not imported; the list and the
// repository keep only the sound file's description.
TEST_P(WizardInput, AddFileOfASourceThatDoesNotParseImportsNothing) {
    const std::string sound = scratch_.path() + std::string("\\cust.cbl");
    const std::string broken = scratch_.path() + std::string("\\custbroken.cbl");
    WriteFileBytes(sound, Fixture("cust.cbl"));
    WriteFileBytes(broken, Fixture("custbroken.cbl"));
    Lines boxes;
    RunProgram([&] {
        ConnectByKeyboard();
        HWND page = WaitForPage(DEFGEN_IDC_FILE_LIST);
        HWND list = GetDlgItem(page, DEFGEN_IDC_FILE_LIST);
        AddFileByKeyboard(page, sound);
        ASSERT_TRUE(WaitUntil([&] { return ListViewItems(list) == Lines{"CUST-FILE"}; }))
            << "the sound source is not listed";
        AddFileByKeyboard(page, broken);
        boxes = AnswerBoxesWithEnter("source-with-errors");
        Settle(sheet_);
        EXPECT_EQ(ListViewItems(list), Lines{"CUST-FILE"});
        EXPECT_TRUE(KeepShot(page, "defwiz", "files-after-errors"));
    });
    const Lines expected = {
        "custbroken.cbl:9: PICTURE 9(6: a parenthesis is not closed",
        "custbroken.cbl:11: period missing before level number 05",
        "custbroken.cbl:11: VALUE without a literal",
        "custbroken.cbl is not imported: ",
    };
    ASSERT_EQ(boxes.size(), expected.size()) << ::testing::PrintToString(boxes);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NE(boxes[i].find(expected[i]), std::string::npos) << boxes[i];
    }
    EXPECT_EQ(FileCount(), "1");
}

// With the default file type, Micro Focus, in a Windows program without a
// Micro Focus run time: Enter on the connection page gives one box that
// says why and what to choose, the page stays, and the directory holds
// nothing made.
TEST_P(WizardInput, MicroFocusFilesThatCannotBeMadeHereSaySoOnce) {
    ASSERT_TRUE(registry_
                    ->DeleteValue(ks::reg::Hive::kLocalMachine,
                                  std::string(ks::repository::kDatabaseKey) + "\\Internal",
                                  "FileType")
                    .ok());
    Lines boxes;
    RunProgram([&] {
        ConnectByKeyboard();
        HWND box = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (box = MessageBoxNow()) != nullptr; }))
            << "no message box";
        ExpectWindowMatches(box, "defwiz", "micro-focus-unserved");
        boxes = AnswerBoxesWithEnter("micro-focus-unserved-seen");
        EXPECT_NE(GetDlgItem(Page(), kCatalogType), nullptr) << "the page was left";
    });
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    for (const char* part :
         {"files of the type \"Micro Focus\"", "mfbridge32.DLL", "Nothing was created", "D-ISAM"}) {
        EXPECT_NE(boxes[0].find(part), std::string::npos) << part << "\n" << boxes[0];
    }
    EXPECT_TRUE(fs::is_empty(repository_dir_.path()));
}

INSTANTIATE_TEST_SUITE_P(Repositories, WizardInput, ::testing::Values("disam"),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
