// Texts and bytes of the administration records, copied into their heap.
#pragma once

#include <string_view>

#include "lib/base/platform/entryguard.h"
#include "lib/base/memory/heap.h"
#include "lib/base/containers/list.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/types.h"

namespace ks::brisant {

// A NUL-terminated copy of `text` in `heap` (empty too), or null with
// "HY001".
KSTCHAR_T* CopyText(DBCHANDLE queue, KSHEAP heap, std::string_view text);
// A copy of `length` bytes in `heap`; null for none, or with "HY001".
KSBYTE_T* CopyBytes(DBCHANDLE queue, KSHEAP heap, const KSBYTE_T* bytes, DBCLEN length);
// A zero-filled block of `size` bytes, or null with "HY001".
void* AllocZeroed(DBCHANDLE queue, KSHEAP heap, KSSIZE_T size);
// Frees a block of a record (null is accepted).
void FreeBlock(void* block);

// The text of a record, empty for null.
inline std::string_view View(const KSTCHAR_T* text) {
    return text == nullptr ? std::string_view() : std::string_view(text);
}

// The first element of a list (null for none or a null list).
inline void* FirstOf(KSLIST list) {
    return list != nullptr ? ks_lssetpos(list, KS_LS_FIRST, nullptr) : nullptr;
}

// Runs an exported record operation; an exception becomes an error in the
// queue and `failure`.
template <typename Result, typename Body>
Result Guarded(DBCHANDLE queue, Result failure, Body body) {
    return ks::GuardEntry<>(failure, body, ks::dbc::ReportTo(queue));
}

}  // namespace ks::brisant
