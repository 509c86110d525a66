// The file handler's string resources compiled in, found by number (POSIX).
#include <string_view>

#include "runtime/filehandler/messages/resources.h"

namespace ks::fh {

namespace {

struct Resource {
    int number;
    std::string_view text;
};

constexpr Resource kResources[] = {
    {kStringOdbcErrorCaption, KS_FH_TEXT_ODBC_ERROR_CAPTION},
    {kStringOdbcDiagnostic, KS_FH_TEXT_ODBC_DIAGNOSTIC},
    {kStringErrorCaption, KS_FH_TEXT_ERROR_CAPTION},
};

}  // namespace

std::string ResourceString(int number) {
    for (const Resource& resource : kResources) {
        if (resource.number == number) {
            return std::string(resource.text);
        }
    }
    return {};
}

}  // namespace ks::fh
