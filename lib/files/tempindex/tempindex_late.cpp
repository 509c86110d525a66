// Keys that take records late: records waiting outside a key's tree, sorted and indexed at once.
#include "lib/files/tempindex/tempindex_late.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/dbcvmem.h"
#include "lib/files/tempindex/tempindex_access.h"
#include "lib/files/tempindex/tempindex_prefix.h"

namespace ks::files::temp {
namespace {

// True when a double component of `key` holds a value without order (NaN)
// in one of `elements`: it compares equal to every value, so only the
// insertions one by one give the order they always gave.
bool HoldsUnordered(const Key& key, const std::vector<RECDESC>& elements) {
    for (const Component& c : key.layout.components) {
        if (c.type != kDouble) {
            continue;
        }
        for (RECDESC e : elements) {
            double value = 0;
            ks_vmget(key.file->vmem, PositionOf(e) + 1 + c.offset, sizeof value,
                     reinterpret_cast<KSBYTE_T*>(&value));
            if (std::isnan(value)) {
                return true;
            }
        }
    }
    return false;
}

// Inserts `elements` into the tree of `key` one by one; false when one could
// not be placed, whose record is then marked deleted.
bool InsertEach(DBCHANDLE queue, Key& key, const std::vector<RECDESC>& elements) {
    bool all = true;
    File& file = *key.file;
    for (RECDESC e : elements) {
        if (ks::dbc::SuccessOrNoMemory(queue, ks_trinsert(key.tree, e) != 0) == DBC_SUCCESS) {
            continue;
        }
        all = false;
        KSBYTE_T indicator = kDeletedBit;
        if (DBCGetVMemS(queue, file.vmem, PositionOf(e), 1, &indicator) == DBC_SUCCESS &&
            (indicator & kDeletedBit) == 0) {
            indicator |= kDeletedBit;
            if (DBCPutVMemS(queue, file.vmem, PositionOf(e), 1, &indicator) == DBC_SUCCESS) {
                --file.record_count;
                ++file.delete_count;
            }
        }
    }
    return all;
}

struct SortEntry {
    KeyNumber prefix;
    RECDESC element;
};

// Sorts `elements` by `key`, equal ones in the order given. Where the key's
// leading bytes tell two records apart, or hold the whole key, their numbers
// decide without reading the records again (a column of many equal values
// would otherwise read two records for every comparison of equals).
void SortByKey(Key& key, std::vector<RECDESC>& elements) {
    std::vector<SortEntry> entries(elements.size());
    const bool prefixed = HasPrefix(key.layout);
    const bool whole = prefixed && PrefixHoldsKey(key.layout);
    std::vector<KSBYTE_T> record(key.file->layout.reclen);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        entries[i] = {{}, elements[i]};
        if (prefixed) {
            ks_vmget(key.file->vmem, PositionOf(elements[i]) + 1, key.file->layout.reclen,
                     record.data());
            entries[i].prefix = KeyPrefix(key.layout, record.data());
        }
    }
    const auto before = [&key, whole](const SortEntry& a, const SortEntry& b) {
        if (a.prefix != b.prefix) {
            return a.prefix < b.prefix;
        }
        return !whole && CompareNodes(&key, a.element, b.element) < 0;
    };
    // Rows often arrive in the key's order already (read by a key over the
    // same columns): the check stops at the first pair out of order.
    if (std::is_sorted(entries.begin(), entries.end(), before)) {
        return;
    }
    std::stable_sort(entries.begin(), entries.end(), before);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        elements[i] = entries[i].element;
    }
}

void IndexKey(DBCHANDLE queue, Key& key, std::vector<RECDESC>& elements) {
    if (key.tree->root == nullptr && elements.size() > 1 && !HoldsUnordered(key, elements)) {
        SortByKey(key, elements);
        if (ks_trbuild(key.tree, elements.data(), elements.size()) != 0) {
            return;
        }
        // Memory short: one by one, each failure reported on its own, in
        // the order written.
        std::sort(elements.begin(), elements.end());
    }
    InsertEach(queue, key, elements);
}

}  // namespace

void IndexWaiting(DBCHANDLE queue, File& file) {
    if (file.indexed_size >= file.size) {
        file.indexed_size = file.size;
        return;
    }
    const bool any = std::any_of(file.keys.begin(), file.keys.end(), TakesLate);
    std::vector<RECDESC> elements;
    if (any) {
        elements.reserve((file.size - file.indexed_size) / file.slot_size());
        for (std::uint32_t position = file.indexed_size; position < file.size;
             position += file.slot_size()) {
            elements.push_back(RecDescOf(position));
        }
    }
    file.indexed_size = file.size;
    const auto last = std::find_if(file.keys.rbegin(), file.keys.rend(), TakesLate);
    for (Key& key : file.keys) {
        if (!TakesLate(key)) {
            continue;
        }
        // The last key takes the elements themselves, the others a copy.
        if (&key == &*last) {
            IndexKey(queue, key, elements);
        } else {
            std::vector<RECDESC> order = elements;
            IndexKey(queue, key, order);
        }
    }
}

}  // namespace ks::files::temp
