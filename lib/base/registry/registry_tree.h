// A registry hive held in memory, and the store operations written once on
// top of it. The in-memory store keeps its hives as such trees; the file
// store reads one from its hive file for every operation and writes it back
// after a change.
#pragma once

#include "lib/base/registry/registry.h"

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ks::reg {

struct NameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        return CompareNames(a, b) < 0;
    }
};

// One key: its values and its subkeys, both sorted by name. A value or
// subkey keeps the spelling it was created with.
struct KeyNode {
    std::vector<Value> values;  // sorted by CompareNames of their names
    std::map<std::string, std::unique_ptr<KeyNode>, NameLess> subkeys;

    // The key at `path` below this one (this one for an empty path); null
    // when it does not exist.
    const KeyNode* Find(std::span<const std::string_view> path) const;
    KeyNode* Find(std::span<const std::string_view> path);
    // Like Find, but creates what is missing; `created` tells whether any
    // key had to be created.
    KeyNode& Make(std::span<const std::string_view> path, bool& created);

    const Value* FindValue(std::string_view name) const;
    // Adds the value, or replaces the type and data of the value with that
    // name (keeping its spelling). False when nothing changed.
    bool PutValue(const Value& value);
    bool EraseValue(std::string_view name);

    bool operator==(const KeyNode& other) const;
};

// A store whose hives are KeyNode trees. A subclass gives access to a hive's
// tree: Read for a look, Modify for a change (`changed` set by the change
// tells whether anything has to be saved; it may be run more than once, on
// fresh copies of the tree). Both return what the callback returned, or the
// subclass's own error.
class TreeStore : public Store {
  public:
    Result KeyExists(Hive hive, std::string_view key) final;
    Result CreateKey(Hive hive, std::string_view key) final;
    Result DeleteKey(Hive hive, std::string_view key) final;
    Result DeleteLeafKey(Hive hive, std::string_view key) final;
    ResultOf<std::vector<std::string>> SubKeys(Hive hive, std::string_view key) final;
    ResultOf<std::vector<Value>> Values(Hive hive, std::string_view key) final;
    ResultOf<Value> QueryValue(Hive hive, std::string_view key, std::string_view name) final;
    Result SetValue(Hive hive, std::string_view key, const Value& value) final;
    Result DeleteValue(Hive hive, std::string_view key, std::string_view name) final;

  protected:
    using Reader = std::function<Result(const KeyNode& root)>;
    using Changer = std::function<Result(KeyNode& root, bool& changed)>;

    virtual Result Read(Hive hive, const Reader& reader) = 0;
    virtual Result Modify(Hive hive, const Changer& changer) = 0;

  private:
    // Reads the key at `key`: kNotFound when it is missing.
    Result ReadKey(Hive hive, std::string_view key,
                   const std::function<Result(const KeyNode&)>& reader);
    Result RemoveKey(Hive hive, std::string_view key, bool leaf_only);
};

}  // namespace ks::reg
