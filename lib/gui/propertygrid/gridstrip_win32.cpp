// The property grid's button strip: a tool tray whose two buttons switch
// between the categorised and the sorted view, lit while the mouse is over
// them.
#include "lib/base/platform/entryguard.h"
#include "lib/gui/propertygrid/gridrecord.h"
#include "lib/gui/window/subclass.h"
#include "lib/gui/window/windowclasses.h"

namespace ks::gui {

namespace {

// Raised (hot) or sunken (pressed) edges, or a plain frame in the menu colour.
void DrawFrame(HDC dc, const StripButton& button) {
    // A flat button gets a frame in the background colour, which covers the edges left from a hot
    // or pressed state.
    const RECT& r = button.rect;
    if (button.state == kStripFlat) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_MENU));
        return;
    }
    GdiObject<HPEN> highlight(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT)));
    GdiObject<HPEN> shadow(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)));
    const bool raised = button.state == kStripHot;
    // Light on the left and top edges makes the button look raised; swapping the two pens makes it
    // look sunken.
    HGDIOBJ before = SelectObject(dc, raised ? highlight.get() : shadow.get());
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    // Changing the pen keeps the current position, so the right and bottom edges continue from the
    // top right corner where the first pen stopped.
    SelectObject(dc, raised ? shadow.get() : highlight.get());
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left, r.bottom - 1);
    // Both pens are deleted when the function ends, and a pen still selected into the device
    // context could not be deleted.
    SelectObject(dc, before);
}

void Paint(HWND strip, const GridRecord& grid) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(strip, &paint);
    for (const StripButton& button : grid.buttons) {
        DrawFrame(dc, button);
        // The buttons are 22 pixels square, so an icon of 16 placed at 3 has a 3 pixel border on
        // every side, clear of the frame.
        DrawIconEx(dc, button.rect.left + 3, button.rect.top + 3, button.icon.get(), 16, 16, 0, nullptr, DI_NORMAL);
    }
    EndPaint(strip, &paint);
}

void Redraw(HWND strip, const StripButton& button) { InvalidateRect(strip, &button.rect, TRUE); }

// Moves the hot state along with the mouse. A pressed button matches neither branch, so hovering
// leaves the active view's button sunken. A button is redrawn only on a change, which avoids
// repainting at each mouse move.
void Track(HWND strip, GridRecord& grid, POINT at) {
    for (StripButton& button : grid.buttons) {
        // Bounds inclusive.
        const bool over = at.x >= button.rect.left && at.x <= button.rect.right && at.y >= button.rect.top &&
                          at.y <= button.rect.bottom;
        if (button.state == kStripHot && !over) {
            button.state = kStripFlat;
            Redraw(strip, button);
        } else if (button.state == kStripFlat && over) {
            button.state = kStripHot;
            Redraw(strip, button);
        }
    }
}

// Once the mouse is outside, the strip gets no more WM_MOUSEMOVE, so Track could not clear the hot
// button. A tracking request ends with its WM_MOUSELEAVE; clearing the flag lets the next
// WM_SETCURSOR ask again.
void Leave(HWND strip, GridRecord& grid) {
    grid.strip_tracking = false;
    for (StripButton& button : grid.buttons) {
        if (button.state == kStripHot) {
            button.state = kStripFlat;
            Redraw(strip, button);
        }
    }
}

void Press(GridRecord& grid, POINT at) {
    SetFocus(grid.control);
    for (const StripButton& button : grid.buttons) {
        if (!PtInRect(&button.rect, at)) {
            continue;
        }
        // The sorted bit is replaced and the others kept: with style 0x0005 the first button
        // (value 0) gives 0x0004. Pressing the button of the view already shown gives an equal
        // style and sends nothing. The record's style is not written here; the control is told
        // through the message.
        STYLESTRUCT change{grid.style, (grid.style & ~kGridSorted) | button.value};
        if (change.styleNew != change.styleOld) {
            SendMessageA(grid.control, WM_STYLECHANGED, static_cast<WPARAM>(GWL_STYLE), reinterpret_cast<LPARAM>(&change));
        }
    }
}

// True means the message is finished with answer 0; false hands it on to the previous window
// procedure.
bool HandleStrip(HWND strip, GridRecord& grid, UINT message, LPARAM l) {
    switch (message) {
    case WM_PAINT:
        Paint(strip, grid);
        return true;
    case WM_SETCURSOR:
        if (!grid.strip_tracking) {
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, strip, HOVER_DEFAULT};
            // If the request fails the flag stays false, so the next WM_SETCURSOR tries again.
            grid.strip_tracking = TrackMouseEvent(&track) != FALSE;
        }
        // Not consumed, so the previous procedure can still set the cursor.
        return false;
    case WM_MOUSEMOVE:
        Track(strip, grid, {static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))});
        return true;
    case WM_MOUSELEAVE:
        Leave(strip, grid);
        return true;
    case WM_LBUTTONDOWN:
        Press(grid, {static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))});
        return true;
    case WM_STYLECHANGED:
        // The states are derived from `grid.style`, so the record must hold the new style before
        // the strip gets this message.
        SetStripStates(grid);
        InvalidateRect(strip, nullptr, TRUE);
        return true;
    case WM_SETFOCUS:
        SetFocus(grid.control);
        return true;
    default:
        return false;
    }
}

}  // namespace

LRESULT CALLBACK GridStripProc(HWND strip, UINT message, WPARAM w, LPARAM l) {
    return GuardEntry(LRESULT{0}, [&] {
        GridRecord* grid = RecordIn<GridRecord>(strip);
        // Handled ahead of the record test, so the background is filled even while the strip has
        // no record. The answer 1 tells Windows that erasing is done.
        if (message == WM_ERASEBKGND) {
            RECT client{};
            GetClientRect(strip, &client);
            FillRect(reinterpret_cast<HDC>(w), &client, GetSysColorBrush(COLOR_MENU));
            return LRESULT{1};
        }
        if (grid != nullptr && HandleStrip(strip, *grid, message, l)) {
            return LRESULT{0};
        }
        return PrevWindowProc(GridStripProc, strip, message, w, l);
    });
}

// The two values are 0 and the sorted bit, so exactly one button comes out pressed. A hot state is
// dropped and returns with the next mouse move over a flat button.
void SetStripStates(GridRecord& grid) {
    for (StripButton& button : grid.buttons) {
        button.state = button.value == (grid.style & kGridSorted) ? kStripPressed : kStripFlat;
    }
}

// Can be called after any style change: if the strip already matches the style bit, nothing
// happens. A failed creation leaves the handle null, so a later call tries again.
void MakeStrip(GridRecord& grid) {
    const bool wanted = (grid.style & kGridStrip) != 0;
    if (wanted && grid.strip == nullptr) {
        // For a child window CW_USEDEFAULT means position and size 0, so the strip has to be
        // placed before it can be seen. The record goes along as the creation parameter, which the
        // tool tray class keeps for GridStripProc to read.
        grid.strip = CreateWindowExA(0, KS_TOOL_TRAY_CLASS, "", WS_CHILD | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                     CW_USEDEFAULT, CW_USEDEFAULT, grid.control, nullptr, nullptr, &grid);
        if (grid.strip != nullptr) {
            SubclassWindow(grid.strip, GridStripProc);
        }
    } else if (!wanted && grid.strip != nullptr) {
        DestroyWindow(grid.strip);
        grid.strip = nullptr;
    }
}

}  // namespace ks::gui
