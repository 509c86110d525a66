// The records and indexes that the open files of one data file in this
// process share, found by the file's identity.
#include "standins/isam/isam_loaded.h"

#include <map>
#include <mutex>

namespace ks::isam {

namespace {

bool SameLayout(const Loaded& loaded, const Layout& layout) {
    const std::vector<KeySpec>& keys = layout.keys;
    if (loaded.records.width() != static_cast<std::size_t>(layout.maxreclen) ||
        loaded.indexes.size() != keys.size()) {
        return false;
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const KeySpec& held = loaded.indexes[i].spec;
        if (held.duplicates != keys[i].duplicates || held.parts != keys[i].parts) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::shared_ptr<Loaded> ShareLoaded(const std::optional<FileIdentity>& identity,
                                    const Layout& layout) {
    static std::mutex lock;
    static std::map<FileIdentity, std::weak_ptr<Loaded>> shared;
    std::lock_guard guard(lock);
    if (identity) {
        if (std::shared_ptr<Loaded> found = shared[*identity].lock()) {
            if (SameLayout(*found, layout)) {
                return found;
            }
        }
    }
    auto made = std::make_shared<Loaded>(static_cast<std::size_t>(layout.maxreclen));
    for (const KeySpec& key : layout.keys) {
        made->indexes.push_back(LoadedIndex{key, KeyIndex(static_cast<std::size_t>(key.length()))});
    }
    if (identity) {
        shared[*identity] = made;
    }
    // Entries whose files all closed go as others are made.
    for (auto at = shared.begin(); at != shared.end();) {
        at = at->second.expired() ? shared.erase(at) : std::next(at);
    }
    return made;
}

}  // namespace ks::isam
