// The button bar: a flat toolbar of 70-pixel text buttons with 24 x 24
// icons, whose commands go to the bar's parent.
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>

#include "lib/base/platform/entryguard.h"
#include "lib/gui/containers/iconlist.h"
#include "lib/gui/frames/frames.h"
#include "lib/gui/frames/ownrecord.h"
#include "lib/gui/window/windowclasses.h"

namespace ks::gui {

namespace {

// Wraps a common toolbar in a window of its own that owns the button pictures. WM_CREATE makes the
// toolbar and ties a record with two image lists to the bar; AppendButton then adds a picture to
// each list, a string to the toolbar and the button that refers to them. Sizes go down to the
// toolbar and commands up to the bar's parent, and the record is freed with the window's last
// message.
ClassSet bar_classes;

struct BarRecord {
    HWND toolbar = nullptr;
    int count = 0;
    // A toolbar button has a single image index for both states, so the two lists must grow in
    // step.
    IconList normal{24};
    IconList disabled{24};
};

LRESULT CALLBACK ButtonBarProc(HWND bar, UINT message, WPARAM w, LPARAM l) {
    return GuardEntry(LRESULT{0}, [&] {
        if (message == WM_CREATE) {
            auto record = std::make_unique<BarRecord>();
            record->toolbar = CreateToolbarEx(bar, WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | CCS_NODIVIDER, 0, 0, nullptr,
                                              0, nullptr, 0, 120, 40, 24, 24, sizeof(TBBUTTON));
            if (record->toolbar == nullptr) {
                // Refuses the creation, so CreateWindowExA returns null; the record goes with its
                // unique_ptr.
                return LRESULT{-1};
            }
            SendMessageA(record->toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(record->normal.get()));
            SendMessageA(record->toolbar, TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(record->disabled.get()));
            // Smallest and largest width are the same, so each button is 70 pixels wide whatever
            // its text, and not the 120 given at creation.
            SendMessageA(record->toolbar, TB_SETBUTTONWIDTH, 0, MAKELPARAM(kButtonBarWidth, kButtonBarWidth));
            KeepRecord(bar, std::move(record));
        } else if (BarRecord* record = RecordIn<BarRecord>(bar); record != nullptr && message == WM_SIZE) {
            // The toolbar fits itself to its parent when it gets a WM_SIZE.
            SendMessageA(record->toolbar, message, w, l);
        } else if (message == WM_COMMAND) {
            SendMessageA(GetParent(bar), message, w, l);
        } else if (message == WM_NCDESTROY) {
            // The record lives as long as the window (not only until WM_CLOSE).
            if (record != nullptr) {
                SendMessageA(record->toolbar, TB_SETIMAGELIST, 0, 0);
                SendMessageA(record->toolbar, TB_SETDISABLEDIMAGELIST, 0, 0);
            }
            FreeRecordAtEnd<BarRecord>(bar, message);
        }
        return DefWindowProcA(bar, message, w, l);
    });
}

}  // namespace

bool InitButtonBar(HINSTANCE instance) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    const ClassSpec specs[] = {
        {KSC_BUTTON_BAR_CLASS, CS_GLOBALCLASS, ButtonBarProc, nullptr, reinterpret_cast<HBRUSH>(COLOR_MENU + 1)},
    };
    return bar_classes.Register(instance, specs);
}

void TerminateButtonBar(HINSTANCE instance) { bar_classes.Unregister(instance); }

HWND CreateButtonBar(HINSTANCE instance, HWND parent) {
    // Registers the class first, so a caller can create a bar without an earlier InitButtonBar.
    if (!InitButtonBar(instance)) {
        return nullptr;
    }
    return CreateWindowExA(0, KSC_BUTTON_BAR_CLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr, instance,
                           nullptr);
}

bool AppendButton(HWND bar, const KSCBUTTON* button) {
    BarRecord* record = OwnRecord<BarRecord>(bar, ButtonBarProc);
    if (record == nullptr) {
        return false;
    }
    if (button == nullptr || button->text == nullptr) {
        return true;
    }
    ++record->count;
    ImageList_ReplaceIcon(record->normal.get(), -1, button->icon);
    const int image = ImageList_ReplaceIcon(record->disabled.get(), -1, button->disabled_icon);
    std::string text(button->text);
    // TB_ADDSTRINGA reads strings until an empty one, so the text needs a second zero: "Open" is
    // passed as "Open", zero, zero.
    text.push_back('\0');  // a list of one string
    TBBUTTON entry{};
    entry.iBitmap = image;
    entry.idCommand = button->command;
    entry.fsState = TBSTATE_ENABLED;
    entry.fsStyle = BTNS_BUTTON;
    // The answer is the index of the new string in the toolbar's list, and iString accepts such an
    // index in place of a pointer.
    entry.iString = SendMessageA(record->toolbar, TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(record->toolbar, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&entry));
    return true;
}

}  // namespace ks::gui
