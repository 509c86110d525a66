// The browser's handle, its local sources and the three entries.
#include "lib/gui/browse/browser.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/config/profile.h"
#include "lib/dbc/strings/splitpath.h"
#include "lib/gui/browse/browsesource.h"

namespace ks::gui {

namespace {

// Turns a path into a listing that the caller reads entry by entry through a handle. BrowseOpenS
// picks the source: a remote listing when the path's server has a "Connect" entry in the profile,
// else a local one that LocalSource chooses by the form of the path. BrowseNextS hands out the
// current batch and asks the source for another once it is used up, and BrowseCloseS ends the
// source and frees the handle. The three entries run inside GuardEntry, each with its own failure
// result.
constexpr const char* kProfile = "kestrum.ini";

std::string ProfileValue(const std::string& section, const char* entry) {
    std::vector<KSTCHAR_T> value(1024);
    DBCGetProfileStringS(section.c_str(), entry, "", value.data(), static_cast<DBCLEN>(value.size()), kProfile);
    return value.data();
}

// Changes ASCII letters only, whatever the locale; other bytes stay as they are.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); });
    return text;
}

// The sections of "kestrum.ini" that are connections a user may see.
std::vector<std::string> VisibleConnections() {
    std::vector<KSTCHAR_T> names(65536);
    const DBCLEN length =
        DBCGetProfileStringS(nullptr, nullptr, "", names.data(), static_cast<DBCLEN>(names.size()), kProfile);
    std::vector<std::string> visible;
    // The names lie one after another, each ended by a NUL: in "A", NUL, "BC", NUL the walk reads
    // at 0 and 2 and stops at 5. An empty name still moves on by one, so the loop ends.
    for (DBCLEN at = 0; at < length;) {
        const std::string section = names.data() + at;
        at += static_cast<DBCLEN>(section.size()) + 1;
        // A section without a "Connect" value is no connection, and "HideConnect" hides one in any
        // mix of case, such as "Yes".
        if (!section.empty() && !ProfileValue(section, "Connect").empty() &&
            Upper(ProfileValue(section, "HideConnect")) != "YES") {
            visible.push_back(section);
        }
    }
    return visible;
}

// A fixed list handed out in batches.
class ListSource : public BrowseSource {
  public:
    explicit ListSource(std::vector<BROWSEENTRY> entries) : entries_(std::move(entries)) {}
    void Fill(DBCHANDLE, std::vector<BROWSEENTRY>& batch) override {
        // The position is kept between calls, so each batch goes on where the last one stopped. At
        // the end the batch stays empty, which BrowseNextS reports as no data.
        while (batch.size() < kBrowseBatch && at_ < entries_.size()) {
            batch.push_back(entries_[at_++]);
        }
    }

  private:
    std::vector<BROWSEENTRY> entries_;
    std::size_t at_ = 0;
};

std::vector<BROWSEENTRY> DriveRoot() {
    std::vector<BROWSEENTRY> entries = ListDrives();
    if (NetworkServerVisible()) {
        entries.push_back(MakeEntry(BROWSE_NETWORK, ""));
    }
    // The root is offered only when opening it would show at least one connection.
    if (!VisibleConnections().empty()) {
        entries.push_back(MakeEntry(BROWSE_CONNECTIONS, ""));
    }
    return entries;
}

std::vector<BROWSEENTRY> Connections() {
    std::vector<BROWSEENTRY> entries;
    for (const std::string& section : VisibleConnections()) {
        entries.push_back(MakeEntry(BROWSE_COMPUTER, "//" + section + "/"));
    }
    return entries;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// "\\server" or "//server" with nothing after the name (but a separator).
bool IsServerRoot(const std::string& path) {
    if (path.size() < 3 || !IsSeparator(path[0]) || !IsSeparator(path[1]) || IsSeparator(path[2])) {
        return false;
    }
    // In "\\srv\" the next separator is at 5, the last character, so it is a server root; in
    // "\\srv\pub" more follows, and LocalSource searches it as a directory.
    const std::size_t end = path.find_first_of("\\/", 2);
    return end == std::string::npos || end == path.size() - 1;
}

std::unique_ptr<BrowseSource> LocalSource(const std::string& path) {
    if (path.empty()) {
        return std::make_unique<ListSource>(DriveRoot());
    }
    // The reserved words must match exactly and are tested before the path is read as a directory.
    if (path == "RESOURCES") {
        return EnumerateNetwork("");
    }
    if (path == "MVSCATALOG") {
        return std::make_unique<ListSource>(std::vector<BROWSEENTRY>{});
    }
    if (path == "CONNECTIONS") {
        return std::make_unique<ListSource>(Connections());
    }
    if (IsServerRoot(path)) {
        // The final separator is taken off, so "\\srv\" and "\\srv" enumerate the same server.
        return EnumerateNetwork(IsSeparator(path.back()) ? path.substr(0, path.size() - 1) : path);
    }
    return SearchDirectory(path);
}

}  // namespace

BROWSEENTRY MakeEntry(unsigned char type, const std::string& name) {
    BROWSEENTRY entry{};
    entry.type = type;
    // The entry starts zeroed and at most 259 bytes are copied, so the name always ends with a
    // NUL.
    std::memcpy(entry.name, name.data(), std::min(name.size(), kBrowseNameMax - 1));
    return entry;
}

}  // namespace ks::gui

PBROWSEHANDLE BrowseOpenS(DBCHANDLE hMsgQueue, const KSTCHAR_T* Path, DBCLEN cPath) {
    return ks::GuardEntry(static_cast<PBROWSEHANDLE>(nullptr), [&]() -> PBROWSEHANDLE {
        // A null path opens the root list, and a negative length other than DBC_NTS counts as 0.
        const std::string path = Path == nullptr ? std::string()
                                 : cPath == DBC_NTS ? std::string(Path)
                                                    : std::string(Path, static_cast<std::size_t>(std::max(cPath, 0)));
        // This check also bounds the path before it is split into the fixed buffer for the rest
        // below.
        if (path.size() > kBrowsePathMax) {
            DBCRegisterMsgS(hMsgQueue, "HY090", 0, DBC_ERROR, "The path is too long to browse: ",
                            path.substr(0, 64).c_str(), "...");
            return nullptr;
        }
        KSTCHAR_T server[80] = {};
        DBCSplitPathS(path.c_str(), static_cast<DBCLEN>(path.size()), nullptr, 0, server, sizeof server);
        auto handle = std::make_unique<tagBROWSEHANDLE>();
        if (server[0] != '\0' && !ks::gui::ProfileValue(server, "Connect").empty()) {
            KSTCHAR_T rest[kBrowsePathMax + 1] = {};
            DBCSplitPathS(path.c_str(), static_cast<DBCLEN>(path.size()), rest, sizeof rest, nullptr, 0);
            handle->source = ks::gui::OpenRemoteListing(hMsgQueue, server, rest);
            // Without a source the handle is freed here and the caller gets null; the queue is
            // left to say why.
            return handle->source == nullptr ? nullptr : handle.release();
        }
        // A local listing that cannot be read is an empty one, never a failure.
        handle->source = ks::gui::LocalSource(path);
        return handle.release();
    });
}

DBCRETURN BrowseNextS(DBCHANDLE hMsgQueue, PBROWSEHANDLE Handle, PBROWSEENTRY Entry) {
    return ks::GuardEntry(DBC_ERROR, [&] {
        if (Handle == nullptr) {
            return DBC_NO_DATA;
        }
        // A new handle has an empty batch, so its first call loads one too.
        if (Handle->next >= Handle->batch.size()) {
            // Fill appends up to kBrowseBatch, so entries already handed out must go first or a
            // full batch would get nothing new.
            Handle->batch.clear();
            Handle->next = 0;
            Handle->source->Fill(hMsgQueue, Handle->batch);
        }
        if (Handle->batch.empty()) {
            DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
            return DBC_NO_DATA;
        }
        // Clears a no-data code left in the queue by an earlier call, which would otherwise be
        // returned along with a valid entry.
        DBCResetMsgCodeS(hMsgQueue, DBC_NO_DATA);
        if (Entry != nullptr) {
            *Entry = Handle->batch[Handle->next];
        }
        // Moves on even when Entry is null, so such a call skips one entry.
        ++Handle->next;
        return DBCGetMsgCodeS(hMsgQueue);
    });
}

DBCRETURN BrowseCloseS(DBCHANDLE hMsgQueue, PBROWSEHANDLE Handle) {
    return ks::GuardEntry(DBC_ERROR, [&] {
        if (Handle != nullptr && Handle->source != nullptr) {
            // The source is ended while the handle still owns it; the delete then destroys both.
            Handle->source->End(hMsgQueue);
        }
        delete Handle;
        return DBCGetMsgCodeS(hMsgQueue);
    });
}
