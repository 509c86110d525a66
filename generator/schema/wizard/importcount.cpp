// The count of the files an import of dropped paths reads, listed by the
// directory browser on a message queue of the count's own.
#include "generator/schema/wizard/importcount.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/strings/splitpath.h"
#include "lib/gui/browse/browser.h"

namespace ks::defwiz {

namespace {

#ifdef _WIN32
// Counts the files below dropped paths and tells whether a directory exists, both with the help of
// the directory browser. CountImportFiles counts regular files directly and sends directories to
// CountBelow, which calls itself for each folder. Paths are joined by plain concatenation, so
// every directory has to end with this separator; AsListedDirectory ensures that for the starting
// path. Browser messages go to a queue that is destroyed with the call, so callers see only the
// count or the answer.
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// `directory` ends with its separator; the names of folders in a listing
// do too.
std::int64_t CountBelow(DBCHANDLE queue, const std::string& directory) {
    PBROWSEHANDLE listing = BrowseOpenS(queue, directory.c_str(), DBC_NTS);
    // A directory that cannot be opened adds nothing, and the count goes on with its siblings.
    if (listing == nullptr) {
        return 0;
    }
    std::int64_t count = 0;
    BROWSEENTRY entry{};
    while (BrowseNextS(queue, listing, &entry) == DBC_SUCCESS) {
        const std::string_view name = entry.name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = directory + entry.name;
        std::error_code ignored;
        if (entry.type == BROWSE_FOLDER) {
            // A link to a directory above would never end.
            const std::string link = path.substr(0, path.size() - 1);
            // The link is tested without its trailing separator, as a path ending in one is
            // resolved to the link's target. So /src/lib/ is tested as /src/lib.
            if (!std::filesystem::is_symlink(std::filesystem::symlink_status(link, ignored))) {
                count += CountBelow(queue, path);
            }
        } else if (entry.type == BROWSE_FILE) {
            // This test follows links, so a link to a regular file counts as one; an error counts
            // as zero instead of throwing.
            count += std::filesystem::is_regular_file(path, ignored) ? 1 : 0;
        }
    }
    BrowseCloseS(queue, listing);
    return count;
}

}  // namespace

std::int64_t CountImportFiles(const std::vector<std::string>& paths) {
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    if (queue == nullptr) {
        return 0;
    }
    std::int64_t count = 0;
    for (const std::string& path : paths) {
        std::error_code ignored;
        // The error_code overload does not throw: a path that is missing or cannot be examined is
        // neither a file nor a directory and adds nothing. A dropped file plus a folder holding
        // two files and a subfolder with one gives 4.
        const auto status = std::filesystem::status(path, ignored);
        if (std::filesystem::is_regular_file(status)) {
            ++count;
        } else if (std::filesystem::is_directory(status)) {
            count += CountBelow(queue, AsListedDirectory(path));
        }
    }
    DBCDestroyMsgQueueS(queue);
    return count;
}

std::string AsListedDirectory(std::string directory) {
    // A path that already ends with the separator is left alone, so applying this twice does no
    // harm.
    if (directory.empty() || directory.back() != kSeparator) {
        directory += kSeparator;
    }
    return directory;
}

bool DirectoryExists(const std::string& directory) {
    std::error_code ignored;
    if (std::filesystem::is_directory(directory, ignored)) {
        return true;
    }
    KSTCHAR_T server[80] = {};
    // Only the server part is wanted, so the other output is passed as null with length 0. An
    // empty server means a local path, for which the check above was already the answer.
    DBCSplitPathS(directory.c_str(), static_cast<DBCLEN>(directory.size()), nullptr, 0, server,
                  sizeof server);
    if (server[0] == '\0') {
        return false;
    }
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    const std::string listed = AsListedDirectory(directory);
    PBROWSEHANDLE listing = BrowseOpenS(queue, listed.c_str(), DBC_NTS);
    BrowseCloseS(queue, listing);
    DBCDestroyMsgQueueS(queue);
    return listing != nullptr;
}

std::uint16_t ProgressRange(std::int64_t count) {
    return static_cast<std::uint16_t>(count & 0xFFFF);
}

}  // namespace ks::defwiz
