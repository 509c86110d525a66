// The browser's sources on POSIX: the root directory as the one drive,
// directories read with opendir, and no network.
#include "lib/gui/browse/browsesource.h"

#include <dirent.h>
#include <sys/stat.h>

namespace ks::gui {

namespace {

class DirectorySearch : public BrowseSource {
  public:
    // `pattern`: a directory path and the start of the names wanted (empty
    // after a final separator: all of them).
    explicit DirectorySearch(const std::string& pattern) {
        const std::size_t slash = pattern.rfind('/');
        directory_ = slash == std::string::npos ? "./" : pattern.substr(0, slash + 1);
        prefix_ = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
        dir_ = opendir(directory_.c_str());
    }
    ~DirectorySearch() override { Close(); }
    DirectorySearch(const DirectorySearch&) = delete;
    DirectorySearch& operator=(const DirectorySearch&) = delete;

    void Fill(std::vector<BROWSEENTRY>& batch) override {
        while (dir_ != nullptr && batch.size() < kBrowseBatch) {
            const dirent* item = readdir(dir_);
            if (item == nullptr) {
                Close();
                break;
            }
            const std::string name = item->d_name;
            // Names starting with a dot are the hidden ones (as Wine shows them too).
            if (name.empty() || name[0] == '.' || name.compare(0, prefix_.size(), prefix_) != 0) {
                continue;
            }
            struct stat info{};
            if (stat((directory_ + name).c_str(), &info) != 0) {
                continue;  // gone, or a dangling link
            }
            batch.push_back(S_ISDIR(info.st_mode) ? MakeEntry(BROWSE_FOLDER, name + "/")
                                                  : MakeEntry(BROWSE_FILE, name));
        }
    }

  private:
    void Close() {
        if (dir_ != nullptr) {
            closedir(dir_);
            dir_ = nullptr;
        }
    }
    std::string directory_;
    std::string prefix_;
    DIR* dir_ = nullptr;
};

class NoNetwork : public BrowseSource {
  public:
    void Fill(std::vector<BROWSEENTRY>&) override {}
};

}  // namespace

std::vector<BROWSEENTRY> ListDrives() { return {MakeEntry(BROWSE_HARDDISK, "/")}; }

std::unique_ptr<BrowseSource> SearchDirectory(const std::string& pattern) {
    return std::make_unique<DirectorySearch>(pattern);
}

std::unique_ptr<BrowseSource> EnumerateNetwork(const std::string&) { return std::make_unique<NoNetwork>(); }

bool NetworkServerVisible() { return false; }

}  // namespace ks::gui
