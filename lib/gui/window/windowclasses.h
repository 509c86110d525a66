// What the toolkit's window classes share: registering a module's set of
// classes once (up to the first that fails) and unregistering it, and the
// record a window keeps in GWLP_USERDATA from WM_CREATE until its last
// message, WM_NCDESTROY (never before: a window outlives WM_CLOSE).
#pragma once

#include <windows.h>

#include <memory>
#include <span>
#include <vector>

// The class of the toolkit's hidden helper windows (registered with the
// miscellaneous module).
#define KSC_MESSAGE_ONLY_CLASS "KSCMessageOnly"

namespace ks::gui {

struct ClassSpec {
    const char* name;
    UINT style;
    WNDPROC proc;
    HCURSOR cursor;
    HBRUSH background;
};

class ClassSet {
  public:
    // True when every class is registered (at once when they already are).
    bool Register(HINSTANCE instance, std::span<const ClassSpec> specs);
    void Unregister(HINSTANCE instance);

  private:
    std::vector<const char*> names_;  // of the classes registered
    bool complete_ = false;
};

template <typename Record>
Record* RecordIn(HWND window) {
    return reinterpret_cast<Record*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

template <typename Record>
void KeepRecord(HWND window, std::unique_ptr<Record> record) {
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record.release()));
}

// At WM_NCDESTROY frees the window's record; true when the message was that.
template <typename Record>
bool FreeRecordAtEnd(HWND window, UINT message) {
    if (message != WM_NCDESTROY) {
        return false;
    }
    delete RecordIn<Record>(window);
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    return true;
}

// The procedure of a window class with a record: `Create` makes the record
// at WM_CREATE (its answer is WM_CREATE's), `Handle` gets every later
// message while the record lives; the rest goes to DefWindowProc.
template <typename Record, LRESULT (*Create)(HWND, const CREATESTRUCTA&),
          LRESULT (*Handle)(HWND, Record&, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK RecordWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_CREATE) {
        return Create(window, *reinterpret_cast<const CREATESTRUCTA*>(l));
    }
    Record* record = RecordIn<Record>(window);
    if (FreeRecordAtEnd<Record>(window, message) || record == nullptr) {
        return DefWindowProcA(window, message, w, l);
    }
    return Handle(window, *record, message, w, l);
}

}  // namespace ks::gui
