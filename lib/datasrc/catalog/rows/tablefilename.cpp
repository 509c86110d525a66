#include "lib/datasrc/catalog/rows/tablefilename.h"

#include <filesystem>
#include <system_error>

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
        return ResolvesInside(queue, catalog, name);
    }
    std::string path;
    if (!JoinQualifier(queue, catalog, name, path) || !ResolvesInside(queue, catalog, path)) {
        return false;
    }
    table->filename = DBCStrAllocS(queue, table->heap, path.c_str(), DBC_NTS);
    return table->filename != nullptr;
}

namespace {

// A name the file handlers expand (a variable) or send to a server.
bool LeftToHandlers(std::string_view path) {
    return path.find('$') != std::string_view::npos ||
           (path.size() > 1 && IsSeparator(path[0]) && IsSeparator(path[1]));
}

// `path` with every symbolic link followed, also one whose target is not
// there (yet): a file made through it would lie where it points.
std::filesystem::path Resolved(std::string_view path) {
    namespace fs = std::filesystem;
    constexpr int kMostLinks = 40;
    std::error_code error;
    fs::path resolved = fs::path(path).lexically_normal();
    for (int link = 0; link < kMostLinks; ++link) {
        const fs::path parent = fs::weakly_canonical(resolved.parent_path(), error);
        if (error) {
            return resolved;
        }
        resolved = parent / resolved.filename();
        if (!fs::is_symlink(fs::symlink_status(resolved, error))) {
            break;
        }
        const fs::path target = fs::read_symlink(resolved, error);
        if (error) {
            break;
        }
        resolved = (target.is_absolute() ? target : parent / target).lexically_normal();
    }
    const fs::path canonical = fs::weakly_canonical(resolved, error);
    return error ? resolved : canonical;
}

}  // namespace

bool ResolvesInside(DBCHANDLE queue, const CATALOGDATA& catalog, std::string_view path) {
    if (catalog.qualifier.empty() || LeftToHandlers(path) || LeftToHandlers(catalog.qualifier)) {
        return true;
    }
    const std::filesystem::path directory = Resolved(catalog.qualifier);
    const std::filesystem::path file = Resolved(path);
    auto inside = file.begin();
    for (auto part = directory.begin(); part != directory.end(); ++part, ++inside) {
        if (part->empty() && std::next(part) == directory.end()) {
            break;  // the trailing separator of a directory
        }
        if (inside == file.end() || *inside != *part) {
            Refuse(queue, "The file name leaves the directory of the catalog: ", path);
            return false;
        }
    }
    if (inside == file.end()) {
        Refuse(queue, "The file name leaves the directory of the catalog: ", path);
        return false;
    }
    return true;
}

std::string AbsoluteQualifier(std::string_view qualifier) {
    if (qualifier.empty() || IsAbsolute(qualifier) || LeftToHandlers(qualifier)) {
        return std::string(qualifier);
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(qualifier, error);
    return error ? std::string(qualifier) : absolute.lexically_normal().string();
}

std::string StoredFileName(const CATALOGDATA& catalog, std::string_view path) {
    if (!InQualifier(catalog.qualifier, path)) {
        return std::string(path);
    }
    std::size_t start = catalog.qualifier.size();
    while (start < path.size() && IsSeparator(path[start])) {
        ++start;
    }
    return std::string(path.substr(start));
}

bool LoadedFileName(DBCHANDLE queue, const CATALOGDATA& catalog, std::string_view stored,
                    std::string& path) {
    if (stored.empty() || IsAbsolute(stored) || LeftToHandlers(stored)) {
        path = stored;
        return true;
    }
    return JoinQualifier(queue, catalog, stored, path);
}

}  // namespace ks::catalog
