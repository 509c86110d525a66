// The Target page's options of each kind of output, their value texts and how a text is stored.
#include "generator/cobol/wizard/optiontable.h"

#include <array>
#include <charconv>

#include "generator/cobol/wizard/resource.h"

namespace ks::quickwiz {

namespace {

using W = WizardSettings;

// Describes the options of each output kind as tables of rows and moves values between texts and
// settings. Each row points to the WizardSettings member it edits, so ValueText and StoreValue
// work on any row without knowing the option. OptionsOf picks the table for a kind and returns a
// view of it, not a copy.
constexpr std::array<Choice, 1> kCompilers = {{{IDS_MICRO_FOCUS_COBOL, 1}}};
constexpr std::array<Choice, 2> kSequences = {{{IDS_AS_DEFINED, 0}, {IDS_SORTED_BY_INDEX, 1}}};
// Both lists store the same values, 1 for yes and 0 for no; only the order of the choices differs.
constexpr std::array<Choice, 2> kYesNo = {{{IDS_YES, 1}, {IDS_NO, 0}}};
constexpr std::array<Choice, 2> kNoYes = {{{IDS_NO, 0}, {IDS_YES, 1}}};

// Exactly one of `number` and `text` is set in a row, and StoreValue tells numbers from texts by
// that. The choices are only viewed, so their array must outlive the row.
constexpr OptionRow Pick(int label, std::uint32_t W::*number, std::span<const Choice> choices) {
    return {label, ValueKind::kChoice, number, nullptr, 0, choices};
}
constexpr OptionRow Count(int label, std::uint32_t W::*number) {
    return {label, ValueKind::kNumber, number, nullptr, 0, {}};
}
constexpr OptionRow File(int label, std::string W::*text, std::size_t size) {
    return {label, ValueKind::kFileName, nullptr, text, size, {}};
}
constexpr OptionRow Text(int label, std::string W::*text, std::size_t size) {
    return {label, ValueKind::kText, nullptr, text, size, {}};
}

// Rows shared by several tables stand before them, because objects in one file are initialized in
// order of definition and the tables copy these.
const OptionRow kCompilerOption = Pick(IDS_OPT_TARGET_COMPILER, &W::TargetCompiler, kCompilers);
const OptionRow kBinaryLength = Count(IDS_OPT_LONGVARBINARY, &W::LongVarBinaryLength);
const OptionRow kCharLength = Count(IDS_OPT_LONGVARCHAR, &W::LongVarCharLength);
const OptionRow kDriverInfo = Pick(IDS_OPT_DRIVER_INFO, &W::IncludeDriverInfo, kYesNo);
const OptionRow kCobolEditor = File(IDS_OPT_COBOL_EDITOR, &W::CobolEditor, 1000);

const std::array<OptionRow, 6> kFileIoOptions = {{
    kCompilerOption,
    Pick(IDS_OPT_KEY_SEQUENCE, &W::CobolKeySequence, kSequences),
    kBinaryLength,
    kCharLength,
    kDriverInfo,
    kCobolEditor,
}};

const std::array<OptionRow, 7> kEmbeddedSqlOptions = {{
    kCompilerOption,
    Pick(IDS_OPT_SQL_STATEMENTS, &W::IncludeSqlStatements, kNoYes),
    Pick(IDS_OPT_SCHEMA_NAME_GENERATE, &W::GenerateSchemaName, kYesNo),
    kBinaryLength,
    kCharLength,
    kDriverInfo,
    kCobolEditor,
}};

// The first three rows are the statement kinds a script needs at least one of; constraints alone
// write nothing.
const std::array<OptionRow, 9> kScriptOptions = {{
    Pick(IDS_OPT_DECLARE, &W::GenerateDeclare, kYesNo),
    Pick(IDS_OPT_CREATE, &W::GenerateCreate, kYesNo),
    Pick(IDS_OPT_CREATE_INDEX, &W::GenerateCreateIndex, kYesNo),
    Pick(IDS_OPT_CONSTRAINTS, &W::GenerateConstraints, kYesNo),
    Text(IDS_OPT_SCHEMA_NAME, &W::SchemaName, 500),
    Pick(IDS_OPT_INDEX_SEQUENCE, &W::SqlIndexSequence, kSequences),
    Pick(IDS_OPT_QUALIFY_INDEX, &W::UseIndexSequence, kNoYes),
    Pick(IDS_OPT_PREFIX_INDEX, &W::PrefixIndexNames, kNoYes),
    File(IDS_OPT_SQL_EDITOR, &W::SqlEditor, 1000),
}};

}  // namespace

std::span<const OptionRow> OptionsOf(OutputKind kind) {
    switch (kind) {
        case OutputKind::kFileIo:
            return kFileIoOptions;
        case OutputKind::kEmbeddedSql:
            return kEmbeddedSqlOptions;
        case OutputKind::kSqlScript:
            return kScriptOptions;
    }
    return {};
}

std::string ValueText(const OptionRow& option, const WizardSettings& settings, StringOf text_of) {
    switch (option.kind) {
        case ValueKind::kChoice:
            for (const Choice& choice : option.choices) {
                if (choice.value == settings.*option.number) {
                    return text_of(choice.label);
                }
            }
            // A stored number that matches no choice, such as 7 for a yes or no option, is shown
            // as undefined.
            return text_of(IDS_UNDEFINED);
        case ValueKind::kNumber:
            return std::to_string(settings.*option.number);
        case ValueKind::kFileName:
        case ValueKind::kText:
            return settings.*option.text;
    }
    return {};
}

// Returns false and leaves the setting unchanged when the text does not fit. A choice is stored by
// its number, not its label: "1", not "Yes".
bool StoreValue(const OptionRow& option, std::string_view text, WizardSettings& settings) {
    if (option.number != nullptr) {
        std::uint32_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole text must be digits within 32 bits: "12x", " 5", "-1" and "4294967296" are all
        // refused.
        if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
            return false;
        }
        settings.*option.number = value;
        return true;
    }
    // The size is an exclusive limit: 500 accepts 499 characters and refuses 500.
    if (text.size() >= option.size) {
        return false;
    }
    settings.*option.text = std::string(text);
    return true;
}

}  // namespace ks::quickwiz
