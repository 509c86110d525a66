// The registry on Windows: the system's registry by its ANSI calls, long key paths opened in steps.
#include "lib/base/registry/registry.h"

#include <windows.h>

#include <algorithm>
#include <utility>

namespace ks::reg {

// Type numbers pass between Value and the Windows calls without translation, in ReadValue and
// SetValue, so the build must stop if a constant differs from the system's.
static_assert(kRegNone == REG_NONE && kRegSz == REG_SZ && kRegExpandSz == REG_EXPAND_SZ &&
              kRegBinary == REG_BINARY && kRegDword == REG_DWORD &&
              kRegDwordBigEndian == REG_DWORD_BIG_ENDIAN && kRegLink == REG_LINK &&
              kRegMultiSz == REG_MULTI_SZ && kRegQword == REG_QWORD);

namespace {

HKEY RootOf(Hive hive) {
    return hive == Hive::kLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

std::string SystemMessage(LSTATUS code) {
    char* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, hence
    // the cast of a pointer to a pointer. IGNORE_INSERTS is needed because no arguments are
    // supplied for placeholders such as %1 in a message.
    DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 && text != nullptr ? std::string(text, length)
                                                        : "system error " + std::to_string(code);
    // `text` is still null when no message was found; LocalFree accepts that.
    LocalFree(text);
    // System messages usually end in a full stop and a line break: "Access is denied.\r\n" becomes
    // "Access is denied", which fits at the end of our own message.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    return message;
}

Result Failure(std::string_view action, Hive hive, std::string_view key, LSTATUS code) {
    return Result::Error(std::string(action) + " \"" + FullKeyName(hive, key) +
                         "\": " + SystemMessage(code));
}

// Owns one registry handle and closes it on every way out of a function. It can be moved by
// assignment but not copied, so no handle is closed twice.
class Key {
  public:
    Key() = default;
    ~Key() { Close(); }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    // Closes the handle held so far, then takes the other's and leaves that one null, so its
    // destructor has nothing to close.
    Key& operator=(Key&& other) noexcept {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
        return *this;
    }

    // For a system call to fill in. Use it on an empty Key only: a handle already held would be
    // overwritten without being closed.
    HKEY* out() { return &handle_; }
    HKEY get() const { return handle_; }

  private:
    void Close() {
        if (handle_ != nullptr) {
            RegCloseKey(handle_);
        }
        handle_ = nullptr;
    }

    HKEY handle_ = nullptr;
};

// Wine's ANSI registry calls take a key path of less than MAX_PATH
// characters, so a longer path is opened a few names at a time.
constexpr size_t kPathPieceLength = 200;

// Opens (or with `create` creates) the key at `key`; kNotFound when it is
// missing and not to be created.
Result Walk(Hive hive, std::string_view key, REGSAM access, bool create, Key& opened) {
    auto path = SplitKeyPath(hive, key);
    if (!path.ok()) {
        return path;
    }
    const std::vector<std::string_view>& names = path.value;
    HKEY parent = RootOf(hive);
    size_t next = 0;
    // The body runs at least once, so an empty path still makes a call, with an empty piece, and
    // opens the root of the hive.
    do {
        std::string piece;
        // The first name is taken whatever its length, so each round makes progress. More names
        // follow while the piece, a backslash and the name fit: names of 90, 100 and 50 characters
        // give 90 + 1 + 100 = 191 for the first piece; 191 + 1 + 50 = 242 is too long, so the last
        // name goes into a second call.
        while (next < names.size() &&
               (piece.empty() || piece.size() + 1 + names[next].size() <= kPathPieceLength)) {
            if (!piece.empty()) {
                piece += '\\';
            }
            piece += names[next++];
        }
        // Keys on the way are only passed through.
        REGSAM wanted = next == names.size() ? access : KEY_QUERY_VALUE;
        // The next key gets its own holder because `parent` may be the handle in `opened`, which
        // has to stay open during the call. The move below closes it once the child is open.
        Key piece_key;
        LSTATUS rc =
            create ? RegCreateKeyExA(parent, piece.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     wanted, nullptr, piece_key.out(), nullptr)
                   : RegOpenKeyExA(parent, piece.c_str(), 0, wanted, piece_key.out());
        // Only an open can find the key missing in the ordinary sense; when creating, the same
        // code is reported as a failure like any other.
        if (rc == ERROR_FILE_NOT_FOUND && !create) {
            return KeyNotFound(hive, key);
        }
        if (rc != ERROR_SUCCESS) {
            return Failure(create ? "Cannot create registry key" : "Cannot open registry key", hive,
                           key, rc);
        }
        opened = std::move(piece_key);
        parent = opened.get();
    } while (next < names.size());
    return Result::Ok();
}

Result Open(Hive hive, std::string_view key, REGSAM access, Key& opened) {
    return Walk(hive, key, access, false, opened);
}

Result Create(Hive hive, std::string_view key, REGSAM access, Key& created) {
    return Walk(hive, key, access, true, created);
}

// The spelling under which the key holds the value `name`.
std::string StoredName(HKEY key, std::string_view name) {
    // One more than the longest name, for the terminating null.
    std::vector<char> buffer(kMaxValueNameLength + 1);
    for (DWORD index = 0;; ++index) {
        // The call reads the buffer's size from `length` and overwrites it with the length of the
        // name, so it is set anew each time.
        DWORD length = static_cast<DWORD>(buffer.size());
        // The end of the list and a real error are treated alike: the caller's own spelling is
        // returned. A value that vanished after it was read thus does not turn a successful query
        // into a failure.
        if (RegEnumValueA(key, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            return std::string(name);
        }
        std::string_view stored(buffer.data(), length);
        if (NamesEqual(stored, name)) {
            return std::string(stored);
        }
    }
}

bool NameLess(const std::string& a, const std::string& b) {
    return CompareNames(a, b) < 0;
}

// Reads a value whose size may change between the size query and the read.
LSTATUS ReadValue(HKEY key, const std::string& name, Value& value) {
    DWORD type = 0;
    DWORD size = 0;
    // Without a buffer the call only reports the size of the data.
    LSTATUS rc = RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size);
    // ERROR_MORE_DATA means that the value has grown since, and `size` then holds the new need. If
    // 10 bytes were announced and the value grows to 40, the read fails with 40 in `size`, the
    // buffer is enlarged and the next read succeeds. Any other error ends the loop and is
    // returned.
    while (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
        value.data.resize(size);
        rc = RegQueryValueExA(key, name.c_str(), nullptr, &type, value.data.data(), &size);
        if (rc == ERROR_SUCCESS) {
            // The value may also have shrunk: of a 10-byte buffer only 4 may have been filled, and
            // the rest must not be taken for data.
            value.data.resize(size);
            value.type = type;
            return rc;
        }
    }
    return rc;
}

// Keeps no state or handles between calls: each operation opens its key afresh, with the access
// rights that step asks for, and the local Key closes it on return.
class Win32Store : public Store {
  public:
    Result KeyExists(Hive hive, std::string_view key) override {
        Key opened;
        return Open(hive, key, KEY_QUERY_VALUE, opened);
    }

    Result CreateKey(Hive hive, std::string_view key) override {
        Key created;
        // RegCreateKeyExA opens a key that already exists, so creating one twice succeeds.
        return Create(hive, key, KEY_QUERY_VALUE, created);
    }

    Result DeleteKey(Hive hive, std::string_view key) override { return Remove(hive, key, false); }

    Result DeleteLeafKey(Hive hive, std::string_view key) override {
        return Remove(hive, key, true);
    }

    ResultOf<std::vector<std::string>> SubKeys(Hive hive, std::string_view key) override {
        Key opened;
        if (Result r = Open(hive, key, KEY_ENUMERATE_SUB_KEYS, opened); !r.ok()) {
            return r;
        }
        std::vector<std::string> names;
        char name[kMaxKeyNameLength + 1];
        for (DWORD index = 0;; ++index) {
            // In goes the buffer's size, out comes the name's length without the null. Left as it
            // was after a name of 2 characters, it would make the next call believe the buffer
            // holds 2.
            DWORD length = sizeof name;
            LSTATUS rc = RegEnumKeyExA(opened.get(), index, name, &length, nullptr, nullptr,
                                       nullptr, nullptr);
            if (rc == ERROR_NO_MORE_ITEMS) {
                break;
            }
            // An error halfway fails the whole listing, so a caller never takes part of the names
            // for all of them.
            if (rc != ERROR_SUCCESS) {
                return Failure("Cannot list the subkeys of registry key", hive, key, rc);
            }
            names.emplace_back(name, length);
        }
        // The system's order is not relied on; sorting by CompareNames gives the same order as the
        // key trees of the other stores.
        std::sort(names.begin(), names.end(), NameLess);
        return {Result::Ok(), std::move(names)};
    }

    ResultOf<std::vector<Value>> Values(Hive hive, std::string_view key) override {
        Key opened;
        if (Result r = Open(hive, key, KEY_QUERY_VALUE, opened); !r.ok()) {
            return r;
        }
        std::vector<Value> values;
        std::vector<char> name(kMaxValueNameLength + 1);
        for (DWORD index = 0;; ++index) {
            DWORD length = static_cast<DWORD>(name.size());
            // Only the name is fetched here. The data can have any size, so ReadValue gets it in a
            // separate call, and errors of either call meet in the one check below.
            LSTATUS rc = RegEnumValueA(opened.get(), index, name.data(), &length, nullptr, nullptr,
                                       nullptr, nullptr);
            if (rc == ERROR_NO_MORE_ITEMS) {
                break;
            }
            Value value;
            value.name.assign(name.data(), length);
            if (rc == ERROR_SUCCESS) {
                rc = ReadValue(opened.get(), value.name, value);
            }
            if (rc != ERROR_SUCCESS) {
                return Failure("Cannot list the values of registry key", hive, key, rc);
            }
            values.push_back(std::move(value));
        }
        std::sort(values.begin(), values.end(),
                  [](const Value& a, const Value& b) { return NameLess(a.name, b.name); });
        return {Result::Ok(), std::move(values)};
    }

    ResultOf<Value> QueryValue(Hive hive, std::string_view key, std::string_view name) override {
        Key opened;
        if (Result r = Open(hive, key, KEY_QUERY_VALUE, opened); !r.ok()) {
            return r;
        }
        // The key is opened first, so a missing key is reported before a name that is not
        // acceptable.
        if (Result checked = CheckValueName(hive, key, name); !checked.ok()) {
            return checked;
        }
        Value value;
        value.name = name;
        // The name passed in is part of the value being filled; that works because ReadValue
        // writes only the type and the data.
        LSTATUS rc = ReadValue(opened.get(), value.name, value);
        if (rc == ERROR_FILE_NOT_FOUND) {
            return ValueNotFound(hive, key, name);
        }
        if (rc != ERROR_SUCCESS) {
            return Failure("Cannot read a value of registry key", hive, key, rc);
        }
        // The system finds a value whatever the case of the letters, but does not say how the name
        // is stored. It is looked up here so that the result carries the stored spelling, as in a
        // key tree.
        value.name = StoredName(opened.get(), name);
        return {Result::Ok(), std::move(value)};
    }

    Result SetValue(Hive hive, std::string_view key, const Value& value) override {
        // Unlike in QueryValue, the checks come before the key is touched: Create would otherwise
        // leave new keys behind for a value that is then refused.
        if (Result checked = CheckValueName(hive, key, value.name); !checked.ok()) {
            return checked;
        }
        // The size is handed over as a DWORD; a larger one would be cut off by the cast below and
        // only part of the data written.
        if (value.data.size() > MAXDWORD) {
            return Result::Error("Cannot write a value of registry key \"" +
                                 FullKeyName(hive, key) + "\": the data is too long");
        }
        Key created;
        if (Result r = Create(hive, key, KEY_SET_VALUE, created); !r.ok()) {
            return r;
        }
        LSTATUS rc = RegSetValueExA(created.get(), value.name.c_str(), 0, value.type,
                                    value.data.data(), static_cast<DWORD>(value.data.size()));
        return rc == ERROR_SUCCESS ? Result::Ok()
                                   : Failure("Cannot write a value of registry key", hive, key, rc);
    }

    Result DeleteValue(Hive hive, std::string_view key, std::string_view name) override {
        Key opened;
        if (Result r = Open(hive, key, KEY_SET_VALUE, opened); !r.ok()) {
            return r;
        }
        if (Result checked = CheckValueName(hive, key, name); !checked.ok()) {
            return checked;
        }
        // The call needs a null-terminated name, which a string_view does not promise, so a
        // temporary copy is made; it lives until the call is over.
        LSTATUS rc = RegDeleteValueA(opened.get(), std::string(name).c_str());
        if (rc == ERROR_FILE_NOT_FOUND) {
            return ValueNotFound(hive, key, name);
        }
        return rc == ERROR_SUCCESS
                   ? Result::Ok()
                   : Failure("Cannot delete a value of registry key", hive, key, rc);
    }

  private:
    Result Remove(Hive hive, std::string_view key, bool leaf_only) {
        Key opened;
        // Opening the key first makes a missing one come back as not found before any other check.
        if (Result r = Open(hive, key, KEY_QUERY_VALUE, opened); !r.ok()) {
            return r;
        }
        if (key.empty()) {
            return Result::Error("Cannot delete the registry key \"" + FullKeyName(hive, key) +
                                 "\": it is the root of the hive");
        }
        // The number of subkeys decides twice: whether a leaf-only delete is refused, and which
        // call does the deleting.
        DWORD subkeys = 0;
        LSTATUS rc = RegQueryInfoKeyA(opened.get(), nullptr, nullptr, nullptr, &subkeys, nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (rc != ERROR_SUCCESS) {
            return Failure("Cannot delete registry key", hive, key, rc);
        }
        if (leaf_only && subkeys > 0) {
            return Result::Error("Cannot delete the registry key \"" + FullKeyName(hive, key) +
                                 "\": it has subkeys");
        }
        // "A\B\C" is split into the parent "A\B" and the name "C". Without a backslash the parent
        // path is empty, which opens the root of the hive.
        size_t slash = key.rfind('\\');
        std::string_view parent_path =
            slash == std::string_view::npos ? std::string_view() : key.substr(0, slash);
        std::string name(slash == std::string_view::npos ? key : key.substr(slash + 1));
        // Deleting by the last name below an opened parent keeps long paths out of the delete
        // calls, as Walk does for opening.
        Key parent;
        if (Result r = Open(hive, parent_path, KEY_QUERY_VALUE, parent); !r.ok()) {
            return r;
        }
        // RegDeleteKeyA refuses a key that has subkeys, so the tree call is used for those. A
        // leaf-only delete gets here with a count of 0 and so uses RegDeleteKeyA: a subkey added
        // since the count makes it fail instead of being deleted along with the key.
        rc = subkeys > 0 ? RegDeleteTreeA(parent.get(), name.c_str())
                         : RegDeleteKeyA(parent.get(), name.c_str());
        return rc == ERROR_SUCCESS ? Result::Ok()
                                   : Failure("Cannot delete registry key", hive, key, rc);
    }
};

}  // namespace

std::shared_ptr<Store> MakeSystemStore() {
    return std::make_shared<Win32Store>();
}

}  // namespace ks::reg
