// Without a window system the drivers share, no parent for a driver's connect dialog.
#include "generator/client/dbswindow.h"

namespace ks::client {

// No window system that ODBC drivers share here.
SQLHWND DialogParentWindow() {
    return nullptr;
}

}  // namespace ks::client
