// Splitting a server-qualified path into the server name and the path on it.
#include "lib/dbc/strings/splitpath.h"

#include <algorithm>
#include <string_view>

#include "lib/dbc/strings/dbcstring.h"

namespace {

bool IsSeparator(KSTCHAR_T c) {
    return c == '\\' || c == '/';
}

void Clear(KSTCHAR_T* buffer, DBCLEN capacity) {
    if (buffer != nullptr && capacity > 0) {
        std::fill_n(buffer, capacity, '\0');
    }
}

}  // namespace

void DBCSplitPathS(const KSTCHAR_T* Path, DBCLEN cPath, KSTCHAR_T* FileName, DBCLEN cFileNameMax,
                   KSTCHAR_T* Connect, DBCLEN cConnectMax) {
    Clear(FileName, cFileNameMax);
    Clear(Connect, cConnectMax);
    const DBCLEN length = DBCStrLenS(Path, cPath);
    if (length <= 0) {
        return;
    }
    std::string_view path(Path, static_cast<std::size_t>(length));
    if (path.size() > 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        const auto end = std::find_if(path.begin() + 2, path.end(), IsSeparator);
        std::string_view server(path.begin() + 2, end);
        if (Connect != nullptr && cConnectMax > 0) {
            std::copy_n(server.begin(),
                        std::min(server.size(), static_cast<std::size_t>(cConnectMax - 1)),
                        Connect);
        }
        // The path on the server starts behind the separator that ends the
        // name; a name alone, or a name ending in its separator, leaves none.
        path = end == path.end() ? std::string_view() : std::string_view(end + 1, path.end());
        if (path.empty()) {
            return;
        }
    }
    DBCStrCpyS(nullptr, FileName, cFileNameMax, path.data(), static_cast<DBCLEN>(path.size()));
}
