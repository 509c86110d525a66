// The toolbar view of containers, and the controllers that put an owner
// window's toolbar buttons or menu into every container they are attached
// to, withdrawing, disabling or greying them as the owner is shown, hidden
// or disabled; and menus built from the menu controllers of a container.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "lib/gui/containers/container.h"

namespace ks::gui {

// Style bits of a controller: what happens to its buttons or menu items.
constexpr DWORD kWithdrawWhileShown = 0x0001;
constexpr DWORD kDisableWhileShown = 0x0002;
constexpr DWORD kWithdrawWhileHidden = 0x0004;
constexpr DWORD kDisableWhileHidden = 0x0008;
constexpr DWORD kDisableWhileShownToo = 0x0020;

// Sent by a toolbar controller to its owner: wParam the icon kind, lParam
// the button in the caller's array; answers an icon or 0.
constexpr UINT kControllerIcon = 0x82BC;

// Toolbars: one button per item, with the item's text and icons; the image
// size follows the toolbar's button size.
void CreateContainerToolbar(HWND toolbar);

// A hidden child window of `owner` whose items are the `count` buttons of
// `buttons` (the caller's, living as long as the controller); null when it
// cannot be made.
HWND CreateToolbarController(HWND owner, int count, const TBBUTTON* buttons, DWORD style);
// The same with one item carrying the owner's menu.
HWND CreateMenuController(HWND owner, HMENU menu, DWORD style);
void SetControllerMenu(HWND controller, HMENU menu);

// A menu bar of the pop-ups (`popups_only`) or a menu of every item of the
// menus of a container's menu controllers, greyed by their owners' state;
// null for an empty container. The pop-ups are shared, not copied.
HMENU ContainerMenu(HWND container, bool popups_only);
// Takes a menu made by ContainerMenu apart without destroying the pop-ups.
BOOL DeleteContainerMenu(HMENU menu);

}  // namespace ks::gui
