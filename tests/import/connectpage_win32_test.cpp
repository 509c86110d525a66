// gencore32's repository connection page hosted as the wizard hosts it,
// driven from a second thread: the kinds and their labels, the internal
// repository created in a fresh directory and reached again, an ODBC
// repository on SQLite and on our own driver, refusals read from their
// message boxes, and the driver manager's dialog that picks nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/library/tlmgen.h"
#include "tests/import/connect_support.h"
#include "tests/support/databases/test_databases.h"
#include "tests/support/windows/driver.h"
#include "tests/support/windows/private_user.h"
#include "tests/support/windows/references.h"
#include "tests/support/windows/reg_query.h"

namespace {

using namespace ks::test;
using ks::test::connect::QueueText;

constexpr int kKind = 1037;
constexpr int kLabel = 1040;
constexpr int kEntry = 1010;
constexpr int kBrowse = 1011;

// What one showing of the page gave.
struct PageRun {
    PDBSCONNECTION_S repository = nullptr;
    int refused = 0;
};

// The host's page procedure: every message goes to gencore32 first; OK
// moves on only with a repository connection.
INT_PTR CALLBACK HostPage(HWND page, UINT message, WPARAM w, LPARAM l) {
    TLMGENConnectDialogProc(page, message, w, l);
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(page, DWLP_USER, l);
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
        auto* run = reinterpret_cast<PageRun*>(GetWindowLongPtrA(page, DWLP_USER));
        if (LOWORD(w) == IDCANCEL) {
            EndDialog(page, 0);
        } else if ((run->repository = TLMGENConnect(page)) != nullptr) {
            EndDialog(page, 1);
        } else {
            ++run->refused;
        }
        return TRUE;
    }
    return FALSE;
}

class ConnectPage : public ks::test::connect::ConnectTest {
  protected:
    ConnectPage() : ConnectTest("connectpage") {
        registry_->SetValue(ks::reg::Hive::kLocalMachine, internal_key_,
                            ks::reg::Value::String("FileType", "D-ISAM"));
    }

    // Shows the page while `driver` works on it; what the page gave.
    PageRun Show(const std::function<void(HWND page)>& driver) {
        PageRun run;
        RunWithDriver(
            [&] {
                DialogBoxParamA(GetModuleHandleA(nullptr), "KS_TEST_CONNECT_PAGE", owner_.get(),
                                HostPage, reinterpret_cast<LPARAM>(&run));
            },
            [&] {
                HWND page = WaitForWindow({"#32770", "Connect page", owner_.get()});
                ASSERT_NE(page, nullptr);
                driver(page);
            },
            60s);
        return run;
    }

    // The texts of the message boxes the page shows after `action`, each
    // box closed with OK; the page is still there.
    static std::vector<std::string> BoxesAfter(HWND page, const std::function<void()>& action,
                                               std::size_t boxes = 1) {
        action();
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < boxes; ++i) {
            HWND box = WaitForWindow(DialogOwnedBy(page), 30s);
            if (box == nullptr) {
                break;
            }
            texts.push_back(TextOf(GetDlgItem(box, 0xFFFF)));
            Command(box, IDOK);
            WaitClosed(box);
        }
        return texts;
    }

    static void ChooseKind(HWND page, const char* kind) {
        HWND combo = GetDlgItem(page, kKind);
        const LRESULT index = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(kind));
        // Sent, as a user's choice is handled before whatever comes next.
        DWORD_PTR ignored = 0;
        SendMessageTimeoutA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0, SMTO_NORMAL, 5000,
                            &ignored);
        SendMessageTimeoutA(page, WM_COMMAND, MAKEWPARAM(kKind, CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(combo), SMTO_NORMAL, 5000, &ignored);
    }
    static std::string Label(HWND page) { return TextOf(GetDlgItem(page, kLabel)); }
    static std::string Entry(HWND page) { return TextOf(GetDlgItem(page, kEntry)); }
    static void Enter(HWND page, const std::string& text) {
        SetText(GetDlgItem(page, kEntry), text);
        Settle(page);
    }
    static void Ok(HWND page) { Command(page, IDOK); }
    static void Finish(HWND page) {
        WaitClosed(page, 30s);
    }
    // OK, expected to close the page: empty when it does, else the text of
    // the box shown in its place (the page is then cancelled).
    static std::string MoveOn(HWND page) {
        Ok(page);
        HWND box = nullptr;
        // Neither within the bound: the text returned says so.
        static_cast<void>(WaitUntil([&] {
            box = FindWindowNow(DialogOwnedBy(page));
            return box != nullptr || !IsWindow(page);
        }, 30s));
        if (box == nullptr) {
            return IsWindow(page) ? "(neither closed nor a box)" : "";
        }
        const std::string text = TextOf(GetDlgItem(box, 0xFFFF));
        Command(box, IDOK);
        WaitClosed(box);
        Command(page, IDCANCEL);
        Finish(page);
        return text;
    }

    TestWindow owner_{"connect owner", 640, 400};
};

TEST_F(ConnectPage, TheKindsNameTheirEntriesAndShowWhatWasRecorded) {
    registry_->SetValue(ks::reg::Hive::kCurrentUser, internal_key_,
                        ks::reg::Value::String("DBQ", "C:\\Repository"));
    registry_->SetValue(ks::reg::Hive::kCurrentUser, odbc_key_,
                        ks::reg::Value::String("ConnectString", "DSN=Repo;UID=joe;PWD=secret"));
    std::vector<std::string> kinds;
    std::vector<std::string> seen;
    Show([&](HWND page) {
        kinds = ComboItems(GetDlgItem(page, kKind));
        // No kind recorded: the first entry of the sorted list.
        seen.push_back(TextOf(GetDlgItem(page, kKind)) + "|" + Label(page) + "|" + Entry(page));
        ExpectWindowMatches(page, "import", "connect-page");
        ChooseKind(page, "ODBC Database");
        seen.push_back(TextOf(GetDlgItem(page, kKind)) + "|" + Label(page) + "|" + Entry(page));
        ChooseKind(page, "Index Files");
        seen.push_back(TextOf(GetDlgItem(page, kKind)) + "|" + Label(page) + "|" + Entry(page));
        Command(page, IDCANCEL);
        Finish(page);
    });
    EXPECT_EQ(kinds, (std::vector<std::string>{"Index Files", "ODBC Database"}));
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "Index Files|Directory:|C:\\Repository",
                        "ODBC Database|Connect String:|DSN=Repo;UID=joe",
                        "Index Files|Directory:|C:\\Repository",
                    }));
}

TEST_F(ConnectPage, ARecordedKindIsSelectedAndAnUnknownOneSelectsNothing) {
    struct Case {
        const char* type;
        std::string shown;  // kind|label|entry
        int refused;        // OK pressed once
    };
    registry_->SetValue(ks::reg::Hive::kCurrentUser, odbc_key_,
                        ks::reg::Value::String("ConnectString", "DSN=Repo"));
    const std::vector<Case> cases = {
        {"ODBC", "ODBC Database|Connect String:|DSN=Repo", 0},
        {"odbc", "|Entry:|", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        registry_->SetValue(ks::reg::Hive::kCurrentUser, database_key_,
                            ks::reg::Value::String("Type", c.type));
        std::string shown;
        std::vector<std::string> boxes;
        const PageRun run = Show([&](HWND page) {
            shown = TextOf(GetDlgItem(page, kKind)) + "|" + Label(page) + "|" + Entry(page);
            if (c.refused > 0) {
                Ok(page);
                Settle(page);
                boxes.push_back(FindWindowNow(DialogOwnedBy(page)) == nullptr ? "" : "a box");
            }
            Command(page, IDCANCEL);
            Finish(page);
        });
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(run.refused, c.refused);
        // No kind: no connection and no message.
        EXPECT_EQ(boxes, std::vector<std::string>(c.refused, ""));
    }
}

TEST_F(ConnectPage, IndexFilesCreateTheRepositoryOnceAndReachItAgain) {
    const std::string directory = scratch_.path();
    const PageRun first = Show([&](HWND page) {
        Enter(page, directory);
        EXPECT_EQ(MoveOn(page), "");
    });
    ASSERT_NE(first.repository, nullptr) << QueueText(queue_);
    EXPECT_EQ(Recorded(database_key_, "Type"), "Internal");
    EXPECT_EQ(Recorded(internal_key_, "DBQ"), directory);
    EXPECT_EQ(Recorded(internal_key_, "FileType"), "D-ISAM");
    Mark(first.repository);
    ks::test::repostore::OdbcSession session(
        ks::test::repostore::WorkConnection(directory, "D-ISAM"));
    ASSERT_TRUE(session.connected()) << session.error();
    EXPECT_EQ(ks::test::repostore::RowsText(session.Run("SELECT COUNT(*) FROM TLM_FILES")), "0");

    // Shown again, the page offers the directory; the rows are kept.
    std::string offered;
    const PageRun second = Show([&](HWND page) {
        offered = Entry(page);
        EXPECT_EQ(MoveOn(page), "");
    });
    EXPECT_EQ(offered, directory);
    ExpectMarked(second.repository);
}

// Under Wine a user's driver manager is Wine's odbc32, which hands the
// connection to the host's: the repository the page makes in process on
// D-ISAM files is reached through the Linux build of our driver, which is
// given the directory by its Unix name.
TEST_F(ConnectPage, IndexFilesAreReachedThroughTheHostsDriverUnderWine) {
    const TestDatabase host = FindTestDatabase("hostdictionary");
    ASSERT_FALSE(host.connection.empty()) << host.why;
    registry_->SetValue(ks::reg::Hive::kLocalMachine, internal_key_,
                        ks::reg::Value::String("Driver", "KestrumTest Host Dictionary"));
    const std::string directory = scratch_.path();
    const PageRun first = Show([&](HWND page) {
        Enter(page, directory);
        EXPECT_EQ(MoveOn(page), "");
    });
    ASSERT_NE(first.repository, nullptr) << QueueText(queue_);
    EXPECT_EQ(Recorded(internal_key_, "DBQ"), directory);
    Mark(first.repository);
    const PageRun second = Show([&](HWND page) { EXPECT_EQ(MoveOn(page), ""); });
    ExpectMarked(second.repository);
}

TEST_F(ConnectPage, UnfitEntriesAreRefusedWithTheirMessageAndThePageStays) {
    struct Case {
        const char* kind;
        std::string entry;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"Index Files", "", "Please specify a path for the configuration directory."},
        {"Index Files", scratch_.File("missing"),
         "The configuration directory does not exist. Please specify a valid path."},
        {"Index Files", std::string(512, 'x'), "The entry has 512 characters; there is room for 511."},
        {"ODBC Database", "", "Please specify a valid ODBC connect string."},
    };
    std::vector<std::string> texts;
    const PageRun run = Show([&](HWND page) {
        for (const Case& c : cases) {
            ChooseKind(page, c.kind);
            Enter(page, c.entry);
            const std::vector<std::string> boxes = BoxesAfter(page, [&] { Ok(page); });
            texts.push_back(boxes.empty() ? "(no box)" : boxes.front());
        }
        Command(page, IDCANCEL);
        Finish(page);
    });
    EXPECT_EQ(run.repository, nullptr);
    EXPECT_EQ(run.refused, static_cast<int>(cases.size()));
    ASSERT_EQ(texts.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_NE(texts[i].find(cases[i].message), std::string::npos) << texts[i];
    }
    EXPECT_EQ(Recorded(database_key_, "Type"), "(none)");
}

TEST_F(ConnectPage, AnOdbcDatabaseGetsTheRepositoryTablesWithoutRecordingItsPassword) {
    const std::string bare = SqliteConnection("repository.db");
    if (bare.empty()) {
        GTEST_SKIP() << "no SQLite driver";
    }
    const PageRun run = Show([&](HWND page) {
        ChooseKind(page, "ODBC Database");
        Enter(page, bare + ";PWD=secret");
        EXPECT_EQ(MoveOn(page), "");
    });
    ASSERT_NE(run.repository, nullptr);
    Mark(run.repository);
    EXPECT_EQ(Recorded(database_key_, "Type"), "ODBC");
    EXPECT_EQ(Recorded(odbc_key_, "ConnectString"), bare);
    ks::test::repostore::OdbcSession session(bare);
    ASSERT_TRUE(session.connected()) << session.error();
    EXPECT_EQ(ks::test::repostore::RowsText(session.Run("SELECT COUNT(*) FROM \"TLM_FILES\"")), "0");
}

TEST_F(ConnectPage, AnOdbcDataSourceOfOurOwnDriverGetsTheRepositoryTables) {
    ASSERT_EQ(ks::test::repostore::CreateDisamDictionary(scratch_.path()), "");
    const std::string connection = ks::test::repostore::WorkConnection(scratch_.path(), "D-ISAM");
    const PageRun run = Show([&](HWND page) {
        ChooseKind(page, "ODBC Database");
        Enter(page, connection);
        EXPECT_EQ(MoveOn(page), "");
    });
    ASSERT_NE(run.repository, nullptr);
    Mark(run.repository);
    ks::test::repostore::OdbcSession session(connection);
    ASSERT_TRUE(session.connected()) << session.error();
    EXPECT_EQ(ks::test::repostore::RowsText(session.Run("SELECT COUNT(*) FROM TLM_FILES")), "0");
}

// The driver manager cannot complete the string: it is still recorded as
// typed (without its password) and the repository's connect is still
// tried with it, whose failure the page shows.
TEST_F(ConnectPage, AStringTheDriverManagerCannotCompleteIsRecordedAndReported) {
    std::string shown;
    const PageRun run = Show([&](HWND page) {
        ChooseKind(page, "ODBC Database");
        Enter(page, "DRIVER={No Such Driver};UID=joe;PWD=secret");
        shown = MoveOn(page);
    });
    EXPECT_EQ(run.repository, nullptr);
    EXPECT_EQ(run.refused, 1);
    EXPECT_NE(shown.find("Error: "), std::string::npos) << shown;
    EXPECT_EQ(shown.find("secret"), std::string::npos) << shown;
    EXPECT_EQ(Recorded(database_key_, "Type"), "ODBC");
    EXPECT_EQ(Recorded(odbc_key_, "ConnectString"), "DRIVER={No Such Driver};UID=joe");
}

TEST_F(ConnectPage, ADataSourceDialogThatPicksNothingSaysSoAndKeepsTheEntry) {
    std::vector<std::string> boxes;
    std::string kept;
    Show([&](HWND page) {
        ChooseKind(page, "ODBC Database");
        Enter(page, "DSN=Before");
        boxes = BoxesAfter(page, [&] { Command(page, kBrowse); });
        kept = Entry(page);
        Command(page, IDCANCEL);
        Finish(page);
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("the connect string is unchanged"), std::string::npos) << boxes[0];
    EXPECT_EQ(kept, "DSN=Before");
}

// The toolkit's directory dialog, as the host program has started the
// toolkit: the directory chosen is the entry, a cancelled dialog keeps it.
TEST_F(ConnectPage, TheDirectoryDialogFillsTheEntry) {
    HMODULE toolkit = LoadLibraryA("uiparts32.dll");
    ASSERT_NE(toolkit, nullptr);
    using Start = int (*)();
    const auto init = reinterpret_cast<Start>(
        reinterpret_cast<void*>(GetProcAddress(toolkit, "_KSCInitControlsS@0")));
    const auto end = reinterpret_cast<Start>(
        reinterpret_cast<void*>(GetProcAddress(toolkit, "_KSCTerminateControlsS@0")));
    ASSERT_NE(init, nullptr);
    ASSERT_NE(end, nullptr);
    ASSERT_EQ(init(), 1);
    const std::string chosen = scratch_.path();
    std::vector<std::string> entries;
    Show([&](HWND page) {
        for (int answer : {IDOK, IDCANCEL}) {
            Enter(page, "before");
            Command(page, kBrowse);
            HWND dialog = WaitForWindow(DialogOwnedBy(page), 10s);
            ASSERT_NE(dialog, nullptr);
            SetText(GetDlgItem(dialog, 4001), chosen);
            Command(dialog, answer);
            WaitClosed(dialog);
            Settle(page);
            entries.push_back(Entry(page));
        }
        Command(page, IDCANCEL);
        Finish(page);
    });
    end();
    FreeLibrary(toolkit);
    EXPECT_EQ(entries, (std::vector<std::string>{chosen, "before"}));
}

// The page writing the current user's real registry (moved to a key of the
// test's own), read back by "reg query" in a second process.
class ConnectPageInRegistry : public ConnectPage {
  protected:
    // The current user's `key` as "reg query" shows it.
    std::vector<std::string> Shown(const std::string& key) {
        return RegQueryLines(user_.Shown(key), scratch_.path());
    }

    PrivateCurrentUser user_{"connectpage"};
    ks::reg::ScopedStore real_{SystemUserStore(registry_)};
};

// Each kind chosen in turn: "Type" names the last, the key of each kind
// keeps its entry (a connection string without its password) and an
// internal repository's defaults.
TEST_F(ConnectPageInRegistry, EachKindIsRecordedAsASecondProcessSeesIt) {
    ASSERT_TRUE(user_.overridden());
    const std::string bare = SqliteConnection("repository.db");
    if (bare.empty()) {
        GTEST_SKIP() << "no SQLite driver";
    }
    const std::string directory = scratch_.File("isam");
    ASSERT_TRUE(CreateDirectoryA(directory.c_str(), nullptr));
    const std::vector<std::string> internal = {
        "DBQ REG_SZ " + directory,
        "DataFormat REG_SZ Micro Focus COBOL",
        "Driver REG_SZ KESTRUM Data Dictionary",
        "FileType REG_SZ D-ISAM",
        "Layout REG_SZ Version3",
    };
    struct Case {
        const char* kind;
        std::string entry;
        std::vector<std::string> type;
        std::vector<std::string> internal;
        std::vector<std::string> odbc;
    };
    const std::vector<Case> cases = {
        {"Index Files", directory, {"Type REG_SZ Internal"}, internal, {"(no key)"}},
        {"ODBC Database",
         bare + ";PWD=secret",
         {"Type REG_SZ ODBC"},
         internal,
         {"ConnectString REG_SZ " + bare}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const PageRun run = Show([&](HWND page) {
            ChooseKind(page, c.kind);
            Enter(page, c.entry);
            EXPECT_EQ(MoveOn(page), "");
        });
        ASSERT_NE(run.repository, nullptr) << QueueText(queue_);
        TLMDBDisconnect(queue_, run.repository);
        EXPECT_EQ(Shown(database_key_), c.type);
        EXPECT_EQ(Shown(internal_key_), c.internal);
        EXPECT_EQ(Shown(odbc_key_), c.odbc);
    }
}

}  // namespace
