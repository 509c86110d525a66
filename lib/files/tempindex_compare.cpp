// Key comparison of the temporary files.

#include <algorithm>
#include <cstring>
#include <new>
#include <tuple>

#include "lib/base/table.h"
#include "lib/base/vmem.h"
#include "lib/dbc/dbcstring.h"
#include "lib/dbc/value_types.h"
#include "lib/files/tempindex_file.h"

namespace ks::files::temp {
namespace {

// Orders the records of a temporary indexed file by key, for tree searches and for checks of one
// record against another. CompareNodes starts from two tree elements and CompareRecords from two
// plain records, and both end in CompareViews, which walks the key's components until one differs.
// ViewOf turns an element into bytes, read in place from the store where it can. The block cache
// and the two scratch buffers belong to the File and are shared by its keys, so a view holds only
// until the next comparison.
template <typename T>
int Order(const T& left, const T& right) {
    return left < right ? -1 : (right < left ? 1 : 0);
}

// Copies the value out because a key field may lie at an address that is not aligned for T.
template <typename T>
T Load(const KSBYTE_T* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// A signed integer of `length` bytes, most or least significant first.
std::int64_t LoadInteger(const KSBYTE_T* bytes, std::uint32_t length, bool big_endian) {
    std::uint64_t value = 0;
    for (std::uint32_t i = 0; i < length; ++i) {
        value = (value << 8) | bytes[big_endian ? i : length - 1 - i];
    }
    // Moves the value's sign bit up to bit 63 and back, which extends the sign: the two bytes FF
    // FE become -2 with a shift of 48. The length must be 1 to 8, as 0 would shift by 64.
    unsigned shift = 64 - 8 * length;
    return static_cast<std::int64_t>(value << shift) >> shift;
}

int CompareDouble(double left, double right) {
    // Unordered values (NaN) compare equal.
    return left < right ? -1 : (left > right ? 1 : 0);
}

int CompareComponent(const Component& c, std::uint32_t length, const KSBYTE_T* left,
                     const KSBYTE_T* right) {
    switch (c.type) {
        case kChar:
            return DBCStrCollS(
                reinterpret_cast<const KSTCHAR_T*>(left), static_cast<DBCLEN>(length),
                reinterpret_cast<const KSTCHAR_T*>(right), static_cast<DBCLEN>(length));
        case kInteger:
        case kBigEndianInteger: {
            const bool big_endian = c.type == kBigEndianInteger;
            // Numbers are compared at their full c.length, as a cut number would have no meaning.
            return Order(LoadInteger(left, c.length, big_endian),
                         LoadInteger(right, c.length, big_endian));
        }
        case kDouble:
            return CompareDouble(Load<double>(left), Load<double>(right));
        case kDate: {
            auto l = Load<DBCDATE>(left);
            auto r = Load<DBCDATE>(right);
            return Order(std::tie(l.year, l.month, l.day), std::tie(r.year, r.month, r.day));
        }
        case kTime: {
            auto l = Load<DBCTIME>(left);
            auto r = Load<DBCTIME>(right);
            return Order(std::tie(l.hour, l.minute, l.second),
                         std::tie(r.hour, r.minute, r.second));
        }
        case kTimestamp: {
            auto l = Load<DBCTIMESTAMP>(left);
            auto r = Load<DBCTIMESTAMP>(right);
            return Order(std::tie(l.year, l.month, l.day, l.hour, l.minute, l.second, l.fraction),
                         std::tie(r.year, r.month, r.day, r.hour, r.minute, r.second, r.fraction));
        }
        default: {
            int order = std::memcmp(left, right, length);
            return order < 0 ? -1 : (order > 0 ? 1 : 0);
        }
    }
}

// The address of block `index` (from 0) of the file's memory store, kept
// for the next comparisons; null for a block never written.
const KSBYTE_T* BlockAt(File& file, std::uint32_t index) {
    // A null entry is looked up again, because the block may have been written since the last
    // time.
    if (index < file.blocks.size() && file.blocks[index] != nullptr) {
        return file.blocks[index];
    }
    // The store's table counts its blocks from 1, the cache from 0.
    const auto* block =
        static_cast<const KSBYTE_T*>(ks_tbget(file.vmem->table, static_cast<int>(index + 1)));
    if (block != nullptr) {
        try {
            if (index >= file.blocks.size()) {
                file.blocks.resize(index + 1, nullptr);
            }
            file.blocks[index] = block;
        } catch (const std::bad_alloc&) {
            // Found again through the store's table next time.
        }
    }
    return block;
}

// The bytes of `key` in the record of `element`: in place when the store
// keeps them in memory within one block, else copied into `scratch`.
RecordView ViewOf(const Key& key, RECDESC element, std::vector<KSBYTE_T>& scratch) {
    // The record being sought or inserted is read from the caller's memory, so it needs no slot in
    // the store. It has no indicator byte in front, hence origin 0.
    if (element == key.context.recdesc) {
        return {key.context.record, 0};
    }
    KSVMEM vmem = key.file->vmem;
    // The 1 skips the slot's indicator byte, so begin is the store position of the first key byte.
    std::uint32_t begin = PositionOf(element) + 1 + key.span_begin;
    std::uint32_t size = key.span_end - key.span_begin;
    constexpr std::uint32_t kBlock = ks::vmem::kBlockSize;
    if (vmem->type == KS_VM_MEMORY && begin / kBlock == (begin + size - 1) / kBlock) {
        const KSBYTE_T* block = BlockAt(*key.file, begin / kBlock);
        if (block != nullptr) {
            // The bytes start at span_begin, not at the record's start, and the origin says so:
            // with span_begin 4, a component at offset 6 is found at bytes + 2.
            return {block + begin % kBlock, key.span_begin};
        }
    }
    // Copied to its usual offset within the record, so the origin is 0; scratch must hold at least
    // span_end bytes.
    ks_vmget(vmem, begin, size, scratch.data() + key.span_begin);
    return {scratch.data(), 0};
}

}  // namespace

// Needs compared < MaxKeyLength when there is a limit, or the subtraction wraps; CompareViews
// returns before that can happen.
std::uint32_t GetCompareLength(const Component& c, std::uint32_t MaxKeyLength,
                               std::uint32_t compared) {
    const bool cut = MaxKeyLength != 0 && (c.type == kBinary || c.type == kChar);
    return cut ? std::min(c.length, MaxKeyLength - compared) : c.length;
}

int CompareRecords(const KeyLayout& key, std::uint32_t MaxKeyLength, const KSBYTE_T* left,
                   const KSBYTE_T* right) {
    return CompareViews(key, MaxKeyLength, {left, 0}, {right, 0});
}

// A MaxKeyLength of 0 compares the whole key. With a limit of 10 and two kChar components of 6 and
// 8 bytes, the second is compared over 4 bytes only. A number that begins within the limit counts
// whole.
int CompareViews(const KeyLayout& key, std::uint32_t MaxKeyLength, RecordView left,
                 RecordView right) {
    std::uint32_t compared = 0;
    for (const Component& c : key.components) {
        if (MaxKeyLength != 0 && compared >= MaxKeyLength) {
            return 0;
        }
        const std::uint32_t length = GetCompareLength(c, MaxKeyLength, compared);
        int order = CompareComponent(c, length, left.bytes + (c.offset - left.origin),
                                     right.bytes + (c.offset - right.origin));
        if (order != 0) {
            return c.asc ? order : -order;
        }
        compared += c.length;
    }
    return 0;
}

int CompareNodes(void* param, void* element, void* node_element) {
    auto* key = static_cast<Key*>(param);
    File& file = *key->file;
    // Each side has its own scratch buffer, since both records may have to be copied for the same
    // comparison.
    return CompareViews(key->layout, key->context.keylen, ViewOf(*key, element, file.left),
                        ViewOf(*key, node_element, file.right));
}

}  // namespace ks::files::temp
