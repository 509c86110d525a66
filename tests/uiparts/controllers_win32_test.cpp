// The toolbar view and the toolbar and menu controllers on real windows:
// image sizes by button size, buttons read back with their texts, images
// and states, the style bits as owners are shown and hidden, and menus
// built from a container and taken apart again.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/windows/driver.h"
#include "tests/uiparts/containerkit.h"
#include "tests/uiparts/uiparts.h"

namespace ks::test {
namespace {

// Makes an empty toolbar as a visible child of the parent. The controls are initialised first,
// because CreateWindowExA can only use the toolbar class once it is registered. CCS_NORESIZE keeps
// the 400 x 50 given here instead of letting the control fit itself to its parent. The window ends
// with its parent unless the caller destroys it sooner.
HWND Toolbar(HWND parent, int width, int height) {
    KSC(KSCInitControlsS, 0)();
    HWND toolbar = CreateWindowExA(0, TOOLBARCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | CCS_NORESIZE, 0, 0,
                                   400, 50, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
    // Has to come before any button is added: it tells the control which layout of TBBUTTON the
    // caller was compiled with.
    SendMessageA(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // The width travels in the low word and the height in the high word. The control may enlarge
    // what it is given, so a test that depends on the size reads it back.
    SendMessageA(toolbar, TB_SETBUTTONSIZE, 0, MAKELPARAM(width, height));
    return toolbar;
}

// The second argument is the message that fetches an image list, such as TB_GETHOTIMAGELIST.
// Images must be square, so the width stands for both sides. Both start at 0, so a query that
// writes nothing gives 0, which no case expects.
int ImageSize(HWND toolbar, UINT which) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(SendMessageA(toolbar, which, 0, 0)), &cx, &cy);
    EXPECT_EQ(cx, cy);
    return cx;
}

// The expected images fit the smaller side of the button, in the steps 16, 24, 32 and 48. 40 x 36
// has 36 to spare and gets 32; 23 x 60 is tall enough for 48 but only 23 wide, so it gets 16.
TEST(UipartsContainerToolbar, ImagesTakeTheSizeOfTheButtons) {
    TestWindow host("toolbar host", 400, 300);
    const struct {
        int width, height, image;
    } cases[] = {{20, 20, 16}, {40, 36, 32}, {30, 24, 24}, {23, 60, 16}, {60, 48, 48}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        HWND toolbar = Toolbar(host.get(), c.width, c.height);
        // Wine makes buttons at least 23 x 22: 20 x 20 still gives 16.
        const auto size = static_cast<DWORD>(SendMessageA(toolbar, TB_GETBUTTONSIZE, 0, 0));
        // Names the size the control really kept, so that a failure shows whether the image or the
        // button size was unexpected.
        SCOPED_TRACE("kept as " + std::to_string(LOWORD(size)) + "x" + std::to_string(HIWORD(size)));
        EXPECT_EQ(KSC(KSCCreateContainerToolbarS, 4)(toolbar), 1);
        // The normal, hot and disabled lists are separate, and each must have the expected size,
        // or a button would change its image size with its state.
        for (UINT which : {TB_GETIMAGELIST, TB_GETHOTIMAGELIST, TB_GETDISABLEDIMAGELIST}) {
            EXPECT_EQ(ImageSize(toolbar, which), c.image);
        }
        DestroyWindow(toolbar);
    }
}

// The buttons: command id, text, image, and "+" enabled or "-" disabled.
std::string Buttons(HWND toolbar) {
    // Enabled button 11 with text "Open" and image 0 reads "11:Open#0+". A button without text
    // reads just "13+", because the image number is also printed only beside a text.
    std::string shown;
    const auto count = static_cast<int>(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
        TBBUTTON button{};
        SendMessageA(toolbar, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button));
        char text[64] = {};
        // Asks by command id, not by index, so ids within a toolbar must differ. The message takes
        // no buffer length: a text and its terminator must fit the 64 bytes.
        SendMessageA(toolbar, TB_GETBUTTONTEXTA, static_cast<WPARAM>(button.idCommand), reinterpret_cast<LPARAM>(text));
        shown += (index == 0 ? "" : " ") + std::to_string(button.idCommand) + (text[0] != '\0' ? ":" : "") + text +
                 (button.iBitmap >= 0 && text[0] != '\0' ? "#" + std::to_string(button.iBitmap) : "") +
                 ((button.fsState & TBSTATE_ENABLED) != 0 ? "+" : "-");
    }
    return shown;
}

// Starts with neither image nor text: I_IMAGENONE and the string index -1 say so. A text or image
// that Buttons prints later therefore came from the container's side, not from this template.
TBBUTTON Button(int command) {
    TBBUTTON button{};
    button.iBitmap = I_IMAGENONE;
    button.idCommand = command;
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = BTNS_BUTTON;
    button.iString = -1;
    return button;
}

TEST(UipartsContainerToolbar, ItemsBecomeButtonsWithTheirTextsIconsAndStates) {
    TestWindow host("toolbar host", 400, 300);
    HWND toolbar = Toolbar(host.get(), 20, 20);
    // The item windows are given pointers to these buttons, so the buttons are declared first and
    // outlive them.
    const TBBUTTON open = Button(11), save = Button(12), none = Button(13);
    ItemWindow first(Named("Open")), second(Named("Save")), third(Named("")), no_button(Named("none"));
    first.answers.button = &open;
    first.answers.asked = LoadIcon(nullptr, IDI_APPLICATION);
    second.answers.button = &save;
    second.answers.asked = LoadIcon(nullptr, IDI_WARNING);
    third.answers.button = &none;
    // A toolbar finds an item's button by the command id in its first value.
    first.item()->value1 = 11;
    second.item()->value1 = 12;
    third.item()->value1 = 13;
    TestContainer container;
    // The item without a button sits in the middle on purpose. Container positions count from 1,
    // so "Save" is at position 3 although it is only the second button of the toolbar.
    for (ItemWindow* item : {&first, &no_button, &second}) {
        container.Append(item->item());
    }
    // The image lists must exist before the container is attached, since attaching brings in the
    // buttons of the items appended above and asks for their icons at the list's size.
    KSC(KSCCreateContainerToolbarS, 4)(toolbar);
    container.Attach(toolbar);
    EXPECT_EQ(Buttons(toolbar), "11:Open#0+ 12:Save#1+") << "the item without a button adds none";
    EXPECT_EQ(first.icon_requests, (std::vector<std::pair<WPARAM, int>>{{1, 16}, {2, 16}, {0, 16}}))
        << "hot, disabled, then normal, at the image size";
    // Replacing: the new item's button takes the old one's place.
    container.Send(kReplace, 1, reinterpret_cast<LPARAM>(third.item()));
    EXPECT_EQ(Buttons(toolbar), "13+ 12:Save#1+");
    // An item of 0 leaves a placeholder: the button goes, but position 3 stays and can be filled
    // again below.
    container.Send(kReplace, 3, 0);
    EXPECT_EQ(Buttons(toolbar), "13+");
    // Position 3 must be turned into a button index by counting the buttons before it. Position 1
    // has one and position 2 has none, so "Save" goes in at index 1, and it has image 1 again.
    container.Send(kReplace, 3, reinterpret_cast<LPARAM>(second.item()));
    EXPECT_EQ(Buttons(toolbar), "13+ 12:Save#1+") << "a button for a placeholder goes after the items before it";
    container.Send(kClear);
    EXPECT_EQ(Buttons(toolbar), "");
}

// Two owners: `owner` (whose controller is under test) and `other`, which
// stays shown and has controllers before and after it in the container.
struct ControllerScene {
    // Builds four container positions: 100 at 1, the buttons under test, 201 and 202, at 2 and 3,
    // and 300 at 4. The neighbours show whether buttons that leave and return come back in their
    // own place.
    explicit ControllerScene(DWORD style)
        : host("controller host", 400, 300),
          owner(Child()),
          other(Child()),
          toolbar(Toolbar(host.get(), 20, 20)) {
        // The toolbar is prepared and attached before the controllers, so each controller's
        // buttons reach it as the controller is attached.
        KSC(KSCCreateContainerToolbarS, 4)(toolbar);
        container.Attach(toolbar);
        container.Attach(KSC(KSCCreateContainerToolbarControllerS, 16)(other, 1, &before, 0));
        // Only this controller gets the style under test; its neighbours have style 0 and an owner
        // of their own.
        under_test = KSC(KSCCreateContainerToolbarControllerS, 16)(owner, 2, buttons, style);
        container.Attach(under_test);
        container.Attach(KSC(KSCCreateContainerToolbarControllerS, 16)(other, 1, &after, 0));
    }
    // Needs the host to exist already. The window is created visible, so an owner counts as shown
    // from the start without a ShowWindow call.
    HWND Child() {
        return CreateWindowExA(0, "STATIC", "owner", WS_CHILD | WS_VISIBLE, 0, 60, 50, 20, host.get(), nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }
    // Declared ahead of the owners and the toolbar: members are initialised in the order of
    // declaration, and those three are created as children of this window.
    TestWindow host;
    HWND owner, other;
    HWND toolbar;
    TestContainer container;
    const TBBUTTON before = Button(100), after = Button(300);
    const TBBUTTON buttons[2] = {Button(201), Button(202)};
    HWND under_test = nullptr;
};

TEST(UipartsContainerToolbar, ControllersWithdrawAndDisableButtonsByTheirOwnersState) {
    const struct {
        const char* name;
        DWORD style;
        // The toolbar right after attaching, after hiding the owner, and after showing it again.
        // The first and last differ only for 0x1, which does not act on an owner already visible
        // when the controller is attached. For 0x6 both bits work: 201 and 202 are disabled while
        // shown and gone while hidden.
        const char *shown, *hidden, *shown_again;
    } cases[] = {
        {"no bits", 0, "100+ 201+ 202+ 300+", "100+ 201+ 202+ 300+", "100+ 201+ 202+ 300+"},
        {"0x1 withdraws while shown (from the first show)", 0x1, "100+ 201+ 202+ 300+", "100+ 201+ 202+ 300+",
         "100+ 300+"},
        {"0x4 withdraws while hidden", 0x4, "100+ 201+ 202+ 300+", "100+ 300+", "100+ 201+ 202+ 300+"},
        {"0x2 disables while shown", 0x2, "100+ 201- 202- 300+", "100+ 201+ 202+ 300+", "100+ 201- 202- 300+"},
        {"0x20 disables while shown", 0x20, "100+ 201- 202- 300+", "100+ 201+ 202+ 300+", "100+ 201- 202- 300+"},
        {"0x8 disables while hidden", 0x8, "100+ 201+ 202+ 300+", "100+ 201- 202- 300+", "100+ 201+ 202+ 300+"},
        {"0x4 and 0x2", 0x6, "100+ 201- 202- 300+", "100+ 300+", "100+ 201- 202- 300+"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene for each case, so that buttons withdrawn or disabled by one style cannot
        // affect the next.
        ControllerScene s(c.style);
        ASSERT_NE(s.under_test, nullptr);
        // The controller is a child window of its owner, which is why it ends when the owner is
        // destroyed.
        EXPECT_EQ(GetParent(s.under_test), s.owner);
        EXPECT_FALSE(IsWindowVisible(s.under_test));
        EXPECT_EQ(Buttons(s.toolbar), c.shown);
        // No messages are pumped between this call and the reading of the buttons, so the toolbar
        // must be up to date by the time ShowWindow returns.
        ShowWindow(s.owner, SW_HIDE);
        EXPECT_EQ(Buttons(s.toolbar), c.hidden);
        ShowWindow(s.owner, SW_SHOW);
        EXPECT_EQ(Buttons(s.toolbar), c.shown_again);
    }
}

TEST(UipartsContainerToolbar, AControllerAttachedWhileItsOwnerIsHiddenPutsPlaceholders) {
    ControllerScene s(0);
    // Hidden before the controller below is attached, so the controller has to take the owner's
    // state at that moment into account and not wait for a change.
    ShowWindow(s.other, SW_HIDE);
    HWND toolbar = Toolbar(s.host.get(), 20, 20);
    KSC(KSCCreateContainerToolbarS, 4)(toolbar);
    TestContainer second;
    second.Attach(toolbar);
    second.Attach(KSC(KSCCreateContainerToolbarControllerS, 16)(s.other, 1, &s.before, 0x1));
    // The position is counted although no item stands there. It keeps the place where the button
    // goes once the owner's state allows it.
    EXPECT_EQ(second.Send(kCount), 1);
    EXPECT_EQ(second.Send(kItemAt, 1), 0) << "a placeholder";
    EXPECT_EQ(Buttons(toolbar), "");
    ShowWindow(s.other, SW_SHOW);
    EXPECT_EQ(Buttons(toolbar), "") << "0x1: withdrawn while shown";
    ShowWindow(s.other, SW_HIDE);
    EXPECT_EQ(Buttons(toolbar), "100+");
}

TEST(UipartsContainerToolbar, DestroyingTheOwnerDestroysItsControllersAndTheirButtons) {
    ControllerScene s(0);
    // Kept because the handle is needed after the owner has taken the window with it.
    HWND controller = s.under_test;
    DestroyWindow(s.owner);
    EXPECT_FALSE(IsWindow(controller));
    EXPECT_EQ(Buttons(s.toolbar), "100+ 300+");
    // Positions 2 and 3 become placeholders instead of closing up, so button 300 is still at
    // position 4.
    EXPECT_EQ(s.container.Send(kCount), 4);
    EXPECT_EQ(s.container.Send(kItemAt, 2), 0) << "no item of a controller that is gone";
    EXPECT_EQ(s.container.Send(kItemAt, 3), 0);
}

// Global because the window procedure below has no other link to the test, which empties it before
// use.
std::vector<std::pair<WPARAM, int>> icon_asks;  // kind and command

// Plays an owner that supplies icons. Message 0x82BC brings the kind of image in the first
// parameter (0 normal, 1 hot, 2 disabled) and a pointer to the button in the second. The normal
// kind gets one icon and the other two share another. Only the command id is copied out, so the
// pointer is not kept after the call.
LRESULT CALLBACK IconOwnerProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == 0x82BC) {
        icon_asks.emplace_back(w, reinterpret_cast<const TBBUTTON*>(l)->idCommand);
        return reinterpret_cast<LRESULT>(LoadIcon(nullptr, w == 0 ? IDI_APPLICATION : IDI_WARNING));
    }
    return DefWindowProcA(window, message, w, l);
}

TEST(UipartsContainerToolbar, AControllersOwnerGivesTheIconsOfItsButtons) {
    TestWindow host("icon host", 400, 300);
    HWND toolbar = Toolbar(host.get(), 40, 36);
    KSC(KSCCreateContainerToolbarS, 4)(toolbar);
    HWND owner = CreateWindowExA(0, TestClass("KestrumIconOwner", IconOwnerProc), "owner", WS_CHILD | WS_VISIBLE, 0,
                                 60, 10, 10, host.get(), nullptr, GetModuleHandleA(nullptr), nullptr);
    const TBBUTTON buttons[2] = {Button(501), Button(502)};
    TestContainer container;
    container.Attach(toolbar);
    // Emptied just before attaching, so the list below holds only what attaching asks for.
    icon_asks.clear();
    container.Attach(KSC(KSCCreateContainerToolbarControllerS, 16)(owner, 2, buttons, 0));
    EXPECT_EQ(icon_asks, (std::vector<std::pair<WPARAM, int>>{{1, 501}, {2, 501}, {0, 501}, {1, 502}, {2, 502}, {0, 502}}))
        << "hot, disabled and normal for each button, with the caller's button";
    for (int index = 0; index < 2; ++index) {
        TBBUTTON button{};
        SendMessageA(toolbar, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button));
        // Both buttons were answered with the same icons, so they share image 0 instead of adding
        // a second copy. The template said I_IMAGENONE, so the 0 was put there for the toolbar.
        EXPECT_EQ(button.iBitmap, 0) << "one icon: one image";
    }
}

// A menu of two pop-ups and a command, as an owner's menu for a controller.
HMENU OwnerMenu(const char* first, const char* second) {
    HMENU menu = CreateMenu();
    for (const char* name : {first, second}) {
        HMENU popup = CreatePopupMenu();
        AppendMenuA(popup, MF_STRING, 1, "command");
        // Appending a pop-up hands it to the menu: DestroyMenu on the menu destroys the pop-up as
        // well. For MF_POPUP the id parameter carries the pop-up's handle.
        AppendMenuA(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), name);
    }
    AppendMenuA(menu, MF_STRING, 77, "plain");
    return menu;
}

// Texts of a menu's items, with "(grey)" for greyed ones.
std::vector<std::string> MenuTexts(HMENU menu) {
    // For a null menu GetMenuItemCount gives -1, so the loop does not run and the list stays
    // empty.
    std::vector<std::string> texts;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[64] = {};
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        // For a pop-up the returned value also holds its item count in the high byte, so only the
        // grey bit is tested.
        const bool grey = (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) != 0;
        texts.push_back(std::string(text) + (grey ? " (grey)" : ""));
    }
    return texts;
}

TEST(UipartsContainerMenus, MenusGatherTheControllersPopupsGreyedByTheirOwners) {
    TestWindow host("menu host", 400, 300);
    KSC(KSCInitControlsS, 0)();
    auto child = [&] {
        return CreateWindowExA(0, "STATIC", "owner", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, host.get(), nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    };
    HWND editor = child(), viewer = child();
    HMENU editor_menu = OwnerMenu("&File", "&Edit"), viewer_menu = OwnerMenu("&View", "&Help");
    TestContainer container;
    EXPECT_EQ(KSC(KSCCreateContainerMenuS, 4)(container.get()), nullptr) << "an empty container";
    HWND editor_controller = KSC(KSCCreateContainerMenuControllerS, 12)(editor, editor_menu, 0);
    // Bit 0x2 greys the entries while the viewer is shown and 0x4 withdraws them while it is
    // hidden. The editor's controller has neither.
    HWND viewer_controller = KSC(KSCCreateContainerMenuControllerS, 12)(viewer, viewer_menu, 0x2 | 0x4);
    container.Attach(editor_controller);
    container.Attach(viewer_controller);

    // The bar takes only the pop-ups, so "plain" is missing here; the sub menu made below takes
    // the plain commands too.
    HMENU bar = KSC(KSCCreateContainerMenuS, 4)(container.get());
    EXPECT_EQ(MenuTexts(bar), (std::vector<std::string>{"&File", "&Edit", "&View (grey)", "&Help (grey)"}));
    EXPECT_EQ(GetSubMenu(bar, 0), GetSubMenu(editor_menu, 0)) << "shared, not copied";
    HMENU all = KSC(KSCCreateContainerSubMenuS, 4)(container.get());
    EXPECT_EQ(MenuTexts(all), (std::vector<std::string>{"&File", "&Edit", "plain", "&View (grey)", "&Help (grey)",
                                                        "plain (grey)"}));
    // Plain DestroyMenu would also destroy the borrowed pop-ups, which still belong to the owners'
    // menus. The checks below make sure that those keep their pop-ups, their texts and their
    // ungreyed state.
    EXPECT_TRUE(KSC(KSCDeleteContainerMenuS, 4)(bar));
    EXPECT_TRUE(KSC(KSCDeleteContainerMenuS, 4)(all));
    EXPECT_FALSE(IsMenu(bar));
    EXPECT_TRUE(IsMenu(GetSubMenu(editor_menu, 1))) << "the borrowed pop-ups live on";
    EXPECT_EQ(MenuTexts(editor_menu), (std::vector<std::string>{"&File", "&Edit", "plain"}));
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(editor_menu, 0)), 1);

    // Hiding the viewer withdraws its item (0x4); a new menu leaves it out.
    ShowWindow(viewer, SW_HIDE);
    bar = KSC(KSCCreateContainerMenuS, 4)(container.get());
    EXPECT_EQ(MenuTexts(bar), (std::vector<std::string>{"&File", "&Edit"}));
    KSC(KSCDeleteContainerMenuS, 4)(bar);
    // A new menu for the editor's controller is what the next menu shows.
    EXPECT_EQ(KSC(KSCSetControllerMenuS, 8)(editor_controller, viewer_menu), 1);
    bar = KSC(KSCCreateContainerMenuS, 4)(container.get());
    // The same pop-ups are no longer grey, because they now come through the editor's controller.
    // The viewer is still hidden and adds nothing.
    EXPECT_EQ(MenuTexts(bar), (std::vector<std::string>{"&View", "&Help"}));
    KSC(KSCDeleteContainerMenuS, 4)(bar);
    EXPECT_EQ(KSC(KSCSetControllerMenuS, 8)(host.get(), nullptr), 1) << "no controller: nothing happens";
    // Destroyed only after the last bar that borrowed their pop-ups has been deleted.
    DestroyMenu(editor_menu);
    DestroyMenu(viewer_menu);
}

}  // namespace
}  // namespace ks::test
