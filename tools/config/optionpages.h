// The option pages of the configuration programs: per row its label, the
// value it edits, the editor that edits it and, for a choice, the texts it
// offers; and what a row shows in the list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/config/popups.h"
#include "tools/settings/settingtable.h"

namespace ks::config {

enum class Editor { kChoice = 1, kNumber = 2, kFileName = 3, kTranslator = 4, kReadOnly = 5, kText = 6 };

struct Choice {
    std::string_view text;
    std::int32_t value;
};

struct OptionRow {
    std::string_view label;
    std::string_view name;
    Editor editor;
    std::vector<Choice> choices;
};

struct OptionPage {
    std::string_view title;
    int help_context;
    PopupSet popups;
    std::vector<OptionRow> rows;
    std::vector<std::string_view> names() const;
};

// The text of the choice equal to the value, "<undefined>" when none is; a
// number in unsigned decimal; a text as it is.
std::string ValueText(const OptionRow& row, const settings::SettingTable& table);

// An edit field's text read as an unsigned number; 0 when it is not one (or
// does not fit 32 bits).
std::uint32_t UnsignedNumber(std::string_view text);

// hndlcfg32's "ODBC Options" and "Other Options".
const std::vector<OptionPage>& HandlerOptionPages();
// esqlcfg32's "ODBC Options" and "Other Options".
const std::vector<OptionPage>& EsqlOptionPages();

}  // namespace ks::config
