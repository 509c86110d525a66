// Registering the toolkit's class sets.
#include "lib/gui/window/windowclasses.h"

namespace ks::gui {

bool ClassSet::Register(HINSTANCE instance, std::span<const ClassSpec> specs) {
    if (complete_) {
        return true;
    }
    for (const ClassSpec& spec : specs) {
        WNDCLASSA c{};
        c.style = spec.style;
        c.lpfnWndProc = spec.proc;
        c.cbWndExtra = sizeof(LONG_PTR);
        c.hInstance = instance;
        c.hCursor = spec.cursor != nullptr ? spec.cursor : LoadCursor(nullptr, IDC_ARROW);
        c.hbrBackground = spec.background;
        c.lpszClassName = spec.name;
        // A class that outlived its last unregistration (a window of it was
        // still open then) is still ours: take it as registered.
        WNDCLASSA present{};
        if (RegisterClassA(&c) == 0 && !GetClassInfoA(instance, spec.name, &present)) {
            return false;  // those registered stay
        }
        names_.push_back(spec.name);
    }
    complete_ = true;
    return true;
}

void ClassSet::Unregister(HINSTANCE instance) {
    for (const char* name : names_) {
        UnregisterClassA(name, instance);
    }
    names_.clear();
    complete_ = false;
}

}  // namespace ks::gui
