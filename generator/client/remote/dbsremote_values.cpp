// Values on the database service's wire: the parameter values of requests 5,
// 11 and 15 and the column values of reply 12. Fixed-width C types are
// described once, field by field, and both directions walk that layout.
#include <algorithm>
#include <cstring>
#include <vector>

#include "generator/client/dbsdiag.h"
#include "generator/client/remote/dbsremote_codec.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/wire/dbccomm.h"
#include "lib/wire/wire_io.h"

namespace ks::client {

namespace {

// Converts bound values between the caller's buffers and the longs, doubles, strings and raw bytes
// of the wire. LayoutOf describes each fixed-width type as a list of fields, which SendFixed and
// ReceiveFixed walk in the same order; char and binary values vary in length and are handled in
// SendData and ReceiveData. SendValues and ReceiveValues go through the entries in use and put an
// indicator and a presence flag ahead of each value. AllEncodable rests on the same LayoutOf, so a
// request can be refused before it starts.
enum class FieldKind {
    kSigned,          // long of the signed value
    kUnsigned,        // unsigned long of the unsigned value
    kUnsignedLong16,  // long of the unsigned 16-bit value
    kSignExtended,    // unsigned long of the byte sign-extended to 32 bits
    kReal,            // double (a float widened)
    kRaw,             // the bytes as they are
};

// Offset and width describe the value in memory. On the wire only a raw field keeps its width; the
// other kinds travel as a long, an unsigned long or a double.
struct Field {
    std::size_t offset;
    std::size_t width;
    FieldKind kind;
};

// The width is the number of bytes the whole value takes in the caller's buffer, and the fields
// stand in wire order.
struct Layout {
    std::size_t width;
    std::vector<Field> fields;
};

using enum FieldKind;

Layout NumericLayout() {
    Layout layout{19, {{0, 1, kUnsigned}, {1, 1, kSigned}, {2, 1, kUnsigned}}};
    // The 16 bytes of the number travel one by one, each as an unsigned long. With the three
    // fields before them that makes 19 fields for 19 bytes.
    for (std::size_t i = 0; i < 16; ++i) {
        layout.fields.push_back({3 + i, 1, kUnsigned});
    }
    return layout;
}

// The layout of a fixed-width C type; null for char, binary and the types
// without an encoding. Dates, times and timestamps travel alike under their
// ODBC 2 and ODBC 3 codes.
const Layout* LayoutOf(std::int16_t ctype) {
    // The layouts are built once, on the first call, and live until the program ends, so the
    // returned pointers stay valid.
    static const Layout numeric = NumericLayout();
    static const Layout signed32{4, {{0, 4, kSigned}}};
    static const Layout unsigned32{4, {{0, 4, kUnsigned}}};
    static const Layout signed16{2, {{0, 2, kSigned}}};
    static const Layout unsigned16{2, {{0, 2, kUnsigned}}};
    static const Layout real32{4, {{0, 4, kReal}}};
    static const Layout real64{8, {{0, 8, kReal}}};
    static const Layout date{6, {{0, 2, kSigned}, {2, 2, kUnsigned}, {4, 2, kUnsigned}}};
    static const Layout time{6, {{0, 2, kUnsigned}, {2, 2, kUnsigned}, {4, 2, kUnsigned}}};
    static const Layout timestamp{16,
                                  {{0, 2, kSigned},
                                   {2, 2, kUnsigned},
                                   {4, 2, kUnsigned},
                                   {6, 2, kUnsigned},
                                   {8, 2, kUnsigned},
                                   {10, 2, kUnsigned},
                                   {12, 4, kUnsigned}}};
    static const Layout guid{
        16, {{0, 4, kSigned}, {4, 2, kUnsignedLong16}, {6, 2, kUnsignedLong16}, {8, 8, kRaw}}};
    static const Layout unsignedByte{1, {{0, 1, kUnsigned}}};
    static const Layout signedByte{1, {{0, 1, kSignExtended}}};
    // Codes that share a case have the same bytes and the same wire form. A type added here is at
    // once accepted by HasValueEncoding and handled in both directions, but its width must fit the
    // local buffer in ReceiveData.
    switch (ctype) {
        case 2:
            return &numeric;
        case 4:
        case -16:
            return &signed32;
        case -18:
            return &unsigned32;
        case 5:
        case -15:
            return &signed16;
        case -17:
            return &unsigned16;
        case 7:
            return &real32;
        case 8:
            return &real64;
        case 9:
        case 91:
            return &date;
        case 10:
        case 92:
            return &time;
        case 11:
        case 93:
            return &timestamp;
        case -11:
            return &guid;
        case -7:
        case -28:
            return &unsignedByte;
        case -6:
        case -26:
            return &signedByte;
        default:
            return nullptr;
    }
}

constexpr std::int16_t kChar = 1;
constexpr std::int16_t kBinary = -2;

// The field's bytes as an unsigned number of its width.
std::uint32_t Unsigned(const unsigned char* bytes, std::size_t width) {
    // The bytes are copied rather than read through a cast pointer, since a bound buffer need not
    // be aligned. The default reads four bytes, so only widths 1, 2 and 4 may come here; the
    // layouts use 8 only for real and raw fields.
    switch (width) {
        case 1:
            return bytes[0];
        case 2: {
            std::uint16_t value;
            std::memcpy(&value, bytes, 2);
            return value;
        }
        default: {
            std::uint32_t value;
            std::memcpy(&value, bytes, 4);
            return value;
        }
    }
}

std::int32_t Signed(const unsigned char* bytes, std::size_t width) {
    const std::uint32_t value = Unsigned(bytes, width);
    // Narrowing to the field's own width brings the sign back before the value is widened: the
    // byte 0xFE is 254 as unsigned, becomes -2 as an 8-bit number and is returned as -2.
    switch (width) {
        case 1:
            return static_cast<std::int8_t>(value);
        case 2:
            return static_cast<std::int16_t>(value);
        default:
            return static_cast<std::int32_t>(value);
    }
}

// Stores the low `width` bytes of `value`.
void Store(unsigned char* bytes, std::size_t width, std::uint32_t value) {
    // The narrowed copies pick the low bytes on either byte order; copying the first bytes of the
    // 32-bit value would take the high ones on a big-endian machine. For 0x12345678 and width 2,
    // the number 0x5678 is stored.
    const auto narrow8 = static_cast<std::uint8_t>(value);
    const auto narrow16 = static_cast<std::uint16_t>(value);
    std::memcpy(bytes,
                width == 1   ? static_cast<const void*>(&narrow8)
                : width == 2 ? static_cast<const void*>(&narrow16)
                             : static_cast<const void*>(&value),
                std::min<std::size_t>(width, 4));
}

void SendFixed(const WireLink& link, const Layout& layout, const unsigned char* data) {
    for (const Field& f : layout.fields) {
        const unsigned char* at = data + f.offset;
        switch (f.kind) {
            case kSigned:
                DBCSendLongS(link.queue, link.connection, link.table, Signed(at, f.width));
                break;
            case kUnsigned:
                DBCSendUnsignedLongS(link.queue, link.connection, link.table,
                                     Unsigned(at, f.width));
                break;
            // The 16-bit value goes out as a signed long without its sign being extended: 0xFFFE
            // is sent as 65534, not as -2.
            case kUnsignedLong16:
                DBCSendLongS(link.queue, link.connection, link.table,
                             static_cast<std::int32_t>(Unsigned(at, f.width)));
                break;
            // The reverse case: the byte 0xFE is read as -2 and sent as the unsigned long
            // 4294967294, not as 254.
            case kSignExtended:
                DBCSendUnsignedLongS(link.queue, link.connection, link.table,
                                     static_cast<std::uint32_t>(Signed(at, f.width)));
                break;
            case kReal: {
                double value = 0;
                if (f.width == 4) {
                    float narrow;
                    std::memcpy(&narrow, at, 4);
                    value = narrow;
                } else {
                    std::memcpy(&value, at, 8);
                }
                DBCSendDoubleS(link.queue, link.connection, link.table, value);
                break;
            }
            case kRaw:
                ks::wire::SendBytes(link.queue, link.connection, at, static_cast<DBCLEN>(f.width));
                break;
        }
    }
}

// The buffer must hold the layout's full width, and nothing here checks it; ReceiveData passes a
// local one.
void ReceiveFixed(const WireLink& link, const Layout& layout, unsigned char* out) {
    for (const Field& f : layout.fields) {
        unsigned char* at = out + f.offset;
        switch (f.kind) {
            // One branch serves both kinds because Store keeps only the low bytes: 65534 and -2
            // both end as 0xFFFE in a 16-bit field.
            case kSigned:
            case kUnsignedLong16:
                Store(at, f.width,
                      static_cast<std::uint32_t>(
                          DBCReceiveLongS(link.queue, link.connection, link.table)));
                break;
            case kUnsigned:
            // Here too the low byte is enough: 4294967294 is stored as 0xFE, which undoes the sign
            // extension.
            case kSignExtended:
                Store(at, f.width,
                      DBCReceiveUnsignedLongS(link.queue, link.connection, link.table));
                break;
            case kReal: {
                const double value = DBCReceiveDoubleS(link.queue, link.connection, link.table);
                if (f.width == 4) {
                    // A double holds every float exactly, so a value that began as a float comes
                    // back unchanged.
                    const auto narrow = static_cast<float>(value);
                    std::memcpy(at, &narrow, 4);
                } else {
                    std::memcpy(at, &value, 8);
                }
                break;
            }
            case kRaw:
                ks::wire::ReceiveBytes(link.queue, link.connection, at,
                                       static_cast<DBCLEN>(f.width));
                break;
        }
    }
}

// A null array and one without items both count as 0 entries, so callers may index the items
// inside their loops without a test of their own.
std::int32_t EntriesInUse(const DBSBINDINGS_S* bindings) {
    if (bindings == nullptr || bindings->items == nullptr) {
        return 0;
    }
    return std::max(std::min(bindings->count, bindings->capacity), 0);
}

void SendData(const WireLink& link, const DBSBINDING_S& entry) {
    const auto* data = static_cast<const unsigned char*>(entry.data);
    if (entry.ctype == kChar) {
        const auto* text = static_cast<const KSCHAR_T*>(entry.data);
        DBCLEN length = entry.indicator;
        // A negative indicator gives no length, so the terminator is searched for within the
        // buffer. With size 10, the text "abc" and indicator -3, the length is 3; without a
        // terminator it is 10. An indicator of -1 does not get this far, as SendValues marks such
        // a value absent.
        if (length < 0 && entry.size > 0) {
            const void* end = std::memchr(text, '\0', static_cast<std::size_t>(entry.size));
            length = end != nullptr ? static_cast<DBCLEN>(static_cast<const KSCHAR_T*>(end) - text)
                                    : entry.size;
        }
        DBCSendStringS(link.queue, link.connection, link.table, text, length);
    } else if (entry.ctype == kBinary) {
        // No length is sent here: the indicator sent ahead of the value tells the receiver how
        // many bytes follow. A negative one means none on both sides.
        ks::wire::SendBytes(link.queue, link.connection, data, std::max(entry.indicator, 0));
    } else if (const Layout* layout = LayoutOf(entry.ctype)) {
        SendFixed(link, *layout, data);
    }
}

// The data of one entry; stored only with `store` and a data buffer.
void ReceiveData(DBCHANDLE hMsgQueue, const WireLink& link, DBSBINDING_S& entry,
                 std::int32_t indicator, bool store) {
    // From here on, store covers the missing buffer as well. It decides only whether the value is
    // kept; the bytes are read from the stream either way.
    store = store && entry.data != nullptr;
    if (entry.ctype == kChar) {
        const bool keep = store && entry.size > 0;
        DBCReceiveStringS(link.queue, link.connection, link.table,
                          keep ? static_cast<KSCHAR_T*>(entry.data) : nullptr,
                          keep ? entry.size : 0);
    } else if (entry.ctype == kBinary) {
        // The indicator comes from the stream and sets how many bytes are read next, so it is
        // limited first.
        if (indicator > kWireMaxValueLength) {
            ks::wire::ReportProtocolError(link.queue, "a binary value beyond the longest");
            return;
        }
        const DBCLEN length = std::max(indicator, 0);
        // A value longer than its buffer is split: with indicator 100 and size 40, 40 bytes are
        // kept and 60 are read and dropped. The entry's indicator remains 100, which shows the
        // caller that the value was cut.
        const DBCLEN kept = store ? std::min<DBCLEN>(length, std::max(entry.size, 0)) : 0;
        ks::wire::ReceiveBytes(link.queue, link.connection, kept > 0 ? entry.data : nullptr, kept);
        ks::wire::ReceiveBytes(link.queue, link.connection, nullptr, length - kept);
    } else if (const Layout* layout = LayoutOf(entry.ctype)) {
        // The widest layout takes 19 bytes, so 32 are enough. Decoding into a local buffer keeps
        // the caller's data unchanged when the stream fails halfway or the buffer turns out too
        // small.
        unsigned char value[32] = {};
        ReceiveFixed(link, *layout, value);
        if (!store || !link.ok()) {
            return;
        }
        // A size of 0 or less skips this test, and the whole value is copied. A timestamp of 16
        // bytes is refused for a size of 8 but stored for a size of 0. The error goes to the
        // caller's queue, not the link's, because the value has been read completely and the
        // stream is still in step.
        if (entry.size > 0 && static_cast<std::size_t>(entry.size) < layout->width) {
            RegisterError(hMsgQueue, "HY090", "Invalid string or buffer length");
            return;
        }
        std::memcpy(entry.data, value, layout->width);
    }
}

}  // namespace

bool HasValueEncoding(std::int16_t ctype) {
    return ctype == kChar || ctype == kBinary || LayoutOf(ctype) != nullptr;
}

// The first entry that cannot travel is the one reported. With a null array or no such entry the
// result is true and ctype is left as it was.
bool AllEncodable(const DBSBINDINGS_S* bindings, std::int16_t& ctype) {
    const std::int32_t entries = EntriesInUse(bindings);
    for (std::int32_t i = 0; i < entries; ++i) {
        if (!HasValueEncoding(bindings->items[i].ctype)) {
            ctype = bindings->items[i].ctype;
            return false;
        }
    }
    return true;
}

void SendCatalogName(const WireLink& link, const KSCHAR_T* name, DBCLEN length) {
    // The length is worked out once and used for both the length field and the string, so the two
    // agree. A null name is sent as 1, 0 and an empty string, an empty name as 0, 0 and an empty
    // string.
    const DBCLEN held = name != nullptr ? DBCStrLenS(name, length) : 0;
    DBCSendLongS(link.queue, link.connection, link.table, name == nullptr);
    DBCSendLongS(link.queue, link.connection, link.table, static_cast<std::int32_t>(held));
    DBCSendStringS(link.queue, link.connection, link.table, name != nullptr ? name : "", held);
}

void SendValues(const WireLink& link, const DBSBINDINGS_S* bindings) {
    const bool present = bindings != nullptr && bindings->items != nullptr;
    // Only presence is sent, not the number of entries; the reader has to know that from its own
    // binding array. When this is 0, EntriesInUse is 0 as well and nothing follows.
    DBCSendLongS(link.queue, link.connection, link.table, present);
    const std::int32_t entries = EntriesInUse(bindings);
    for (std::int32_t i = 0; i < entries && link.ok(); ++i) {
        const DBSBINDING_S& entry = bindings->items[i];
        DBCSendLongS(link.queue, link.connection, link.table, entry.indicator);
        // An indicator of -1 is ODBC's mark for a null value. The flag is sent separately because
        // data is also absent when no buffer is bound.
        const bool data = entry.data != nullptr && entry.indicator != -1;
        DBCSendLongS(link.queue, link.connection, link.table, data);
        if (data) {
            SendData(link, entry);
        }
    }
}

void ReceiveValues(DBCHANDLE hMsgQueue, const WireLink& link, PDBSBINDINGS_S target, bool store) {
    if (DBCReceiveLongS(link.queue, link.connection, link.table) == 0 || !link.ok()) {
        return;
    }
    // Unbound values cannot be skipped: their types, and so their lengths on the wire, are known
    // only from the target's entries. The stream is therefore reported as broken.
    if (target == nullptr || target->items == nullptr) {
        ks::wire::ReportProtocolError(link.queue, "values for columns that are not bound");
        return;
    }
    // The caller's own array sets how many values are read, since the stream names no number.
    const std::int32_t entries = EntriesInUse(target);
    for (std::int32_t i = 0; i < entries && link.ok(); ++i) {
        DBSBINDING_S& entry = target->items[i];
        const std::int32_t indicator = DBCReceiveLongS(link.queue, link.connection, link.table);
        const bool present = DBCReceiveLongS(link.queue, link.connection, link.table) != 0;
        if (!link.ok()) {
            return;
        }
        // The indicator is stored even when no value follows, so a null column shows as -1 while
        // its data buffer keeps its old bytes.
        if (store) {
            entry.indicator = indicator;
        }
        // The value is read even without store, since skipping it would leave its bytes to be
        // taken for the next indicator.
        if (present) {
            ReceiveData(hMsgQueue, link, entry, indicator, store);
        }
    }
}

}  // namespace ks::client
