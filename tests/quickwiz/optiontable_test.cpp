// The Target page's option table: the options of each kind in their order,
// the value texts, and what an editor's text may store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/cobol/wizard/generation.h"
#include "generator/cobol/wizard/optiontable.h"
#include "generator/cobol/wizard/resource.h"

namespace ks::quickwiz {
namespace {

// Passed to ValueText as its lookup from a string number to a text. It answers the number itself,
// so the tests can tell which string was chosen without loading it.
std::string NumberText(int number) {
    return "#" + std::to_string(number);
}

// Keeps the table's order, so comparing the result with a list catches a missing, added or moved
// option.
std::vector<int> Labels(OutputKind kind) {
    std::vector<int> labels;
    for (const OptionRow& option : OptionsOf(kind)) {
        labels.push_back(option.label);
    }
    return labels;
}

// The other tests pick options by position, for example [3] for LONGVARCHAR of the file-I/O kind
// and [8] for the SQL editor of scripts. Moving a row here means changing those indexes too.
TEST(OptionTable, EachKindListsItsOptionsInOrder) {
    EXPECT_EQ(
        Labels(OutputKind::kFileIo),
        (std::vector<int>{IDS_OPT_TARGET_COMPILER, IDS_OPT_KEY_SEQUENCE, IDS_OPT_LONGVARBINARY,
                          IDS_OPT_LONGVARCHAR, IDS_OPT_DRIVER_INFO, IDS_OPT_COBOL_EDITOR}));
    EXPECT_EQ(Labels(OutputKind::kEmbeddedSql),
              (std::vector<int>{IDS_OPT_TARGET_COMPILER, IDS_OPT_SQL_STATEMENTS,
                                IDS_OPT_SCHEMA_NAME_GENERATE, IDS_OPT_LONGVARBINARY,
                                IDS_OPT_LONGVARCHAR, IDS_OPT_DRIVER_INFO, IDS_OPT_COBOL_EDITOR}));
    EXPECT_EQ(Labels(OutputKind::kSqlScript),
              (std::vector<int>{IDS_OPT_DECLARE, IDS_OPT_CREATE, IDS_OPT_CREATE_INDEX,
                                IDS_OPT_CONSTRAINTS, IDS_OPT_SCHEMA_NAME, IDS_OPT_INDEX_SEQUENCE,
                                IDS_OPT_QUALIFY_INDEX, IDS_OPT_PREFIX_INDEX, IDS_OPT_SQL_EDITOR}));
}

TEST(OptionTable, ValueTextsOfEveryKindOfValue) {
    WizardSettings settings;
    const auto file_io = OptionsOf(OutputKind::kFileIo);
    // The default compiler 0 matches no choice.
    EXPECT_EQ(ValueText(file_io[0], settings, NumberText), "#" + std::to_string(IDS_UNDEFINED));
    // The same row is read again after the setting changes, so the text follows the settings
    // passed in.
    settings.TargetCompiler = 1;
    EXPECT_EQ(ValueText(file_io[0], settings, NumberText),
              "#" + std::to_string(IDS_MICRO_FOCUS_COBOL));
    EXPECT_EQ(ValueText(file_io[1], settings, NumberText), "#" + std::to_string(IDS_AS_DEFINED));
    // The largest 32-bit unsigned value; formatted as a signed number it would show as -1.
    settings.LongVarBinaryLength = 4294967295u;
    EXPECT_EQ(ValueText(file_io[2], settings, NumberText), "4294967295");
    EXPECT_EQ(ValueText(file_io[4], settings, NumberText), "#" + std::to_string(IDS_YES));
    // An editor name is a text of its own and does not go through NumberText.
    EXPECT_EQ(ValueText(file_io[5], settings, NumberText), "Notepad.exe");
    settings.SchemaName = "SALES";
    EXPECT_EQ(ValueText(OptionsOf(OutputKind::kSqlScript)[4], settings, NumberText), "SALES");
}

TEST(OptionTable, NumbersStoreOnlyWhenValidUnsigned) {
    WizardSettings settings;
    const OptionRow& length = OptionsOf(OutputKind::kFileIo)[3];  // LONGVARCHAR
    struct Case {
        const char* text;
        bool stored;
        std::uint32_t value;
    };
    // 4294967296 is one past the 32-bit range and would wrap to 0. The C library's strtoul would
    // take "-1", " 5" and the 12 of "12a", so these cases hold the check to digits alone. Leading
    // zeros stay decimal: "00017" is 17, not octal 15.
    for (const Case& c : {Case{"0", true, 0}, Case{"4294967295", true, 4294967295u},
                          Case{"4294967296", false, 0}, Case{"-1", false, 0}, Case{"", false, 0},
                          Case{"12a", false, 0}, Case{" 5", false, 0}, Case{"00017", true, 17}}) {
        // Set anew for each case, so a refused text must leave 99 and not the value an earlier
        // case stored.
        settings.LongVarCharLength = 99;
        EXPECT_EQ(StoreValue(length, c.text, settings), c.stored) << c.text;
        EXPECT_EQ(settings.LongVarCharLength, c.stored ? c.value : 99u) << c.text;
    }
}

TEST(OptionTable, TextsStoreOnlyWhenTheyFit) {
    WizardSettings settings;
    const OptionRow& schema = OptionsOf(OutputKind::kSqlScript)[4];
    // 499 characters is the longest schema name accepted. The refused text uses another letter, so
    // even a partly copied or shortened value would show.
    EXPECT_TRUE(StoreValue(schema, std::string(499, 's'), settings));
    EXPECT_EQ(settings.SchemaName.size(), 499u);
    EXPECT_FALSE(StoreValue(schema, std::string(500, 't'), settings));
    EXPECT_EQ(settings.SchemaName, std::string(499, 's'));
    const OptionRow& editor = OptionsOf(OutputKind::kSqlScript)[8];
    EXPECT_TRUE(StoreValue(editor, "C:\\tools\\ed.exe", settings));
    EXPECT_EQ(settings.SqlEditor, "C:\\tools\\ed.exe");
    // Storing the script editor leaves the COBOL editor at its default.
    EXPECT_EQ(settings.CobolEditor, "Notepad.exe");
}

TEST(Generation, StepsPerObjectOfEachKind) {
    WizardSettings settings;
    EXPECT_EQ(StepsPerObject(OutputKind::kFileIo, settings), 8);
    EXPECT_EQ(StepsPerObject(OutputKind::kEmbeddedSql, settings), 2);
    settings.IncludeSqlStatements = 1;
    EXPECT_EQ(StepsPerObject(OutputKind::kEmbeddedSql, settings), 3);
    // IncludeSqlStatements is still 1 here but adds nothing to a script, which counts one step for
    // each of the statement kinds switched on below: declare and create index make 2.
    EXPECT_EQ(StepsPerObject(OutputKind::kSqlScript, settings), 0);
    settings.GenerateDeclare = 1;
    settings.GenerateCreateIndex = 1;
    settings.GenerateConstraints = 1;  // no step of its own
    EXPECT_EQ(StepsPerObject(OutputKind::kSqlScript, settings), 2);
}

TEST(Generation, ObjectLabels) {
    EXPECT_EQ(cobolgen::ObjectLabel({"sales", "cust", "TABLE", ""}), "\"sales\".\"cust\"");
    // An empty first field drops its quotes and the dot as well; the last field, "main", does not
    // appear in the label.
    EXPECT_EQ(cobolgen::ObjectLabel({"", "cust", "TABLE", "main"}), "\"cust\"");
}

TEST(Generation, EditorCommandLineQuotesTheFileAsOneArgument) {
    EXPECT_EQ(EditorCommandLine("Notepad.exe", "C:\\my files\\p.cbl"),
              "Notepad.exe \"C:\\my files\\p.cbl\"");
    // The limit is 1000 characters: 981 for the editor, 1 blank, 2 quotes and 16 for the file. A
    // 17th file character makes 1001, and the answer is empty.
    const std::string editor(981, 'e');
    EXPECT_EQ(EditorCommandLine(editor, std::string(16, 'f')).size(), 1000u);
    EXPECT_EQ(EditorCommandLine(editor, std::string(17, 'f')), "");  // never cut
    // A quote inside the file name would end the quoted argument early, so no command line is
    // made.
    EXPECT_EQ(EditorCommandLine("ed", "a\"b.cbl"), "");
}

TEST(Generation, OutputAndEditorSettingsOfEachKind) {
    WizardSettings settings;
    // OutputFileSetting answers a reference into the settings. Three different values show that no
    // two kinds share a field.
    OutputFileSetting(OutputKind::kFileIo, settings) = "1";
    OutputFileSetting(OutputKind::kEmbeddedSql, settings) = "2";
    OutputFileSetting(OutputKind::kSqlScript, settings) = "3";
    EXPECT_EQ(settings.CobolFunctionsOuputFileName, "1");
    EXPECT_EQ(settings.CobolEsqlOutputFileName, "2");
    EXPECT_EQ(settings.SqlOutputFileName, "3");
    settings.SqlEditor = "sqled";
    EXPECT_EQ(EditorSetting(OutputKind::kSqlScript, settings), "sqled");
    EXPECT_EQ(EditorSetting(OutputKind::kEmbeddedSql, settings), "Notepad.exe");
}

}  // namespace
}  // namespace ks::quickwiz
