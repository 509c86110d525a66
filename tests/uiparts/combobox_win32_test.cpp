// The combo box on real windows: its three kinds laid out, the combo-box
// messages answered through field and list, the drop-down's height, the
// arrow button's two clicks, and choices by mouse and by keys.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "lib/gui/controls/combobox.h"
#include "tests/support/windows/driver.h"
#include "tests/support/windows/dump.h"
#include "tests/support/windows/references.h"
#include "tests/uiparts/uiparts.h"

namespace ks::test {
namespace {

struct ComboFixture {
    ComboFixture() : host("combo host", 320, 240, WS_POPUP | WS_VISIBLE) {}
    // The kind goes into the low bits of the window style. A different y lets a second combo box
    // stand below the first in the same host.
    HWND Combo(int kind, int y = 10) {
        HWND combo = CreateWindowExA(0, KSC_COMBOBOX_CLASS, "", WS_CHILD | WS_VISIBLE | static_cast<DWORD>(kind),
                                     10, y, 200, 24, host.get(), nullptr, nullptr, nullptr);
        SendMessageA(combo, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        return combo;
    }
    HWND Child(HWND parent, const char* cls) const {
        WindowQuery query;
        query.parent = parent;
        query.class_name = cls;
        // Hidden windows have to be found as well, because the drop-down exists before it is first
        // shown.
        query.visible = false;
        return FindWindowNow(query);
    }
    // The drop-down is a child of the host and not of the combo box, so its box is measured in the
    // host's coordinates and it can reach below the 24 pixel high control.
    HWND Drop() const { return Child(host.get(), KSC_DROPDOWN_CLASS); }
    Started started;  // ended after the windows of its classes are gone
    TestWindow host;
};

TEST(UipartsComboBox, EachKindLaysOutItsFieldAndButton) {
    // The control is 200 wide. Where there is a button it takes the right-hand 20, which leaves
    // the field 180.
    const struct {
        int kind;
        Box edit;
        bool button;
        const char* button_text;
        bool read_only;
    } cases[] = {
        {0, {0, 0, 200, 24}, false, "", false},
        {1, {0, 0, 180, 24}, true, "...", false},
        {2, {0, 0, 180, 24}, true, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ComboFixture f;
        HWND combo = f.Combo(c.kind);
        ASSERT_NE(combo, nullptr);
        HWND edit = f.Child(combo, "Edit");
        HWND button = f.Child(combo, "Button");
        EXPECT_EQ(BoxInParent(edit), c.edit);
        EXPECT_EQ((GetWindowLongA(edit, GWL_STYLE) & ES_READONLY) != 0, c.read_only);
        // Stops the case on a mismatch, so a missing button is never measured below.
        ASSERT_EQ(button != nullptr, c.button);
        if (c.button) {
            EXPECT_EQ(BoxInParent(button), (Box{180, 0, 20, 24}));
            EXPECT_EQ(TextOf(button), c.button_text);
        }
        // Only kind 2 has a drop-down, and it is there from creation on.
        EXPECT_EQ(f.Drop() != nullptr, c.kind == 2);
        SetWindowTextA(combo, "typed");
        EXPECT_EQ(TextOf(edit), "typed");
        EXPECT_EQ(TextOf(combo), "typed");
    }
}

TEST(UipartsComboBox, TheComboMessagesGoToTheListAndTheField) {
    ComboFixture f;
    HWND combo = f.Combo(2);
    HWND edit = f.Child(combo, "Edit");
    // The rows run in order against one list and build on each other. The three adds leave alpha,
    // beta, gamma, so index 1 chooses beta; index 7 is out of range, returns CB_ERR and empties
    // the field.
    const struct {
        MessageCase sent;
        const char* field;  // the field's text afterwards
    } cases[] = {
        {{"add", CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("beta"), 0}, ""},
        {{"add sorted", CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("alpha"), 0}, ""},
        {{"add last", CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("gamma"), 2}, ""},
        {{"count", CB_GETCOUNT, 0, 0, 3}, ""},
        {{"nothing chosen", CB_GETCURSEL, 0, 0, CB_ERR}, ""},
        {{"choose", CB_SETCURSEL, 1, 0, 1}, "beta"},
        {{"chosen", CB_GETCURSEL, 0, 0, 1}, "beta"},
        {{"set data", CB_SETITEMDATA, 2, 77, 0}, "beta"},
        {{"get data", CB_GETITEMDATA, 2, 0, 77}, "beta"},
        {{"choose beyond", CB_SETCURSEL, 7, 0, CB_ERR}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent.name);
        const LRESULT result = SendMessageA(combo, c.sent.message, c.sent.w, c.sent.l);
        // The answer to CB_SETITEMDATA is not compared; the row after it reads the 77 back and so
        // shows that it was stored.
        if (c.sent.message != CB_SETITEMDATA) {
            EXPECT_EQ(result, c.sent.result);
        }
        EXPECT_EQ(TextOf(edit), c.field);
    }
    // A field without a list answers the list's messages with an error.
    HWND plain = f.Combo(0, 50);
    EXPECT_EQ(SendMessageA(plain, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x")), CB_ERR);
    EXPECT_EQ(SendMessageA(plain, CB_GETCOUNT, 0, 0), CB_ERR);
}

TEST(UipartsComboBox, TheArrowFirstFocusesTheFieldThenOpensTheListWhoseMouseChoiceEndsIt) {
    ComboFixture f;
    HWND combo = f.Combo(2);
    HWND edit = f.Child(combo, "Edit");
    HWND button = f.Child(combo, "Button");
    for (const char* item : {"one", "two", "three"}) {
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    HWND drop = f.Drop();
    EXPECT_EQ(BoxInParent(drop).height, 0) << "no greatest height set";
    // 500 is an upper limit, not the height itself: three rows need less, and the drop-down
    // shrinks to them.
    SendMessageA(combo, ks::gui::kComboSetDropHeight, 500, 0);
    // Sends the notification a button gives its parent when clicked. No real mouse is involved, so
    // any change of focus comes from the combo box itself.
    auto click = [&] { SendMessageA(combo, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(button)); };
    click();
    EXPECT_FALSE(IsWindowVisible(drop)) << "the first click only focuses the field";
    EXPECT_EQ(GetFocus(), edit);
    click();
    ASSERT_TRUE(IsWindowVisible(drop));
    HWND list = f.Child(drop, "ListBox");
    const LRESULT item = SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
    // The top edge is the combo box's y of 10 plus its height of 24. The list is sorted, so
    // "three" stands at index 1 and "two" at index 2.
    EXPECT_EQ(BoxInParent(drop), (Box{10, 34, 200, static_cast<int>(3 * item + 2)}));
    EXPECT_EQ(ListBoxItems(list), (std::vector<std::string>{"one", "three", "two"}));
    ExpectWindowMatches(f.host.get(), "uiparts", "combo-box-open");
    // Keys move the choice without taking it.
    SendMessageA(drop, WM_VKEYTOITEM, MAKEWPARAM(VK_DOWN, 0), reinterpret_cast<LPARAM>(list));
    // LB_SETCURSEL does not notify the parent, so the LBN_SELCHANGE is sent by hand. The key
    // message before it is what tells this change from a mouse choice.
    SendMessageA(list, LB_SETCURSEL, 1, 0);
    SendMessageA(drop, WM_COMMAND, MAKEWPARAM(0, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    EXPECT_EQ(TextOf(edit), "");
    EXPECT_TRUE(IsWindowVisible(drop));
    // The mouse takes it and ends the list.
    SendMessageA(list, LB_SETCURSEL, 2, 0);
    // The same notification, this time with no key message ahead of it, counts as a mouse choice
    // and puts index 2 into the field.
    SendMessageA(drop, WM_COMMAND, MAKEWPARAM(0, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    EXPECT_EQ(TextOf(edit), "two");
    MSG msg;
    // Empties the message queue before the check, so that hiding the list may also happen through
    // a posted message.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageA(&msg);
    }
    EXPECT_FALSE(IsWindowVisible(drop));
    // Windows would not remove the drop-down along with the combo box, since its parent is the
    // host; the control has to destroy it itself.
    DestroyWindow(combo);
    EXPECT_EQ(f.Drop(), nullptr) << "the drop-down goes with its combo box";
}

}  // namespace
}  // namespace ks::test
