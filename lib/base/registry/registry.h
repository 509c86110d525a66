// The registry: hierarchical keys holding typed, named values, in two hives
// (the machine's and the current user's).
//
// Every module reaches it through one Store. On Windows that is the system
// registry; on POSIX it is a pair of REGEDIT4 text files (see
// registry_file.h). Tests install an in-memory store (registry_memory.h) for
// the whole process with ScopedStore.
//
// Key paths are relative to a hive, with backslashes between key names
// ("SOFTWARE\\KESTRUM\\Tallowmere\\FileHandler"); the empty path is the
// hive's root. Key and value names compare without regard to case, and a
// name keeps the spelling it was created with. Subkeys and values are
// listed sorted by name the way Windows sorts subkeys (names upper-cased,
// then compared by code point), on every platform. The value named "" is the
// key's default value.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks::reg {

enum class Hive { kLocalMachine, kCurrentUser };

// "HKEY_LOCAL_MACHINE" or "HKEY_CURRENT_USER".
std::string_view HiveName(Hive hive) noexcept;

// Value types, with the numbers the Windows registry gives them.
inline constexpr uint32_t kRegNone = 0;
inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegExpandSz = 2;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;
inline constexpr uint32_t kRegDwordBigEndian = 5;
inline constexpr uint32_t kRegLink = 6;
inline constexpr uint32_t kRegMultiSz = 7;
inline constexpr uint32_t kRegQword = 11;

// One named value. `data` holds the bytes exactly as the registry keeps
// them: texts with their terminating NUL, a DWORD as four little-endian
// bytes, a multi-string as NUL-terminated texts followed by one more NUL.
struct Value {
    std::string name;
    uint32_t type = kRegNone;
    std::vector<uint8_t> data;

    // REG_SZ (or REG_EXPAND_SZ when `type` says so) holding `text`.
    static Value String(std::string name, std::string_view text, uint32_t type = kRegSz);
    static Value Dword(std::string name, uint32_t number);
    static Value Qword(std::string name, uint64_t number);
    static Value Binary(std::string name, std::vector<uint8_t> bytes);
    static Value MultiString(std::string name, const std::vector<std::string>& texts);

    // The text of a REG_SZ or REG_EXPAND_SZ value (up to its first NUL);
    // nothing for other types.
    std::optional<std::string> AsString() const;
    // The number of a REG_DWORD value of four bytes; nothing otherwise.
    std::optional<uint32_t> AsDword() const;

    bool operator==(const Value&) const = default;
};

enum class Status { kOk, kNotFound, kError };

// The outcome of an operation. `message` is empty on success; otherwise it
// says which key, value or file was concerned and why the operation failed.
struct Result {
    Status status = Status::kOk;
    std::string message;

    bool ok() const noexcept { return status == Status::kOk; }
    bool not_found() const noexcept { return status == Status::kNotFound; }
    bool error() const noexcept { return status == Status::kError; }

    static Result Ok() { return {}; }
    static Result NotFound(std::string message) { return {Status::kNotFound, std::move(message)}; }
    static Result Error(std::string message) { return {Status::kError, std::move(message)}; }
};

// A result that carries a value when the status is kOk.
template <typename T>
struct ResultOf : Result {
    T value{};

    ResultOf() = default;
    ResultOf(Result result, T v = T{}) : Result(std::move(result)), value(std::move(v)) {}
};

class Store {
  public:
    virtual ~Store() = default;

    // kOk when the key exists, kNotFound when it does not.
    virtual Result KeyExists(Hive hive, std::string_view key) = 0;
    // Creates the key and every missing parent; kOk when it already exists.
    virtual Result CreateKey(Hive hive, std::string_view key) = 0;
    // Deletes the key with its values and all its subkeys.
    virtual Result DeleteKey(Hive hive, std::string_view key) = 0;
    // Deletes a key that has no subkeys (its values go with it); a key that
    // still has subkeys is an error and stays as it is.
    virtual Result DeleteLeafKey(Hive hive, std::string_view key) = 0;
    // Names of the key's direct subkeys, sorted by name.
    virtual ResultOf<std::vector<std::string>> SubKeys(Hive hive, std::string_view key) = 0;
    // The key's values, sorted by name.
    virtual ResultOf<std::vector<Value>> Values(Hive hive, std::string_view key) = 0;
    // kNotFound when the key or the value is missing.
    virtual ResultOf<Value> QueryValue(Hive hive, std::string_view key, std::string_view name) = 0;
    // Creates the key when needed; replaces the type and data of a value
    // that exists (under any spelling of its name).
    virtual Result SetValue(Hive hive, std::string_view key, const Value& value) = 0;
    virtual Result DeleteValue(Hive hive, std::string_view key, std::string_view name) = 0;
};

// The store of the platform: the Windows registry, or on POSIX the REGEDIT4
// files that KESTRUM_REGISTRY_MACHINE and KESTRUM_REGISTRY_USER name
// (looked up again at every operation).
std::shared_ptr<Store> MakeSystemStore();

// The store every module uses: the one installed last, else the system
// store (made on first use).
std::shared_ptr<Store> ActiveStore();

// Makes `store` the active store of the process and returns the one that
// was installed before (null when none was). Null brings the system store
// back.
std::shared_ptr<Store> InstallStore(std::shared_ptr<Store> store);

// Installs a store for its own lifetime, then puts the previous one back.
class ScopedStore {
  public:
    explicit ScopedStore(std::shared_ptr<Store> store)
        : previous_(InstallStore(std::move(store))) {}
    ~ScopedStore() { InstallStore(std::move(previous_)); }
    ScopedStore(const ScopedStore&) = delete;
    ScopedStore& operator=(const ScopedStore&) = delete;

  private:
    std::shared_ptr<Store> previous_;
};

// Orders key and value names the way Windows does: both names upper-cased
// (ANSI code page 1252 letters included), then compared by Unicode code
// point. Negative, zero or positive like strcmp.
int CompareNames(std::string_view a, std::string_view b) noexcept;
inline bool NamesEqual(std::string_view a, std::string_view b) noexcept {
    return CompareNames(a, b) == 0;
}

// Longest key name Windows accepts.
inline constexpr size_t kMaxKeyNameLength = 255;

// Longest value name Windows accepts.
inline constexpr size_t kMaxValueNameLength = 16383;

// Splits a key path into its key names. The empty path is the hive's root
// (no names). An empty name (a leading, trailing or doubled backslash), a
// name longer than kMaxKeyNameLength or one holding a NUL or a line break
// is an error naming the path.
ResultOf<std::vector<std::string_view>> SplitKeyPath(Hive hive, std::string_view key);

// A value name may hold neither a NUL nor a line break (every store keeps
// the same names, text files included) and is at most kMaxValueNameLength
// long.
Result CheckValueName(Hive hive, std::string_view key, std::string_view name);

// "HKEY_CURRENT_USER\\Software\\X": how messages name a key.
std::string FullKeyName(Hive hive, std::string_view key);

// The standard messages for a missing key or value.
Result KeyNotFound(Hive hive, std::string_view key);
Result ValueNotFound(Hive hive, std::string_view key, std::string_view name);

}  // namespace ks::reg
