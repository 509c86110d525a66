// The exports of containers and their list, tab and tree views.
#include "lib/base/platform/entryguard.h"
#include "lib/gui/containers/views.h"
#include "toolkit/uiparts.h"

// The lambda returns 1 after the call, so nothing that CreateContainer itself gives back reaches
// the caller.
int WINAPI KSCCreateContainerS(HWND hwnd) {
    return ks::GuardEntry(1, [&] {
        ks::gui::CreateContainer(hwnd);
        return 1;
    });
}

// Hands on the index from ItemIndex unchanged. The value given to GuardEntry is -1 here and not 0,
// since 0 can be an index.
int WINAPI KSCGetItemIndexS(HWND hwndContainer, PKSCCONTAINERITEM pItem) {
    return ks::GuardEntry(-1, [&] { return ks::gui::ItemIndex(hwndContainer, pItem); });
}

int WINAPI KSCSelectItemS(HWND hwndContainer, PKSCCONTAINERITEM pItem) {
    return ks::GuardEntry(-1, [&] { return ks::gui::SelectItem(hwndContainer, pItem); });
}

int WINAPI KSCFocusItemS(HWND hwndContainer, PKSCCONTAINERITEM pItem) {
    return ks::GuardEntry(-1, [&] { return ks::gui::FocusItem(hwndContainer, pItem); });
}

int WINAPI KSCCreateContainerListS(HWND hwndList) {
    // The comma operator drops whatever CreateContainerList yields and makes the lambda return the
    // int 1.
    return ks::GuardEntry(1, [&] { return ks::gui::CreateContainerList(hwndList), 1; });
}

int WINAPI KSCGetContainerListItemIndexS(HWND hwndList, PKSCCONTAINERITEM pItem) {
    return ks::GuardEntry(-1, [&] { return ks::gui::ContainerListRow(hwndList, pItem); });
}

// The WPARAM has no name because the check does not use it; it stays in the signature for callers
// that pass on a whole window message. The two output pointers travel together as one braced
// argument, and the column pointer goes separately.
int WINAPI KSCIsContainerListClickedS(HWND hwndList, UINT uMsg, WPARAM, LPARAM lParam, HWND* phwndContainer,
                                      PKSCCONTAINERITEM* ppItem, int* pnColumn) {
    return ks::GuardEntry(0, [&] {
        return ks::gui::IsContainerListClicked(hwndList, uMsg, lParam, {phwndContainer, ppItem}, pnColumn) ? 1 : 0;
    });
}

// Differs from the click check in having no column to report; the bool becomes 1 or 0.
int WINAPI KSCIsContainerListFocusedS(HWND hwndList, UINT uMsg, WPARAM, LPARAM lParam, HWND* phwndContainer,
                                      PKSCCONTAINERITEM* ppItem) {
    return ks::GuardEntry(0, [&] {
        return ks::gui::IsContainerListFocused(hwndList, uMsg, lParam, {phwndContainer, ppItem}) ? 1 : 0;
    });
}

int WINAPI KSCIsContainerListSelectedS(HWND hwndList, UINT uMsg, WPARAM, LPARAM lParam, HWND* phwndContainer,
                                       PKSCCONTAINERITEM* ppItem) {
    return ks::GuardEntry(0, [&] {
        return ks::gui::IsContainerListSelected(hwndList, uMsg, lParam, {phwndContainer, ppItem}) ? 1 : 0;
    });
}

int WINAPI KSCCreateContainerTabS(HWND hwndTab) {
    return ks::GuardEntry(1, [&] { return ks::gui::CreateContainerTab(hwndTab), 1; });
}

// A separate entry from KSCCreateContainerTabS: the two take the same window argument but call
// different functions, so a change to one kind of tab does not carry over to the other.
int WINAPI KSCCreateContainerDialogTabS(HWND hwndTab) {
    return ks::GuardEntry(1, [&] { return ks::gui::CreateContainerDialogTab(hwndTab), 1; });
}

// Takes the message as the list checks do, so a window procedure can offer a message to each of
// them in the same form.
int WINAPI KSCIsContainerTabSelectedS(HWND hwndTab, UINT uMsg, WPARAM, LPARAM lParam, HWND* phwndContainer,
                                      PKSCCONTAINERITEM* ppItem) {
    return ks::GuardEntry(0, [&] {
        return ks::gui::IsContainerTabSelected(hwndTab, uMsg, lParam, {phwndContainer, ppItem}) ? 1 : 0;
    });
}

// As with lists and tabs, the 1 says nothing about what CreateContainerTree did.
int WINAPI KSCCreateContainerTreeS(HWND hwndTree) {
    return ks::GuardEntry(1, [&] { return ks::gui::CreateContainerTree(hwndTree), 1; });
}
