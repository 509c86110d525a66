// Packing and unpacking the rows a UNION keeps in memory.
#include "lib/sql/execution/grouping/heldrowimage.h"

#include <cstring>

#include "lib/sql/execution/resultfile.h"

namespace ks::sql::execution {
namespace {

// The bytes of the value's fixed part in the image; -1 for a type not packed.
std::ptrdiff_t FixedBytes(int type) {
    // Serves only as an operand of sizeof, which is not evaluated, so the null pointer is never
    // followed.
    const DBCVALUE* none = nullptr;
    switch (type) {
        case DBC_VALUE_NULL:
            return 0;
        case DBC_VALUE_INTEGER:
            return sizeof none->data.i;
        case DBC_VALUE_DOUBLE:
            return sizeof none->data.f;
        case DBC_VALUE_DATE:
            return sizeof none->data.d;
        case DBC_VALUE_TIME:
            return sizeof none->data.t;
        case DBC_VALUE_TIMESTAMP:
            return sizeof none->data.ts;
        case DBC_VALUE_BOOLEAN:
            return sizeof none->data.b;
        case DBC_VALUE_INTERVAL:
            return sizeof none->data.interval;
        case DBC_VALUE_DECIMAL:
            return sizeof none->data.decimal;
        case DBC_VALUE_CHAR:
        case DBC_VALUE_BINARY:
            // Only the length counts as fixed; the bytes and their NUL are added by the callers,
            // which ask HasBytes for that.
            return sizeof(DBCLEN);
        default:
            return -1;
    }
}

bool HasBytes(int type) {
    return type == DBC_VALUE_CHAR || type == DBC_VALUE_BINARY;
}

// The value's own bytes and their length (character and binary values).
const void* BytesOf(const DBCVALUE& value, DBCLEN& length) {
    // PackedRowSize and PackRow both take the length from here, so the room counted and the bytes
    // written agree.
    if (value.type == DBC_VALUE_CHAR) {
        length =
            static_cast<DBCLEN>(ValueDataLength(value.data.string.length, value.data.string.data));
        return value.data.string.data;
    }
    length = static_cast<DBCLEN>(ValueDataLength(value.data.binary.length, value.data.binary.data));
    return value.data.binary.data;
}

}  // namespace

// Entry 0 is packed along with the columns, hence the loop up to and including `columns`. With a
// null in entry 0 and a 4-byte integer in entry 1 the sum is 1 + (1 + 4) = 6. When the answer is
// false, `bytes` holds only a partial sum.
bool PackedRowSize(const DBCVALUE* values, int columns, std::size_t& bytes) {
    bytes = 0;
    for (int i = 0; i <= columns; ++i) {
        const DBCVALUE& value = values[i];
        const std::ptrdiff_t fixed = FixedBytes(value.type);
        // The type is stored in a single byte, so a number above 255 would come back as another
        // type.
        if (fixed < 0 || value.type > 255) {
            return false;
        }
        bytes += 1 + static_cast<std::size_t>(fixed);
        if (HasBytes(value.type)) {
            DBCLEN length = 0;
            BytesOf(value, length);
            bytes += static_cast<std::size_t>(length) + 1;
        }
    }
    return true;
}

// Call it only for values PackedRowSize answered true for: a type that is not packed would give
// FixedBytes -1, which as a size_t is a huge copy. The order of the parts must match UnpackRow,
// since the image holds no offsets.
void PackRow(const DBCVALUE* values, int columns, KSBYTE_T* image) {
    for (int i = 0; i <= columns; ++i) {
        const DBCVALUE& value = values[i];
        *image++ = static_cast<KSBYTE_T>(value.type);
        if (HasBytes(value.type)) {
            DBCLEN length = 0;
            const void* data = BytesOf(value, length);
            std::memcpy(image, &length, sizeof length);
            image += sizeof length;
            // An empty value may have a null data pointer, which memcpy must not be given even for
            // zero bytes.
            if (length > 0) {
                std::memcpy(image, data, static_cast<std::size_t>(length));
            }
            image += length;
            *image++ = 0;
            continue;
        }
        const auto fixed = static_cast<std::size_t>(FixedBytes(value.type));
        // The members of `data` share its start, so copying the first `fixed` bytes takes the one
        // in use; a null copies none.
        std::memcpy(image, &value.data, fixed);
        image += fixed;
    }
}

// The image records no column count and no end: `columns` must be the number it was packed with,
// or the walk leaves the image.
void UnpackRow(const KSBYTE_T* image, DBCVALUE* values, int columns) {
    // Clearing first leaves zeros in whatever the image does not carry, such as the data of a null
    // value or the rest of a short one.
    std::memset(static_cast<void*>(values), 0,
                (static_cast<std::size_t>(columns) + 1) * sizeof(DBCVALUE));
    for (int i = 0; i <= columns; ++i) {
        DBCVALUE& value = values[i];
        value.type = *image++;
        if (HasBytes(value.type)) {
            DBCLEN length = 0;
            std::memcpy(&length, image, sizeof length);
            image += sizeof length;
            // The image is the caller's to read; the value only points at it.
            auto* data = const_cast<KSBYTE_T*>(image);
            if (value.type == DBC_VALUE_CHAR) {
                // No bytes are copied, so the image must outlive every use of these values.
                value.data.string = {length, reinterpret_cast<KSCHAR_T*>(data)};
            } else {
                value.data.binary = {length, data};
            }
            // The extra one steps over the NUL, which the stored length does not count.
            image += length + 1;
            continue;
        }
        const auto fixed = static_cast<std::size_t>(FixedBytes(value.type));
        std::memcpy(&value.data, image, fixed);
        image += fixed;
    }
}

}  // namespace ks::sql::execution
