// Feeds arbitrary text to the SQL parse entry and walks what comes out: the
// canonical dump of every tree, and the file description of every CREATE
// TABLE tree. A crash, a hang, unbounded recursion or a leak is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/base/memory/heap.h"
#include "lib/base/containers/list.h"
#include "lib/base/containers/stream.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sqlparser/sqlparse.h"
#include "lib/sqlparser/fileinfo.h"
#include "lib/sqlparser/treedump.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    KSHEAP heap = ks_hpcreate(16380);
    KSHANDLE stream = ks_ststring_s(heap, text.data(), text.size());
    KSLIST trees = SQLParseS(queue, heap, stream, "IgnoreCRLF=No");
    const int count = trees != nullptr ? ks_lscount(trees) : 0;
    for (int i = 0; i < count; ++i) {
        auto* tree = static_cast<SQL_PARSE_TREE_S*>(
            ks_lssetpos(trees, i == 0 ? KS_LS_FIRST : KS_LS_NEXT, nullptr));
        const std::string dump = ks::sql::DumpParseTree(tree);
        if (tree != nullptr && tree->type == SQL_TREE_CREATE_TABLE) {
            KSTCHAR_T* filename = nullptr;
            KSTCHAR_T* attributes = nullptr;
            int filetype = 0;
            DDGetFileInfoS(queue, tree->data.createtable, heap, 0, 1, &filename, &filetype,
                           &attributes);
        }
    }
    ks_stclose_s(stream);
    ks_hpdestroy(heap);
    DBCDestroyMsgQueueS(queue);
    return 0;
}
