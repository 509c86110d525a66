// Where a catalog's table files lie: names joined to its directory, never climbing out of it,
// or in the folder a variable of the name holds.
#include "lib/datasrc/catalog/rows/tablefilename.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "lib/base/platform/files/filepath.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/ownqueue.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/files/locatefile.h"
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

// A name the file handlers expand (a variable) or send to a server.
bool LeftToHandlers(std::string_view path) {
    return path.find('$') != std::string_view::npos ||
           (path.size() > 1 && IsSeparator(path[0]) && IsSeparator(path[1]));
}

// `path` read from the working directory and the current drive, so that
// "/data" and "Z:\\data" compare alike under Windows; names left to the
// handlers stay as they are.
std::string FullPath(std::string_view path) {
    if (path.empty() || LeftToHandlers(path)) {
        return std::string(path);
    }
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? std::string(path) : full.lexically_normal().string();
}

// `path` relative to the catalog's directory when it lies below it.
std::optional<std::string> BelowQualifier(const CATALOGDATA& catalog, std::string_view path) {
    if (catalog.qualifier.empty()) {
        return std::nullopt;
    }
    return ks::os::PathBelow(catalog.qualifier, FullPath(path));
}

bool HasVariable(std::string_view name) {
    return name.find('$') != std::string_view::npos;
}

// Whether a name stands as it is, not joined to the catalog's directory:
// an absolute name, one on a server, and one whose variable holds an
// absolute folder (or a server's): the data source names that folder.
// A variable holding a relative folder, like any relative name, lies in
// the catalog's directory.
bool StandsAsItIs(const CATALOGDATA& catalog, std::string_view name) {
    if (ks::os::IsAbsolutePath(name) || (LeftToHandlers(name) && !HasVariable(name))) {
        return true;
    }
    if (!HasVariable(name)) {
        return false;
    }
    std::string expanded(name.substr(0, static_cast<std::size_t>(kMaxPath)));
    expanded.resize(static_cast<std::size_t>(kMaxPath) + 1, '\0');
    ks::dbc::OwnQueue scratch;
    DBCLocateFileS(scratch, expanded.data(), DBC_NTS, kMaxPath + 1, 0, catalog.variables.c_str(),
                   catalog.environment.c_str());
    expanded.resize(std::char_traits<char>::length(expanded.c_str()));
    return ks::os::IsAbsolutePath(expanded) ||
           (expanded.size() > 1 && IsSeparator(expanded[0]) && IsSeparator(expanded[1]));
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
    const bool absolute = ks::os::IsAbsolutePath(name);
    if (ClimbsOut(name) || (absolute && !BelowQualifier(catalog, name))) {
        Refuse(queue, "The file name leaves the directory of the catalog: ", name);
        return false;
    }
    if (absolute) {
        return ResolvesInside(queue, catalog, name);
    }
    if (StandsAsItIs(catalog, name)) {
        return true;
    }
    std::string path;
    if (!JoinQualifier(queue, catalog, name, path) || !ResolvesInside(queue, catalog, path)) {
        return false;
    }
    table->filename = DBCStrAllocS(queue, table->heap, path.c_str(), DBC_NTS);
    return table->filename != nullptr;
}

namespace {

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
    const std::string directory = Resolved(catalog.qualifier).string();
    if (!ks::os::PathBelow(directory, Resolved(path).string())) {
        Refuse(queue, "The file name leaves the directory of the catalog: ", path);
        return false;
    }
    return true;
}

std::string AbsoluteQualifier(std::string_view qualifier) {
    return FullPath(qualifier);
}

std::string StoredFileName(const CATALOGDATA& catalog, std::string_view path) {
    std::optional<std::string> below = BelowQualifier(catalog, path);
    return below ? *below : std::string(path);
}

bool LoadedFileName(DBCHANDLE queue, const CATALOGDATA& catalog, std::string_view stored,
                    std::string& path) {
    if (stored.empty() || StandsAsItIs(catalog, stored)) {
        path = stored;
        return true;
    }
    return JoinQualifier(queue, catalog, stored, path);
}

}  // namespace ks::catalog
