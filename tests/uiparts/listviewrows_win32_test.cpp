// The list-view rows the dialogs and wizard pages share, on a real list
// view: texts read back in full whatever their length, object rows with
// "<none>" for a missing schema, and the selected rows' names.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/gui/dialogkit/listviewrows.h"
#include "tests/support/windows/driver.h"

namespace ks::test {
namespace {

// Each test starts with a report-mode list of three columns, 0 to 2, and no rows, so the row
// indexes in a test count from 0.
class ListViewRowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The list-view class has to be registered before CreateWindowExA can name it.
        INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&classes);
        list_ = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 380,
                                260, owner_.get(), nullptr, GetModuleHandleA(nullptr), nullptr);
        // A fatal failure here makes googletest skip the test body, so no test works on a null
        // list.
        ASSERT_NE(list_, nullptr);
        for (int column = 0; column < 3; ++column) {
            gui::InsertListViewColumn(list_, column, "column " + std::to_string(column), 100);
        }
    }
    // The state mask names the selected bit alone, and the list is not single-selection, so rows
    // selected earlier stay selected.
    void Select(int row) { ListView_SetItemState(list_, row, LVIS_SELECTED, LVIS_SELECTED); }

    TestWindow owner_;
    HWND list_ = nullptr;
};

TEST_F(ListViewRowsTest, TextsComeBackWhole) {
    // Around the first buffer's size and far beyond it.
    for (const std::size_t length : {0U, 1U, 254U, 255U, 256U, 257U, 1023U, 1024U, 1025U, 5000U}) {
        std::string text;
        for (std::size_t at = 0; at < length; ++at) {
            // The letters run through the alphabet instead of repeating one, so a shifted or
            // repeated piece shows up as well as a cut one.
            text += static_cast<char>('A' + at % 26);
        }
        const int row = gui::AppendListViewRow(list_, text, static_cast<LPARAM>(length));
        ASSERT_GE(row, 0) << length;
        // Column 2 holds one character more than column 0, so each round tries two neighbouring
        // lengths: 255 in column 0 goes with 256 in column 2.
        gui::SetListViewItemText(list_, row, 2, text + "!");
        EXPECT_EQ(gui::ListViewItemText(list_, row, 0), text) << length;
        EXPECT_EQ(gui::ListViewItemText(list_, row, 2), text + "!") << length;
        EXPECT_EQ(gui::ListViewItemParameter(list_, row), static_cast<LPARAM>(length));
    }
}

TEST_F(ListViewRowsTest, SelectedObjectRowsGiveTheirNamesAndNoSchemaForNone) {
    const std::string long_name(300, 'T');
    const std::vector<std::vector<std::string>> rows = {
        {"", "CUSTOMERS", "TABLE"},
        {"sales", long_name, "VIEW"},
        {"<none>", "ORDERS", "TABLE"},  // a schema that is named so
        {"", "ITEMS", "TABLE"},
    };
    for (const auto& row : rows) {
        gui::AppendObjectRow(list_, row, "<none>");
    }
    EXPECT_EQ(gui::ListViewItemText(list_, 0, 0), "<none>");
    EXPECT_EQ(gui::ListViewItemText(list_, 1, 1), long_name);
    // With no row selected the result is an empty list.
    EXPECT_TRUE(gui::SelectedObjectRows(list_, 3).empty());
    for (int row : {0, 1, 2}) {
        Select(row);
    }
    EXPECT_EQ(gui::SelectedListViewRows(list_), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(gui::SelectedObjectRows(list_, 3),
              (std::vector<std::vector<std::string>>{rows[0], rows[1], rows[2]}));
    // The second argument is the number of columns returned: with 2 the type is left off.
    EXPECT_EQ(gui::SelectedObjectRows(list_, 2),
              (std::vector<std::vector<std::string>>{
                  {"", "CUSTOMERS"}, {"sales", long_name}, {"<none>", "ORDERS"}}));
}

}  // namespace
}  // namespace ks::test
