// The connection string of the repository.
#include "generator/repository/connection_string.h"

#include <mutex>

#include "lib/base/registry/registry.h"
#include "lib/dbc/strings/attrtoken.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/truncation.h"
#include "lib/odbc/driverpath.h"

namespace ks::repository {

namespace {

// Counted without a terminator: a text of 4095 characters is kept whole, one of 4096 loses its
// last.
constexpr std::size_t kOverrideMax = 4095;
// Bounds the string put together for an internal repository. An ODBC string meets the same bound
// through the size 1024 given to ReadText, while an override may be longer.
constexpr std::size_t kConnectStringMax = 1023;

// Guards override_text, which any thread may set while another one connects.
std::mutex override_mutex;
std::string override_text;

// A REG_SZ value of the current user's key; nullopt when the key or value
// is missing or of another type. `size` counts the terminator, as the
// fields the values are kept in.
struct RegistryText {
    std::optional<std::string> text;
    bool too_long = false;
};

// A text that is too long is still returned, so the caller has to look at too_long before using
// it. With size 50, 49 characters fit and 50 do not.
RegistryText ReadText(std::string_view key, std::string_view name, std::size_t size) {
    ks::reg::ResultOf<ks::reg::Value> value =
        ks::reg::ActiveStore()->QueryValue(ks::reg::Hive::kCurrentUser, key, name);
    RegistryText result;
    if (!value.ok()) {
        return result;
    }
    result.text = value.value.AsString();
    result.too_long = result.text && result.text->size() >= size;
    return result;
}

bool KeyExists(std::string_view key) {
    return ks::reg::ActiveStore()->KeyExists(ks::reg::Hive::kCurrentUser, key).ok();
}

void Refuse(DBCHANDLE hMsgQueue, const std::string& what) {
    DBCRegisterMsgS(hMsgQueue, "HY000", 0, DBC_ERROR,
                    "The repository location is not usable: ", what.c_str());
}

// Only spaces count as blank, and an empty text is blank too; a tab makes it a real value.
bool IsBlank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

std::optional<std::string> InternalConnectString(const InternalLocation& location) {
    // The order here is the order of the keywords in the finished string.
    const std::pair<const char*, const std::string*> pairs[] = {
        {"Driver", &location.driver},      {"DBQ", &location.dbq},
        {"FileType", &location.file_type}, {"DataFormat", &location.data_format},
        {"Layout", &location.layout},
    };
    std::string text;
    for (const auto& [keyword, value] : pairs) {
        if (!ks::attr::BracesPairUp(*value)) {
            return std::nullopt;
        }
        text += keyword;
        text += "=";
        ks::attr::AppendText(text, *value);
        text += ";";
    }
    // SYSPATH is an assignment inside the value of Variables, so the DBQ is quoted for the inner
    // list and the whole is wrapped once more. For C:\cat this gives Variables={SYSPATH=C:\cat}.
    // The outer brace closes in the right place only because the loop has already turned away a
    // DBQ with unpaired braces.
    std::string variables = "SYSPATH=";
    ks::attr::AppendText(variables, location.dbq);
    return text + "Variables={" + variables + "}";
}

void SetOverride(DBCHANDLE hMsgQueue, std::string_view text) {
    // Cutting only narrows the view, so it and its message need no lock.
    if (text.size() > kOverrideMax) {
        text = text.substr(0, kOverrideMax);
        ks::dbc::RegisterTruncation(hMsgQueue);
    }
    std::lock_guard lock(override_mutex);
    override_text.assign(text);
}

std::string Override() {
    std::lock_guard lock(override_mutex);
    // Returns a copy made under the lock, so a later SetOverride cannot change the text a caller
    // is using.
    return IsBlank(override_text) ? std::string() : override_text;
}

// The key and its Type are checked before the override, so an override without them yields
// nothing. odbc_kind is left as the caller set it when the key is missing.
std::optional<std::string> RepositoryConnectString(DBCHANDLE hMsgQueue, bool& odbc_kind) {
    const std::string key(kDatabaseKey);
    if (!KeyExists(key)) {
        return std::nullopt;
    }
    // too_long can be ignored here: an overlong Type equals neither known name and ends in
    // nullopt.
    const std::string type = ReadText(key, "Type", 40).text.value_or("");
    odbc_kind = type == "ODBC";
    if (type != "Internal" && type != "ODBC") {
        return std::nullopt;
    }
    // The override skips the subkey and the limit of 1023 characters, but odbc_kind still follows
    // Type.
    if (std::string text = Override(); !text.empty()) {
        return text;
    }
    const std::string subkey = key + "\\" + type;
    if (!KeyExists(subkey)) {
        return std::nullopt;
    }
    if (odbc_kind) {
        RegistryText text = ReadText(subkey, "ConnectString", 1024);
        if (text.too_long) {
            Refuse(hMsgQueue, "ConnectString is longer than 1023 characters");
            return std::nullopt;
        }
        // A missing ConnectString gives an empty string, not nullopt, so the caller goes on to
        // connect.
        return text.text.value_or("");
    }
    InternalLocation location;
    // Sizes include the terminator, hence the size - 1 in the message.
    const std::tuple<const char*, std::size_t, std::string*> values[] = {
        {"Driver", 100, &location.driver},     {"DBQ", 512, &location.dbq},
        {"FileType", 50, &location.file_type}, {"DataFormat", 50, &location.data_format},
        {"Layout", 50, &location.layout},
    };
    for (const auto& [name, size, field] : values) {
        RegistryText text = ReadText(subkey, name, size);
        if (text.too_long) {
            Refuse(hMsgQueue, std::string(name) + " is longer than " + std::to_string(size - 1) +
                                  " characters");
            return std::nullopt;
        }
        *field = text.text.value_or("");
    }
    // The catalog's directory as the driver finds it: under Wine a host
    // driver needs its Unix name.
    location.dbq = ks::odbc::PathForDriver(location.driver, location.dbq);
    // The braces and the total length are checked on the path as converted. The DBQ is written
    // twice, so one of 511 characters passes its own limit yet takes 1022 of the 1023 characters
    // and is refused here.
    std::optional<std::string> text = InternalConnectString(location);
    if (!text) {
        Refuse(hMsgQueue, "a value holds braces that do not pair up");
    } else if (text->size() > kConnectStringMax) {
        Refuse(hMsgQueue, "the connection string is longer than 1023 characters");
        text.reset();
    }
    return text;
}

}  // namespace ks::repository
