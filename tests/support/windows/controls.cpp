/*
 * Plays the user's part on a dialog's controls: a helper puts a control in its new state, then
 * sends the parent the notification a real click or edit would have caused, so that the dialog's
 * own handler runs. The message box helpers wait for a box, read its text and press a button;
 * RunAnsweringBoxes does so from a driver function while the code under test is held inside the
 * box.
 */
#include "tests/support/windows/controls.h"

#include <atomic>

#include <commctrl.h>
#include <gtest/gtest.h>

#include "tests/support/windows/driver.h"
#include "tests/support/windows/references.h"

namespace ks::test {

void ExpectSeenWindowMatches(HWND window, std::string_view area, std::string_view name) {
    SendMessageA(window, WM_NCACTIVATE, TRUE, 0);
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Settle(window);
    ExpectWindowMatches(window, area, name);
}

// With several visible dialog children the last in z-order wins; null when none is visible.
HWND VisiblePage(HWND tab) {
    HWND shown = nullptr;
    for (HWND child = GetWindow(tab, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsWindowVisible(child) && ClassOf(child) == "#32770") {
            shown = child;
        }
    }
    return shown;
}

HWND ChooseTab(HWND tab, int index) {
    // TCM_SETCURSEL sends no TCN_SELCHANGE, so the parent would not switch pages without the
    // notice sent by hand below.
    SendMessageA(tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    NMHDR notice{tab, static_cast<UINT_PTR>(GetDlgCtrlID(tab)), static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageA(GetParent(tab), WM_NOTIFY, notice.idFrom, reinterpret_cast<LPARAM>(&notice));
    HWND page = VisiblePage(tab);
    Settle(page);
    return page;
}

void ClickListRow(HWND list, int row) {
    SelectListViewRow(list, row);
    NMITEMACTIVATE notice{};
    notice.hdr = {list, static_cast<UINT_PTR>(GetDlgCtrlID(list)), static_cast<UINT>(NM_CLICK)};
    notice.iItem = row;
    SendMessageA(GetParent(list), WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
    Settle(list);
}

void ChooseEntry(HWND page, int combo, const std::string& text) {
    ASSERT_TRUE(ChooseComboEntry(page, combo, text)) << text;
}

void Press(HWND page, int id) {
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

void Tick(HWND page, int id) {
    // BM_SETCHECK only sets the mark and notifies nobody; Press then delivers the click. The box
    // ends up checked even if it was before, where a real click could clear it.
    SendDlgItemMessageA(page, id, BM_SETCHECK, BST_CHECKED, 0);
    Press(page, id);
}

void TypeInto(HWND page, int edit, const std::string& text) {
    // Setting the text moves no focus, so the EN_KILLFOCUS that a page may wait for before it
    // takes the value is sent explicitly.
    SetWindowTextA(GetDlgItem(page, edit), text.c_str());
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(edit, EN_KILLFOCUS),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, edit)));
}

std::string Cell(HWND list, int row, int column) {
    char text[256] = {};
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

std::string AnswerMessageBox(const WindowQuery& query, int button) {
    HWND box = WaitForWindow(query);
    if (box == nullptr) {
        ADD_FAILURE() << "no message box";
        return {};
    }
    const std::string text = TextOf(GetDlgItem(box, 0xFFFF));
    Command(box, button);
    WaitClosed(box);
    return text;
}

std::vector<std::string> RunAnsweringBoxes(const std::function<void()>& under_test,
                                           const std::string& caption,
                                           const std::vector<int>& answers) {
    std::vector<std::string> texts;
    std::atomic<bool> ended{false};
    RunWithDriver(
        [&] {
            under_test();
            ended.store(true);
        },
        [&] {
            const WindowQuery query{"#32770", caption};
            for (;;) {
                // Reset on each round: a null after the wait means that the code ended or 30 s
                // passed without a box.
                HWND box = nullptr;
                // No box once the code under test has ended (or none came).
                static_cast<void>(WaitUntil(
                    [&] { return ended.load() || (box = FindWindowNow(query)) != nullptr; }, 30s));
                if (box == nullptr) {
                    return;
                }
                texts.push_back(TextOf(GetDlgItem(box, 0xFFFF)));
                // The text is already stored, so the first box has size 1 and takes answers[0];
                // with two answers, a third box gets IDOK.
                Command(box, texts.size() <= answers.size() ? answers[texts.size() - 1] : IDOK);
                if (!WaitClosed(box)) {
                    return;
                }
            }
        });
    return texts;
}

}  // namespace ks::test
