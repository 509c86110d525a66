// Key comparison of the temporary files.

#include <algorithm>
#include <bit>
#include <cstring>
#include <tuple>

#include "lib/base/containers/vmem.h"
#include "lib/dbc/datatypes/value_types.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/files/tempindex/tempindex_access.h"
#include "lib/files/tempindex/tempindex_file.h"

namespace ks::files::temp {
namespace {

template <typename T>
int Order(const T& left, const T& right) {
    return left < right ? -1 : (right < left ? 1 : 0);
}

template <typename T>
T Load(const KSBYTE_T* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// An unsigned integer of sizeof(T) bytes in the given byte order, read at once.
template <typename T>
std::uint64_t LoadWhole(const KSBYTE_T* bytes, bool big_endian) {
    T value = Load<T>(bytes);
    if (big_endian != (std::endian::native == std::endian::big)) {
        if constexpr (sizeof(T) == 2) {
            value = __builtin_bswap16(value);
        } else if constexpr (sizeof(T) == 4) {
            value = __builtin_bswap32(value);
        } else if constexpr (sizeof(T) == 8) {
            value = __builtin_bswap64(value);
        }
    }
    return value;
}

// A signed integer of `length` bytes (1 to 8), most or least significant
// first. The usual lengths are read whole; the others byte by byte.
std::int64_t LoadInteger(const KSBYTE_T* bytes, std::uint32_t length, bool big_endian) {
    std::uint64_t value = 0;
    switch (length) {
        case 1:
            value = bytes[0];
            break;
        case 2:
            value = LoadWhole<std::uint16_t>(bytes, big_endian);
            break;
        case 4:
            value = LoadWhole<std::uint32_t>(bytes, big_endian);
            break;
        case 8:
            return static_cast<std::int64_t>(LoadWhole<std::uint64_t>(bytes, big_endian));
        default:
            for (std::uint32_t i = 0; i < length; ++i) {
                value = (value << 8) | bytes[big_endian ? i : length - 1 - i];
            }
            break;
    }
    unsigned shift = 64 - 8 * length;
    return static_cast<std::int64_t>(value << shift) >> shift;
}

int CompareDouble(double left, double right) {
    // Unordered values (NaN) compare equal.
    return left < right ? -1 : (left > right ? 1 : 0);
}

int CompareIntegers(const Component& c, const KSBYTE_T* left, const KSBYTE_T* right) {
    const bool big_endian = c.type == kBigEndianInteger;
    return Order(LoadInteger(left, c.length, big_endian), LoadInteger(right, c.length, big_endian));
}

int CompareComponent(const Component& c, std::uint32_t length, const KSBYTE_T* left,
                     const KSBYTE_T* right) {
    switch (c.type) {
        case kChar:
            return DBCStrSortS(
                reinterpret_cast<const KSTCHAR_T*>(left), static_cast<DBCLEN>(length),
                reinterpret_cast<const KSTCHAR_T*>(right), static_cast<DBCLEN>(length));
        case kInteger:
        case kBigEndianInteger:
            return CompareIntegers(c, left, right);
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

// The bytes of `key` in the record of `element`, else copied into `scratch`
// (the store keeps them in a file or across two blocks).
[[gnu::noinline]] RecordView CopiedView(const Key& key, RECDESC element,
                                        std::vector<KSBYTE_T>& scratch) {
    ks_vmget(key.file->vmem, PositionOf(element) + 1 + key.span_begin,
             key.span_end - key.span_begin, scratch.data() + key.span_begin);
    return {scratch.data(), 0};
}

// The bytes of `key` in the record of `element`: in place when the store
// keeps them in memory within one block, else copied into `scratch`.
RecordView ViewOf(const Key& key, RECDESC element, std::vector<KSBYTE_T>& scratch) {
    if (element == key.context.recdesc) {
        return {key.context.record, 0};
    }
    const std::uint32_t begin = PositionOf(element) + 1 + key.span_begin;
    if (const KSBYTE_T* bytes = BytesInPlace(*key.file, begin, key.span_end - key.span_begin)) {
        return {bytes, key.span_begin};
    }
    return CopiedView(key, element, scratch);
}

}  // namespace

std::uint32_t GetCompareLength(const Component& c, std::uint32_t MaxKeyLength,
                               std::uint32_t compared) {
    const bool cut = MaxKeyLength != 0 && (c.type == kBinary || c.type == kChar);
    return cut ? std::min(c.length, MaxKeyLength - compared) : c.length;
}

int CompareRecords(const KeyLayout& key, std::uint32_t MaxKeyLength, const KSBYTE_T* left,
                   const KSBYTE_T* right) {
    return CompareViews(key, MaxKeyLength, {left, 0}, {right, 0});
}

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
    const RecordView left = ViewOf(*key, element, file.left);
    const RecordView right = ViewOf(*key, node_element, file.right);
    if (key->lone_integer) {
        const Component& c = key->layout.components.front();
        const int order = CompareIntegers(c, left.bytes + (c.offset - left.origin),
                                          right.bytes + (c.offset - right.origin));
        return c.asc ? order : -order;
    }
    return CompareViews(key->layout, key->context.keylen, left, right);
}

RECDESC SearchFirstEqual(Key& key, KSHANDLE cursor) {
    if (!key.lone_integer) {
        return ks_trsetpos(cursor, KS_TR_SEARCH_FIRST, kProbe);
    }
    File& file = *key.file;
    const Component& c = key.layout.components.front();
    const bool big_endian = c.type == kBigEndianInteger;
    const std::int64_t probe = LoadInteger(key.context.record + c.offset, c.length, big_endian);
    auto order = [&](void* element) {
        const RecordView view = ViewOf(key, element, file.right);
        const int found =
            Order(probe, LoadInteger(view.bytes + (c.offset - view.origin), c.length, big_endian));
        return c.asc ? found : -found;
    };
    return ks::tree::SearchFirst(static_cast<ks::tree::PTREEPOS>(cursor), order);
}

}  // namespace ks::files::temp
