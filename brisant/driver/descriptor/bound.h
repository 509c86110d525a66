// Addresses in the arrays an application binds through a descriptor: the
// rows of a rowset (ARD) and the sets of parameters (APD). Bound by column,
// element k lies k elements on; bound by row (a bind type other than 0), k
// rows of `bind_type` octets on. The bind offset moves every address.
#pragma once

#include <cstddef>

#include "brisant/driver/convert/ctypesize.h"
#include "brisant/driver/descriptor/descriptor.h"

namespace ks::driver {

// Element `index` (from 0) of the array at `pointer` whose elements are
// `element` octets when bound by column; null stays null.
template <typename T>
T* BoundElement(T* pointer, const DRVDESCDATA& descriptor, std::size_t index, std::size_t element) {
    if (pointer == nullptr) {
        return pointer;
    }
    const SQLLEN offset = descriptor.bind_offset_ptr == nullptr ? 0 : *descriptor.bind_offset_ptr;
    const std::size_t stride = descriptor.bind_type != SQL_BIND_BY_COLUMN
                                   ? static_cast<std::size_t>(descriptor.bind_type)
                                   : element;
    return reinterpret_cast<T*>(reinterpret_cast<char*>(pointer) + offset + index * stride);
}

// The octets of one data element of a record read as C type `c_type`:
// the type's size, or the record's octet length for character and binary
// buffers.
inline std::size_t DataElementSize(const DRVDESCREC& record, SQLSMALLINT c_type) {
    const std::size_t fixed = convert::FixedCTypeSize(c_type);
    return fixed != 0 ? fixed
                      : static_cast<std::size_t>(record.octet_length > 0 ? record.octet_length : 0);
}

// The bound pointers of one element of a record.
struct BoundRecord {
    SQLPOINTER data = nullptr;
    SQLLEN* indicator = nullptr;
    SQLLEN* octet_length = nullptr;
};

inline BoundRecord BoundRecordAt(const DRVDESCDATA& descriptor, const DRVDESCREC& record,
                                 std::size_t index, SQLSMALLINT c_type) {
    return {BoundElement(record.data_ptr, descriptor, index, DataElementSize(record, c_type)),
            BoundElement(record.indicator_ptr, descriptor, index, sizeof(SQLLEN)),
            BoundElement(record.octet_length_ptr, descriptor, index, sizeof(SQLLEN))};
}

}  // namespace ks::driver
