// Damage a writer killed mid-write can leave in GnuCOBOL's Berkeley DB
// files, made on purpose: one tree changed without the other.
#pragma once

#include <db.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "tests/execution/berkeleypages.h"

namespace ks::test {

// A key of four bytes, most significant first: an INTEGER of a Micro Focus
// file.
inline std::string IntegerKeyBytes(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<char>(bits >> 24), static_cast<char>(bits >> 16),
            static_cast<char>(bits >> 8), static_cast<char>(bits)};
}

inline DBT EntryOf(std::string& bytes) {
    DBT entry{};
    entry.data = bytes.data();
    entry.size = static_cast<std::uint32_t>(bytes.size());
    return entry;
}

// Removes from the B-tree file `tree` the first entry of `key` whose data
// begins with `data_prefix`, and puts it back under `moved_to` where that
// is not empty: one of the file's trees changed without the others.
inline void ChangeEntry(const std::string& tree, std::string key, const std::string& data_prefix,
                        std::string moved_to) {
    DB* db = nullptr;
    ASSERT_EQ(db_create(&db, nullptr, 0), 0);
    ASSERT_EQ(db->open(db, nullptr, tree.c_str(), nullptr, DB_UNKNOWN, 0, 0), 0);
    DBC* cursor = nullptr;
    ASSERT_EQ(db->cursor(db, nullptr, &cursor, 0), 0);
    DBT entry = EntryOf(key);
    DBT data{};
    std::string kept;
    bool removed = false;
    for (int got = cursor->get(cursor, &entry, &data, DB_SET); got == 0 && !removed;
         got = cursor->get(cursor, &entry, &data, DB_NEXT_DUP)) {
        if (data.size >= data_prefix.size() &&
            std::memcmp(data.data, data_prefix.data(), data_prefix.size()) == 0) {
            kept.assign(static_cast<const char*>(data.data), data.size);
            removed = cursor->del(cursor, 0) == 0;
        }
    }
    EXPECT_TRUE(removed) << "no entry of " << key << " in " << tree;
    cursor->close(cursor);
    if (removed && !moved_to.empty()) {
        DBT moved = EntryOf(moved_to);
        DBT moved_data = EntryOf(kept);
        EXPECT_EQ(db->put(db, nullptr, &moved, &moved_data, 0), 0) << moved_to << " in " << tree;
    }
    db->close(db, 0);
}

// Removes from the B-tree file `tree` the first entry of `key` whose data
// begins with `data_prefix`.
inline void RemoveEntry(const std::string& tree, const std::string& key,
                        const std::string& data_prefix) {
    ChangeEntry(tree, key, data_prefix, "");
}

// Removes the record of `id` from the file's record tree alone: its
// alternate key's entry stays without its record.
inline void RemoveRecordOnly(const std::string& path, std::int32_t id) {
    RemoveEntry(path, IntegerKeyBytes(id), "");
}

// Removes the entry of the record `id` from the tree of its first
// alternate key, whose value is `value`: the record stays without it.
inline void RemoveEntryOnly(const std::string& path, std::int32_t value, std::int32_t id) {
    RemoveEntry(path + ".1", IntegerKeyBytes(value), IntegerKeyBytes(id));
}

}  // namespace ks::test
