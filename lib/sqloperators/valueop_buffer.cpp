// Result buffers and copies of values.
#include <cstring>

#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/sqloperators/valueop.h"

namespace ks::sql {

// Gives a result value a buffer of its own, so that copied text and bytes outlive their source.
// CopyValue passes text and bytes to CopyInto, which asks AllocValueBuffer for room and then
// writes the data and a closing NUL. A buffer is reused while maxlength exceeds the size: 10 bytes
// need a maxlength of at least 11. The old content is not carried over to a new block, so data is
// written after the call.
bool AllocValueBuffer(DBCHANDLE hMsgQueue, KSHEAP heap, DBCVALUE* value, std::size_t size) {
    if (value->buffer != nullptr && static_cast<std::size_t>(value->maxlength) > size) {
        return true;
    }
    // Fails without registering a message, so a caller that needs one adds it, as TextKeyValue
    // does.
    if (size > kMaxResultLength) {
        return false;
    }
    // The new block is taken before the old one is freed, so a failure leaves the value with its
    // old buffer and maxlength.
    void* buffer = DBCAllocS(hMsgQueue, heap, size + 1);
    if (buffer == nullptr) {
        return false;
    }
    DBCFreeS(value->buffer);
    value->buffer = buffer;
    value->maxlength = static_cast<DBCLEN>(size + 1);
    return true;
}

namespace {

// A copy of `length` bytes into `target`'s own buffer, NUL-terminated; null
// when memory runs out.
char* CopyInto(DBCHANDLE hMsgQueue, KSHEAP heap, const void* data, DBCLEN length,
               DBCVALUE* target) {
    // A length of 0 or less still gets a buffer holding just the NUL, and the data pointer is then
    // not read.
    auto size = static_cast<std::size_t>(length > 0 ? length : 0);
    if (!AllocValueBuffer(hMsgQueue, heap, target, size)) {
        return nullptr;
    }
    auto* copy = static_cast<char*>(target->buffer);
    if (size > 0) {
        std::memcpy(copy, data, size);
    }
    copy[size] = '\0';
    return copy;
}

}  // namespace

void CopyValue(DBCHANDLE hMsgQueue, KSHEAP heap, const DBCVALUE* source, DBCVALUE* target) {
    if (source == nullptr || target == nullptr || source == target) {
        return;
    }
    target->type = source->type;
    switch (source->type) {
        case DBC_VALUE_CHAR: {
            DBCLEN length = DBCLengthS(source->data.string.data, source->data.string.length);
            char* copy = CopyInto(hMsgQueue, heap, source->data.string.data, length, target);
            // After a failed copy the target has the source's type with null data and length 0.
            target->data.string.data = copy;
            target->data.string.length = copy != nullptr ? length : 0;
            break;
        }
        case DBC_VALUE_BINARY: {
            DBCLEN length = DBCByteLengthS(source->data.binary.data, source->data.binary.length);
            char* copy = CopyInto(hMsgQueue, heap, source->data.binary.data, length, target);
            target->data.binary.data = reinterpret_cast<KSBYTE_T*>(copy);
            target->data.binary.length = copy != nullptr ? length : 0;
            break;
        }
        case DBC_VALUE_INTEGER:
        case DBC_VALUE_DOUBLE:
        case DBC_VALUE_DECIMAL:
        case DBC_VALUE_DATE:
        case DBC_VALUE_TIME:
        case DBC_VALUE_TIMESTAMP:
            target->data = source->data;
            break;
        default:
            break;
    }
}

}  // namespace ks::sql
