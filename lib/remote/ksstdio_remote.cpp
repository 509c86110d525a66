// The remote half of the stdio module: streams on a file server, one "StdIO" request per call.
#include "lib/remote/ksstdio_remote.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

#include "lib/base/platform/entryguard.h"
#include "lib/comm/comm.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/wire/dbccomm.h"
#include "lib/wire/wire_io.h"
#include "lib/conffile/confsections.h"

namespace ks::stdio {

namespace {

// Sizes of the buffers that RemoteOpen hands to the configuration lookups.
constexpr DBCLEN kConnectMax = 512;
constexpr DBCLEN kPathMax = 512;
constexpr const char* kService = "StdIO";
// Equals the size of `elements` in ks_fpos_t, so an image that passes this limit fits the caller's
// structure.
constexpr std::int32_t kPositionMax = 128;

// One request and its reply on a remote stream.
class Exchange {
  public:
    // Sends the code byte at once, so arguments must be checked before an Exchange is made;
    // otherwise a lone code would be left on the connection. The order is then arguments, Send,
    // the reply's values, ReceiveErrno and finally Received. On a broken stream no code is sent,
    // and Send refuses the request.
    Exchange(FILEDATA* record, StdIORequest code) : remote_(record->remote) {
        if (!remote_.broken) {
            const auto byte = static_cast<unsigned char>(code);
            ks::wire::SendBytes(queue(), connection(), &byte, 1);
        }
    }
    DBCHANDLE queue() const { return remote_.hmsgqueue; }
    DBCHANDLE connection() const { return remote_.hconnect; }
    DBCHANDLE table() const { return remote_.hcodetable; }

    void String(const char* text, DBCLEN length = DBC_NTS) {
        DBCSendStringS(queue(), connection(), table(), text, length);
    }
    // The wire's long has 32 bits. ElementsFit and RemoteSeek keep sizes, counts and offsets
    // within that range before they get here.
    void Long(std::int64_t number) {
        DBCSendLongS(queue(), connection(), table(), static_cast<std::int32_t>(number));
    }
    // Sends the string by which the server named the stream when it was opened. Its place among
    // the arguments depends on the request: a seek has it first, a read last.
    void Handle() { String(remote_.file); }
    // Ends the request; false (errno EINVAL, or EIO on a broken stream) when
    // it did not leave.
    bool Send() {
        if (remote_.broken) {
            errno = EIO;
            return false;
        }
        COMMSendS(queue(), connection(), nullptr, 0);
        // The sends before this one report to the same queue, so this one test covers the
        // arguments as well.
        if (DBCGetMsgCodeS(queue()) == DBC_ERROR) {
            errno = EINVAL;
            return false;
        }
        return true;
    }
    std::int32_t ReceiveLong() { return DBCReceiveLongS(queue(), connection(), table()); }
    // Ends the request and reads a reply of a long and the error number;
    // `failure` when the request or the reply failed.
    std::int64_t LongReply(std::int64_t failure) {
        if (!Send()) {
            return failure;
        }
        // Both values are read without a test in between; Received decides afterwards whether they
        // count.
        const std::int32_t result = ReceiveLong();
        ReceiveErrno();
        return Received() ? result : failure;
    }
    // The error number that ends most replies.
    void ReceiveErrno() { errno_ = DBCReceiveErrnoS(queue(), connection()); }
    // Marks a reply that breaks the protocol.
    void ProtocolError(const char* what) { ks::wire::ReportProtocolError(queue(), what); }
    // True when the whole reply arrived: errno becomes the server's number
    // and the queue is cleared. Otherwise EIO, and the stream is broken.
    bool Received() {
        // After a failed or odd reply it is unknown where the next one would begin, so the stream
        // stays unusable until it is closed.
        if (DBCGetMsgCodeS(queue()) != DBC_SUCCESS) {
            remote_.broken = true;
            errno = EIO;
            return false;
        }
        // The queue is emptied so that old messages do not fail the next request's tests. errno is
        // set last, since the cleanup may change it.
        DBCFreeMsgsS(queue());
        errno = errno_;
        return true;
    }

  private:
    REMOTEFILE& remote_;
    int errno_ = 0;
};

// A buffer of elements whose bytes a wire long can count; else EINVAL.
bool ElementsFit(const void* buffer, std::size_t size, std::size_t elements) {
    constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    // Dividing avoids an overflow that the product could have. With a size of 4, up to 536870911
    // elements pass, as 2147483647 / 4 rounds down to that. Testing the size for zero first also
    // keeps the division valid.
    if (buffer == nullptr || size == 0 || elements == 0 || size > kMax || elements > kMax / size) {
        errno = EINVAL;
        return false;
    }
    return true;
}

// Ends a read or write request and reads its element count, which may not
// exceed the count asked for; a read's elements follow into `into`.
std::size_t ElementReply(Exchange& exchange, std::size_t size, std::size_t elements, void* into) {
    if (!exchange.Send()) {
        return 0;
    }
    const std::int32_t count = exchange.ReceiveLong();
    exchange.ReceiveErrno();
    // Checked before any element is received, because `into` has room only for the count asked
    // for. If 10 were asked for and the server answers 12, nothing is copied, the stream becomes
    // broken and the result is 0.
    if (count < 0 || static_cast<std::size_t>(count) > elements) {
        exchange.ProtocolError("an element count above the one asked for");
    } else if (count > 0 && into != nullptr) {
        // Only the elements announced follow: 3 elements of 4 bytes make 12 bytes, however many
        // were asked for.
        ks::wire::ReceiveBytes(exchange.queue(), exchange.connection(), into,
                               static_cast<DBCLEN>(static_cast<std::size_t>(count) * size));
    }
    return exchange.Received() ? static_cast<std::size_t>(count) : 0;
}

// Ends the connection and then its queue, but leaves the record in the list. Callers take the
// record out afterwards, since the handles are read from it here. RemoteOpen also comes here when
// the queue or the connection is null.
void FreeRemote(FILEDATA* record) {
    COMMDisconnectS(nullptr, record->remote.hconnect);
    DBCDestroyMsgQueueS(record->remote.hmsgqueue);
}

}  // namespace

PathPlace WherePathLies(const char* path) {
    // The fallback kUnknown is the answer when the guarded lookup cannot finish; ks_fopen_s turns
    // it into ENOMEM. A result of 0 means that the file is remote.
    return GuardEntry(PathPlace::kUnknown, [path] {
        return CONFIsLocalFileS(path, DBC_NTS) == 0 ? PathPlace::kRemote : PathPlace::kLocal;
    });
}

FILEDATA* FindRemote(const std::FILE* value) {
    FILEDATA* record = FindStream(value);
    // A local stream and an unknown value both give null, and errno is not set here. Callers go on
    // to the local lookup, which tells the two apart.
    return record != nullptr && record->type == kRemoteFile ? record : nullptr;
}

std::FILE* RemoteOpen(const char* path, const char* mode) {
    FILEDATA* record = AddStream();
    if (record == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    record->type = kRemoteFile;
    REMOTEFILE& remote = record->remote;
    // Undoes everything the open has done so far. Taking the record out frees it, and `remote`
    // with it, so the caller must return at once. `error` is a copy, so even fail(errno) keeps its
    // number through the cleanup.
    const auto fail = [&](int error) -> std::FILE* {
        FreeRemote(record);
        TakeStream(StreamValue(record));
        errno = error;
        return nullptr;
    };
    // Comes first, because the connection and all later sends and receives report to this queue.
    remote.hmsgqueue = DBCCreateMsgQueueS(nullptr);
    if (remote.hmsgqueue == nullptr) {
        return fail(ENOMEM);
    }
    // Both buffers start zeroed, so they hold an empty string if a lookup writes nothing.
    char connect[kConnectMax] = {};
    char local_path[kPathMax] = {};
    CONFGetFileConnectS(path, DBC_NTS, connect, kConnectMax);
    CONFGetLocalPathS(path, DBC_NTS, local_path, kPathMax);
    remote.hcodetable = CONFGetFileCodeTableS(path, DBC_NTS);
    remote.hconnect =
        DBCConnectS(remote.hmsgqueue, ProcessTransportEnv(), remote.hcodetable, connect, DBC_NTS);
    if (remote.hconnect == nullptr) {
        return fail(EINVAL);
    }
    // The service name is sent once per connection and must leave before the Exchange below sends
    // its code. The server thus gets the name, the open code, the path and the mode in that order.
    DBCSendStringS(remote.hmsgqueue, remote.hconnect, remote.hcodetable, kService, DBC_NTS);
    Exchange exchange(record, kStdIOOpen);
    exchange.String(local_path);
    exchange.String(mode);
    if (!exchange.Send()) {
        return fail(EINVAL);
    }
    DBCReceiveStringS(remote.hmsgqueue, remote.hconnect, remote.hcodetable, remote.file,
                      sizeof remote.file);
    exchange.ReceiveErrno();
    if (!exchange.Received()) {
        return fail(EIO);
    }
    // The handle "0" is the server's sign that the file was not opened. Received has just put the
    // server's number into errno, so that number is what the caller sees.
    if (std::strcmp(remote.file, "0") == 0) {
        return fail(errno);
    }
    return StreamValue(record);
}

int RemoteClose(FILEDATA* record) {
    // The server is told first, while the handle and the connection still exist. On a broken
    // stream no reply is awaited and the result is 1 with EIO, but the local side is released all
    // the same.
    Exchange exchange(record, kStdIOClose);
    exchange.Handle();
    const auto result = static_cast<int>(exchange.LongReply(1));
    // Releasing the connection and the record may change errno, so the outcome of the close is
    // kept and put back.
    const int error = errno;
    FreeRemote(record);
    TakeStream(StreamValue(record));
    errno = error;
    return result;
}

std::size_t RemoteRead(FILEDATA* record, void* buffer, std::size_t size, std::size_t elements) {
    // A refused buffer or count returns before the Exchange exists, so nothing has been sent.
    if (!ElementsFit(buffer, size, elements)) {
        return 0;
    }
    Exchange exchange(record, kStdIORead);
    exchange.Long(static_cast<std::int64_t>(size));
    exchange.Long(static_cast<std::int64_t>(elements));
    exchange.Handle();
    return ElementReply(exchange, size, elements, buffer);
}

std::size_t RemoteWrite(FILEDATA* record, const void* buffer, std::size_t size,
                        std::size_t elements) {
    if (!ElementsFit(buffer, size, elements)) {
        return 0;
    }
    Exchange exchange(record, kStdIOWrite);
    exchange.Long(static_cast<std::int64_t>(size));
    exchange.Long(static_cast<std::int64_t>(elements));
    // The product cannot overflow after ElementsFit. The bytes go out raw, without the code table,
    // and the server can tell their number from the two longs before them.
    ks::wire::SendBytes(exchange.queue(), exchange.connection(), buffer,
                        static_cast<DBCLEN>(size * elements));
    exchange.Handle();
    // The null target says that no elements follow the count in this reply.
    return ElementReply(exchange, size, elements, nullptr);
}

char* RemoteGets(FILEDATA* record, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) {
        errno = EINVAL;
        return nullptr;
    }
    Exchange exchange(record, kStdIOGets);
    exchange.Long(size);
    exchange.Handle();
    if (!exchange.Send()) {
        return nullptr;
    }
    const std::int32_t flag = exchange.ReceiveLong();
    exchange.ReceiveErrno();
    // A length and the line follow only when the flag is nonzero; reading them otherwise would
    // wait for data that the server does not send.
    if (flag != 0) {
        const std::int32_t length = exchange.ReceiveLong();
        // The server's length is not taken as it stands: for a `size` of 80, a length of 200
        // becomes 80 and one of -5 becomes 1, so the limit stays within the caller's buffer.
        DBCReceiveStringS(exchange.queue(), exchange.connection(), exchange.table(), buffer,
                          std::clamp<DBCLEN>(length, 1, size));
    }
    // Received is called in either case, so errno and the queue are settled even when there was no
    // line.
    return exchange.Received() && flag != 0 ? buffer : nullptr;
}

int RemotePuts(FILEDATA* record, const char* text) {
    if (text == nullptr) {
        errno = EINVAL;
        return -1;
    }
    Exchange exchange(record, kStdIOPuts);
    // The length counts the bytes before the connection's table translates them.
    exchange.Long(static_cast<std::int64_t>(std::strlen(text)));
    exchange.String(text);
    exchange.Handle();
    // A result below -1 is raised to -1, so callers see a single failure value; a reply of -5
    // gives -1.
    return static_cast<int>(std::max<std::int64_t>(exchange.LongReply(-1), -1));
}

int RemoteSetCodePage(FILEDATA* record, const char* name) {
    Exchange exchange(record, kStdIOSetCodePage);
    // A null name travels as an empty string, so the request keeps its form and the server decides
    // the outcome.
    exchange.String(name != nullptr ? name : "");
    exchange.Handle();
    return static_cast<int>(exchange.LongReply(1));
}

// Serves the requests whose only argument is the handle and whose reply is one long with the error
// number. Each caller chooses `failure` to suit its function: -1 for a position, 0 for a flag.
std::int64_t RemoteHandleOnly(FILEDATA* record, int code, std::int64_t failure) {
    Exchange exchange(record, static_cast<StdIORequest>(code));
    exchange.Handle();
    return exchange.LongReply(failure);
}

int RemoteGetPos(FILEDATA* record, ks_fpos_t* position) {
    if (position == nullptr) {
        errno = EINVAL;
        return 1;
    }
    Exchange exchange(record, kStdIOGetPos);
    exchange.Handle();
    if (!exchange.Send()) {
        return 1;
    }
    const std::int32_t result = exchange.ReceiveLong();
    exchange.ReceiveErrno();
    // The image follows only a result of 0; with another result the reply ends at the error
    // number.
    if (result == 0) {
        const std::int32_t count = exchange.ReceiveLong();
        // Tested before the count is used, so a refused image leaves `position` untouched. With a
        // count of 8, eight bytes are received and the other 120 stay zero.
        if (count < 0 || count > kPositionMax) {
            exchange.ProtocolError("a position image of more than 128 bytes");
        } else {
            std::memset(position, 0, sizeof *position);
            position->count = count;
            ks::wire::ReceiveBytes(exchange.queue(), exchange.connection(), position->elements,
                                   count);
        }
    }
    // If the image breaks off midway, `position` may already be partly filled; the result of 1
    // tells the caller not to use it.
    return exchange.Received() ? result : 1;
}

int RemoteFileData(FILEDATA* record, char* /*file_name*/, fldata_t* /*info*/) {
    // Only the result is read: a server that answers 0 is not understood yet
    // and breaks the stream rather than leaving its fields unread.
    Exchange exchange(record, kStdIOFileData);
    exchange.Handle();
    if (!exchange.Send()) {
        return 1;
    }
    const std::int32_t result = exchange.ReceiveLong();
    exchange.ReceiveErrno();
    if (result == 0) {
        exchange.ProtocolError("file information this client does not read");
    }
    // A nonzero result from the server is passed on with its error number, and the stream stays
    // usable.
    return exchange.Received() ? result : 1;
}

int RemoteSeek(FILEDATA* record, std::int64_t offset, int origin) {
    // The wire carries offsets of 32 bits. An offset of 3000000000 is refused here with EINVAL,
    // before any byte of the request is sent, instead of being cut to another position.
    if (offset < std::numeric_limits<std::int32_t>::min() ||
        offset > std::numeric_limits<std::int32_t>::max()) {
        errno = EINVAL;
        return -1;
    }
    Exchange exchange(record, kStdIOSeek);
    exchange.Handle();
    exchange.Long(offset);
    // The origin travels as fixed numbers, whatever values the platform gives its SEEK constants.
    // Any other origin is sent as 0, like SEEK_SET.
    exchange.Long(origin == SEEK_CUR ? 1 : origin == SEEK_END ? 2 : 0);
    return static_cast<int>(exchange.LongReply(-1));
}

int RemoteUngetc(FILEDATA* record, int character) {
    Exchange exchange(record, kStdIOUngetc);
    exchange.Long(character);
    exchange.Handle();
    return static_cast<int>(exchange.LongReply(-1));
}

void RemoteClearError(FILEDATA* record) {
    Exchange exchange(record, kStdIOClearError);
    exchange.Handle();
    if (exchange.Send()) {
        // This reply has no leading long, so LongReply would not fit. Received has its result
        // dropped but is still needed: it empties the queue, sets errno and marks a failed stream
        // as broken.
        exchange.ReceiveErrno();
        exchange.Received();
    }
}

}  // namespace ks::stdio
