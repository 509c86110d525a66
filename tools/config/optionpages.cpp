// The option pages of hndlcfg32 and esqlcfg32 from the settings' rows, and the text of a row's value.
#include "tools/config/optionpages.h"

#include <algorithm>
#include <iterator>

#include "runtime/settingrows/settingrows.h"
#include "tools/settings/programs.h"

namespace ks::config {

namespace {

namespace rows = settingrows;

// Turns the rows that describe the settings into the option pages the dialogs show, and turns
// values into text and back. EditorOf picks the editor, RowOf carries over label, name and
// choices, PageRows gathers a section's rows and Page adds title and help. The pages are built on
// the first call to HandlerOptionPages or EsqlOptionPages and then shared unchanged. ValueText
// depends on the editor chosen here, since it decides how the table is read.
Editor EditorOf(const rows::SettingRow& row) {
    // Keyword rows are settled first, so the text role matters only for text rows that are not
    // keywords.
    if (row.kind == rows::Kind::kKeyword) {
        return Editor::kChoice;
    }
    if (!row.IsText()) {
        return Editor::kNumber;
    }
    switch (row.text_role) {
        case rows::TextRole::kFileName:
            return Editor::kFileName;
        case rows::TextRole::kTranslateLibrary:
            return Editor::kTranslator;
        case rows::TextRole::kTranslatorName:
            return Editor::kReadOnly;
        case rows::TextRole::kPlain:
            break;
    }
    return Editor::kText;
}

OptionRow RowOf(const rows::SettingRow& row) {
    std::vector<Choice> choices;
    for (const rows::Keyword& keyword : row.keywords) {
        choices.push_back({keyword.shown, keyword.value});
    }
    // Label, name and choice texts are views, not copies, so the strings behind the setting rows
    // must live as long as the static pages.
    return {row.label, row.name, EditorOf(row), std::move(choices)};
}

// The rows of a page: the settings the program keeps in the section, in
// their order but for the translator's name, shown above the library it
// names.
std::vector<OptionRow> PageRows(rows::Programs program, rows::Section section) {
    std::vector<OptionRow> page;
    for (const rows::SettingRow* row : settings::KeptRows(program, section)) {
        page.push_back(RowOf(*row));
    }
    auto at = [&page](Editor editor) {
        return std::find_if(page.begin(), page.end(),
                            [editor](const OptionRow& row) { return row.editor == editor; });
    };
    const auto name = at(Editor::kReadOnly);
    const auto library = at(Editor::kTranslator);
    // The name moves only when it stands below its library: with library at 2 and name at 4, the
    // rows 2, 3, 4 become 4, 2, 3. Without a translator row library is end(), which is never below
    // name, so nothing moves.
    if (name != page.end() && library < name) {
        std::rotate(library, name, std::next(name));
    }
    return page;
}

// The page of a section, titled as the section of the settings files.
OptionPage Page(int help_context, PopupSet popups, rows::Programs program, rows::Section section) {
    return {rows::SectionName(section), help_context, popups, PageRows(program, section)};
}

}  // namespace

std::vector<std::string_view> OptionPage::names() const {
    std::vector<std::string_view> all;
    for (const OptionRow& row : rows) {
        all.push_back(row.name);
    }
    return all;
}

std::string ValueText(const OptionRow& row, const settings::SettingTable& table) {
    switch (row.editor) {
        case Editor::kChoice: {
            const std::int32_t value = table.Number(row.name);
            auto found = std::find_if(row.choices.begin(), row.choices.end(),
                                      [value](const Choice& choice) { return choice.value == value; });
            return found == row.choices.end() ? "<undefined>" : std::string(found->text);
        }
        case Editor::kNumber:
            // The cast shows a stored -1 as 4294967295, a form UnsignedNumber can read.
            return std::to_string(static_cast<std::uint32_t>(table.Number(row.name)));
        default:
            return table.Text(row.name);
    }
}

std::uint32_t UnsignedNumber(std::string_view text) {
    std::uint64_t number = 0;
    // Ten digits are enough for 4294967295, and the limit keeps the 64-bit sum from overflowing.
    // Leading zeros count too, so eleven characters give 0 whatever their value.
    if (text.empty() || text.size() > 10) {
        return 0;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return 0;
        }
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // 4294967296 has ten digits and gets this far, but comes back as 0.
    return number > 0xFFFFFFFFull ? 0 : static_cast<std::uint32_t>(number);
}

const std::vector<OptionPage>& HandlerOptionPages() {
    static const std::vector<OptionPage> pages = {
        Page(12000, PopupSet::kOdbc, rows::Programs::kHandler, rows::Section::kOdbc),
        Page(13000, PopupSet::kHandlerOther, rows::Programs::kHandler, rows::Section::kOther),
    };
    return pages;
}

const std::vector<OptionPage>& EsqlOptionPages() {
    static const std::vector<OptionPage> pages = {
        Page(15000, PopupSet::kOdbc, rows::Programs::kEsql, rows::Section::kOdbc),
        Page(15001, PopupSet::kEsqlOther, rows::Programs::kEsql, rows::Section::kOther),
    };
    return pages;
}

}  // namespace ks::config
