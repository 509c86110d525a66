// hndlcfg32's and esqlcfg32's window under Wine, driven from a second
// thread: every page as seen, values changed on each kind of page reaching
// the registry on OK and the run times' own readers, Cancel, Set Default
// Values, Help, and a registry that refuses the values.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "generator/library/tlmgen.h"
#include "lib/base/registry/registry.h"
#include "lib/base/registry/registry_memory.h"
#include "lib/base/platform/files/tempfile.h"
#include "runtime/esql/process/settings.h"
#include "runtime/filehandler/fcd/entry.h"
#include "runtime/filehandler/settings/environment.h"
#include "tests/support/scratch_files.h"
#include "tests/support/windows/controls.h"
#include "tests/support/windows/driver.h"
#include "tests/support/windows/input.h"
#include "tests/support/windows/references.h"
#include "tools/config/configwindow.h"
#include "tools/settings/programs.h"

namespace ks::config {
namespace {

using namespace ks::test;

// One call for help as the window made it, kept so that a test can check the calls and their order
// after the window has closed.
struct HelpAsked {
    std::string file;
    UINT command = 0;
    DWORD_PTR data = 0;
};
// The hooks are plain functions and cannot carry state of their own, so what they record is
// global. The fixture clears it before each test.
std::vector<HelpAsked> g_help_asked;

// Stands in for the system's help call and opens nothing, hence the null window. A null file
// becomes an empty string, because a std::string must not be built from a null pointer.
HWND RecordHelp(HWND, const char* file, UINT command, DWORD_PTR data) {
    g_help_asked.push_back({file ? file : "", command, data});
    return nullptr;
}

// The translator chooser's answers, taken in order (none left: Cancel), and
// the name, library and option each call was offered. A cancelled answer
// still scribbles its values into the buffers, as nothing promises they stay.
struct TranslatorChoice {
    // False makes the call end as a cancelled chooser; the other members are written to the
    // buffers either way.
    bool chosen;
    std::string name;
    std::string path;
    DWORD option;
};
// A test fills the answers before it runs the window and reads the offers once the window is
// closed.
std::vector<TranslatorChoice> g_translator_answers;
std::vector<TranslatorChoice> g_translator_offered;

BOOL AnswerTranslator(HWND, char* name, WORD name_size, WORD* name_length, char* path, WORD path_size,
                      WORD* path_length, DWORD* option) {
    // Recorded before the buffers are overwritten, as they carry the window's current values on
    // the way in. The leading true is a filler that no test compares.
    g_translator_offered.push_back({true, name, path, *option});
    if (g_translator_answers.empty()) {
        return FALSE;
    }
    // Copied, not referenced: the erase on the next line destroys the front element.
    const TranslatorChoice answer = g_translator_answers.front();
    g_translator_answers.erase(g_translator_answers.begin());
    // lstrcpynA cuts the text to the size of the buffer and always ends it with a null.
    lstrcpynA(name, answer.name.c_str(), name_size);
    lstrcpynA(path, answer.path.c_str(), path_size);
    *name_length = static_cast<WORD>(answer.name.size());
    *path_length = static_cast<WORD>(answer.path.size());
    *option = answer.option;
    return answer.chosen ? TRUE : FALSE;
}

// A registry that reads as an empty one and refuses every change.
class RefusingStore : public reg::Store {
  public:
    // Reads answer "not found" rather than an error, so a window on this store can open; just the
    // changes fail.
    reg::Result KeyExists(reg::Hive hive, std::string_view key) override { return reg::KeyNotFound(hive, key); }
    reg::Result CreateKey(reg::Hive hive, std::string_view key) override { return Refused(hive, key); }
    reg::Result DeleteKey(reg::Hive hive, std::string_view key) override { return Refused(hive, key); }
    reg::Result DeleteLeafKey(reg::Hive hive, std::string_view key) override { return Refused(hive, key); }
    reg::ResultOf<std::vector<std::string>> SubKeys(reg::Hive hive, std::string_view key) override {
        return {reg::KeyNotFound(hive, key)};
    }
    reg::ResultOf<std::vector<reg::Value>> Values(reg::Hive hive, std::string_view key) override {
        return {reg::KeyNotFound(hive, key)};
    }
    reg::ResultOf<reg::Value> QueryValue(reg::Hive hive, std::string_view key, std::string_view) override {
        return {reg::KeyNotFound(hive, key)};
    }
    reg::Result SetValue(reg::Hive hive, std::string_view key, const reg::Value&) override {
        return Refused(hive, key);
    }
    reg::Result DeleteValue(reg::Hive hive, std::string_view key, std::string_view) override {
        return Refused(hive, key);
    }

  private:
    // An error of its own kind, distinct from "not found", with the full key name in its text.
    static reg::Result Refused(reg::Hive hive, std::string_view key) {
        return reg::Result::Error("Access is denied: " + reg::FullKeyName(hive, key));
    }
};

// Gives each test an empty registry in memory and replaces the help and translator calls with the
// recorders above. A test runs the window through Run, works it from the driver function, and
// looks at the registry and the recorded calls after Run has returned.
class ConfigWindowTest : public ::testing::Test {
  protected:
    ConfigWindowTest() : store_(std::make_shared<reg::MemoryStore>()), scoped_(store_) {
        previous_help_ = InstallHelpCall(RecordHelp);
        previous_translator_ = InstallTranslatorCall(AnswerTranslator);
        g_help_asked.clear();
        g_translator_answers.clear();
        g_translator_offered.clear();
    }
    ~ConfigWindowTest() override {
        // Puts back the calls found at the start, so that later tests in the same process do not
        // reach the recorders.
        InstallHelpCall(previous_help_);
        InstallTranslatorCall(previous_translator_);
    }

    // Runs the window and, beside it, a driver that waits for the dialog by class and caption,
    // hands it to `drive` and waits until it is gone. So `drive` has to end by closing the dialog,
    // with OK, Cancel or Enter; otherwise the wait for the close cannot succeed. The whole run has
    // a limit of 20 seconds.
    void Run(const ConfigProgram& program, const std::function<void(HWND)>& drive) {
        RunWithDriver([&] { RunConfiguration(program, GetModuleHandleA(nullptr)); },
                      [&] {
                          HWND dialog = WaitForWindow({"KSTLMConfiguration", std::string(program.caption)});
                          // An ASSERT leaves just the function it stands in. Here that ends the
                          // driver; inside a test's own lambda it ends that lambda, and Run goes
                          // on to wait for the dialog to close.
                          ASSERT_NE(dialog, nullptr);
                          drive(dialog);
                          WaitClosed(dialog);
                      },
                      20s);
    }

    // Reads through the active store, so it sees whichever registry is in force. A failed read of
    // any kind gives an empty optional, which compares unequal to every expected value.
    std::optional<reg::Value> Stored(std::string_view key, std::string_view name) {
        reg::ResultOf<reg::Value> read = reg::ActiveStore()->QueryValue(reg::Hive::kLocalMachine, key, name);
        return read.ok() ? std::optional<reg::Value>(read.value) : std::nullopt;
    }

    // Declared before `scoped_`, which is built from it; members are initialised in the order of
    // their declaration.
    std::shared_ptr<reg::MemoryStore> store_;
    reg::ScopedStore scoped_;
    HelpCall previous_help_ = nullptr;
    TranslatorCall previous_translator_ = nullptr;
};

void Seen(HWND window, std::string_view name) { ExpectSeenWindowMatches(window, "configtools", name); }

// Finds a row by its label in column 0, so that tests do not depend on the order of the list. If
// there is no such row the test is marked as failed, but row 0 is returned and the driver goes on,
// which lets it still reach the close of the dialog.
int RowLabelled(HWND list, const std::string& label) {
    const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        if (Cell(list, row, 0) == label) {
            return row;
        }
    }
    ADD_FAILURE() << label;
    return 0;
}

TEST_F(ConfigWindowTest, HandlerPagesAsSeenAndCancelWritesNothing) {
    Run(HandlerConfigurationProgram(), [&](HWND dialog) {
        HWND tab = GetDlgItem(dialog, 2000);
        HWND language = VisiblePage(tab);
        ASSERT_NE(language, nullptr);
        // The pages are nested: the outer tab 2000 shows the language page, the page visible
        // inside that holds the inner tab 2004, and the inner tab shows the mappings or the run
        // time settings.
        HWND language_tab = GetDlgItem(VisiblePage(language), 2004);
        // The window has to finish its pending work before its look is compared.
        Settle(dialog);
        Seen(dialog, "hndlcfg32-type-mappings");
        ChooseTab(language_tab, 1);
        Seen(dialog, "hndlcfg32-runtime-settings");
        ChooseTab(tab, 1);
        Seen(dialog, "hndlcfg32-odbc-options");
        ChooseTab(tab, 2);
        Seen(dialog, "hndlcfg32-other-options");
        Command(dialog, IDCANCEL);
    });
    // The key itself must be missing: neither opening the window nor visiting its pages may create
    // it.
    EXPECT_TRUE(reg::ActiveStore()->KeyExists(reg::Hive::kLocalMachine, settings::kHandlerKey).not_found());
}

// Changes one value on each kind of page, resets one page to its defaults on the way, confirms
// with OK, and then checks the result twice: as raw registry values and through the file handler's
// own reader.
TEST_F(ConfigWindowTest, ValuesOfEveryPageReachTheRegistryAndTheRunTimes) {
    Run(HandlerConfigurationProgram(), [&](HWND dialog) {
        HWND tab = GetDlgItem(dialog, 2000);
        HWND mappings = VisiblePage(GetDlgItem(VisiblePage(VisiblePage(tab)), 2004));
        ASSERT_NE(mappings, nullptr);
        HWND types = GetDlgItem(mappings, 4000);
        SelectListViewRow(types, RowLabelled(types, "SQL_INTEGER"));
        ChooseEntry(mappings, 4001, "DISPLAY SIGN TRAILING");
        // Column 1 must follow the choice at once, without leaving the row.
        EXPECT_EQ(Cell(types, RowLabelled(types, "SQL_INTEGER"), 1), "DISPLAY SIGN TRAILING");
        SelectListViewRow(types, RowLabelled(types, "SQL_TIME"));
        ChooseEntry(mappings, 4001, "COMP-5");
        // The format box belongs to the choice just made: with COMP-5 for SQL_TIME it is enabled
        // and offers the two formats.
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(mappings, 4007)));
        EXPECT_EQ(ComboItems(GetDlgItem(mappings, 4007)), (std::vector<std::string>{"HHMMSS", "HHMM"}));
        ChooseEntry(mappings, 4007, "HHMM");
        SelectListViewRow(types, RowLabelled(types, "SQL_LONGVARBINARY"));
        // An empty length must not reach the registry as such; the check after OK expects 1024.
        TypeInto(mappings, 5000, "");
        SelectListViewRow(types, RowLabelled(types, "SQL_BIT"));
        ChooseEntry(mappings, 4001, "COMP-3");
        HWND language_tab = GetParent(mappings);
        HWND runtime = ChooseTab(language_tab, 1);
        Tick(runtime, 3004);
        TypeInto(runtime, 5005, "50");
        // The field takes digits, so typing letters leaves the 50 from the line before.
        TypeInto(runtime, 5005, "letters");
        Settle(runtime);
        EXPECT_EQ(TextOf(GetDlgItem(runtime, 5005)), "50");
        ChooseTab(language_tab, 0);
        // Set Default Values on the mappings page. It resets the types listed there but not the
        // neighbouring run time page, whose tick must survive and whose 50 is expected in the
        // registry.
        Press(mappings, 3003);
        Settle(mappings);
        EXPECT_EQ(Cell(types, RowLabelled(types, "SQL_BIT"), 1), "COMP-5 (unsigned)");
        EXPECT_EQ(Cell(types, RowLabelled(types, "SQL_INTEGER"), 1), "COMP-5");
        EXPECT_TRUE(IsChecked(GetDlgItem(runtime, 3004)));
        // The reset undid the earlier choices, so those checked after OK are made a second time.
        SelectListViewRow(types, RowLabelled(types, "SQL_INTEGER"));
        ChooseEntry(mappings, 4001, "DISPLAY SIGN TRAILING");
        SelectListViewRow(types, RowLabelled(types, "SQL_TIME"));
        ChooseEntry(mappings, 4001, "COMP-5");
        ChooseEntry(mappings, 4007, "HHMM");
        HWND odbc = ChooseTab(tab, 1);
        HWND options = GetDlgItem(odbc, 4002);
        SelectListViewRow(options, RowLabelled(options, "Lock Timeout"));
        TypeInto(odbc, 5001, "7");
        SelectListViewRow(options, RowLabelled(options, "Query Timeout"));
        TypeInto(odbc, 5001, "letters");
        // Refused letters leave the field's former value, here the 0 of an unset timeout.
        EXPECT_EQ(TextOf(GetDlgItem(odbc, 5001)), "0");
        HWND other = ChooseTab(tab, 2);
        HWND other_options = GetDlgItem(other, 4002);
        SelectListViewRow(other_options, RowLabelled(other_options, "Data Definition Directory"));
        TypeInto(other, 5004, "C:\\cobol\\defs");
        EXPECT_EQ(Cell(other_options, RowLabelled(other_options, "Data Definition Directory"), 1), "C:\\cobol\\defs");
        Command(dialog, IDOK);
    });
    // The whole value is compared, so name, registry type and number must all agree.
    EXPECT_EQ(Stored(settings::kHandlerKey, "TLM_LOCK_TIMEOUT"), reg::Value::Dword("TLM_LOCK_TIMEOUT", 7));
    // Choices are stored as numbers, not as the texts shown in the boxes.
    EXPECT_EQ(Stored(settings::kMicroFocusKey, "SQL_TIME_FORMAT"), reg::Value::Dword("SQL_TIME_FORMAT", 10));
    EXPECT_EQ(Stored(settings::kMicroFocusKey, "SQL_LONGVARBINARY_LENGTH"),
              reg::Value::Dword("SQL_LONGVARBINARY_LENGTH", 1024));
    // OK writes the complete set of values for the key, defaults included, and not merely the ones
    // that were changed.
    EXPECT_EQ(store_->Values(reg::Hive::kLocalMachine, settings::kMicroFocusKey).value.size(), 47u);
    EXPECT_EQ(Stored(settings::kMicroFocusKey, "TLM_SIMULATE_INDEXES"), reg::Value::Dword("TLM_SIMULATE_INDEXES", 1));
    EXPECT_EQ(Stored(settings::kHandlerKey, "TLM_SPLIT_YEAR"), reg::Value::Dword("TLM_SPLIT_YEAR", 50));
    EXPECT_EQ(Stored(settings::kMicroFocusKey, "SQL_BIT"), reg::Value::Dword("SQL_BIT", 21));

    // The file handler's own reader: the changed values, and its NULL
    // mapping unchanged by the defaults OK wrote.
    fh::FHENV* env = FHGetEnvS(nullptr, 1);
    // The reader runs against the same memory store, which stays active until the fixture ends.
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->settings.lock_timeout, 7);
    EXPECT_EQ(env->settings.query_timeout, 0);
    EXPECT_EQ(env->settings.data_definitions, "C:\\cobol\\defs");
    // 4 is SQL_INTEGER, the type whose mapping was changed on the page.
    const fh::ColumnMapping integer = fh::MapColumnType(env->type_map, 4);
    EXPECT_EQ(integer.type, 12);
    EXPECT_EQ(integer.null_mapping, 3);
    // Releases the environment taken above; `env` must not be used after this.
    FHFreeEnvS();
}

// Covers the other program: its two pages, a reset to defaults, help from both pages, and the
// values as the embedded SQL run time reads them.
TEST_F(ConfigWindowTest, EsqlPagesDefaultsHelpAndTheRunTimesReader) {
    Run(EsqlConfigurationProgram(), [&](HWND dialog) {
        HWND tab = GetDlgItem(dialog, 2000);
        HWND odbc = VisiblePage(tab);
        HWND options = GetDlgItem(odbc, 4002);
        Settle(dialog);
        Seen(dialog, "esqlcfg32-odbc-options");
        Press(dialog, 3000);
        SelectListViewRow(options, RowLabelled(options, "Driver Completion"));
        // Chosen just to be undone: the reset that follows must bring back "Complete Required".
        ChooseEntry(odbc, 4003, "No Prompt");
        EXPECT_EQ(Cell(options, RowLabelled(options, "Driver Completion"), 1), "No Prompt");
        Press(odbc, 3003);
        Settle(odbc);
        EXPECT_EQ(Cell(options, RowLabelled(options, "Driver Completion"), 1), "Complete Required");
        SelectListViewRow(options, RowLabelled(options, "Query Timeout"));
        // Typed after the reset, which would otherwise wipe it out again.
        TypeInto(odbc, 5001, "33");
        HWND other = ChooseTab(tab, 1);
        Seen(dialog, "esqlcfg32-other-options");
        Press(dialog, 3000);
        ChooseEntry(other, 4003, "Errors only");
        Command(dialog, IDOK);
    });
    // Checked before the entries are indexed. The commands are those of HTML Help: 28 initialises,
    // 15 opens a topic by its number, 29 uninitialises.
    ASSERT_EQ(g_help_asked.size(), 4u);  // initialised, two topics, uninitialised
    EXPECT_EQ(g_help_asked[0].command, 28u);
    EXPECT_EQ(g_help_asked[1].command, 15u);
    EXPECT_EQ(g_help_asked[1].data, 15000u);
    EXPECT_EQ(g_help_asked[1].file, TLMGENGetHelpFileName());
    // Help pressed on the second page asks for another topic than on the first, so the number
    // depends on the page shown.
    EXPECT_EQ(g_help_asked[2].data, 15001u);
    EXPECT_EQ(g_help_asked[3].command, 29u);
    EXPECT_EQ(store_->Values(reg::Hive::kLocalMachine, settings::kEsqlKey).value.size(), 27u);
    const esql::EsqlSettings read = esql::ReadEsqlSettings();
    EXPECT_EQ(read.query_timeout, 33u);
    // 3 is SQL_DRIVER_COMPLETE_REQUIRED, the default, which proves that "No Prompt" did not
    // outlive the reset.
    EXPECT_EQ(read.driver_completion, 3u);
    EXPECT_EQ(read.verbose, 2u);
    EXPECT_EQ(read.cursor_scrollable, 1u);
}

// The text of the message box `owner` shows, once it shows one; the box is
// closed with its first button.
std::string AnswerBox(HWND owner) { return AnswerMessageBox(DialogOwnedBy(owner), IDOK); }

// Drops the fourth line, which may differ between two exports. Both sides of a comparison must go
// through it. A file of three lines or fewer is returned unchanged, so the erase stays within the
// vector.
std::vector<std::string> WithoutStamp(std::vector<std::string> lines) {
    if (lines.size() > 3) {
        lines.erase(lines.begin() + 3);
    }
    return lines;
}

// Exports the defaults, then imports a file with one unacceptable value. Both dialogs are first
// given a bad file name, to see that they report it and stay open.
TEST_F(ConfigWindowTest, ExportAndImportThroughTheirDialogs) {
    const os::ScopedTempDirectory dir("kscfgwin");
    const std::string exported = dir.File("carried.ini");
    const std::string changed = dir.File("changed.ini");
    // SQL_CHAR=50 is the entry the import has to turn down; the timeout and SQL_BIT=9 are to be
    // taken over.
    ASSERT_TRUE(WriteFileBytes(changed, "[ODBC Options]\nSQL_ATTR_QUERY_TIMEOUT=45\n"
                                        "[Micro Focus Language Options]\nSQL_CHAR=50\nSQL_BIT=9\n"));
    // The texts of the boxes are collected in the driver and compared after the window has closed,
    // in the order they appeared.
    std::vector<std::string> said;
    Run(HandlerConfigurationProgram(), [&](HWND dialog) {
        Command(dialog, 6010);
        HWND exporting = WaitForWindow({"#32770", "KESTRUM Tallowmere - Export", dialog});
        ASSERT_NE(exporting, nullptr);
        Seen(exporting, "hndlcfg32-export");
        // OK without a file name brings up a box; the dialog survives it and is used again below.
        Command(exporting, IDOK);
        said.push_back(AnswerBox(exporting));
        SetText(GetDlgItem(exporting, 5002), exported);
        Command(exporting, IDOK);
        said.push_back(AnswerBox(exporting));
        WaitClosed(exporting);

        Command(dialog, 6011);
        HWND importing = WaitForWindow({"#32770", "KESTRUM Tallowmere - Import", dialog});
        ASSERT_NE(importing, nullptr);
        Seen(importing, "hndlcfg32-import");
        SetText(GetDlgItem(importing, 5002), dir.File("missing.ini"));
        Command(importing, IDOK);
        said.push_back(AnswerBox(importing));
        // A file that cannot be read must leave the import dialog open for another try.
        EXPECT_TRUE(IsWindow(importing));
        SetText(GetDlgItem(importing, 5002), changed);
        Command(importing, IDOK);
        said.push_back(AnswerBox(importing));
        // One refused entry does not stop the import: the box names it, and the dialog closes as
        // after a success.
        WaitClosed(importing);
        HWND odbc = ChooseTab(GetDlgItem(dialog, 2000), 1);
        HWND options = GetDlgItem(odbc, 4002);
        // Imported values show in the pages first and go to the registry with the OK that follows.
        EXPECT_EQ(Cell(options, RowLabelled(options, "Query Timeout"), 1), "45");
        Command(dialog, IDOK);
    });
    ASSERT_EQ(said.size(), 4u);
    EXPECT_EQ(said[0], "Please specify a valid file name");
    EXPECT_EQ(said[1], "The file '" + exported + "' was successfully created");
    EXPECT_NE(said[2].find("missing.ini"), std::string::npos) << said[2];
    EXPECT_NE(said[3].find("SQL_CHAR=50"), std::string::npos) << said[3];
    // The export was made before anything was changed, so it must equal the stored file of
    // defaults apart from the fourth line.
    EXPECT_EQ(WithoutStamp(ReadFileLines(exported)),
              WithoutStamp(ReadFileLines(std::string(KS_CONFIGTOOLS_GOLDEN) + "/hndlcfg32_all.ini")));
    EXPECT_EQ(Stored(settings::kMicroFocusKey, "SQL_BIT"), reg::Value::Dword("SQL_BIT", 9));
    // The refused 50 left SQL_CHAR at 1.
    EXPECT_EQ(Stored(settings::kMicroFocusKey, "SQL_CHAR"), reg::Value::Dword("SQL_CHAR", 1));
    // The name of the last export is kept as a setting of its own.
    EXPECT_EQ(Stored(settings::kHandlerKey, "TLM_EXPORT_FILE"), reg::Value::String("TLM_EXPORT_FILE", exported));
}

// Opens the system's file chooser titled `title` with button `button` of
// `host`, types `file` into its name field and ends it with `answer`.
void ChooseFile(HWND host, int button, const std::string& title, const std::string& file, int answer) {
    Command(host, button);
    HWND chooser = WaitForWindow({"#32770", title});
    // Ends just this helper, not the calling test; the caller's checks on the field then fail in
    // turn.
    ASSERT_NE(chooser, nullptr) << title;
    HWND field = GetDlgItem(chooser, 0x47c);  // the name combo box; older choosers have a plain edit
    SetText(field ? field : GetDlgItem(chooser, 0x480), file);
    // The name is typed even when the answer is Cancel, so that a test can tell a discarded name
    // from one never entered.
    Command(chooser, answer);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(chooser); })) << title;
    Settle(host);
}

// Tries the file chooser in both places that offer it, the trace file row and the import dialog,
// each time first with OK and then with Cancel.
TEST_F(ConfigWindowTest, SelectFileFillsTheFieldAndCancelKeepsIt) {
    const os::ScopedTempDirectory dir("kscfgfile");
    const std::string trace = dir.File("chosen.log");
    const std::string settings_file = dir.File("chosen.ini");
    // Only the settings file is written here. The trace file is named but not written by the test,
    // as a log may not exist yet.
    ASSERT_TRUE(WriteFileBytes(settings_file, "[ODBC Options]\nSQL_ATTR_QUERY_TIMEOUT=12\n"));
    Run(EsqlConfigurationProgram(), [&](HWND dialog) {
        HWND odbc = VisiblePage(GetDlgItem(dialog, 2000));
        HWND options = GetDlgItem(odbc, 4002);
        SelectListViewRow(options, RowLabelled(options, "Trace File"));
        ASSERT_TRUE(IsWindowVisible(GetDlgItem(odbc, 3001)));
        ChooseFile(odbc, 3001, "Log File", trace, IDOK);
        EXPECT_EQ(TextOf(GetDlgItem(odbc, 5002)), trace);
        EXPECT_EQ(Cell(options, RowLabelled(options, "Trace File"), 1), trace);
        ChooseFile(odbc, 3001, "Log File", dir.File("other.log"), IDCANCEL);
        EXPECT_EQ(TextOf(GetDlgItem(odbc, 5002)), trace);
        // Field and list cell are two displays of one value, so Cancel must leave both alone.
        EXPECT_EQ(Cell(options, RowLabelled(options, "Trace File"), 1), trace);

        Command(dialog, 6011);
        HWND importing = WaitForWindow({"#32770", "KESTRUM Tallowmere - Import", dialog});
        ASSERT_NE(importing, nullptr);
        ChooseFile(importing, 3001, "Configuration File", settings_file, IDOK);
        EXPECT_EQ(TextOf(GetDlgItem(importing, 5002)), settings_file);
        ChooseFile(importing, 3001, "Configuration File", dir.File("other.ini"), IDCANCEL);
        EXPECT_EQ(TextOf(GetDlgItem(importing, 5002)), settings_file);
        // Cancels the import, so that the chosen file is not read into the pages before OK saves
        // them.
        Command(importing, IDCANCEL);
        WaitClosed(importing);
        Command(dialog, IDOK);
    });
    EXPECT_EQ(Stored(settings::kEsqlKey, "SQL_ATTR_TRACEFILE"), reg::Value::String("SQL_ATTR_TRACEFILE", trace));
}

// Presses the translator button four times against the four prepared answers and follows the
// values three ways: what the rows show after each press, what the next call is offered, and what
// OK stores.
TEST_F(ConfigWindowTest, SelectTranslatorFillsTheRowsCancelKeepsThemNoneClearsThem) {
    const TranslatorChoice latin{true, "Latin Translator", "C:\\translators\\latin.dll", 7};
    // Chosen, Cancel, "no translator" (an empty name with a stale library), chosen again.
    g_translator_answers = {latin, {false, "Junk", "C:\\junk.dll", 9}, {true, "", "C:\\stale.dll", 3}, latin};
    std::vector<std::vector<std::string>> seen;
    Run(HandlerConfigurationProgram(), [&](HWND dialog) {
        HWND odbc = ChooseTab(GetDlgItem(dialog, 2000), 1);
        HWND options = GetDlgItem(odbc, 4002);
        SelectListViewRow(options, RowLabelled(options, "Translate Library"));
        ASSERT_TRUE(IsWindowVisible(GetDlgItem(odbc, 3002)));
        for (std::size_t press = 0; press < 4; ++press) {
            Press(odbc, 3002);
            Settle(odbc);
            // One entry for each press: the edit field, then the rows for name, library and
            // option. The expected lists below keep this order.
            seen.push_back({TextOf(GetDlgItem(odbc, 5003)), Cell(options, RowLabelled(options, "Translator"), 1),
                            Cell(options, RowLabelled(options, "Translate Library"), 1),
                            Cell(options, RowLabelled(options, "Translate Option"), 1)});
        }
        Command(dialog, IDOK);
    });
    const std::vector<std::string> chosen{latin.path, latin.name, latin.path, "7"};
    // The empty name decides: the library and the 3 that came with it are dropped, and the option
    // goes back to 0.
    const std::vector<std::string> none{"", "", "", "0"};
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{chosen, chosen, none, chosen}));
    ASSERT_EQ(g_translator_offered.size(), 4u);
    EXPECT_EQ(g_translator_offered[0].name, "");
    // Call 1 follows the first choice and call 2 the cancelled one. Both must be offered the first
    // choice, which shows that the values scribbled by the cancelled call were not kept.
    for (std::size_t call : {1u, 2u}) {
        EXPECT_EQ(g_translator_offered[call].name, latin.name) << call;
        EXPECT_EQ(g_translator_offered[call].path, latin.path) << call;
        EXPECT_EQ(g_translator_offered[call].option, latin.option) << call;
    }
    // After "no translator" the next call must start from an empty library, not from the stale
    // one.
    EXPECT_EQ(g_translator_offered[3].path, "");
    EXPECT_EQ(Stored(settings::kHandlerKey, "SQL_ATTR_TRANSLATE_LIB"),
              reg::Value::String("SQL_ATTR_TRANSLATE_LIB", latin.path));
    EXPECT_EQ(Stored(settings::kHandlerKey, "TLM_TRANSLATOR"), reg::Value::String("TLM_TRANSLATOR", latin.name));
    EXPECT_EQ(Stored(settings::kHandlerKey, "SQL_ATTR_TRANSLATE_OPTION"),
              reg::Value::Dword("SQL_ATTR_TRANSLATE_OPTION", 7));
}

TEST_F(ConfigWindowTest, ARegistryThatRefusesTheValuesKeepsTheDialogOpen) {
    // Declared in the test, so it takes over from the fixture's store for this run and is gone
    // before the fixture's own is released.
    reg::ScopedStore refusing(std::make_shared<RefusingStore>());
    Run(EsqlConfigurationProgram(), [&](HWND dialog) {
        Command(dialog, IDOK);
        HWND box = WaitForWindow(DialogOwnedBy(dialog));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(TextOf(box), "KESTRUM Tallowmere");
        Command(box, IDOK);
        WaitClosed(box);
        // The failure must not cost the user the entries, so the dialog outlives its message box.
        EXPECT_TRUE(IsWindow(dialog));
        // Needed to end the run: OK would fail again, and Run waits for the dialog to close.
        Command(dialog, IDCANCEL);
    });
}

// A value typed with the keyboard into an edit field and confirmed with
// Enter while the field still has the focus: the dialog ends as by OK, and
// the value is in the registry.
struct EnterCase {
    // Becomes the name of the test, with underscores for spaces, so it has to be unique and
    // otherwise made of letters and digits.
    const char* what;
    bool handler;                    // hndlcfg32, else esqlcfg32
    std::function<HWND(HWND)> page;  // the page of the field, shown
    const char* row;                 // the list row to select first, or null
    // Also decides which list `row` is looked up in; see the test body.
    int field;
    const char* typed;
    // A view, not a copy: it has to point to text that outlives the table, as the constants for
    // the keys do.
    std::string_view key;
    const char* name;
    std::uint32_t stored;
};

// Choosing the tab makes the page visible as well, which the test needs in order to click into it.
HWND HandlerOptionsPage(HWND dialog) {
    return ChooseTab(GetDlgItem(dialog, 2000), 1);
}
// Works while the language page is the one shown, as it is when the window opens.
HWND HandlerLanguageTab(HWND dialog) {
    return GetDlgItem(VisiblePage(VisiblePage(GetDlgItem(dialog, 2000))), 2004);
}

// The fields differ in where they stand: beside an options list, on a page without a list, and
// beside the list of type mappings. The last case repeats the first kind in the other program.
const EnterCase kEnterCases[] = {
    {"lock timeout", true, HandlerOptionsPage, "Lock Timeout", 5001, "7", settings::kHandlerKey,
     "TLM_LOCK_TIMEOUT", 7},
    {"split year", true, [](HWND dialog) { return ChooseTab(HandlerLanguageTab(dialog), 1); },
     nullptr, 5005, "61", settings::kHandlerKey, "TLM_SPLIT_YEAR", 61},
    {"long text length", true, [](HWND dialog) { return VisiblePage(HandlerLanguageTab(dialog)); },
     "SQL_LONGVARCHAR", 5000, "4000", settings::kMicroFocusKey, "SQL_LONGVARCHAR_LENGTH", 4000},
    {"query timeout", false, [](HWND dialog) { return VisiblePage(GetDlgItem(dialog, 2000)); },
     "Query Timeout", 5001, "33", settings::kEsqlKey, "SQL_ATTR_QUERY_TIMEOUT", 33},
};

// The fixture already derives from Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class ConfigWindowInput : public ConfigWindowTest,
                          public ::testing::WithParamInterface<EnterCase> {};

// Uses real mouse and keyboard input instead of messages to the controls, because the point is the
// order of events: Enter arrives while the edit field has not yet lost the focus.
TEST_P(ConfigWindowInput, EnterInAFieldKeepsWhatWasTyped) {
    const EnterCase& c = GetParam();
    Run(c.handler ? HandlerConfigurationProgram() : EsqlConfigurationProgram(), [&](HWND dialog) {
        HWND page = c.page(dialog);
        ASSERT_NE(page, nullptr);
        if (c.row) {
            // Field 5000, the length, belongs to the mappings list 4000; the other fields with a
            // row belong to an options list 4002.
            HWND list = GetDlgItem(page, c.field == 5000 ? 4000 : 4002);
            SelectListViewRow(list, RowLabelled(list, c.row));
        }
        HWND field = GetDlgItem(page, c.field);
        ASSERT_TRUE(IsWindowEnabled(field));
        Settle(dialog);
        ClickOn(field);
        // Keys go to whatever has the focus, so nothing is typed before the click has taken
        // effect.
        ASSERT_TRUE(WaitUntil([&] { return FocusOf(dialog) == field; }))
            << "the field has no focus";
        PressKey(VK_END);
        // Empties the field with one Backspace for each character, starting at its end. The length
        // is taken once before the loop, so the shrinking text does not cut it short: "0" takes
        // one key.
        for (std::size_t at = TextOf(field).size(); at > 0; --at) {
            PressKey(VK_BACK);
        }
        TypeKeys(c.typed);
        // Typed keys arrive with a delay; pressing Enter too early would confirm half a value.
        ASSERT_TRUE(WaitUntil([&] { return TextOf(field) == c.typed; })) << TextOf(field);
        // If the focus had moved, the field could have saved its value on leaving, and Enter would
        // prove nothing.
        EXPECT_EQ(FocusOf(dialog), field);
        PressKey(VK_RETURN);
    });
    const std::optional<reg::Value> stored = Stored(c.key, c.name);
    // Asserted, as the next line dereferences the optional.
    ASSERT_TRUE(stored) << c.name;
    EXPECT_EQ(stored->AsDword(), c.stored) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigWindowInput, ::testing::ValuesIn(kEnterCases),
                         [](const ::testing::TestParamInfo<EnterCase>& param_info) {
                             // googletest accepts letters, digits and underscores in such a name,
                             // so "lock timeout" becomes lock_timeout.
                             std::string name = param_info.param.what;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace
}  // namespace ks::config
