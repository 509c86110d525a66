// Joining paths, removing a file name, absolute paths: by local rules or asked of the server.
#include "lib/wire/dbcjoin.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "lib/base/platform/threads/oswrap.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/ownqueue.h"
#include "lib/dbc/strings/splitpath.h"
#include "lib/wire/baseservice.h"
#include "lib/wire/dbccomm.h"
#include "lib/wire/pathrules.h"
#include "lib/conffile/confsections.h"

namespace {

using ks::wire::BaseRequest;
using ks::wire::BaseServiceCall;
using ks::wire::IsPathSeparator;

constexpr DBCLEN kPathMax = 512;
constexpr DBCLEN kServerMax = 256;

// The view points into the caller's text and need not end in a NUL, so pass it on with its length.
std::string_view View(const KSTCHAR_T* text, DBCLEN length) {
    if (text == nullptr) {
        return {};
    }
    return {text, static_cast<std::size_t>(std::max<DBCLEN>(DBCLengthS(text, length), 0))};
}

std::string_view TrimTrailingBlanks(std::string_view text) {
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// `server` is empty for a path that names no server; the functions below choose by it between the
// local rules and a request.
struct SplitPath {
    std::string server;
    std::string path;
};
SplitPath Split(const KSTCHAR_T* path, DBCLEN length) {
    KSTCHAR_T on_server[kPathMax];
    KSTCHAR_T server[kServerMax];
    DBCSplitPathS(path, length, on_server, kPathMax, server, kServerMax);
    return {server, on_server};
}

// The result has forward slashes even if the path came in as \\server\path.
std::string ServerPrefix(const std::string& server) {
    return "//" + server + "/";
}

DBCRETURN CopyOut(DBCHANDLE queue, const std::string& result, KSTCHAR_T* out, DBCLEN capacity) {
    return DBCStrCpyS(queue, out, capacity, result.c_str(), static_cast<DBCLEN>(result.size()));
}

// Sends the path fields, flushes and receives the server's text result and
// its messages; false when the request was not made or failed. The exchange
// reads the codes of a queue of its own, whose messages then go to the
// caller's: a "no data" or an error the caller's queue held before would
// read as the end of the reply.
bool AskServerForText(DBCHANDLE caller, const SplitPath& split, BaseRequest code,
                      std::string_view file_name, std::string& answer) {
    ks::dbc::OwnQueue queue;
    KSTCHAR_T text[kPathMax] = {};
    bool asked = false;
    {
        // The inner block ends the call before PassMessagesOn runs, so that messages its
        // destructor might still register are passed on too.
        BaseServiceCall call(queue, split.server, code);
        if (call.connected()) {
            DBCSendStringS(queue, call.connection(), call.table(), split.path.c_str(), DBC_NTS);
            // Only a join has a second field; kRemoveFileName sends the path alone.
            if (code == BaseRequest::kJoinPath) {
                DBCSendStringS(queue, call.connection(), call.table(), file_name.data(),
                               static_cast<DBCLEN>(file_name.size()));
            }
            call.Flush();
            DBCReceiveStringS(queue, call.connection(), call.table(), text, kPathMax);
            DBCReceiveMsgQueueS(queue, call.connection(), call.table(), queue);
            asked = true;
        }
    }
    // `text` began as zeros, so without a connection the answer is empty.
    answer = text;
    const DBCRETURN result = ks::dbc::PassMessagesOn(caller, queue);
    return asked && result != DBC_ERROR && result != DBC_NO_DATA;
}

// Blanks at the end of the directory and separators at the start of the name are dropped, and a
// separator is added only if the directory has none at its end: "dir " and "/a.txt" give "dir",
// JoinSeparator() and "a.txt". A blank file name returns the path as given, cut to 511 characters.
std::string JoinLocally(std::string_view path, std::string_view file_name) {
    std::string joined(path.substr(0, kPathMax - 1));
    if (TrimTrailingBlanks(file_name).empty()) {
        return joined;
    }
    const std::string_view directory = TrimTrailingBlanks(joined);
    if (directory.empty()) {
        joined += file_name;
    } else {
        // `directory` is a view into `joined`: its size must be taken before `joined` changes, and
        // it must not be used afterwards, since appending may move the text.
        joined.resize(directory.size());
        if (!IsPathSeparator(joined.back())) {
            joined += ks::wire::JoinSeparator();
        }
        // A name of separators only gives npos here; min turns that into the name's size, because
        // substr throws for a start past the end.
        joined += file_name.substr(std::min(file_name.find_first_not_of("\\/"), file_name.size()));
    }
    return joined.substr(0, kPathMax - 1);
}

std::string RemoveFileNameLocally(std::string_view path) {
    std::string copy(path.substr(0, kPathMax - 1));
    KSSTAT info{};
    // Only an existing path that is no directory goes on to lose its last component. A failed
    // stat, as for a file not created yet, returns the path unchanged.
    if (ks_stat_s(copy.c_str(), &info) != 0 || (info.mode & KS_S_IFMT) == KS_S_IFDIR) {
        return copy;
    }
    const auto last = std::find_if(copy.rbegin(), copy.rend(), IsPathSeparator);
    if (last != copy.rend()) {
        // `last` is a reverse iterator, and rend() - last - 1 is the index of the separator it
        // found. In "ab/c.txt" that is 3 - 1 = 2, and erasing from there leaves "ab".
        copy.erase(static_cast<std::size_t>(copy.rend() - last - 1));
    }
    return copy;
}

bool HasConnect(const std::string& server) {
    KSTCHAR_T connect[kServerMax] = {};
    return !server.empty() &&
           CONFGetLocationConnectS(server.c_str(), DBC_NTS, connect, kServerMax) == 1 &&
           connect[0] != '\0';
}

}  // namespace

DBCRETURN DBCJoinPathS(DBCHANDLE hMsgQueue, const KSTCHAR_T* PathIn, DBCLEN cPathIn,
                       const KSTCHAR_T* FileName, DBCLEN cFileName, KSTCHAR_T* PathOut,
                       DBCLEN cPathOutMax) {
    if (PathOut != nullptr && cPathOutMax > 0) {
        // PathOut is cleared before PathIn and FileName are read, so neither may share its memory.
        std::memset(PathOut, 0, static_cast<std::size_t>(cPathOutMax));
    }
    const std::string_view file_name = View(FileName, cFileName);
    const SplitPath split = Split(PathIn, cPathIn);
    std::string result;
    if (HasConnect(split.server)) {
        std::string joined;
        result = ServerPrefix(split.server);
        if (AskServerForText(hMsgQueue, split, BaseRequest::kJoinPath, file_name, joined)) {
            result += joined;
        }
    } else {
        // A path whose server has no "Connect" value is joined here too, with the whole PathIn
        // including its server part.
        result = JoinLocally(View(PathIn, cPathIn), file_name);
    }
    CopyOut(hMsgQueue, result, PathOut, cPathOutMax);
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DBCRemoveFileNameS(DBCHANDLE hMsgQueue, const KSTCHAR_T* PathIn, DBCLEN cPathIn,
                             KSTCHAR_T* PathOut, DBCLEN cPathOutMax) {
    const SplitPath split = Split(PathIn, cPathIn);
    std::string result;
    if (!split.server.empty()) {
        std::string answer;
        // Any named server is asked, without the HasConnect test of DBCJoinPathS. The return value
        // is not used: without a connection the answer is empty and the result is the bare
        // "//server/".
        AskServerForText(hMsgQueue, split, BaseRequest::kRemoveFileName, {}, answer);
        result = ServerPrefix(split.server) + answer;
    } else {
        result = RemoveFileNameLocally(View(PathIn, cPathIn));
    }
    CopyOut(hMsgQueue, result, PathOut, cPathOutMax);
    return DBCGetMsgCodeS(hMsgQueue);
}

int DBCIsAbsolutePathS(DBCHANDLE hMsgQueue, const KSTCHAR_T* Path, DBCLEN cPath) {
    const SplitPath split = Split(Path, cPath);
    if (split.server.empty()) {
        return ks::wire::IsAbsoluteLocalPath(View(Path, cPath)) ? 1 : 0;
    }
    // A queue of its own, as for the text requests above.
    ks::dbc::OwnQueue queue;
    // Starts at 0 so that a server that cannot be reached gives "not absolute"; the reason reaches
    // the caller only through the messages passed on below.
    std::int32_t answer = 0;
    {
        BaseServiceCall call(queue, split.server, BaseRequest::kIsAbsolutePath);
        if (call.connected()) {
            DBCSendStringS(queue, call.connection(), call.table(), split.path.c_str(), DBC_NTS);
            call.Flush();
            answer = DBCReceiveLongS(queue, call.connection(), call.table());
            DBCReceiveMsgQueueS(queue, call.connection(), call.table(), queue);
        }
    }
    ks::dbc::PassMessagesOn(hMsgQueue, queue);
    return answer == 1 ? 1 : 0;
}

DBCRETURN CONFJoinPathS(DBCHANDLE hMsgQueue, const KSTCHAR_T* PathIn, DBCLEN cPathIn,
                        const KSTCHAR_T* FileName, DBCLEN cFileName, KSTCHAR_T* PathOut,
                        DBCLEN cPathOutMax) {
    return DBCJoinPathS(hMsgQueue, PathIn, cPathIn, FileName, cFileName, PathOut, cPathOutMax);
}
