// Row images of a scrollable result in a bump allocator over large blocks.
#include "lib/sql/execution/resultfile.h"

#include <cstdint>
#include <cstring>

#include "lib/dbc/messages/dbcheap.h"

namespace ks::sql::execution {
// Stores rows as copied value arrays, found again by row number. PutRowImage copies the array and
// then its character and binary data into pieces that Take cuts from large blocks. GetRowImage
// copies only the array back, so its data pointers lead into the file's memory and hold until
// DropResultFile destroys the heap.
KSSIZE_T ValueDataLength(DBCLEN length, const void* data) {
    if (data == nullptr) {
        return 0;
    }
    // DBC_NTS means the length is measured up to the NUL; another negative length counts as 0.
    if (length == DBC_NTS) {
        return std::strlen(static_cast<const char*>(data));
    }
    return length > 0 ? static_cast<KSSIZE_T>(length) : 0;
}

namespace {

// A NUL-terminated copy of `length` bytes, or null when memory runs out.
void* CopyData(DBCHANDLE queue, RESULT_FILE* file, const void* data, KSSIZE_T length) {
    // The extra byte holds the NUL, so 5 bytes take 6 and empty data still gets a piece; null thus
    // always means failure.
    auto* copy = static_cast<KSBYTE_T*>(Take(queue, file, length + 1));
    if (copy != nullptr) {
        if (length > 0) {
            std::memcpy(copy, data, length);
        }
        copy[length] = 0;
    }
    return copy;
}

}  // namespace

RESULT_FILE* CreateResultFile(DBCHANDLE queue) {
    KSHEAP heap = DBCCreateHeapS(queue, kResultFileHeapBlock);
    if (heap == nullptr) {
        return nullptr;
    }
    auto* file = static_cast<RESULT_FILE*>(DBCAllocS(queue, heap, sizeof(RESULT_FILE)));
    KSTABLE rows = file != nullptr ? ks_tbcreate(heap, kResultFileRows) : nullptr;
    if (rows == nullptr) {
        // ks_tbcreate is given no queue, so its failure is registered here.
        if (file != nullptr) {
            dbc::RegisterNoMemory(queue);
        }
        DBCDestroyHeapS(heap);
        return nullptr;
    }
    *file = RESULT_FILE{heap, rows, nullptr, 0};
    return file;
}

void DropResultFile(RESULT_FILE* file) {
    if (file != nullptr) {
        // The RESULT_FILE itself lies in this heap, so `file` is invalid afterwards.
        DBCDestroyHeapS(file->heap);
    }
}

void* Take(DBCHANDLE queue, RESULT_FILE* file, KSSIZE_T size, KSSIZE_T alignment) {
    // An oversized piece gets its own allocation and leaves the current block in use.
    if (size > kResultFileBlock) {
        return DBCAllocS(queue, file->heap, size);
    }
    // A new block is aligned for any value record; within one, a piece
    // starts at the next multiple of its alignment.
    const KSSIZE_T skip =
        file->buffer == nullptr
            ? 0
            : (alignment - static_cast<KSSIZE_T>(reinterpret_cast<std::uintptr_t>(file->buffer) %
                                                 static_cast<std::uintptr_t>(alignment))) %
                  alignment;
    // With alignment 8 and a buffer 3 bytes past a multiple, skip is (8 - 3) % 8 = 5, so a 16-byte
    // piece needs 21 bytes left. With fewer, the rest of the block is given up and a new one
    // started.
    if (file->buffer == nullptr || file->size < skip + size) {
        file->buffer = static_cast<KSBYTE_T*>(DBCAllocS(queue, file->heap, kResultFileBlock));
        file->size = file->buffer != nullptr ? kResultFileBlock : 0;
        if (file->buffer == nullptr) {
            return nullptr;
        }
    } else {
        file->buffer += skip;
        file->size -= skip;
    }
    void* piece = file->buffer;
    file->buffer += size;
    file->size -= size;
    return piece;
}

bool PutRowImage(DBCHANDLE queue, RESULT_FILE* file, long row, const DBCVALUE* values,
                 int columns) {
    const auto count = static_cast<KSSIZE_T>(columns) + 1;
    auto* image = static_cast<DBCVALUE*>(Take(queue, file, count * sizeof(DBCVALUE)));
    if (image == nullptr) {
        return false;
    }
    // This copies the pointers too, which still lead to the caller's data until the loop replaces
    // them.
    std::memcpy(image, values, count * sizeof(DBCVALUE));
    for (int i = 1; i <= columns; ++i) {
        DBCVALUE& value = image[i];
        if (value.type == DBC_VALUE_CHAR) {
            const KSSIZE_T length =
                ValueDataLength(value.data.string.length, value.data.string.data);
            void* copy = CopyData(queue, file, value.data.string.data, length);
            if (copy == nullptr) {
                return false;
            }
            // Only the pointer changes. The length stays as given, so a value marked DBC_NTS
            // depends on the NUL that CopyData adds.
            value.data.string.data = static_cast<KSCHAR_T*>(copy);
        } else if (value.type == DBC_VALUE_BINARY) {
            const KSSIZE_T length =
                ValueDataLength(value.data.binary.length, value.data.binary.data);
            void* copy = CopyData(queue, file, value.data.binary.data, length);
            if (copy == nullptr) {
                return false;
            }
            value.data.binary.data = static_cast<KSBYTE_T*>(copy);
        }
    }
    // The row is entered only after its data is copied, so a failed copy never leaves a
    // half-finished row to be read. The range check comes before the cast to int.
    if (row < 1 || row > INT32_MAX ||
        ks_tbput(file->row_array, static_cast<int>(row), image) == 0) {
        dbc::RegisterNoMemory(queue);
        return false;
    }
    return true;
}

bool GetRowImage(const RESULT_FILE* file, long row, DBCVALUE* values, int columns) {
    const auto count = static_cast<KSSIZE_T>(columns) + 1;
    // Cleared first, so a missing row leaves zeroed values rather than those of the row read
    // before.
    std::memset(static_cast<void*>(values), 0, count * sizeof(DBCVALUE));
    if (file == nullptr || row < 1 || row > INT32_MAX) {
        return false;
    }
    const auto* image =
        static_cast<const DBCVALUE*>(ks_tbget(file->row_array, static_cast<int>(row)));
    if (image == nullptr) {
        return false;
    }
    // The image does not record its size, so `columns` must not exceed the count the row was
    // stored with.
    std::memcpy(static_cast<void*>(values), image, count * sizeof(DBCVALUE));
    return true;
}

}  // namespace ks::sql::execution
