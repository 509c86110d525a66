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

// The component that alone decides the order of the key's probe over the
// bytes its search asks for, and in `length` the bytes it compares: a
// leading text or binary component those bytes do not pass, or the key's
// only one.
const Component* DecidingComponent(const Key& key, std::uint32_t& length) {
    const std::vector<Component>& components = key.layout.components;
    if (components.empty() ||
        (components.front().type != kChar && components.front().type != kBinary)) {
        return nullptr;
    }
    const Component& c = components.front();
    const std::uint32_t keylen = key.context.keylen;
    if (components.size() != 1 && (keylen == 0 || keylen > c.length)) {
        return nullptr;
    }
    length = GetCompareLength(c, keylen, 0);
    return &c;
}

// -1, 0 or 1 of `length` bytes as memcmp orders them, eight at a time: the
// descent compares short keys at every level, where a call of memcmp
// costs more than the comparison.
int CompareBytes(const KSBYTE_T* left, const KSBYTE_T* right, std::uint32_t length) {
    for (; length >= 8; length -= 8, left += 8, right += 8) {
        const std::uint64_t l = LoadWhole<std::uint64_t>(left, true);
        const std::uint64_t r = LoadWhole<std::uint64_t>(right, true);
        if (l != r) {
            return l < r ? -1 : 1;
        }
    }
    for (; length > 0; --length, ++left, ++right) {
        if (*left != *right) {
            return *left < *right ? -1 : 1;
        }
    }
    return 0;
}

// The first `length` (> 0) bytes of component `c` in the record of an
// element: where the memory store keeps them, in place without the view of
// the key's whole span (a record's bytes lie after its slot's indicator
// byte); else through ViewOf.
class ComponentBytes {
  public:
    ComponentBytes(const Key& key, const Component& c, std::uint32_t length)
        : key_(key), file_(*key.file), c_(c), skip_(1 + c.offset), length_(length) {}
    const KSBYTE_T* operator()(RECDESC element) const {
        if (element != key_.context.recdesc && length_ != 0) {
            if (const KSBYTE_T* bytes = BytesInPlace(file_, PositionOf(element) + skip_, length_)) {
                return bytes;
            }
        }
        const RecordView view = ViewOf(key_, element, file_.right);
        return view.bytes + (c_.offset - view.origin);
    }

  private:
    const Key& key_;
    File& file_;
    const Component& c_;
    std::uint32_t skip_;
    std::uint32_t length_;
};

// Runs `search` with the probe's order against an element by the deciding
// component `c` alone, as CompareNodes has it; the probe's bytes are taken
// (and a text trimmed) once for the whole search.
template <typename Search>
auto SearchByComponent(Key& key, const Component& c, std::uint32_t length, Search&& search) {
    const KSBYTE_T* probe = key.context.record + c.offset;
    const ComponentBytes bytes_of(key, c, length);
    if (c.type == kChar) {
        const ks::dbc::SortProbe text(reinterpret_cast<const KSTCHAR_T*>(probe),
                                      static_cast<DBCLEN>(length));
        return search([&](void* element) {
            const int order = text.Compare(reinterpret_cast<const KSTCHAR_T*>(bytes_of(element)),
                                           static_cast<DBCLEN>(length));
            return c.asc ? order : -order;
        });
    }
    return search([&](void* element) {
        const int order = CompareBytes(probe, bytes_of(element), length);
        return c.asc ? order : -order;
    });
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
    auto* pos = static_cast<ks::tree::PTREEPOS>(cursor);
    if (key.lone_integer) {
        const Component& c = key.layout.components.front();
        const bool big_endian = c.type == kBigEndianInteger;
        const std::int64_t probe = LoadInteger(key.context.record + c.offset, c.length, big_endian);
        const ComponentBytes bytes_of(key, c, c.length);
        auto order = [&](void* element) {
            const int found = Order(probe, LoadInteger(bytes_of(element), c.length, big_endian));
            return c.asc ? found : -found;
        };
        return ks::tree::SearchFirst(pos, order);
    }
    std::uint32_t length = 0;
    if (const Component* c = DecidingComponent(key, length)) {
        return SearchByComponent(key, *c, length,
                                 [pos](auto&& order) { return ks::tree::SearchFirst(pos, order); });
    }
    return ks_trsetpos(cursor, KS_TR_SEARCH_FIRST, kProbe);
}

RECDESC SearchBound(Key& key, KSHANDLE cursor, bool strict, bool* equal) {
    auto* pos = static_cast<ks::tree::PTREEPOS>(cursor);
    std::uint32_t length = 0;
    if (const Component* c = DecidingComponent(key, length)) {
        return SearchByComponent(key, *c, length, [pos, strict, equal](auto&& order) {
            return ks::tree::SearchLowerBound(pos, order, strict, equal);
        });
    }
    auto order = [&key](void* element) { return CompareNodes(&key, kProbe, element); };
    return ks::tree::SearchLowerBound(pos, order, strict, equal);
}

int ProbeOrder(Key& key, RECDESC element) {
    std::uint32_t length = 0;
    if (const Component* c = key.lone_integer ? nullptr : DecidingComponent(key, length)) {
        return SearchByComponent(key, *c, length,
                                 [element](auto&& order) { return order(element); });
    }
    return CompareNodes(&key, kProbe, element);
}

}  // namespace ks::files::temp
