// The desktop window as the parent of a driver's connect dialog.
#include "generator/client/dbswindow.h"

namespace ks::client {

SQLHWND DialogParentWindow() {
    return GetDesktopWindow();
}

}  // namespace ks::client
