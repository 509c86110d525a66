// What the browser lists, one kind of source each, filling batches on
// demand; and the platform's part: drives, directory searches and network
// enumeration.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lib/gui/browse/browser.h"

namespace ks::gui {

class BrowseSource {
  public:
    virtual ~BrowseSource() = default;
    // Appends entries until `batch` holds kBrowseBatch or the source is
    // used up.
    virtual void Fill(std::vector<BROWSEENTRY>& batch) = 0;
};

BROWSEENTRY MakeEntry(unsigned char type, const std::string& name);

// The platform's sources.
// The drives as entries (on POSIX the root directory, a hard disk).
std::vector<BROWSEENTRY> ListDrives();
// The visible folders ("name" + separator) and files of the directory
// search `pattern` (a directory path ending with a separator lists it all).
std::unique_ptr<BrowseSource> SearchDirectory(const std::string& pattern);
// Network servers ("RESOURCES": `server` empty) or one server's shares; an
// empty source where there is no network.
std::unique_ptr<BrowseSource> EnumerateNetwork(const std::string& server);
// A server is visible in the network neighbourhood.
bool NetworkServerVisible();

}  // namespace ks::gui

// An open listing: the batch being handed out and its source.
struct tagBROWSEHANDLE {
    std::vector<BROWSEENTRY> batch;
    std::size_t next = 0;
    std::unique_ptr<ks::gui::BrowseSource> source;
};
