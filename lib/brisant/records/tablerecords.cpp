// Tables with their definitions, and table lists.
#include <string_view>

#include "lib/brisant/records/adminrecords.h"
#include "lib/brisant/records/recordtext.h"
#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/strings/attr.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

using ks::brisant::AllocZeroed;
using ks::brisant::CopyText;
using ks::brisant::FirstOf;
using ks::brisant::FreeBlock;
using ks::brisant::Guarded;
using ks::brisant::View;

// Includes the terminator. "SystemTable" needs 12 bytes, so a value that is cut at this size is
// too long to be equal to it.
constexpr DBCLEN kTableTypeMax = 32;

}  // namespace

int BNIsSystemTableS(DBCHANDLE hMsgQueue, const BNTABLE_S* Table) {
    return Guarded(hMsgQueue, 0, [&] {
        if (Table == nullptr || Table->attributes == nullptr) {
            return 0;
        }
        // A scratch queue: a long value is cut, and that is no news for the caller.
        DBCHANDLE scratch = DBCCreateMsgQueueS(hMsgQueue);
        // Starts as an empty text, so an attribute for which nothing is written compares unequal
        // and gives 0. The comparison below is exact, including upper and lower case.
        KSTCHAR_T type[kTableTypeMax] = {};
        DBCGetAttributeValueS(scratch, Table->attributes, DBC_NTS, "TableType", DBC_NTS, type,
                              kTableTypeMax);
        DBCDestroyMsgQueueS(scratch);
        return std::string_view(type) == "SystemTable" ? 1 : 0;
    });
}

// The copy shares nothing with the source: definition, attributes and block are its own and go
// back through BNFreeTableS.
BNTABLE_S* BNCopyTableS(DBCHANDLE hMsgQueue, KSHEAP Heap, const BNTABLE_S* Table) {
    return Guarded(hMsgQueue, static_cast<BNTABLE_S*>(nullptr), [&]() -> BNTABLE_S* {
        if (Table == nullptr) {
            return nullptr;
        }
        auto* copy = static_cast<BNTABLE_S*>(AllocZeroed(hMsgQueue, Heap, sizeof(BNTABLE_S)));
        if (copy == nullptr) {
            return nullptr;
        }
        // DSCopyTableS is not given Heap, so the definition is released through DSFreeTableS and
        // not as a block of the record.
        copy->definition =
            Table->definition != nullptr ? DSCopyTableS(hMsgQueue, Table->definition) : nullptr;
        // Null attributes become an empty text in the copy, so a null here can only mean a failed
        // allocation.
        copy->attributes = CopyText(hMsgQueue, Heap, View(Table->attributes));
        copy->dataformat = Table->dataformat;
        // A source without a definition is valid. A null definition in the copy is a failure only
        // when there was one to copy.
        if ((Table->definition != nullptr && copy->definition == nullptr) ||
            copy->attributes == nullptr) {
            BNFreeTableS(hMsgQueue, copy);
            return nullptr;
        }
        return copy;
    });
}

// Also takes a half-built table from BNCopyTableS, as each part may still be null. The block
// itself goes last because the other pointers are read from it.
DBCRETURN BNFreeTableS(DBCHANDLE hMsgQueue, BNTABLE_S* Table) {
    if (Table != nullptr) {
        if (Table->definition != nullptr) {
            DSFreeTableS(hMsgQueue, Table->definition);
        }
        FreeBlock(Table->attributes);
        FreeBlock(Table);
    }
    return 1;
}

DBCRETURN BNDestroyTableListS(DBCHANDLE hMsgQueue, KSLIST List) {
    // Frees what the elements point to, while the list must stay intact until the walk ends,
    // because each step to the next element needs it.
    for (void* e = FirstOf(List); e != nullptr; e = ks_lssetpos(List, KS_LS_NEXT, nullptr)) {
        auto* entry = static_cast<BNTABLEENTRY_S*>(e);
        FreeBlock(entry->schema);
        FreeBlock(entry->table);
        FreeBlock(entry);
    }
    ks_lsdestroy(List);
    return DBCGetMsgCodeS(hMsgQueue);
}
