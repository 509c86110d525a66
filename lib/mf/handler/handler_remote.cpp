// unity: alone
// Handler calls on a file server's files: one "MicroFocus" service request per call.
#include "lib/mf/handler/handler_remote.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "lib/comm/comm.h"
#include "lib/conffile/confsections.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/mf/fcd.h"
#include "lib/mf/fcdwire.h"
#include "lib/mf/handler/handler.h"
#include "lib/mf/opcodes.h"
#include "lib/wire/dbccomm.h"
#include "lib/wire/wire_io.h"

namespace ks::mf {
namespace {

// Turns handler operations into requests on a connection to the file's server and puts the replies
// into the description. Connect comes first, and Open then yields the server's handle and the
// record size on which later requests and length checks rest. An Exchange writes a request piece
// by piece, flushes it and reads the reply, which begins with the status. The methods that return
// bool say whether the exchange itself held; whether the file operation succeeded is told by the
// status alone. Forward reads can switch from one request per record to blocks kept in a buffer.
constexpr DBCLEN kConnectMax = 512;
constexpr DBCLEN kPathMax = 512;
constexpr const char* kService = "MicroFocus";

// Request codes, and the prefix of a request that begins a connection.
constexpr KSBYTE_T kCallRequest = 1;
constexpr KSBYTE_T kBulkRequest = 3;
constexpr KSBYTE_T kCountRequest = 5;
constexpr KSBYTE_T kPrefixRequest = 101;
constexpr std::int32_t kProtocolVersion = 2;

// Offsets of the wire image fields the requests carry.
constexpr std::size_t kVersionAt = offsetof(MFFCD, version);
constexpr std::size_t kOrganizationAt = offsetof(MFFCD, organization);
constexpr std::size_t kRelativeKeyAt = offsetof(MFFCD, relativekey);
constexpr std::size_t kCurrentLengthAt = offsetof(MFFCD, currentreclen);
constexpr std::size_t kKeyIdAt = offsetof(MFFCD, keyid);
constexpr std::size_t kKeyLengthAt = offsetof(MFFCD, keylength);

// Groups the operation codes by the request they need. Codes of one group share the fields sent
// and the form of the reply, so a new code belongs in the group whose layout the server expects
// for it; kAccepted and kUnknown send nothing.
enum class Operation {
    kAccepted,
    kUnknown,
    kUnlock,
    kClose,
    kSequentialRead,
    kKeyedRead,
    kTransaction,
    kStart,
    kWrite,
    kDelete,
};

Operation OperationOf(std::uint16_t code) {
    switch (code) {
        case 0x0007:
        case 0x0008:
        case 0x0009:
            return Operation::kAccepted;
        case op::kUnlock:
            return Operation::kUnlock;
        case op::kClose:
        case op::kCloseWithLock:
        case op::kCloseNoRewind:
            return Operation::kClose;
        case op::kReadPreviousNoLock:
        case op::kReadNextNoLock:
        case op::kStepNext:
        case op::kStepFirst:
        case op::kReadNextWithLock:
        case op::kReadNextKeptLock:
        case op::kReadPreviousWithLock:
        case op::kReadPreviousKeptLock:
        case op::kReadNext:
        case op::kReadPrevious:
            return Operation::kSequentialRead;
        case op::kReadKeyNoLock:
        case op::kReadDirect:
        case op::kReadKeyWithLock:
        case op::kReadKeyKeptLock:
        case op::kReadKey:
            return Operation::kKeyedRead;
        case op::kCommit:
        case op::kRollback:
            return Operation::kTransaction;
        case op::kStartEqualAnyLength:
        case op::kStartEqual:
        case op::kStartGreater:
        case op::kStartGreaterOrEqual:
        case op::kStartLess:
        case op::kStartLessOrEqual:
            return Operation::kStart;
        case op::kWrite:
        case op::kRewrite:
            return Operation::kWrite;
        case op::kDelete:
            return Operation::kDelete;
        default:
            return Operation::kUnknown;
    }
}

// The path on the server, between double quotes when it holds white space.
std::string GetRemoteFileName(const char* name) {
    // Zeroed beforehand, so the view below has a terminated text even if the call writes nothing.
    char path[kPathMax] = {};
    CONFGetLocalPathS(name, DBC_NTS, path, kPathMax);
    const std::string_view text(path);
    if (text.find_first_of(" \t\n\v\f\r") != std::string_view::npos) {
        return '"' + std::string(text) + '"';
    }
    return std::string(text);
}

std::uint16_t Get16(const KSBYTE_T* bytes) {
    return static_cast<std::uint16_t>(MfGetBinaryValue(bytes, 2));
}

std::uint32_t Get32(const KSBYTE_T* bytes) {
    return static_cast<std::uint32_t>(MfGetBinaryValue(bytes, 4));
}

// Only the first status byte counts: "02" is a success as much as "00", while "10" and the '9'
// statuses are not.
bool Succeeded(const MFFCD3* fcd) {
    return fcd->status[0] == '0';
}

}  // namespace

// One request and its reply on the file's connection.
class RemoteFile::Exchange {
  public:
    explicit Exchange(RemoteFile& file) : file_(file) {}

    void Code(KSBYTE_T code) { Raw(&code, 1); }
    void Raw(const KSBYTE_T* bytes, std::size_t count) {
        ks::wire::SendBytes(file_.hmsgqueue_, file_.hconnect_, bytes, static_cast<DBCLEN>(count));
    }
    // The wire image's bytes `from` to `to`, both included.
    void Image(const WireFcd& image, std::size_t from, std::size_t to) {
        // Both ends count, hence the 1 added: bytes 10 to 13 are 13 - 10 + 1 = 4 bytes.
        Raw(image.data() + from, to - from + 1);
    }
    void String(std::string_view text) {
        DBCSendStringS(file_.hmsgqueue_, file_.hconnect_, file_.hcodetable_, text.data(),
                       static_cast<DBCLEN>(text.size()));
    }
    void Long(std::int32_t value) {
        DBCSendLongS(file_.hmsgqueue_, file_.hconnect_, file_.hcodetable_, value);
    }
    void Prefix() {
        Code(kPrefixRequest);
        Long(kProtocolVersion);
    }
    // The whole image as a counted block, then the file's name.
    void ImageAndName(const MFFCD3& fcd, const char* name) {
        Long(static_cast<std::int32_t>(kWireFcdSize));
        Image(ToWireFcd(fcd), 0, kWireFcdSize - 1);
        String(GetRemoteFileName(name));
    }
    // The prefix, code byte 1 and the operation code: a call on a file by name.
    void FileCall(const KSBYTE_T* opcode) {
        Prefix();
        Code(kCallRequest);
        Raw(opcode, 2);
    }
    // Code byte 1, the operation code and the server's handle.
    void OnFile(const KSBYTE_T* opcode) {
        Code(kCallRequest);
        Raw(opcode, 2);
        Raw(file_.handle_.data(), file_.handle_.size());
    }
    // The first two bytes of the block (its length L), then its L bytes;
    // false when the block is missing or its length is no block's.
    bool KeyBlock(MFFCD3* fcd) {
        // Nothing is sent when there is no block, though the earlier parts of the request have
        // been written by then. The caller therefore has to give the exchange up instead of
        // flushing it.
        const auto block = WireKeyBlock(Fcd(fcd).keydefaddress(), kKeyBlockMax);
        if (block) {
            Raw(block->data(), block->size());
        }
        return block.has_value();
    }
    // `currentreclen` bytes of the record area, as the image gives it.
    void Record(const WireFcd& image, MFFCD3* fcd) {
        // The length comes from the image because that is the value already sent to the server;
        // the bytes that follow have to match it.
        const std::uint16_t length = Get16(image.data() + kCurrentLengthAt);
        const KSBYTE_T* record = Fcd(fcd).recordaddress();
        if (record != nullptr) {
            Raw(record, length);
        } else {
            // Without a record area the announced number of bytes must still be sent, or the
            // server would take the next request's bytes for the record.
            const std::vector<KSBYTE_T> zeros(length);
            Raw(zeros.data(), zeros.size());
        }
    }
    // Ends the request; false when it did not leave.
    bool Flush() {
        COMMSendS(file_.hmsgqueue_, file_.hconnect_, nullptr, 0);
        return Healthy();
    }
    bool Receive(void* bytes, std::size_t count) {
        return ks::wire::ReceiveBytes(file_.hmsgqueue_, file_.hconnect_, bytes,
                                      static_cast<DBCLEN>(count)) &&
               Healthy();
    }
    bool Status(MFFCD3* fcd) { return Receive(fcd->status, 2); }
    // Has no failure result of its own: an error shows only in the queue, so the value counts only
    // once Done or Healthy has returned true.
    std::int32_t ReceiveLong() {
        return DBCReceiveLongS(file_.hmsgqueue_, file_.hconnect_, file_.hcodetable_);
    }
    // A length above the buffer it would fill: the reply is refused.
    bool Refuse(const char* what) {
        // Returns false in each case, so that a caller can report the error and give up in one
        // statement.
        ks::wire::ReportProtocolError(file_.hmsgqueue_, what);
        return false;
    }
    // True when the queue holds no error and the stream has not ended.
    bool Healthy() const {
        // Just these three codes count as failures; a queue with any other code, such as one for a
        // mere message, still passes.
        const DBCRETURN code = DBCGetMsgCodeS(file_.hmsgqueue_);
        return code != DBC_ERROR && code != DBC_NO_DATA && code != DBC_INVALID_HANDLE;
    }
    // After a successful request the file's queue is emptied.
    bool Done() {
        // The check comes before the emptying: after a failure the messages stay in the queue for
        // whoever reports them.
        if (!Healthy()) {
            return false;
        }
        DBCFreeMsgsS(file_.hmsgqueue_);
        return true;
    }
    // The reply of a read: the length, the offset and the record.
    bool ReadReply(MFFCD3* fcd) {
        if (!Status(fcd)) {
            return false;
        }
        // A failing status, such as "10" at the end of the file, is the whole reply. Waiting for a
        // length after it would wait for bytes that are not due.
        if (!Succeeded(fcd)) {
            return Done();
        }
        // Two bytes of length, then four of offset, which is why the offset is taken from `head +
        // 2`.
        KSBYTE_T head[6];
        if (!Receive(head, sizeof head)) {
            return false;
        }
        const std::uint16_t length = Get16(head);
        // The record is received straight into the caller's record area, so its length is checked
        // before any of it is read. With records of at most 100 bytes, 100 passes and 101 is
        // refused.
        if (length > file_.recsize_) {
            return Refuse("a record longer than the file's records");
        }
        Fcd view(fcd);
        view.set_currentreclen(length);
        view.set_reladdroffset(Get32(head + 2));
        return Receive(view.recordaddress(), length) && Done();
    }

  private:
    RemoteFile& file_;
};

// Connect can stop halfway, so each handle is tested by itself; this is also where the leavings of
// a failed Connect are released.
RemoteFile::~RemoteFile() {
    if (hconnect_ != nullptr) {
        COMMDisconnectS(nullptr, hconnect_);
    }
    if (hmsgqueue_ != nullptr) {
        DBCDestroyMsgQueueS(hmsgqueue_);
    }
}

// Returns 0 or the number of a '9' status. The queue is made first because the connecting call
// reports its errors there. The service name is written without a flush, so 0 does not yet prove
// that the server accepted the service; that shows with the first request's reply.
KSBYTE_T RemoteFile::Connect(DBCHANDLE environment, const char* name) {
    hmsgqueue_ = DBCCreateMsgQueueS(nullptr);
    if (hmsgqueue_ == nullptr) {
        return kNoMemory;
    }
    char connect[kConnectMax] = {};
    CONFGetFileConnectS(name, DBC_NTS, connect, kConnectMax);
    hcodetable_ = CONFGetFileCodeTableS(name, DBC_NTS);
    hconnect_ = DBCConnectS(hmsgqueue_, environment, hcodetable_, connect, DBC_NTS);
    if (hconnect_ == nullptr) {
        return kNoConnection;
    }
    Exchange exchange(*this);
    exchange.String(kService);
    return exchange.Healthy() ? 0 : kNoConnection;
}

// Sends the whole description, the name and, for an indexed file, the key definitions. After a
// successful status the reply holds the open mode and the server's handle, which later operations
// send in place of the name.
bool RemoteFile::Open(const KSBYTE_T* opcode, MFFCD3* fcd, const char* name) {
    Exchange exchange(*this);
    exchange.FileCall(opcode);
    exchange.ImageAndName(*fcd, name);
    if (fcd->organization == kOrganizationIndexed && !exchange.KeyBlock(fcd)) {
        return exchange.Refuse("an indexed file without a key-definition block");
    }
    if (!exchange.Flush() || !exchange.Status(fcd)) {
        return false;
    }
    if (!Succeeded(fcd)) {
        return exchange.Done();
    }
    if (!exchange.Receive(&fcd->openmode, 1) || !exchange.Receive(handle_.data(), handle_.size())) {
        return false;
    }
    // Kept from the moment of opening: replies and the bulk buffer's entries are measured by this
    // value, even if the caller changes the description later.
    recsize_ = Fcd(fcd).maxreclength();
    // Bulk reads have to be asked for again after each successful open.
    enablebulk_ = false;
    return exchange.Done();
}

// True means that the server answered; a file it would not delete shows in the status only.
bool RemoteFile::DeleteFile(const KSBYTE_T* opcode, MFFCD3* fcd, const char* name) {
    Exchange exchange(*this);
    exchange.FileCall(opcode);
    exchange.ImageAndName(*fcd, name);
    return exchange.Flush() && exchange.Status(fcd) && exchange.Done();
}

// Needs only the version and organization bytes and the name in the request. The description's
// file attributes are filled from the reply, and left as they were where the status is a failure.
bool RemoteFile::Query(const KSBYTE_T* opcode, MFFCD3* fcd, const char* name) {
    const WireFcd image = ToWireFcd(*fcd);
    Exchange exchange(*this);
    exchange.FileCall(opcode);
    exchange.Image(image, kVersionAt, kVersionAt);
    exchange.Image(image, kOrganizationAt, kOrganizationAt);
    exchange.String(GetRemoteFileName(name));
    if (!exchange.Flush() || !exchange.Status(fcd)) {
        return false;
    }
    if (!Succeeded(fcd)) {
        return exchange.Done();
    }
    // organization, fileformat, maxreclength, recordingmode, minreclength,
    // reladdroffset, datacompress
    KSBYTE_T fields[12];
    if (!exchange.Receive(fields, sizeof fields)) {
        return false;
    }
    Fcd view(fcd);
    view.set_organization(fields[0]);
    view.set_fileformat(fields[1]);
    view.set_maxreclength(Get16(fields + 2));
    view.set_recordingmode(fields[4]);
    view.set_minreclength(Get16(fields + 5));
    view.set_reladdroffset(Get32(fields + 7));
    view.set_datacompress(fields[11]);
    // This tests the organization the server has just reported, not the caller's: only for an
    // indexed file does a key-definition block follow.
    if (view.organization() != kOrganizationIndexed) {
        return exchange.Done();
    }
    KSBYTE_T length[2];
    if (!exchange.Receive(length, sizeof length)) {
        return false;
    }
    const std::uint16_t block = Get16(length);
    KSBYTE_T* keys = view.keydefaddress();
    // Checked before the block is written to the caller's buffer, which must hold kKeyBlockMax
    // bytes because its real size is not known here. A missing buffer is accepted only for an
    // empty block.
    if (block > kKeyBlockMax || (keys == nullptr && block > 0)) {
        return exchange.Refuse("a key-definition block longer than its buffer");
    }
    return exchange.Receive(keys, block) && exchange.Done();
}

// Uses a request code of its own and no operation code. `count` is written only after a successful
// status, since the number follows only then; otherwise the caller's value stays.
bool RemoteFile::CountRecords(MFFCD3* fcd, const char* name, std::int32_t& count) {
    Exchange exchange(*this);
    exchange.Prefix();
    exchange.Code(kCountRequest);
    exchange.ImageAndName(*fcd, name);
    if (fcd->organization == kOrganizationIndexed && !exchange.KeyBlock(fcd)) {
        return exchange.Refuse("an indexed file without a key-definition block");
    }
    if (!exchange.Flush() || !exchange.Status(fcd)) {
        return false;
    }
    if (Succeeded(fcd)) {
        count = exchange.ReceiveLong();
    }
    return exchange.Done();
}

// Handles the operations on a file that is already open. The first switch prepares the description
// or answers without the server, the second adds the fields the operation needs; unlock, close,
// commit and rollback send just the code and the handle. False means a failed exchange, not a
// failed operation.
bool RemoteFile::Operate(std::uint16_t code, const KSBYTE_T* opcode, MFFCD3* fcd) {
    Fcd view(fcd);
    const Operation operation = OperationOf(code);
    switch (operation) {
        case Operation::kAccepted:
            // No request is made and the status is left as the caller set it.
            return true;
        case Operation::kUnknown:
            view.set_status(FileStatus::Nine(kUnknownCode));
            return true;
        case Operation::kClose:
            // Marked closed before the request leaves, so the description reads as closed even if
            // the exchange fails. The server's status replaces this "00" when the reply arrives.
            view.set_status(FileStatus::Of("00"));
            view.set_openmode(kOpenModeClosed);
            break;
        case Operation::kSequentialRead:
            if (code == op::kStepNext || code == op::kReadNext) {
                ++readcount_;
                // The third forward read since the last successful keyed read or start changes to
                // blocks: counts 1 and 2 go as single requests, and 3 sets `usebulk_`. Clearing
                // `bulkfill_` drops what is left of an older block, whose records belong to the
                // position before that keyed read or start.
                if (!usebulk_ && readcount_ >= 3) {
                    usebulk_ = true;
                    bulkfill_ = 0;
                }
                if (enablebulk_ && usebulk_) {
                    return BulkRead(fcd);
                }
            }
            [[fallthrough]];
        case Operation::kKeyedRead:
        case Operation::kStart:
            // Record sends as many bytes as this length says, so a keyed read or start sends the
            // record area at its full size, with the key in it. Writes and deletes keep the
            // caller's length.
            view.set_currentreclen(view.maxreclength());
            break;
        default:
            break;
    }
    // Taken only now, because the image has to contain the length and open mode set above.
    const WireFcd image = ToWireFcd(*fcd);
    Exchange exchange(*this);
    exchange.OnFile(opcode);
    switch (operation) {
        case Operation::kSequentialRead:
            exchange.Image(image, kVersionAt, kVersionAt);
            exchange.Image(image, kRelativeKeyAt, kRelativeKeyAt + 3);
            exchange.Image(image, kKeyIdAt, kKeyIdAt + 1);
            return exchange.Flush() && exchange.ReadReply(fcd);
        case Operation::kKeyedRead:
        case Operation::kStart:
        case Operation::kWrite:
        case Operation::kDelete:
            // The order of the fields is part of the protocol: version, relative key, record
            // length, key number, key length, record. A delete leaves out the key number, and only
            // a start sends the key length.
            exchange.Image(image, kVersionAt, kVersionAt);
            exchange.Image(image, kRelativeKeyAt, kRelativeKeyAt + 3);
            exchange.Image(image, kCurrentLengthAt, kCurrentLengthAt + 1);
            if (operation != Operation::kDelete) {
                exchange.Image(image, kKeyIdAt, kKeyIdAt + 1);
            }
            if (operation == Operation::kStart) {
                exchange.Image(image, kKeyLengthAt, kKeyLengthAt + 1);
            }
            exchange.Record(image, fcd);
            break;
        default:
            break;
    }
    if (!exchange.Flush()) {
        return false;
    }
    if (operation == Operation::kKeyedRead) {
        if (!exchange.ReadReply(fcd)) {
            return false;
        }
        // A successful keyed read moves the position, so the run of forward reads starts anew. A
        // failed one changes neither the count nor the use of blocks.
        if (Succeeded(fcd)) {
            usebulk_ = false;
            readcount_ = 0;
        }
        return true;
    }
    if (!exchange.Status(fcd)) {
        return false;
    }
    if (operation == Operation::kStart && Succeeded(fcd)) {
        usebulk_ = false;
        readcount_ = 0;
    }
    // Four bytes with the record's offset follow a successful write or rewrite and must be read
    // here, or they would be taken for the start of the next reply.
    if (operation == Operation::kWrite && Succeeded(fcd)) {
        KSBYTE_T offset[4];
        if (!exchange.Receive(offset, sizeof offset)) {
            return false;
        }
        view.set_reladdroffset(Get32(offset));
    }
    return exchange.Done();
}

// Asks for up to `bulkmax_` records and stores each behind its header in the buffer. `bulkfill_`
// counts the complete records only.
bool RemoteFile::FetchBlock(MFFCD3* fcd) {
    Exchange exchange(*this);
    const WireFcd image = ToWireFcd(*fcd);
    exchange.Code(kBulkRequest);
    exchange.Raw(handle_.data(), handle_.size());
    exchange.Image(image, kVersionAt, kVersionAt);
    exchange.String(std::to_string(bulkmax_));
    if (!exchange.Flush()) {
        return false;
    }
    const std::size_t stride = static_cast<std::size_t>(recsize_) + kBulkHeader;
    bulkfill_ = 0;
    bulkcurr_ = 0;
    // Ends at a failing status or when the buffer is full; in a full block no closing status is
    // read. With room for 3 entries, 3 records end the loop by count, while 2 records and a "10"
    // leave `bulkfill_` at 2 and the status in the third entry.
    while (bulkfill_ < bulkmax_) {
        KSBYTE_T* entry = bulkbuffer_.data() + stride * static_cast<std::size_t>(bulkfill_);
        auto* header = reinterpret_cast<BULKHEADER*>(entry);
        if (!exchange.Receive(header->status, sizeof header->status)) {
            return false;
        }
        if (header->status[0] != '0') {
            break;
        }
        // One receive fills both fields, which requires `offset` to follow `reclen` directly in
        // BULKHEADER.
        if (!exchange.Receive(header->reclen, sizeof header->reclen + sizeof header->offset)) {
            return false;
        }
        const std::uint16_t length = Get16(header->reclen);
        if (length > recsize_) {
            return exchange.Refuse("a bulk record longer than the file's records");
        }
        if (!exchange.Receive(entry + kBulkHeader, length)) {
            return false;
        }
        // BulkRead copies an entry at full record size, so the rest is zeroed; otherwise bytes of
        // an earlier, longer record would reach the caller behind a short one.
        std::fill(entry + kBulkHeader + length, entry + stride, KSBYTE_T{0});
        ++bulkfill_;
    }
    return exchange.Done();
}

bool RemoteFile::BulkRead(MFFCD3* fcd) {
    // Zero means that no fetched record is left to hand out, so a new block is needed.
    if (bulkfill_ == 0 && !FetchBlock(fcd)) {
        return false;
    }
    const std::size_t stride = static_cast<std::size_t>(recsize_) + kBulkHeader;
    // A block's failing status lies behind its last record; a block of no
    // records hands out that status at entry 0.
    const KSBYTE_T* entry = bulkbuffer_.data() + stride * static_cast<std::size_t>(bulkcurr_);
    const auto* header = reinterpret_cast<const BULKHEADER*>(entry);
    Fcd view(fcd);
    view.set_status({header->status[0], header->status[1]});
    view.set_currentreclen(Get16(header->reclen));
    view.set_reladdroffset(Get32(header->offset));
    if (Succeeded(fcd) && view.recordaddress() != nullptr) {
        // Copies the full record size whatever the record's own length, so the record area has to
        // be that large.
        std::memcpy(view.recordaddress(), entry + kBulkHeader, static_cast<std::size_t>(recsize_));
    }
    // After the last record the block counts as used up, and the failing status behind it is not
    // handed out: the next read asks the server again. For 2 records and a "10", reads one and two
    // use entries 0 and 1, and the third fetches a block whose entry 0 brings the status.
    if (++bulkcurr_ >= bulkfill_) {
        bulkfill_ = 0;
    }
    return true;
}

bool RemoteFile::OptionBulkRead(KSBYTE_T value, const MFFCD3* fcd) {
    if (value == 0) {
        enablebulk_ = false;
        return true;
    }
    // Values other than 0 and 1 take no effect, nor does 1 for a file not open for input.
    if (value != 1 || fcd->openmode != kOpenModeInput) {
        return false;
    }
    // Switched off until everything below has succeeded, so an early return leaves the file on
    // single reads. The old buffer is released before the new one is reserved, so the two never
    // take memory together.
    enablebulk_ = false;
    bulkfill_ = 0;
    bulkcurr_ = 0;
    bulkbuffer_.clear();
    bulkbuffer_.shrink_to_fit();
    const int stride = recsize_ + kBulkHeader;
    // Whole entries only: 1000 bytes of room and a stride of 300 would give 3, and a stride above
    // the room gives 0.
    bulkmax_ = kBulkBytes / stride;
    // A record too long for one entry in a block: no bulk reads.
    if (bulkmax_ < 1) {
        return false;
    }
    try {
        bulkbuffer_.resize(static_cast<std::size_t>(bulkmax_) * static_cast<std::size_t>(stride));
    } catch (const std::bad_alloc&) {
        return false;
    }
    enablebulk_ = true;
    return true;
}

}  // namespace ks::mf
