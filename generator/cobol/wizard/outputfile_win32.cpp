// The finished output file put in the named one's place with MoveFileEx.
#include <windows.h>

#include "generator/cobol/wizard/outputfile.h"
#include "lib/base/platform/syserror.h"

namespace ks::quickwiz {

bool ReplaceFileWith(const std::string& fresh, const std::string& name, std::string& reason) {
    if (MoveFileExA(fresh.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return true;
    }
    reason = os::SystemErrorText(static_cast<int>(GetLastError()));
    return false;
}

}  // namespace ks::quickwiz
