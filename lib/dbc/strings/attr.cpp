// Parsers and iterators of attribute strings and separated lists, and the
// comparison of two parsed attribute lists.
#include "lib/dbc/strings/attr.h"

#include <new>
#include <string_view>

#include "lib/dbc/strings/attrtoken.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/dbclist.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/messages.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

using ks::attr::ATTRTOKEN;
using ks::attr::HANDLEDATA;

// A copy of `text` in `heap` (null for a blank text). Sets `failed` when the
// copy could not be allocated.
KSCHAR_T* CopyText(DBCHANDLE queue, KSHEAP heap, std::string_view text, bool& failed) {
    KSCHAR_T* copy = DBCStrAllocS(queue, heap, text.data(), static_cast<DBCLEN>(text.size()));
    // A null copy of an empty text is normal, so only a null copy of a non-empty text counts as a
    // failure. The flag is overwritten by each call and must be tested before the next.
    failed = copy == nullptr && !text.empty();
    return copy;
}

KSCHAR_T* Writable(std::string_view text) {
    // The iterators hand out pointers into the caller's string, typed as the
    // records declare them; the library never writes through them.
    return const_cast<KSCHAR_T*>(text.data());
}

// Serves both attribute strings and separated lists, as the two differ only in which function
// advances the handle. The items returned later point into `text`, so it must stay unchanged while
// the handle or its results are in use.
DBCHANDLE OpenIterator(DBCHANDLE queue, const KSCHAR_T* text, DBCLEN length) {
    auto* handle = new (std::nothrow) HANDLEDATA{};
    if (handle == nullptr) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, DBCMSG_NO_MEMORY_S);
        return nullptr;
    }
    handle->context = ks::attr::MakeContext(text, length);
    return handle;
}

// Deleting a null handle does nothing, so closing after a failed open is harmless.
DBCRETURN CloseIterator(DBCHANDLE queue, DBCHANDLE handle) {
    delete static_cast<HANDLEDATA*>(handle);
    return DBCGetMsgCodeS(queue);
}

// A std::string_view must not be built from a null pointer, so a missing pair or keyword becomes
// an empty view. FindKeyword therefore treats null and empty keywords as the same.
std::string_view KeywordOf(const DBCATTR_S* pair) {
    return pair != nullptr && pair->keyword != nullptr ? std::string_view(pair->keyword)
                                                       : std::string_view();
}

const KSCHAR_T* ValueOf(const DBCATTR_S* pair) {
    return pair != nullptr ? pair->value : nullptr;
}

// Returns the first pair whose keyword matches exactly, including letter case. The list itself
// must not be null.
const DBCATTR_S* FindKeyword(KSLIST list, std::string_view keyword) {
    for (auto* node = list->first; node != nullptr; node = node->next) {
        const auto* pair = static_cast<const DBCATTR_S*>(node->element);
        if (KeywordOf(pair) == keyword) {
            return pair;
        }
    }
    return nullptr;
}

}  // namespace

// Reads pairs until the text ends or something fails. Pairs appended before a failure stay in the
// list, so the caller has to check the returned code before relying on it being complete.
DBCRETURN DBCParseAttributeStringS(DBCHANDLE hMsgQueue, KSHEAP Heap, KSLIST AttributeList,
                                   const KSCHAR_T* AttrStr, DBCLEN cAttrStr) {
    auto context = ks::attr::MakeContext(AttrStr, cAttrStr);
    ATTRTOKEN token{};
    ks::attr::Pair read{};
    bool failed = false;
    // `failed` is tested before the next pair is read, which ends the loop after a value could not
    // be copied.
    while (!failed && ks::attr::NextPair(context, token, read)) {
        auto* pair = static_cast<PDBCATTR_S>(DBCAllocS(hMsgQueue, Heap, sizeof(DBCATTR_S)));
        if (pair == nullptr) {
            break;
        }
        *pair = DBCATTR_S{};
        pair->keyword = CopyText(hMsgQueue, Heap, read.keyword, failed);
        // The copies are terminated strings, so their lengths are given as DBC_NTS, unlike the
        // explicit lengths of DBCNextAttributeS.
        pair->ckeyword = DBC_NTS;
        // The pair joins the list before its value is copied, so if that copy fails the list still
        // holds the pair, with a null value.
        if (failed || DBCAppendListS(hMsgQueue, AttributeList, pair) != DBC_SUCCESS) {
            break;
        }
        // A keyword without a value keeps the null value and zero length set above. An empty value
        // also has a null pointer, but its length is DBC_NTS.
        if (read.has_value) {
            pair->value = CopyText(hMsgQueue, Heap, read.value, failed);
            pair->cvalue = DBC_NTS;
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCHANDLE DBCOpenAttributeStringS(DBCHANDLE hMsgQueue, const KSCHAR_T* AttrStr, DBCLEN cAttrStr) {
    return OpenIterator(hMsgQueue, AttrStr, cAttrStr);
}

// The result lives inside the handle: the next call overwrites it and closing the handle ends it.
// Null means the end of the text or a null handle.
PDBCATTR_S DBCNextAttributeS(DBCHANDLE /*hMsgQueue*/, DBCHANDLE Handle) {
    auto* handle = static_cast<HANDLEDATA*>(Handle);
    if (handle == nullptr) {
        return nullptr;
    }
    handle->attr = DBCATTR_S{};
    ks::attr::Pair read{};
    // Keywords without a value are passed over here, whereas DBCParseAttributeStringS keeps them
    // in its list.
    while (ks::attr::NextPair(handle->context, handle->token, read)) {
        if (read.has_value) {
            // Keyword and value are slices of the caller's string with no terminator of their own,
            // so the lengths must be used.
            handle->attr =
                DBCATTR_S{Writable(read.keyword), static_cast<DBCLEN>(read.keyword.size()),
                          Writable(read.value), static_cast<DBCLEN>(read.value.size())};
            return &handle->attr;
        }
    }
    return nullptr;
}

DBCRETURN DBCCloseAttributeStringS(DBCHANDLE hMsgQueue, DBCHANDLE Handle) {
    return CloseIterator(hMsgQueue, Handle);
}

DBCBOOL DBCEqualAttributeListsS(KSLIST AttributeList1, KSLIST AttributeList2) {
    // The loop below walks only the first list, so without this test extra pairs in the second
    // would go unnoticed.
    if (ks_lscount(AttributeList1) != ks_lscount(AttributeList2)) {
        return 0;
    }
    // The counts already agree, so nothing is left to compare, and the list must not be
    // dereferenced below.
    if (AttributeList1 == nullptr) {
        return 1;
    }
    for (auto* node = AttributeList1->first; node != nullptr; node = node->next) {
        const auto* left = static_cast<const DBCATTR_S*>(node->element);
        // Pairs are matched by keyword, not by place: A=1, B=2 equals B=2, A=1.
        const DBCATTR_S* right = FindKeyword(AttributeList2, KeywordOf(left));
        if (right == nullptr || DBCStrCmpS(ValueOf(left), DBC_NTS, ValueOf(right), DBC_NTS) != 0) {
            return 0;
        }
    }
    return 1;
}

DBCRETURN DBCParseSeparatedListS(DBCHANDLE hMsgQueue, KSHEAP Heap, KSLIST ElementList,
                                 const KSCHAR_T* ElementStr, DBCLEN cElementStr) {
    auto context = ks::attr::MakeContext(ElementStr, cElementStr);
    ATTRTOKEN token{};
    std::string_view item;
    bool failed = false;
    while (ks::attr::NextItem(context, token, item)) {
        KSCHAR_T* copy = CopyText(hMsgQueue, Heap, item, failed);
        // The null copy of an empty item is no failure and is appended as a null element, so
        // readers of the list must expect null entries.
        if (failed || DBCAppendListS(hMsgQueue, ElementList, copy) != DBC_SUCCESS) {
            break;
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCHANDLE DBCOpenSeparatedListS(DBCHANDLE hMsgQueue, const KSCHAR_T* AttrStr, DBCLEN cAttrStr) {
    return OpenIterator(hMsgQueue, AttrStr, cAttrStr);
}

// Like DBCNextAttributeS, this returns a record inside the handle that is valid until the next
// call or the close.
PDBCSTRING_S DBCNextSeparatedItemS(DBCHANDLE /*hMsgQueue*/, DBCHANDLE Handle) {
    auto* handle = static_cast<HANDLEDATA*>(Handle);
    if (handle == nullptr) {
        return nullptr;
    }
    std::string_view item;
    if (!ks::attr::NextItem(handle->context, handle->token, item)) {
        // Clearing the record at the end keeps a pointer from an earlier call from still showing
        // the last item.
        handle->string = DBCSTRING_S{};
        return nullptr;
    }
    handle->string = DBCSTRING_S{Writable(item), static_cast<DBCLEN>(item.size())};
    return &handle->string;
}

DBCRETURN DBCCloseSeparatedListS(DBCHANDLE hMsgQueue, DBCHANDLE Handle) {
    return CloseIterator(hMsgQueue, Handle);
}
