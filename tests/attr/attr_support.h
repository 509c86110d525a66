// Reads attribute strings and separated lists into plain strings, so that
// tables of cases can state the expected outcome as text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "lib/dbc/strings/attr.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/dbclist.h"
#include "tests/support/queue_records.h"

namespace ks::test {

// A heap and a list for what the parsers produce, freed at the end.
class Parsed {
  public:
    Parsed() : heap_(DBCCreateHeapS(nullptr, 1024)), list_(DBCCreateListS(nullptr, heap_)) {}
    ~Parsed() { DBCDestroyHeapS(heap_); }
    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;

    KSHEAP heap() const { return heap_; }
    KSLIST list() const { return list_; }

    std::vector<const void*> elements() const {
        std::vector<const void*> result;
        for (auto* node = list_->first; node != nullptr; node = node->next) {
            result.push_back(node->element);
        }
        return result;
    }

  private:
    KSHEAP heap_;
    KSLIST list_;
};

// Checks that every range handed out lies inside the characters given.
class Bounds {
  public:
    Bounds(const std::string& text, DBCLEN length)
        : begin_(text.data()),
          end_(text.data() + (length == DBC_NTS ? text.size() : static_cast<size_t>(length))) {}
    bool Inside(const KSCHAR_T* p, DBCLEN n) const {
        return n >= 0 && p >= begin_ && p + n <= end_;
    }

  private:
    const KSCHAR_T* begin_;
    const KSCHAR_T* end_;
};

// Each pair as "keyword=value", "keyword" when the value is null, "<null>"
// for a null keyword.
inline std::vector<std::string> ParseAttributes(const std::string& text, DBCLEN length = DBC_NTS) {
    ScopedQueue queue;
    Parsed parsed;
    EXPECT_EQ(DBCParseAttributeStringS(queue, parsed.heap(), parsed.list(), text.c_str(), length),
              DBC_SUCCESS);
    std::vector<std::string> pairs;
    for (const void* element : parsed.elements()) {
        const auto* pair = static_cast<const DBCATTR_S*>(element);
        EXPECT_EQ(pair->ckeyword, DBC_NTS);
        std::string shown = pair->keyword != nullptr ? pair->keyword : "<null>";
        if (pair->value != nullptr) {
            EXPECT_EQ(pair->cvalue, DBC_NTS);
            shown += "=" + std::string(pair->value);
        }
        pairs.push_back(shown);
    }
    return pairs;
}

// Each pair the iterator hands out, as "keyword=value".
inline std::vector<std::string> IterateAttributes(const std::string& text,
                                                  DBCLEN length = DBC_NTS) {
    ScopedQueue queue;
    Bounds bounds(text, length);
    DBCHANDLE iterator = DBCOpenAttributeStringS(queue, text.c_str(), length);
    EXPECT_NE(iterator, nullptr);
    std::vector<std::string> pairs;
    while (PDBCATTR_S pair = DBCNextAttributeS(queue, iterator)) {
        EXPECT_TRUE(bounds.Inside(pair->keyword, pair->ckeyword) &&
                    bounds.Inside(pair->value, pair->cvalue))
            << "pair " << pairs.size() << " reaches outside the text";
        pairs.push_back(std::string(pair->keyword, pair->ckeyword) + "=" +
                        std::string(pair->value, pair->cvalue));
    }
    EXPECT_EQ(DBCNextAttributeS(queue, iterator), nullptr) << "the end stays the end";
    EXPECT_EQ(DBCCloseAttributeStringS(queue, iterator), DBC_SUCCESS);
    return pairs;
}

// Each item as text, "<null>" for a null element of the parsed list.
inline std::vector<std::string> ParseItems(const std::string& text) {
    ScopedQueue queue;
    Parsed parsed;
    EXPECT_EQ(DBCParseSeparatedListS(queue, parsed.heap(), parsed.list(), text.c_str(), DBC_NTS),
              DBC_SUCCESS);
    std::vector<std::string> items;
    for (const void* element : parsed.elements()) {
        items.push_back(element != nullptr ? static_cast<const char*>(element) : "<null>");
    }
    return items;
}

inline std::vector<std::string> IterateItems(const std::string& text) {
    ScopedQueue queue;
    Bounds bounds(text, DBC_NTS);
    DBCHANDLE iterator = DBCOpenSeparatedListS(queue, text.c_str(), DBC_NTS);
    EXPECT_NE(iterator, nullptr);
    std::vector<std::string> items;
    while (PDBCSTRING_S item = DBCNextSeparatedItemS(queue, iterator)) {
        EXPECT_TRUE(bounds.Inside(item->data, item->length));
        items.emplace_back(item->data, item->length);
    }
    EXPECT_EQ(DBCCloseSeparatedListS(queue, iterator), DBC_SUCCESS);
    return items;
}

}  // namespace ks::test
