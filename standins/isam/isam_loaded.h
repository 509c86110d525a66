// What the open files of one data file in this process share: its records
// and indexes as they stood at the file's change counter, which each open
// file brings up to date at its calls. A change through one open file is
// made here, where every other open file of the process finds it without
// reading the data file again.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standins/isam/isam_format.h"
#include "standins/isam/isam_index.h"
#include "standins/isam/isam_key.h"
#include "standins/isam/isam_records.h"

namespace ks::isam {

struct LoadedIndex {
    KeySpec spec;
    KeyIndex entries;
};

struct Loaded {
    explicit Loaded(std::size_t record_width) : records(record_width) {}

    // The data file's change counter as loaded, and its board's count of
    // changes then; when the head was last read (CoarseNanoseconds).
    std::uint64_t counter = 0;
    std::uint64_t board_seen = 0;
    std::int64_t head_read = 0;
    bool loaded = false;
    std::uint32_t slots = 0;
    RecordStore records;
    std::vector<LoadedIndex> indexes;  // one per key, the primary first
    // Moved by every change of the indexes: an open file's place in them
    // holds while it stands.
    std::uint64_t generation = 0;
    // Moved each time the data file was found written over by another file.
    std::uint64_t rewrites = 0;
};

// Which file a data file is: its device and file number.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool operator<(const FileIdentity& other) const {
        return device != other.device ? device < other.device : file < other.file;
    }
};

// The records another open file of this process holds of the data file
// `identity` described by `layout` (its record length and keys), or a new,
// empty state (also for a file of unknown identity, which no one shares).
std::shared_ptr<Loaded> ShareLoaded(const std::optional<FileIdentity>& identity,
                                    const Layout& layout);

}  // namespace ks::isam
