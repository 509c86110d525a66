// Registry values, names compared as Windows compares them, key paths and errors, the active store.
#include "lib/base/registry/registry.h"

#include <algorithm>
#include <mutex>

#include "lib/base/text/charcase.h"
#include "lib/base/text/cp1252.h"

namespace ks::reg {
namespace {

// What Windows compares a name's character as: its Unicode upper case.
// Unicode also upper-cases the micro sign (to Greek capital mu), which
// cp1252 cannot; the f with hook it upper-cases too, but no other character
// of cp1252 lies between the two forms, so that changes no order.
char16_t NameUnit(char c) noexcept {
    constexpr char kMicroSign = '\xB5';
    return c == kMicroSign ? char16_t{0x039C} : ks::text::Cp1252ToUnicode(ks::text::ToUpper(c));
}

bool HasLineBreakOrNul(std::string_view name) {
    // The length is given because the set begins with a NUL; taken as a C string it would be empty
    // and match nothing.
    return name.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos;
}

std::string DisplayName(std::string_view name) {
    return name.empty() ? std::string("(default)") : std::string(name);
}

// A static inside a function is made on first use, so the lock is ready even when another file's
// static initialiser asks for the store.
std::mutex& ActiveStoreLock() {
    static std::mutex lock;
    return lock;
}

// To be touched only with ActiveStoreLock held, as ActiveStore and InstallStore do.
std::shared_ptr<Store>& ActiveStoreSlot() {
    static std::shared_ptr<Store> store;
    return store;
}

}  // namespace

std::string_view HiveName(Hive hive) noexcept {
    return hive == Hive::kLocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

Value Value::String(std::string name, std::string_view text, uint32_t type) {
    Value v{std::move(name), type, {text.begin(), text.end()}};
    v.data.push_back(0);
    return v;
}

Value Value::Dword(std::string name, uint32_t number) {
    Value v{std::move(name), kRegDword, {}};
    // Lowest byte first, whatever the machine's byte order: 10 is stored as 0a 00 00 00.
    for (int i = 0; i < 4; ++i) {
        v.data.push_back(static_cast<uint8_t>(number >> (8 * i)));
    }
    return v;
}

Value Value::Qword(std::string name, uint64_t number) {
    Value v{std::move(name), kRegQword, {}};
    for (int i = 0; i < 8; ++i) {
        v.data.push_back(static_cast<uint8_t>(number >> (8 * i)));
    }
    return v;
}

Value Value::Binary(std::string name, std::vector<uint8_t> bytes) {
    return Value{std::move(name), kRegBinary, std::move(bytes)};
}

Value Value::MultiString(std::string name, const std::vector<std::string>& texts) {
    Value v{std::move(name), kRegMultiSz, {}};
    // "a" and "b" become 61 00 62 00 00; an empty list is a single NUL.
    for (const std::string& text : texts) {
        v.data.insert(v.data.end(), text.begin(), text.end());
        v.data.push_back(0);
    }
    v.data.push_back(0);
    return v;
}

std::optional<std::string> Value::AsString() const {
    if (type != kRegSz && type != kRegExpandSz) {
        return std::nullopt;
    }
    // Without a NUL in the data find returns the end, and the whole data is the text.
    auto end = std::find(data.begin(), data.end(), uint8_t{0});
    return std::string(data.begin(), end);
}

std::optional<uint32_t> Value::AsDword() const {
    if (type != kRegDword || data.size() != 4) {
        return std::nullopt;
    }
    // Each byte is widened to unsigned first; shifting a plain int by 24 could reach its sign bit.
    return uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 |
           uint32_t{data[3]} << 24;
}

int CompareNames(std::string_view a, std::string_view b) noexcept {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Upper-casing decides where letters fall among other characters: "a" counts as 0x41 and
        // sorts before "_" (0x5F), though its own code, 0x61, is higher.
        char16_t ca = NameUnit(a[i]);
        char16_t cb = NameUnit(b[i]);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    // When one name begins with the other, the shorter comes first: "Soft" before "Software".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

ResultOf<std::vector<std::string_view>> SplitKeyPath(Hive hive, std::string_view key) {
    std::vector<std::string_view> names;
    // The root has to be handled first, as the loop would refuse the empty path for its empty
    // name.
    if (key.empty()) {
        return {Result::Ok(), names};
    }
    size_t start = 0;
    while (true) {
        size_t end = key.find('\\', start);
        // For "A\B" the passes take "A" and then "B". After a trailing backslash `start` equals
        // the length of the path, so the last name is empty and is refused.
        std::string_view name =
            key.substr(start, end == std::string_view::npos ? end : end - start);
        if (name.empty()) {
            return Result::Error("Invalid registry key \"" + FullKeyName(hive, key) +
                                 "\": a key name is empty");
        }
        if (name.size() > kMaxKeyNameLength) {
            return Result::Error("Invalid registry key \"" + FullKeyName(hive, key) +
                                 "\": a key name is longer than " +
                                 std::to_string(kMaxKeyNameLength) + " characters");
        }
        if (HasLineBreakOrNul(name)) {
            return Result::Error("Invalid registry key \"" + FullKeyName(hive, key) +
                                 "\": a key name holds a line break or a NUL");
        }
        // The names are views into `key`, so the result is valid only as long as the caller's
        // text.
        names.push_back(name);
        if (end == std::string_view::npos) {
            return {Result::Ok(), names};
        }
        start = end + 1;
    }
}

Result CheckValueName(Hive hive, std::string_view key, std::string_view name) {
    // An empty name passes, since it stands for the key's default value.
    if (HasLineBreakOrNul(name) || name.size() > kMaxValueNameLength) {
        return Result::Error("Invalid registry value name in key \"" + FullKeyName(hive, key) +
                             "\": it holds a line break or a NUL, or is longer than " +
                             std::to_string(kMaxValueNameLength) + " characters");
    }
    return Result::Ok();
}

std::string FullKeyName(Hive hive, std::string_view key) {
    std::string full(HiveName(hive));
    if (!key.empty()) {
        full += '\\';
        full += key;
    }
    return full;
}

Result KeyNotFound(Hive hive, std::string_view key) {
    return Result::NotFound("Registry key \"" + FullKeyName(hive, key) + "\" does not exist");
}

Result ValueNotFound(Hive hive, std::string_view key, std::string_view name) {
    return Result::NotFound("Registry value \"" + DisplayName(name) +
                            "\" does not exist in key \"" + FullKeyName(hive, key) + "\"");
}

// The caller gets its own shared pointer, so a store in use stays alive when InstallStore replaces
// it. MakeSystemStore runs with the lock held and must not call back into ActiveStore or
// InstallStore: the mutex is not recursive.
std::shared_ptr<Store> ActiveStore() {
    std::lock_guard guard(ActiveStoreLock());
    std::shared_ptr<Store>& slot = ActiveStoreSlot();
    if (!slot) {
        slot = MakeSystemStore();
    }
    return slot;
}

// Installing null empties the slot, and the next ActiveStore call then makes a new system store.
// The old store goes back to the caller, so it is not destroyed while the lock is held.
std::shared_ptr<Store> InstallStore(std::shared_ptr<Store> store) {
    std::lock_guard guard(ActiveStoreLock());
    std::shared_ptr<Store> previous = std::move(ActiveStoreSlot());
    ActiveStoreSlot() = std::move(store);
    return previous;
}

}  // namespace ks::reg
