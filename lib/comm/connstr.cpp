// Connection strings parsed into keyword pairs, the last value of a keyword, decimal values.
#include "lib/comm/connstr.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "lib/dbc/strings/attr.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/dbclist.h"
#include "lib/dbc/strings/dbcstring.h"

namespace ks::comm {

// The list is created on this heap, so it goes with it. Neither list() nor the views passed to a
// visitor may be used after the object is gone.
ParsedAttributes::~ParsedAttributes() {
    DBCDestroyHeapS(heap_);
}

// Meant for one call per object, as the destructor destroys only the heap of the latest call.
bool ParsedAttributes::Parse(DBCHANDLE hMsgQueue, KSSIZE_T heap_size, const KSCHAR_T* text,
                             DBCLEN length) {
    heap_ = DBCCreateHeapS(hMsgQueue, heap_size);
    if (heap_ == nullptr) {
        return false;
    }
    list_ = DBCCreateListS(hMsgQueue, heap_);
    return list_ != nullptr && DBCParseAttributeStringS(hMsgQueue, heap_, list_, text, length) >= 0;
}

bool ParsedAttributes::Pair(int n, const char*& keyword, const char*& value) const {
    // Without a list there are no pairs, so ForEachValue on an object that was not parsed visits
    // nothing.
    if (list_ == nullptr) {
        return false;
    }
    const auto* pair = static_cast<const DBCATTR_S*>(ks_lssetpos(list_, KS_LS_NUMBER, &n));
    if (pair == nullptr) {
        return false;
    }
    keyword = pair->keyword;
    value = pair->value;
    return true;
}

bool LastAttributeValue(DBCHANDLE hMsgQueue, const KSCHAR_T* ConnStr, DBCLEN cConnStr,
                        bool (*matches)(std::string_view keyword), std::size_t capacity,
                        std::string& value) {
    ParsedAttributes attributes;
    if (!attributes.Parse(hMsgQueue, 2048, ConnStr, cConnStr)) {
        return false;
    }
    // Each match overwrites the one before: "a" followed by "b" gives "b". With no match it stays
    // empty and the function still returns true, so callers can't tell a missing keyword from the
    // result alone.
    std::string last;
    attributes.ForEachValue([&](std::string_view keyword, std::string_view text) {
        if (matches(keyword)) {
            last = text;
        }
    });
    // The capacity counts the terminator: 2000 leaves room for 1999 characters.
    std::vector<char> copy(capacity, '\0');
    DBCStrCpyS(hMsgQueue, copy.data(), static_cast<DBCLEN>(capacity), last.c_str(),
               static_cast<DBCLEN>(last.size()));
    value = copy.data();
    return true;
}

std::int32_t DecimalValue(std::string_view text) {
    // strtol needs a terminated string, which a view does not promise, hence the copy.
    const std::string copy(text.substr(0, 127));
    errno = 0;
    const long value = std::strtol(copy.c_str(), nullptr, 10);
    // Where `long` has 64 bits, "3000000000" arrives intact and is clamped to 2147483647; where it
    // has 32, strtol has already stopped at that limit.
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace ks::comm
