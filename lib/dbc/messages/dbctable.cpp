// Index tables of the library's modules: the base operations, and those that shift entries.
#include "lib/dbc/messages/dbctable.h"

#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

// Copies entry `from` to `to`.
void CopyEntry(DBCHANDLE queue, KSTABLE table, int from, int to) {
    DBCPutTableS(queue, table, to, ks_tbget(table, from));
}

// Shifts the entries first..last by one place towards `last` (step +1, the
// entry at last + 1 being overwritten) or towards `first` (step -1).
void ShiftEntries(DBCHANDLE queue, KSTABLE table, int first, int last, int step) {
    // Copying starts at the end next to the free place, so no entry is overwritten before it has
    // been copied. For entries 2 to 4 and step +1 the order is 4 to 5, 3 to 4, 2 to 3. An empty
    // range, first above last, copies nothing.
    if (step > 0) {
        for (int pos = last; pos >= first; --pos) {
            CopyEntry(queue, table, pos, pos + 1);
        }
    } else {
        for (int pos = first; pos <= last; ++pos) {
            CopyEntry(queue, table, pos, pos - 1);
        }
    }
}

}  // namespace

KSTABLE DBCCreateTableS(DBCHANDLE hMsgQueue, KSHEAP Heap, int Count) {
    return ks::dbc::NullAsNoMemory(hMsgQueue, ks_tbcreate(Heap, Count));
}

void DBCDestroyTableS(KSTABLE Table) {
    ks_tbdestroy(Table);
}

DBCRETURN DBCPutTableS(DBCHANDLE hMsgQueue, KSTABLE Table, int Pos, void* pVoid) {
    // Gives the result of this put alone, whereas the shifting operations below return the queue's
    // code.
    return ks::dbc::SuccessOrNoMemory(hMsgQueue, ks_tbput(Table, Pos, pVoid) != 0);
}

DBCRETURN DBCMoveTableElementS(DBCHANDLE hMsgQueue, KSTABLE Table, int Max, int Source,
                               int Target) {
    if (Source > 0 && Source <= Max && Target > 0 && Target <= Max && Source != Target) {
        // Read before the shift, which overwrites the entry at Source.
        void* moved = ks_tbget(Table, Source);
        if (Source < Target) {
            // With A B C D E, Source 2 and Target 5, C and D move down to 2 and 3 and B goes to 4,
            // giving A C D B E.
            ShiftEntries(hMsgQueue, Table, Source + 1, Target - 1, -1);
            DBCPutTableS(hMsgQueue, Table, Target - 1, moved);
        } else {
            // With Source 5 and Target 2, B, C and D move up and E goes to 2, giving A E B C D.
            ShiftEntries(hMsgQueue, Table, Target, Source - 1, +1);
            DBCPutTableS(hMsgQueue, Table, Target, moved);
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DBCInsertTableElementS(DBCHANDLE hMsgQueue, KSTABLE Table, int Max, int Target,
                                 void* Element) {
    if (Target > 0) {
        // Max counts the new entry: adding to three entries at Target 2 takes Max 4. With Target
        // equal to Max nothing shifts.
        ShiftEntries(hMsgQueue, Table, Target, Max - 1, +1);
        DBCPutTableS(hMsgQueue, Table, Target, Element);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DBCDeleteTableElementS(DBCHANDLE hMsgQueue, KSTABLE Table, int Max, int Target) {
    if (Target > 0 && Target <= Max) {
        // Deleting the last entry shifts nothing; the caller lowers its own count.
        ShiftEntries(hMsgQueue, Table, Target + 1, Max, -1);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}
