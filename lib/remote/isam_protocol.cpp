// The remote ISAM protocol, client side: wire forms, a remote file's requests and their replies.
#include "lib/remote/isam_protocol.h"

#include <charconv>
#include <utility>
#include <vector>

namespace ks::remote {

namespace {

constexpr int kWireParts = 8;           // parts a KEYDESC carries
constexpr std::size_t kMaxHandle = 31;  // characters of a server handle kept

// The decimal value of a handle text; text without leading digits reads 0.
long HandleValue(const std::string& text) {
    long value = 0;
    // from_chars leaves the value untouched on failure, so a number too large for long also reads
    // 0. "12ab" reads 12 and "-3" reads -3, which ReceiveHandle refuses.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The answer to an open or build: the status block, then the handle text. The status is stored
// even if the handle is refused, so the caller finds the server's iserrno beside the empty string.
std::string ReceiveHandle(IsamWire& wire, IsamStatusRefs& status) {
    InformixIsamReceiveStatusCodes(wire, status);
    std::string handle;
    wire.ReceiveString(handle, kMaxHandle);
    if (!wire.ok() || HandleValue(handle) < 0) {
        return std::string();
    }
    return handle;
}

}  // namespace

// All eight part slots are sent whatever k_nparts says, so a key of two parts still takes 3 + 8 *
// 3 + 1 = 28 numbers. Parts must therefore be at least 8.
template <int Parts>
void InformixIsamSendKeyDesc(IsamWire& wire, const cisam::basic_keydesc<Parts>& key) {
    wire.SendLong(key.k_flags);
    wire.SendLong(key.k_nparts);
    wire.SendLong(kWireParts);
    for (int i = 0; i < kWireParts; ++i) {
        wire.SendLong(key.k_part[i].kp_start);
        wire.SendLong(key.k_part[i].kp_leng);
        wire.SendLong(key.k_part[i].kp_type);
    }
    wire.SendLong(key.k_len);
}

template <int Parts>
void InformixIsamReceiveKeyDesc(IsamWire& wire, cisam::basic_keydesc<Parts>& key) {
    key.k_flags = static_cast<std::int16_t>(wire.ReceiveLong());
    key.k_nparts = static_cast<std::int16_t>(wire.ReceiveLong());
    std::int32_t count = wire.ReceiveLong();
    // The count is the server's. Parts past the eighth are read and dropped so that k_len is read
    // from its right place: with a count of 10, parts 0 to 7 are stored and two are skipped.
    // Testing the wire in each round ends the loop early when a large count outruns the reply.
    for (std::int32_t i = 0; i < count && wire.ok(); ++i) {
        std::int16_t values[3];
        for (std::int16_t& value : values) {
            value = static_cast<std::int16_t>(wire.ReceiveLong());
        }
        // A part the reply breaks off in is not stored.
        if (i < kWireParts && wire.ok()) {
            key.k_part[i] = {values[0], values[1], values[2]};
        }
    }
    const auto length = static_cast<std::int16_t>(wire.ReceiveLong());
    // k_len keeps its old value when the reply breaks off before it; flags and part count above
    // are stored without this test.
    if (wire.ok()) {
        key.k_len = length;
    }
}

// The template bodies are in this source file, so each key type used elsewhere needs its
// instantiation here.
template void InformixIsamSendKeyDesc(IsamWire&, const cisam::keydesc&);
template void InformixIsamSendKeyDesc(IsamWire&, const cisam::disam_keydesc&);
template void InformixIsamReceiveKeyDesc(IsamWire&, cisam::keydesc&);
template void InformixIsamReceiveKeyDesc(IsamWire&, cisam::disam_keydesc&);

void InformixIsamSendDictInfo(IsamWire& wire, const cisam::dictinfo& info) {
    wire.SendLong(info.di_nkeys);
    wire.SendLong(info.di_recsize);
    wire.SendLong(info.di_idxsize);
    wire.SendLong(info.di_nrecords);
}

// Reads in the order InformixIsamSendDictInfo writes; the two must change together. The first
// three fields are narrowed to 16 bits, the record count keeps 32.
void InformixIsamReceiveDictInfo(IsamWire& wire, cisam::dictinfo& info) {
    info.di_nkeys = static_cast<std::int16_t>(wire.ReceiveLong());
    info.di_recsize = static_cast<std::int16_t>(wire.ReceiveLong());
    info.di_idxsize = static_cast<std::int16_t>(wire.ReceiveLong());
    info.di_nrecords = wire.ReceiveLong();
}

// The length must not be negative, as the cast to size_t would turn it into a huge one.
void InformixIsamSendRecord(IsamWire& wire, const char* record, int length) {
    wire.SendLong(length);
    wire.SendRaw(record, static_cast<std::size_t>(length));
}

bool InformixIsamReceiveRecord(IsamWire& wire, char* record, int capacity) {
    std::int32_t length = wire.ReceiveLong();
    // Tested before the length is judged, so that a lost connection is not reported as an overlong
    // record.
    if (!wire.ok()) {
        return false;
    }
    if (length < 0 || length > capacity) {
        // The refused record's bytes are still unread, and a later reply would begin in the middle
        // of them; breaking the wire prevents that.
        wire.Break("a record longer than the file's");
        return false;
    }
    wire.ReceiveRaw(record, static_cast<std::size_t>(length));
    return wire.ok();
}

// Reads iserrno, iserrio and the four stat characters, in that order. isrecnum and isreclen are
// not in the block; requests whose replies carry them read them after the result. A stat arrives
// as a number and keeps its low byte, so 0x130 is stored as 0x30.
void InformixIsamReceiveStatusCodes(IsamWire& wire, IsamStatusRefs& status) {
    status.iserrno = wire.ReceiveLong();
    status.iserrio = wire.ReceiveLong();
    char* stats[4] = {&status.isstat1, &status.isstat2, &status.isstat3, &status.isstat4};
    for (char* stat : stats) {
        *stat = static_cast<char>(wire.ReceiveLong() & 0xff);
    }
}

// The wire is held by reference and must outlive this object.
IsamRemoteFile::IsamRemoteFile(IsamWire& wire, IsamStatusRefs status, std::string handle,
                               int maxreclen, bool variable)
    : wire_(wire),
      status_(status),
      handle_(std::move(handle)),
      maxreclen_(maxreclen),
      variable_(variable) {}

// Static, because the handle that other requests start with exists only after this reply. The
// sends are tested once, after the flush, and no reply is awaited if one of them failed.
std::string IsamRemoteFile::Open(IsamWire& wire, IsamStatusRefs status, const std::string& path,
                                 int mode) {
    wire.SendCode(kIsamOpen);
    wire.SendString(path);
    wire.SendLong(mode);
    wire.Flush();
    return wire.ok() ? ReceiveHandle(wire, status) : std::string();
}

int IsamRemoteFile::Erase(IsamWire& wire, IsamStatusRefs status, const std::string& path) {
    wire.SendCode(kIsamErase);
    wire.SendString(path);
    wire.Flush();
    // Nothing was received, so the status variables keep their values.
    if (!wire.ok()) {
        return -1;
    }
    InformixIsamReceiveStatusCodes(wire, status);
    return wire.ReceiveLong();
}

template <int Parts>
std::string IsamRemoteFile::Build(IsamWire& wire, IsamStatusRefs status, const std::string& path,
                                  int reclen, const cisam::basic_keydesc<Parts>& key, int mode) {
    wire.SendCode(kIsamBuild);
    wire.SendString(path);
    wire.SendLong(reclen);
    InformixIsamSendKeyDesc(wire, key);
    wire.SendLong(mode);
    // isreclen is an input of a build as well as a status variable, so its present value travels
    // with the request.
    wire.SendLong(status.isreclen);
    wire.Flush();
    return wire.ok() ? ReceiveHandle(wire, status) : std::string();
}

template std::string IsamRemoteFile::Build(IsamWire&, IsamStatusRefs, const std::string&, int,
                                           const cisam::keydesc&, int);
template std::string IsamRemoteFile::Build(IsamWire&, IsamStatusRefs, const std::string&, int,
                                           const cisam::disam_keydesc&, int);

// Clearing failed_ here makes failed() speak of the latest request alone.
void IsamRemoteFile::Begin(IsamRequest request) {
    failed_ = false;
    wire_.SendCode(request);
    wire_.SendString(handle_);
}

// When the wire is already broken after the flush, `result` is left as it was; callers therefore
// start it at -1. Fields that follow the result are read by the callers, and only after a result
// of 0.
bool IsamRemoteFile::Reply(std::int32_t& result) {
    wire_.Flush();
    if (!wire_.ok()) {
        return false;
    }
    InformixIsamReceiveStatusCodes(wire_, status_);
    result = wire_.ReceiveLong();
    return wire_.ok();
}

// Must come after the last field of the reply is read: a wire that broke anywhere on the way turns
// even a server result of 0 into -1 with kNotOpen.
int IsamRemoteFile::Finish(std::int32_t result) {
    if (!wire_.ok()) {
        failed_ = true;
        status_.iserrno = cisam::kNotOpen;
        return -1;
    }
    return result;
}

int IsamRemoteFile::Simple(IsamRequest request) {
    Begin(request);
    std::int32_t result = -1;
    // Of the requests sent this way, only a successful kIsamDelCurr has a record number read after
    // its result.
    if (Reply(result) && result == 0 && request == kIsamDelCurr) {
        status_.isrecnum = wire_.ReceiveLong();
    }
    return Finish(result);
}

// Nothing has been sent, so failed() stays false and the connection can go on being used; the
// caller sees a bad key as from the library.
int IsamRemoteFile::RefuseKey() {
    failed_ = false;
    status_.iserrno = cisam::kBadKey;
    status_.iserrio = 0;
    return -1;
}

template <int Parts>
int IsamRemoteFile::AddIndex(const cisam::basic_keydesc<Parts>& key) {
    // Checked before Begin, so that a refused key leaves no half-written request on the wire.
    if (!KeyTravels(key)) {
        return RefuseKey();
    }
    Begin(kIsamAddIndex);
    InformixIsamSendKeyDesc(wire_, key);
    std::int32_t result = -1;
    // The return value is not needed, since no field follows the result and Finish tests the wire
    // itself.
    Reply(result);
    return Finish(result);
}

template int IsamRemoteFile::AddIndex(const cisam::keydesc&);
template int IsamRemoteFile::AddIndex(const cisam::disam_keydesc&);

// The record always goes at its full maximum length, so the buffer must hold maxreclen_ bytes even
// for a variable-length file.
int IsamRemoteFile::Delete(const char* record) {
    Begin(kIsamDelete);
    InformixIsamSendRecord(wire_, record, maxreclen_);
    std::int32_t result = -1;
    if (Reply(result) && result == 0) {
        status_.isrecnum = wire_.ReceiveLong();
    }
    return Finish(result);
}

int IsamRemoteFile::DelRec(std::int32_t recnum) {
    Begin(kIsamDelRec);
    wire_.SendLong(recnum);
    std::int32_t result = -1;
    if (Reply(result) && result == 0) {
        status_.isrecnum = wire_.ReceiveLong();
    }
    return Finish(result);
}

// Number 0 asks for the dictionary information, followed by isreclen; another number asks for a
// key description. The buffer is untyped, so `parts` must tell truly which description structure
// it is, or the parts are stored in the wrong layout.
int IsamRemoteFile::IndexInfo(void* buffer, int number, int parts) {
    Begin(kIsamIndexInfo);
    wire_.SendLong(number);
    std::int32_t result = -1;
    if (Reply(result) && result == 0) {
        if (number == 0) {
            InformixIsamReceiveDictInfo(wire_, *static_cast<cisam::dictinfo*>(buffer));
            status_.isreclen = wire_.ReceiveLong();
        } else if (parts == cisam::disam_keydesc::kParts) {
            InformixIsamReceiveKeyDesc(wire_, *static_cast<cisam::disam_keydesc*>(buffer));
        } else {
            InformixIsamReceiveKeyDesc(wire_, *static_cast<cisam::keydesc*>(buffer));
        }
    }
    return Finish(result);
}

int IsamRemoteFile::Read(char* record, int mode) {
    Begin(kIsamRead);
    wire_.SendLong(mode);
    // Only the masked bits decide whether a record is sent; the server has been given the whole
    // mode.
    int how = mode & cisam::kReadModeMask;
    // These modes search by the key values in the caller's record, so the server needs its
    // contents.
    if (how == cisam::kEqual || how == cisam::kGreater || how == cisam::kGreaterOrEqual) {
        InformixIsamSendRecord(wire_, record, maxreclen_);
    }
    std::int32_t result = -1;
    if (Reply(result) && result == 0) {
        // A record longer than the file's (the caller's buffer) is refused.
        std::vector<char> received(static_cast<std::size_t>(maxreclen_));
        if (!InformixIsamReceiveRecord(wire_, received.data(), maxreclen_)) {
            failed_ = true;
            status_.iserrno = cisam::kNotOpen;
            return -1;
        }
        std::int32_t reclen = wire_.ReceiveLong();
        std::int32_t recnum = wire_.ReceiveLong();
        if (wire_.ok()) {
            // Copied only once the whole reply has arrived, so a broken one leaves the caller's
            // record alone. All maxreclen_ bytes are written: a record of 40 in a file of 100 is
            // followed by 60 zeros from the fresh vector.
            std::copy(received.begin(), received.end(), record);
            status_.isreclen = reclen;
            status_.isrecnum = recnum;
        }
    }
    return Finish(result);
}

// The record is cut to isreclen only in a variable-length file and only if that length fits. With
// a maximum of 100, an isreclen of 40 sends 40 bytes and one of 120 sends 100, though the number
// 120 itself is still sent.
int IsamRemoteFile::WriteLike(IsamRequest request, char* record, std::int32_t recnum) {
    Begin(request);
    if (request == kIsamRewRec) {
        wire_.SendLong(recnum);
    }
    wire_.SendLong(status_.isreclen);
    bool variable_length = variable_ && status_.isreclen >= 0 && status_.isreclen <= maxreclen_;
    InformixIsamSendRecord(wire_, record, variable_length ? status_.isreclen : maxreclen_);
    std::int32_t result = -1;
    if (Reply(result) && result == 0) {
        status_.isrecnum = wire_.ReceiveLong();
    }
    return Finish(result);
}

// The key is sent as a description and its values are taken from the record, which goes at full
// length whatever keylen says.
template <int Parts>
int IsamRemoteFile::Start(const cisam::basic_keydesc<Parts>& key, int keylen, const char* record,
                          int mode) {
    if (!KeyTravels(key)) {
        return RefuseKey();
    }
    Begin(kIsamStart);
    InformixIsamSendKeyDesc(wire_, key);
    wire_.SendLong(keylen);
    InformixIsamSendRecord(wire_, record, maxreclen_);
    wire_.SendLong(mode);
    std::int32_t result = -1;
    if (Reply(result) && result == 0) {
        status_.isrecnum = wire_.ReceiveLong();
    }
    return Finish(result);
}

template int IsamRemoteFile::Start(const cisam::keydesc&, int, const char*, int);
template int IsamRemoteFile::Start(const cisam::disam_keydesc&, int, const char*, int);

}  // namespace ks::remote
