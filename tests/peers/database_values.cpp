/*
 * Turns a client's binding arrays and values into memory that the database client layer can work
 * on, and turns that memory back into reply fields. Receive builds the array and the name and data
 * buffers its entries point to; ReceiveValues later fills the same data buffers in place, while
 * SendDescribed and SendValues read them out. ReceiveValue and SendValue hold the per-type layouts
 * and must stay mirror images, because fields are read in sequence and one field too many or too
 * few shifts all that follow. Counts and sizes from the client are clamped before they size a
 * buffer.
 */
#include "tests/peers/database_values.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ks::peers {

namespace {

// Bounds of what the service accepts from a client.
constexpr std::int32_t kEntriesMax = 4096;
// Upper limit for the name capacity a client may state; Receive clamps to it before sizing the
// name buffer.
constexpr std::int32_t kNameMax = 4096;
// Name buffer of an entry the client did not send.
constexpr std::int32_t kDefaultNameMax = 256;
// Data buffers hold at least every fixed-width C type.
constexpr std::size_t kMinBuffer = 64;
constexpr std::size_t kMaxBuffer = 1 << 20;

// Unsigned values travel as decimal text, since 4294967295 does not fit the signed 32-bit result
// of ReceiveLong. Text that is no number gives 0, and "-1" wraps to 4294967295.
std::uint32_t ReceiveUnsigned(Session& session) {
    return static_cast<std::uint32_t>(std::strtoul(session.ReceiveString().c_str(), nullptr, 10));
}

double ReceiveDouble(Session& session) {
    return std::strtod(session.ReceiveString().c_str(), nullptr);
}

// Nineteen significant digits are more than the 17 a double needs to survive the trip through
// text. The longest result, such as -1.000000000000000000e-308, is far shorter than the buffer.
Reply& Double(Reply& reply, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.18e", value);
    return reply.String(text);
}

template <typename T>
T Read(const unsigned char* data) {
    // Copied rather than read through a cast pointer, because the buffer is plain bytes and
    // casting would break the aliasing and alignment rules.
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

template <typename T>
void Write(unsigned char* data, T value) {
    std::memcpy(data, &value, sizeof value);
}

// The date, time and timestamp fields after the year: 2, 3 or 6 words and,
// for timestamps, the 32-bit fraction.
int WordsAfterYear(std::int16_t ctype) {
    switch (ctype) {
        case 9:
        case 91:
            return 2;
        case 11:
        case 93:
            return 5;
        default:
            return 0;
    }
}

// A value by C type, read from the request into `data`.
void ReceiveValue(Session& session, std::int16_t ctype, std::int32_t indicator,
                  std::vector<unsigned char>& data) {
    unsigned char* out = data.data();
    switch (ctype) {
        case 1: {
            const std::string text = session.ReceiveString();
            // One byte is kept for the terminator: a 64-byte buffer takes 63 characters and a
            // zero. The subtraction cannot wrap, as Receive makes each buffer at least kMinBuffer
            // long.
            const std::size_t kept = std::min(text.size(), data.size() - 1);
            std::memcpy(out, text.data(), kept);
            out[kept] = 0;
            break;
        }
        case -2: {
            // The indicator is the only length the raw bytes have. All of them are taken from the
            // session even if the buffer holds fewer, so that the next field is read from the
            // right place.
            const std::string bytes =
                session.ReceiveRaw(static_cast<std::size_t>(std::max(indicator, 0)));
            std::memcpy(out, bytes.data(), std::min(bytes.size(), data.size()));
            break;
        }
        case 2:
            out[0] = static_cast<unsigned char>(ReceiveUnsigned(session));
            // This byte is signed, unlike its neighbours: -2 is stored as 254, and SendValue casts
            // it back to -2.
            out[1] = static_cast<unsigned char>(session.ReceiveLong());
            for (int i = 2; i < 19; ++i) {
                out[i] = static_cast<unsigned char>(ReceiveUnsigned(session));
            }
            break;
        case 4:
        case -16:
            Write(out, session.ReceiveLong());
            break;
        case -18:
            Write(out, ReceiveUnsigned(session));
            break;
        case 5:
        case -15:
            Write(out, static_cast<std::int16_t>(session.ReceiveLong()));
            break;
        case -17:
            Write(out, static_cast<std::uint16_t>(ReceiveUnsigned(session)));
            break;
        case 7:
            Write(out, static_cast<float>(ReceiveDouble(session)));
            break;
        case 8:
            Write(out, ReceiveDouble(session));
            break;
        case 9:
        case 91:
        case 11:
        case 93:
            // The signed year sits at offset 0 and the unsigned words follow from offset 2. Types
            // 9 and 91 end at byte 6; types 11 and 93 have five words up to byte 12, where the
            // 32-bit fraction starts.
            Write(out, static_cast<std::int16_t>(session.ReceiveLong()));
            for (int i = 0; i < WordsAfterYear(ctype); ++i) {
                Write(out + 2 + 2 * i, static_cast<std::uint16_t>(ReceiveUnsigned(session)));
            }
            if (WordsAfterYear(ctype) == 5) {
                Write(out + 12, ReceiveUnsigned(session));
            }
            break;
        case 10:
        case 92:
            for (int i = 0; i < 3; ++i) {
                Write(out + 2 * i, static_cast<std::uint16_t>(ReceiveUnsigned(session)));
            }
            break;
        case -11: {
            // Sixteen bytes in all: a 32-bit number, two 16-bit numbers, then eight bytes sent raw
            // without conversion.
            Write(out, session.ReceiveLong());
            Write(out + 4, static_cast<std::uint16_t>(session.ReceiveLong()));
            Write(out + 6, static_cast<std::uint16_t>(session.ReceiveLong()));
            const std::string tail = session.ReceiveRaw(8);
            std::memcpy(out + 8, tail.data(), 8);
            break;
        }
        case -7:
        case -28:
        case -6:
        case -26:
            out[0] = static_cast<unsigned char>(ReceiveUnsigned(session));
            break;
        // Other types read no field at all, and SendValue likewise sends none for them.
        default:
            break;
    }
}

// A value by C type from `data`, into the reply; `pad` characters or bytes
// more than the buffer holds for text and binary values.
void SendValue(Reply& reply, std::int16_t ctype, std::int32_t indicator, std::int32_t size,
               const std::vector<unsigned char>& data, std::size_t pad) {
    const unsigned char* in = data.data();
    switch (ctype) {
        case 1: {
            const auto* text = reinterpret_cast<const char*>(in);
            // The length search stops at the end of the buffer, so text that fills it without a
            // terminator is still read within bounds.
            reply.String(std::string(text, strnlen(text, data.size())) + std::string(pad, 'P'));
            break;
        }
        case -2: {
            // As many bytes as the indicator says, the buffer's and zeros.
            const std::size_t length = std::max(indicator, 0);
            // SendValues has already added the padding to the indicator. With 10 bytes in a
            // binding of size 10 and a pad of 1000, length is 1010, held is 10 and the remaining
            // 1000 bytes are zeros.
            const std::size_t held =
                std::min({length, static_cast<std::size_t>(std::max(size, 0)), data.size()});
            std::string bytes(reinterpret_cast<const char*>(in), held);
            bytes.resize(length, '\0');
            reply.Raw(bytes);
            break;
        }
        case 2:
            reply.Long(in[0]).Long(static_cast<std::int8_t>(in[1]));
            for (int i = 2; i < 19; ++i) {
                reply.Long(in[i]);
            }
            break;
        case 4:
        case -16:
            reply.Long(Read<std::int32_t>(in));
            break;
        case -18:
            reply.Long(Read<std::uint32_t>(in));
            break;
        case 5:
        case -15:
            reply.Long(Read<std::int16_t>(in));
            break;
        case -17:
            reply.Long(Read<std::uint16_t>(in));
            break;
        case 7:
            Double(reply, Read<float>(in));
            break;
        case 8:
            Double(reply, Read<double>(in));
            break;
        case 9:
        case 91:
        case 11:
        case 93:
            reply.Long(Read<std::int16_t>(in));
            for (int i = 0; i < WordsAfterYear(ctype); ++i) {
                reply.Long(Read<std::uint16_t>(in + 2 + 2 * i));
            }
            if (WordsAfterYear(ctype) == 5) {
                reply.Long(Read<std::uint32_t>(in + 12));
            }
            break;
        case 10:
        case 92:
            for (int i = 0; i < 3; ++i) {
                reply.Long(Read<std::uint16_t>(in + 2 * i));
            }
            break;
        case -11:
            reply.Long(Read<std::int32_t>(in))
                .Long(Read<std::uint16_t>(in + 4))
                .Long(Read<std::uint16_t>(in + 6))
                .Raw(std::string(reinterpret_cast<const char*>(in + 8), 8));
            break;
        case -7:
        case -28:
            reply.Long(in[0]);
            break;
        case -6:
        case -26:
            // Sign-extended first, then sent as unsigned: a stored 255 goes out as 4294967295, not
            // 255.
            reply.Long(static_cast<std::uint32_t>(
                static_cast<std::int32_t>(static_cast<std::int8_t>(in[0]))));
            break;
        default:
            break;
    }
}

}  // namespace

// Starts from an empty object, so nothing of an earlier binding remains. Buffers from that binding
// are released, and a statement still bound to them has to be bound again, as the service does
// right after this call.
void OwnedBindings::Receive(Session& session) {
    *this = OwnedBindings{};
    present_ = session.ReceiveLong() != 0;
    if (!present_) {
        return;
    }
    const std::int32_t capacity = std::clamp(session.ReceiveLong(), 0, kEntriesMax);
    const std::int32_t count = session.ReceiveLong();
    items_present_ = session.ReceiveLong() != 0;
    // Only this many entries are on the wire: capacity 10 with count 3 reads 3, and count 12 reads
    // 10. The remaining slots up to the capacity still get buffers of default size.
    const std::int32_t sent =
        items_present_ ? std::clamp(std::min(count, capacity), 0, capacity) : 0;
    // All three vectors get their final size before the loop, because entries store pointers into
    // names_ and data_ that a later reallocation could invalidate.
    items_.resize(static_cast<std::size_t>(capacity));
    names_.resize(items_.size());
    data_.resize(items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i) {
        DBSBINDING_S& entry = items_[i];
        entry.namemax = kDefaultNameMax;
        // Each sent entry starts with a presence flag; zero means no fields follow and the
        // defaults stay.
        if (static_cast<std::int32_t>(i) < sent && session.ReceiveLong() != 0) {
            entry.ctype = static_cast<std::int16_t>(session.ReceiveLong());
            entry.scale = static_cast<std::int16_t>(session.ReceiveLong());
            entry.namemax = std::clamp(session.ReceiveLong(), 0, kNameMax);
            entry.namelength = session.ReceiveLong();
            names_[i] = session.ReceiveString();
            entry.size = session.ReceiveLong();
            entry.indicator = session.ReceiveLong();
        }
        // Cuts or zero-fills the name to the stated capacity. A capacity of 0 still gets one
        // character here, but the entry's name pointer is null.
        names_[i].resize(static_cast<std::size_t>(std::max(entry.namemax, 1)), '\0');
        entry.name = entry.namemax > 0 ? names_[i].data() : nullptr;
        // A size of 10 gets 64 bytes and a size of 2000000 gets 1048576.
        data_[i].assign(
            std::clamp(static_cast<std::size_t>(std::max(entry.size, 0)), kMinBuffer, kMaxBuffer),
            0);
        entry.data = data_[i].data();
        // Lowers a size above the buffer's to what was allocated, so the client layer is never
        // told of more room than there is; a smaller size stays as the client sent it.
        entry.size = std::min(entry.size, static_cast<std::int32_t>(data_[i].size()));
    }
    array_ = {capacity, sent, items_.data()};
}

void OwnedBindings::SendDescribed(Reply& reply, int extra, std::size_t name_pad) const {
    reply.Long(present_);
    if (!present_) {
        return;
    }
    // The count is reported as it stands, even above the capacity, while the entries sent stop at
    // the capacity. With capacity 10, count 4 and extra 3, the reply says 13 and 7 and carries 7
    // entries.
    reply.Long(array_.capacity + extra).Long(array_.count + extra).Long(1);
    const std::int32_t entries = std::min(array_.count, array_.capacity);
    for (std::int32_t i = 0; i < entries + extra; ++i) {
        // Extra entries repeat the last slot of the array, or an empty binding when the capacity
        // is 0.
        const DBSBINDING_S entry = i < entries      ? items_[i]
                                   : items_.empty() ? DBSBINDING_S{}
                                                    : items_.back();
        const std::string name =
            std::string(entry.name != nullptr ? entry.name : "") + std::string(name_pad, 'N');
        reply.Long(1)
            .Long(entry.ctype)
            .Long(entry.scale)
            .Long(entry.namemax + static_cast<std::int32_t>(name_pad))
            .Long(entry.namelength)
            .String(name)
            .Long(entry.size + static_cast<std::int32_t>(name_pad))
            .Long(entry.indicator);
    }
}

// Fills the buffers of the last Receive without moving them, since execution is given only the
// statement and finds the values through its binding. A leading zero means no values and succeeds;
// values without a bound array return false, which ends the service's loop.
bool OwnedBindings::ReceiveValues(Session& session) {
    if (session.ReceiveLong() == 0) {
        return true;
    }
    if (!present_ || !items_present_) {
        return false;
    }
    const std::int32_t entries = std::min(array_.count, array_.capacity);
    for (std::int32_t i = 0; i < entries && session.ok(); ++i) {
        DBSBINDING_S& entry = items_[i];
        entry.indicator = session.ReceiveLong();
        // The flag alone decides whether a value follows; without one the buffer keeps its
        // previous bytes.
        if (session.ReceiveLong() != 0) {
            ReceiveValue(session, entry.ctype, entry.indicator, data_[i]);
        }
        // Capped only after the value is read, because ReceiveValue needs the full indicator to
        // know how many raw bytes to take.
        if (entry.indicator > static_cast<std::int32_t>(data_[i].size())) {
            entry.indicator = static_cast<std::int32_t>(data_[i].size());
        }
    }
    return true;
}

void OwnedBindings::SendValues(Reply& reply, std::size_t pad) const {
    reply.Long(present_ && items_present_);
    if (!present_ || !items_present_) {
        return;
    }
    const std::int32_t entries = std::min(array_.count, array_.capacity);
    for (std::int32_t i = 0; i < entries; ++i) {
        const DBSBINDING_S& entry = items_[i];
        // Only binary values have their indicator raised by the padding, as it is their length on
        // the wire. For text the padding shows in the string alone, and -1 stays -1 with no value
        // sent.
        const std::int32_t indicator = entry.indicator == -1 || entry.ctype != -2
                                           ? entry.indicator
                                           : entry.indicator + static_cast<std::int32_t>(pad);
        reply.Long(indicator);
        reply.Long(entry.indicator != -1);
        if (entry.indicator != -1) {
            SendValue(reply, entry.ctype, indicator, entry.size, data_[i], pad);
        }
    }
}

}  // namespace ks::peers
