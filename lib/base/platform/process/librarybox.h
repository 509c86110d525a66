// A message box shown by a library for a setting that asks for one (the run
// times' TLM_VERBOSE). It blocks the calling thread until it is answered.
//
// Where no window can be shown it is not shown and the caller goes on at
// once, as if it had been answered: on POSIX systems, and on Windows in a
// process whose window station is not interactive (a service), where a box
// would wait unseen for an answer that never comes.
#pragma once

#include <string_view>

namespace ks::os {

enum class BoxAnswer { kOk, kCancel, kNotShown };

struct LibraryBox {
    // Owned by the desktop window, else by the calling thread's active
    // window and modal for the whole task (every window of the thread).
    bool owned_by_desktop = false;
    // OK and Cancel, else OK alone.
    bool with_cancel = false;
};

// A box with a warning sign, `caption` and `text`.
BoxAnswer ShowLibraryBox(const LibraryBox& box, std::string_view caption, std::string_view text);

// Whether this process can show a window to a user at all.
bool CanShowWindows();

}  // namespace ks::os
