// A library's message box on POSIX: never shown.
#include "lib/base/platform/process/librarybox.h"

namespace ks::os {

bool CanShowWindows() {
    return false;
}

BoxAnswer ShowLibraryBox(const LibraryBox&, std::string_view, std::string_view) {
    return BoxAnswer::kNotShown;
}

}  // namespace ks::os
