// The rows of the run times' settings: each row whole and consistent, and
// README.md's table of the defaults that differ between the run times and
// the tools read against them.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/settingrows/settingrows.h"
#include "tools/settings/definitions.h"

namespace ks::settingrows {
namespace {

// The rows are checked from two sides: each one for itself, then all of them against the table in
// README.md. ReadmeDefaultsTable cuts the table into cells, Quoted and LeadingNumbers take names
// and numbers out of a cell, and Shown and SetupShown build the text a cell must hold for a row.
// RowNamed decides how a line is read: a single name it finds is a setting, and a null result
// sends the line to the type-mapping check. The last test then goes back from the rows to the
// lines, so that neither side can lack an entry the other needs.
const SettingRow* RowNamed(std::string_view name) {
    for (const SettingRow* row : kRows) {
        if (row->name == name) {
            return row;
        }
    }
    return nullptr;
}

TEST(SettingRows, EachRowIsWholeAndConsistent) {
    std::set<std::string_view> names;
    bool other_seen = false;
    for (const SettingRow* row : kRows) {
        SCOPED_TRACE(row->name);
        EXPECT_TRUE(names.insert(row->name).second) << "named twice";
        EXPECT_TRUE(row->name.starts_with("SQL_ATTR_") || row->name.starts_with("TLM_"));
        // The sections follow each other, as the settings files hold them.
        other_seen = other_seen || row->section == Section::kOther;
        // Once one row of the other section has been seen, every later row must belong to it too.
        // The flag is set before this check, and the first half lets that row itself pass.
        EXPECT_TRUE(row->section == Section::kOther || !other_seen)
            << "an ODBC row after the other rows";
        // A page shows every row the tools keep, and no other.
        EXPECT_EQ(row->label.empty(), !row->ToolsKeep());
        // Keywords are required for the keyword and conversion kinds and forbidden for the rest.
        EXPECT_EQ(row->keywords.empty(),
                  row->kind != Kind::kKeyword && row->kind != Kind::kConversion);
        if (!row->IsText()) {
            EXPECT_EQ(row->text_role, TextRole::kPlain) << "only a text names a file or library";
        }
        // Shown prints "empty" for a text whatever its number, so a number here would never come
        // to light.
        if (row->IsText()) {
            EXPECT_EQ(row->handler_default, 0);
            EXPECT_EQ(row->esql_default, 0);
            EXPECT_EQ(row->tool_default, 0);
        }
        if (!Holds(row->programs, Programs::kHandler)) {
            EXPECT_EQ(row->handler_default, 0) << "a default no program reads";
        }
        if (!Holds(row->programs, Programs::kEsql)) {
            EXPECT_EQ(row->esql_default, 0) << "a default no program reads";
        }
        // Made anew for each row: values, words and shown texts must differ within a row but may
        // recur in another.
        std::set<std::int32_t> values;
        std::set<std::string_view> words;
        std::set<std::string_view> shown;
        for (const Keyword& keyword : row->keywords) {
            EXPECT_TRUE(values.insert(keyword.value).second) << keyword.value;
            // Several keywords may have no word; the empty word is never put into the set.
            EXPECT_TRUE(keyword.word.empty() || words.insert(keyword.word).second) << keyword.word;
            for (char c : keyword.word) {
                // The cast is needed because islower is undefined for negative char values.
                EXPECT_FALSE(std::islower(static_cast<unsigned char>(c)))
                    << keyword.word << " is compared upper-cased";
            }
            if (row->ToolsKeep()) {
                EXPECT_TRUE(shown.insert(keyword.shown).second) << keyword.shown;
                EXPECT_FALSE(keyword.shown.empty());
            }
        }
        // Only the keyword kind is held to this; a conversion row's default may lie outside its
        // list.
        if (row->kind == Kind::kKeyword && row->ToolsKeep()) {
            EXPECT_TRUE(values.contains(row->tool_default))
                << "the page shows the tools' default as <undefined>";
        }
    }
    // A lower bound, so rows can be added freely. Together with the next check it keeps an empty
    // or one-section table from passing the loop unnoticed.
    EXPECT_GE(names.size(), 28u);
    EXPECT_TRUE(other_seen);
}

// README.md's table between its two markers: per line, its cells trimmed.
std::vector<std::vector<std::string>> ReadmeDefaultsTable() {
    // A file that cannot be opened yields no lines and ends in the failure at the bottom.
    std::ifstream file(KS_README);
    std::vector<std::vector<std::string>> table;
    bool inside = false;
    std::string line;
    while (std::getline(file, line)) {
        if (line.starts_with("<!-- defaults")) {
            inside = true;
        } else if (line.starts_with("<!-- /defaults")) {
            // Only the closing marker returns the rows. Without it, even rows already gathered are
            // given up and the failure is reported.
            return table;
        } else if (inside && line.starts_with("|")) {
            std::vector<std::string> cells;
            // The leading bar is cut off, or it would produce an empty first cell. The closing bar
            // ends the last cell and adds none: "| a | b |" gives "a" and "b". A blank after the
            // closing bar would count as one more cell.
            std::stringstream cut(line.substr(1));
            std::string cell;
            while (std::getline(cut, cell, '|')) {
                const auto first = cell.find_first_not_of(' ');
                // For a cell of blanks both searches find nothing, and only the first result is
                // tested.
                const auto last = cell.find_last_not_of(' ');
                cells.push_back(first == std::string::npos ? ""
                                                           : cell.substr(first, last - first + 1));
            }
            table.push_back(cells);
        }
    }
    // ADD_FAILURE is used because the fatal ASSERT macros need a function that returns void.
    ADD_FAILURE() << KS_README
                  << " holds no table between \"<!-- defaults\" and \"<!-- /defaults -->\"";
    return {};
}

// The texts between pairs of backquotes, in their order: "`A` / `B`" gives A and B. Anything
// outside the quotes is dropped, and a quote without a partner ends the search.
std::vector<std::string> Quoted(const std::string& cell) {
    std::vector<std::string> names;
    for (std::size_t at = cell.find('`'); at != std::string::npos; at = cell.find('`', at)) {
        const std::size_t end = cell.find('`', at + 1);
        if (end == std::string::npos) {
            break;
        }
        names.push_back(cell.substr(at + 1, end - at - 1));
        // Steps over the closing quote, which would otherwise be taken for the next opening one.
        at = end + 1;
    }
    return names;
}

// The comma-separated numbers a cell begins with ("1, 9, 1", "21 (COMP-5)").
std::vector<std::int32_t> LeadingNumbers(const std::string& cell) {
    std::vector<std::int32_t> numbers;
    std::size_t at = 0;
    // A cell that begins with anything but a digit, a minus sign included, gives an empty list.
    while (at < cell.size() && std::isdigit(static_cast<unsigned char>(cell[at]))) {
        std::size_t end = at;
        while (end < cell.size() && std::isdigit(static_cast<unsigned char>(cell[end]))) {
            ++end;
        }
        numbers.push_back(std::stoi(cell.substr(at, end - at)));
        // At the end of the cell nothing is left to compare, which counts as a difference and ends
        // the loop. In "21 (COMP-5)" the blank after 21 does the same.
        if (cell.compare(end, 2, ", ") != 0) {
            break;
        }
        at = end + 2;
    }
    return numbers;
}

std::string Shown(const SettingRow& row, std::int32_t number) {
    return row.IsText() ? "empty" : std::to_string(number);
}

// What the distribution tool leaves in the key for `row` of `program`.
std::string SetupShown(const SettingRow& row, Programs program) {
    // The row's setup mark matters only for the file handler, as embedded SQL is answered first. A
    // key-only number 30 would read "30, not imported".
    if (program == Programs::kEsql || row.setup == SetupUse::kImported) {
        return Shown(row, row.tool_default);
    }
    if (row.setup == SetupUse::kKeyOnly) {
        return Shown(row, row.tool_default) + ", not imported";
    }
    return "not written, not imported";
}

// The rows of the table that name a setting of the rows show its run time's,
// the tools' and the distribution tool's values; the others name values of
// the type mapping with the tools' initial values; and every setting whose
// run time's default differs from the tools' has its line.
TEST(SettingRows, ReadmeTableHoldsTheDefaultsThatDiffer) {
    const std::vector<std::vector<std::string>> table = ReadmeDefaultsTable();
    // A heading, the rule line beneath it and at least one line of content.
    ASSERT_GE(table.size(), 3u);
    EXPECT_EQ(table[0], (std::vector<std::string>{"Setting", "`sqlrecio32` / `esqlrun32` alone",
                                                  "`hndlcfg32` / `esqlcfg32`", "DSSETUP"}));
    std::set<std::pair<std::string_view, Programs>> documented;
    int mapping_values = 0;
    // Skips the heading and the rule line.
    for (std::size_t at = 2; at < table.size(); ++at) {
        const std::vector<std::string>& cells = table[at];
        SCOPED_TRACE(cells.empty() ? "" : cells[0]);
        ASSERT_EQ(cells.size(), 4u);
        const std::vector<std::string> names = Quoted(cells[0]);
        ASSERT_FALSE(names.empty());
        // A line with several names, or with one that is no setting, leaves the pointer null and
        // is read as type-mapping values below.
        if (const SettingRow* row = names.size() == 1 ? RowNamed(names[0]) : nullptr) {
            Programs program = row->programs;
            // A setting kept by both run times needs the suffix to say which one the line is
            // about; otherwise the row itself tells.
            if (cells[0].ends_with("(file handler)")) {
                program = Programs::kHandler;
            } else if (cells[0].ends_with("(embedded SQL)")) {
                program = Programs::kEsql;
            }
            ASSERT_NE(program, Programs::kBoth) << "name the run time of a setting both keep";
            ASSERT_TRUE(Holds(row->programs, program));
            EXPECT_EQ(cells[1], Shown(*row, row->RunTimeDefault(program)));
            EXPECT_EQ(cells[2], Shown(*row, row->tool_default));
            EXPECT_EQ(cells[3], SetupShown(*row, program));
            // Recorded with its run time, so a setting that differs in both needs two lines.
            documented.insert({row->name, program});
            continue;
        }
        std::vector<std::int32_t> initial;
        for (const std::string& name : names) {
            // A name with an asterisk is not looked up as a single value and adds nothing to the
            // expected numbers.
            if (name.find('*') != std::string::npos) {
                continue;
            }
            const std::optional<settings::Definition> definition = settings::DefinitionOf(name);
            ASSERT_TRUE(definition) << name << " is no value the tools keep";
            initial.push_back(definition->initial);
            ++mapping_values;
        }
        // Numbers are matched to names by position: three names with "1, 9, 1" must have the
        // initial values 1, 9 and 1. A cell that begins with words is not compared.
        const std::vector<std::int32_t> numbers = LeadingNumbers(cells[2]);
        if (!numbers.empty()) {
            EXPECT_EQ(numbers, initial);
        }
    }
    EXPECT_GT(mapping_values, 0);
    int differing = 0;
    for (const SettingRow* row : kRows) {
        for (Programs program : {Programs::kHandler, Programs::kEsql}) {
            // Only a default that the run time reads and the tools also keep can differ. Each run
            // time is looked at separately, so one setting may count twice.
            if (Holds(row->programs, program) && row->RunTimeReads() && row->ToolsKeep() &&
                row->RunTimeDefault(program) != row->tool_default) {
                ++differing;
                EXPECT_TRUE(documented.contains({row->name, program}))
                    << row->name << " lacks its line";
            }
        }
    }
    // With no difference found, the loop above would have checked nothing.
    EXPECT_GT(differing, 0);
}

}  // namespace
}  // namespace ks::settingrows
