// What toolbar and menu controllers share: the owner's record (its
// controllers and whether it is shown and enabled) and the controller's
// record (its items and the containers it is attached to), with the rules
// that say whether the items are present and enabled.
#pragma once

#include <windows.h>

#include <vector>

#include "lib/gui/containers/container.h"

namespace ks::gui {

struct OwnerData {
    std::vector<HWND> controllers;
    bool visible = false;
    bool enabled = true;  // kept up to date; no rule reads it
};

struct Attachment {
    HWND container;
    int first;  // index of the controller's first item there
};

struct ControllerData {
    HWND owner = nullptr;
    HWND window = nullptr;
    std::vector<Attachment> attachments;
    std::vector<KSCCONTAINERITEM> items;
    const TBBUTTON* buttons = nullptr;  // toolbar controllers: the caller's array
    HMENU menu = nullptr;               // menu controllers: the caller's menu
};

// Handles a kind's own messages to its controllers; true when answered.
using ControllerHandler = bool (*)(HWND, ControllerData&, UINT, WPARAM, LPARAM, LRESULT&);

// A kind of controller: the properties of its records, whether its items
// are put in at attachment by the owner's visibility alone (toolbar
// controllers) or by the presence rule (menu controllers), and its own
// messages.
struct ControllerKind {
    const char* owner_property;
    const char* controller_property;
    bool attach_by_visibility;
    ControllerHandler handler;  // may be null
};

extern const ControllerKind kToolbarControllerKind;
extern const ControllerKind kMenuControllerKind;

ControllerData* ControllerOf(HWND controller, const ControllerKind& kind);
OwnerData* OwnerOf(HWND owner, const ControllerKind& kind);

// The style bits of a controller window.
DWORD ControllerStyle(HWND controller);
// Whether the items are in the containers, and enabled (not greyed), for
// an owner in this state; with no owner record they are present.
bool ItemsPresent(DWORD style, const OwnerData* owner);
bool ItemsEnabled(DWORD style, const OwnerData& owner);

// Makes a controller window of `kind` for `owner` (its owner record made
// and the owner procedure installed when it has none yet) with the items
// of `record`, each naming the controller window as made here. Null when
// any of it fails.
HWND CreateController(HWND owner, DWORD style, const ControllerKind& kind, ControllerData record);

}  // namespace ks::gui
