// The browser's sources on Windows: logical drives, FindFirstFile searches
// and the network enumeration of the multiple-provider router.
#include "lib/gui/browse/browsesource.h"

#include <windows.h>
#include <winnetwk.h>

#include "lib/dbc/strings/splitpath.h"

namespace ks::gui {

namespace {

// Supplies browse entries from Windows: drives, directory searches, and network servers and
// shares. Each source opens its Windows handle in the constructor, and Fill reads from it until
// the batch is full or the enumeration stops. An empty handle member marks the end, so a source
// that could not be opened simply yields nothing. ListDrives and NetworkServerVisible do their
// work in one call and keep nothing open.
constexpr DWORD kNetworkBuffer = 32768;

// Find handles and network enumerations need different closing calls, hence a deleter for each.
struct FindCloser {
    void operator()(HANDLE find) const { FindClose(find); }
};
struct EnumCloser {
    void operator()(HANDLE enumeration) const { WNetCloseEnum(enumeration); }
};
using FindHandle = std::unique_ptr<void, FindCloser>;
using EnumHandle = std::unique_ptr<void, EnumCloser>;

// Network drives and RAM disks are shown as hard disks; a type not listed here becomes an unknown
// drive.
unsigned char DriveType(const char* root) {
    switch (GetDriveTypeA(root)) {
    case DRIVE_REMOVABLE:
        return BROWSE_DISKETTE;
    case DRIVE_FIXED:
    case DRIVE_REMOTE:
    case DRIVE_RAMDISK:
        return BROWSE_HARDDISK;
    case DRIVE_CDROM:
        return BROWSE_CDROM;
    default:
        return BROWSE_UNKNOWN_DRIVE;
    }
}

class DirectorySearch : public BrowseSource {
  public:
    explicit DirectorySearch(const std::string& pattern) {
        // Keeps Windows from showing an error box for a drive without a medium; the call fails
        // instead. The mode holds for the whole process and stays set afterwards.
        SetErrorMode(SEM_FAILCRITICALERRORS);
        // The star makes the path a prefix: "C:\Temp\" lists the whole directory, "C:\Temp\re" the
        // names that begin with "re".
        HANDLE find = FindFirstFileA((pattern + "*").c_str(), &data_);
        // A failed search gives INVALID_HANDLE_VALUE, which is not null, so storing it would make
        // find_ look open.
        if (find != INVALID_HANDLE_VALUE) {
            find_.reset(find);
        }
    }

    void Fill(DBCHANDLE, std::vector<BROWSEENTRY>& batch) override {
        // While find_ is set, data_ holds an item found but not yet looked at, the first one
        // coming from the constructor. Each pass uses it and then fetches the next, so an item
        // fetched as the batch fills up waits for the next call.
        while (find_ && batch.size() < kBrowseBatch) {
            const std::string name = data_.cFileName;
            const DWORD attributes = data_.dwFileAttributes;
            if ((attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0) {
                if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                    batch.push_back(MakeEntry(BROWSE_FILE, name));
                } else if (name != "." && name != "..") {
                    batch.push_back(MakeEntry(BROWSE_FOLDER, name + "\\"));
                }
            }
            if (!FindNextFileA(find_.get(), &data_)) {
                find_.reset();
            }
        }
    }

  private:
    FindHandle find_;
    WIN32_FIND_DATAA data_{};
};

class NetworkEnumeration : public BrowseSource {
  public:
    explicit NetworkEnumeration(const std::string& server) {
        NETRESOURCEA container{};
        // lpRemoteName takes a pointer to writable characters, so the name is copied; the copy
        // must live until the open call returns.
        std::string name = server;
        container.lpRemoteName = name.data();
        HANDLE enumeration = nullptr;
        // Without a server the enumeration covers the caller's network context, which takes no
        // container; with one it lists what that server holds.
        if (WNetOpenEnumA(server.empty() ? RESOURCE_CONTEXT : RESOURCE_GLOBALNET, RESOURCETYPE_DISK, 0,
                          server.empty() ? nullptr : &container, &enumeration) == NO_ERROR) {
            enum_.reset(enumeration);
        }
    }

    void Fill(DBCHANDLE, std::vector<BROWSEENTRY>& batch) override {
        std::vector<char> buffer(kNetworkBuffer);
        while (enum_ && batch.size() < kBrowseBatch) {
            // Asks for no more than the batch has room for: with 100 entries in it, at most 28.
            // Resources skipped below leave room, and the loop asks again.
            DWORD count = static_cast<DWORD>(kBrowseBatch - batch.size());
            DWORD size = kNetworkBuffer;
            // The normal end is reported as a code other than NO_ERROR too, so end and failure
            // both close the enumeration.
            if (WNetEnumResourceA(enum_.get(), &count, buffer.data(), &size) != NO_ERROR) {
                enum_.reset();
                break;
            }
            // The names in these records point into the buffer, so they must be copied before the
            // next call overwrites it.
            const auto* resources = reinterpret_cast<const NETRESOURCEA*>(buffer.data());
            for (DWORD i = 0; i < count; ++i) {
                const NETRESOURCEA& r = resources[i];
                if (r.dwScope != RESOURCE_GLOBALNET || r.dwType != RESOURCETYPE_DISK || r.lpRemoteName == nullptr) {
                    continue;
                }
                if (r.dwDisplayType == RESOURCEDISPLAYTYPE_SERVER) {
                    // With its separator, "\\SRV\" can be opened again as a path and is then taken
                    // as a server root.
                    batch.push_back(MakeEntry(BROWSE_COMPUTER, std::string(r.lpRemoteName) + "\\"));
                } else if (r.dwDisplayType == RESOURCEDISPLAYTYPE_SHARE) {
                    char share[kBrowseNameMax] = {};
                    // Takes the server off the remote name, so the entry shows the share alone.
                    DBCSplitPathS(r.lpRemoteName, DBC_NTS, share, sizeof share, nullptr, 0);
                    batch.push_back(MakeEntry(BROWSE_FOLDER, std::string(share) + "\\"));
                }
            }
        }
    }

  private:
    EnumHandle enum_;
};

}  // namespace

std::vector<BROWSEENTRY> ListDrives() {
    SetErrorMode(SEM_FAILCRITICALERRORS);
    char roots[2048] = {};
    const DWORD length = GetLogicalDriveStringsA(sizeof roots - 1, roots);
    std::vector<BROWSEENTRY> drives;
    // The roots follow one another, each ended by a NUL: "C:\" takes 3 characters, so the next one
    // starts at 4. An empty string also ends the walk.
    for (DWORD at = 0; at < length && roots[at] != '\0';) {
        const std::string root = roots + at;
        drives.push_back(MakeEntry(DriveType(root.c_str()), root));
        at += static_cast<DWORD>(root.size()) + 1;
    }
    return drives;
}

std::unique_ptr<BrowseSource> SearchDirectory(const std::string& pattern) {
    return std::make_unique<DirectorySearch>(pattern);
}

std::unique_ptr<BrowseSource> EnumerateNetwork(const std::string& server) {
    return std::make_unique<NetworkEnumeration>(server);
}

bool NetworkServerVisible() {
    HANDLE opened = nullptr;
    if (WNetOpenEnumA(RESOURCE_CONTEXT, RESOURCETYPE_DISK, 0, nullptr, &opened) != NO_ERROR) {
        return false;
    }
    // From here the enumeration is closed however the function is left.
    const EnumHandle handle(opened);
    std::vector<char> buffer(kNetworkBuffer);
    bool found = false;
    for (;;) {
        DWORD count = kBrowseBatch;
        DWORD size = kNetworkBuffer;
        // Testing found first saves another network request once a server has been seen.
        if (found || WNetEnumResourceA(handle.get(), &count, buffer.data(), &size) != NO_ERROR) {
            break;
        }
        const auto* resources = reinterpret_cast<const NETRESOURCEA*>(buffer.data());
        for (DWORD i = 0; i < count && !found; ++i) {
            const NETRESOURCEA& r = resources[i];
            // Asks for more than Fill does: the server must also be a container, one whose
            // contents can be enumerated.
            found = r.dwScope == RESOURCE_GLOBALNET && r.dwType == RESOURCETYPE_DISK &&
                    r.dwDisplayType == RESOURCEDISPLAYTYPE_SERVER && (r.dwUsage & RESOURCEUSAGE_CONTAINER) != 0;
        }
    }
    return found;
}

}  // namespace ks::gui
