// Connection strings parsed into their keywords (lib/dbc/strings/attr.h), on a heap
// of their own that lives as long as the object.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/base/memory/heap.h"
#include "lib/base/containers/list.h"
#include "lib/dbc/messages/types.h"

namespace ks::comm {

class ParsedAttributes {
  public:
    ParsedAttributes() = default;
    ~ParsedAttributes();
    ParsedAttributes(const ParsedAttributes&) = delete;
    ParsedAttributes& operator=(const ParsedAttributes&) = delete;

    // False when the heap, the list or the parse fails (reported in the queue).
    bool Parse(DBCHANDLE hMsgQueue, KSSIZE_T heap_size, const KSCHAR_T* text, DBCLEN length);
    KSLIST list() const { return list_; }

    // Calls visit(keyword, value) for every pair that has a keyword and a
    // non-empty value, in the order of the string.
    template <typename Visit>
    void ForEachValue(Visit visit) const;

  private:
    // The n-th pair (from 1) as keyword and value, false past the end.
    bool Pair(int n, const char*& keyword, const char*& value) const;

    KSHEAP heap_ = nullptr;
    KSLIST list_ = nullptr;
};

template <typename Visit>
void ParsedAttributes::ForEachValue(Visit visit) const {
    const char* keyword = nullptr;
    const char* value = nullptr;
    for (int n = 1; Pair(n, keyword, value); ++n) {
        if (keyword != nullptr && value != nullptr && *value != '\0') {
            visit(std::string_view(keyword), std::string_view(value));
        }
    }
}

// The value of the last attribute whose keyword `matches` (among those with
// a value), cut to `capacity` - 1 characters as DBCStrCpyS cuts, with
// "01004"; false when the string does not parse (reported in the queue).
bool LastAttributeValue(DBCHANDLE hMsgQueue, const KSCHAR_T* ConnStr, DBCLEN cConnStr,
                        bool (*matches)(std::string_view keyword), std::size_t capacity,
                        std::string& value);

// A decimal number as the C library's strtol reads it from at most 127
// characters; 0 when the text holds none.
std::int32_t DecimalValue(std::string_view text);

}  // namespace ks::comm
