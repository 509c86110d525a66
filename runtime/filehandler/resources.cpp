/*
 * Finds fixed message texts by number with a linear scan of a small constant table, and holds one
 * process-wide module handle for later callers.
 */
#include "runtime/filehandler/resources.h"

namespace ks::fh {

namespace {

struct Resource {
    int number;
    std::string_view text;
};

constexpr Resource kResources[] = {
    {kStringOdbcErrorCaption, "KESTRUM Tallowmere - ODBC Error"},
    {kStringOdbcDiagnostic, "SQLSTATE:\t%s\nNative:\t\t%ld\nText:\t\t%s"},
    {kStringErrorCaption, "KESTRUM Tallowmere - Error"},
};

void* module_instance = nullptr;

}  // namespace

// The view points into a string literal, so it stays valid for the whole run.
std::string_view ResourceString(int number) {
    for (const Resource& resource : kResources) {
        if (resource.number == number) {
            return resource.text;
        }
    }
    return {};
}

void RememberModule(void* instance) {
    module_instance = instance;
}

void* ModuleInstance() {
    return module_instance;
}

}  // namespace ks::fh
