// Drag tracking: while the mouse button is down the window that started a
// drag asks each window under the cursor whether it takes the dragged thing
// (code 700), tells the one that does (704) and, on a timer, keeps telling
// it (703); at release the window under the cursor is asked again (701)
// and the source learns the outcome: 702 taken, 705 not. Only windows of
// this process are asked: a pointer means nothing in another.
#pragma once

#include <windows.h>

#include <cstdint>

// What KSCBeginDragS is given.
struct tagKSCDRAGINFO {
    HWND hwndSource;        // receives the outcome
    std::intptr_t lData1;   // the drag's kind
    std::intptr_t lData2;   // handed to every window asked
    HCURSOR hcurAccept;     // over a window that takes it (null: the present cursor)
    HCURSOR hcurRefuse;     // elsewhere (null: the present cursor)
    UINT_PTR uTimerId;
    UINT uInterval;         // milliseconds; 0: no timer
};
using KSCDRAGINFO = tagKSCDRAGINFO;
using PKSCDRAGINFO = tagKSCDRAGINFO*;

namespace ks::gui {

constexpr int kDragAsk = 700;
constexpr int kDropAsk = 701;
constexpr int kDropTaken = 702;
constexpr int kDragTick = 703;
constexpr int kDragEntered = 704;
constexpr int kDropRefused = 705;

// Starts tracking on `window` (whose procedure is borrowed until the
// release); false when there is nothing to track with.
bool BeginDrag(HWND window, const KSCDRAGINFO& info);

// Makes `window` take drags of `kind` (answers 700 and 701 with yes for
// that kind, no for any other) and answer every other notification no.
void TakeDragsOfKind(HWND window, std::intptr_t kind);

}  // namespace ks::gui
