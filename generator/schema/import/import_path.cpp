// A path to import: a file, or a directory walked depth first in the order
// of its listing. A directory reached again below itself (through a link)
// is not walked again, so a loop ends.
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "generator/schema/import/directory_listing.h"
#include "generator/schema/import/import.h"
#include "lib/base/platform/entryguard.h"
#include "lib/base/platform/threads/oswrap.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/wire/dbcjoin.h"

namespace ks::schema {

namespace {

// Longest joined path, its NUL included.
constexpr std::size_t kMaxPath = 1024;

// One Walk is passed by reference through the whole recursion, so all levels share the caller's
// queue and the set of open directories.
struct Walk {
    DBCHANDLE queue;
    PDBSCONNECTION_S repository;
    IMPORTPROC callback;
    void* user;
    std::set<std::string> open_directories;  // the directories being walked
};

// Resolves links and dot segments, so two spellings of one directory compare equal. If that fails,
// the path as given stands for itself.
std::string Identity(const std::string& directory) {
    std::error_code error;
    const auto canonical = std::filesystem::canonical(std::filesystem::path(directory), error);
    return error ? directory : canonical.string();
}

// Declared ahead because WalkPath and WalkDirectory call each other.
void WalkPath(Walk& walk, const std::string& path);

void WalkDirectory(Walk& walk, const std::string& directory) {
    const std::string identity = Identity(directory);
    if (!walk.open_directories.insert(identity).second) {
        return;
    }
    // Takes the messages of failed joins. The caller's queue gets the clearer text below instead,
    // and this one is emptied after each name.
    DBCHANDLE own = DBCCreateMsgQueueS(walk.queue);
    for (const std::string& name : ListDirectory(directory)) {
        // These two entries lead to the directory itself and its parent, not to anything below it.
        if (name == "." || name == "..") {
            continue;
        }
        char joined[kMaxPath] = {};
        // The buffer holds 1023 characters and the NUL. A name that does not fit is reported as
        // information, not as an error, and the walk goes on with the next.
        if (DBCJoinPathS(own, directory.c_str(), DBC_NTS, name.c_str(), DBC_NTS, joined,
                         kMaxPath) == DBC_SUCCESS) {
            WalkPath(walk, joined);
        } else {
            const std::string reason = "the path of " + name + " in " + directory +
                                       " is too long to import";
            DBCRegisterMsgS(walk.queue, "01004", 0, DBC_SUCCESS_WITH_INFO, reason.c_str());
        }
        DBCFreeMsgsS(own);
    }
    DBCDestroyMsgQueueS(own);
    // Only directories still being walked are blocked. One reached by two separate branches is
    // walked in both.
    walk.open_directories.erase(identity);
}

void WalkPath(Walk& walk, const std::string& path) {
    // Wildcards are not expanded: a path with "*" or "?" is skipped, and so is a directory entry
    // whose own name contains one.
    if (path.empty() || path.find_first_of("*?") != std::string::npos) {
        return;
    }
    KSSTAT status{};
    if (ks_stat_s(path.c_str(), &status) != 0) {
        return;
    }
    // The mask leaves only the file type bits. What is neither a regular file nor a directory is
    // passed over.
    if ((status.mode & KS_S_IFMT) == KS_S_IFREG) {
        ImportSourceFile(walk.queue, walk.repository, path.c_str(), walk.callback, walk.user);
    } else if ((status.mode & KS_S_IFMT) == KS_S_IFDIR) {
        WalkDirectory(walk, path);
    }
}

}  // namespace

}  // namespace ks::schema

DBCRETURN ImportSourcePath(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection, const char* Path,
                           IMPORTPROC Callback, void* UserData) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            // A null path imports nothing, and the result is then the code the queue already
            // holds.
            if (Path != nullptr) {
                ks::schema::Walk walk{hMsgQueue, Connection, Callback, UserData, {}};
                ks::schema::WalkPath(walk, Path);
            }
            return DBCGetMsgCodeS(hMsgQueue);
        },
        ks::dbc::ReportTo(hMsgQueue));
}
