// The file handler's string resources from the module's string table (Windows).
#include <windows.h>

#include "runtime/filehandler/messages/resources.h"

namespace ks::fh {

namespace {

constexpr int kStringCapacity = 100;

}  // namespace

std::string ResourceString(int number) {
    char text[kStringCapacity];
    int length = LoadStringA(static_cast<HINSTANCE>(ModuleInstance()), static_cast<UINT>(number),
                             text, kStringCapacity);
    return length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string();
}

}  // namespace ks::fh
