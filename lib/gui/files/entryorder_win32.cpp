// The order of listed entries.
#include "lib/gui/files/entryorder.h"

#include <windows.h>

#include "lib/gui/browse/browser.h"

namespace ks::gui {

namespace {

// Ranks both entries by kind and compares the names only when the ranks are equal; a type not
// named in the switch gets rank 0 and comes first.
int KindRank(unsigned char type) {
    switch (type) {
    case BROWSE_COMPUTER:
        return 1;
    case BROWSE_NETWORK:
        return 2;
    case BROWSE_CONNECTIONS:
        return 3;
    case BROWSE_FOLDER:
        return 4;
    case BROWSE_FILE:
        return 5;
    default:
        return 0;  // the drives of every kind together
    }
}

}  // namespace

int CompareEntries(unsigned char type_a, const char* name_a, unsigned char type_b, const char* name_b) {
    const int kind = KindRank(type_a) - KindRank(type_b);
    if (kind != 0) {
        return kind;
    }
    // CompareStringA gives 1, 2 or 3, so taking away CSTR_EQUAL (2) leaves -1, 0 or 1.
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, name_a, -1, name_b, -1) - CSTR_EQUAL;
}

}  // namespace ks::gui
