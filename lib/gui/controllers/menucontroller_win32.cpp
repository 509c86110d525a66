// Menu controllers: one item carrying the owner's menu; and menus built
// from the menu controllers of a container.
#include "lib/gui/controllers/controller.h"
#include "lib/gui/controllers/controllers.h"

namespace ks::gui {

namespace {

// Puts an owner's menu into containers as a single item and builds one combined menu from such
// items. ContainerMenu finds the controller record behind each item window and lets AppendFrom
// copy the entries, greyed as Greying judges the owner. Pop-ups stay shared with their source
// menus, so a combined menu must go back through DeleteContainerMenu, not straight to DestroyMenu.
constexpr char kMenuOwnerProperty[] = "KSCContainerMenuParentData";
constexpr char kMenuControllerProperty[] = "KSCContainerMenuControllerData";
constexpr int kMenuTextBuffer = 100;

// MFS_GRAYED or 0 for the items of a controller's menu.
UINT Greying(HWND controller, const ControllerData& data) {
    const OwnerData* owner = data.owner == nullptr ? nullptr : OwnerOf(data.owner, kMenuControllerKind);
    // With no owner record there is nothing to judge by, and the items are not greyed.
    return owner == nullptr || ItemsEnabled(ControllerStyle(controller), *owner) ? 0 : MFS_GRAYED;
}

void AppendFrom(HMENU target, HMENU source, UINT greying, bool popups_only) {
    for (int position = 0; position < GetMenuItemCount(source); ++position) {
        if (popups_only && GetSubMenu(source, position) == nullptr) {
            continue;
        }
        char text[kMenuTextBuffer] = {};
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_TYPE | MIIM_DATA;
        info.dwTypeData = text;
        info.cch = kMenuTextBuffer;
        if (!GetMenuItemInfoA(source, static_cast<UINT>(position), TRUE, &info)) {
            continue;
        }
        // The source's own grey state is dropped and the other bits stay: MFS_CHECKED | MFS_GRAYED
        // (0xB) becomes 0x8 when greying is 0 and stays 0xB otherwise.
        info.fState = (info.fState & ~static_cast<UINT>(MFS_GRAYED)) | greying;
        InsertMenuItemA(target, static_cast<UINT>(GetMenuItemCount(target)), TRUE, &info);
    }
}

}  // namespace

const ControllerKind kMenuControllerKind{kMenuOwnerProperty, kMenuControllerProperty, false, nullptr};

HWND CreateMenuController(HWND owner, HMENU menu, DWORD style) {
    ControllerData record;
    record.menu = menu;
    record.items.push_back({nullptr, 0, 0});
    return CreateController(owner, style, kMenuControllerKind, std::move(record));
}

void SetControllerMenu(HWND controller, HMENU menu) {
    ControllerData* data = ControllerOf(controller, kMenuControllerKind);
    if (data == nullptr) {
        return;
    }
    data->menu = menu;
    // The views learn of the change; the item is sent even while withdrawn.
    const std::vector<Attachment> attachments = data->attachments;
    for (const Attachment& at : attachments) {
        // The container's answer to the send can run code that changes or ends the controller, so
        // the record is looked up again each time and the loop runs over a copy.
        if ((data = ControllerOf(controller, kMenuControllerKind)) == nullptr) {
            return;
        }
        SendMessageA(at.container, kContainerReplace, static_cast<WPARAM>(at.first),
                     reinterpret_cast<LPARAM>(&data->items.front()));
    }
}

HMENU ContainerMenu(HWND container, bool popups_only) {
    const auto count = static_cast<int>(SendMessageA(container, kContainerCount, 0, 0));
    if (count < 1) {
        return nullptr;
    }
    HMENU menu = CreateMenu();
    // Container items count from 1; a failed CreateMenu skips the loop and yields null.
    for (int index = 1; menu != nullptr && index <= count; ++index) {
        const auto* item =
            reinterpret_cast<const KSCCONTAINERITEM*>(SendMessageA(container, kContainerItemAt, static_cast<WPARAM>(index), 0));
        const ControllerData* data = item == nullptr ? nullptr : ControllerOf(item->window, kMenuControllerKind);
        if (data != nullptr && data->menu != nullptr) {
            AppendFrom(menu, data->menu, Greying(item->window, *data), popups_only);
        }
    }
    return menu;
}

BOOL DeleteContainerMenu(HMENU menu) {
    while (menu != nullptr && GetMenuItemCount(menu) > 0) {
        // DestroyMenu would destroy pop-ups still in the menu. The rest move up after each
        // removal, so position 0 serves until none is left; a failed removal must end the loop, as
        // the count no longer falls.
        if (!RemoveMenu(menu, 0, MF_BYPOSITION)) {
            break;
        }
    }
    return DestroyMenu(menu);
}

}  // namespace ks::gui
