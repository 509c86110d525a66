// The rows of the configuration programs' pages: what each row shows, the
// numeric field's reading, the rows against the values each program keeps,
// and the type lists of the type-mapping page.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "tools/config/optionpages.h"
#include "tools/config/typelists.h"
#include "tools/settings/programs.h"
#include "tools/settings/typemapping.h"

namespace ks::config {
namespace {

// The tests hold the fixed tables behind the configuration pages against each other and against
// the settings the programs keep. Row texts go through a SettingTable that is filled and then read
// by ValueText; page names are compared with the sections of each program's written values. Type
// lists are checked against the texts and default mappings that refer to them, and pop-ups are
// looked up by page set and control number. Each test stands alone and changes nothing but its own
// local table.
TEST(OptionPages, RowsShowTheirValues) {
    const std::vector<OptionPage>& pages = HandlerOptionPages();
    const std::vector<std::string_view> names = settings::HandlerConfiguration().Names();
    settings::SettingTable table(names);
    // Searches every page, as the cases do not say which one holds a row. An unknown name is
    // reported as a failure and gives an empty row, so the remaining cases still run.
    auto row = [&](std::string_view name) {
        for (const OptionPage& page : pages) {
            for (const OptionRow& each : page.rows) {
                if (each.name == name) {
                    return each;
                }
            }
        }
        ADD_FAILURE() << name;
        return OptionRow{};
    };
    struct Case {
        std::string_view name;
        std::int32_t number;
        const char* text;
        const char* shown;
    };
    // 7 is no value of the cursor type's choices and shows as "<undefined>". The timeout -1 is
    // shown unsigned, as 2^32 - 1 = 4294967295.
    const Case cases[] = {
        {"SQL_ATTR_CURSOR_TYPE", 3, nullptr, "Static"},
        {"SQL_ATTR_CURSOR_TYPE", 7, nullptr, "<undefined>"},
        {"TLM_VERBOSE", 2, nullptr, "Errors only"},
        {"TLM_LOCK_TIMEOUT", -1, nullptr, "4294967295"},
        {"SQL_ATTR_QUERY_TIMEOUT", 30, nullptr, "30"},
        {"TLM_DATA_DEFINITIONS", 0, "C:\\defs", "C:\\defs"},
        {"SQL_ATTR_TRACEFILE", 0, "", ""},
    };
    for (const Case& c : cases) {
        // A null text, not an empty one, marks a number: the trace file's "" is stored as text.
        if (c.text) {
            table.SetText(c.name, c.text);
        } else {
            table.SetNumber(c.name, c.number);
        }
        EXPECT_EQ(ValueText(row(c.name), table), c.shown) << c.name;
    }
}

TEST(OptionPages, NumericFieldReadsUnsignedNumbersOnly) {
    // The whole text must be digits, so "12abc" gives 0 and not 12. One above the largest 32-bit
    // number gives 0 instead of wrapping, and eleven digits give 0 even where the value would fit.
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"12", 12}, {"0", 0}, {"abc", 0}, {"12abc", 0}, {"", 0}, {"-1", 0}, {" 1", 0},
        {"4294967295", 4294967295u}, {"4294967296", 0}, {"00000000001", 0},
    };
    for (const auto& [text, number] : cases) {
        EXPECT_EQ(UnsignedNumber(text), number) << text;
    }
}

// Every row edits a value its program keeps, in the order the settings file
// and the registry key hold them but for the translator, which the page
// shows before the translation library.
TEST(OptionPages, RowsAreTheValuesOfTheirSections) {
    const std::pair<const std::vector<OptionPage>*, const settings::Program*> programs[] = {
        {&HandlerOptionPages(), &settings::HandlerConfiguration()},
        {&EsqlOptionPages(), &settings::EsqlConfiguration()},
    };
    for (const auto& [pages, program] : programs) {
        // Page 0 is paired with section 0 and page 1 with section 1, so the count must hold before
        // the loop indexes them.
        ASSERT_EQ(pages->size(), 2u);
        for (std::size_t at = 0; at < 2; ++at) {
            std::vector<std::string_view> page_names = (*pages)[at].names();
            std::vector<std::string_view> section = program->written[at].keys;
            // The sets compare which names occur, not their order. A name listed twice would
            // vanish in a set, which is why the sizes are compared as well.
            EXPECT_EQ(std::set(page_names.begin(), page_names.end()), std::set(section.begin(), section.end()));
            EXPECT_EQ(page_names.size(), section.size());
        }
    }
    // A row added to both a page and its section passes the loop above; these counts still notice
    // it.
    EXPECT_EQ(HandlerOptionPages()[0].rows.size(), 18u);
    EXPECT_EQ(EsqlOptionPages()[0].rows.size(), 20u);
    const std::vector<std::string_view> esql = EsqlOptionPages()[0].names();
    const auto translator = std::find(esql.begin(), esql.end(), "TLM_TRANSLATOR");
    // Stops the test when the row is not found, as the next check reads the element after it.
    ASSERT_NE(translator, esql.end());
    EXPECT_EQ(*(translator + 1), "SQL_ATTR_TRANSLATE_LIB");
}

TEST(TypeLists, AllowedTypesAndLayoutsPerSqlType) {
    struct Case {
        std::int16_t sql_type;
        std::size_t types;
        std::int32_t code;          // an allowed code
        std::size_t layouts;        // how many layouts it takes
        std::int32_t first_layout;  // its first layout (0 when none)
    };
    // Layouts depend on the SQL type as well as on the code: code 9 takes eight layouts from 1
    // under type 9, but two from 9 under type 10. Codes 100 and 200 take none under type 9.
    const Case cases[] = {
        {4, 24, 9, 0, 0},    {1, 1, 1, 0, 0},     {8, 2, 6, 0, 0},     {7, 2, 5, 0, 0},  {-11, 2, 103, 0, 0},
        {9, 26, 9, 8, 1},    {9, 26, 100, 0, 0},  {9, 26, 200, 0, 0},  {10, 25, 9, 2, 9},
        {11, 26, 24, 8, 1},  {-1, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        const std::vector<AllowedType>& types = AllowedTypesOf(c.sql_type);
        EXPECT_EQ(types.size(), c.types) << c.sql_type;
        auto found = std::find_if(types.begin(), types.end(), [&](const AllowedType& t) { return t.code == c.code; });
        ASSERT_NE(found, types.end()) << c.sql_type << " " << c.code;
        EXPECT_EQ(found->layouts.size(), c.layouts) << c.sql_type << " " << c.code;
        // front() may not be called on an empty list, so 0 takes its place.
        EXPECT_EQ(found->layouts.empty() ? 0 : found->layouts.front(), c.first_layout);
        for (const AllowedType& type : types) {
            EXPECT_FALSE(CobolTypeText(type.code).empty()) << type.code;
        }
    }
    // Ties the default mappings to the allowed lists: a changed default or a removed type has to
    // agree with the other table.
    for (const settings::MappingRow& row : settings::MappingRows()) {
        const std::vector<AllowedType>& types = AllowedTypesOf(row.sql_type);
        EXPECT_TRUE(std::any_of(types.begin(), types.end(), [&](const AllowedType& t) { return t.code == row.type; }))
            << row.name << ": its default is among its allowed types";
    }
    EXPECT_EQ(LayoutText(10), "HHMM");
    // A layout number without a text gives an empty string.
    EXPECT_EQ(LayoutText(11), "");
    EXPECT_EQ(NullChoices().front().text, "<not detected>");
}

}  // namespace
}  // namespace ks::config

namespace ks::config {
namespace {

TEST(Popups, TextsPerPageAndControl) {
    struct Case {
        PopupSet set;
        int control;
        const char* starts;  // null: no pop-up
    };
    // The same control can differ by page: 4002 has its own text in each set that lists it here,
    // and 5004 has one for kHandlerOther but none for kOdbc and kEsqlOther. An empty text, as for
    // 3001, is a result of its own and not the same as no pop-up.
    const Case cases[] = {
        {PopupSet::kOdbc, 4002, "These are general ODBC options"},
        {PopupSet::kOdbc, 5003, "This field contains the name of a translation library"},
        {PopupSet::kOdbc, 5004, nullptr},
        {PopupSet::kHandlerOther, 4002, "These are general options that control the behaviour of the ODBC file"},
        {PopupSet::kHandlerOther, 3001, ""},
        {PopupSet::kHandlerOther, 5004, "This field contains a text string"},
        {PopupSet::kEsqlOther, 4002, "These are general options that control the behaviour of the ESQL"},
        {PopupSet::kEsqlOther, 5004, nullptr},
        {PopupSet::kLanguage, 5005, "These are runtime options"},
        {PopupSet::kLanguage, 4007, nullptr},
        {PopupSet::kLanguage, 3003, "This button resets the COBOL types"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string_view> text = PopupText(c.set, c.control);
        // Has to stop the test on a mismatch, since the optional is read below.
        ASSERT_EQ(text.has_value(), c.starts != nullptr) << c.control;
        if (c.starts) {
            EXPECT_EQ(text->substr(0, std::string_view(c.starts).size()), c.starts) << c.control;
            // Any text begins with an empty prefix, so the check above proves nothing for 3001;
            // this one requires its text to be really empty.
            EXPECT_EQ(text->empty(), std::string_view(c.starts).empty()) << c.control;
        }
    }
    // Each second page must name its own set, or it would show the other program's texts.
    EXPECT_EQ(HandlerOptionPages()[1].popups, PopupSet::kHandlerOther);
    EXPECT_EQ(EsqlOptionPages()[1].popups, PopupSet::kEsqlOther);
}

}  // namespace
}  // namespace ks::config
