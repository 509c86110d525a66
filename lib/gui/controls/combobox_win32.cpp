// The combo box and its drop-down window.
#include "lib/gui/controls/combobox.h"

#include "lib/gui/window/windowclasses.h"

#include <array>
#include <memory>
#include <vector>

namespace ks::gui {

namespace {

// Builds a combo box out of standard controls: a field, for some kinds a button, and for kind 2 a
// separate drop-down window around a list box. ComboProc passes text messages to the field and the
// CB_ messages of the list to the list box; DropDownProc keeps its own record with the same
// field's handle. A button click lays out and shows the drop-down, and a mouse choice copies the
// text into the field and hides it. InitComboBox must register both classes before a box is
// created.
constexpr DWORD kListStyle = WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT | LBS_WANTKEYBOARDINPUT;

struct ComboRecord {
    int kind = 0;
    HWND edit = nullptr;
    HWND button = nullptr;
    HWND drop = nullptr;  // the drop-down window (kind 2)
    int width = 0;
    int height = 0;
    int max_drop = 0;
    // Set when the field gains the focus and cleared as the list opens. While it is clear, a click
    // on the button only puts the focus in the field, which sets it for the next click.
    bool edit_focused = false;
};

struct DropRecord {
    HWND edit = nullptr;
    HWND list = nullptr;
    // Set by a key press, so that the selection change it causes is not taken as a choice and the
    // list stays open.
    bool keyboard = false;
};

ClassSet combo_classes;

// The module of the window's class: the toolkit's, whoever created the window.
HINSTANCE InstanceOf(HWND window) {
    return reinterpret_cast<HINSTANCE>(GetClassLongPtrA(window, GCLP_HMODULE));
}

// The list's selection into the edit field; the selection's index.
LRESULT CopySelection(HWND list, HWND edit) {
    const LRESULT selected = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (selected == LB_ERR) {
        return LB_ERR;
    }
    const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(selected), 0);
    std::vector<char> text(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, '\0');
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text.data()));
    SetWindowTextA(edit, text.data());
    return selected;
}

HWND ListOf(const ComboRecord& r) {
    if (r.drop == nullptr) {
        return nullptr;
    }
    const auto* drop = RecordIn<DropRecord>(r.drop);
    return drop == nullptr ? nullptr : drop->list;
}

void LayoutCombo(const ComboRecord& r) {
    const int field = r.kind == 0 ? r.width : r.width - kComboButtonWidth;
    MoveWindow(r.edit, 0, 0, field, r.height, TRUE);
    if (r.button != nullptr) {
        MoveWindow(r.button, field, 0, kComboButtonWidth, r.height, TRUE);
    }
    if (r.drop != nullptr) {
        RECT edit{};
        GetWindowRect(r.edit, &edit);
        POINT corner{edit.left, edit.bottom};
        // The drop-down is a child of the combo box's parent, so the field's lower left corner
        // must be in that parent's client coordinates.
        ScreenToClient(GetParent(r.drop), &corner);
        const LRESULT count = SendMessageA(ListOf(r), LB_GETCOUNT, 0, 0);
        const LRESULT item = SendMessageA(ListOf(r), LB_GETITEMHEIGHT, 0, 0);
        // Five items of 16 pixels want 82; a limit of 60 cuts that to 60, a limit of 200 leaves
        // it.
        const int wanted = static_cast<int>(count * item) + 2;
        MoveWindow(r.drop, corner.x, corner.y, r.width, wanted < r.max_drop ? wanted : r.max_drop, TRUE);
    }
}

HWND Child(HWND parent, const char* cls, const char* text, DWORD style, HINSTANCE instance, LPVOID param = nullptr) {
    return CreateWindowExA(0, cls, text, WS_CHILD | style, 0, 0, 0, 0, parent, nullptr, instance, param);
}

LRESULT CreateCombo(HWND combo, const CREATESTRUCTA& create) {
    auto r = std::make_unique<ComboRecord>();
    r->kind = static_cast<int>(create.style & 3);
    // The drop-down's class is not global and the arrow is a resource, so both need the module
    // that registered the class, not the one creating the box.
    HINSTANCE instance = InstanceOf(combo);
    r->edit = Child(combo, "EDIT", "", WS_VISIBLE | ES_AUTOHSCROLL | (r->kind == 2 ? ES_READONLY : 0), instance);
    if (r->kind == 1) {
        r->button = Child(combo, "BUTTON", "...", WS_VISIBLE | BS_CENTER, instance);
    } else if (r->kind == 2) {
        r->button = Child(combo, "BUTTON", "", WS_VISIBLE | BS_BITMAP | BS_NOTIFY, instance);
        HANDLE arrow = LoadImageA(instance, MAKEINTRESOURCEA(kComboArrowBitmap), IMAGE_BITMAP, 0, 0,
                                  LR_LOADMAP3DCOLORS);
        SendMessageA(r->button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(arrow));
        // The drop-down lies beside the combo box, in its parent, hidden until asked for.
        r->drop = Child(create.hwndParent, KSC_DROPDOWN_CLASS, "", 0, instance, &r->edit);
    }
    KeepRecord(combo, std::move(r));
    return 0;
}

void ButtonClicked(ComboRecord& r) {
    if (r.kind == 2 && r.edit_focused) {
        r.edit_focused = false;
        // ComboProc does not follow moves of the combo box, so the drop-down's place is worked out
        // anew at each opening.
        LayoutCombo(r);
        ShowWindow(r.drop, SW_SHOW);
        SetWindowPos(r.drop, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetFocus(r.drop);
    } else {
        // Kind 1 opens the Select File dialog here once the toolkit has it.
        SetFocus(r.edit);
    }
}

LRESULT CALLBACK ComboProc(HWND combo, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_CREATE) {
        return CreateCombo(combo, *reinterpret_cast<const CREATESTRUCTA*>(l));
    }
    ComboRecord* r = RecordIn<ComboRecord>(combo);
    // WM_NCCREATE and others arrive before WM_CREATE, when there is no record yet, and need the
    // default handling.
    if (FreeRecordAtEnd<ComboRecord>(combo, message) || r == nullptr) {
        return DefWindowProcA(combo, message, w, l);
    }
    HWND list = ListOf(*r);
    switch (message) {
    case WM_DESTROY:
        if (r->drop != nullptr) {
            // Windows destroys a window's own children with it, but this one belongs to the
            // parent. Clearing the handle makes ListOf answer null from here on.
            DestroyWindow(r->drop);
            r->drop = nullptr;
        }
        break;
    case WM_SIZE:
        r->width = LOWORD(l);
        r->height = HIWORD(l);
        LayoutCombo(*r);
        return 0;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        return SendMessageA(r->edit, message, w, l);
    case WM_SETFOCUS:
        SetFocus(r->edit);
        return 0;
    case WM_SETFONT:
        SendMessageA(r->edit, message, w, l);
        SendMessageA(r->button, message, w, l);
        SendMessageA(list, message, w, l);
        break;
    case WM_CTLCOLORSTATIC:
        // A read-only edit field asks for its colours as a static control; the window brush makes
        // it look like an editable one.
        if (reinterpret_cast<HWND>(l) == r->edit) {
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        }
        break;
    case WM_COMMAND:
        // Menu commands carry a null l and a zero high word, which equals BN_CLICKED, so without
        // the null test they would match the missing button of kind 0.
        if (reinterpret_cast<HWND>(l) == r->button && r->button != nullptr && HIWORD(w) == BN_CLICKED) {
            ButtonClicked(*r);
            return 0;
        }
        if (reinterpret_cast<HWND>(l) == r->edit && HIWORD(w) == EN_SETFOCUS) {
            r->edit_focused = true;
        }
        break;
    case CB_SETEDITSEL:
        // l packs both ends, which EM_SETSEL takes separately: MAKELPARAM(2, 5) selects from 2 to
        // 5.
        return SendMessageA(r->edit, EM_SETSEL, LOWORD(l), HIWORD(l));
    case CB_ADDSTRING: {
        if (list == nullptr) {
            return CB_ERR;
        }
        // The list sorts, so the index depends on the text: "b" added to "a" and "c" gets 1 and
        // moves "c" to 2.
        const LRESULT index = SendMessageA(list, LB_ADDSTRING, w, l);
        LayoutCombo(*r);
        return index;
    }
    case CB_GETCOUNT:
        return list == nullptr ? CB_ERR : SendMessageA(list, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL:
        return list == nullptr ? CB_ERR : SendMessageA(list, LB_GETCURSEL, 0, 0);
    case CB_SETCURSEL: {
        if (list == nullptr) {
            return CB_ERR;
        }
        // A list box sends no notification for LB_SETCURSEL, so the field is updated here. An
        // index of -1 clears the selection and answers LB_ERR, which empties the field too.
        if (SendMessageA(list, LB_SETCURSEL, w, 0) == LB_ERR) {
            SetWindowTextA(r->edit, "");
            return CB_ERR;
        }
        return CopySelection(list, r->edit);
    }
    case CB_GETITEMDATA:
        return list == nullptr ? CB_ERR : SendMessageA(list, LB_GETITEMDATA, w, l);
    case CB_SETITEMDATA:
        return list == nullptr ? CB_ERR : SendMessageA(list, LB_SETITEMDATA, w, l);
    case kComboSetDropHeight:
        r->max_drop = static_cast<int>(w);
        break;
    default:
        break;
    }
    return DefWindowProcA(combo, message, w, l);
}

LRESULT CALLBACK DropDownProc(HWND drop, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_CREATE) {
        const auto& create = *reinterpret_cast<const CREATESTRUCTA*>(l);
        auto r = std::make_unique<DropRecord>();
        // Read while CreateCombo is still running and its record is alive; the handle is kept, not
        // the pointer.
        r->edit = create.lpCreateParams != nullptr ? *static_cast<HWND*>(create.lpCreateParams) : nullptr;
        r->list = Child(drop, "LISTBOX", "", WS_VISIBLE | kListStyle, InstanceOf(drop));
        KeepRecord(drop, std::move(r));
        return 0;
    }
    DropRecord* r = RecordIn<DropRecord>(drop);
    if (FreeRecordAtEnd<DropRecord>(drop, message) || r == nullptr) {
        return DefWindowProcA(drop, message, w, l);
    }
    switch (message) {
    case WM_SIZE:
        MoveWindow(r->list, 0, 0, LOWORD(l), HIWORD(l), TRUE);
        return 0;
    case WM_SETFOCUS:
        SetFocus(r->list);
        return 0;
    case WM_SETFONT:
        SendMessageA(r->list, message, w, l);
        break;
    case WM_VKEYTOITEM:
        r->keyboard = true;
        return -1;
    case WM_COMMAND:
        if (HIWORD(w) == LBN_SELCHANGE) {
            if (!r->keyboard) {
                CopySelection(r->list, r->edit);
                // Posted, not sent, so the list box finishes its notification before it is hidden.
                PostMessageA(drop, WM_CANCELMODE, 0, 0);
            }
            r->keyboard = false;
        }
        return 0;
    case WM_CANCELMODE:
        ShowWindow(drop, SW_HIDE);  // a choice made: the list goes away
        break;
    case LB_ADDSTRING:
    case LB_SETCURSEL:
    case LB_GETCURSEL:
    case LB_GETTEXT:
    case LB_GETCOUNT:
    case LB_GETITEMDATA:
    case LB_SETITEMDATA:
    case LB_GETITEMHEIGHT:
        // LB_GETTEXTLEN is not passed on, so CopySelection must be given the list box itself, not
        // this window.
        return SendMessageA(r->list, message, w, l);
    default:
        break;
    }
    return DefWindowProcA(drop, message, w, l);
}

}  // namespace

bool InitComboBox(HINSTANCE instance) {
    const ClassSpec specs[] = {
        {KSC_COMBOBOX_CLASS, CS_GLOBALCLASS, ComboProc, nullptr, GetSysColorBrush(COLOR_ACTIVECAPTION)},
        {KSC_DROPDOWN_CLASS, 0, DropDownProc, nullptr, nullptr},
    };
    return combo_classes.Register(instance, specs);
}

void TerminateComboBox(HINSTANCE instance) { combo_classes.Unregister(instance); }

}  // namespace ks::gui
