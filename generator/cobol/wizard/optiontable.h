// The options of the Target page: for each kind of output the list of
// options shown, each with its label (a string number), the kind of editor
// that changes it, the setting it changes and, for a choice, its choices.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "generator/cobol/wizard/wizardsettings.h"

namespace ks::quickwiz {

// The kinds of output, as the kind combo box's item data.
enum class OutputKind : int { kFileIo = 1, kEmbeddedSql = 2, kSqlScript = 3 };

enum class ValueKind : int { kChoice = 1, kNumber = 2, kFileName = 3, kText = 4 };

struct Choice {
    int label;  // string number
    std::uint32_t value;
};

struct OptionRow {
    int label;  // string number
    ValueKind kind;
    std::uint32_t WizardSettings::*number;  // choices and numbers
    std::string WizardSettings::*text;      // file names and texts
    std::size_t size;                       // of a text, its NUL included
    std::span<const Choice> choices;
};

std::span<const OptionRow> OptionsOf(OutputKind kind);

// The texts of the string table by number, as the caller's resources give
// them.
using StringOf = std::string (*)(int number);

// What the option list shows as an option's value: the choice whose value
// equals the setting (else the text of "<undefined>"), a number in
// decimal, a file name or text as it is.
std::string ValueText(const OptionRow& option, const WizardSettings& settings, StringOf text_of);

// Stores an editor's text into the option's setting: a number only when
// `text` is a valid unsigned 32-bit number, a text only when it fits its
// size. False when the setting kept its value.
bool StoreValue(const OptionRow& option, std::string_view text, WizardSettings& settings);

}  // namespace ks::quickwiz
