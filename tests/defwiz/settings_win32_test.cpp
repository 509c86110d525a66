// The Settings and Use-Preferences dialogs under Wine, driven from a second
// thread on a SQLite repository and our own driver's internal one: the
// values shown for an empty repository and for stored ones, every field
// changed and stored on OK, Cancel storing nothing, "Set Default Values",
// a repository error shown, and each tab and dialog as seen.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/schema/settings/settingsdialogs.h"
#include "tests/defwiz/settings_fixture.h"
#include "tests/support/windows/controls.h"
#include "tests/support/windows/driver.h"

namespace ks::schema::settings {
namespace {

using namespace ks::test;

// Drives the Settings and Use-Preferences dialogs through their real controls and checks both what
// they show and what they leave in the repository. The dialog's thread sits inside the modal call
// while a driver thread of the same process selects, types and presses, so the helpers can hand it
// pointers in messages. A test usually seeds attributes or mappings, opens a dialog through the
// fixture, takes text snapshots of the pages, ends with OK or Cancel, and compares the stored
// state after the dialog has closed. Expectations on stored values come after the run, since only
// OK writes them.
constexpr char kArea[] = "defwiz";
constexpr int kTabs = 1188;
constexpr int kMappingList = 1192;
constexpr int kSetDefaultValues = 1193;
constexpr int kMappedUsage = 1194;
constexpr int kMappedType = 1195;
constexpr int kDefaultSchemaName = 1114;
constexpr int kTableNamePrefix = 1115;
constexpr int kRemoveNameSuffixes = 1183;
constexpr int kSchemaUsage = 1120;
constexpr int kPrefixUsage = 1121;
constexpr int kSourceFormat = 1184;
constexpr int kCopybookPaths = 1181;
constexpr int kCopybookExtensions = 1182;
constexpr int kPreferenceList = 1211;

const std::vector<std::string> kUsageTexts = {
    "DISPLAY", "COMP-3 (PACKED-DECIMAL)", "COMP-1", "COMP-2", "COMP-4", "COMP-5", "COMP-6",
    "COMP-0"};

// Reads one column top to bottom, with row order kept, so that a whole list can be compared with a
// literal. An empty list gives an empty vector.
std::vector<std::string> Column(HWND list, int column) {
    std::vector<std::string> cells;
    const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        cells.push_back(Cell(list, row, column));
    }
    return cells;
}

std::string ComboText(HWND page, int combo) {
    const LRESULT at = SendDlgItemMessageA(page, combo, CB_GETCURSEL, 0, 0);
    if (at == CB_ERR) {
        return "(none)";
    }
    char text[256] = {};
    SendDlgItemMessageA(page, combo, CB_GETLBTEXT, static_cast<WPARAM>(at),
                        reinterpret_cast<LPARAM>(text));
    return text;
}

// The check-mark image of each row: 1 checked, 0 not.
std::vector<int> Marks(HWND list) {
    std::vector<int> marks;
    const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        LVITEMA item{};
        // The mask limits the answer to the image index, which is what the list uses as its check
        // mark; the item's text is not asked for.
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
        marks.push_back(item.iImage);
    }
    return marks;
}

// The three pages of the Settings dialog, in tab order.
struct Pages {
    HWND mappings, sql, cobol;
};

// Finds each page as the parent of a control that lives on it, so no page needs to be the visible
// one. The initializers follow the field order mappings, sql, cobol; swapping two would go
// unnoticed by the compiler, as all three are plain window handles.
Pages PagesOf(HWND dialog) {
    HWND tabs = GetDlgItem(dialog, kTabs);
    return {GetParent(FindWindowNow(ControlOf(dialog, kMappingList))),
            GetParent(FindWindowNow(ControlOf(dialog, kDefaultSchemaName))),
            GetParent(FindWindowNow(ControlOf(tabs, kSourceFormat)))};
}

// What the three pages show, one line per field.
std::string Shown(const Pages& pages) {
    // The layout is compared literally by the tests, so a change in wording, quotes or order here
    // means changing their expected texts too. A mapping row reads like "COMP-1=<automatic>", and
    // a type without a name leaves nothing after the equals sign.
    std::string text;
    HWND list = GetDlgItem(pages.mappings, kMappingList);
    const auto usages = Column(list, 0);
    const auto types = Column(list, 1);
    for (std::size_t i = 0; i < usages.size(); ++i) {
        text += usages[i] + "=" + types[i] + "\n";
    }
    text +=
        "usage '" + TextOf(GetDlgItem(pages.mappings, kMappedUsage)) + "' type " +
        ComboText(pages.mappings, kMappedType) +
        (IsWindowEnabled(GetDlgItem(pages.mappings, kMappedType)) ? " enabled\n" : " disabled\n");
    text += "schema '" + TextOf(GetDlgItem(pages.sql, kDefaultSchemaName)) + "' prefix '" +
            TextOf(GetDlgItem(pages.sql, kTableNamePrefix)) + "' suffixes '" +
            TextOf(GetDlgItem(pages.sql, kRemoveNameSuffixes)) + "' " +
            ComboText(pages.sql, kSchemaUsage) + " " + ComboText(pages.sql, kPrefixUsage) + "\n";
    text += ComboText(pages.cobol, kSourceFormat) + " '" +
            TextOf(GetDlgItem(pages.cobol, kCopybookPaths)) + "' '" +
            TextOf(GetDlgItem(pages.cobol, kCopybookExtensions)) + "'\n";
    return text;
}

// Opens a dialog over a fresh owner window, lets a test act on it and returns the dialog's answer,
// then offers the repository's contents as one text. The queue, the session and the repository
// come from the base fixture and are shared by the seeding calls, the dialog and the checks after
// it.
class SettingsWindows : public SettingsRepository {
  protected:
    using DialogEntry = int (*)(HINSTANCE, HWND, MSGQUEUE*, PDBSCONNECTION_S);
    // Runs the dialog of `entry` over a window of its own, with `opening`
    // while it opens (before it is shown) and `drive` on the dialog; what the
    // dialog answered.
    int RunDialog(
        DialogEntry entry, const std::function<void(HWND)>& drive,
        const std::function<void()>& opening = [] {}) {
        // The dialog is later looked up by this owner, so the window has to outlive the whole run.
        TestWindow owner("dialog owner", 700, 560);
        // Cancel answers 0 and OK answers 1, so -1 remains only if the dialog call never returned
        // a result.
        int answer = -1;
        RunWithDriver(
            [&] {
                answer = entry(GetModuleHandleA(nullptr), owner.get(),
                               static_cast<MSGQUEUE*>(queue_), repository_);
            },
            [&] {
                // Must come before the wait for the dialog: a message box raised while the dialog
                // loads holds up its opening until somebody answers it.
                opening();
                HWND dialog = WaitForWindow(DialogOwnedBy(owner.get()));
                ASSERT_NE(dialog, nullptr);
                EXPECT_EQ(TextOf(dialog), "KESTRUM - Brackenfold");
                // `drive` has to end with something that closes the dialog, such as IDOK or
                // IDCANCEL, because the next step waits for it to go.
                drive(dialog);
                WaitClosed(dialog);
            },
            20s);
        return answer;
    }
    int RunSettings(
        const std::function<void(HWND, const Pages&)>& drive,
        const std::function<void()>& opening = [] {}) {
        // The pages are looked up once, after the dialog is found, and the same handles serve the
        // test for the whole run.
        return RunDialog(
            DefGenSettingsDialog, [&](HWND dialog) { drive(dialog, PagesOf(dialog)); }, opening);
    }
    int RunUsePreferences(const std::function<void(HWND, HWND)>& drive) {
        return RunDialog(DefGenUsePreferencesDialog,
                         [&](HWND dialog) { drive(dialog, GetDlgItem(dialog, kPreferenceList)); });
    }
    // Every attribute the Settings dialog stores, and the stored mappings.
    std::string Stored() {
        // Attributes come first, one per line, then "usage:type" pairs on a single line with a
        // trailing space. An attribute stored as an empty string reads "Name=", while one never
        // stored reads "Name=(absent)".
        std::string text;
        for (const char* name :
             {"DefaultSchemaName", "TableNamePrefix", "RemoveNameSuffixes", "SchemaUsage",
              "TableNamePrefixUsage", "SourceFormat", "CopybookPaths", "CopybookExtensions"}) {
            text += std::string(name) + "=" + Held(name) + "\n";
        }
        for (std::int32_t usage : kUsages) {
            text += std::to_string(usage) + ":" + std::to_string(StoredType(usage)) + " ";
        }
        return text;
    }
};

// The type -1 stands for a usage without a row. It differs from 0, the automatic type written by
// OK, so this text also proves that no mapping rows were created.
constexpr char kNothingStored[] =
    "DefaultSchemaName=(absent)\nTableNamePrefix=(absent)\nRemoveNameSuffixes=(absent)\n"
    "SchemaUsage=(absent)\nTableNamePrefixUsage=(absent)\nSourceFormat=(absent)\n"
    "CopybookPaths=(absent)\nCopybookExtensions=(absent)\n"
    "8:-1 3:-1 1:-1 2:-1 4:-1 5:-1 6:-1 16:-1 ";

TEST_P(SettingsWindows, AnEmptyRepositoryShowsTheDefaultsAndCancelStoresNothing) {
    std::string shown;
    const int answer = RunSettings([&](HWND dialog, const Pages& pages) {
        // Taken before any tab is chosen, so the snapshot covers the values loaded at opening,
        // including those on pages not yet visited.
        shown = Shown(pages);
        HWND tabs = GetDlgItem(dialog, kTabs);
        EXPECT_EQ(VisiblePage(tabs), pages.mappings);
        ExpectSeenWindowMatches(dialog, kArea, "settings-type-mappings");
        EXPECT_EQ(ChooseTab(tabs, 1), pages.sql);
        ExpectSeenWindowMatches(dialog, kArea, "settings-sql-settings");
        EXPECT_EQ(ChooseTab(tabs, 2), pages.cobol);
        ExpectSeenWindowMatches(dialog, kArea, "settings-cobol-settings");
        // Changed on every tab, then cancelled.
        ChooseTab(tabs, 0);
        // The type combo is disabled until a row is selected, so the row has to be chosen before
        // the entry.
        SelectListViewRow(GetDlgItem(pages.mappings, kMappingList), 1);
        ChooseEntry(pages.mappings, kMappedType, "NUMERIC");
        SetText(GetDlgItem(pages.sql, kDefaultSchemaName), "SALES");
        ChooseEntry(pages.cobol, kSourceFormat, "Free");
        Command(dialog, IDCANCEL);
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(shown,
              "DISPLAY=<automatic>\nCOMP-3 (PACKED-DECIMAL)=<automatic>\nCOMP-1=<automatic>\n"
              "COMP-2=<automatic>\nCOMP-4=<automatic>\nCOMP-5=<automatic>\nCOMP-6=<automatic>\n"
              "COMP-0=<automatic>\n"
              "usage '' type (none) disabled\n"
              "schema '' prefix '' suffixes '' <none> No\n"
              "Fixed 80 '' ''\n");
    EXPECT_EQ(Stored(), kNothingStored);
    // Opened again, it shows what is stored, not what was cancelled.
    std::string again;
    // A second dialog on the same repository shows that the cancelled edits were not kept in
    // memory either.
    EXPECT_EQ(RunSettings([&](HWND dialog, const Pages& pages) {
                  again = Shown(pages);
                  Command(dialog, IDCANCEL);
              }),
              0);
    EXPECT_EQ(again, shown);
}

TEST_P(SettingsWindows, StoredValuesAreShownAndEveryFieldChangedIsStoredOnOK) {
    Set("DefaultSchemaName", "SALES");
    Set("TableNamePrefix", "OLD_");
    Set("RemoveNameSuffixes", "-REC,-RECORD");
    Set("SchemaUsage", "DEFAULT");
    Set("TableNamePrefixUsage", "YES");
    Set("SourceFormat", "FIXED 74");
    Set("CopybookPaths", "C:\\copy;D:\\more copy");
    Set("CopybookExtensions", "CPY,CBL");
    // The vector's positions follow the rows of the list: index 0 is DISPLAY, 1 is COMP-3 and 5 is
    // COMP-5.
    auto mappings = Mappings(kAutomaticSqlType);
    mappings[0].sql_type = kDecimalSqlType;  // DISPLAY
    mappings[1].sql_type = kNumericSqlType;  // COMP-3
    mappings[5].sql_type = 12;               // COMP-5: a type no choice names
    ASSERT_TRUE(SaveTypeMappings(queue_, repository_, mappings));
    // Exactly as long as the edit limit checked below, so it must come back from the repository
    // uncut.
    const std::string longest(254, 'S');
    std::string shown, chosen_comp3, chosen_comp5;
    const int answer = RunSettings([&](HWND dialog, const Pages& pages) {
        shown = Shown(pages);
        HWND list = GetDlgItem(pages.mappings, kMappingList);
        SelectListViewRow(list, 1);
        chosen_comp3 = Shown(pages);
        ChooseEntry(pages.mappings, kMappedType, "DECIMAL");
        // Moving to another row must not lose the type just chosen for row 1; the stored "3:3"
        // below shows that DECIMAL was kept for COMP-3.
        SelectListViewRow(list, 5);
        // Read before the next choice, as it records what the combo shows for type 12, whose list
        // cell is empty.
        chosen_comp5 = ComboText(pages.mappings, kMappedType);
        ChooseEntry(pages.mappings, kMappedType, "NUMERIC");
        SelectListViewRow(list, 0);
        ChooseEntry(pages.mappings, kMappedType, "<automatic>");
        ExpectSeenWindowMatches(dialog, kArea, "settings-type-mappings-chosen");
        SetText(GetDlgItem(pages.sql, kDefaultSchemaName), "");
        SetText(GetDlgItem(pages.sql, kTableNamePrefix), "NEW_");
        // Each field takes as much as an attribute holds, no more.
        for (HWND page : {pages.sql, pages.cobol}) {
            for (int field : {kDefaultSchemaName, kTableNamePrefix, kRemoveNameSuffixes,
                              kCopybookPaths, kCopybookExtensions}) {
                // Both pages are asked for all five ids; a field that belongs to the other page
                // gives null and is skipped.
                if (HWND edit = GetDlgItem(page, field); edit != nullptr) {
                    EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 254) << field;
                }
            }
        }
        SetText(GetDlgItem(pages.sql, kRemoveNameSuffixes), longest);
        ChooseEntry(pages.sql, kSchemaUsage, "<none>");
        ChooseEntry(pages.sql, kPrefixUsage, "No");
        ChooseEntry(pages.cobol, kSourceFormat, "Free");
        SetText(GetDlgItem(pages.cobol, kCopybookPaths), "/copy books/one");
        SetText(GetDlgItem(pages.cobol, kCopybookExtensions), "");
        Command(dialog, IDOK);
    });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(shown,
              "DISPLAY=DECIMAL\nCOMP-3 (PACKED-DECIMAL)=NUMERIC\nCOMP-1=<automatic>\n"
              "COMP-2=<automatic>\nCOMP-4=<automatic>\nCOMP-5=\nCOMP-6=<automatic>\n"
              "COMP-0=<automatic>\n"
              "usage '' type (none) disabled\n"
              "schema 'SALES' prefix 'OLD_' suffixes '-REC,-RECORD' <default> Yes\n"
              "Fixed 74 'C:\\copy;D:\\more copy' 'CPY,CBL'\n");
    EXPECT_NE(chosen_comp3.find("usage 'COMP-3 (PACKED-DECIMAL)' type NUMERIC enabled\n"),
              std::string::npos)
        << chosen_comp3;
    // A type that no entry names shows the first entry.
    EXPECT_EQ(chosen_comp5, "<automatic>");
    // Emptied fields are stored as empty strings, not removed. Among the mappings, DISPLAY went
    // back to automatic (8:0), COMP-3 became DECIMAL (3:3) and COMP-5 became NUMERIC (5:2); the
    // usages left alone are written as 0.
    EXPECT_EQ(Stored(), "DefaultSchemaName=\nTableNamePrefix=NEW_\nRemoveNameSuffixes=" + longest +
                            "\nSchemaUsage=NONE\nTableNamePrefixUsage=NO\nSourceFormat=FREE\n"
                            "CopybookPaths=/copy books/one\nCopybookExtensions=\n"
                            "8:0 3:3 1:0 2:0 4:0 5:2 6:0 16:0 ");
}

// OK without a change stores what is shown: an unknown source format as
// fixed 80 columns, absent usages as "NONE" and "NO", every usage without
// a row as the automatic type.
TEST_P(SettingsWindows, OKWithoutAChangeStoresWhatIsShown) {
    // The format is matched by its exact spelling: "FREE" is what the dialog stores for Free, so
    // the lower-case form counts as unknown.
    Set("SourceFormat", "free");
    std::string format;
    EXPECT_EQ(RunSettings([&](HWND dialog, const Pages& pages) {
                  format = ComboText(pages.cobol, kSourceFormat);
                  Command(dialog, IDOK);
              }),
              1);
    EXPECT_EQ(format, "Fixed 80");
    EXPECT_EQ(Stored(),
              "DefaultSchemaName=\nTableNamePrefix=\nRemoveNameSuffixes=\nSchemaUsage=NONE\n"
              "TableNamePrefixUsage=NO\nSourceFormat=FIXED 80\nCopybookPaths=\n"
              "CopybookExtensions=\n8:0 3:0 1:0 2:0 4:0 5:0 6:0 16:0 ");
}

// The column types cannot be read nor stored: each failure is shown, the
// rows keep the automatic type, and OK stores the other tabs all the same.
TEST_P(SettingsWindows, ARepositoryErrorIsShownAndTheOtherTabsAreStoredAllTheSame) {
    Set("SourceFormat", "FIXED 74");
    // With the table gone, both the load at opening and the save on OK fail, while the attributes
    // remain readable and writable.
    session_->Run("DROP TABLE \"TLM_COLUMN_TYPES\"");
    std::string reading, saving;
    std::vector<std::string> types;
    const int answer = RunSettings(
        [&](HWND dialog, const Pages& pages) {
            types = Column(GetDlgItem(pages.mappings, kMappingList), 1);
            EXPECT_EQ(ComboText(pages.cobol, kSourceFormat), "Fixed 74");
            ChooseEntry(pages.cobol, kSourceFormat, "Free");
            Command(dialog, IDOK);
            // The save error appears while OK is being handled, so it has to be answered here,
            // before the wait for the dialog to close.
            saving = AnswerMessageBox(DialogOwnedBy(dialog), IDCANCEL);
        },
        // Before the dialog is shown, its box is the only window of its title.
        [&] {
            reading = AnswerMessageBox({"#32770", "KESTRUM - Brackenfold"}, IDCANCEL);
        });
    EXPECT_EQ(answer, 1);
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // the prefix.
    EXPECT_EQ(reading.rfind("Error: ", 0), 0u) << reading;
    EXPECT_EQ(saving.rfind("Error: ", 0), 0u) << saving;
    EXPECT_EQ(types, std::vector<std::string>(8, "<automatic>"));
    EXPECT_EQ(Held("SourceFormat"), "FREE");
}

TEST_P(SettingsWindows, SetDefaultValuesGivesEveryUsageTheAutomaticType) {
    // Every usage starts as NUMERIC, so a row the button missed would show in the list and in the
    // repository.
    ASSERT_TRUE(SaveTypeMappings(queue_, repository_, Mappings(kNumericSqlType)));
    std::vector<std::string> after;
    std::string chosen;
    const int answer = RunSettings([&](HWND dialog, const Pages& pages) {
        HWND list = GetDlgItem(pages.mappings, kMappingList);
        // A selected row makes the combo show a type, which lets the test see that the button
        // refreshes the combo as well as the list.
        SelectListViewRow(list, 2);
        Press(pages.mappings, kSetDefaultValues);
        after = Column(list, 1);
        chosen = ComboText(pages.mappings, kMappedType);
        Command(dialog, IDOK);
    });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(after, std::vector<std::string>(8, "<automatic>"));
    EXPECT_EQ(chosen, "<automatic>");
    for (std::int32_t usage : kUsages) {
        // The automatic type is stored as a value of its own; the rows are not deleted, which
        // would read as -1.
        EXPECT_EQ(StoredType(usage), kAutomaticSqlType) << usage;
    }
}

TEST_P(SettingsWindows, UsePreferencesAreCheckedWhenAbsentAndClicksAreStoredOnOK) {
    std::vector<std::string> rows;
    std::vector<int> before, after;
    const int answer = RunUsePreferences([&](HWND dialog, HWND list) {
        rows = Column(list, 0);
        before = Marks(list);
        ExpectSeenWindowMatches(dialog, kArea, "use-preferences");
        // Each click toggles a mark. Rows 0 and 2 are clicked once and end unchecked; row 3 is
        // clicked twice and ends checked again, giving 0, 1, 0, 1.
        ClickListRow(list, 0);
        ClickListRow(list, 2);
        ClickListRow(list, 3);
        ClickListRow(list, 3);
        after = Marks(list);
        Command(dialog, IDOK);
    });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(rows,
              (std::vector<std::string>{"Table Name", "Column Name", "SQL Type", "Generate flag"}));
    EXPECT_EQ(before, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(after, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(Held("UseTableName"), "NO");
    // Untouched rows are stored too: this attribute was absent before and is written as "YES".
    EXPECT_EQ(Held("UseColumnName"), "YES");
    EXPECT_EQ(Held("UseSqlType"), "NO");
    EXPECT_EQ(Held("UseGenerate"), "YES");
}

TEST_P(SettingsWindows, UsePreferencesShowStoredFlagsAndCancelStoresNothing) {
    Set("UseTableName", "NO");
    // Only the exact "YES" checks a row. The lower-case value shows as unchecked, while the absent
    // UseGenerate shows as checked, hence 0, 0, 1, 1.
    Set("UseColumnName", "yes");
    Set("UseSqlType", "YES");
    std::vector<int> before;
    const int answer = RunUsePreferences([&](HWND dialog, HWND list) {
        before = Marks(list);
        ClickListRow(list, 0);
        ClickListRow(list, 3);
        Command(dialog, IDCANCEL);
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(before, (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(Held("UseTableName"), "NO");
    // The original spelling survives, so Cancel did not even rewrite the value in its normal form.
    EXPECT_EQ(Held("UseColumnName"), "yes");
    EXPECT_EQ(Held("UseGenerate"), "(absent)");
}

// A caller without a queue: the dialog reports through one of its own.
TEST_P(SettingsWindows, WithoutAQueueTheDialogStillStores) {
    const int answer = RunDialog(
        [](HINSTANCE instance, HWND owner, MSGQUEUE*, PDBSCONNECTION_S repository) {
            return DefGenUsePreferencesDialog(instance, owner, nullptr, repository);
        },
        [&](HWND dialog) {
            ClickListRow(GetDlgItem(dialog, kPreferenceList), 1);
            Command(dialog, IDOK);
        });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(Held("UseColumnName"), "NO");
    EXPECT_EQ(Held("UseTableName"), "YES");
}

// Runs every test once per store. The generator makes the store's name the suffix of the test
// name, so the names must be unique and made of characters that GoogleTest allows there.
INSTANTIATE_TEST_SUITE_P(Stores, SettingsWindows, ::testing::Values("sqlite", "kestrum"),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
}  // namespace ks::schema::settings
