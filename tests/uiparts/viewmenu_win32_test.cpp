// The view-mode menu of list views (lib/gui, linked here as the file list
// will link it): a chosen view switches the list view, and the menu comes
// again after every way out of it.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <vector>

#include "lib/gui/controls/menus.h"
#include "tests/support/windows/driver.h"
#include "tests/uiparts/uiparts.h"

namespace ks::test {
namespace {

// Shows the menu on this thread while the driver ends it with `keys`
// (posted to the menu window) or, without keys, cancels it.
int ShowViewMenu(HWND list, HMENU menu, std::vector<WPARAM> characters) {
    int result = 0;
    bool shown = false;
    RunWithDriver([&] { result = ks::gui::ListViewContextMenu(list, menu, POINT{150, 150}); },
                  [&] {
                      WindowQuery query;
                      query.class_name = "#32768";
                      HWND popup = WaitForWindow(query);
                      shown = popup != nullptr;
                      if (popup == nullptr) {
                          return;
                      }
                      for (WPARAM c : characters) {
                          PostMessageA(popup, WM_CHAR, c, 0);
                      }
                      if (characters.empty()) {
                          PostMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 0);
                      }
                  });
    EXPECT_TRUE(shown) << "the menu came";
    return result;
}

TEST(UipartsViewMenu, AChosenViewSwitchesTheListAndTheMenuComesAgainAfterEveryExit) {
    TestWindow host("view host", 300, 300);
    HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_LIST, 0, 0, 200, 200, host.get(),
                                nullptr, nullptr, nullptr);
    HMENU menu = LoadMenuA(Toolkit().module(), MAKEINTRESOURCEA(7002));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ShowViewMenu(list, menu, {}), 0) << "cancelled";
    EXPECT_EQ(ShowViewMenu(list, menu, {'d'}), -1) << "a view was chosen";
    EXPECT_EQ(GetWindowLongA(list, GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
    EXPECT_EQ(ShowViewMenu(list, menu, {}), 0) << "the menu still comes";
    DestroyMenu(menu);
}

}  // namespace
}  // namespace ks::test
