// The application window: from top to bottom an optional rebar (with the
// menu band), the client area, whose children each fill it, and an
// optional status bar; it fills its parent's client area and passes
// commands and notifications from inside up to its parent.
#include <windows.h>
#include <commctrl.h>

#include <memory>

#include "lib/base/platform/entryguard.h"
#include "lib/gui/frames/frames.h"
#include "lib/gui/frames/ownrecord.h"
#include "lib/gui/window/notification.h"
#include "lib/gui/window/windowclasses.h"

namespace ks::gui {

namespace {

// Stacks an application window's parts and routes their messages. Creation builds the rebar and
// status bar that the flags ask for, then the client area, and keeps their handles in a record
// tied to the window; AddApplWindowMenu adds the menu later. Each WM_SIZE runs Layout, which
// measures the bars and gives the rest to the client area, whose procedure then stretches its
// direct children. Commands and notifications climb from the client area to this window and on to
// its parent, except a change of the rebar's height, which leads to a new layout.
ClassSet appl_classes;

constexpr DWORD kRebarStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | CCS_NOPARENTALIGN | CCS_NODIVIDER | RBS_VARHEIGHT |
                              RBS_BANDBORDERS | RBS_REGISTERDROP | RBS_DBLCLKTOGGLE;
// Stored in the menu band's lParam, by which FindMenuBand recognises the band later.
constexpr LPARAM kMenuBandMark = 1;

// A null handle means that the window has no such part. The menu is the caller's window; the other
// three are created in Create.
struct ApplRecord {
    HWND rebar = nullptr;
    HWND menu = nullptr;
    HWND client = nullptr;
    HWND status = nullptr;
};

int WindowHeight(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect.bottom - rect.top;
}

// The order matters: the window takes its parent's size first, then the bars settle, and only then
// can their heights be measured. In an area 600 high with a rebar of 26 and a status bar of 20,
// the client area starts at 26 and is 554 high.
void Layout(HWND window, const ApplRecord& record) {
    RECT parent{};
    GetClientRect(GetParent(window), &parent);
    // This may send WM_SIZE and so enter Layout again, but the nested call finds the size already
    // right, and a move to the same size sends no further one.
    MoveWindow(window, 0, 0, parent.right, parent.bottom, TRUE);
    if (record.status != nullptr) {
        // A status bar finds its own place at the bottom of its parent on WM_SIZE and ignores the
        // size in the message.
        SendMessageA(record.status, WM_SIZE, 0, 0);
    }
    RECT own{};
    GetClientRect(window, &own);
    int top = 0;
    int height = own.bottom;
    if (record.rebar != nullptr) {
        // The rebar works out its height from its bands, so the 0 given here is no real height and
        // the result is measured afterwards.
        MoveWindow(record.rebar, 0, 0, own.right, 0, TRUE);
        top = WindowHeight(record.rebar);
    } else if (record.menu != nullptr) {
        MoveWindow(record.menu, 0, 0, own.right, kMenuBandHeight, TRUE);
        top = WindowHeight(record.menu);
    }
    height -= top;
    if (record.status != nullptr) {
        height -= WindowHeight(record.status);
    }
    MoveWindow(record.client, 0, top, own.right, height, TRUE);
    // Its children fill it again even when its size stayed.
    SendMessageA(record.client, WM_SIZE, SIZE_RESTORED, MAKELPARAM(own.right, height));
}

bool Create(HWND window, DWORD flags, HINSTANCE instance) {
    auto record = std::make_unique<ApplRecord>();
    if ((flags & kApplRebar) != 0) {
        record->rebar = CreateWindowExA(WS_EX_TOOLWINDOW, REBARCLASSNAMEA, "", kRebarStyle, 0, 0, 0, 0, window,
                                        nullptr, GetModuleHandleA(nullptr), nullptr);
        REBARINFO info{sizeof info, 0, nullptr};
        SendMessageA(record->rebar, RB_SETBARINFO, 0, reinterpret_cast<LPARAM>(&info));
    }
    if ((flags & kApplStatusBar) != 0) {
        record->status = CreateStatusWindowA(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, "", window, 0);
    }
    // The client class is registered without CS_GLOBALCLASS, so it is found only through the
    // instance that registered it.
    record->client = CreateWindowExA(0, KSC_APPL_CLIENT_CLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window, nullptr,
                                     instance, nullptr);
    // Messages that the new child windows cause before this point find no record and get the
    // default handling.
    KeepRecord(window, std::move(record));
    return true;
}

// A notification's code (WM_NOTIFY or the toolkit's own).
INT_PTR CodeOf(UINT message, LPARAM l) {
    if (l == 0) {
        return 0;
    }
    // The code in NMHDR is unsigned. Going through int keeps it negative in 64 bits:
    // RBN_HEIGHTCHANGE stays -831 and doesn't become 4294966465, so the comparison in
    // ApplWindowProc holds.
    return message == WM_NOTIFY ? static_cast<INT_PTR>(static_cast<int>(reinterpret_cast<const NMHDR*>(l)->code))
                                : reinterpret_cast<const Notification*>(l)->code;
}

LRESULT CALLBACK ApplWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    return GuardEntry(LRESULT{0}, [&] {
        if (message == WM_CREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(l);
            // The creation parameter is a pointer to the flags; a window created without one gets
            // neither rebar nor status bar.
            const DWORD flags = create->lpCreateParams != nullptr ? *static_cast<const DWORD*>(create->lpCreateParams) : 0;
            return Create(window, flags, create->hInstance) ? LRESULT{0} : LRESULT{-1};
        }
        ApplRecord* record = RecordIn<ApplRecord>(window);
        // Once the record has been freed it must not be touched, so that message goes straight to
        // the default procedure.
        if (record == nullptr || FreeRecordAtEnd<ApplRecord>(window, message)) {
            return DefWindowProcA(window, message, w, l);
        }
        switch (message) {
        case WM_SIZE:
            Layout(window, *record);
            return LRESULT{0};
        case WM_CLOSE:
            // The children close; the window and its record stay until it is destroyed.
            for (HWND* child : {&record->client, &record->status, &record->rebar}) {
                if (*child != nullptr) {
                    // A child may destroy itself on WM_CLOSE or refuse. Its handle is kept only if
                    // the window still exists, so later layouts don't use a dead rebar or status
                    // bar.
                    SendMessageA(*child, WM_CLOSE, 0, 0);
                    *child = IsWindow(*child) ? *child : nullptr;
                }
            }
            return LRESULT{0};
        case WM_NOTIFY:
        case kToolkitNotify:
            if (CodeOf(message, l) == static_cast<int>(RBN_HEIGHTCHANGE)) {
                // Posted, not sent, so that the rebar finishes its own resizing first. The zero
                // size does no harm, as Layout asks the windows for their sizes.
                PostMessageA(window, WM_SIZE, 0, 0);
            } else {
                SendMessageA(GetParent(window), message, w, l);
            }
            break;
        case WM_COMMAND:
            SendMessageA(GetParent(window), message, w, l);
            break;
        default:
            break;
        }
        return DefWindowProcA(window, message, w, l);
    });
}

BOOL CALLBACK FillClient(HWND child, LPARAM client) {
    const auto owner = reinterpret_cast<HWND>(client);
    // EnumChildWindows also visits the children's children, which must keep the size their own
    // parents gave them.
    if (GetParent(child) == owner) {
        RECT area{};
        GetClientRect(owner, &area);
        MoveWindow(child, 0, 0, area.right, area.bottom, TRUE);
    }
    return TRUE;
}

LRESULT CALLBACK ApplClientProc(HWND client, UINT message, WPARAM w, LPARAM l) {
    return GuardEntry(LRESULT{0}, [&] {
        switch (message) {
        case WM_SIZE:
            EnumChildWindows(client, FillClient, reinterpret_cast<LPARAM>(client));
            return LRESULT{0};
        case WM_COMMAND:
        case WM_NOTIFY:
        case kToolkitNotify:
            return SendMessageA(GetParent(client), message, w, l);
        default:
            return DefWindowProcA(client, message, w, l);
        }
    });
}

// Bands can be moved by the user, so the index is looked up afresh each time and not stored.
// Returns -1 when no band carries the mark.
int FindMenuBand(HWND rebar) {
    const auto count = static_cast<int>(SendMessageA(rebar, RB_GETBANDCOUNT, 0, 0));
    for (int band = 0; band < count; ++band) {
        REBARBANDINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = RBBIM_LPARAM;
        if (SendMessageA(rebar, RB_GETBANDINFOA, static_cast<WPARAM>(band), reinterpret_cast<LPARAM>(&info)) &&
            info.lParam == kMenuBandMark) {
            return band;
        }
    }
    return -1;
}

// Appends the band on a row of its own. The smallest, initial and largest child heights are all
// kMenuBandHeight, which fixes the band at 22 pixels although its style allows a variable height.
void InsertMenuBand(HWND rebar, HWND menu) {
    REBARBANDINFOA band{};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_LPARAM;
    band.fStyle = RBBS_BREAK | RBBS_CHILDEDGE | RBBS_VARIABLEHEIGHT | RBBS_GRIPPERALWAYS;
    band.hwndChild = menu;
    band.cxMinChild = 0;
    band.cyMinChild = kMenuBandHeight;
    band.cx = 0;
    band.cyChild = kMenuBandHeight;
    band.cyMaxChild = kMenuBandHeight;
    band.cyIntegral = 1;
    band.lParam = kMenuBandMark;
    SendMessageA(rebar, RB_INSERTBANDA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));
}

ApplRecord* ApplRecordOf(HWND window) { return OwnRecord<ApplRecord>(window, ApplWindowProc); }

}  // namespace

bool InitApplWindow(HINSTANCE instance) {
    // The rebar and status bar classes must be registered before Create can make such windows.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_COOL_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    const auto background = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    const ClassSpec specs[] = {
        {KSC_APPL_WINDOW_CLASS, CS_GLOBALCLASS, ApplWindowProc, nullptr, background},
        {KSC_APPL_CLIENT_CLASS, 0, ApplClientProc, nullptr, background},
    };
    return appl_classes.Register(instance, specs);
}

void TerminateApplWindow(HINSTANCE instance) { appl_classes.Unregister(instance); }

// The starting size of 100 by 100 doesn't last: creation itself sends a WM_SIZE, and Layout then
// fills the parent. The address of the local flags is good for long enough because WM_CREATE is
// handled before CreateWindowExA returns.
HWND CreateApplWindow(HINSTANCE instance, HWND parent, DWORD flags) {
    return CreateWindowExA(0, KSC_APPL_WINDOW_CLASS, "", WS_CHILD | WS_VISIBLE, 100, 100, 100, 100, parent, nullptr,
                           instance, &flags);
}

HWND ApplWindowPart(HWND window, int part) {
    const ApplRecord* record = ApplRecordOf(window);
    if (record == nullptr) {
        return nullptr;
    }
    switch (part) {
    case kApplClient:
        return record->client;
    case kApplRebarPart:
        return record->rebar;
    case kApplStatusPart:
        return record->status;
    case kApplMenuPart:
        return record->menu;
    default:
        return nullptr;
    }
}

// A second menu takes over the band of the first, so the rebar never gets two menu bands from
// here. The former menu window isn't destroyed.
bool AddApplWindowMenu(HWND window, HWND menu) {
    ApplRecord* record = ApplRecordOf(window);
    if (record == nullptr) {
        return false;
    }
    if (record->rebar != nullptr) {
        const int band = record->menu != nullptr ? FindMenuBand(record->rebar) : -1;
        if (band >= 0) {
            REBARBANDINFOA info{};
            info.cbSize = sizeof info;
            info.fMask = RBBIM_CHILD;
            info.hwndChild = menu;
            SendMessageA(record->rebar, RB_SETBANDINFOA, static_cast<WPARAM>(band), reinterpret_cast<LPARAM>(&info));
        } else {
            InsertMenuBand(record->rebar, menu);
        }
    } else {
        // Without a rebar the menu becomes a direct child, and Layout places it at the next
        // WM_SIZE.
        SetParent(menu, window);
    }
    record->menu = menu;
    return true;
}

}  // namespace ks::gui
