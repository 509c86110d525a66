// Index tables: pointers numbered from 1 in zero-filled areas found through a directory.
#include "lib/base/containers/table.h"

#include <cstring>

namespace {

using ks::list::PELEMENT;

// Bytes of one area; false when they cannot be counted in a size_t.
bool AreaBytes(int count, std::size_t& bytes) {
    if (count < 1 || static_cast<std::size_t>(count) > SIZE_MAX / sizeof(void*)) {
        return false;
    }
    bytes = static_cast<std::size_t>(count) * sizeof(void*);
    return true;
}

// Makes room in the directory for one more area, doubling it.
bool GrowDirectory(KSTABLE table) {
    if (table->made < table->capacity) {
        return true;
    }
    const int capacity = table->capacity == 0 ? 8 : table->capacity * 2;
    if (capacity <= table->capacity) {
        return false;
    }
    auto* directory = static_cast<void***>(
        ks_hpalloc(table->heap, static_cast<std::size_t>(capacity) * sizeof(void**)));
    if (directory == nullptr) {
        return false;
    }
    if (table->directory != nullptr) {
        std::memcpy(directory, table->directory,
                    static_cast<std::size_t>(table->made) * sizeof(void**));
        ks_hpfree(table->directory);
    }
    table->directory = directory;
    table->capacity = capacity;
    return true;
}

// Appends a zero-filled area; null when memory is short.
void** AppendArea(KSTABLE table) {
    std::size_t bytes = 0;
    AreaBytes(table->count, bytes);
    if (!GrowDirectory(table)) {
        return nullptr;
    }
    auto* area = static_cast<void**>(ks_hpalloc(table->heap, bytes));
    if (area == nullptr) {
        return nullptr;
    }
    if (ks_lsinsert(table->areas, KS_LS_TAIL, area) == 0) {
        ks_hpfree(area);
        return nullptr;
    }
    std::memset(area, 0, bytes);
    table->directory[table->made++] = area;
    if (table->first == nullptr) {
        table->first = area;
    }
    return area;
}

// The slot of entry `pos` (from 1), or null when its area does not exist
// and `create` is false or memory is short.
void** Slot(KSTABLE table, int pos, bool create) {
    const int index = (pos - 1) / table->count;
    while (index >= table->made) {
        if (!create || AppendArea(table) == nullptr) {
            return nullptr;
        }
    }
    return table->directory[index] + (pos - 1) % table->count;
}

// The slot of entry `pos` (from 1) where the first area holds it, else
// null. Most tables never pass their first area: their entries are found
// without a division, and without the set-up of the general lookup.
inline void** FirstAreaSlot(KSTABLE table, int pos) {
    return pos <= table->count && table->first != nullptr ? table->first + (pos - 1) : nullptr;
}

}  // namespace

KSTABLE ks_tbcreate(KSHEAP Heap, int Count) {
    std::size_t area_bytes = 0;
    if (!AreaBytes(Count, area_bytes)) {
        return nullptr;
    }
    KSHEAP heap = Heap != nullptr ? Heap : ks_hpcreate(area_bytes);
    if (heap == nullptr) {
        return nullptr;
    }
    auto* table = static_cast<KSTABLE>(ks_hpalloc(heap, sizeof(ks::table::tagTAB)));
    KSLIST areas = table != nullptr ? ks_lscreate(heap) : nullptr;
    if (areas == nullptr) {
        if (Heap == nullptr) {
            ks_hpdestroy(heap);
        } else {
            ks_hpfree(table);
        }
        return nullptr;
    }
    *table = {heap, Heap != nullptr ? 1 : 0, Count, areas, nullptr, nullptr, 0, 0};
    return table;
}

int ks_tbdestroy(KSTABLE Table) {
    if (Table == nullptr) {
        return 0;
    }
    if (Table->heaptype == 0) {
        return ks_hpdestroy(Table->heap);
    }
    for (PELEMENT node = Table->areas->first; node != nullptr; node = node->next) {
        ks_hpfree(node->element);
    }
    if (Table->directory != nullptr) {
        ks_hpfree(Table->directory);
    }
    ks_lsdestroy(Table->areas);
    ks_hpfree(Table);
    return -1;
}

int ks_tbput(KSTABLE Table, int Pos, void* pElement) {
    if (Table == nullptr || Pos < 1) {
        return 0;
    }
    void** slot = FirstAreaSlot(Table, Pos);
    slot = slot != nullptr ? slot : Slot(Table, Pos, true);
    if (slot == nullptr) {
        return 0;
    }
    *slot = pElement;
    return -1;
}

// Reading never creates areas, so a lookup of a large or foreign number
// costs no memory.
void* ks_tbget(KSTABLE Table, int Pos) {
    if (Table == nullptr || Pos < 1) {
        return nullptr;
    }
    if (void** slot = FirstAreaSlot(Table, Pos)) {
        return *slot;
    }
    void** slot = Slot(Table, Pos, false);
    return slot != nullptr ? *slot : nullptr;
}
