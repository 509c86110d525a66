// Keyword environments: a tree over the caller's keyword table, searched
// without regard to letter case.
#include <string>

#include "lib/dbc/dbcheap.h"
#include "lib/dbc/dbctree.h"
#include "lib/dbc/lexer_keywordlist.h"
#include "lib/dbc/lexer_scan.h"
#include "lib/dbc/msgqueue.h"

using ks::dbc::lexer::ENVDATA;
using ks::dbc::lexer::PENVDATA;

namespace {

// Area size of an environment's heap.
constexpr KSSIZE_T kEnvironmentHeapSize = 1024;

// Only the names decide the order, so entries that differ in token type alone count as equal and a
// search key needs no meaningful token type.
int CompareKeyword(void*, void* pElement, void* pNodeElement) {
    return ks::dbc::lexer::StrCmpInsensitive(static_cast<const DBCKEYWORD_S*>(pElement)->name,
                                             static_cast<const DBCKEYWORD_S*>(pNodeElement)->name);
}

// Stops at the first null or empty name, so a table has to end with one; a null table inserts
// nothing and still succeeds.
bool InsertKeywords(DBCHANDLE hMsgQueue, KSTREE tree, const DBCKEYWORD_S* keywords) {
    for (const DBCKEYWORD_S* entry = keywords;
         entry != nullptr && entry->name != nullptr && entry->name[0] != '\0'; ++entry) {
        // The tree keeps the caller's entries; it never changes them.
        if (DBCInsertTreeS(hMsgQueue, tree, const_cast<DBCKEYWORD_S*>(entry)) < 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The environment block and the tree are both created in one heap, so a failure is cleaned up by
// destroying that heap. Keywords and Reserved are stored as pointers, so the caller's data must
// outlive the environment.
DBCHANDLE DBCScanCreateEnvironmentS(DBCHANDLE hMsgQueue, const DBCKEYWORD_S* Keywords,
                                    const KSTCHAR_T* Reserved) {
    KSHEAP heap = DBCCreateHeapS(hMsgQueue, kEnvironmentHeapSize);
    if (heap == nullptr) {
        return nullptr;
    }
    auto* env = static_cast<PENVDATA>(DBCAllocS(hMsgQueue, heap, sizeof(ENVDATA)));
    // A table may name a word twice; the tree then finds its first entry.
    KSTREE tree = env == nullptr ? nullptr
                                 : DBCCreateTreeS(hMsgQueue, heap, ks::tree::kAllowDuplicates,
                                                  nullptr, CompareKeyword);
    // A null tree also covers a failed allocation of env, since no tree is created in that case.
    if (tree == nullptr || !InsertKeywords(hMsgQueue, tree, Keywords)) {
        DBCDestroyHeapS(heap);
        return nullptr;
    }
    *env = ENVDATA{heap, Keywords, tree, Reserved};
    return env;
}

DBCRETURN DBCScanFreeEnvironmentS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv) {
    if (auto* env = static_cast<PENVDATA>(hEnv)) {
        // The tree goes first because it and env itself were created in the heap; after the next
        // call env must not be read.
        DBCDestroyTreeS(env->keywordtree);
        DBCDestroyHeapS(env->heap);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

namespace ks::dbc::lexer {

int LookUpKeyword(const SCAN& scan, std::string_view word) {
    const PENVDATA env = scan.envdata;
    if (env == nullptr) {
        return 0;
    }
    if (env->keywordtree == nullptr) {
        const DBCKEYWORD_S* entry = FindKeywordInOrder(env->keywords, word);
        return entry != nullptr ? entry->tokentype : 0;
    }
    if (scan.htree == nullptr) {
        return 0;
    }
    // The view need not end in a null character, but the comparison reads names as C strings. The
    // copy must live until the search returns.
    const std::string name(word);
    DBCKEYWORD_S key{name.c_str(), 0};
    const auto* entry =
        static_cast<const DBCKEYWORD_S*>(ks_trsetpos(scan.htree, KS_TR_SEARCH_FIRST, &key));
    return entry != nullptr ? entry->tokentype : 0;
}

}  // namespace ks::dbc::lexer
