// Damage a writer killed mid-write can leave in GnuCOBOL's Berkeley DB
// files, made on purpose: one tree changed without the other.
#pragma once

#include <db.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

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

// The bytes of the trees "<file><suffix>" of a GnuCOBOL file, one for each
// of `suffixes` ("" the record tree, ".1" the first alternate key's, ...).
inline std::vector<std::string> TreeBytes(const std::string& file,
                                          std::span<const char* const> suffixes) {
    std::vector<std::string> trees;
    for (const char* suffix : suffixes) {
        trees.push_back(ReadFileBytes(file + suffix));
    }
    return trees;
}

// Puts the trees TreeBytes read back in place.
inline void PutTreeBytes(const std::string& file, std::span<const char* const> suffixes,
                         const std::vector<std::string>& trees) {
    ASSERT_EQ(trees.size(), suffixes.size());
    for (std::size_t tree = 0; tree < trees.size(); ++tree) {
        ASSERT_TRUE(WriteFileBytes(file + suffixes[tree], trees[tree]));
    }
}

// Removes from the B-tree file `tree` the first entry of `key` whose data
// begins with `data_prefix`: one of the file's trees changed without the
// others. The entry's data, empty where none was removed.
inline std::string RemoveEntry(const std::string& tree, std::string key,
                               const std::string& data_prefix) {
    DB* db = nullptr;
    std::string removed;
    if (db_create(&db, nullptr, 0) != 0) {
        ADD_FAILURE() << "no handle for " << tree;
        return removed;
    }
    DBC* cursor = nullptr;
    if (db->open(db, nullptr, tree.c_str(), nullptr, DB_UNKNOWN, 0, 0) == 0 &&
        db->cursor(db, nullptr, &cursor, 0) == 0) {
        DBT entry = EntryOf(key);
        DBT data{};
        for (int got = cursor->get(cursor, &entry, &data, DB_SET); got == 0 && removed.empty();
             got = cursor->get(cursor, &entry, &data, DB_NEXT_DUP)) {
            if (data.size >= data_prefix.size() &&
                std::memcmp(data.data, data_prefix.data(), data_prefix.size()) == 0) {
                const std::string bytes(static_cast<const char*>(data.data), data.size);
                removed = cursor->del(cursor, 0) == 0 ? bytes : "";
            }
        }
        cursor->close(cursor);
    }
    db->close(db, 0);
    EXPECT_FALSE(removed.empty()) << "no entry of " << key << " in " << tree;
    return removed;
}

// Removes from the B-tree file `tree` the first entry of `key` whose data
// begins with `data_prefix` and puts it back under `moved_to` where that is
// not empty: the index holds the record under another value than the
// record's own, or not at all.
inline void ChangeEntry(const std::string& tree, std::string key, const std::string& data_prefix,
                        std::string moved_to) {
    std::string named = RemoveEntry(tree, std::move(key), data_prefix);
    if (named.empty() || moved_to.empty()) {
        return;
    }
    DB* db = nullptr;
    ASSERT_EQ(db_create(&db, nullptr, 0), 0);
    ASSERT_EQ(db->open(db, nullptr, tree.c_str(), nullptr, DB_UNKNOWN, 0, 0), 0);
    DBT moved = EntryOf(moved_to);
    DBT entry = EntryOf(named);
    EXPECT_EQ(db->put(db, nullptr, &moved, &entry, 0), 0) << moved_to << " in " << tree;
    db->close(db, 0);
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

// The key of the entry of the B-tree file `tree` that names the record key
// `record_key` (its data begins with it); empty where none does.
inline std::string EntryKeyNaming(const std::string& tree, const std::string& record_key) {
    DB* db = nullptr;
    std::string found;
    if (db_create(&db, nullptr, 0) != 0) {
        return found;
    }
    DBC* cursor = nullptr;
    if (db->open(db, nullptr, tree.c_str(), nullptr, DB_UNKNOWN, DB_RDONLY, 0) == 0 &&
        db->cursor(db, nullptr, &cursor, 0) == 0) {
        DBT key{};
        DBT data{};
        for (int got = cursor->get(cursor, &key, &data, DB_FIRST); got == 0 && found.empty();
             got = cursor->get(cursor, &key, &data, DB_NEXT)) {
            if (data.size >= record_key.size() &&
                std::memcmp(data.data, record_key.data(), record_key.size()) == 0) {
                found.assign(static_cast<const char*>(key.data), key.size);
            }
        }
        cursor->close(cursor);
    }
    db->close(db, 0);
    return found;
}

// Moves the entry of the B-tree file `tree` that names the record key
// `record_key` to the key `to`, its data kept: a rewrite that changed an
// alternate key's value, killed once the index's pages were written and
// before the record's page was. The record keeps its old value, which no
// entry has any more.
inline void MoveEntry(const std::string& tree, const std::string& record_key, std::string to) {
    const std::string from = EntryKeyNaming(tree, record_key);
    ASSERT_FALSE(from.empty()) << "no entry names the record in " << tree;
    ChangeEntry(tree, from, record_key, std::move(to));
}

}  // namespace ks::test
