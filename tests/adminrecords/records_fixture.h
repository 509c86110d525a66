// Records and their texts in a heap of the test's own.
#pragma once

#include <algorithm>
#include <string>

#include "lib/brisant/records/adminrecords.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::brisant {

struct Records {
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    KSHEAP heap = DBCCreateHeapS(queue, 512);
    ~Records() {
        DBCDestroyHeapS(heap);
        DBCDestroyMsgQueueS(queue);
    }
    KSTCHAR_T* Text(const std::string& text) {
        auto* copy = static_cast<KSTCHAR_T*>(DBCAllocS(queue, heap, text.size() + 1));
        std::copy(text.c_str(), text.c_str() + text.size() + 1, copy);
        return copy;
    }
};

}  // namespace ks::brisant
