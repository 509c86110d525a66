// Without windows there is no help viewer and no module with resources.
#include "generator/library/help.h"

namespace ks::library {

HelpViewer SystemHelpViewer() { return nullptr; }

TLMGENINSTANCE CodeModule() { return nullptr; }

}  // namespace ks::library
