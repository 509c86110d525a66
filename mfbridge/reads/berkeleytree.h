// GnuCOBOL's indexed files as the Berkeley DB B-trees they are: "f" maps
// the primary key to the record, "f.1", "f.2", ... map each alternate key
// to the primary key (followed by a counter where the key allows
// duplicates, which its tree is flagged for). Opened read only, beside the
// handler's own handles.
#pragma once

#include <db.h>

#include <cstdint>
#include <memory>
#include <string>

namespace ks::mfbridge {

struct CloseDb {
    void operator()(DB* db) const { db->close(db, 0); }
};
using Db = std::unique_ptr<DB, CloseDb>;

struct CloseCursor {
    void operator()(DBC* cursor) const { cursor->close(cursor); }
};
using Cursor = std::unique_ptr<DBC, CloseCursor>;

// How a tree is read: once through, with Berkeley DB's defaults (a file of
// up to 10 MiB mapped into memory, a bigger one read through a cache of
// 256 KiB), or searched at random: mapped up to `kMaxTreeMap`, a bigger file
// read through a cache of `kMaxTreeCache`. A default cache
// keeps not even the inner pages of a tree of a million records: each
// search then reads pages from the file anew.
enum class TreeReads { kOnce, kAtRandom };
inline constexpr std::uint64_t kMaxTreeMap = 1ULL << 30;
inline constexpr std::uint64_t kMaxTreeCache = 64ULL << 20;

// The B-tree `name`, read only; null when it is none.
Db OpenTree(const std::string& name, TreeReads reads = TreeReads::kOnce);

// A cursor over `db`; null when none could be made. It is transient, as the
// cursor of a get of the tree is: a get through it works on the cursor
// itself instead of on a copy made for each call, and one that fails
// leaves its place undefined (the next get must place it anew: DB_SET,
// DB_SET_RANGE, DB_FIRST or DB_LAST).
Cursor OpenCursor(DB* db);

// The entries of `tree` (Berkeley DB counts them reading every page);
// kUncounted where they cannot be counted.
inline constexpr std::uint64_t kUncounted = UINT64_MAX;
std::uint64_t TreeEntries(DB* tree);

}  // namespace ks::mfbridge
