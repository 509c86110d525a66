// The text form of a window tree.
#include "tests/support/windows/dump.h"

#include <cstdio>
#include <vector>

#include "tests/support/windows/driver.h"

namespace ks::test {

namespace {

struct Bit {
    DWORD bit;
    const char* name;
};

// Names come out in table order, so moving a row changes the golden texts. WS_TABSTOP and WS_GROUP
// share their bits with WS_MAXIMIZEBOX and WS_MINIMIZEBOX, so a top window with those boxes is
// listed as TABSTOP GROUP.
constexpr Bit kStyles[] = {{WS_TABSTOP, "TABSTOP"}, {WS_GROUP, "GROUP"},     {WS_BORDER, "BORDER"},
                           {WS_VSCROLL, "VSCROLL"}, {WS_HSCROLL, "HSCROLL"}, {WS_THICKFRAME, "SIZING"}};

// Walks the siblings in z-order without descending: DumpOne recurses itself, so grandchildren here
// would be listed twice.
std::vector<HWND> DirectChildren(HWND parent) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

void DumpOne(HWND window, int depth, bool top, std::string& out) {
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    const LONG ex_style = GetWindowLongA(window, GWL_EXSTYLE);
    RECT rect = top ? RECT{} : RectInParent(window);
    if (top) {
        // The top window is moved to the origin, so that its place on the screen does not change
        // the dump: (100,50)-(500,350) becomes (0,0 400x300).
        GetWindowRect(window, &rect);
        OffsetRect(&rect, -rect.left, -rect.top);
    }
    char line[160];
    // The low 16 bits of the style are those a window class defines for itself; the common bits
    // follow by name.
    std::snprintf(line, sizeof line, "%s #%d (%ld,%ld %ldx%ld) style=%04lx", ClassOf(window).c_str(),
                  top ? 0 : GetDlgCtrlID(window), rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, static_cast<unsigned long>(style & 0xFFFF));
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out.append(line);
    for (const Bit& bit : kStyles) {
        if ((style & bit.bit) != 0) {
            out.append(" ").append(bit.name);
        }
    }
    if ((ex_style & WS_EX_CLIENTEDGE) != 0) {
        out.append(" CLIENTEDGE");
    }
    if ((style & WS_DISABLED) != 0) {
        out.append(" disabled");
    }
    if ((style & WS_VISIBLE) == 0) {
        out.append(" hidden");
    }
    // What a password field holds stays out of every dump.
    const bool secret = ClassOf(window) == "Edit" && (style & ES_PASSWORD) != 0;
    // ES_PASSWORD is a bit of the edit class and means something else in others, hence the class
    // test.
    out.append(" \"").append(secret ? "(password)" : TextOf(window)).append("\"\n");
    for (HWND child : DirectChildren(window)) {
        DumpOne(child, depth + 1, false, out);
    }
}

}  // namespace

std::string DumpWindowTree(HWND top) {
    std::string out;
    DumpOne(top, 0, true, out);
    return out;
}

}  // namespace ks::test
