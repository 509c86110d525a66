// The module instance remembered at process attach, whose string table gives the texts.
#include "runtime/filehandler/messages/resources.h"

namespace ks::fh {

namespace {

void* module_instance = nullptr;

}  // namespace

void RememberModule(void* instance) {
    module_instance = instance;
}

void* ModuleInstance() {
    return module_instance;
}

}  // namespace ks::fh
