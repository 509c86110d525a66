// Values as bytes.
#include <bit>
#include <cstdint>
#include <vector>

#include "lib/base/platform/entryguard.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/values/value.h"
#include "lib/dbc/datatypes/value_errors.h"

namespace {

// Little-endian images of numbers and records, whatever the host's order.
class Image {
  public:
    // Appends sizeof(T) bytes, lowest first, so the declared type of a field fixes its width in
    // the image: a 32-bit 258 becomes 02 01 00 00. Widening a negative number repeats its sign
    // bit, and the low bytes stay right: -2 becomes FE FF FF FF. `T` has to be an integer type, as
    // the cast converts the value and would cut a fraction off.
    template <typename T>
    Image& Put(T value) {
        auto bits = static_cast<std::uint64_t>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            bytes_.push_back(static_cast<KSBYTE_T>(bits >> (8 * i)));
        }
        return *this;
    }
    const std::vector<KSBYTE_T>& bytes() const { return bytes_; }

  private:
    std::vector<KSBYTE_T> bytes_;
};

// The image of a number or record value; false for the other types.
bool ImageOf(const DBCVALUE& v, Image* image) {
    // Fields are put one by one rather than copied as a record, so padding between them never
    // reaches the image. Their order here is the layout that readers of the bytes depend on.
    switch (v.type) {
        case DBC_VALUE_INTEGER:
            image->Put(v.data.i);
            return true;
        case DBC_VALUE_DOUBLE:
            // Put would convert the double to a whole number; the bit cast hands it the 8 bytes of
            // the double itself.
            image->Put(std::bit_cast<std::uint64_t>(v.data.f));
            return true;
        case DBC_VALUE_DECIMAL:
            image->Put(v.data.decimal.unscaled).Put(v.data.decimal.scale);
            return true;
        case DBC_VALUE_DATE:
            image->Put(v.data.d.year).Put(v.data.d.month).Put(v.data.d.day);
            return true;
        case DBC_VALUE_TIME:
            image->Put(v.data.t.hour).Put(v.data.t.minute).Put(v.data.t.second);
            return true;
        case DBC_VALUE_TIMESTAMP: {
            const DBCTIMESTAMP& ts = v.data.ts;
            image->Put(ts.year).Put(ts.month).Put(ts.day).Put(ts.hour).Put(ts.minute);
            image->Put(ts.second).Put(ts.fraction);
            return true;
        }
        case DBC_VALUE_INTERVAL: {
            const DBCINTERVAL& iv = v.data.interval;
            // The seven 32-bit fields from year to fraction make 28 of the 32 bytes; the two
            // borders ahead of them make the other 4.
            image->Put(iv.start).Put(iv.end).Put(iv.year).Put(iv.month).Put(iv.day);
            image->Put(iv.hour).Put(iv.minute).Put(iv.second).Put(iv.fraction);
            return true;
        }
        default:
            return false;
    }
}

// `cBuffer` receives the full length even when the copy was cut, so a caller can tell how much
// room the value needs. The outcome of the copy is returned through the queue's code.
DBCRETURN Deliver(DBCHANDLE hMsgQueue, const KSBYTE_T* source, DBCLEN length, KSBYTE_T* Buffer,
                  DBCLEN cBufferMax, DBCLEN* cBuffer) {
    DBCBinCpyS(hMsgQueue, Buffer, cBufferMax, source, length);
    if (cBuffer != nullptr) {
        *cBuffer = length;
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN BinaryData(DBCHANDLE hMsgQueue, const DBCVALUE* Value, KSBYTE_T* Buffer,
                     DBCLEN cBufferMax, DBCLEN* cBuffer) {
    // Without a buffer `cBuffer` is not written either, so the length cannot be asked for on its
    // own.
    if (Buffer == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    if (Value == nullptr || Value->type == DBC_VALUE_NULL) {
        // The copy below has length 0 and brings no bytes, so the single NUL is set here, provided
        // the buffer has room for it.
        if (cBufferMax > 0) {
            Buffer[0] = 0;
        }
        return Deliver(hMsgQueue, nullptr, 0, Buffer, cBufferMax, cBuffer);
    }
    // Characters and binary data are already bytes and are delivered from the value itself; only
    // numbers and records need an image built.
    if (Value->type == DBC_VALUE_CHAR) {
        const auto* chars = reinterpret_cast<const KSBYTE_T*>(Value->data.string.data);
        return Deliver(hMsgQueue, chars,
                       DBCLengthS(Value->data.string.data, Value->data.string.length), Buffer,
                       cBufferMax, cBuffer);
    }
    if (Value->type == DBC_VALUE_BINARY) {
        return Deliver(hMsgQueue, Value->data.binary.data,
                       DBCByteLengthS(Value->data.binary.data, Value->data.binary.length), Buffer,
                       cBufferMax, cBuffer);
    }
    Image image;
    // On a mismatch the length is set to 0 and `Buffer` keeps what it held.
    if (!ImageOf(*Value, &image)) {
        ks::dbc::RegisterTypeMismatch(hMsgQueue);
        if (cBuffer != nullptr) {
            *cBuffer = 0;
        }
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // The bytes belong to the local `image`, so they must be copied out before this function
    // returns.
    return Deliver(hMsgQueue, image.bytes().data(), static_cast<DBCLEN>(image.bytes().size()),
                   Buffer, cBufferMax, cBuffer);
}

}  // namespace

DBCRETURN DBCGetValueBinaryDataS(DBCHANDLE hMsgQueue, const DBCVALUE* Value, KSBYTE_T* Buffer,
                                 DBCLEN cBufferMax, DBCLEN* cBuffer) {
    // Building an image allocates and may throw, so the work runs inside the guard, which is given
    // DBC_ERROR and a reporter for the caller's queue.
    return ks::GuardEntry(
        DBC_ERROR, [&] { return BinaryData(hMsgQueue, Value, Buffer, cBufferMax, cBuffer); },
        ks::dbc::ReportTo(hMsgQueue));
}
