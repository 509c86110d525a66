// The finished output file put in the named one's place with rename.
#include <cerrno>
#include <cstdio>

#include "generator/cobol/wizard/outputfile.h"
#include "lib/base/platform/syserror.h"

namespace ks::quickwiz {

bool ReplaceFileWith(const std::string& fresh, const std::string& name, std::string& reason) {
    if (std::rename(fresh.c_str(), name.c_str()) == 0) {
        return true;
    }
    reason = os::SystemErrorText(errno);
    return false;
}

}  // namespace ks::quickwiz
