// No exception leaves a dialog procedure into the window system: the body
// of every procedure that can throw runs inside GuardDialog, which answers
// FALSE ("not handled") for what escapes it.
#pragma once

#include <windows.h>

#include "lib/base/platform/entryguard.h"

namespace ks::gui {

// The body's answer as a dialog procedure's result, or FALSE when it throws.
template <typename Body>
INT_PTR GuardDialog(Body&& body) noexcept {
    return ks::GuardEntry(INT_PTR{FALSE}, [&]() -> INT_PTR { return body(); });
}

}  // namespace ks::gui
