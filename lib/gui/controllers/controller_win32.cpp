// The procedures of controllers and of their owners.
#include "lib/gui/controllers/controller.h"

#include <algorithm>
#include <memory>

#include "lib/base/platform/entryguard.h"
#include "lib/gui/controllers/controllers.h"
#include "lib/gui/window/subclass.h"
#include "lib/gui/window/windowclasses.h"

namespace ks::gui {

namespace {

// One window may own controllers of both kinds, each kind with its own owner record, so OwnerProc
// goes through the whole table.
const ControllerKind* const kKinds[] = {&kToolbarControllerKind, &kMenuControllerKind};

// A controller's kind is told by which property holds its record. The answer is null before
// CreateController sets that property and after EndController removes it.
const ControllerKind* KindOfController(HWND controller) {
    for (const ControllerKind* kind : kKinds) {
        if (ControllerOf(controller, *kind) != nullptr) {
            return kind;
        }
    }
    return nullptr;
}

// Puts every item (or a null placeholder) into every container attached.
void Refresh(const ControllerKind& kind, const OwnerData& owner) {
    // Copied because the messages sent below can lead to controllers being destroyed, and
    // EndController erases from the owner's list. A controller that has lost its record by its
    // turn is skipped.
    const std::vector<HWND> controllers = owner.controllers;
    for (HWND controller : controllers) {
        const ControllerData* data = ControllerOf(controller, kind);
        if (data == nullptr) {
            continue;
        }
        const bool present = ItemsPresent(ControllerStyle(controller), &owner);
        // Copied for the same reason: an attach or detach notification changes data->attachments.
        const std::vector<Attachment> attachments = data->attachments;
        for (const Attachment& at : attachments) {
            for (std::size_t i = 0; i < data->items.size(); ++i) {
                // A null item leaves a placeholder, so positions hold while items are withdrawn.
                // With first = 5 and three items, slots 5, 6 and 7 are rewritten whether the items
                // are present or not.
                const auto* item = present ? &data->items[i] : nullptr;
                SendMessageA(at.container, kContainerReplace, static_cast<WPARAM>(at.first) + i,
                             reinterpret_cast<LPARAM>(item));
            }
        }
    }
}

// Runs once per kind for each message and does nothing when the window has no owner record of that
// kind. Only messages that can change the owner's state go on to Refresh; the rest return early.
void OnOwnerMessage(HWND window, const ControllerKind& kind, UINT message, WPARAM w, LPARAM l) {
    OwnerData* owner = OwnerOf(window, kind);
    if (owner == nullptr) {
        return;
    }
    switch (message) {
    case WM_DESTROY: {
        // Each DestroyWindow runs EndController, which erases the controller from
        // owner->controllers, so the loop needs its own copy.
        const std::vector<HWND> controllers = owner->controllers;
        for (HWND controller : controllers) {
            DestroyWindow(controller);
        }
        // Deleted only after the loop, because every ending controller still looks this record up
        // to take itself off the list.
        delete OwnerOf(window, kind);
        RemovePropA(window, kind.owner_property);
        return;
    }
    case WM_ENABLE:
        owner->enabled = w != 0;
        break;
    case WM_SHOWWINDOW:
        owner->visible = w != 0;
        break;
    case WM_WINDOWPOSCHANGED: {
        // With neither flag set, as in a plain move or resize, `visible` keeps its value.
        const auto* position = reinterpret_cast<const WINDOWPOS*>(l);
        if ((position->flags & SWP_SHOWWINDOW) != 0) {
            owner->visible = true;
        } else if ((position->flags & SWP_HIDEWINDOW) != 0) {
            owner->visible = false;
        }
        break;
    }
    default:
        return;
    }
    Refresh(kind, *owner);
}

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    return GuardEntry(LRESULT{0}, [&] {
        for (const ControllerKind* kind : kKinds) {
            OnOwnerMessage(window, *kind, message, w, l);
        }
        return PrevWindowProc(OwnerProc, window, message, w, l);
    });
}

void DropAttachment(ControllerData& data, HWND container) {
    std::erase_if(data.attachments, [&](const Attachment& at) { return at.container == container; });
}

void Attached(HWND controller, const ControllerKind& kind, HWND container) {
    ControllerData* data = ControllerOf(controller, kind);
    // Drops an entry left from an earlier attachment, so a container is listed once, with its
    // current first index.
    DropAttachment(*data, container);
    const OwnerData* owner = data->owner == nullptr ? nullptr : OwnerOf(data->owner, kind);
    // The two rules can differ. For a hidden owner and a style without withdraw bits, attaching by
    // visibility appends placeholders, while ItemsPresent answers true and the items themselves go
    // in.
    const bool shown = kind.attach_by_visibility ? owner == nullptr || owner->visible
                                                 : ItemsPresent(ControllerStyle(controller), owner);
    int first = 0;
    for (std::size_t i = 0; i < data->items.size(); ++i) {
        auto* item = shown ? &data->items[i] : nullptr;
        // Placeholders are appended too, so that Refresh later has a slot to replace for each
        // item.
        const auto index = static_cast<int>(SendMessageA(container, kContainerAppend, 0, reinterpret_cast<LPARAM>(item)));
        // The controller may end while the container handles the message, so the record is looked
        // up again before it is used.
        data = ControllerOf(controller, kind);
        if (data == nullptr) {
            return;
        }
        // Only the first index is kept; Refresh and EndController reach item i at first + i, which
        // relies on the items standing in consecutive slots.
        first = i == 0 ? index : first;
    }
    data->attachments.push_back({container, first});
}

void EndController(HWND controller, const ControllerKind& kind) {
    // The items go with the record: each container gets placeholders in
    // their place (its views withdraw them) before the controller detaches.
    // Each container's detach notification removes its attachment.
    for (ControllerData* data = ControllerOf(controller, kind); data != nullptr && !data->attachments.empty();
         data = ControllerOf(controller, kind)) {
        // A copy, since the entry is removed from the vector while the container detaches.
        const Attachment at = data->attachments.back();
        for (std::size_t i = 0; i < data->items.size(); ++i) {
            SendMessageA(at.container, kContainerReplace, static_cast<WPARAM>(at.first) + i, 0);
        }
        const HWND container = at.container;
        SendMessageA(container, kContainerDetach, reinterpret_cast<WPARAM>(controller), 0);
        if (data = ControllerOf(controller, kind); data != nullptr) {
            DropAttachment(*data, container);  // also when that was no container any more
        }
    }
    ControllerData* data = ControllerOf(controller, kind);
    // The owner's record is still there when the owner's own WM_DESTROY caused this, and also when
    // the controller is destroyed alone; in both cases the owner must forget this handle.
    if (OwnerData* owner = data->owner == nullptr ? nullptr : OwnerOf(data->owner, kind)) {
        std::erase(owner->controllers, controller);
    }
    delete data;
    RemovePropA(controller, kind.controller_property);
}

LRESULT CALLBACK ControllerProc(HWND controller, UINT message, WPARAM w, LPARAM l) {
    return GuardEntry(LRESULT{0}, [&] {
        const ControllerKind* kind = KindOfController(controller);
        if (kind == nullptr) {
            return PrevWindowProc(ControllerProc, controller, message, w, l);
        }
        ControllerData* data = ControllerOf(controller, *kind);
        LRESULT result = 0;
        if (message == WM_DESTROY) {
            // The record is gone after this, so `data` must not be used below; the message itself
            // is still passed on.
            EndController(controller, *kind);
        } else if (const KSCCONTAINERNOTIFY* n = ContainerNotification(message, l)) {
            if (n->header.code == kViewAttached) {
                Attached(controller, *kind, n->header.hwndFrom);
            } else if (n->header.code == kViewDetached) {
                DropAttachment(*data, n->header.hwndFrom);
            }
        } else if (kind->handler != nullptr && kind->handler(controller, *data, message, w, l, result)) {
            // The one path that does not pass the message on: the handler has answered it and set
            // `result`.
            return result;
        }
        return PrevWindowProc(ControllerProc, controller, message, w, l);
    });
}

}  // namespace

ControllerData* ControllerOf(HWND controller, const ControllerKind& kind) {
    return static_cast<ControllerData*>(GetPropA(controller, kind.controller_property));
}

OwnerData* OwnerOf(HWND owner, const ControllerKind& kind) {
    return static_cast<OwnerData*>(GetPropA(owner, kind.owner_property));
}

DWORD ControllerStyle(HWND controller) { return static_cast<DWORD>(GetWindowLongA(controller, GWL_STYLE)); }

// Only the bit for the owner's present state counts. With kWithdrawWhileHidden alone, the items
// are present while the owner is shown and withdrawn while it is hidden.
bool ItemsPresent(DWORD style, const OwnerData* owner) {
    if (owner == nullptr) {
        return true;
    }
    return (style & (owner->visible ? kWithdrawWhileShown : kWithdrawWhileHidden)) == 0;
}

// While the owner is shown, either of two bits is enough to grey the items; while it is hidden,
// only kDisableWhileHidden does.
bool ItemsEnabled(DWORD style, const OwnerData& owner) {
    return (style & (owner.visible ? kDisableWhileShown | kDisableWhileShownToo : kDisableWhileHidden)) == 0;
}

HWND CreateController(HWND owner, DWORD style, const ControllerKind& kind, ControllerData record) {
    if (owner == nullptr) {
        return nullptr;
    }
    // Later controllers of the same kind share the record made for the first one.
    if (OwnerOf(owner, kind) == nullptr) {
        auto made = std::make_unique<OwnerData>();
        const auto owner_style = static_cast<DWORD>(GetWindowLongA(owner, GWL_STYLE));
        // The starting state comes from the window's own style bits, since OwnerProc sees only
        // messages sent after it is installed.
        made->visible = (owner_style & WS_VISIBLE) != 0;
        made->enabled = (owner_style & WS_DISABLED) == 0;
        if (!SetPropA(owner, kind.owner_property, made.get())) {
            return nullptr;
        }
        // From here the window property holds the record, and OnOwnerMessage frees it at
        // WM_DESTROY.
        made.release();
        SubclassWindow(owner, OwnerProc);
    }
    HWND controller = CreateWindowExA(0, KSC_MESSAGE_ONLY_CLASS, "", WS_CHILD, 0, 0, 0, 0, owner, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
    if (controller == nullptr) {
        return nullptr;
    }
    // The caller's bits join those the window already has; ControllerStyle reads them back for
    // ItemsPresent and ItemsEnabled.
    SetWindowLongA(controller, GWL_STYLE, static_cast<LONG>(ControllerStyle(controller) | style));
    auto data = std::make_unique<ControllerData>(std::move(record));
    data->owner = owner;
    data->window = controller;
    for (KSCCONTAINERITEM& item : data->items) {
        item.window = controller;
    }
    OwnerOf(owner, kind)->controllers.push_back(controller);
    // Until the property is set on the next line, ControllerProc finds no kind for this window and
    // simply passes messages on.
    SubclassWindow(controller, ControllerProc);
    // The property takes over the record; EndController deletes it.
    SetPropA(controller, kind.controller_property, data.release());
    return controller;
}

}  // namespace ks::gui
