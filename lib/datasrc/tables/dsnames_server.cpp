// Table and file names asked of the "DataSource" service of a server-qualified path.
#include "lib/datasrc/tables/dsnames_server.h"

#include <algorithm>
#include <functional>
#include <string>

#include "lib/conffile/confsections.h"
#include "lib/datasrc/tables/dsprotocol.h"
#include "lib/datasrc/tables/dsrequest.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/ownqueue.h"
#include "lib/wire/baseservice.h"

namespace ks::datasrc {
namespace {

// How much of a name that does not fit its message shows.
constexpr std::size_t kShownOfLongName = 64;

// Views are not NUL-terminated in general, so each one is sent with its explicit length.
DBCLEN Length(std::string_view text) {
    return static_cast<DBCLEN>(text.size());
}

// Sends request `code` with what `fields` sends to the server of `path` and
// receives the name and the server's messages into `out`. On any error `out`
// is left empty, so that no part of a name is taken for the name.
std::optional<DBCRETURN> AskServer(
    DBCHANDLE caller, std::string_view path, DataSourceRequest code,
    const std::function<void(ServiceRequest&, std::string_view)>& fields, KSTCHAR_T* out,
    DBCLEN capacity) {
    const ks::conf::ServerPath split = ks::conf::SplitServerPath(path.data(), Length(path));
    // A separate queue lets the checks below see only what this request met; an error already in
    // the caller's queue would otherwise look like a failure of the server.
    DBCHANDLE work = DBCCreateMsgQueueS(caller);
    if (work == nullptr) {
        return DBCGetMsgCodeS(caller);
    }
    bool asked = false;
    {
        ks::wire::ServiceCall call(work, split.server, kDataSourceService,
                                   static_cast<unsigned char>(code));
        // No connection and no error means that the section has no "Connect" value, so nothing was
        // asked. A connection that failed with an error still counts as asked, and the caller then
        // gets a code instead of forming the name itself.
        asked = call.connected() || DBCGetMsgCodeS(work) == DBC_ERROR;
        if (call.connected()) {
            // The request byte was given to the call above, so this uses the constructor that
            // sends none.
            ServiceRequest request(work, call.connection(), call.table());
            fields(request, split.rest);
            if (request.End()) {
                bool cut = false;
                request.ReceiveString(out, capacity, &cut);
                // The server's messages are read before a cut name is reported. Once the error is
                // registered the request is no longer ok, and ReceiveMessages would leave them
                // unread.
                request.ReceiveMessages();
                if (cut) {
                    // One byte of the buffer belongs to the NUL: a capacity of 100 is reported as
                    // 99 characters, a capacity of 0 as 0.
                    const std::string most = std::to_string(std::max<DBCLEN>(capacity - 1, 0));
                    const std::string shown(out != nullptr && capacity > 0
                                                ? std::string_view(out).substr(0, kShownOfLongName)
                                                : std::string_view());
                    DBCRegisterMsgS(
                        request.queue(), "HY000", 0, DBC_ERROR,
                        ("The data-source server gave a name longer than " + most + " characters: ")
                            .c_str(),
                        shown.c_str(), "...");
                }
            }
        }
    }
    // Read only after the block above has closed, because the request's destructor is what moves
    // its records into this queue. It must also be read before the queue is handed over.
    const bool failed = DBCGetMsgCodeS(work) == DBC_ERROR;
    ks::dbc::HandOverQueue(caller, work);
    if (!asked) {
        return std::nullopt;
    }
    if (failed && out != nullptr && capacity > 0) {
        *out = '\0';
    }
    // This is the caller's code after the hand-over, so it also reflects records from before the
    // request. Whether the name is cleared depends on this request alone.
    return DBCGetMsgCodeS(caller);
}

}  // namespace

std::optional<DBCRETURN> RemoteFileNameFromTable(DBCHANDLE queue, std::string_view qualifier,
                                                 std::string_view schema, std::string_view table,
                                                 int filetype, KSTCHAR_T* file, DBCLEN capacity) {
    // The lambda runs before AskServer returns, so capturing the arguments by reference is sound.
    return AskServer(
        queue, qualifier, DataSourceRequest::kFileNameOfTable,
        [&](ServiceRequest& request, std::string_view directory) {
            // This is the directory without its server part. The order of the fields, directory,
            // schema, table and file type, is the message's layout and has to match what the
            // server reads.
            request.String(directory.data(), Length(directory));
            request.String(schema.data(), Length(schema));
            request.String(table.data(), Length(table));
            request.Long(filetype);
        },
        file, capacity);
}

std::optional<DBCRETURN> RemoteTableFromFileName(DBCHANDLE queue, std::string_view path,
                                                 int filetype, KSTCHAR_T* table, DBCLEN capacity) {
    // The reply is handled as for a file name; only the request byte and the fields differ, here
    // the path without its server and the file type.
    return AskServer(
        queue, path, DataSourceRequest::kTableOfFileName,
        [&](ServiceRequest& request, std::string_view file) {
            request.String(file.data(), Length(file));
            request.Long(filetype);
        },
        table, capacity);
}

}  // namespace ks::datasrc
