// Drag tracking and the windows that take drags of one kind.
#include "lib/gui/files/dragtrack.h"

#include <memory>

#include "lib/gui/window/notification.h"

namespace ks::gui {

namespace {

// Replaces a window's procedure for the length of a drag and, separately, for windows that take
// drags of one kind. BeginDrag stores a DragState as a window property, puts DragProc in place and
// captures the mouse; DragProc turns mouse moves, timer ticks and the button's release into
// questions sent through Ask, and EndDrag puts back what was there. TakerProc is the other side:
// it answers such questions from the kind stored on its own window.
constexpr const char* kDragProperty = "KSCDragData";
constexpr const char* kTakerProcProperty = "KSCDragTakerProc";
constexpr const char* kTakerKindProperty = "KSCDragTakerKind";

struct DragState {
    KSCDRAGINFO info;
    HWND target = nullptr;
    HCURSOR start_cursor = nullptr;
    WNDPROC previous_proc = nullptr;
    HANDLE previous_property = nullptr;
};

HWND OursUnderCursor() {
    POINT at{};
    GetCursorPos(&at);
    HWND under = WindowFromPoint(at);
    // With no window under the cursor this stays 0, which is not the id of this process, so the
    // result is null.
    DWORD process = 0;
    GetWindowThreadProcessId(under, &process);
    return process == GetCurrentProcessId() ? under : nullptr;
}

LRESULT Ask(HWND window, HWND about, int code, const KSCDRAGINFO& info) {
    return window == nullptr ? 0 : Notify(window, about, code, info.lData1, info.lData2);
}

// Must run before the state is freed and before the message is passed on: when one drag began on
// top of another, the previous procedure is DragProc again, and it has to find the outer drag's
// state in the property.
void EndDrag(HWND window, DragState* state) {
    ReleaseCapture();
    SetCursor(state->start_cursor);
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(state->previous_proc));
    if (state->previous_property != nullptr) {
        SetPropA(window, kDragProperty, state->previous_property);
    } else {
        RemovePropA(window, kDragProperty);
    }
}

LRESULT CALLBACK DragProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* state = static_cast<DragState*>(GetPropA(window, kDragProperty));
    // Copied out first, because two of the cases below free the state and the message is still
    // passed on after that.
    const WNDPROC previous = state->previous_proc;
    const KSCDRAGINFO& info = state->info;
    switch (message) {
    case WM_MOUSEMOVE: {
        HWND under = OursUnderCursor();
        if (Ask(under, info.hwndSource, kDragAsk, info) != 0) {
            state->target = under;
            Ask(under, under, kDragEntered, info);
            SetCursor(info.hcurAccept);
        } else {
            SetCursor(info.hcurRefuse);
        }
        break;
    }
    case WM_TIMER:
        if (w == info.uTimerId && state->target != nullptr) {
            Ask(state->target, info.hwndSource, kDragTick, info);
        }
        break;
    case WM_NCDESTROY: {
        // The window goes while the button is still down: the drag ends
        // with it, without an outcome.
        std::unique_ptr<DragState> ending(state);
        EndDrag(window, state);
        break;
    }
    case WM_LBUTTONUP: {
        std::unique_ptr<DragState> ending(state);
        if (info.uInterval > 0) {
            KillTimer(window, info.uTimerId);
        }
        HWND under = OursUnderCursor();
        // This answer alone decides: a window that said yes to 700 can still refuse here, and the
        // source then gets 705.
        const bool taken = Ask(under, info.hwndSource, kDropAsk, info) != 0;
        Ask(info.hwndSource, under, taken ? kDropTaken : kDropRefused, info);
        EndDrag(window, state);
        break;
    }
    default:
        break;
    }
    return CallWindowProcA(previous, window, message, w, l);
}

LRESULT CALLBACK TakerProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    const auto previous = reinterpret_cast<WNDPROC>(GetPropA(window, kTakerProcProperty));
    if (const Notification* n = NotificationOf(message, l)) {
        const auto kind = reinterpret_cast<std::intptr_t>(GetPropA(window, kTakerKindProperty));
        // A taker of kind 1 answers 1 to a 700 or 701 whose first field is 1, but 0 to a 700 with
        // 2 or to any 703. The previous procedure sees none of these.
        return (n->code == kDragAsk || n->code == kDropAsk) && n->fields[0] == kind ? 1 : 0;
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropA(window, kTakerProcProperty);
        RemovePropA(window, kTakerKindProperty);
    }
    return CallWindowProcA(previous, window, message, w, l);
}

}  // namespace

bool BeginDrag(HWND window, const KSCDRAGINFO& info) {
    if (window == nullptr) {
        return false;
    }
    auto state = std::make_unique<DragState>();
    // A copy, so the caller's structure may go at once; what lData2 points to must last until the
    // release.
    state->info = info;
    state->start_cursor = GetCursor();
    if (state->info.hcurAccept == nullptr) {
        state->info.hcurAccept = state->start_cursor;
    }
    if (state->info.hcurRefuse == nullptr) {
        state->info.hcurRefuse = state->start_cursor;
    }
    SetCursor(state->info.hcurAccept);
    state->previous_property = GetPropA(window, kDragProperty);
    // The property goes in before the procedure, as DragProc takes its state from there without a
    // test for null.
    if (!SetPropA(window, kDragProperty, state.get())) {
        return false;
    }
    state->previous_proc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DragProc)));
    SetCapture(window);
    if (info.uInterval > 0) {
        SetTimer(window, info.uTimerId, info.uInterval, nullptr);
    }
    state.release();  // freed at the release of the button
    return true;
}

void TakeDragsOfKind(HWND window, std::intptr_t kind) {
    // A window taking drags already keeps its first procedure: only the kind changes.
    if (GetPropA(window, kTakerProcProperty) == nullptr) {
        const auto previous = SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TakerProc));
        SetPropA(window, kTakerProcProperty, reinterpret_cast<HANDLE>(previous));
    }
    SetPropA(window, kTakerKindProperty, reinterpret_cast<HANDLE>(kind));
}

}  // namespace ks::gui
