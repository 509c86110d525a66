// Named environments in the registry or asked of a server, and variables looked up in turn.
#include "lib/wire/dbcenv.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "lib/base/platform/process/environment.h"
#include "lib/base/registry/registry.h"
#include "lib/dbc/strings/attr.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/messages.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/wire/baseservice.h"
#include "lib/wire/dbccomm.h"

namespace {

using ks::reg::Hive;

constexpr std::string_view kEnvironmentsKey = "Software\\KESTRUM\\Environments";
constexpr std::size_t kKeyPathMax = 511;
constexpr std::size_t kNameMax = 255;
constexpr std::size_t kTextMax = 8192;

// A text of blanks only ends up empty: find_last_not_of gives npos, and npos + 1 wraps to 0. A
// negative length from DBCLengthS counts as 0.
std::string Text(const KSTCHAR_T* text, DBCLEN length) {
    if (text == nullptr) {
        return {};
    }
    std::string copy(text, static_cast<std::size_t>(std::max<DBCLEN>(DBCLengthS(text, length), 0)));
    copy.erase(copy.find_last_not_of(' ') + 1);
    return copy;
}

// The fixed part with its backslash takes 30 characters, so environment names of up to 481 fit the
// 511 allowed. A longer path gives nothing instead of a cut one, which could name another key.
std::optional<std::string> EnvironmentKey(std::string_view environment) {
    std::string key = std::string(kEnvironmentsKey) + "\\" + std::string(environment);
    if (key.size() > kKeyPathMax) {
        return std::nullopt;
    }
    return key;
}

// Appends names to a caller's buffer, keeping the room of the final NUL.
class ListWriter {
  public:
    ListWriter(DBCHANDLE queue, KSTCHAR_T* out, DBCLEN capacity)
        : queue_(queue), out_(out), capacity_(capacity) {
        // Needs a buffer and a positive capacity, which DBCGetEnvironmentStringS checks
        // beforehand. The zeros written here supply the NUL that closes the list; Add relies on
        // them.
        std::memset(out_, 0, static_cast<std::size_t>(capacity_));
    }
    void Add(std::string_view name) {
        // An empty name would read as the end of the list. With capacity 8, "ab" takes bytes 0 to
        // 2 and "cde" bytes 3 to 6; `used_` is then 7 and nothing more is added, so byte 7 stays
        // the closing NUL.
        if (name.empty() || used_ >= capacity_ - 1) {
            return;
        }
        DBCStrCpyS(queue_, out_ + used_, capacity_ - 1 - used_, name.data(),
                   static_cast<DBCLEN>(name.size()));
        // Counts what was written and not name.size(), as the copy may have cut the name.
        used_ += static_cast<DBCLEN>(std::strlen(out_ + used_)) + 1;
    }

  private:
    DBCHANDLE queue_;
    KSTCHAR_T* out_;
    DBCLEN capacity_;
    DBCLEN used_ = 0;
};

void ListEnvironments(ListWriter& list) {
    const auto names = ks::reg::ActiveStore()->SubKeys(Hive::kLocalMachine, kEnvironmentsKey);
    for (const std::string& name : names.value) {
        list.Add(std::string_view(name).substr(0, kNameMax));
    }
}

void ListEntries(const std::string& environment, ListWriter& list) {
    const auto key = EnvironmentKey(environment);
    if (!key) {
        return;
    }
    for (const ks::reg::Value& value :
         ks::reg::ActiveStore()->Values(Hive::kLocalMachine, *key).value) {
        // Keeps to the type NamedEnvironmentEntry accepts, so that the list offers no entry it
        // would refuse for its type.
        if (value.type == ks::reg::kRegSz) {
            list.Add(std::string_view(value.name).substr(0, kNameMax));
        }
    }
}

// Asks the server named by `location`; every received text becomes a list
// entry.
void AskServer(DBCHANDLE queue, const std::string& location, const std::string& environment,
               const std::string& entry, ListWriter& list) {
    ks::wire::BaseServiceCall call(queue, location, ks::wire::BaseRequest::kEnvironment);
    if (!call.connected()) {
        return;
    }
    // The request is three strings in a fixed order, the first one empty. An empty environment or
    // entry is sent too, so the number of fields is the same for each question.
    for (const std::string& field : {std::string(), environment, entry}) {
        DBCSendStringS(queue, call.connection(), call.table(), field.c_str(), DBC_NTS);
    }
    call.Flush();
    const auto healthy = [&] {
        const DBCRETURN code = DBCGetMsgCodeS(queue);
        return code >= 0 && code != DBC_NO_DATA;
    };
    // The reply opens with a number, and after a negative one no texts are read. The queue is
    // tested again afterwards because the number alone does not show whether its receive failed.
    if (healthy() && DBCReceiveLongS(queue, call.connection(), call.table()) >= 0 && healthy()) {
        std::vector<KSTCHAR_T> text(kTextMax);
        for (;;) {
            DBCReceiveStringS(queue, call.connection(), call.table(), text.data(),
                              static_cast<DBCLEN>(text.size()));
            // An empty text closes the server's list. A failed receive must end the loop as well,
            // because `text` may still hold the previous entry.
            if (text[0] == '\0' || !healthy()) {
                break;
            }
            list.Add(text.data());
        }
    }
    // The server's messages come after the list and are asked for even when the list was not read.
    DBCReceiveMsgQueueS(queue, call.connection(), call.table(), queue);
}

}  // namespace

namespace ks::wire {

std::optional<std::string> NamedEnvironmentEntry(std::string_view environment,
                                                 std::string_view name) {
    const auto key = EnvironmentKey(environment);
    if (!key || name.size() > kNameMax) {
        return std::nullopt;
    }
    auto value = ks::reg::ActiveStore()->QueryValue(Hive::kLocalMachine, *key, name);
    if (!value.ok() || value.value.type != ks::reg::kRegSz) {
        return std::nullopt;
    }
    std::string text = value.value.AsString().value_or("");
    // min keeps resize from padding a shorter text with NULs; only texts over 8192 characters
    // change.
    text.resize(std::min(text.size(), kTextMax));
    return text;
}

}  // namespace ks::wire

DBCRETURN DBCGetEnvironmentStringS(DBCHANDLE hMsgQueue, const KSTCHAR_T* Location, DBCLEN cLocation,
                                   const KSTCHAR_T* Environment, DBCLEN cEnvironment,
                                   const KSTCHAR_T* Entry, DBCLEN cEntry, KSTCHAR_T* String,
                                   DBCLEN cStringMax) {
    if ((String != nullptr && cStringMax <= 0) || (String == nullptr && cStringMax != 0)) {
        DBCRegisterMsgS(hMsgQueue, "HY000", 0, DBC_ERROR, DBCMSG_INVALID_ARGUMENT_S);
        return DBCGetMsgCodeS(hMsgQueue);
    }
    if (String == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    const std::string location = Text(Location, cLocation);
    const std::string environment = Text(Environment, cEnvironment);
    const std::string entry = Text(Entry, cEntry);
    // Building the writer clears String, so a missing entry or a server without a connection
    // leaves it empty.
    ListWriter list(hMsgQueue, String, cStringMax);
    if (!location.empty()) {
        AskServer(hMsgQueue, location, environment, entry, list);
    } else if (environment.empty()) {
        ListEnvironments(list);
    } else if (entry.empty()) {
        ListEntries(environment, list);
    } else if (const auto text = ks::wire::NamedEnvironmentEntry(environment, entry)) {
        DBCStrCpyS(hMsgQueue, String, cStringMax, text->c_str(), DBC_NTS);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCLEN DBCGetVariableS(const KSTCHAR_T* Name, const KSTCHAR_T* Variables,
                       const KSTCHAR_T* Environment, KSTCHAR_T* String, DBCLEN cStringMax) {
    if (Name == nullptr || String == nullptr || cStringMax <= 0) {
        return 0;
    }
    std::vector<KSTCHAR_T> listed(kTextMax + 1);
    DBCGetAttributeValueS(nullptr, Variables, DBC_NTS, Name, DBC_NTS, listed.data(),
                          static_cast<DBCLEN>(listed.size()));
    std::optional<std::string> found;
    if (listed[0] != '\0') {
        found = listed.data();
    } else if (const std::string environment = Text(Environment, DBC_NTS); !environment.empty()) {
        found = ks::wire::NamedEnvironmentEntry(environment, Name);
    }
    if (!found || found->empty()) {
        found = ks::os::GetEnv(Name);
        if (!found) {
            String[0] = '\0';
            return 0;
        }
        // With cStringMax 10, a process variable of 9 characters is copied and returns 9, while
        // one of 10 returns 11 with String untouched.
        if (found->size() > static_cast<std::size_t>(cStringMax - 1)) {
            return static_cast<DBCLEN>(found->size()) + 1;
        }
    }
    // Texts from the attribute list or the named environment had no size check: the copy cuts
    // them, while the returned length is that of the whole text. A result of cStringMax or more
    // therefore means that String does not hold all of it.
    DBCStrCpyS(nullptr, String, cStringMax, found->c_str(), DBC_NTS);
    return static_cast<DBCLEN>(found->size());
}
