// Input tests of the toolkit's miscellaneous helpers, driven as a user
// drives them with real keyboard and mouse input: a modeless dialog
// registered with KSCRegisterDialogS gets its keyboard navigation (Tab,
// Enter) while another window's modal loop runs, and loses it once
// unregistered; the list-view drag helpers select the item under the
// cursor, clear every selection state, and scroll when the cursor leaves
// the list above or below. They run alone (ctest test uiparts_input).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/windows/driver.h"
#include "tests/support/windows/references.h"
#include "tests/uiparts/containerkit.h"
#include "tests/uiparts/notifications.h"
#include "tests/support/windows/input.h"
#include "tests/uiparts/uiparts.h"

namespace ks::test {
namespace {

constexpr int kFirstEdit = 201;
constexpr int kSecondEdit = 202;

// The presses of the modeless dialog's default button (IDOK).
std::atomic<int> dialog_oks{0};

INT_PTR CALLBACK ModelessProc(HWND, UINT message, WPARAM w, LPARAM) {
    if (message == WM_COMMAND) {
        dialog_oks += LOWORD(w) == IDOK && HIWORD(w) == BN_CLICKED ? 1 : 0;
        return TRUE;
    }
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// An in-memory dialog template: two edit fields and a default button.
class DialogTemplate {
  public:
    DialogTemplate() {
        Header(WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT | DS_MODALFRAME, 3, 160, 70);
        Text(L"registered dialog");
        words_.push_back(8);  // point size of the font
        Text(L"MS Shell Dlg");
        Item(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 7, 146, 14,
             kFirstEdit, 0x0081);
        Item(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 27, 146, 14,
             kSecondEdit, 0x0081);
        Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 103, 48, 50, 14, IDOK, 0x0080,
             L"OK");
    }
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

  private:
    void Long(DWORD value) {
        words_.push_back(LOWORD(value));
        words_.push_back(HIWORD(value));
    }
    void Text(const wchar_t* text) {
        for (; *text != 0; ++text) {
            words_.push_back(static_cast<WORD>(*text));
        }
        words_.push_back(0);
    }
    void Header(DWORD style, WORD items, short cx, short cy) {
        Long(style);
        Long(0);  // extended style
        words_.push_back(items);
        for (short value : {short{40}, short{40}, cx, cy}) {
            words_.push_back(static_cast<WORD>(value));
        }
        words_.push_back(0);  // no menu
        words_.push_back(0);  // the dialog class
    }
    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom,
              const wchar_t* text = L"") {
        if (words_.size() % 2 != 0) {
            words_.push_back(0);  // items start on a DWORD
        }
        Long(style);
        Long(0);
        for (short value : {x, y, cx, cy}) {
            words_.push_back(static_cast<WORD>(value));
        }
        words_.push_back(id);
        words_.push_back(0xFFFF);
        words_.push_back(atom);
        Text(text);
        words_.push_back(0);  // no creation data
    }

    std::vector<WORD> words_;
};

POINT CentreOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// A message box's modal loop runs on this thread while `drive` types into
// the modeless `dialog`; the box is closed when the driver is done. The
// box's owner stands apart from the dialog, so that the box, centred on
// it, leaves the dialog free to click.
void WhileAModalLoopRuns(HWND dialog, const std::function<void()>& drive) {
    const TestWindow owner("box owner", 300, 200);
    MoveWindow(owner.get(), 760, 560, 300, 200, TRUE);
    RunWithDriver([&] { MessageBoxA(owner.get(), "a modal loop runs", "modal loop", MB_OK); },
                  [&] {
                      HWND box = WaitForWindow({"#32770", "modal loop"});
                      ASSERT_NE(box, nullptr);
                      // A click on the field: the first may only bring the
                      // dialog forward (its focus where it was left), a
                      // second then lands in the field, as a user clicks again.
                      HWND first = GetDlgItem(dialog, kFirstEdit);
                      bool focused = false;
                      for (int click = 0; click < 3 && !focused; ++click) {
                          ClickAt(CentreOf(first));
                          focused = WaitUntil([&] { return FocusOf(dialog) == first; }, 1500ms);
                      }
                      ASSERT_TRUE(focused) << "a click puts the focus into the first field";
                      drive();
                      PostMessageA(box, WM_COMMAND, IDOK, 0);
                  },
                  std::chrono::milliseconds(15000));
}

TEST(UipartsDialogFilterInput, ARegisteredDialogKeepsItsKeysDuringAnotherWindowsModalLoop) {
    KSC(KSCInitControlsS, 0)();
    const DialogTemplate shape;
    HWND dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), shape.get(), nullptr,
                                             ModelessProc, 0);
    ASSERT_NE(dialog, nullptr);
    HWND first = GetDlgItem(dialog, kFirstEdit);
    HWND second = GetDlgItem(dialog, kSecondEdit);
    dialog_oks = 0;

    // Registered: Tab moves to the next field, a letter lands there, Enter
    // presses the default button; registering twice keeps one entry.
    KSC(KSCRegisterDialogS, 4)(dialog);
    KSC(KSCRegisterDialogS, 4)(dialog);
    WhileAModalLoopRuns(dialog, [&] {
        PressKey(VK_TAB);
        EXPECT_TRUE(WaitUntil([&] { return FocusOf(dialog) == second; }))
            << "Tab moves the focus to the second field";
        PressKey('B');
        EXPECT_TRUE(WaitUntil([&] { return TextOf(second) == "b"; })) << TextOf(second);
        ExpectWindowMatches(dialog, "uiparts", "registered-dialog-tab");
        PressKey(VK_RETURN);
        EXPECT_TRUE(WaitUntil([&] { return dialog_oks == 1; }))
            << "Enter presses the default button";
    });
    EXPECT_EQ(dialog_oks, 1);

    // Unregistered: Tab goes to the field as a key of its own and the focus
    // stays; the letter after it shows that the Tab was handled before it.
    KSC(KSCUnregisterDialogS, 4)(dialog);
    KSC(KSCUnregisterDialogS, 4)(dialog);  // once more: nothing left to remove
    SetWindowTextA(first, "");
    WhileAModalLoopRuns(dialog, [&] {
        PressKey(VK_TAB);
        PressKey('A');
        EXPECT_TRUE(WaitUntil([&] { return TextOf(first) == "a"; })) << TextOf(first);
        EXPECT_EQ(FocusOf(dialog), first) << "without the filter Tab does not move the focus";
        EXPECT_EQ(TextOf(second), "b");
    });
    DestroyWindow(dialog);
}

// A list view of 60 rows in a window of its own, its rows 12 pixels high
// (so that the helper's scroll of 16 pixels moves at least a row), and the
// helpers run on its thread at the driver's request.
constexpr UINT kDragScroll = WM_APP + 1;
constexpr UINT kDragSelect = WM_APP + 2;
constexpr UINT kClearSelection = WM_APP + 3;

LRESULT CALLBACK DragHostProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    HWND list = FindWindowExA(window, nullptr, WC_LISTVIEWA, nullptr);
    switch (message) {
        case kDragScroll:
            return KSC(KSCListViewDragScrollS, 4)(list);
        case kDragSelect:
            KSC(KSCListViewDragSelectS, 4)(list);
            return 0;
        case kClearSelection:
            KSC(KSCListViewClearSelectionS, 4)(list);
            return 0;
        default:
            return DefWindowProcA(window, message, w, l);
    }
}

// A point of the screen left of and above the drag host.
constexpr int kAwayFromHost = 20;

struct DragScene {
    DragScene() {
        KSC(KSCInitControlsS, 0)();
        // The pointer away from where the host comes, wherever an earlier
        // test left it: a list header that had it over itself is drawn hot
        // until Wine's leave check runs, after the capture on a busy machine.
        MouseTo({kAwayFromHost, kAwayFromHost});
        host = CreateWindowExA(0, TestClass("KestrumDragHost", DragHostProc), "drag host",
                               WS_POPUP | WS_VISIBLE | WS_BORDER, 120, 120, 260, 200, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
        list = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
                               WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 10, 30, 230,
                               140, host, nullptr, nullptr, nullptr);
        font = CreateFontA(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Tahoma");
        SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = 200;
        column.pszText = const_cast<char*>("Name");
        SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
        for (int i = 0; i < 60; ++i) {
            std::string text = "row " + std::to_string(i);
            LVITEMA item{};
            item.mask = LVIF_TEXT;
            item.iItem = i;
            item.pszText = text.data();
            SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        }
        SetForegroundWindow(host);
    }
    ~DragScene() {
        DestroyWindow(host);
        DeleteObject(font);
    }
    int Top() const { return static_cast<int>(SendMessageA(list, LVM_GETTOPINDEX, 0, 0)); }
    UINT State(int item, UINT mask) const {
        return static_cast<UINT>(SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(item), mask));
    }
    void SetState(int item, UINT state) const {
        LVITEMA change{};
        change.stateMask = state;
        change.state = state;
        SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item),
                     reinterpret_cast<LPARAM>(&change));
    }
    // The centre of row `item`'s label on the screen.
    POINT Label(int item) const {
        RECT box{};
        box.left = LVIR_LABEL;
        SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&box));
        POINT at{box.left + 12, (box.top + box.bottom) / 2};
        ClientToScreen(list, &at);
        return at;
    }
    std::vector<int> WithState(UINT next) const {
        std::vector<int> items;
        for (int item = -1;
             (item = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(item), next))) >= 0;) {
            items.push_back(item);
        }
        return items;
    }
    HWND host = nullptr, list = nullptr;
    HFONT font = nullptr;
};

TEST(UipartsListViewDragInput, TheItemUnderTheCursorIsSelectedAndTheListScrollsAtItsEdges) {
    DragScene s;
    std::atomic<bool> done{false};
    RunWithDriver(
        [&] { PumpUntil([&] { return done.load(); }, std::chrono::milliseconds(12000)); },
        [&] {
            // The cursor over row 3's label: it alone is selected and
            // focused, and the list has the keyboard focus.
            s.SetState(0, LVIS_SELECTED | LVIS_FOCUSED);
            s.SetState(1, LVIS_SELECTED);
            s.SetState(5, LVIS_DROPHILITED);
            MouseTo(s.Label(3));
            SendMessageA(s.host, kDragSelect, 0, 0);
            EXPECT_EQ(s.WithState(LVNI_SELECTED), std::vector<int>{3});
            EXPECT_EQ(s.WithState(LVNI_FOCUSED), std::vector<int>{3});
            EXPECT_TRUE(s.WithState(LVNI_DROPHILITED).empty());
            EXPECT_EQ(FocusOf(s.host), s.list);
            ExpectWindowMatches(s.host, "uiparts", "list-view-drag-select");

            // Clearing leaves no item drop-highlighted, selected or focused.
            s.SetState(7, LVIS_DROPHILITED);
            s.SetState(8, LVIS_SELECTED | LVIS_DROPHILITED);
            SendMessageA(s.host, kClearSelection, 0, 0);
            for (UINT next : {UINT{LVNI_DROPHILITED}, UINT{LVNI_SELECTED}, UINT{LVNI_FOCUSED}}) {
                EXPECT_TRUE(s.WithState(next).empty()) << next;
            }

            // Beside a row but not on its label: nothing is selected.
            RECT client{};
            GetClientRect(s.list, &client);
            POINT blank{client.right - 6, (client.top + client.bottom) / 2};
            ClientToScreen(s.list, &blank);
            MouseTo(blank);
            SendMessageA(s.host, kDragSelect, 0, 0);
            EXPECT_TRUE(s.WithState(LVNI_SELECTED).empty());

            // Inside the list nothing scrolls; below it the list scrolls
            // down, above it up again, each time by a row or more.
            MouseTo(s.Label(2));
            EXPECT_EQ(SendMessageA(s.host, kDragScroll, 0, 0), 0);
            EXPECT_EQ(s.Top(), 0);
            RECT window{};
            GetWindowRect(s.list, &window);
            MouseTo({(window.left + window.right) / 2, window.bottom + 8});
            int top = s.Top();
            for (int i = 0; i < 3; ++i) {
                EXPECT_NE(SendMessageA(s.host, kDragScroll, 0, 0), 0);
                EXPECT_GT(s.Top(), top) << "below the list, step " << i;
                top = s.Top();
            }
            MouseTo({(window.left + window.right) / 2, window.top - 8});
            EXPECT_NE(SendMessageA(s.host, kDragScroll, 0, 0), 0);
            EXPECT_LT(s.Top(), top) << "above the list";
            done = true;
        },
        std::chrono::milliseconds(15000));
}

}  // namespace
}  // namespace ks::test
