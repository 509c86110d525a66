#include "generator/client/dbswindow.h"

namespace ks::client {

SQLHWND DialogParentWindow() {
    return GetDesktopWindow();
}

}  // namespace ks::client
