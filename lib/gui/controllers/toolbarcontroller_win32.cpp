// Toolbar controllers: one item per button of the caller's array, whose
// state the toolbar view asks of the controller.
#include "lib/gui/controllers/controller.h"
#include "lib/gui/controllers/controllers.h"

namespace ks::gui {

namespace {

// Offers a caller's toolbar buttons to containers, each as an item holding its command and the
// address of its button. A toolbar view then asks the controller window for the rest: the button
// is copied from the array, the icons come from the owner, and the enabled state follows the owner
// through ItemsEnabled.
constexpr char kToolbarOwnerProperty[] = "KSCContainerToolbarParentData";
constexpr char kToolbarControllerProperty[] = "KSCContainerToolbarControllerData";

const TBBUTTON* ButtonOfItem(const KSCCONTAINERITEM& item) { return reinterpret_cast<const TBBUTTON*>(item.value2); }

LRESULT ButtonState(HWND controller, const ControllerData& data, TBBUTTONINFOA* info) {
    // A negative answer makes the view's TakeState leave the button alone; after 0 it writes info
    // back.
    if (info == nullptr || (info->dwMask & TBIF_STATE) == 0) {
        return -1;
    }
    const OwnerData* owner = data.owner == nullptr ? nullptr : OwnerOf(data.owner, kToolbarControllerKind);
    if (owner == nullptr) {
        return 0;
    }
    if (ItemsEnabled(ControllerStyle(controller), *owner)) {
        info->fsState |= TBSTATE_ENABLED;
    } else {
        // Only the enabled bit changes, so a checked button keeps its mark: 0x05 (enabled and
        // checked) becomes 0x01.
        info->fsState &= static_cast<BYTE>(~TBSTATE_ENABLED);
    }
    return 0;
}

bool HandleToolbarController(HWND controller, ControllerData& data, UINT message, WPARAM w, LPARAM l,
                             LRESULT& result) {
    switch (message) {
    case TB_GETBUTTONINFOA:
        result = ButtonState(controller, data, reinterpret_cast<TBBUTTONINFOA*>(l));
        return true;
    case kItemButton: {
        auto* request = reinterpret_cast<KSCITEMBUTTONREQUEST*>(l);
        const TBBUTTON* button = request == nullptr ? nullptr : ButtonOfItem(request->item);
        // The view gets a copy to fill with its own string and image indexes, which leaves the
        // caller's array as it was.
        if (button != nullptr && request->button != nullptr) {
            *request->button = *button;
        }
        result = button != nullptr ? 1 : 0;
        return true;
    }
    case kItemIcon: {
        auto* request = reinterpret_cast<KSCITEMICONREQUEST*>(l);
        const TBBUTTON* button = request == nullptr ? nullptr : ButtonOfItem(request->item);
        result = button == nullptr ? 0
                                   : SendMessageA(data.owner, kControllerIcon, w, reinterpret_cast<LPARAM>(button));
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

const ControllerKind kToolbarControllerKind{kToolbarOwnerProperty, kToolbarControllerProperty, true,
                                            HandleToolbarController};

HWND CreateToolbarController(HWND owner, int count, const TBBUTTON* buttons, DWORD style) {
    ControllerData record;
    record.buttons = buttons;
    for (int i = 0; buttons != nullptr && i < count; ++i) {
        // The view finds a button again by its command, so the commands in one toolbar must
        // differ; ButtonOfItem reads the address back.
        record.items.push_back({nullptr, static_cast<LPARAM>(buttons[i].idCommand), reinterpret_cast<LPARAM>(&buttons[i])});
    }
    return CreateController(owner, style, kToolbarControllerKind, std::move(record));
}

}  // namespace ks::gui
