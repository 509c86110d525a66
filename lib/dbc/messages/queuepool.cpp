// The pool of lent message queues.
#include "lib/dbc/messages/queuepool.h"

#include <mutex>
#include <new>
#include <vector>

#include "lib/dbc/messages/msgqueue.h"

namespace ks::dbc {

namespace {

// The queues live as long as the process: nothing of this is torn down at
// exit, when other threads may have been stopped anywhere (a per-thread
// queue needs a key deleted at unload, which on Windows can wait for ever
// on a thread already gone).
struct IdleQueues {
    std::mutex mutex;
    std::vector<DBCHANDLE> idle;
};

IdleQueues& Pool() {
    static IdleQueues* const pool = new IdleQueues;
    return *pool;
}

}  // namespace

DBCHANDLE LendQueue() {
    try {
        std::lock_guard lock(Pool().mutex);
        if (!Pool().idle.empty()) {
            DBCHANDLE queue = Pool().idle.back();
            Pool().idle.pop_back();
            return queue;
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return DBCCreateMsgQueueS(nullptr);
}

void GiveBackQueue(DBCHANDLE queue) {
    if (queue == nullptr) {
        return;
    }
    DBCFreeMsgsS(queue);
    try {
        std::lock_guard lock(Pool().mutex);
        Pool().idle.push_back(queue);
        return;
    } catch (const std::bad_alloc&) {
        // No room to keep it: the queue goes now (never at exit).
    }
    DBCDestroyMsgQueueS(queue);
}

}  // namespace ks::dbc
