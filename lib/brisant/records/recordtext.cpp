// Texts and bytes of the administration records.
#include "lib/brisant/records/recordtext.h"

#include <cstring>

#include "lib/dbc/messages/dbcheap.h"

namespace ks::brisant {

// The zero fill lets a half-built record be released at once: pointers not yet set are null, and
// FreeBlock skips them.
void* AllocZeroed(DBCHANDLE queue, KSHEAP heap, KSSIZE_T size) {
    void* block = DBCAllocS(queue, heap, size);
    if (block != nullptr) {
        std::memset(block, 0, size);
    }
    return block;
}

// The extra byte stays zero and ends the text. An empty text still gets a block of one byte, so
// null can only mean a failed allocation.
KSTCHAR_T* CopyText(DBCHANDLE queue, KSHEAP heap, std::string_view text) {
    auto* copy = static_cast<KSTCHAR_T*>(AllocZeroed(queue, heap, text.size() + 1));
    if (copy != nullptr && !text.empty()) {
        std::memcpy(copy, text.data(), text.size());
    }
    return copy;
}

// Null has two meanings here, so a caller that must notice a failed allocation has to look at the
// length as well.
KSBYTE_T* CopyBytes(DBCHANDLE queue, KSHEAP heap, const KSBYTE_T* bytes, DBCLEN length) {
    if (bytes == nullptr || length <= 0) {
        return nullptr;
    }
    auto* copy = static_cast<KSBYTE_T*>(AllocZeroed(queue, heap, static_cast<KSSIZE_T>(length)));
    if (copy != nullptr) {
        std::memcpy(copy, bytes, static_cast<std::size_t>(length));
    }
    return copy;
}

void FreeBlock(void* block) {
    if (block != nullptr) {
        ks_hpfree(block);
    }
}

}  // namespace ks::brisant
