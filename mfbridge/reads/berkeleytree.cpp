// GnuCOBOL's Berkeley DB trees opened read only, their cursors, and the count of their entries.
#include "mfbridge/reads/berkeleytree.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>

namespace ks::mfbridge {

namespace {

std::uint64_t FileSize(const std::string& name) {
    struct stat facts {};
    return ::stat(name.c_str(), &facts) == 0 ? static_cast<std::uint64_t>(facts.st_size) : 0;
}

// Sets how `db` reads the file `name` searched at random; what cannot be
// set stays as it was (the reads are slower, not other).
void ForReadsAtRandom(DB* db, const std::string& name) {
    const std::uint64_t size = FileSize(name);
    if (size <= kMaxTreeMap) {
        DB_ENV* env = db->get_env(db);
        env->set_mp_mmapsize(env, static_cast<std::size_t>(kMaxTreeMap));
        return;
    }
    // Berkeley DB takes the cache's memory as the pages are read.
    db->set_cachesize(db, 0, static_cast<std::uint32_t>(kMaxTreeCache), 1);
}

}  // namespace

Db OpenTree(const std::string& name, TreeReads reads) {
    DB* raw = nullptr;
    if (db_create(&raw, nullptr, 0) != 0) {
        return nullptr;
    }
    Db db(raw);
    if (reads == TreeReads::kAtRandom) {
        ForReadsAtRandom(raw, name);
    }
    // A file of another kind is an answer, not a message on standard error.
    raw->set_errcall(raw, [](const DB_ENV*, const char*, const char*) {});
    DBTYPE type = DB_UNKNOWN;
    if (raw->open(raw, nullptr, name.c_str(), nullptr, DB_UNKNOWN, DB_RDONLY, 0) != 0 ||
        raw->get_type(raw, &type) != 0 || type != DB_BTREE) {
        return nullptr;
    }
    return db;
}

Cursor OpenCursor(DB* db) {
    DBC* raw = nullptr;
    if (db->cursor(db, nullptr, &raw, 0) != 0) {
        return nullptr;
    }
    // Set by hand: DB->cursor takes no flag for it.
    raw->flags |= DBC_TRANSIENT;
    return Cursor(raw);
}

std::uint64_t TreeEntries(DB* tree) {
    DB_BTREE_STAT* facts = nullptr;
    if (tree == nullptr || tree->stat(tree, nullptr, &facts, 0) != 0 || facts == nullptr) {
        return kUncounted;
    }
    const std::uint64_t entries = facts->bt_ndata;
    std::free(facts);
    return entries;
}

}  // namespace ks::mfbridge
