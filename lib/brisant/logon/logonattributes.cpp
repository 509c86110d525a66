// Completing the logon attribute string.
#include "lib/brisant/logon/logonattributes.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <vector>

#include "lib/brisant/records/adminrecords.h"
#include "lib/brisant/records/storedpassword.h"
#include "lib/dbc/strings/attr.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::brisant {
namespace {

// The legacy stored form is at most this long (the widest PASSWORD column).
constexpr int kMostPasswordLength = 128;
// What a dialog's user-id field may be limited to.
constexpr int kMostUserIdLength = 255;

// Lets ReadLogonData hold its heap in a unique_ptr, so that each of its early returns destroys the
// heap too. The heap outlives the pair list created in it, because both are used only inside that
// function.
struct HeapDeleter {
    void operator()(void* heap) const { DBCDestroyHeapS(static_cast<KSHEAP>(heap)); }
};

bool Is(std::string_view text, const char* word) {
    return DBCStrCmpS(text.data(), static_cast<DBCLEN>(text.size()), word, DBC_NTS) == 0;
}

// A key given without a value has a null pointer; it becomes an empty view here, since a
// string_view must not be built from null.
std::string_view Text(const KSCHAR_T* text) {
    return text == nullptr ? std::string_view() : std::string_view(text);
}

// The keys the completed string writes first, and those it drops.
bool IsLeadingOrDropped(std::string_view key) {
    // UID to Protected are dropped from `others` because WriteLogonAttributes writes them itself
    // and would otherwise write them twice. The BNUI keys only steer the dialog and do not reach
    // the completed string.
    for (const char* word : {"UID", "PWD", "Variables", "Environment", "Protected", "BNUIMaxUserId",
                             "BNUIMaxPassword", "BNUILogonHelpId"}) {
        if (Is(key, word)) {
            return true;
        }
    }
    return false;
}

// A field length given as a decimal number, 1 up to `most`.
bool ReadLength(DBCHANDLE queue, std::string_view value, int most, int& length) {
    // atoi needs a terminated string, which a view does not promise, hence the copy. Text without
    // a leading number reads as 0 and is refused like "0"; with `most` 128, "128" is taken and
    // "129" refused. `length` keeps its old value on failure.
    const int read = std::atoi(std::string(value).c_str());
    if (read <= 0 || read > most) {
        DBCRegisterMsgS(queue, "HY024", 0, DBC_ERROR, "Invalid attribute value");
        return false;
    }
    length = read;
    return true;
}

// Each stored byte takes two hexadecimal digits, so the default length of 8 asks for exactly 16 of
// them. Lower-case digits count as well, and PasswordForm then passes them on unchanged.
bool IsLegacyFormText(std::string_view password, int length) {
    return password.size() == static_cast<std::size_t>(2 * length) &&
           std::all_of(password.begin(), password.end(),
                       [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// The password as the location expects it.
std::string PasswordForm(const LogonData& data, bool typed_by_user) {
    // The order of the tests matters little, but `typed_by_user` does: 16 hexadecimal digits typed
    // into a dialog are a plain password and get encoded, while the same text from the attributes
    // counts as already encoded.
    if (data.location.empty() || Is(data.product, "Orvex") ||
        (!typed_by_user && IsLegacyFormText(data.password, data.password_length))) {
        return data.password;
    }
    std::vector<KSBYTE_T> form(static_cast<std::size_t>(data.password_length));
    BNEncodePasswordS(data.user_id.data(), static_cast<DBCLEN>(data.user_id.size()),
                      data.password.data(), static_cast<DBCLEN>(data.password.size()), form.data(),
                      static_cast<DBCLEN>(form.size()));
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (KSBYTE_T byte : form) {
        // High half first, so the byte 0x3F becomes "3F" and a form of 8 bytes becomes 16
        // characters.
        text += kHex[byte >> 4];
        text += kHex[byte & 0x0F];
    }
    return text;
}

// Appends key=value, the value braced when it holds a separator (or
// always); false, with the reason, for a value that braces cannot hold.
bool Append(DBCHANDLE queue, std::string& out, std::string_view key,
            const std::optional<std::string>& value, bool always_braced = false) {
    if (!out.empty()) {
        out += ';';
    }
    out.append(key).append("=");
    // A missing value is written like an empty one, as "key=" with nothing after it.
    const std::string_view text = value ? std::string_view(*value) : std::string_view();
    const bool braced = always_braced || text.find_first_of(";={}") != std::string_view::npos;
    // Braces inside a braced value must pair up to read back as written.
    int open = 0;
    for (char c : text) {
        // Counts the depth of open braces. "a{b}c" ends at 0 and is written as "{a{b}c}"; "a{b"
        // ends at 1 and "a}b{" falls to -1, where the loop stops so that the later brace cannot
        // bring it back to 0. Both are refused.
        open += c == '{' ? 1 : c == '}' ? -1 : 0;
        if (open < 0) {
            break;
        }
    }
    if (braced && open != 0) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "Invalid function argument ");
        // `out` already ends in "key=" here, so the caller must discard it after a failure.
        return false;
    }
    if (braced) {
        out.append("{").append(text).append("}");
    } else {
        out.append(text);
    }
    return true;
}

}  // namespace

bool ReadLogonData(DBCHANDLE queue, std::string_view attributes, LogonData& data) {
    std::unique_ptr<void, HeapDeleter> owner(DBCCreateHeapS(queue, 512));
    auto heap = static_cast<KSHEAP>(owner.get());
    KSLIST pairs = heap != nullptr ? ks_lscreate(heap) : nullptr;
    // A heap that could not be created leaves `pairs` null as well, so this one test covers both
    // failures.
    if (pairs == nullptr || DBCParseAttributeStringS(queue, heap, pairs, attributes.data(),
                                                     static_cast<DBCLEN>(attributes.size())) < 0) {
        return false;
    }
    // Remembers which fields have been set by their address, not by being non-empty: in
    // "UID=;UID=x" the empty first value counts and the user id stays empty.
    std::vector<std::string*> taken;
    for (void* e = ks_lssetpos(pairs, KS_LS_FIRST, nullptr); e != nullptr;
         e = ks_lssetpos(pairs, KS_LS_NEXT, nullptr)) {
        const auto& pair = *static_cast<const DBCATTR_S*>(e);
        const std::string_view key = Text(pair.keyword);
        const std::string_view value = Text(pair.value);
        std::string* copy = Is(key, "Product")       ? &data.product
                            : Is(key, "Location")    ? &data.location
                            : Is(key, "UID")         ? &data.user_id
                            : Is(key, "PWD")         ? &data.password
                            : Is(key, "Variables")   ? &data.variables
                            : Is(key, "Environment") ? &data.environment
                                                     : nullptr;
        if (copy != nullptr) {
            // The first value counts, as for every reader of the string.
            if (std::find(taken.begin(), taken.end(), copy) == taken.end()) {
                *copy = value;
                taken.push_back(copy);
            }
        } else if (Is(key, "HelpFile")) {
            data.help_file = value;
        } else if (Is(key, "Protected")) {
            data.is_protected = Is(value, "Yes");
        } else if (Is(key, "PromptEnvironment")) {
            data.prompt_environment = Is(value, "Yes");
        } else if (Is(key, "BNUIMaxUserId") && !value.empty()) {
            // An empty value is skipped, which keeps the default of 8; a value out of range ends
            // the whole read.
            if (!ReadLength(queue, value, kMostUserIdLength, data.user_id_length)) {
                return false;
            }
        } else if (Is(key, "BNUIMaxPassword") && !value.empty()) {
            if (!ReadLength(queue, value, kMostPasswordLength, data.password_length)) {
                return false;
            }
        } else if (Is(key, "BNUILogonHelpId") && !value.empty()) {
            data.help_id = std::strtoul(std::string(value).c_str(), nullptr, 10);
        }
        // Product, Location, HelpFile and PromptEnvironment are copied into their fields and also
        // kept here, because WriteLogonAttributes writes them only from `others`. Changing
        // data.location alone would therefore not change the completed string.
        if (!IsLeadingOrDropped(key)) {
            // The key and value are copied, as the heap used for parsing is gone once the function
            // returns.
            data.others.emplace_back(std::string(key),
                                     pair.value != nullptr
                                         ? std::optional<std::string>(std::string(value))
                                         : std::nullopt);
        }
    }
    return true;
}

std::optional<std::string> WriteLogonAttributes(DBCHANDLE queue, const LogonData& data,
                                                bool typed_by_user) {
    std::string out;
    std::string password = PasswordForm(data, typed_by_user);
    // The && chain stops at the first value that cannot be written, so the queue gets one reason
    // and nothing more is appended. Variables is braced even when empty, giving "Variables={}".
    bool ok = Append(queue, out, "UID", data.user_id) && Append(queue, out, "PWD", password) &&
              Append(queue, out, "Variables", data.variables, true) &&
              Append(queue, out, "Environment", data.environment) &&
              Append(queue, out, "Protected", std::string(data.is_protected ? "Yes" : "No"));
    for (const auto& [key, value] : data.others) {
        ok = ok && Append(queue, out, key, value);
    }
    // The password copy is cleared on success and failure alike; the unfinished string holds it
    // too and is cleared before none is returned.
    ForgetSecret(password);
    if (!ok) {
        ForgetSecret(out);
        return std::nullopt;
    }
    return out;
}

// Passes false for `typed_by_user`, as no dialog was shown, so a password already in the stored
// form goes through as it is. The password in `data` is cleared even when reading fails, since it
// may have been copied before the failing key.
std::optional<std::string> CompleteLogonAttributes(DBCHANDLE queue, std::string_view attributes) {
    LogonData data;
    std::optional<std::string> out;
    if (ReadLogonData(queue, attributes, data)) {
        out = WriteLogonAttributes(queue, data, false);
    }
    ForgetSecret(data.password);
    return out;
}

}  // namespace ks::brisant
