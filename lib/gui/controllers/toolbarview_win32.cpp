// The toolbar view of containers, in the property "KSCContainerToolbarData":
// one button per item, described by the item window, with its text in the
// toolbar's strings and its normal, hot and disabled icons in three image
// lists of the toolbar's image size.
#include <algorithm>

#include "lib/gui/containers/iconlist.h"
#include "lib/gui/containers/viewlink.h"
#include "lib/gui/controllers/controllers.h"

namespace ks::gui {

namespace {

constexpr char kToolbarProperty[] = "KSCContainerToolbarData";
constexpr int kButtonTextBuffer = 255;

// 16, 24, 32 or 48 by the smaller side of the toolbar's buttons.
int ImageSizeOf(HWND toolbar) {
    const auto size = static_cast<DWORD>(SendMessageA(toolbar, TB_GETBUTTONSIZE, 0, 0));
    const int smaller = std::min<int>(LOWORD(size), HIWORD(size));
    return smaller < 24 ? 16 : smaller < 32 ? 24 : smaller < 48 ? 32 : 48;
}

struct ToolbarData {
    explicit ToolbarData(int size) : image_size(size), normal(size), hot(size), disabled(size) {}
    int image_size;
    IconList normal, hot, disabled;
    int current = -1;  // the button of the item being replaced
    ViewLinks links;
};

// The item's button, with its text and icons added to the toolbar's; false
// when the item window supplies none.
bool ButtonFor(HWND toolbar, ToolbarData& data, const KSCCONTAINERITEM* item, TBBUTTON& button) {
    button = TBBUTTON{};
    KSCITEMBUTTONREQUEST request{*item, &button};
    if (SendMessageA(item->window, kItemButton, 0, reinterpret_cast<LPARAM>(&request)) == 0) {
        return false;
    }
    char text[kButtonTextBuffer + 1] = {};  // a list of one string: two NULs at its end
    if (ItemText(item, 0, text, kButtonTextBuffer) > 0) {
        button.iString = SendMessageA(toolbar, TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>(text));
    }
    const struct {
        WPARAM kind;
        IconList& list;
    } kinds[] = {{kIconHot, data.hot}, {kIconDisabled, data.disabled}, {kIconNormal, data.normal}};
    for (const auto& k : kinds) {
        if (HICON icon = ItemIcon(item, -1, k.kind, data.image_size)) {
            button.iBitmap = k.list.Append(icon);
        }
    }
    return true;
}

// The state the item window gives the button (controllers enable and disable).
void TakeState(HWND toolbar, const KSCCONTAINERITEM* item) {
    TBBUTTONINFOA info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_STATE;
    const auto command = static_cast<WPARAM>(item->value1);
    if (SendMessageA(toolbar, TB_GETBUTTONINFOA, command, reinterpret_cast<LPARAM>(&info)) >= 0 &&
        SendMessageA(item->window, TB_GETBUTTONINFOA, command, reinterpret_cast<LPARAM>(&info)) >= 0) {
        SendMessageA(toolbar, TB_SETBUTTONINFOA, command, reinterpret_cast<LPARAM>(&info));
    }
}

int ButtonCount(HWND toolbar) { return static_cast<int>(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0)); }

// Items before `index` in `container` that are not null.
int ItemsBefore(HWND container, int index) {
    int count = 0;
    const auto total = static_cast<int>(SendMessageA(container, kContainerCount, 0, 0));
    for (int i = 1; i < index && i <= total; ++i) {
        count += SendMessageA(container, kContainerItemAt, static_cast<WPARAM>(i), 0) != 0 ? 1 : 0;
    }
    return count;
}

// The buttons as FollowRows sees them.
struct Buttons {
    using Position = int;
    static constexpr int kNone = -1;
    HWND toolbar;
    ToolbarData& data;

    void Clear(const KSCCONTAINERNOTIFY&) {
        for (int button = ButtonCount(toolbar) - 1; button >= 0; --button) {
            SendMessageA(toolbar, TB_DELETEBUTTON, static_cast<WPARAM>(button), 0);
        }
    }
    void Insert(const KSCCONTAINERNOTIFY& n) {
        TBBUTTON button;
        if (ButtonFor(toolbar, data, n.item, button)) {
            SendMessageA(toolbar, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&button));
            TakeState(toolbar, n.item);
        }
    }
    int Find(const KSCCONTAINERNOTIFY&, const KSCCONTAINERITEM* item) {
        for (int index = 0; index < ButtonCount(toolbar); ++index) {
            TBBUTTON button{};
            if (SendMessageA(toolbar, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button)) &&
                button.idCommand == item->value1) {
                return index;
            }
        }
        return kNone;
    }
    void Replace(const KSCCONTAINERNOTIFY& n, int at) {
        if (at >= 0 && n.item == nullptr) {
            SendMessageA(toolbar, TB_DELETEBUTTON, static_cast<WPARAM>(at), 0);
            return;
        }
        TBBUTTON button;
        if (n.item == nullptr) {
            return;
        }
        const bool had_button = at >= 0;
        if (!had_button) {
            at = ItemsBefore(n.header.hwndFrom, static_cast<int>(n.index));
        }
        if (ButtonFor(toolbar, data, n.item, button)) {
            SendMessageA(toolbar, TB_INSERTBUTTONA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&button));
            TakeState(toolbar, n.item);
            if (had_button) {
                SendMessageA(toolbar, TB_DELETEBUTTON, static_cast<WPARAM>(at + 1), 0);
            }
        }
    }
    void Select(const KSCCONTAINERNOTIFY&, const KSCCONTAINERITEM*) {}
    void Focus(const KSCCONTAINERNOTIFY&, const KSCCONTAINERITEM*) {}
};

void FollowToolbar(HWND toolbar, ToolbarData& data, const KSCCONTAINERNOTIFY& n) {
    Buttons buttons{toolbar, data};
    FollowRows(buttons, data.current, n);
}

void ReleaseToolbar(HWND toolbar) {
    SendMessageA(toolbar, TB_SETIMAGELIST, 0, 0);
    SendMessageA(toolbar, TB_SETHOTIMAGELIST, 0, 0);
    SendMessageA(toolbar, TB_SETDISABLEDIMAGELIST, 0, 0);
}

constexpr WNDPROC kToolbarProc = ViewProc<ToolbarData, kToolbarProperty, FollowToolbar, ReleaseToolbar>;

}  // namespace

void CreateContainerToolbar(HWND toolbar) {
    if (toolbar == nullptr) {
        return;
    }
    if (ToolbarData* data = MakeView<ToolbarData>(toolbar, kToolbarProperty, kToolbarProc, ImageSizeOf(toolbar))) {
        SendMessageA(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        SendMessageA(toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(data->normal.get()));
        SendMessageA(toolbar, TB_SETHOTIMAGELIST, 0, reinterpret_cast<LPARAM>(data->hot.get()));
        SendMessageA(toolbar, TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(data->disabled.get()));
    }
}

}  // namespace ks::gui
