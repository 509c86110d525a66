// A hive held as a tree of keys, and the store operations written once over it.
#include "lib/base/registry/registry_tree.h"

#include <algorithm>
#include <utility>

namespace ks::reg {

// Goes down one map lookup per name and stops at the first missing one. The map's transparent
// comparison takes the string_view as it is, without building a std::string.
const KeyNode* KeyNode::Find(std::span<const std::string_view> path) const {
    const KeyNode* node = this;
    for (std::string_view name : path) {
        auto it = node->subkeys.find(name);
        if (it == node->subkeys.end()) {
            return nullptr;
        }
        node = it->second.get();
    }
    return node;
}

KeyNode* KeyNode::Find(std::span<const std::string_view> path) {
    // as_const picks the const overload; without it this function would call itself forever.
    // Casting the const away again is allowed because this node was not const to begin with.
    return const_cast<KeyNode*>(std::as_const(*this).Find(path));
}

KeyNode& KeyNode::Make(std::span<const std::string_view> path, bool& created) {
    KeyNode* node = this;
    for (std::string_view name : path) {
        auto it = node->subkeys.find(name);
        if (it == node->subkeys.end()) {
            // `created` is only ever raised here, never cleared, so the caller must start it at
            // false. With only A present, the path A, B, C adds B and C and sets it; a path that
            // exists in full leaves it alone.
            it = node->subkeys.emplace(std::string(name), std::make_unique<KeyNode>()).first;
            created = true;
        }
        node = it->second.get();
    }
    return *node;
}

namespace {

// Values are kept sorted by name, so a lookup is a binary search.
template <typename Values>
auto LowerBound(Values& values, std::string_view name) {
    // Gives the first value whose name does not sort before `name`: either the value itself or the
    // place where it has to be inserted. Being a template, it serves both const and changeable
    // vectors.
    return std::lower_bound(
        values.begin(), values.end(), name,
        [](const Value& v, std::string_view n) { return CompareNames(v.name, n) < 0; });
}

}  // namespace

const Value* KeyNode::FindValue(std::string_view name) const {
    auto it = LowerBound(values, name);
    // The search may stop at a neighbour, so the name is compared again: with "a" and "c" stored,
    // looking for "b" lands on "c", which must not be returned.
    return it != values.end() && NamesEqual(it->name, name) ? &*it : nullptr;
}

bool KeyNode::PutValue(const Value& value) {
    auto it = LowerBound(values, value.name);
    if (it == values.end() || !NamesEqual(it->name, value.name)) {
        // Inserting at the lower bound keeps the vector sorted, which every later binary search
        // depends on.
        values.insert(it, value);
        return true;
    }
    // Writing what is already there counts as no change, which lets the file store skip the lock
    // and the rewrite.
    if (it->type == value.type && it->data == value.data) {
        return false;
    }
    it->type = value.type;
    it->data = value.data;
    return true;
}

bool KeyNode::EraseValue(std::string_view name) {
    auto it = LowerBound(values, name);
    if (it == values.end() || !NamesEqual(it->name, name)) {
        return false;
    }
    values.erase(it);
    return true;
}

// Subkeys are held by pointer, so the map's own comparison would compare addresses; this one goes
// down into the nodes. Passing both end iterators makes trees with different numbers of subkeys
// unequal. Key names are compared as plain strings, so a different spelling makes a difference
// here even where Find would accept it.
bool KeyNode::operator==(const KeyNode& other) const {
    return values == other.values &&
           std::equal(subkeys.begin(), subkeys.end(), other.subkeys.begin(), other.subkeys.end(),
                      [](const auto& a, const auto& b) {
                          return a.first == b.first && *a.second == *b.second;
                      });
}

Result TreeStore::ReadKey(Hive hive, std::string_view key,
                          const std::function<Result(const KeyNode&)>& reader) {
    auto path = SplitKeyPath(hive, key);
    if (!path.ok()) {
        return path;
    }
    // The node belongs to the tree that Read holds: for the file store a local that is gone on
    // return, for the memory store one guarded only during the callback. A reader must therefore
    // copy out what it wants to keep.
    return Read(hive, [&](const KeyNode& root) {
        const KeyNode* node = root.Find(path.value);
        return node == nullptr ? KeyNotFound(hive, key) : reader(*node);
    });
}

Result TreeStore::KeyExists(Hive hive, std::string_view key) {
    return ReadKey(hive, key, [](const KeyNode&) { return Result::Ok(); });
}

ResultOf<std::vector<std::string>> TreeStore::SubKeys(Hive hive, std::string_view key) {
    std::vector<std::string> names;
    Result r = ReadKey(hive, key, [&](const KeyNode& node) {
        // The map is already in CompareNames order, so the list needs no sorting. When the key is
        // missing, the caller gets the error with an empty list.
        for (const auto& entry : node.subkeys) {
            names.push_back(entry.first);
        }
        return Result::Ok();
    });
    return {std::move(r), std::move(names)};
}

ResultOf<std::vector<Value>> TreeStore::Values(Hive hive, std::string_view key) {
    std::vector<Value> values;
    Result r = ReadKey(hive, key, [&](const KeyNode& node) {
        values = node.values;
        return Result::Ok();
    });
    return {std::move(r), std::move(values)};
}

ResultOf<Value> TreeStore::QueryValue(Hive hive, std::string_view key, std::string_view name) {
    Value value;
    Result r = ReadKey(hive, key, [&](const KeyNode& node) {
        const Value* found = node.FindValue(name);
        if (found == nullptr) {
            return ValueNotFound(hive, key, name);
        }
        value = *found;
        return Result::Ok();
    });
    return {std::move(r), std::move(value)};
}

Result TreeStore::CreateKey(Hive hive, std::string_view key) {
    auto path = SplitKeyPath(hive, key);
    if (!path.ok()) {
        return path;
    }
    return Modify(hive, [&](KeyNode& root, bool& changed) {
        // Make raises `changed` only for a missing key, so creating an existing one succeeds
        // without a save.
        root.Make(path.value, changed);
        return Result::Ok();
    });
}

Result TreeStore::SetValue(Hive hive, std::string_view key, const Value& value) {
    auto path = SplitKeyPath(hive, key);
    if (!path.ok()) {
        return path;
    }
    // Checked before Modify, so that a refused name does not leave newly created keys behind.
    if (Result checked = CheckValueName(hive, key, value.name); !checked.ok()) {
        return checked;
    }
    return Modify(hive, [&](KeyNode& root, bool& changed) {
        // Missing keys on the way are created together with the value, in one change. Setting an
        // existing value to the same type and data leaves `changed` false.
        if (root.Make(path.value, changed).PutValue(value)) {
            changed = true;
        }
        return Result::Ok();
    });
}

Result TreeStore::DeleteValue(Hive hive, std::string_view key, std::string_view name) {
    auto path = SplitKeyPath(hive, key);
    if (!path.ok()) {
        return path;
    }
    return Modify(hive, [&](KeyNode& root, bool& changed) {
        KeyNode* node = root.Find(path.value);
        if (node == nullptr) {
            return KeyNotFound(hive, key);
        }
        if (!node->EraseValue(name)) {
            return ValueNotFound(hive, key, name);
        }
        // EraseValue knows nothing of `changed`; without this line the file store would drop its
        // copy of the tree and the value would stay in the file.
        changed = true;
        return Result::Ok();
    });
}

Result TreeStore::DeleteKey(Hive hive, std::string_view key) {
    return RemoveKey(hive, key, false);
}

Result TreeStore::DeleteLeafKey(Hive hive, std::string_view key) {
    return RemoveKey(hive, key, true);
}

Result TreeStore::RemoveKey(Hive hive, std::string_view key, bool leaf_only) {
    auto path = SplitKeyPath(hive, key);
    if (!path.ok()) {
        return path;
    }
    // The root has no parent to be erased from, and the callback below takes the last name of the
    // path, which needs at least one.
    if (path.value.empty()) {
        return Result::Error("Cannot delete the registry key \"" + FullKeyName(hive, key) +
                             "\": it is the root of the hive");
    }
    std::span<const std::string_view> names(path.value);
    return Modify(hive, [&](KeyNode& root, bool& changed) {
        // For A, B, C this finds A\B, and C is then looked up among its subkeys. With a single
        // name the parent path is empty and Find gives the root itself.
        KeyNode* parent = root.Find(names.first(names.size() - 1));
        if (parent == nullptr) {
            return KeyNotFound(hive, key);
        }
        auto it = parent->subkeys.find(names.back());
        if (it == parent->subkeys.end()) {
            return KeyNotFound(hive, key);
        }
        // Only subkeys count: a key that still holds values is a leaf and is deleted with them.
        if (leaf_only && !it->second->subkeys.empty()) {
            return Result::Error("Cannot delete the registry key \"" + FullKeyName(hive, key) +
                                 "\": it has subkeys");
        }
        // The map owns the node, so this also destroys all values and subkeys below it.
        parent->subkeys.erase(it);
        changed = true;
        return Result::Ok();
    });
}

}  // namespace ks::reg
