// Locating a data file: a variable in its name expanded, a local file checked, a remote one asked.
#include "lib/files/locatefile.h"

#include <array>
#include <cstdio>

#include "lib/base/platform/process/environment.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/ownqueue.h"
#include "lib/dbc/strings/attr.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/strings/splitpath.h"
#include "lib/wire/baseservice.h"
#include "lib/wire/dbccomm.h"
#include "lib/wire/dbcenv.h"
#include "lib/wire/dbcjoin.h"

namespace ks::files {
namespace {

// Bounds each buffer a name, path or value passes through here, so that 511 characters fit before
// the NUL. LocatesAsItIs tests against the same figure.
constexpr std::size_t kNameMax = 512;        // result and value buffers, NUL included
constexpr std::size_t kServerMax = 80;       // server name, NUL included
// Counted from the "$" to the end of the variable's name, so the bracketed form has one place
// less: "$" and 48 characters make 49 and are expanded, "$(" and 48 make 50 and are not.
constexpr std::ptrdiff_t kVariableEnd = 50;  // a name ending this far after "$" is not expanded
constexpr std::string_view kNameSeparators = "\\/:$.";

// The name with its variable expanded, or nullopt when the name stays as the
// caller wrote it (the "$$" and unclosed "(" cases).
std::optional<std::string> Expand(DBCHANDLE queue, std::string_view name,
                                  const KSTCHAR_T* variables, const KSTCHAR_T* environment) {
    std::size_t dollar = name.find('$');
    if (dollar == std::string_view::npos) {
        return std::string(name);
    }
    std::size_t begin = dollar + 1;
    if (begin < name.size() && name[begin] == '$') {
        // Without a result LocateFile returns at once; a name handed back unchanged, as further
        // down, still goes through its existence check.
        return std::nullopt;
    }
    std::size_t end = 0;
    std::size_t tail = 0;
    // In "data/$DIR/x.dat" dollar is 5, the variable takes places 6 to 8 and tail is 9, the "/".
    // In "$(DIR)x.dat" tail is 6, just past the ")", so the brackets let text follow the variable
    // without a separator.
    if (begin < name.size() && name[begin] == '(') {
        ++begin;
        end = name.find(')', begin);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        tail = end + 1;
    } else {
        end = name.find_first_of(kNameSeparators, begin);
        end = end == std::string_view::npos ? name.size() : end;
        tail = end;
    }
    std::string result(name);
    if (end == begin || static_cast<std::ptrdiff_t>(end - dollar) >= kVariableEnd) {
        return result;
    }
    std::string value =
        VariableValue(name.substr(begin, end - begin), variables, environment, kNameMax - 1);
    // Each alternative that fits overwrites the result, so the last one wins: "a;b;" gives the
    // name built from b. With an empty value the loop does not run and the name keeps its "$"
    // reference.
    std::string_view alternatives = value;
    while (!alternatives.empty()) {
        std::size_t semicolon = alternatives.find(';');
        std::string_view alternative = alternatives.substr(0, semicolon);
        alternatives = semicolon == std::string_view::npos ? std::string_view{}
                                                           : alternatives.substr(semicolon + 1);
        if (alternative.empty()) {
            continue;
        }
        std::string directory(name.substr(0, dollar));
        directory += alternative;
        const std::string_view file = name.substr(tail);
        // The 1 leaves room for a separator between the parts: 300 and 210 characters make 511 and
        // fit, 300 and 211 make 512 and are passed over.
        if (directory.size() + 1 + file.size() >= kNameMax) {
            // Too long for a name: keep what was built before, and say so.
            DBCRegisterMsgS(queue, "01004", 1, DBC_SUCCESS_WITH_INFO, "Data truncated ");
            continue;
        }
        std::array<KSTCHAR_T, kNameMax> joined{};
        DBCJoinPathS(queue, directory.c_str(), static_cast<DBCLEN>(directory.size()), file.data(),
                     static_cast<DBCLEN>(file.size()), joined.data(),
                     static_cast<DBCLEN>(joined.size()));
        result = joined.data();
    }
    return result;
}

}  // namespace

bool Readable(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

bool LocatesAsItIs(std::string_view name) {
    // A name with "$$" answers false too, although expansion leaves it alone; false means only
    // that LocateFile has to decide.
    return name.size() < kNameMax && name.find('$') == std::string_view::npos;
}

std::string VariableValue(std::string_view name, const KSTCHAR_T* variables,
                          const KSTCHAR_T* environment, std::size_t max_length) {
    std::string key(name);
    std::array<KSTCHAR_T, kNameMax> value{};
    DBCGetAttributeValueS(nullptr, variables, DBC_NTS, key.c_str(), DBC_NTS, value.data(),
                          static_cast<DBCLEN>(value.size()));
    std::optional<std::string> found;
    // An empty attribute counts as none, and the search goes on to the next source.
    if (value[0] != '\0') {
        found = value.data();
    } else if (environment != nullptr && DBCStrLenS(environment, DBC_NTS) > 0) {
        found = ks::wire::NamedEnvironmentEntry(environment, key);
    }
    if (!found || found->empty()) {
        found = ks::os::GetEnv(key);
    }
    // Length is judged after the source is chosen: a value that is too long gives an empty one,
    // and no later source is tried in its place.
    if (!found || found->size() > max_length) {
        return {};
    }
    return *found;
}

}  // namespace ks::files

DBCRETURN DBCLocateFileS(DBCHANDLE hMsgQueue, KSTCHAR_T* FileName, DBCLEN cFileName,
                         DBCLEN cFileNameMax, KSBYTE_T Exists, const KSTCHAR_T* Variables,
                         const KSTCHAR_T* Environment) {
    // A null test turns off the remote request as well as the local check, so with Exists 0 the
    // name is only expanded.
    return ks::files::LocateFile(hMsgQueue, FileName, cFileName, cFileNameMax,
                                 Exists != 0 ? ks::files::Readable : nullptr, Variables,
                                 Environment);
}

namespace ks::files {

DBCRETURN LocateFile(DBCHANDLE hMsgQueue, KSTCHAR_T* FileName, DBCLEN cFileName,
                     DBCLEN cFileNameMax, bool (*there)(const std::string& path),
                     const KSTCHAR_T* Variables, const KSTCHAR_T* Environment) {
    if (FileName == nullptr || DBCStrLenS(FileName, cFileName) == 0) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // The work is done on a copy and FileName is written only by the last statement, so an early
    // return leaves the caller's name whole, with its variable unexpanded.
    std::array<KSTCHAR_T, kNameMax> copy{};
    DBCStrCpyS(hMsgQueue, copy.data(), static_cast<DBCLEN>(copy.size()), FileName, cFileName);
    std::optional<std::string> result = Expand(hMsgQueue, copy.data(), Variables, Environment);
    if (!result) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    if (there != nullptr) {
        std::array<KSTCHAR_T, kServerMax> server{};
        std::array<KSTCHAR_T, kNameMax> path{};
        DBCSplitPathS(result->c_str(), DBC_NTS, path.data(), static_cast<DBCLEN>(path.size()),
                      server.data(), static_cast<DBCLEN>(server.size()));
        if (server[0] != '\0') {
            // The path goes in as the name on the server and comes back located. Where no usable
            // answer arrives it stays as sent, and the full name is put together again either way.
            RemoteLocateFile(hMsgQueue, server.data(), path.data(),
                             static_cast<DBCLEN>(path.size()));
            *result = std::string("//") + server.data() + "/" + path.data();
        } else if (result->size() >= 2 && result->compare(0, 2, "$$") != 0 && !there(*result)) {
            // No message is added for the missing file; the code is the one the queue already had.
            // Results of one character, or beginning with "$$", are not checked and so do not end
            // here.
            return DBCGetMsgCodeS(hMsgQueue);
        }
    }
    return DBCStrCpyS(hMsgQueue, FileName, cFileNameMax, result->c_str(), DBC_NTS);
}

}  // namespace ks::files

DBCRETURN RemoteLocateFile(DBCHANDLE hMsgQueue, const KSTCHAR_T* ConnSection, KSTCHAR_T* FileName,
                           DBCLEN cFileNameMax) {
    using ks::wire::BaseRequest;
    // The exchange reads the codes of a queue of its own: a "not found" (100)
    // or an error the caller's queue held before would read as the end of
    // the reply.
    ks::dbc::OwnQueue queue;
    std::array<KSTCHAR_T, ks::files::kNameMax> located{};
    // Tells a reply from a failed or absent connection: the queue's code alone need not show that
    // nothing was asked, and the still empty buffer would then replace FileName.
    bool asked = false;
    {
        // The inner scope ends the call before the queue's code is read and its messages are
        // passed on.
        ks::wire::BaseServiceCall call(queue, ConnSection, BaseRequest::kLocate);
        if (call.connected()) {
            asked = true;
            // The order is the protocol's: the name goes out and is flushed before the reply is
            // awaited, then the located name is read, and the server's messages after it.
            DBCSendStringS(queue, call.connection(), call.table(), FileName, DBC_NTS);
            call.Flush();
            DBCReceiveStringS(queue, call.connection(), call.table(), located.data(),
                              static_cast<DBCLEN>(located.size()));
            DBCReceiveMsgQueueS(queue, call.connection(), call.table(), queue);
        }
    }
    const DBCRETURN code = DBCGetMsgCodeS(queue);
    ks::dbc::PassMessagesOn(hMsgQueue, queue);
    // A warning still lets the located name through; an error or "not found" leaves FileName as it
    // was, with the messages already in the caller's queue.
    if (asked && code >= 0 && code != DBC_NO_DATA) {
        DBCStrCpyS(hMsgQueue, FileName, cFileNameMax, located.data(), DBC_NTS);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}
