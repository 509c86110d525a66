// quickwiz32's wizard under Wine, walked by a driver thread through every
// page for each kind of output against a SQLite source: the files written
// equal the headless writers' expected texts for the same inputs, the
// refusals show their warnings, the editor receives the file as one
// argument, and the settings reach the registry without passwords.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "generator/cobol/connectstring.h"
#include "generator/cobol/wizard/program/quickwiz_win32.h"
#include "generator/cobol/wizard/resource.h"
#include "generator/cobol/wizard/wizardsettings.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/base/registry/registry.h"
#include "lib/base/registry/registry_memory.h"
#include "standins/odbcdm/odbcdm.h"
#include "tests/cobolgen/golden.h"
#include "tests/cobolgen/source_fixture.h"
#include "tests/repostore/driver_registration.h"
#include "tests/repostore/odbc_session.h"
#include "tests/repostore/repository_fixture.h"
#include "tests/support/scratch_files.h"
#include "tests/support/windows/controls.h"
#include "tests/support/windows/driver.h"
#include "tests/support/windows/private_user.h"
#include "tests/support/windows/references.h"
#include "tests/support/windows/reg_query.h"

namespace ks::quickwiz {
namespace {

using namespace ks::test;

constexpr int kConnectPage = 0;
constexpr int kSelectPage = 1;
constexpr int kTargetPage = 2;
constexpr int kOutputPage = 3;
constexpr int kGeneratePage = 4;

// The files as the headless writers give them: the wizard writes text files,
// whose lines end in CR LF on Windows.
std::string Unix(std::string text) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!(text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')) {
            out += text[at];
        }
    }
    return out;
}

// The window as a user sees it while working in it (its caption drawn
// active), checked against its references.
void SeenActive(HWND window, std::string_view name) {
    SendMessageA(window, WM_NCACTIVATE, TRUE, 0);
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Settle(window);
    ExpectWindowMatches(window, "quickwiz", name);
}

class Walk {
  public:
    explicit Walk(HWND sheet) : sheet_(sheet) {}

    HWND Page() const {
        return reinterpret_cast<HWND>(SendMessageA(sheet_, PSM_GETCURRENTPAGEHWND, 0, 0));
    }
    int Index() const {
        return static_cast<int>(
            SendMessageA(sheet_, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(Page()), 0));
    }
    // The page at `index` once the sheet shows it.
    HWND At(int index) {
        EXPECT_TRUE(WaitUntil([&] { return Index() == index; }, 20s))
            << "page " << index << " not reached";
        HWND page = Page();
        Settle(page);
        return page;
    }
    void Press(int button) {
        PostMessageA(sheet_, PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0);
    }
    HWND Next(int index) {
        Press(PSBTN_NEXT);
        return At(index);
    }
    HWND Back(int index) {
        Press(PSBTN_BACK);
        return At(index);
    }
    void Seen(std::string_view name) { SeenActive(sheet_, name); }
    // The text of the box the sheet shows, answered with `button`; its
    // title in `title`: the program's own for its warnings, the toolkit's for
    // the messages of a queue.
    std::string AnswerBox(int button = IDOK) {
        HWND box = WaitForWindow(DialogOwnedBy(sheet_), 20s);
        if (box == nullptr) {
            ADD_FAILURE() << "no message box";
            return {};
        }
        title = TextOf(box);
        const std::string text = TextOf(GetDlgItem(box, 0xFFFF));
        Command(box, button);
        WaitClosed(box);
        return text;
    }
    HWND sheet() const { return sheet_; }
    std::string title;

  private:
    HWND sheet_;
};

void ChooseCombo(HWND page, int combo, const std::string& text) {
    ASSERT_TRUE(ChooseComboEntry(page, combo, text)) << text;
}

// Option `row` of the Target page set through its choice editor.
void ChooseOption(HWND page, int row, const std::string& choice) {
    SelectListViewRow(GetDlgItem(page, IDC_OPTIONS), row);
    ChooseCombo(page, IDC_VALUE_CHOICE, choice);
}

// A double-click on row `row` of a list view, as the mouse sends it.
void DoubleClickRow(HWND list, int row) {
    RECT box{};
    box.left = LVIR_LABEL;
    SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&box));
    const LPARAM at = MAKELPARAM((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(list, WM_LBUTTONUP, 0, at);
    PostMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageA(list, WM_LBUTTONUP, 0, at);
}

// The value column of option `row` on the Target page.
std::string OptionValue(HWND page, int row) {
    char text[512] = {};
    LVITEMA item{};
    item.iSubItem = 1;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendDlgItemMessageA(page, IDC_OPTIONS, LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
                        reinterpret_cast<LPARAM>(&item));
    return text;
}

// Whether every value of the first `columns` columns of `list`, and with
// `headings` every heading, fits its column whole.
bool ColumnsHoldTheirTexts(HWND list, int columns, bool headings = true) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    const int rows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    bool fit = true;
    for (int column = 0; column < columns; ++column) {
        const auto width = SendMessageA(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0);
        char heading[256] = {};
        HDITEMA item{};
        item.mask = HDI_TEXT;
        item.pszText = heading;
        item.cchTextMax = sizeof heading;
        SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(column),
                     reinterpret_cast<LPARAM>(&item));
        std::vector<std::string> texts;
        if (headings) {
            texts.push_back(heading);
        }
        for (int row = 0; row < rows; ++row) {
            texts.push_back(Cell(list, row, column));
        }
        for (const std::string& text : texts) {
            const auto needed =
                SendMessageA(list, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(text.c_str()));
            if (width < needed + 8) {
                ADD_FAILURE() << "column " << column << " (" << width << " pixels) cuts \"" << text
                              << "\" (" << needed << " pixels)";
                fit = false;
            }
        }
    }
    return fit;
}

std::size_t ListCount(HWND page, int list) {
    return ListViewItems(GetDlgItem(page, list)).size();
}

// The Generate page's result once the run has ended. A shown result means
// the run is over: Finish then leaves the wizard instead of cancelling.
std::string RunResult(HWND page) {
    if (!WaitUntil([&] { return !TextOf(GetDlgItem(page, IDC_RESULT)).empty(); }, 60s)) {
        ADD_FAILURE() << "no result on the Generate page within 60 s";
    }
    const std::string result = TextOf(GetDlgItem(page, IDC_RESULT));
    NMHDR finish{GetParent(page), 0, static_cast<UINT>(PSN_WIZFINISH)};
    // The answer as the sheet gets it: the page's DWLP_MSGRESULT read after the
    // call could already be another message's.
    EXPECT_EQ(SendMessageA(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&finish)), 0)
        << "Finish refused after: " << result;
    return result;
}

// How a test stops a run in progress on the Generate page `page`.
using StopRun = std::function<void(Walk& walk, HWND page)>;

class WizardWalkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::remove(KS_QUICKWIZ_SOURCE_DB);
        repostore::OdbcSession session("DSN=qg_source");
        ASSERT_TRUE(session.connected()) << session.error();
        for (const std::string& sql : ks::test::cobolgen::FixtureSchema("sqlite")) {
            ASSERT_TRUE(session.Run(sql).ok()) << sql;
        }
        // Paths relative to the test's own directory read the same on every
        // machine in the window references.
        GetCurrentDirectoryA(sizeof previous_dir_, previous_dir_);
        ASSERT_TRUE(SetCurrentDirectoryA(scratch_.path().c_str()));
        ASSERT_TRUE(CreateDirectoryA(kOutDir, nullptr));
    }
    void TearDown() override { SetCurrentDirectoryA(previous_dir_); }
    // The program run while `drive` walks its wizard, which it leaves; the
    // program's exit code.
    int RunWizard(const std::function<void(Walk&)>& drive, std::chrono::milliseconds bound) {
        int exit_code = -1;
        RunWithDriver([&] { exit_code = RunQuickWiz(GetModuleHandleA(nullptr)); },
                      [&] {
                          HWND sheet = WaitForWindow({"#32770", "KESTRUM - Larkspan"}, 30s);
                          ASSERT_NE(sheet, nullptr);
                          Walk walk(sheet);
                          drive(walk);
                          EXPECT_TRUE(WaitUntil([&] { return !IsWindow(sheet); }, 20s));
                      },
                      bound);
        return exit_code;
    }

  public:
    static std::string Out(const std::string& name) { return std::string(kOutDir) + "\\" + name; }

  protected:
    void StopARunOfManyTables(const StopRun& stop);
    std::string Stored(const char* name) {
        reg::ResultOf<reg::Value> read =
            store_->QueryValue(reg::Hive::kCurrentUser, kSettingsKey, name);
        EXPECT_TRUE(read.ok()) << name;
        if (auto text = read.value.AsString()) {
            return *text;
        }
        return std::to_string(read.value.AsDword().value_or(0xDEAD));
    }

    std::shared_ptr<reg::MemoryStore> store_ = std::make_shared<reg::MemoryStore>();
    reg::ScopedStore scoped_{store_};
    static constexpr const char* kOutDir = "out dir with blanks";
    os::ScopedTempDirectory scratch_{"quickwiz"};
    char previous_dir_[MAX_PATH] = {};
    // Found beside the program that starts it.
    const std::string probe_ = KS_EDITOR_PROBE;
};

// `walk` once for each of the PostgreSQL and MariaDB servers that run for
// the test; how many did.
int ForEachServer(const std::function<void(const char* kind, const TestDatabase&)>& walk) {
    int walked = 0;
    for (const char* kind : {"postgresql", "mariadb"}) {
        SCOPED_TRACE(kind);
        const TestDatabase server = FindTestDatabase(kind);
        if (!server.connection.empty()) {
            ++walked;
            walk(kind, server);
        }
    }
    return walked;
}

void WalkConnect(Walk& walk, const std::string& connection) {
    HWND page = walk.At(kConnectPage);
    SetText(GetDlgItem(page, IDC_CONNECT_STRING), connection);
}

// From the Target page on: the output file `file`, a run that succeeds,
// and Finish.
void GenerateAndFinish(Walk& walk, const std::string& file) {
    HWND page = walk.Next(kOutputPage);
    SetText(GetDlgItem(page, IDC_FILE_NAME), file);
    EXPECT_EQ(RunResult(walk.Next(kGeneratePage)), "successfully finished");
    walk.Press(PSBTN_FINISH);
}

TEST_F(WizardWalkTest, EveryPageForEachKindOfOutput) {
    const int exit_code = RunWizard(
        [&](Walk& walk) {
            HWND sheet = walk.sheet();
            // Connect: a source that does not exist keeps the page.
            WalkConnect(walk, "DSN=qg_nowhere");
            walk.Seen("connect");
            walk.Press(PSBTN_NEXT);
            EXPECT_NE(walk.AnswerBox().find("Error: "), std::string::npos);
            EXPECT_EQ(walk.title, "KESTRUM - Message");
            EXPECT_EQ(walk.Index(), kConnectPage);
            // "Select..." where the driver manager shows no dialog: the page
            // says so and keeps what it held.
            Command(walk.Page(), IDC_CONNECT_SELECT);
            std::string said;
            while (said.find("unchanged") == std::string::npos) {
                const std::string box = walk.AnswerBox();
                if (box.empty()) {
                    break;
                }
                said += box + "\n";
            }
            EXPECT_NE(said.find("the connection string is unchanged."), std::string::npos) << said;
            EXPECT_EQ(TextOf(GetDlgItem(walk.Page(), IDC_CONNECT_STRING)), "DSN=qg_nowhere");
            WalkConnect(walk, "DSN=qg_source;UID=kestrum;PWD={se;cret};Password=x");

            // Select: nothing chosen is refused; the filter narrows the offer.
            HWND page = walk.Next(kSelectPage);
            ASSERT_TRUE(WaitUntil([&] { return ListCount(page, IDC_AVAILABLE) == 3; }, 20s))
                << ListCount(page, IDC_AVAILABLE);
            walk.Seen("select");
            walk.Press(PSBTN_NEXT);
            EXPECT_EQ(walk.AnswerBox(), "Please select one or more database objects to proceed.");
            EXPECT_EQ(walk.title, "KESTRUM - Larkspan");
            EXPECT_EQ(walk.Index(), kSelectPage);
            Command(page, IDC_FILTER);
            HWND filter = WaitForWindow({"#32770", "KESTRUM Larkspan - Filter"});
            ASSERT_NE(filter, nullptr);
            SetText(GetDlgItem(filter, IDC_FILTER_OBJECT), "qg%");
            SetText(GetDlgItem(filter, IDC_FILTER_TYPE), "TABLE");
            SeenActive(filter, "filter");
            Command(filter, IDOK);
            ASSERT_TRUE(WaitUntil([&] { return ListCount(page, IDC_AVAILABLE) == 2; }));
            SelectListViewRow(GetDlgItem(page, IDC_AVAILABLE), 1);
            Command(page, IDC_MOVE_RIGHT);
            ASSERT_TRUE(WaitUntil([&] { return ListCount(page, IDC_SELECTED) == 1; }));
            EXPECT_EQ(ListViewItems(GetDlgItem(page, IDC_SELECTED)),
                      std::vector<std::string>{"<none>"});
            Command(page, IDC_MOVE_ALL_LEFT);
            ASSERT_TRUE(WaitUntil([&] { return ListCount(page, IDC_SELECTED) == 0; }));
            Command(page, IDC_MOVE_ALL_RIGHT);
            ASSERT_TRUE(WaitUntil([&] { return ListCount(page, IDC_SELECTED) == 2; }));
            EXPECT_EQ(ListCount(page, IDC_AVAILABLE), 0u);
            // A double-click moves the item under it back.
            DoubleClickRow(GetDlgItem(page, IDC_SELECTED), 0);
            ASSERT_TRUE(WaitUntil([&] { return ListCount(page, IDC_SELECTED) == 1; }));
            EXPECT_EQ(ListViewItems(GetDlgItem(page, IDC_AVAILABLE)),
                      std::vector<std::string>{"<none>"});
            Command(page, IDC_MOVE_ALL_RIGHT);
            ASSERT_TRUE(WaitUntil([&] { return ListCount(page, IDC_SELECTED) == 2; }));
            // The lists are too narrow for the three headings: the values
            // stay whole, and the whole list fits without scrolling.
            for (int list : {IDC_SELECTED, IDC_AVAILABLE}) {
                EXPECT_TRUE(ColumnsHoldTheirTexts(GetDlgItem(page, list), 3, false));
                RECT client{};
                GetClientRect(GetDlgItem(page, list), &client);
                LRESULT total = 0;
                for (int column = 0; column < 3; ++column) {
                    total += SendDlgItemMessageA(page, list, LVM_GETCOLUMNWIDTH, column, 0);
                }
                EXPECT_LE(total, client.right) << list;
            }
            walk.Seen("select-chosen");

            // Target, kind 1 for no compiler in particular (the compiler's
            // "<undefined>"), without driver comments: each object takes three
            // of the eight steps reserved for it.
            page = walk.Next(kTargetPage);
            EXPECT_EQ(OptionValue(page, 0), "<undefined>");
            ChooseOption(page, 4, "No");
            page = walk.Next(kOutputPage);
            SetText(GetDlgItem(page, IDC_FILE_NAME), Out("calls.cbl"));
            page = walk.Next(kGeneratePage);
            EXPECT_EQ(RunResult(page), "successfully finished");
            // The run took 6 of the 16 steps; the bar of a finished run is full.
            EXPECT_EQ(SendDlgItemMessageA(page, IDC_PROGRESS, PBM_GETRANGE, FALSE, 0), 16);
            EXPECT_EQ(SendDlgItemMessageA(page, IDC_PROGRESS, PBM_GETPOS, 0, 0), 16);
            walk.Seen("generate-calls");
            ks::test::cobolgen::ExpectGolden(Unix(ReadFileBytes(Out("calls.cbl"))),
                                             "sqlite/program_calls.cbl");
            walk.Back(kOutputPage);
            page = walk.Back(kTargetPage);

            // Then the Micro Focus variant, the probe as the editor.
            ChooseOption(page, 0, "Micro Focus COBOL");
            // The number editor stores what it holds at once, shown in the list.
            SelectListViewRow(GetDlgItem(page, IDC_OPTIONS), 3);
            SetText(GetDlgItem(page, IDC_VALUE_NUMBER), "4294967295");
            EXPECT_EQ(OptionValue(page, 3), "4294967295");
            SetText(GetDlgItem(page, IDC_VALUE_NUMBER), "1024");
            EXPECT_EQ(OptionValue(page, 3), "1024");
            SelectListViewRow(GetDlgItem(page, IDC_OPTIONS), 5);
            SetText(GetDlgItem(page, IDC_FILE_NAME), probe_);
            EXPECT_TRUE(ColumnsHoldTheirTexts(GetDlgItem(page, IDC_OPTIONS), 2));
            walk.Seen("target-file-io");

            page = walk.Next(kOutputPage);
            SetText(GetDlgItem(page, IDC_FILE_NAME), Out("program.cbl"));
            walk.Seen("output-file-io");
            page = walk.Next(kGeneratePage);
            EXPECT_EQ(RunResult(page), "successfully finished");
            walk.Seen("generate");
            Command(page, IDC_VIEW);
            EXPECT_TRUE(WaitUntil(
                [&] { return !ReadFileBytes(Out("program.cbl") + ".args").empty(); }, 20s));
            for (const char* rdf : {"QG-CUST.rdf", "QG-ORDERS.rdf"}) {
                ks::test::cobolgen::ExpectGolden(Unix(ReadFileBytes(Out(rdf))),
                                                 std::string("sqlite/") + rdf);
            }

            // A record-definition file that cannot be written: its step's
            // message box holds the run, during which Back is refused; the
            // run then stops, and neither program.cbl nor any .rdf file is
            // put in place.
            ASSERT_TRUE(DeleteFileA(Out("QG-CUST.rdf").c_str()));
            ASSERT_TRUE(DeleteFileA(Out("QG-ORDERS.rdf").c_str()));
            ASSERT_TRUE(CreateDirectoryA(Out("QG-CUST.rdf").c_str(), nullptr));
            walk.Back(kOutputPage);
            walk.Press(PSBTN_NEXT);
            walk.AnswerBox(IDYES);  // overwrite program.cbl
            page = walk.At(kGeneratePage);
            HWND box = WaitForWindow({"#32770", "KESTRUM - Message", sheet}, 20s);
            ASSERT_NE(box, nullptr);
            EXPECT_NE(TextOf(GetDlgItem(box, 0xFFFF)).find("QG-CUST.rdf"), std::string::npos);
            NMHDR back{sheet, 0, static_cast<UINT>(PSN_WIZBACK)};
            EXPECT_NE(SendMessageA(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&back)), 0);
            Command(box, IDOK);
            WaitClosed(box);
            EXPECT_EQ(walk.AnswerBox(), "Info: " + Out("program.cbl") +
                                            " was not written: the run ended with errors.");
            EXPECT_EQ(RunResult(page), "finished with errors");
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_VIEW)));
            EXPECT_EQ(GetFileAttributesA(Out("QG-ORDERS.rdf").c_str()), INVALID_FILE_ATTRIBUTES);
            ASSERT_TRUE(RemoveDirectoryA(Out("QG-CUST.rdf").c_str()));

            // Kind 3, run twice: the second time the overwrite question, No
            // keeping the page and the file.
            walk.Back(kOutputPage);
            page = walk.Back(kTargetPage);
            ChooseCombo(page, IDC_KIND, "SQL Definition Statements");
            EXPECT_TRUE(ColumnsHoldTheirTexts(GetDlgItem(page, IDC_OPTIONS), 1));
            // With its first options (no statement kind) a script could
            // write nothing: the Output page says so before it asks about
            // the user's file of that name or opens it, and the file stays
            // as it was, byte for byte.
            const std::string users =
                "-- the user's own script, as it was before the run started.\n";
            ASSERT_TRUE(WriteFileBytes(Out("script.sql"), users));
            page = walk.Next(kOutputPage);
            SetText(GetDlgItem(page, IDC_FILE_NAME), Out("script.sql"));
            walk.Press(PSBTN_NEXT);
            EXPECT_NE(walk.AnswerBox().find("A script needs one of"), std::string::npos);
            EXPECT_EQ(walk.Index(), kOutputPage);
            EXPECT_EQ(ReadFileBytes(Out("script.sql")), users);
            page = walk.Back(kTargetPage);
            SelectListViewRow(GetDlgItem(page, IDC_OPTIONS), 4);  // the text editor
            SetText(GetDlgItem(page, IDC_VALUE_TEXT), "SALES");
            EXPECT_EQ(OptionValue(page, 4), "SALES");
            SetText(GetDlgItem(page, IDC_VALUE_TEXT), "");
            for (int row : {0, 1, 2, 3, 7}) {
                ChooseOption(page, row, "Yes");
            }
            walk.Seen("target-script");
            page = walk.Next(kOutputPage);
            EXPECT_EQ(TextOf(GetDlgItem(page, IDC_FILE_NAME)), Out("script.sql"));
            walk.Seen("output-script");
            walk.Press(PSBTN_NEXT);
            walk.AnswerBox(IDYES);  // the user's file
            EXPECT_EQ(RunResult(walk.At(kGeneratePage)), "successfully finished");
            page = walk.Back(kOutputPage);
            walk.Press(PSBTN_NEXT);
            EXPECT_EQ(walk.AnswerBox(IDNO),
                      "The file '" + Out("script.sql") + "' already exists.\n\nOverwrite?");
            EXPECT_EQ(walk.title, "KESTRUM - Larkspan");
            EXPECT_EQ(walk.Index(), kOutputPage);
            walk.Press(PSBTN_NEXT);
            walk.AnswerBox(IDYES);
            EXPECT_EQ(RunResult(walk.At(kGeneratePage)), "successfully finished");

            // Kind 2 from the other data source name.
            for (int index : {kOutputPage, kTargetPage, kSelectPage, kConnectPage}) {
                walk.Back(index);
            }
            WalkConnect(walk, "DSN=qg's source;PWD=secret");
            page = walk.Next(kSelectPage);
            ASSERT_TRUE(WaitUntil([&] { return ListCount(page, IDC_AVAILABLE) == 2; }, 20s));
            Command(page, IDC_MOVE_ALL_RIGHT);
            ASSERT_TRUE(WaitUntil([&] { return ListCount(page, IDC_SELECTED) == 2; }));
            page = walk.Next(kTargetPage);
            ChooseCombo(page, IDC_KIND, "COBOL using Embedded SQL Statements");
            ChooseOption(page, 1, "Yes");
            walk.Seen("target-embedded-sql");
            GenerateAndFinish(walk, Out("esql.cbl"));
        },
        120s);
    EXPECT_EQ(exit_code, 0);

    using ks::test::cobolgen::ExpectGolden;
    ExpectGolden(Unix(ReadFileBytes(Out("program.cbl"))), "sqlite/program_mf.cbl");
    ExpectGolden(Unix(ReadFileBytes(Out("script.sql"))), "sqlite/script.sql");
    ExpectGolden(Unix(ReadFileBytes(Out("esql.cbl"))), "sqlite/program_esql.cbl");
    // The editor got the file, blanks in its path and all, as one argument.
    EXPECT_EQ(ReadFileBytes(Out("program.cbl") + ".args"), Out("program.cbl") + "\n");

    const auto values = store_->Values(reg::Hive::kCurrentUser, kSettingsKey);
    ASSERT_TRUE(values.ok());
    EXPECT_EQ(values.value.size(), 26u);
    EXPECT_EQ(Stored("ConnectString"), "DSN=qg's source");
    EXPECT_EQ(Stored("CobolEditor"), probe_);
    EXPECT_EQ(Stored("CobolFunctionsOuputFileName"), Out("program.cbl"));
    EXPECT_EQ(Stored("CobolEsqlOutputFileName"), Out("esql.cbl"));
    EXPECT_EQ(Stored("SqlOutputFileName"), Out("script.sql"));
    EXPECT_EQ(Stored("ObjectNameFilter"), "qg%");
    EXPECT_EQ(Stored("ObjectTypeFilter"), "TABLE");
    EXPECT_EQ(Stored("TargetCompiler"), "1");
    EXPECT_EQ(Stored("IncludeDriverInfo"), "0");
    EXPECT_EQ(Stored("IncludeSqlStatements"), "1");
    EXPECT_EQ(Stored("PrefixIndexNames"), "1");
    EXPECT_EQ(Stored("SqlEditor"), "Notepad.exe");
}

// Stored settings are read at start: the Connect page shows the stored
// source, the filters narrow the offer, and a stored target database is
// connected on leaving the Output page also for a COBOL program, whose page
// hides it. A hidden target that cannot be connected (a PostgreSQL or
// MariaDB server that needs the password the settings never keep) does
// not hold the page: its reason and a note are shown, and both COBOL kinds
// finish without it. Its password is not written back.
TEST_F(WizardWalkTest, StoredSettingsAndAHiddenTargetDatabase) {
    const int walked = ForEachServer([&](const char* kind, const TestDatabase& server) {
        const std::string target = ks::cobolgen::WithoutPassword(server.connection);
        const std::string program = Out(std::string(kind) + ".cbl");
        const std::string esql = Out(std::string(kind) + "-esql.cbl");
        for (const auto& [name, text] : {std::pair{"ConnectString", std::string("DSN=qg_source")},
                                         std::pair{"TargetConnectString", target},
                                         std::pair{"ObjectNameFilter", std::string("qg_c%")}}) {
            ASSERT_TRUE(store_
                            ->SetValue(reg::Hive::kCurrentUser, kSettingsKey,
                                       reg::Value::String(name, text))
                            .ok());
        }
        // Next on the Output page: the driver's reason, then the note; the
        // Generate page's run then ends well.
        const auto leave_output = [&](Walk& walk, const std::string& file) {
            HWND page = walk.At(kOutputPage);
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, IDC_CONNECT_STRING)));
            SetText(GetDlgItem(page, IDC_FILE_NAME), file);
            walk.Press(PSBTN_NEXT);
            std::string said;
            for (int box = 0; box < 4 && said.find("could not be connected") == std::string::npos;
                 ++box) {
                said += walk.AnswerBox() + "\n";
            }
            EXPECT_EQ(said.rfind("Error: ", 0), 0u) << said;
            // The driver's reason as it gave it, without a stray separator.
            EXPECT_EQ(said.find("|\n"), std::string::npos) << said;
            EXPECT_NE(said.find("Info: The target database \"" + target +
                                "\" could not be connected: this kind of output does not show "
                                "it and is written without it."),
                      std::string::npos)
                << said;
            EXPECT_EQ(RunResult(walk.At(kGeneratePage)), "successfully finished");
        };
        const int exit_code = RunWizard(
            [&](Walk& walk) {
                HWND page = walk.At(kConnectPage);
                EXPECT_EQ(TextOf(GetDlgItem(page, IDC_CONNECT_STRING)), "DSN=qg_source");
                page = walk.Next(kSelectPage);
                ASSERT_TRUE(WaitUntil([&] { return ListCount(page, IDC_AVAILABLE) == 1; }, 20s));
                Command(page, IDC_MOVE_ALL_RIGHT);
                ASSERT_TRUE(WaitUntil([&] { return ListCount(page, IDC_SELECTED) == 1; }));
                walk.Next(kTargetPage);
                walk.Press(PSBTN_NEXT);
                leave_output(walk, program);
                walk.Back(kOutputPage);
                page = walk.Back(kTargetPage);
                ChooseCombo(page, IDC_KIND, "COBOL using Embedded SQL Statements");
                walk.Press(PSBTN_NEXT);
                leave_output(walk, esql);
                walk.Press(PSBTN_FINISH);
            },
            90s);
        EXPECT_EQ(exit_code, 0);
        EXPECT_NE(ReadFileBytes(program).find("QG-CUST"), std::string::npos);
        // Without the target, DECLARE TABLE quotes names with double quotes.
        EXPECT_NE(ReadFileBytes(esql).find("DECLARE \"qg_cust\" TABLE"), std::string::npos);
        EXPECT_EQ(Stored("TargetConnectString"), target);
        EXPECT_EQ(Stored("CobolFunctionsOuputFileName"), program);
    });
    if (walked == 0) {
        GTEST_SKIP() << "neither PostgreSQL nor MariaDB runs for this test";
    }
}

// A script for PostgreSQL and for MariaDB targets: their type lists (one
// name under two SQL types, several names for one) fill the type table
// without a refusal, and the script names the target's types.
TEST_F(WizardWalkTest, ScriptsForPostgresqlAndMariadbTargets) {
    const int walked = ForEachServer([&](const char* kind, const TestDatabase& target) {
        const std::string file = Out(std::string(kind) + ".sql");
        const int exit_code = RunWizard(
            [&](Walk& walk) {
                WalkConnect(walk, "DSN=qg_source");
                HWND page = walk.Next(kSelectPage);
                ASSERT_TRUE(WaitUntil([&] { return ListCount(page, IDC_AVAILABLE) == 3; }, 20s));
                Command(page, IDC_MOVE_ALL_RIGHT);
                ASSERT_TRUE(WaitUntil([&] { return ListCount(page, IDC_SELECTED) == 3; }));
                page = walk.Next(kTargetPage);
                ChooseCombo(page, IDC_KIND, "SQL Definition Statements");
                ChooseOption(page, 1, "Yes");  // CREATE statements
                page = walk.Next(kOutputPage);
                SetText(GetDlgItem(page, IDC_FILE_NAME), file);
                SetText(GetDlgItem(page, IDC_CONNECT_STRING), target.connection);
                page = walk.Next(kGeneratePage);
                EXPECT_EQ(RunResult(page), "successfully finished");
                walk.Press(PSBTN_FINISH);
            },
            90s);
        EXPECT_EQ(exit_code, 0);
        const std::string script = Unix(ReadFileBytes(file));
        EXPECT_NE(script.find("CREATE TABLE"), std::string::npos) << script;
        EXPECT_EQ(script.find("<no matching type>"), std::string::npos) << script;
    });
    if (walked == 0) {
        GTEST_SKIP() << "neither PostgreSQL nor MariaDB runs for this test";
    }
}

// Without its work data source (our driver cannot be loaded) the wizard
// does not run: the messages are shown, the exit code says so, and the
// settings are written all the same.
TEST_F(WizardWalkTest, WithoutItsWorkDataSourceTheWizardDoesNotRun) {
    ks::standin::RegisterOdbcDriver("KESTRUM Data Dictionary",
                                    repostore::ProgramDirectory() + "missing-driver.dll");
    int exit_code = -1;
    std::atomic<bool> ended{false};
    std::vector<std::string> said;
    RunWithDriver(
        [&] {
            exit_code = RunQuickWiz(GetModuleHandleA(nullptr));
            ended = true;
        },
        [&] {
            const WindowQuery message{"#32770", "KESTRUM - Message"};
            while (WaitUntil([&] { return ended || FindWindowNow(message) != nullptr; }, 20s) &&
                   !ended) {
                HWND box = FindWindowNow(message);
                said.push_back(TextOf(GetDlgItem(box, 0xFFFF)));
                Command(box, IDOK);
                WaitClosed(box);
            }
            EXPECT_EQ(FindWindowNow({"#32770", "KESTRUM - Larkspan"}), nullptr);
        },
        30s);
    ks::standin::RegisterOdbcDriver("KESTRUM Data Dictionary",
                                    repostore::ProgramDirectory() + KS_DRIVER_LIBRARY);
    EXPECT_EQ(exit_code, 1);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said[0].rfind("Error: ", 0), 0u) << said[0];
    EXPECT_EQ(store_->Values(reg::Hive::kCurrentUser, kSettingsKey).value.size(), 26u);
}

class RealRegistryWalkTest : public WizardWalkTest {
  protected:
    PrivateCurrentUser user_{"quickwiz"};
    reg::ScopedStore system_{reg::MakeSystemStore()};
};

// The settings in the real registry: read at start (the stored filter
// narrows the offer), written at exit as "reg query" shows them from a
// second process, all 26 with their types, and no password among them.
TEST_F(RealRegistryWalkTest, SettingsReadAndWrittenAsRegQueryShowsThem) {
    ASSERT_TRUE(user_.overridden());
    for (const auto& [name, text] :
         {std::pair{"TargetConnectString", "DSN=qg_source;PWD=hidden;UID=kestrum"},
          std::pair{"ObjectNameFilter", "qg_c%"}}) {
        ASSERT_TRUE(
            reg::ActiveStore()
                ->SetValue(reg::Hive::kCurrentUser, kSettingsKey, reg::Value::String(name, text))
                .ok());
    }
    const int exit_code = RunWizard(
        [&](Walk& walk) {
            WalkConnect(walk, "DSN=qg_source;PWD={se;cret};Password=x");
            HWND page = walk.Next(kSelectPage);
            ASSERT_TRUE(WaitUntil([&] { return ListCount(page, IDC_AVAILABLE) == 1; }, 20s));
            Command(page, IDC_MOVE_ALL_RIGHT);
            ASSERT_TRUE(WaitUntil([&] { return ListCount(page, IDC_SELECTED) == 1; }));
            page = walk.Next(kTargetPage);
            ChooseOption(page, 4, "No");
            GenerateAndFinish(walk, Out("calls.cbl"));
        },
        60s);
    EXPECT_EQ(exit_code, 0);

    const auto shown = RegQuery(user_.Shown(kSettingsKey), scratch_.path());
    ASSERT_TRUE(shown.has_value());
    ASSERT_EQ(shown->size(), kSettingRows);
    for (const SettingRow& row : SettingRows()) {
        const auto value = std::find_if(shown->begin(), shown->end(), [&](const ShownRegValue& v) {
            return reg::NamesEqual(v.name, row.name);
        });
        ASSERT_NE(value, shown->end()) << row.name;
        EXPECT_EQ(value->type, row.text != nullptr ? "REG_SZ" : "REG_DWORD") << row.name;
        for (const char* secret : {"PWD", "Password", "se;cret", "hidden"}) {
            EXPECT_EQ(value->data.find(secret), std::string::npos)
                << row.name << ": " << value->data;
        }
    }
    auto data_of = [&](std::string_view name) {
        const ShownRegValue* value = FindShown(*shown, name);
        return value != nullptr ? value->data : std::string("<missing>");
    };
    EXPECT_EQ(data_of("ConnectString"), "DSN=qg_source");
    EXPECT_EQ(data_of("TargetConnectString"), "DSN=qg_source;UID=kestrum");
    EXPECT_EQ(data_of("ObjectNameFilter"), "qg_c%");
    EXPECT_EQ(data_of("CobolFunctionsOuputFileName"), Out("calls.cbl"));
    EXPECT_EQ(data_of("IncludeDriverInfo"), "0x0");
    // Nothing reached the machine's own key of the current user.
    EXPECT_FALSE(RegQuery(std::string("HKCU\\") + std::string(kSettingsKey), scratch_.path()));
}

// Our own driver as the source: a data dictionary over D-ISAM files in the
// test's directory, its two tables made through the driver, walked to a
// script of kind 3 that declares and creates them with their keys.
TEST_F(WizardWalkTest, OwnDriverOverDisamFilesAsTheSource) {
    ASSERT_TRUE(store_
                    ->SetValue(reg::Hive::kCurrentUser, kSettingsKey,
                               reg::Value::String("ObjectNameFilter", "QG%"))
                    .ok());
    ASSERT_TRUE(CreateDirectoryA("isam", nullptr));
    const std::string dictionary = scratch_.path() + "\\isam";
    ASSERT_EQ(repostore::CreateDisamDictionary(dictionary), "");
    const std::string source =
        "DRIVER=KESTRUM Data Dictionary;DBQ=" + dictionary + ";Layout=Version3;FileType=D-ISAM";
    {
        repostore::OdbcSession session(source);
        ASSERT_TRUE(session.connected()) << session.error();
        for (const char* sql :
             {"CREATE TABLE QG_PART (PART_NO INTEGER, NAME CHAR(12), PRICE NUMERIC(7,2), "
              "PRIMARY KEY (PART_NO))",
              "CREATE TABLE QG_STOCK (PART_NO INTEGER, BIN CHAR(4), QTY SMALLINT, "
              "PRIMARY KEY (PART_NO, BIN))"}) {
            ASSERT_TRUE(session.Run(sql).ok()) << sql;
        }
    }
    const int exit_code = RunWizard(
        [&](Walk& walk) {
            WalkConnect(walk, source);
            HWND page = walk.Next(kSelectPage);
            ASSERT_TRUE(WaitUntil([&] { return ListCount(page, IDC_AVAILABLE) == 2; }, 20s))
                << ListCount(page, IDC_AVAILABLE);
            Command(page, IDC_MOVE_ALL_RIGHT);
            ASSERT_TRUE(WaitUntil([&] { return ListCount(page, IDC_AVAILABLE) == 0; }));
            page = walk.Next(kTargetPage);
            ChooseCombo(page, IDC_KIND, "SQL Definition Statements");
            for (int row : {0, 1, 2, 3, 7}) {
                ChooseOption(page, row, "Yes");
            }
            GenerateAndFinish(walk, Out("isam.sql"));
        },
        60s);
    EXPECT_EQ(exit_code, 0);
    ks::test::cobolgen::ExpectGolden(Unix(ReadFileBytes(Out("isam.sql"))), "isam/script.sql");
}

// The user's own files in the output directory, and what they hold.
std::vector<std::pair<std::string, std::string>> UsersFiles(const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& name : names) {
        files.emplace_back(name, "* the user's own " + name + ", as it was before the run.\r\n");
        EXPECT_TRUE(WriteFileBytes(WizardWalkTest::Out(name), files.back().second));
    }
    return files;
}

// The files of the output directory, by name.
std::vector<std::string> OutputDirectoryFiles() {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(WizardWalkTest::Out("*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            names.push_back(found.cFileName);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// Every user's file holds what it held, byte for byte, and no other file
// is in the directory.
void ExpectUsersFilesKept(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<std::string> names;
    for (const auto& [name, text] : files) {
        EXPECT_EQ(ReadFileBytes(WizardWalkTest::Out(name)), text) << name;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(OutputDirectoryFiles(), names);
}

// The message boxes a run shows until the one that says `last`, each
// answered with OK.
std::vector<std::string> BoxesUntil(Walk& walk, const std::string& last) {
    std::vector<std::string> said;
    while (said.size() < 30 && (said.empty() || said.back().find(last) == std::string::npos)) {
        const std::string box = walk.AnswerBox();
        if (box.empty()) {
            break;
        }
        said.push_back(box);
    }
    return said;
}

std::string Joined(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) {
        joined += text + "\n";
    }
    return joined;
}

// From the Select page on: every table offered moved right once `offered`
// are listed, the Target page shown.
HWND PickAll(Walk& walk, std::size_t offered) {
    HWND page = walk.At(kSelectPage);
    EXPECT_TRUE(WaitUntil([&] { return ListCount(page, IDC_AVAILABLE) == offered; }, 30s))
        << ListCount(page, IDC_AVAILABLE);
    Command(page, IDC_MOVE_ALL_RIGHT);
    EXPECT_TRUE(WaitUntil([&] { return ListCount(page, IDC_SELECTED) == offered; }, 30s));
    return walk.Next(kTargetPage);
}

// Next on the Output page with `file`, the user's file of that name to be
// overwritten: the Generate page.
HWND LeaveOutputOver(Walk& walk, const std::string& file) {
    HWND page = walk.At(kOutputPage);
    SetText(GetDlgItem(page, IDC_FILE_NAME), file);
    walk.Press(PSBTN_NEXT);
    EXPECT_NE(walk.AnswerBox(IDYES).find("already exists"), std::string::npos);
    return walk.At(kGeneratePage);
}

void StoreFilter(reg::MemoryStore& store, const std::string& name) {
    for (const auto& [key, text] : {std::pair{"ObjectNameFilter", name},
                                    std::pair{"ObjectTypeFilter", std::string("TABLE")}}) {
        ASSERT_TRUE(
            store.SetValue(reg::Hive::kCurrentUser, kSettingsKey, reg::Value::String(key, text))
                .ok());
    }
}

// A table picked and then dropped before Next on the Output page: the run
// says which, once, ends "finished with errors", and leaves the user's
// program, record-definition file and script as they were; "View..." stays
// disabled (it would open the old file).
TEST_F(WizardWalkTest, TableDroppedAfterItWasPicked) {
    StoreFilter(*store_, "qg%");
    const auto files = UsersFiles({"shop.cbl", "QG-CUST.rdf", "shop.sql"});
    const int exit_code = RunWizard(
        [&](Walk& walk) {
            WalkConnect(walk, "DSN=qg_source");
            walk.Press(PSBTN_NEXT);
            HWND page = PickAll(walk, 2);
            ChooseOption(page, 0, "Micro Focus COBOL");
            walk.Next(kOutputPage);
            {
                repostore::OdbcSession session("DSN=qg_source");
                ASSERT_TRUE(session.Run("DROP TABLE qg_orders").ok());
            }
            page = LeaveOutputOver(walk, Out("shop.cbl"));
            const std::string not_written =
                Out("shop.cbl") + " was not written: the run ended with errors.";
            std::vector<std::string> said = BoxesUntil(walk, not_written);
            ASSERT_EQ(said.size(), 2u) << Joined(said);
            EXPECT_EQ(said[0],
                      "Error: \"qg_orders\" has no columns in the source's catalog: it no longer "
                      "exists or cannot be read, and nothing can be written for it.");
            EXPECT_EQ(RunResult(page), "finished with errors");
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_VIEW)));

            walk.Back(kOutputPage);
            page = walk.Back(kTargetPage);
            ChooseCombo(page, IDC_KIND, "SQL Definition Statements");
            ChooseOption(page, 1, "Yes");  // CREATE statements
            walk.Next(kOutputPage);
            page = LeaveOutputOver(walk, Out("shop.sql"));
            said =
                BoxesUntil(walk, Out("shop.sql") + " was not written: the run ended with errors.");
            ASSERT_EQ(said.size(), 2u) << Joined(said);
            EXPECT_NE(said[0].find("\"qg_orders\" has no columns"), std::string::npos) << said[0];
            EXPECT_EQ(RunResult(page), "finished with errors");
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_VIEW)));
            walk.Press(PSBTN_FINISH);
        },
        90s);
    EXPECT_EQ(exit_code, 0);
    ExpectUsersFilesKept(files);
}

// A run of 300 tables stopped by `stop` while it goes: the wizard stays
// open, the run reports "cancelled" with an empty bar, and the user's
// program and record-definition file are as they were, with no new file
// beside them.
void WizardWalkTest::StopARunOfManyTables(const StopRun& stop) {
    constexpr int kTables = 300;
    {
        repostore::OdbcSession session("DSN=qg_source");
        ASSERT_TRUE(session.connected()) << session.error();
        ASSERT_TRUE(session.Run("BEGIN").ok());
        for (int at = 0; at < kTables; ++at) {
            const std::string sql = "CREATE TABLE qg_many_" + std::to_string(1000 + at) +
                                    " (k INTEGER NOT NULL PRIMARY KEY, v CHAR(8))";
            ASSERT_TRUE(session.Run(sql).ok()) << sql;
        }
        ASSERT_TRUE(session.Run("COMMIT").ok());
    }
    StoreFilter(*store_, "qg_many%");
    const auto files = UsersFiles({"many.cbl", "QG-MANY-1000.rdf"});
    const int exit_code = RunWizard(
        [&](Walk& walk) {
            WalkConnect(walk, "DSN=qg_source");
            walk.Press(PSBTN_NEXT);
            HWND page = PickAll(walk, kTables);
            ChooseOption(page, 0, "Micro Focus COBOL");
            walk.Next(kOutputPage);
            page = LeaveOutputOver(walk, Out("many.cbl"));
            ASSERT_TRUE(WaitUntil(
                [&] { return SendDlgItemMessageA(page, IDC_PROGRESS, PBM_GETPOS, 0, 0) > 0; },
                30s));
            stop(walk, page);
            const std::vector<std::string> said = BoxesUntil(walk, "was not written");
            ASSERT_EQ(said.size(), 1u) << Joined(said);
            EXPECT_EQ(said[0],
                      "Info: " + Out("many.cbl") + " was not written: the run was cancelled.");
            EXPECT_TRUE(IsWindow(walk.sheet()));
            EXPECT_EQ(RunResult(page), "cancelled");
            EXPECT_EQ(SendDlgItemMessageA(page, IDC_PROGRESS, PBM_GETPOS, 0, 0), 0);
            EXPECT_EQ(TextOf(GetDlgItem(page, IDC_CURRENT_OBJECT)), "");
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_VIEW)));
            // Once the run has ended, Cancel closes the wizard.
            walk.Press(PSBTN_CANCEL);
        },
        120s);
    EXPECT_EQ(exit_code, 0);
    ExpectUsersFilesKept(files);
}

TEST_F(WizardWalkTest, CancelStopsARunOfManyTables) {
    StopARunOfManyTables([](Walk& walk, HWND) {
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(walk.sheet(), IDCANCEL)));
        walk.Press(PSBTN_CANCEL);
    });
}

// Finish is disabled during a run; a Finish notification that comes all
// the same stops the run as Cancel does, and its answer keeps the wizard.
TEST_F(WizardWalkTest, FinishDuringARunStopsIt) {
    constexpr int kFinishButton = 0x3025;  // the sheet's own
    StopARunOfManyTables([](Walk& walk, HWND page) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(walk.sheet(), kFinishButton)));
        NMHDR finish{walk.sheet(), 0, static_cast<UINT>(PSN_WIZFINISH)};
        EXPECT_NE(SendMessageA(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&finish)), 0)
            << "Finish during a run let the wizard close";
    });
}

// A PostgreSQL source whose connection the server ends after the tables
// were picked: one box with the driver's reason, then the one that says
// the program was not written; the user's program and record-definition
// file stay as they were, and no other .rdf file appears.
TEST_F(WizardWalkTest, SourceLostBeforeTheRun) {
    const TestDatabase server = FindTestDatabase("postgresql");
    if (server.connection.empty()) {
        GTEST_SKIP() << server.why;
    }
    {
        repostore::OdbcSession session(server.connection);
        ASSERT_TRUE(session.connected()) << session.error();
        for (const std::string& sql : ks::test::cobolgen::FixtureSchema("postgresql")) {
            ASSERT_TRUE(session.Run(sql).ok()) << sql;
        }
    }
    StoreFilter(*store_, "qg%");
    const auto files = UsersFiles({"shop.cbl", "QG-CUST.rdf"});
    const std::string source = server.connection + ";pqopt={application_name=quickwiz_lost}";
    std::string reason;
    int exit_code = -1;
    std::atomic<bool> ended{false};
    RunWithDriver(
        [&] {
            exit_code = RunQuickWiz(GetModuleHandleA(nullptr));
            ended = true;
        },
        [&] {
            HWND sheet = WaitForWindow({"#32770", "KESTRUM - Larkspan"}, 30s);
            ASSERT_NE(sheet, nullptr);
            Walk walk(sheet);
            WalkConnect(walk, source);
            walk.Press(PSBTN_NEXT);
            HWND page = PickAll(walk, 2);
            ChooseOption(page, 0, "Micro Focus COBOL");
            walk.Next(kOutputPage);
            {
                repostore::OdbcSession session(server.connection);
                const repostore::Outcome ended_them = session.Run(
                    "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                    "WHERE application_name = 'quickwiz_lost'");
                ASSERT_TRUE(ended_them.ok()) << ended_them.states;
                ASSERT_EQ(ended_them.rows.size(), 1u) << repostore::RowsText(ended_them);
            }
            page = LeaveOutputOver(walk, Out("shop.cbl"));
            const std::vector<std::string> said =
                BoxesUntil(walk, Out("shop.cbl") + " was not written: the run ended with errors.");
            ASSERT_EQ(said.size(), 2u) << Joined(said);
            reason = said[0];
            EXPECT_EQ(reason.rfind("Error: ", 0), 0u) << reason;
            EXPECT_NE(reason.back(), '|') << reason;
            EXPECT_EQ(RunResult(page), "finished with errors");
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_VIEW)));
            walk.Press(PSBTN_FINISH);
            // Closing the lost connection at exit may say more: answered.
            const WindowQuery message{"#32770", "KESTRUM - Message"};
            while (WaitUntil([&] { return ended || FindWindowNow(message) != nullptr; }, 20s) &&
                   !ended) {
                HWND box = FindWindowNow(message);
                Command(box, IDOK);
                WaitClosed(box);
            }
        },
        90s);
    EXPECT_EQ(exit_code, 0);
    ExpectUsersFilesKept(files);
    std::cout << "the lost source's reason: " << reason << "\n";
}

// Scripts of a table whose primary key is not its first unique index by
// name, from SQLite, PostgreSQL and MariaDB: PRIMARY KEY goes to the key
// the driver names, and the key over email is made once (PostgreSQL made
// it twice: UNIQUE and a CREATE UNIQUE INDEX).
TEST_F(WizardWalkTest, ScriptsGivePrimaryKeyToTheKeyTheDriverNames) {
    StoreFilter(*store_, "kq_keys");
    std::vector<std::pair<std::string, std::string>> sources = {{"sqlite", "DSN=qg_source"}};
    for (const char* kind : {"postgresql", "mariadb"}) {
        const TestDatabase server = FindTestDatabase(kind);
        if (!server.connection.empty()) {
            sources.emplace_back(kind, server.connection);
        }
    }
    for (const auto& [kind, connection] : sources) {
        SCOPED_TRACE(kind);
        {
            repostore::OdbcSession session(connection);
            ASSERT_TRUE(session.connected()) << session.error();
            for (const std::string& sql : ks::test::cobolgen::PrimaryKeyTable()) {
                ASSERT_TRUE(session.Run(sql).ok()) << sql;
            }
        }
        const std::string file = Out(kind + ".sql");
        const int exit_code = RunWizard(
            [&](Walk& walk) {
                WalkConnect(walk, connection);
                walk.Press(PSBTN_NEXT);
                HWND page = PickAll(walk, 1);
                ChooseCombo(page, IDC_KIND, "SQL Definition Statements");
                for (int row : {1, 2, 3}) {  // CREATE, CREATE INDEX, constraints
                    ChooseOption(page, row, "Yes");
                }
                GenerateAndFinish(walk, file);
            },
            90s);
        EXPECT_EQ(exit_code, 0);
        const std::string script = Unix(ReadFileBytes(file));
        // Without a target database the script quotes names with double quotes.
        const std::string q = "\"";
        ks::test::cobolgen::ExpectPrimaryKeyTableScript(script, q);
        repostore::OdbcSession(connection).Run("DROP TABLE kq_keys");
    }
}

}  // namespace
}  // namespace ks::quickwiz
