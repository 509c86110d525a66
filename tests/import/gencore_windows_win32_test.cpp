// The generator library's windows, driven as a user would from a second
// thread: the table import's list and overwrite question on a SQLite
// database, and the progress window the caller fills.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "generator/library/tablewindows.h"
#include "generator/repository/tlmdb.h"
#include "tests/import/import_support.h"
#include "tests/support/windows/driver.h"
#include "tests/support/windows/references.h"

namespace {

using namespace ks::test;

// The import tests build small SQLite source tables, run the blocking import call as the first
// function given to RunWithDriver and answer its dialogs from the second. What the dialogs showed
// is kept in locals and compared after both have finished, together with the repository's row
// counts. The progress window returns to its caller at once, so its test runs a message loop of
// its own while the driver looks at it.
constexpr char kImportTitle[] = "KESTRUM - Import Tables";

// The top-level dialog of this process titled `title` that holds control
// `id`: the two dialogs of the import share their caption.
HWND DialogWithControl(const char* title, int id) {
    // Cleared again on each poll, so a wait that times out returns null. The failure recorded
    // below does not stop the test, so callers still check the handle.
    HWND found = nullptr;
    const bool shown = WaitUntil([&] {
        found = nullptr;
        HWND candidate = nullptr;
        // Passing the last candidate back in continues the search after it; "#32770" is the
        // system's window class for dialogs. The search covers the whole desktop, hence the
        // process check.
        while ((candidate = FindWindowExA(nullptr, candidate, "#32770", title)) != nullptr) {
            DWORD process = 0;
            GetWindowThreadProcessId(candidate, &process);
            if (process == GetCurrentProcessId() && IsWindowVisible(candidate) &&
                GetDlgItem(candidate, id) != nullptr) {
                found = candidate;
                return true;
            }
        }
        return false;
    });
    if (!shown) {
        ADD_FAILURE() << "no dialog titled \"" << title << "\" with control " << id;
    }
    return found;
}

// Adds to the selection by the text of the second column and leaves other rows as they are. A name
// missing from the list is passed over silently.
void SelectRows(HWND list, const std::vector<std::string>& tables) {
    const LRESULT count = SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[256] = {};
        ListView_GetItemText(list, static_cast<int>(i), 1, text, sizeof text);
        if (std::find(tables.begin(), tables.end(), text) != tables.end()) {
            ListView_SetItemState(list, static_cast<int>(i), LVIS_SELECTED, LVIS_SELECTED);
        }
    }
}

class GencoreImportWindows : public ks::test::import::ImportTest {
  protected:
    void MakeSourceTables() {
        for (const char* name : {"SRC_A", "SRC_B", "SRC_C"}) {
            // The result is ignored because the table need not exist yet; the CREATE after it must
            // succeed.
            Query(std::string("DROP TABLE \"") + name + "\"");
            ASSERT_EQ(Query(std::string("CREATE TABLE \"") + name +
                            "\" (\"K\" INTEGER NOT NULL PRIMARY KEY)"),
                      "");
        }
    }
    // "tables|columns" of `table` in the repository.
    std::string Held(const std::string& table) {
        // The name goes into the SQL literal as it is, so it must hold no single quote. A table
        // imported with its one column K gives "1|1", one not held "0|0".
        const std::string where = " WHERE \"TABLE_NAME\" = '" + table + "'";
        return Query("SELECT COUNT(*) FROM \"TLM_TABLES\"" + where) + "|" +
               Query("SELECT COUNT(*) FROM \"TLM_COLUMNS\"" + where);
    }
};

TEST_P(GencoreImportWindows, PickedTablesAreImportedAndAHeldOneIsAskedAbout) {
    MakeSourceTables();
    // SRC_B is held already, without columns, so that keeping it shows.
    TLMDB_TABLE_S held{};
    std::strcpy(held.TABLE_NAME, "SRC_B");
    ASSERT_EQ(TLMDBInsertTable(queue_, repository_, &held), DBC_SUCCESS);
    // The source's SRC_B has a column, so overwriting would turn this "1|0" into "1|1".
    ASSERT_EQ(Held("SRC_B"), "1|0");
    TestWindow owner("import owner", 600, 450);
    int imported = -1;
    std::vector<std::string> listed;
    std::string question;
    RunWithDriver(
        [&] { imported = ks::library::ImportTablesFrom(owner.get(), repository_, connection_.c_str()); },
        [&] {
            HWND dialog = WaitForWindow({"#32770", kImportTitle, owner.get()});
            ASSERT_NE(dialog, nullptr);
            HWND list = GetDlgItem(dialog, 1026);
            listed = ListViewItems(list);
            SelectRows(list, {"SRC_A", "SRC_B", "SRC_C"});
            Settle(dialog);
            ExpectWindowMatches(dialog, "import", "import-tables");
            Command(dialog, IDOK);
            // The list dialog has the same caption, so a search by title alone could return it
            // instead of the question.
            HWND ask = DialogWithControl(kImportTitle, 1032);
            ASSERT_NE(ask, nullptr);
            question = TextOf(GetDlgItem(ask, 1032));
            ExpectWindowMatches(ask, "import", "overwrite-table");
            Command(ask, 1029);  // No
            WaitClosed(dialog);
        },
        20s);
    // Two tables go in and one is kept, yet the result is 1: it is not a count of tables.
    EXPECT_EQ(imported, 1);
    // SQLite's tables have no schema.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "<none>"),
              static_cast<std::ptrdiff_t>(listed.size()));
    // Also keeps the comparison above from passing on an empty list, where both sides would be 0.
    EXPECT_GE(listed.size(), 3u);
    EXPECT_EQ(question, "Table \"SRC_B\" already exists. Overwrite?");
    EXPECT_EQ(Held("SRC_A"), "1|1");
    EXPECT_EQ(Held("SRC_B"), "1|0");
    EXPECT_EQ(Held("SRC_C"), "1|1");
}

TEST_P(GencoreImportWindows, CancelImportsNothing) {
    MakeSourceTables();
    TestWindow owner("import owner");
    int imported = -1;
    RunWithDriver(
        [&] { imported = ks::library::ImportTablesFrom(owner.get(), repository_, connection_.c_str()); },
        [&] {
            HWND dialog = WaitForWindow({"#32770", kImportTitle, owner.get()});
            ASSERT_NE(dialog, nullptr);
            // A row is selected first, so that Cancel has a choice to discard.
            SelectRows(GetDlgItem(dialog, 1026), {"SRC_A"});
            Command(dialog, IDCANCEL);
            WaitClosed(dialog);
        },
        20s);
    EXPECT_EQ(imported, 0);
    EXPECT_EQ(Held("SRC_A"), "0|0");
}

TEST_P(GencoreImportWindows, AnUnreachableSourceShowsNoDialog) {
    TestWindow owner("import owner");
    // Called without a driver, since no dialog is expected that would need an answer.
    EXPECT_EQ(ks::library::ImportTablesFrom(owner.get(), repository_,
                                            "DRIVER={No Such Driver};KSDBPrompt=No"),
              0);
    EXPECT_EQ(FindWindowNow(DialogOwnedBy(owner.get())), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Databases, GencoreImportWindows, ::testing::Values("sqlite"),
                         [](const auto& param_info) { return std::string(param_info.param); });

TEST(GencoreProgressWindow, AVisibleDialogTheCallerFills) {
    TestWindow owner("progress owner", 600, 400);
    HWND progress = TLMGENCreateProgressWindow(owner.get());
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(IsWindowVisible(progress));
    EXPECT_EQ(GetWindow(progress, GW_OWNER), owner.get());
    EXPECT_EQ(TextOf(progress), "");
    SetWindowTextA(progress, "KESTRUM - Generating");
    SetDlgItemTextA(progress, 1043, "Writing the table CUSTOMER-RECORD");
    SendDlgItemMessageA(progress, 1044, PBM_SETRANGE32, 0, 200);
    SendDlgItemMessageA(progress, 1044, PBM_SETPOS, 80, 0);
    // A message the dialog itself does not handle changes nothing.
    SendMessageA(progress, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(IsWindow(progress));
    // Set on the driver's thread and read by the message loop on this one, hence atomic.
    std::atomic<bool> seen = false;
    RunWithDriver(
        [&] {
            MSG message;
            // The window belongs to this thread, so the driver's SendDlgItemMessageA is answered
            // only while this loop fetches messages.
            while (!seen && GetMessageA(&message, nullptr, 0, 0) > 0) {
                if (!IsDialogMessageA(progress, &message)) {
                    TranslateMessage(&message);
                    DispatchMessageA(&message);
                }
            }
        },
        [&] {
            // The position comes back in units of the range set above, 80 of 200, not as a
            // percentage.
            EXPECT_EQ(SendDlgItemMessageA(progress, 1044, PBM_GETPOS, 0, 0), 80);
            ExpectWindowMatches(progress, "import", "progress-window");
            seen = true;
            // GetMessageA sleeps until a message arrives, so this empty one wakes the loop to test
            // the flag. It must follow the store to `seen`, or the loop could wake, find it false
            // and sleep again.
            PostMessageA(owner.get(), WM_NULL, 0, 0);
        });
    // Only the thread that created a window can destroy it, so this stays outside the driver.
    DestroyWindow(progress);
}

}  // namespace
