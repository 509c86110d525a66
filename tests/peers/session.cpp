/*
 * Carries the server's side of one connection: Session reads request fields, and Reply gathers an
 * answer that Session::Send puts on the wire. Receive errors are kept in the session's own queue
 * rather than returned, so services read a run of fields and ask ok() afterwards. Replies are
 * encoded completely in memory first, which lets Send cut, spoil, delay or withhold them as the
 * fault plan asks.
 */
#include "tests/peers/session.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "lib/comm/comm.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/wire/dbccomm.h"

namespace ks::peers {

namespace {

// Longest string field the server accepts.
constexpr DBCLEN kFieldMax = 65536;

}  // namespace

// An unknown name, a misspelt one included, gives no fault rather than an error.
Fault FaultFromName(std::string_view name) {
    if (name == "close")
        return Fault::kCloseMidReply;
    if (name == "oversized")
        return Fault::kOversizedCount;
    if (name == "slow")
        return Fault::kSlowReply;
    if (name == "garbage")
        return Fault::kGarbage;
    if (name == "silent")
        return Fault::kSilent;
    if (name == "trickle")
        return Fault::kTrickle;
    return Fault::kNone;
}

// Strings carry no length; the 0 byte ends them, so a 0 inside `text` would split the field for
// the reader.
Reply& Reply::String(std::string_view text) {
    bytes_ += text;
    bytes_ += '\0';
    return *this;
}

// Numbers travel as decimal text: 100 is the three digits and a 0 byte.
Reply& Reply::Long(std::int64_t number) {
    return String(std::to_string(number));
}

// Overall code 0, then at once the 100 that ends the record list.
Reply& Reply::NoMessages() {
    return Long(0).Long(100);
}

Reply& Reply::Message(std::int32_t code, std::string_view state, std::int32_t native,
                      std::string_view text) {
    // The first `code` is the overall one. The 0 after it announces a record, which repeats the
    // code, and 100 ends the list.
    return Long(code).Long(0).Long(code).String(state).Long(native).String(text).Long(100);
}

// The overall code is written before any record is fetched. The loop passes no index and relies on
// each query giving the next record, until one fails; the queue is then emptied.
Reply& Reply::Messages(DBCHANDLE queue) {
    Long(DBCGetMsgCodeS(queue));
    for (;;) {
        DBCRETURN code = 0;
        KSTCHAR_T state[6] = {};
        std::int32_t native = 0;
        std::vector<KSTCHAR_T> text(DBC_MAX_MESSAGE_LENGTH + 1);
        if (DBCQueryMsgS(queue, &code, state, &native, text.data(),
                         static_cast<DBCLEN>(text.size()), nullptr) != DBC_SUCCESS) {
            break;
        }
        Long(0).Long(code).String(state).Long(native).String(text.data());
    }
    DBCFreeMsgsS(queue);
    return Long(100);
}

Reply& Reply::Raw(std::string_view bytes) {
    bytes_ += bytes;
    return *this;
}

namespace {

// A 32-bit number of the value image: the count of its significant bytes,
// then those bytes, high first.
void Number(std::string& out, std::int64_t number) {
    // Only the low 32 bits are kept, so a negative number takes four bytes: -1 is 4 FF FF FF FF.
    // 300 is 2 01 2C, and 0 is a count of 0 with nothing after it.
    const auto bits = static_cast<std::uint32_t>(number);
    std::string digits;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<char>((bits >> shift) & 0xFF);
        // Zero bytes are skipped only before the first significant one: 65536 stays 3 01 00 00.
        if (!digits.empty() || byte != 0) {
            digits += byte;
        }
    }
    out += static_cast<char>(digits.size());
    out += digits;
}

}  // namespace

// Writes a presence byte, the type, then the data in the form of that type. A null pointer gives
// the single byte 0, and a type without a case ends after its type byte.
Reply& Reply::Value(const DBCVALUE* value) {
    if (value == nullptr) {
        bytes_ += '\0';
        return *this;
    }
    bytes_ += '\1';
    bytes_ += static_cast<char>(value->type);
    const auto& data = value->data;
    switch (value->type) {
        case DBC_VALUE_INTEGER:
            Number(bytes_, data.i);
            break;
        case DBC_VALUE_DOUBLE: {
            // The bits are shifted out low byte first, so the result does not depend on the host's
            // byte order: 1.0 gives six zero bytes, then F0 3F.
            std::uint64_t bits = 0;
            std::memcpy(&bits, &data.f, sizeof bits);
            for (int i = 0; i < 8; ++i) {
                bytes_ += static_cast<char>((bits >> (8 * i)) & 0xFF);
            }
            break;
        }
        case DBC_VALUE_CHAR: {
            const std::string_view text(
                data.string.data != nullptr ? data.string.data : "",
                data.string.data != nullptr ? static_cast<std::size_t>(data.string.length) : 0);
            // Text is cut at its first 0 byte, because a 0 also ends it on the wire. The count
            // leaves that end byte out: "ab" is 1 2, the two letters and 0, while empty text is
            // just the count 0 with no end byte.
            const std::string_view kept = text.substr(0, text.find('\0'));
            Number(bytes_, static_cast<std::int64_t>(kept.size()));
            if (!kept.empty()) {
                bytes_ += kept;
                bytes_ += '\0';
            }
            break;
        }
        case DBC_VALUE_BINARY: {
            const auto length = data.binary.data != nullptr ? data.binary.length : 0;
            Number(bytes_, length);
            bytes_.append(reinterpret_cast<const char*>(data.binary.data),
                          static_cast<std::size_t>(std::max<DBCLEN>(length, 0)));
            break;
        }
        case DBC_VALUE_DATE:
            for (std::int64_t n : {std::int64_t{data.d.year}, std::int64_t{data.d.month},
                                   std::int64_t{data.d.day}}) {
                Number(bytes_, n);
            }
            break;
        case DBC_VALUE_TIME:
            for (std::int64_t n : {std::int64_t{data.t.hour}, std::int64_t{data.t.minute},
                                   std::int64_t{data.t.second}}) {
                Number(bytes_, n);
            }
            break;
        case DBC_VALUE_TIMESTAMP:
            for (std::int64_t n : {std::int64_t{data.ts.year}, std::int64_t{data.ts.month},
                                   std::int64_t{data.ts.day}, std::int64_t{data.ts.hour},
                                   std::int64_t{data.ts.minute}, std::int64_t{data.ts.second},
                                   static_cast<std::int64_t>(data.ts.fraction)}) {
                Number(bytes_, n);
            }
            break;
        case DBC_VALUE_DECIMAL: {
            // Number holds 32 bits, so the unscaled value goes out as two numbers, high half
            // first, then the scale. 5 with scale 2 is 0, then 1 5, then 1 2.
            const auto bits = static_cast<std::uint64_t>(data.decimal.unscaled);
            Number(bytes_, static_cast<std::int64_t>(bits >> 32));
            Number(bytes_, static_cast<std::int64_t>(bits & 0xFFFFFFFFu));
            Number(bytes_, data.decimal.scale);
            break;
        }
        case DBC_VALUE_INTERVAL: {
            const DBCINTERVAL& v = data.interval;
            for (std::int64_t n :
                 {std::int64_t{v.start}, std::int64_t{v.end}, std::int64_t{v.year},
                  std::int64_t{v.month}, std::int64_t{v.day}, std::int64_t{v.hour},
                  std::int64_t{v.minute}, std::int64_t{v.second}, std::int64_t{v.fraction}}) {
                Number(bytes_, n);
            }
            break;
        }
        default:
            break;
    }
    return *this;
}

// The session owns its message queue but not the connection, which it never closes. The fault plan
// is held by reference and must outlive the session.
Session::Session(DBCHANDLE connection, const std::filesystem::path& root, const FaultPlan& faults)
    : queue_(DBCCreateMsgQueueS(nullptr)), connection_(connection), root_(root), faults_(faults) {}

Session::~Session() {
    DBCDestroyMsgQueueS(queue_);
}

// No method of Session clears the queue, so one failed receive or send keeps this false for the
// rest of the connection.
bool Session::ok() const {
    return DBCGetMsgCodeS(queue_) == DBC_SUCCESS;
}

// Widening to int leaves -1 free for a failure, as a code byte is 0 to 255.
int Session::ReceiveCode() {
    unsigned char code = 0;
    return COMMReceiveS(queue_, connection_, &code, 1) == DBC_SUCCESS ? code : -1;
}

std::string Session::ReceiveString() {
    // The buffer starts as zeros, so a receive that fails before writing anything yields an empty
    // string.
    std::vector<char> text(kFieldMax);
    DBCReceiveStringS(queue_, connection_, nullptr, text.data(), kFieldMax);
    return text.data();
}

std::int32_t Session::ReceiveLong() {
    return DBCReceiveLongS(queue_, connection_, nullptr);
}

// The result has `count` bytes even when the receive fails, with zeros where nothing arrived.
// Callers may index it, but must look at ok() to tell such zeros from data.
std::string Session::ReceiveRaw(std::size_t count) {
    std::string bytes(count, '\0');
    COMMReceiveS(queue_, connection_, bytes.data(), static_cast<DBCLEN>(count));
    return bytes;
}

Fault Session::FaultFor(std::string_view service, int code) const {
    return faults_.For(service, code);
}

// Sends the reply, changed by the planned fault. The result tells the service whether to go on:
// false after a broken stream or a reply cut on purpose. An oversized fault is not handled here,
// as the service has already built it into the bytes.
bool Session::Send(const Reply& reply, std::string_view service, int code) {
    std::string bytes = reply.bytes();
    const Fault fault = FaultFor(service, code);
    if (fault == Fault::kSilent) {
        return ok();  // the next request, or the client's close, is waited for
    }
    if (fault == Fault::kTrickle) {
        return Trickle(bytes);
    }
    if (fault == Fault::kSlowReply) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kSlowReplyMs));
    } else if (fault == Fault::kCloseMidReply) {
        // Half the bytes are sent, rounded down: 4 of 9. The return value below then makes the
        // service give up the connection.
        bytes.resize(bytes.size() / 2);
    } else if (fault == Fault::kGarbage) {
        for (char& c : bytes) {
            // The 0 bytes stay, so strings still end where they did and only their contents are
            // wrong.
            c = c == '\0' ? c : '#';
        }
    }
    COMMSendS(queue_, connection_, bytes.data(), static_cast<DBCLEN>(bytes.size()));
    COMMSendS(queue_, connection_, nullptr, 0);
    return fault != Fault::kCloseMidReply && ok();
}

// Sends the first kTrickleBytes one at a time with a pause before each, then the remainder in one
// piece. A reply no longer than that goes out in single bytes only.
bool Session::Trickle(std::string_view bytes) {
    std::size_t sent = 0;
    for (; sent < bytes.size() && sent < kTrickleBytes && ok(); ++sent) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kTrickleGapMs));
        COMMSendS(queue_, connection_, bytes.data() + sent, 1);
        COMMSendS(queue_, connection_, nullptr, 0);
    }
    // `sent` cannot pass the end, so this is the unsent tail, possibly empty; a stream that broke
    // in the loop sends none of it.
    const std::string_view rest = bytes.substr(sent);
    if (!rest.empty() && ok()) {
        COMMSendS(queue_, connection_, rest.data(), static_cast<DBCLEN>(rest.size()));
        COMMSendS(queue_, connection_, nullptr, 0);
    }
    return ok();
}

}  // namespace ks::peers
