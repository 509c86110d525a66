// The file-description editor's sheets under Wine, driven as a user would
// from a second thread, on a repository the import filled: the edits of
// every page applied by OK and none by Cancel (but their preferences), and
// each page and dialog against its reviewed picture.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "generator/schema/editor/editfiledescription.h"
#include "generator/schema/editor/editorresource.h"
#include "tests/defwiz/editor_fixture.h"
#include "tests/support/windows/driver.h"
#include "tests/support/windows/references.h"

namespace {

using namespace ks::test;
using ks::test::repostore::QueueText;

constexpr char kTitle[] = "KESTRUM - Brackenfold";
constexpr char kArea[] = "defwiz/editor";

// The top-level dialog of this process titled `title` other than `other`.
HWND SheetOtherThan(HWND other) {
    HWND found = nullptr;
    const bool shown = WaitUntil([&] {
        HWND candidate = nullptr;
        while ((candidate = FindWindowExA(nullptr, candidate, "#32770", kTitle)) != nullptr) {
            DWORD process = 0;
            GetWindowThreadProcessId(candidate, &process);
            if (candidate != other && process == GetCurrentProcessId() &&
                IsWindowVisible(candidate)) {
                found = candidate;
                return true;
            }
        }
        return false;
    });
    if (!shown) {
        ADD_FAILURE() << "no second dialog titled \"" << kTitle << "\"";
    }
    return found;
}

// The page `index` once the sheet shows it, known by its control `id`.
HWND ShowPage(HWND sheet, int index, int id) {
    // Sent, so that the switch (a page hidden, another shown) is over before
    // the page is looked at: a posted one could still hide it later.
    DWORD_PTR ignored = 0;
    EXPECT_NE(SendMessageTimeoutA(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0,
                                  SMTO_NORMAL, 20000, &ignored),
              0)
        << "page " << index << " was not shown within 20 s";
    HWND page = nullptr;
    EXPECT_TRUE(WaitUntil([&] {
        page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        return page != nullptr && GetDlgItem(page, id) != nullptr && IsWindowVisible(page);
    })) << "page "
        << index;
    Settle(sheet);
    Settle(page);
    return page;
}

int RowOf(HWND list, const std::string& text) {
    const std::vector<std::string> rows = ListViewItems(list);
    const auto at = std::find(rows.begin(), rows.end(), text);
    return at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
}

void SelectRow(HWND list, int row) {
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Chooses `text` in a drop-down list as a user does: the selection, then
// the notification its dialog gets.
void Choose(HWND dialog, int id, const std::string& text) {
    HWND combo = GetDlgItem(dialog, id);
    const std::vector<std::string> items = ComboItems(combo);
    const auto at = std::find(items.begin(), items.end(), text);
    ASSERT_NE(at, items.end()) << text;
    PostMessageA(combo, CB_SETCURSEL, at - items.begin(), 0);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
}

// Runs the modal dialog titled `title` that `open` brings up: `fill`
// acts on it, then OK or Cancel ends it.
void InDialog(const char* title, const std::function<void()>& open,
              const std::function<void(HWND)>& fill, int end) {
    open();
    HWND dialog = WaitForWindow({"#32770", title});
    ASSERT_NE(dialog, nullptr) << title;
    fill(dialog);
    Command(dialog, end);
    WaitClosed(dialog);
}

class EditorWindows : public ks::test::defwiz::ImportedOrders {
  protected:
    void SetUp() override {
        ImportedOrders::SetUp();
        // The pictures of this area go to window-shots\defwiz.
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        CreateDirectoryA((std::string(temp) + "window-shots").c_str(), nullptr);
        CreateDirectoryA((std::string(temp) + "window-shots\\defwiz").c_str(), nullptr);
    }

    // Opens the editor on `record`, lets `walk` act on the window it shows
    // (its sheet, or the box that tells why there is none), and ends that
    // window with OK or Cancel (`end`): what the editor answers.
    int Edit(const std::function<void(HWND)>& walk, int end, const char* record = "ORDER-REC") {
        TestWindow owner("editor owner", 600, 450);
        int result = -1;
        RunWithDriver(
            [&] {
                result = EditFileDescription(GetModuleHandleA(nullptr), repository_, "ORDER-FILE",
                                             record);
            },
            [&] {
                HWND sheet = WaitForWindow({"#32770", kTitle});
                ASSERT_NE(sheet, nullptr);
                walk(sheet);
                Command(sheet, end);
                WaitClosed(sheet);
            },
            30s);
        return result;
    }

    // On the open sheet: the table renamed under the default schema, AMOUNT
    // renamed and typed NUMERIC, the first QTY left out, the second key's
    // index named; each page and dialog photographed when `photograph`.
    void EditEveryPage(HWND sheet, bool photograph) {
        HWND page = ShowPage(sheet, 0, DEFGEN_EDITOR_IDC_TABLE_NAME);
        if (photograph) {
            ExpectWindowMatches(sheet, kArea, "file-page");
        }
        SetText(GetDlgItem(page, DEFGEN_EDITOR_IDC_TABLE_NAME), "ORDERS_EDITED");
        Choose(page, DEFGEN_EDITOR_IDC_SCHEMA, "<default>");
        Click(GetDlgItem(page, DEFGEN_EDITOR_IDC_PREFIX_TABLE_NAME));
        Settle(page);

        page = ShowPage(sheet, 1, DEFGEN_EDITOR_IDC_FIELD_LIST);
        if (photograph) {
            ExpectWindowMatches(sheet, kArea, "fields-page");
        }
        HWND fields = GetDlgItem(page, DEFGEN_EDITOR_IDC_FIELD_LIST);
        SelectRow(fields, RowOf(fields, "AMOUNT"));
        InDialog(
            "Field Properties", [&] { Command(page, DEFGEN_EDITOR_IDC_PROPERTIES); },
            [&](HWND dialog) {
                EXPECT_EQ(TextOf(GetDlgItem(dialog, DEFGEN_EDITOR_IDC_COBOL_USAGE)),
                          "9(7)V9(2) DISPLAY TRAILING");
                // A number in the record takes no date or time.
                const auto types = ComboItems(GetDlgItem(dialog, DEFGEN_EDITOR_IDC_SQL_TYPE));
                EXPECT_EQ(std::count(types.begin(), types.end(), "DATE"), 0);
                EXPECT_EQ(std::count(types.begin(), types.end(), "NUMERIC"), 1);
                if (photograph) {
                    ExpectWindowMatches(dialog, kArea, "field-dialog");
                }
                // A column needs a name: OK waits for one.
                SetText(GetDlgItem(dialog, DEFGEN_EDITOR_IDC_COLUMN_NAME), "");
                // Sent, not posted: a refused OK returns at once.
                SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
                EXPECT_TRUE(IsWindow(dialog));
                SetText(GetDlgItem(dialog, DEFGEN_EDITOR_IDC_COLUMN_NAME), "ORDER_TOTAL");
                EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
                Choose(dialog, DEFGEN_EDITOR_IDC_SQL_TYPE, "NUMERIC");
                Settle(dialog);
            },
            IDOK);
        ListView_SetCheckState(fields, RowOf(fields, "QTY"), FALSE);
        Settle(page);

        page = ShowPage(sheet, 3, DEFGEN_EDITOR_IDC_KEY_LIST);
        if (photograph) {
            ExpectWindowMatches(sheet, kArea, "keys-page");
        }
        HWND keys = GetDlgItem(page, DEFGEN_EDITOR_IDC_KEY_LIST);
        SelectRow(keys, 1);
        InDialog(
            "Key Properties", [&] { Command(page, DEFGEN_EDITOR_IDC_PROPERTIES); },
            [&](HWND dialog) {
                if (photograph) {
                    ExpectWindowMatches(dialog, kArea, "key-dialog");
                }
                SetText(GetDlgItem(dialog, DEFGEN_EDITOR_IDC_INDEX_NAME), "BY_CUSTOMER");
            },
            IDOK);
        Settle(page);
    }

    // On the Redefinitions page: PAY-CARD checked in the alternatives sheet
    // and applied there.
    void ChooseAlternative(HWND sheet, bool photograph) {
        HWND page = ShowPage(sheet, 2, DEFGEN_EDITOR_IDC_REDEFINITION_LIST);
        if (photograph) {
            ExpectWindowMatches(sheet, kArea, "redefinitions-page");
        }
        SelectRow(GetDlgItem(page, DEFGEN_EDITOR_IDC_REDEFINITION_LIST), 0);
        Command(page, DEFGEN_EDITOR_IDC_MODIFY);
        HWND alternatives = SheetOtherThan(sheet);
        ASSERT_NE(alternatives, nullptr);
        HWND alternatives_page =
            reinterpret_cast<HWND>(SendMessageA(alternatives, PSM_GETCURRENTPAGEHWND, 0, 0));
        HWND list = GetDlgItem(alternatives_page, DEFGEN_EDITOR_IDC_ALTERNATIVE_LIST);
        EXPECT_EQ(ListViewItems(list), (std::vector<std::string>{"PAY-DATA", "PAY-CARD"}));
        if (photograph) {
            ExpectWindowMatches(alternatives, kArea, "alternatives-sheet");
        }
        ListView_SetCheckState(list, 1, TRUE);
        Settle(alternatives_page);
        Command(alternatives, IDOK);
        WaitClosed(alternatives);
    }

    std::string Fields() {
        return Query(
            "SELECT \"FIELD_NAME\", \"COLUMN_NAME\", \"SQL_TYPE\", \"GENERATE\" FROM "
            "\"TLM_FILE_FIELDS\" WHERE \"FIELD_NAME\" IN ('AMOUNT', 'QTY', 'ORD-ID') "
            "ORDER BY \"SEQUENCE\"");
    }
    std::string Keys() {
        return Query("SELECT \"SEQUENCE\", \"INDEX_NAME\" FROM \"TLM_KEYS\" ORDER BY 1");
    }
    // The record as the repository gives it back (an empty text is NULL in
    // some stores).
    std::string File() {
        TLMDB_FILE_S file = file_;
        EXPECT_EQ(TLMDBSelectFile(queue_, repository_, &file), DBC_SUCCESS);
        return std::string(file.SCHEMA_NAME) + "|" + file.TABLE_NAME + "|" + file.SCHEMA_USAGE +
               "|" + file.PREFIX_TABLE_NAME;
    }
    std::string Alternatives() {
        return Query("SELECT \"ALTERNATIVE\" FROM \"TLM_SELECTED_ALTERNATIVES\" ORDER BY 1");
    }
    // The preferences of AMOUNT, of the first QTY and of the second key.
    std::string Preferences() {
        return Query(
                   "SELECT \"COLUMN_NAME\", \"SQL_TYPE\", \"GENERATE\" FROM "
                   "\"TLM_FIELD_PREFERENCES\" WHERE \"FIELD_NAME\" = 'AMOUNT'") +
               " / " +
               Query(
                   "SELECT \"GENERATE\" FROM \"TLM_FIELD_PREFERENCES\" WHERE "
                   "\"COLUMN_NAME\" = 'QTY_1'") +
               " / " +
               Query("SELECT \"INDEX_NAME\" FROM \"TLM_KEY_PREFERENCES\" WHERE \"SEQUENCE\" = 2");
    }
};

TEST_P(EditorWindows, OkAppliesTheEditsOfEveryPage) {
    EXPECT_EQ(Edit(
                  [&](HWND sheet) {
                      EditEveryPage(sheet, true);
                      ChooseAlternative(sheet, true);
                  },
                  IDOK),
              1);
    EXPECT_EQ(Fields(), "ORD-ID|ORD_ID|4|1; QTY|QTY_1|5|0; QTY|QTY_2|5|1; AMOUNT|ORDER_TOTAL|2|1");
    EXPECT_EQ(Keys(), "1|INDEX_1; 2|BY_CUSTOMER");
    EXPECT_EQ(File(), "|ORDERS_EDITED|DEFAULT|YES");
    EXPECT_EQ(Alternatives(), "1; 2");
    EXPECT_EQ(Preferences(), "ORDER_TOTAL|2|1 / 0 / BY_CUSTOMER");
    EXPECT_EQ(QueueText(queue_), "");
}

TEST_P(EditorWindows, CancelAppliesNothingButThePreferences) {
    const std::string fields = Fields();
    const std::string keys = Keys();
    const std::string file = File();
    EXPECT_EQ(Edit([&](HWND sheet) { EditEveryPage(sheet, false); }, IDCANCEL), 0);
    EXPECT_EQ(Fields(), fields);
    EXPECT_EQ(Keys(), keys);
    EXPECT_EQ(File(), file);
    EXPECT_EQ(Preferences(), "ORDER_TOTAL|2|1 / 0 / BY_CUSTOMER");
}

TEST_P(EditorWindows, ATypedSchemaNameBecomesTheTablesSchema) {
    EXPECT_EQ(Edit(
                  [&](HWND sheet) {
                      HWND page = ShowPage(sheet, 0, DEFGEN_EDITOR_IDC_SCHEMA);
                      HWND schema = GetDlgItem(page, DEFGEN_EDITOR_IDC_SCHEMA);
                      // Typed over the whole text of the combo box's edit field,
                      // as keys give it.
                      HWND edit = GetWindow(schema, GW_CHILD);
                      SendMessageA(edit, EM_SETSEL, 0, -1);
                      for (const char c : std::string("SALES")) {
                          PostMessageA(edit, WM_CHAR, c, 1);
                      }
                      const std::vector<std::string> typed{"<none>", "<default>", "SALES"};
                      EXPECT_TRUE(WaitUntil([&] { return ComboItems(schema) == typed; }));
                  },
                  IDOK),
              1);
    EXPECT_EQ(File(), "SALES|ORDER_REC||NO");
}

TEST_P(EditorWindows, ARecordTheRepositoryLacksIsToldAndNoSheetShown) {
    std::string told;
    EXPECT_EQ(Edit(
                  [&](HWND box) {
                      told = TextOf(GetDlgItem(box, 0xFFFF));
                      EXPECT_EQ(SendMessageA(box, PSM_GETCURRENTPAGEHWND, 0, 0), 0);
                  },
                  IDOK, "NO-SUCH-REC"),
              0);
    EXPECT_NE(told.find("no record NO-SUCH-REC of the file description ORDER-FILE"),
              std::string::npos)
        << told;
}

TEST(EditorEntry, AnEmptyFileDescriptorShowsNothing) {
    EXPECT_EQ(EditFileDescription(GetModuleHandleA(nullptr), nullptr, "", "ORDER-REC"), 0);
    EXPECT_EQ(FindWindowNow({"#32770", kTitle}), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Stores, EditorWindows, ::testing::Values("sqlite", "kestrum"),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
