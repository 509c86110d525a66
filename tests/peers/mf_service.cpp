// The "MicroFocus" service: the Micro Focus handler's calls on files below
// the server's root, carried out by the test-double handler (mf_double.cpp)
// under one lock, since the double serves every connection of the process.
// Requests: 101 the protocol version (no reply), 1 a handler call, 3 a bulk
// read, 4 whether the server serves Micro Focus files, 5 a record count.
// Every request is also written to the request log (mf_service.h), field
// by field as it arrived.
#include "tests/peers/mf_service.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "lib/mf/fcd.h"
#include "lib/mf/fcdwire.h"
#include "lib/mf/keyblock.h"
#include "tests/peers/mf_double.h"
#include "tests/peers/service.h"

namespace ks::peers {

namespace {

// The service name under which fault plans are looked up and replies are sent, besides being what
// name() returns.
constexpr const char* kName = "MicroFocus";
// Bytes of the file description image in a request; Describe refuses a request that announces
// another length.
constexpr std::size_t kImageSize = 100;
// Both the longest key block a request may carry and the size of the key area lent to the handler,
// which Query reads back after its call.
constexpr std::size_t kKeyBlockMax = 4096;
// What an oversized reply adds to a length.
constexpr std::uint32_t kOversize = 3;
// Larger than kKeyBlockMax, and still small enough for the two-byte length field of the reply.
constexpr std::size_t kOversizedKeyBlock = 5000;
// Highest record count a bulk request may ask for; BulkRead closes the connection on more, and on
// zero.
constexpr std::int32_t kBulkMax = 65000;

enum Code : int {
    kCall = 1,
    kBulk = 3,
    kServes = 4,
    kCount = 5,
    kVersion = 101,
};

using Bytes = std::string;

// The fields that follow the handle, by operation code.
const std::set<std::uint16_t> kOpens = {0xFA00, 0xFA01, 0xFA02, 0xFA03, 0xFA04, 0xFA05, 0xFA08};
// Nothing follows the handle for these codes, so OnFile can answer an unknown handle and still
// find the next request in the stream.
const std::set<std::uint16_t> kHandleOnly = {0xFA0E, 0xFA80, 0xFA81, 0xFA82, 0xFADC, 0xFADD};
// After the handle: one byte, a four-byte relative key and a two-byte key id, but no record.
const std::set<std::uint16_t> kReadsInOrder = {0xFA8C, 0xFA8D, 0xFACA, 0xFACC, 0xFAD8,
                                               0xFAD9, 0xFADE, 0xFADF, 0xFAF5, 0xFAF9};
// As the reads in order, but with a record length before the key id and the record bytes at the
// end, since the key value travels inside the record.
const std::set<std::uint16_t> kReadsByKey = {0xFA8E, 0xFAC9, 0xFADA, 0xFADB, 0xFAF6};
// As the reads by key, with a two-byte key length between key id and record. The reply is the
// status alone.
const std::set<std::uint16_t> kStarts = {0xFAE8, 0xFAE9, 0xFAEA, 0xFAEB, 0xFAFE, 0xFAFF};
// The same fields as a read by key; a successful write adds four zero bytes to its status.
const std::set<std::uint16_t> kWrites = {0xFAF3, 0xFAF4};
// Carries a length and a record but no key id, which is why OnFile tests for it apart.
constexpr std::uint16_t kDeleteRecord = 0xFAF7;
constexpr std::uint16_t kDeleteFile = 0xFAF8;
constexpr std::uint16_t kQuery = 0x0006;
constexpr std::uint16_t kReadNext = 0xFAF5;
constexpr std::uint16_t kClose = 0xFA80;

// Reads high byte first: 01 02 gives 1 << 8 | 2 = 258, and no bytes give 0. The cast to unsigned
// char keeps a byte from 0x80 up from spreading its sign over the higher bits.
std::uint32_t Number(std::string_view bytes) {
    std::uint32_t value = 0;
    for (const char c : bytes) {
        value = value << 8 | static_cast<unsigned char>(c);
    }
    return value;
}

// The reverse of Number, filled from the last byte back: Big(258, 2) is 01 02. High bytes that do
// not fit in `width` are dropped.
Bytes Big(std::uint32_t value, int width) {
    Bytes bytes(static_cast<std::size_t>(width), '\0');
    for (int i = width - 1; i >= 0; --i, value >>= 8) {
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
    }
    return bytes;
}

// Guards request_log, which the services of all connections append to while a test may be taking
// it.
std::mutex log_mutex;
std::vector<MfRequest> request_log;

// The double is one handler for every connection.
std::mutex handler_mutex;

// One file as the handler sees it. `fcd` holds plain pointers into the three strings, so the
// object must stay where it is and the strings must not be reallocated while the handler may still
// use them; files_ therefore keeps it behind a unique_ptr.
struct ServedFile {
    MFFCD3 fcd{};
    std::string name;
    Bytes keys;
    Bytes record;
};

class MicroFocusService : public Service {
  public:
    std::string_view name() const override { return kName; }

    // Reads one code, lets Answer read the fields and build the reply, logs the request, then
    // sends. Logging comes before sending, so a client that has its reply can already find the
    // request in the log. A refused request is logged too, with the fields read so far, but its
    // reply is dropped and the connection closes.
    bool Serve(Session& session) override {
        for (;;) {
            const int code = session.ReceiveCode();
            if (code < 0) {
                return false;
            }
            request_ = {code, {}};
            Reply reply;
            const bool answered = Answer(session, code, reply);
            {
                std::lock_guard lock(log_mutex);
                request_log.push_back(request_);
            }
            if (!answered || !session.ok()) {
                return false;
            }
            if (code != kVersion && !session.Send(reply, kName, code)) {
                return false;
            }
        }
    }

  private:
    // Every field passes through here on its way to the caller, which keeps the log in the order
    // of arrival. A new read that bypasses it would be missing from the log.
    Bytes Field(Bytes bytes) {
        request_.fields.push_back(bytes);
        return bytes;
    }
    Bytes Raw(Session& session, std::size_t count) { return Field(session.ReceiveRaw(count)); }
    Bytes String(Session& session) { return Field(session.ReceiveString()); }
    std::int32_t Long(Session& session) {
        const std::int32_t value = session.ReceiveLong();
        Field(std::to_string(value));
        return value;
    }
    // Session::Send passes this fault's bytes on unchanged, because only the code that builds a
    // reply knows where its lengths are. Query and ReadReply ask here and enlarge them.
    bool Oversized(Session& session) const {
        return session.FaultFor(kName, request_.code) == Fault::kOversizedCount;
    }

    // The path below the root; empty for a name that would leave it.
    static std::string PathOf(Session& session, std::string name) {
        // Quotes come off first, so that a quoted name meets the same tests as a bare one.
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
            name = name.substr(1, name.size() - 2);
        }
        // Joining an absolute path to the root with `/` would discard the root, so such a name has
        // to be refused beforehand.
        const bool absolute = !name.empty() && (name[0] == '/' || name[0] == '\\');
        // The test for two dots is on the text, not on path parts, so a name like a..b is refused
        // as well. The colon rules out drive letters.
        if (name.empty() || absolute || name.find("..") != std::string::npos ||
            name.find(':') != std::string::npos) {
            return {};
        }
        return (session.root() / name).string();
    }

    // The handler takes the code as two bytes, high first: 0xFAF5 becomes FA F5. The lock spans a
    // single call, so calls of other connections may fall between two calls on one file.
    static void Call(std::uint16_t code, MFFCD3* fcd) {
        KSBYTE_T opcode[2] = {static_cast<KSBYTE_T>(code >> 8), static_cast<KSBYTE_T>(code)};
        std::lock_guard lock(handler_mutex);
        MFFH(opcode, fcd);
    }

    // The two status bytes go out as they are. Callers take a first byte of '0' for success and
    // anything else for failure.
    static Bytes Status(const MFFCD3& fcd) {
        return {static_cast<char>(fcd.status[0]), static_cast<char>(fcd.status[1])};
    }

    // A file as the request's image, name and key block describe it.
    std::unique_ptr<ServedFile> Describe(Session& session, bool with_keys) {
        auto file = std::make_unique<ServedFile>();
        // Null here means the request cannot be followed any further, and callers close the
        // connection. A refused name is different: the file comes back with an empty name, all its
        // fields having been read.
        if (Long(session) != static_cast<std::int32_t>(kImageSize)) {
            return nullptr;
        }
        const Bytes image = Raw(session, kImageSize);
        file->name = PathOf(session, String(session));
        mf::WireFcd wire{};
        std::copy(image.begin(), image.end(), wire.begin());
        mf::FromWireFcd(wire, file->fcd);
        // The image has to be decoded before this point, because its organization decides whether
        // a key block follows in the stream.
        if (with_keys && file->fcd.organization == mf::kOrganizationIndexed) {
            const Bytes length = Raw(session, 2);
            if (Number(length) > kKeyBlockMax) {
                return nullptr;
            }
            file->keys = Raw(session, Number(length));
        }
        mf::Fcd view(&file->fcd);
        view.set_header();
        // Whatever the client's image said, the handler must work with addresses of this process.
        // The handle is cleared and the name, key and record areas are set to the strings of this
        // ServedFile.
        view.set_handle(nullptr);
        MFPtrToMfDataPtr(file->name.data(), &file->fcd.filenameaddress);
        view.set_namelength(static_cast<std::uint16_t>(file->name.size()));
        // Resized before its address is taken, since growing may move the bytes. A received key
        // block stays at the front with zeros behind it.
        file->keys.resize(kKeyBlockMax);
        view.set_keydefaddress(file->keys.data());
        // The record area is as long as the largest record the image declares; ReceiveRecord later
        // holds incoming records to this size.
        file->record.assign(view.maxreclength(), '\0');
        view.set_recordaddress(file->record.data());
        return file;
    }

    // Returns false when the connection is to close and true when `reply` is complete. Each branch
    // must read exactly the fields of its request, or the next code byte would be taken from the
    // middle of this one.
    bool Answer(Session& session, int code, Reply& reply) {
        switch (code) {
            case kVersion:
                // Protocol version 2 is the one accepted; another number closes the connection.
                return Long(session) == 2;
            case kServes:
                reply.Long(1);
                return true;
            case kCount:
                return CountRecords(session, reply);
            case kBulk:
                return BulkRead(session, reply);
            case kCall:
                break;
            default:
                return false;
        }
        const std::uint16_t opcode = static_cast<std::uint16_t>(Number(Raw(session, 2)));
        if (kOpens.count(opcode) != 0 || opcode == kDeleteFile) {
            return OpenOrDelete(session, opcode, reply);
        }
        if (opcode == kQuery) {
            return Query(session, reply);
        }
        return OnFile(session, opcode, reply);
    }

    bool OpenOrDelete(Session& session, std::uint16_t opcode, Reply& reply) {
        std::unique_ptr<ServedFile> file = Describe(session, opcode != kDeleteFile);
        if (!file) {
            return false;
        }
        // The fields have all been read by now, so the refusal can be answered and the connection
        // goes on.
        if (file->name.empty()) {
            reply.Raw("37");
            return true;
        }
        Call(opcode, &file->fcd);
        reply.Raw(Status(file->fcd));
        // A deletion and a failed open answer with the status alone, and the ServedFile is dropped
        // on return.
        if (opcode == kDeleteFile || file->fcd.status[0] != '0') {
            return true;
        }
        // The client gets a number, starting at 1, and never the handler's own handle, which stays
        // in the fcd. Numbers of closed files are not used again while the counter lasts.
        const std::uint32_t handle = ++last_handle_;
        reply.Raw(Bytes(1, static_cast<char>(file->fcd.openmode))).Raw(Big(handle, 4));
        files_[handle] = std::move(file);
        return true;
    }

    // Describes a file without opening it for the client: the ServedFile is local and no handle is
    // given out. The first byte of the request is logged but not used.
    bool Query(Session& session, Reply& reply) {
        ServedFile file;
        Raw(session, 1);
        file.fcd.organization = static_cast<KSBYTE_T>(Raw(session, 1)[0]);
        file.name = PathOf(session, String(session));
        if (file.name.empty()) {
            reply.Raw("37");
            return true;
        }
        mf::Fcd view(&file.fcd);
        MFPtrToMfDataPtr(file.name.data(), &file.fcd.filenameaddress);
        view.set_namelength(static_cast<std::uint16_t>(file.name.size()));
        file.keys.assign(kKeyBlockMax, '\0');
        view.set_keydefaddress(file.keys.data());
        Call(kQuery, &file.fcd);
        reply.Raw(Status(file.fcd));
        if (file.fcd.status[0] != '0') {
            return true;
        }
        reply.Raw(Bytes(1, static_cast<char>(view.organization())))
            .Raw(Bytes(1, static_cast<char>(view.fileformat())))
            .Raw(Big(view.maxreclength(), 2))
            .Raw(Bytes(1, static_cast<char>(view.recordingmode())))
            .Raw(Big(view.minreclength(), 2))
            .Raw(Big(0, 4))
            .Raw(Bytes(1, static_cast<char>(view.datacompress())));
        if (view.organization() == mf::kOrganizationIndexed) {
            // The key block the handler left begins with its own length in two bytes, high first,
            // and that many bytes are sent.
            std::size_t length = Number(file.keys.substr(0, 2));
            if (Oversized(session)) {
                // The length and the bytes sent still agree under this fault; the block is padded
                // with zeros to a size above kKeyBlockMax.
                length = kOversizedKeyBlock;
                file.keys.resize(length, '\0');
            }
            reply.Raw(Big(static_cast<std::uint32_t>(length), 2)).Raw(file.keys.substr(0, length));
        }
        return true;
    }

    // Counts by opening the file, reading on until a status does not begin with '0', and closing
    // it. With three records, three reads succeed and the fourth ends the loop, giving 3. The file
    // never enters files_.
    bool CountRecords(Session& session, Reply& reply) {
        std::unique_ptr<ServedFile> file = Describe(session, true);
        if (!file) {
            return false;
        }
        if (file->name.empty()) {
            reply.Raw("37");
            return true;
        }
        Call(0xFA00, &file->fcd);
        // A failed open leaves nothing to close, so its status is the whole answer.
        if (file->fcd.status[0] != '0') {
            reply.Raw(Status(file->fcd));
            return true;
        }
        std::int64_t count = 0;
        for (Call(kReadNext, &file->fcd); file->fcd.status[0] == '0'; Call(kReadNext, &file->fcd)) {
            ++count;
        }
        Call(kClose, &file->fcd);
        reply.Raw("00").Long(count);
        return true;
    }

    ServedFile* Find(const Bytes& handle) {
        const auto found = files_.find(Number(handle));
        return found == files_.end() ? nullptr : found->second.get();
    }

    // The record of the request into the file's area; false when longer.
    bool ReceiveRecord(Session& session, ServedFile& file, std::uint32_t length) {
        // The length comes from the client and is checked before any byte is copied. The record
        // then stays unread in the stream, so the caller has to close the connection.
        if (length > file.record.size()) {
            return false;
        }
        const Bytes record = Raw(session, length);
        // Bytes of the area beyond this record keep what an earlier call left there.
        std::copy(record.begin(), record.end(), file.record.begin());
        return true;
    }

    // Appends one read result: the status and, on success only, a two-byte length, four zero bytes
    // and the record. BulkRead calls it repeatedly on the same reply.
    void ReadReply(Session& session, const ServedFile& file, Reply& reply) {
        reply.Raw(Status(file.fcd));
        if (file.fcd.status[0] != '0') {
            return;
        }
        // The view takes a non-const pointer, but is only read from here.
        mf::Fcd view(const_cast<MFFCD3*>(&file.fcd));
        std::uint32_t length = view.currentreclen();
        Bytes record = file.record.substr(0, length);
        if (Oversized(session)) {
            // A record of 80 bytes goes out as 83, the last three being '!'.
            length += kOversize;
            record.resize(length, '!');
        }
        reply.Raw(Big(length, 2)).Raw(Big(0, 4)).Raw(record);
    }

    bool OnFile(Session& session, std::uint16_t opcode, Reply& reply) {
        const Bytes handle = Raw(session, 4);
        ServedFile* file = Find(handle);
        if (file == nullptr) {
            // Nothing more can be read safely: the fields depend on the file.
            reply.Raw("42");
            // A request with only a handle is complete, so its 42 is sent. For other codes false
            // closes the connection and Serve drops the reply.
            return kHandleOnly.count(opcode) != 0;
        }
        mf::Fcd view(&file->fcd);
        const bool by_key = kReadsByKey.count(opcode) != 0;
        const bool start = kStarts.count(opcode) != 0;
        const bool write = kWrites.count(opcode) != 0;
        if (kReadsInOrder.count(opcode) != 0) {
            Raw(session, 1);
            view.set_relativekey(Number(Raw(session, 4)));
            view.set_keyid(static_cast<std::uint16_t>(Number(Raw(session, 2))));
        } else if (by_key || start || write || opcode == kDeleteRecord) {
            // The order of these reads is the layout of the request: one byte, relative key,
            // length, key id except for a delete, key length only for a start, then the record.
            Raw(session, 1);
            view.set_relativekey(Number(Raw(session, 4)));
            const std::uint32_t length = Number(Raw(session, 2));
            view.set_currentreclen(length);
            if (opcode != kDeleteRecord) {
                view.set_keyid(static_cast<std::uint16_t>(Number(Raw(session, 2))));
            }
            if (start) {
                view.set_keylength(static_cast<std::uint16_t>(Number(Raw(session, 2))));
            }
            if (!ReceiveRecord(session, *file, length)) {
                return false;
            }
        } else if (kHandleOnly.count(opcode) == 0) {
            // The fields of an unknown code cannot be told, so the connection ends before the
            // handler is called.
            return false;
        }
        Call(opcode, &file->fcd);
        if (kReadsInOrder.count(opcode) != 0 || by_key) {
            ReadReply(session, *file, reply);
            return true;
        }
        reply.Raw(Status(file->fcd));
        if (write && file->fcd.status[0] == '0') {
            reply.Raw(Big(0, 4));
        }
        // These three codes give up the handle whatever the status was; a later request with it is
        // answered as unknown. The other handle-only codes keep the file.
        if (opcode >= 0xFA80 && opcode <= 0xFA82) {
            files_.erase(Number(handle));
        }
        return true;
    }

    // Records read on until `bulkmax` are there or a status fails, which
    // ends the block.
    bool BulkRead(Session& session, Reply& reply) {
        ServedFile* file = Find(Raw(session, 4));
        Raw(session, 1);
        // The leading 0 lets an empty field parse as 0 instead of throwing, and the next test
        // refuses it. "50" becomes "050", still 50 in decimal.
        const std::int32_t bulkmax = std::stoi("0" + String(session));
        if (file == nullptr || bulkmax <= 0 || bulkmax > kBulkMax) {
            return false;
        }
        for (std::int32_t i = 0; i < bulkmax; ++i) {
            Call(kReadNext, &file->fcd);
            // The failing read is appended too: with three records left and a count of 10, the
            // reply holds three records and then a bare status.
            ReadReply(session, *file, reply);
            if (file->fcd.status[0] != '0') {
                break;
            }
        }
        return true;
    }

    // The request being read; Serve starts it afresh for each code and copies it to the log.
    MfRequest request_;
    // The connection's open files by the number given to the client; they are freed with the
    // service at the latest.
    std::map<std::uint32_t, std::unique_ptr<ServedFile>> files_;
    std::uint32_t last_handle_ = 0;
};

}  // namespace

std::vector<MfRequest> TakeMfRequests() {
    std::lock_guard lock(log_mutex);
    // Taking and emptying happen under one lock, so no request is lost or returned twice.
    return std::exchange(request_log, {});
}

std::unique_ptr<Service> MakeMicroFocusService() {
    return std::make_unique<MicroFocusService>();
}

}  // namespace ks::peers
