#include "lib/datasrc/catalog/rows/tablefilename.h"

#include "lib/dbc/dbcstring.h"
#include "lib/dbc/msgqueue.h"
#include "lib/wire/dbcjoin.h"

namespace ks::catalog {
namespace {

constexpr DBCLEN kMaxPath = 1024;

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

bool ClimbsOut(std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) {
            ++end;
        }
        if (path.substr(start, end - start) == "..") {
            return true;
        }
        start = end + 1;
    }
    return false;
}

bool InQualifier(std::string_view qualifier, std::string_view path) {
    if (qualifier.empty() || path.size() <= qualifier.size() ||
        path.substr(0, qualifier.size()) != qualifier) {
        return false;
    }
    return IsSeparator(qualifier.back()) || IsSeparator(path[qualifier.size()]);
}

bool IsAbsolute(std::string_view path) {
    return (!path.empty() && IsSeparator(path[0])) || (path.size() > 1 && path[1] == ':');
}

void Refuse(DBCHANDLE queue, const char* text, std::string_view name) {
    std::string shown(name.substr(0, 400));
    DBCRegisterMsgS(queue, "HY000", 1, DBC_ERROR, text, shown.c_str());
}

}  // namespace

bool JoinQualifier(DBCHANDLE queue, const CATALOGDATA& catalog, std::string_view name,
                   std::string& path) {
    if (catalog.qualifier.empty()) {
        path = name;
        return true;
    }
    std::string out(static_cast<std::size_t>(kMaxPath) + 1, '\0');
    const std::string file(name);
    CONFJoinPathS(queue, catalog.qualifier.c_str(), DBC_NTS, file.c_str(), DBC_NTS, out.data(),
                  kMaxPath + 1);
    out.resize(std::char_traits<char>::length(out.c_str()));
    if (static_cast<DBCLEN>(out.size()) >= kMaxPath) {
        Refuse(queue, "The file name is too long: ", name);
        return false;
    }
    path = out;
    return true;
}

bool PlaceTableFile(DBCHANDLE queue, const CATALOGDATA& catalog, PDSTABLE_S table) {
    const std::string_view name = table->filename;
    if (ClimbsOut(name) || (IsAbsolute(name) && !InQualifier(catalog.qualifier, name))) {
        Refuse(queue, "The file name leaves the directory of the catalog: ", name);
        return false;
    }
    if (IsAbsolute(name) || InQualifier(catalog.qualifier, name)) {
        return true;
    }
    std::string path;
    if (!JoinQualifier(queue, catalog, name, path)) {
        return false;
    }
    table->filename = DBCStrAllocS(queue, table->heap, path.c_str(), DBC_NTS);
    return table->filename != nullptr;
}

}  // namespace ks::catalog
