// Keyword environments: an index over the caller's keyword table, searched
// without regard to letter case.
#include <new>

#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/sqllexer/lexer_keywordlist.h"
#include "lib/dbc/sqllexer/lexer_scan.h"
#include "lib/dbc/messages/msgqueue.h"

using ks::dbc::lexer::ENVDATA;
using ks::dbc::lexer::KeywordIndex;
using ks::dbc::lexer::PENVDATA;

namespace {

// Area size of an environment's heap.
constexpr KSSIZE_T kEnvironmentHeapSize = 1024;

// The index over `keywords`, or null with "HY001" registered.
const KeywordIndex* NewIndex(DBCHANDLE hMsgQueue, const DBCKEYWORD_S* keywords) {
    // Both the object and its slots can run out of memory. The exception is turned into a message
    // here, so callers only have to test for null.
    try {
        return new KeywordIndex(keywords);
    } catch (const std::bad_alloc&) {
        DBCRegisterMsgS(hMsgQueue, "HY001", 1, DBC_ERROR, "Memory allocation error");
        return nullptr;
    }
}

}  // namespace

// Keywords and Reserved are kept as pointers, not copied, so both must outlive the environment.
DBCHANDLE DBCScanCreateEnvironmentS(DBCHANDLE hMsgQueue, const DBCKEYWORD_S* Keywords,
                                    const KSTCHAR_T* Reserved) {
    KSHEAP heap = DBCCreateHeapS(hMsgQueue, kEnvironmentHeapSize);
    if (heap == nullptr) {
        return nullptr;
    }
    auto* env = static_cast<PENVDATA>(DBCAllocS(hMsgQueue, heap, sizeof(ENVDATA)));
    const KeywordIndex* index = env != nullptr ? NewIndex(hMsgQueue, Keywords) : nullptr;
    // Null if either allocation failed. The environment was taken from the heap, so destroying the
    // heap is enough to clean up.
    if (index == nullptr) {
        DBCDestroyHeapS(heap);
        return nullptr;
    }
    *env = ENVDATA{heap, Keywords, index, Reserved};
    return env;
}

DBCRETURN DBCScanFreeEnvironmentS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv) {
    if (auto* env = static_cast<PENVDATA>(hEnv)) {
        // The index was made with new, outside the heap, and its pointer lies inside it: it has to
        // be deleted before the heap goes.
        delete env->keywordindex;
        DBCDestroyHeapS(env->heap);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

namespace ks::dbc::lexer {

// 0 means "no keyword", also when the scan has no environment.
int LookUpKeyword(const SCAN& scan, std::string_view word) {
    const PENVDATA env = scan.envdata;
    if (env == nullptr) {
        return 0;
    }
    // Without an index the table is searched from the front. Both ways find the first of two equal
    // names, so the result is the same.
    if (env->keywordindex == nullptr) {
        const DBCKEYWORD_S* entry = FindKeywordInOrder(env->keywords, word);
        return entry != nullptr ? entry->tokentype : 0;
    }
    return env->keywordindex->Find(word);
}

}  // namespace ks::dbc::lexer
