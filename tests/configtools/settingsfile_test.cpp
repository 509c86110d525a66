// The settings export file: golden files of both configuration programs, the
// reader's cases as one table, round trips, and the faults of file names and
// unreadable files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "tests/support/scratch_files.h"
#include "tools/settings/settingsfile.h"
#include "tools/settings/typemapping.h"

namespace ks::settings {
namespace {

// Checks the export and import of settings against golden files, tables of expected values and
// each other. Tables come from Defaults, which builds them from a program's own key names;
// Exported turns a table into file text, and the import functions fill a table from text or a file
// and collect refused values in a Refusals list. The round trip joins both directions: change,
// export, write, import into a fresh table, compare. The fixed stamp keeps the exported header
// equal to the golden files, which a clock reading would break.
constexpr std::string_view kStamp = "10:11:12  12/14/26";

std::string Golden(std::string_view name) {
    return test::ReadFileBytes(std::string(KS_CONFIGTOOLS_GOLDEN) + "/" + std::string(name));
}

// ASSERT cannot be used in a function that returns a value, so a refused export is only recorded
// and the caller goes on with whatever text holds.
std::string Exported(const Program& program, const SettingTable& table, ItemSet items) {
    std::string text;
    const Outcome outcome = FormatSettingsFile(program, table, items, kStamp, text);
    EXPECT_TRUE(outcome.ok) << outcome.message;
    return text;
}

// Built from the keys the program names, so a key that belongs only to another program is absent,
// not present with a default, and Find gives null for it.
SettingTable Defaults(const Program& program) {
    const std::vector<std::string_view> names = program.Names();
    return SettingTable(names);
}

struct GoldenCase {
    const char* golden;
    const Program& (*program)();
    ItemSet items;
};

TEST(SettingsFileGolden, DefaultsOfEachWriterInItsOrder) {
    const GoldenCase cases[] = {
        {"hndlcfg32_all.ini", &HandlerConfiguration, ItemSet::All()},
        {"hndlcfg32_other.ini", &HandlerConfiguration, {Item::kOther}},
        {"esqlcfg32_all.ini", &EsqlConfiguration, ItemSet::All()},
    };
    for (const GoldenCase& c : cases) {
        const SettingTable table = Defaults(c.program());
        EXPECT_EQ(Exported(c.program(), table, c.items), Golden(c.golden)) << c.golden;
    }
}

// The 13 lines are 4 of header, 2 empty, the section name, 5 keys and 1 empty. That puts the
// section name at index 6, the keys at 7 to 11 and the closing empty line at 12.
TEST(SettingsFileGolden, OnlyOtherOptionsGivesHeaderSectionFiveKeysAndOneEmptyLine) {
    const SettingTable table = Defaults(HandlerConfiguration());
    const std::string text = Exported(HandlerConfiguration(), table, {Item::kOther});
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> split;
        std::string line;
        // Only a line ended by a newline is kept; text after the last newline would be dropped, so
        // the count also depends on the final line being ended.
        for (char c : text) {
            if (c == '\n') {
                split.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        return split;
    }();
    ASSERT_EQ(lines.size(), 4u + 2u + 1u + 5u + 1u);
    for (int at = 0; at < 4; ++at) {
        EXPECT_EQ(lines[at].rfind("; ", 0), 0u) << lines[at];
    }
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], "[Other Options]");
    EXPECT_EQ(lines[11], "TLM_ERROR_LOG_FILE=");
    EXPECT_EQ(lines[12], "");
}

// The real clock is read here, so only fixed positions can be checked: 8 characters of time, 2
// blanks and 8 of date make 18, with colons at 2 and 5 and slashes at 12 and 15.
TEST(SettingsFileGolden, StampIsTimeTwoBlanksAndDate) {
    const std::string stamp = GeneratedStamp();
    ASSERT_EQ(stamp.size(), 18u) << stamp;
    for (std::size_t at : {2u, 5u}) {
        EXPECT_EQ(stamp[at], ':') << stamp;
    }
    EXPECT_EQ(stamp.substr(8, 2), "  ") << stamp;
    for (std::size_t at : {12u, 15u}) {
        EXPECT_EQ(stamp[at], '/') << stamp;
    }
}

// One key of a file imported into a program's table at its defaults.
struct ReaderCase {
    // Also becomes the test's name, so it must stay unique once other characters are turned into
    // underscores.
    const char* what;
    const Program& (*program)();
    ItemSet items;
    // A borrowed pointer, which is why the long texts built at run time live at namespace scope,
    // for the whole test run.
    const char* file;
    const char* key;
    std::int32_t number;     // the number after the import
    const char* text;        // or the text (null for numbers)
    std::size_t refusals;
};

class SettingsFileReader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(SettingsFileReader, TakesOrKeepsTheValue) {
    const ReaderCase& c = GetParam();
    SettingTable table = Defaults(c.program());
    // The default is empty, so without this seed an empty text in the file could not be seen to
    // keep the old value. The split year serves the same way for a section that is absent or not
    // chosen.
    table.SetText("TLM_ERROR_LOG_FILE", "keep.log");
    table.SetNumber("TLM_SPLIT_YEAR", 30);
    Refusals refused;
    ImportSettingsText(c.program(), table, c.items, c.file, refused);
    if (c.text) {
        EXPECT_EQ(table.Text(c.key), c.text);
    } else {
        EXPECT_EQ(table.Number(c.key), c.number);
    }
    // The count can be wrong with an empty list too, so front is called only when there is
    // something to show.
    EXPECT_EQ(refused.size(), c.refusals) << (refused.empty() ? "" : refused.front());
}

// One character past the limit must be refused and leave the empty default; a text exactly at the
// limit must be taken whole. The file texts below are put together from these two, so the order of
// definition matters.
const std::string kLongText(kMaxTextLength + 1, 'x');
const std::string kLongestText(kMaxTextLength, 'y');
const std::string kLongFile = "[Other Options]\nTLM_DATA_DEFINITIONS=" + kLongText + "\n";
const std::string kLongestFile = "[Other Options]\nTLM_DATA_DEFINITIONS=" + kLongestText + "\n";

// The file esqlcfg32 writes, with values other than the defaults.
constexpr const char* kEsqlFile =
    "[ODBC Options]\nSQL_ATTR_QUERY_TIMEOUT=33\nSQL_ATTR_CURSOR_SCROLLABLE=0\nTLM_FETCH_SCROLL=1\n"
    "SQL_ATTR_ODBC_CURSORS=0\nTLM_DRIVER_COMPLETION=0\n[Other Options]\nTLM_VERBOSE=2\n";
constexpr const char* kHandlerFile =
    "[ODBC Options]\nTLM_LOCK_TIMEOUT=9\nSQL_ATTR_METADATA_ID=1\nSQL_ATTR_PACKET_SIZE=4096\n";

// After blanks and a sign, parsing stops at the first character that is no digit: 12abc gives 12
// and off gives 0, both without a refusal. Numbers may use the signed or the unsigned 32-bit
// range: 4294967295 is taken and kept as -1, while 4294967296 is refused and the default 0 stays;
// at the low end -2147483648 passes and -2147483649 does not. Type codes and lengths have rules of
// their own: SQL_CHAR takes 200 but stays at 1 for 50, and a length of 0 leaves 1024. Quotes keep
// a leading blank and a semicolon.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFileReader,
    ::testing::Values(
        ReaderCase{"empty text keeps", &HandlerConfiguration, ItemSet::All(),
                   "[Other Options]\nTLM_ERROR_LOG_FILE=\n", "TLM_ERROR_LOG_FILE", 0, "keep.log",
                   0},
        ReaderCase{"digits then letters", &HandlerConfiguration, ItemSet::All(),
                   "[ODBC Options]\nSQL_ATTR_QUERY_TIMEOUT=12abc\n", "SQL_ATTR_QUERY_TIMEOUT", 12,
                   nullptr, 0},
        ReaderCase{"letters only", &HandlerConfiguration, ItemSet::All(),
                   "[ODBC Options]\nSQL_ATTR_AUTOCOMMIT=off\n", "SQL_ATTR_AUTOCOMMIT", 0, nullptr,
                   0},
        ReaderCase{"blanks and sign", &HandlerConfiguration, ItemSet::All(),
                   "[ODBC Options]\nSQL_ATTR_KEYSET_SIZE=  -7\n", "SQL_ATTR_KEYSET_SIZE", -7,
                   nullptr, 0},
        ReaderCase{"no runtime section", &HandlerConfiguration, ItemSet::All(),
                   "[Micro Focus Language Options]\nSQL_BIT=9\n", "TLM_SPLIT_YEAR", 30, nullptr, 0},
        ReaderCase{"runtime section", &HandlerConfiguration, ItemSet::All(),
                   "[Runtime Options]\nTLM_SPLIT_YEAR=50\n", "TLM_SPLIT_YEAR", 50, nullptr, 0},
        ReaderCase{"item not chosen",
                   &HandlerConfiguration,
                   {Item::kOdbc},
                   "[Runtime Options]\nTLM_SPLIT_YEAR=50\n",
                   "TLM_SPLIT_YEAR",
                   30,
                   nullptr,
                   0},
        ReaderCase{"type outside the table", &HandlerConfiguration, ItemSet::All(),
                   "[Micro Focus Language Options]\nSQL_CHAR=50\n", "SQL_CHAR", 1, nullptr, 1},
        ReaderCase{"type in the table", &HandlerConfiguration, ItemSet::All(),
                   "[Micro Focus Language Options]\nSQL_CHAR=200\n", "SQL_CHAR", 200, nullptr, 0},
        ReaderCase{"length 0", &HandlerConfiguration, ItemSet::All(),
                   "[Micro Focus Language Options]\nSQL_LONGVARCHAR_LENGTH=0\n",
                   "SQL_LONGVARCHAR_LENGTH", 1024, nullptr, 1},
        ReaderCase{"highest unsigned", &HandlerConfiguration, ItemSet::All(),
                   "[ODBC Options]\nSQL_ATTR_PACKET_SIZE=4294967295\n", "SQL_ATTR_PACKET_SIZE", -1,
                   nullptr, 0},
        ReaderCase{"past 32 bits", &HandlerConfiguration, ItemSet::All(),
                   "[ODBC Options]\nSQL_ATTR_PACKET_SIZE=4294967296\n", "SQL_ATTR_PACKET_SIZE", 0,
                   nullptr, 1},
        ReaderCase{"lowest signed", &HandlerConfiguration, ItemSet::All(),
                   "[ODBC Options]\nSQL_ATTR_PACKET_SIZE=-2147483648\n", "SQL_ATTR_PACKET_SIZE",
                   INT32_MIN, nullptr, 0},
        ReaderCase{"below signed", &HandlerConfiguration, ItemSet::All(),
                   "[ODBC Options]\nSQL_ATTR_PACKET_SIZE=-2147483649\n", "SQL_ATTR_PACKET_SIZE", 0,
                   nullptr, 1},
        ReaderCase{"longest text", &HandlerConfiguration, ItemSet::All(), kLongestFile.c_str(),
                   "TLM_DATA_DEFINITIONS", 0, kLongestText.c_str(), 0},
        ReaderCase{"text too long", &HandlerConfiguration, ItemSet::All(), kLongFile.c_str(),
                   "TLM_DATA_DEFINITIONS", 0, "", 1},
        ReaderCase{"quoted text", &HandlerConfiguration, ItemSet::All(),
                   "[Other Options]\nTLM_DATA_DEFINITIONS=\" a;b\"\n", "TLM_DATA_DEFINITIONS", 0,
                   " a;b", 0},
        ReaderCase{"esql file: shared key", &HandlerConfiguration, ItemSet::All(), kEsqlFile,
                   "SQL_ATTR_QUERY_TIMEOUT", 33, nullptr, 0},
        ReaderCase{"esql file: verbose", &HandlerConfiguration, ItemSet::All(), kEsqlFile,
                   "TLM_VERBOSE", 2, nullptr, 0},
        ReaderCase{"handler file: shared key", &EsqlConfiguration, ItemSet::All(), kHandlerFile,
                   "SQL_ATTR_PACKET_SIZE", 4096, nullptr, 0},
        ReaderCase{"setup: lock time-out not taken", &SetupHandlerSettings, ItemSet::All(),
                   "[ODBC Options]\nTLM_LOCK_TIMEOUT=9\nSQL_ATTR_TRACE=1\n", "SQL_ATTR_TRACE", 1,
                   nullptr, 0},
        ReaderCase{"setup: date layout not taken", &SetupHandlerSettings, ItemSet::All(),
                   "[Micro Focus Language Options]\nSQL_DATE_FORMAT=3\nSQL_DATE=9\n", "SQL_DATE", 9,
                   nullptr, 0}),
    [](const ::testing::TestParamInfo<ReaderCase>& param_info) {
        std::string name;
        for (const char* p = param_info.param.what; *p; ++p) {
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        }
        return name;
    });

// What a program's table holds of the other program's keys.
TEST(SettingsFileReader, KeysTheOtherProgramKeepsAreNotTaken) {
    SettingTable handler = Defaults(HandlerConfiguration());
    // One list collects the refusals of both imports and must be empty at the end: keys the
    // program does not keep are passed over, not counted as refused.
    Refusals refused;
    ImportSettingsText(HandlerConfiguration(), handler, ItemSet::All(), kEsqlFile, refused);
    for (const char* key : {"SQL_ATTR_CURSOR_SCROLLABLE", "TLM_DRIVER_COMPLETION", "TLM_FETCH_SCROLL",
                            "SQL_ATTR_ODBC_CURSORS"}) {
        EXPECT_EQ(handler.Find(key), nullptr) << key;
    }
    SettingTable esql = Defaults(EsqlConfiguration());
    ImportSettingsText(EsqlConfiguration(), esql, ItemSet::All(), kHandlerFile, refused);
    EXPECT_EQ(esql.Find("TLM_LOCK_TIMEOUT"), nullptr);
    EXPECT_EQ(esql.Find("SQL_ATTR_METADATA_ID"), nullptr);
    // Nothing is imported here; the setup program's own names already leave these two out, so no
    // file can bring them in.
    SettingTable setup = Defaults(SetupHandlerSettings());
    EXPECT_EQ(setup.Find("TLM_LOCK_TIMEOUT"), nullptr);
    EXPECT_EQ(setup.Find("SQL_DATE_FORMAT"), nullptr);
    EXPECT_TRUE(refused.empty());
}

// Every value other than its default, texts that need quotes among them.
void ChangeEverything(SettingTable& table) {
    // Plain numbers count up from 2, so a value read back under a neighbouring key shows. Starting
    // above 0 also avoids the length that the reader refuses.
    std::int32_t next = 2;
    // None is empty, since an empty text in the file leaves the importing table's value as it was.
    const std::vector<std::string> texts = {"C:\\logs\\trace.log", " leading blanks", "semi;colon",
                                            "\"quoted\" text", "'single", "=equals=", "x"};
    std::size_t text_at = 0;
    for (const Setting& setting : table.settings()) {
        const std::string_view name = setting.definition.name;
        if (setting.definition.kind == Kind::kText) {
            table.SetText(name, texts[text_at++ % texts.size()]);
        } else if (setting.definition.rule == ReadRule::kCobolType) {
            // COBOL type keys take only certain codes, so a running number could be refused. A
            // default of 23 becomes 24, and any other becomes 23.
            table.SetNumber(name, setting.number == 23 ? 24 : 23);
        } else {
            // A default equal to the running number would go unchanged, so its negative is stored:
            // with next at 2, a default of 2 becomes -2.
            table.SetNumber(name, setting.number == next ? -next : next);
            ++next;
        }
    }
}

// Compares just the given keys, because a key the export leaves out comes back with its default
// and would differ from the changed table.
void ExpectSameValues(const SettingTable& got, const SettingTable& wanted,
                      const std::vector<std::string_view>& names) {
    for (std::string_view name : names) {
        const Setting* a = got.Find(name);
        const Setting* b = wanted.Find(name);
        // Both pointers are read below, so a missing key ends the comparison. ASSERT leaves only
        // this function; the calling test goes on.
        ASSERT_TRUE(a && b) << name;
        EXPECT_EQ(a->number, b->number) << name;
        EXPECT_EQ(a->text, b->text) << name;
    }
}

TEST(SettingsFileRoundTrip, ExportChangeImportCompare) {
    const os::ScopedTempDirectory dir("kscfg");
    for (const Program* program : {&HandlerConfiguration(), &EsqlConfiguration()}) {
        SettingTable changed = Defaults(*program);
        ChangeEverything(changed);
        const std::string path = dir.File("settings.ini");
        ASSERT_TRUE(WriteSettingsFile(path, Exported(*program, changed, ItemSet::All())).ok);
        SettingTable imported = Defaults(*program);
        Refusals refused;
        const Outcome outcome = ImportSettingsFile(*program, imported, ItemSet::All(), path, refused);
        ASSERT_TRUE(outcome.ok) << outcome.message;
        // The message is evaluated only when the check fails, that is, when the list has a front
        // to show.
        EXPECT_TRUE(refused.empty()) << refused.front();
        std::vector<std::string_view> exported;
        for (const Section& section : program->written) {
            exported.insert(exported.end(), section.keys.begin(), section.keys.end());
        }
        ExpectSameValues(imported, changed, exported);
    }
}

// Texts a reader would take back otherwise are refused, not written cut.
TEST(SettingsFileRoundTrip, TextsNoReaderTakesBackAreNotWritten) {
    // The line break in the first would end the value at /data and make [ODBC Options] a section
    // of its own. The others end in a carriage return, a blank or a tab.
    for (const char* unwritable : {"/data\n[ODBC Options]", "/data\r", "ends in a blank ", "tab\t"}) {
        SettingTable table = Defaults(HandlerConfiguration());
        table.SetText("TLM_DATA_DEFINITIONS", unwritable);
        // A marker in the output shows that a failed export leaves the caller's string alone.
        std::string text = "untouched";
        const Outcome outcome =
            FormatSettingsFile(HandlerConfiguration(), table, ItemSet::All(), kStamp, text);
        EXPECT_FALSE(outcome.ok) << unwritable;
        EXPECT_NE(outcome.message.find("TLM_DATA_DEFINITIONS"), std::string::npos) << outcome.message;
        EXPECT_EQ(text, "untouched");
    }
}

// Moves into a directory for its lifetime.
class CurrentDirectory {
  public:
    // The old directory is saved in the initializer, before the body changes it. The current
    // directory belongs to the whole process, not to one thread.
    explicit CurrentDirectory(const std::string& path) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~CurrentDirectory() { std::filesystem::current_path(previous_); }

  private:
    std::filesystem::path previous_;
};

TEST(SettingsFileNames, NameWithoutDirectoryIsFoundWhereItWasWritten) {
    const os::ScopedTempDirectory dir("kscfg");
    // Declared after dir, so it is destroyed first and the process has left the directory by then;
    // Windows does not remove a directory that is still current.
    const CurrentDirectory here(dir.path());
    SettingTable table = Defaults(HandlerConfiguration());
    table.SetNumber("SQL_ATTR_QUERY_TIMEOUT", 77);
    const std::string name = SettingsFilePath("plain.ini");
    ASSERT_TRUE(WriteSettingsFile(name, Exported(HandlerConfiguration(), table, ItemSet::All())).ok);
    EXPECT_TRUE(std::filesystem::exists(dir.File("plain.ini")));
    SettingTable imported = Defaults(HandlerConfiguration());
    Refusals refused;
    ASSERT_TRUE(ImportSettingsFile(HandlerConfiguration(), imported, ItemSet::All(),
                                   SettingsFilePath("plain.ini"), refused)
                    .ok);
    EXPECT_EQ(imported.Number("SQL_ATTR_QUERY_TIMEOUT"), 77);
    EXPECT_EQ(SettingsFilePath("sub/x.ini"), "sub/x.ini");
}

TEST(SettingsFileNames, UnreadableFilesAndUnwritablePlacesAreReported) {
    const os::ScopedTempDirectory dir("kscfg");
    SettingTable table = Defaults(HandlerConfiguration());
    table.SetNumber("SQL_ATTR_QUERY_TIMEOUT", 5);
    Refusals refused;
    for (const std::string& path : {dir.File("missing.ini"), dir.path()}) {
        const Outcome outcome = ImportSettingsFile(HandlerConfiguration(), table, ItemSet::All(), path, refused);
        EXPECT_FALSE(outcome.ok) << path;
        EXPECT_NE(outcome.message.find(path), std::string::npos) << outcome.message;
    }
    // The 5 set beforehand is still there, so a failed import neither clears the table nor
    // restores defaults.
    EXPECT_EQ(table.Number("SQL_ATTR_QUERY_TIMEOUT"), 5);
    const Outcome written = WriteSettingsFile(dir.File("no/such/dir.ini"), "x");
    EXPECT_FALSE(written.ok);
    EXPECT_NE(written.message.find("dir.ini"), std::string::npos) << written.message;
}

TEST(SettingsFileNames, WrittenInTextModeReadsBackLineByLine) {
    const os::ScopedTempDirectory dir("kscfg");
    const SettingTable table = Defaults(EsqlConfiguration());
    const std::string text = Exported(EsqlConfiguration(), table, ItemSet::All());
    ASSERT_TRUE(WriteSettingsFile(dir.File("e.ini"), text).ok);
    std::string joined;
    // Lines are joined with a plain newline, so the comparison holds whichever line ends the
    // platform wrote. It also needs the exported text to end in a newline.
    for (const std::string& line : test::ReadFileLines(dir.File("e.ini"))) {
        joined += line + "\n";
    }
    EXPECT_EQ(joined, text);
}

}  // namespace
}  // namespace ks::settings
