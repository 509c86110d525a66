// Table events: an environment's tables, each with its handlers in
// registration order. Tables and handlers live in the environment's heap.
#include "lib/sql/execution/tableevents.h"

#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/dbclist.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

constexpr KSSIZE_T kHeapBlock = 1024;

// A null name counts as the empty one, so a handler registered with a null schema matches a table
// whose schema is "". The length given with a null pointer is ignored in favour of DBC_NTS.
bool SameName(const KSTCHAR_T* left, DBCLEN c_left, const KSTCHAR_T* right, DBCLEN c_right) {
    return DBCStrCmpS(left != nullptr ? left : "", left != nullptr ? c_left : DBC_NTS,
                      right != nullptr ? right : "", right != nullptr ? c_right : DBC_NTS) == 0;
}

// Walks the nodes themselves, so that a walk never moves a list's current
// position: a handler may dispatch events of other tables while it runs.
template <typename Element, typename Visit>
Element* FindIn(KSLIST list, Visit&& visit) {
    for (auto* node = list != nullptr ? list->first : nullptr; node != nullptr; node = node->next) {
        auto* element = static_cast<Element*>(node->element);
        if (visit(element)) {
            return element;
        }
    }
    return nullptr;
}

// Stored names end in NUL, while the caller's come with their own lengths. Registration searches
// here before it adds a table, so a pair of names has one entry.
EVENTTABLE* FindTable(const EVENTENV* env, const KSTCHAR_T* schema, DBCLEN c_schema,
                      const KSTCHAR_T* table, DBCLEN c_table) {
    return FindIn<EVENTTABLE>(env->tablelist, [&](const EVENTTABLE* entry) {
        return SameName(entry->schema, DBC_NTS, schema, c_schema) &&
               SameName(entry->table, DBC_NTS, table, c_table);
    });
}

// A handler is identified by its procedure and parameter together; the mask plays no part. The
// same procedure with another parameter is a separate handler.
EVENTHANDLER* FindHandler(const EVENTTABLE* table, SQLEVENTPROC* proc, void* param) {
    return FindIn<EVENTHANDLER>(table->handlerlist, [&](const EVENTHANDLER* handler) {
        return handler->proc == proc && handler->param == param;
    });
}

// Unlinks `element` from `list`.
void Remove(KSLIST list, void* element) {
    // ks_lsdelete works on the list's current position, which therefore has to be set first; an
    // element not in the list changes nothing. The element's own memory is left to the caller.
    if (ks_lssetpos(list, KS_LS_ELEMENT, element) != nullptr) {
        ks_lsdelete(list);
    }
}

EVENTTABLE* AddTable(DBCHANDLE queue, EVENTENV* env, const KSTCHAR_T* schema, DBCLEN c_schema,
                     const KSTCHAR_T* table, DBCLEN c_table) {
    auto* entry = static_cast<EVENTTABLE*>(DBCAllocS(queue, env->heap, sizeof(EVENTTABLE)));
    if (entry == nullptr) {
        return nullptr;
    }
    // An empty name is kept as "" rather than null: DBCStrAllocS gives
    // null for it.
    entry->schema = DBCStrAllocS(queue, env->heap, schema != nullptr ? schema : "",
                                 schema != nullptr ? c_schema : DBC_NTS);
    entry->table = DBCStrAllocS(queue, env->heap, table != nullptr ? table : "",
                                table != nullptr ? c_table : DBC_NTS);
    entry->handlerlist = DBCCreateListS(queue, env->heap);
    // The entry joins the table list as the last step, so a search never meets a half-built one,
    // and a failure only has to free the pieces made here.
    if (entry->handlerlist == nullptr || DBCAppendListS(queue, env->tablelist, entry) != 0) {
        DBCDestroyListS(entry->handlerlist);
        DBCFreeS(entry->schema);
        DBCFreeS(entry->table);
        DBCFreeS(entry);
        return nullptr;
    }
    return entry;
}

// Callers come here only when the handler list is empty, because the handlers themselves are not
// freed. The entry is unlinked before its names go, since FindTable compares the names of every
// entry it passes.
void RemoveTable(EVENTENV* env, EVENTTABLE* entry) {
    Remove(env->tablelist, entry);
    DBCDestroyListS(entry->handlerlist);
    DBCFreeS(entry->schema);
    DBCFreeS(entry->table);
    DBCFreeS(entry);
}

}  // namespace

// The environment is allocated in the heap it owns, so destroying that heap frees the environment,
// its tables and its handlers in one step.
EVENTENV* SQLCreateEventEnvironmentS(DBCHANDLE hMsgQueue) {
    KSHEAP heap = DBCCreateHeapS(hMsgQueue, kHeapBlock);
    if (heap == nullptr) {
        return nullptr;
    }
    auto* env = static_cast<EVENTENV*>(DBCAllocS(hMsgQueue, heap, sizeof(EVENTENV)));
    if (env != nullptr) {
        env->heap = heap;
        env->tablelist = DBCCreateListS(hMsgQueue, heap);
        if (env->tablelist != nullptr) {
            return env;
        }
    }
    // Also frees the environment record when only the list could not be made.
    DBCDestroyHeapS(heap);
    return nullptr;
}

DBCRETURN SQLDestroyEventEnvironmentS(DBCHANDLE hMsgQueue, EVENTENV* hEnvironment) {
    if (hEnvironment != nullptr) {
        // The handle itself lies in this heap and must not be used afterwards.
        DBCDestroyHeapS(hEnvironment->heap);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

// Leaves one record per table, procedure and parameter. On a failed allocation it undoes what it
// added, so that no table stays listed without handlers.
DBCRETURN SQLRegisterEventHandlerS(DBCHANDLE hMsgQueue, EVENTENV* hEnvironment,
                                   const KSTCHAR_T* Schema, DBCLEN cSchema, const KSTCHAR_T* Table,
                                   DBCLEN cTable, SQLEVENTMASK Mask, SQLEVENTPROC* Proc,
                                   void* Param) {
    if (hEnvironment == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    EVENTTABLE* entry = FindTable(hEnvironment, Schema, cSchema, Table, cTable);
    if (entry != nullptr) {
        if (EVENTHANDLER* handler = FindHandler(entry, Proc, Param)) {
            // Registering again widens the mask and keeps the handler's place in the order: mask 1
            // followed by mask 2 gives one handler with mask 3, called once per matching event.
            handler->mask |= Mask;
            return DBCGetMsgCodeS(hMsgQueue);
        }
    } else {
        entry = AddTable(hMsgQueue, hEnvironment, Schema, cSchema, Table, cTable);
        if (entry == nullptr) {
            return DBCGetMsgCodeS(hMsgQueue);
        }
    }
    auto* handler =
        static_cast<EVENTHANDLER*>(DBCAllocS(hMsgQueue, hEnvironment->heap, sizeof(EVENTHANDLER)));
    if (handler == nullptr) {
        // An empty list means the table was added by this very call; a table with other handlers
        // stays.
        if (ks_lscount(entry->handlerlist) == 0) {
            RemoveTable(hEnvironment, entry);
        }
        return DBCGetMsgCodeS(hMsgQueue);
    }
    *handler = {Mask, Proc, Param};
    if (DBCAppendListS(hMsgQueue, entry->handlerlist, handler) != 0) {
        // The handler is not in the list yet, so it can be freed directly.
        DBCFreeS(handler);
        if (ks_lscount(entry->handlerlist) == 0) {
            RemoveTable(hEnvironment, entry);
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

// Changes a handler's mask, and removes the handler only when no bit is left. An unknown table or
// handler is no error: the queue's code is returned unchanged.
DBCRETURN SQLUnregisterEventHandlerS(DBCHANDLE hMsgQueue, EVENTENV* hEnvironment,
                                     const KSTCHAR_T* Schema, DBCLEN cSchema,
                                     const KSTCHAR_T* Table, DBCLEN cTable, int Pattern,
                                     SQLEVENTMASK Mask, SQLEVENTPROC* Proc, void* Param) {
    if (hEnvironment == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    EVENTTABLE* entry = FindTable(hEnvironment, Schema, cSchema, Table, cTable);
    EVENTHANDLER* handler = entry != nullptr ? FindHandler(entry, Proc, Param) : nullptr;
    if (handler == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // `Pattern` names the bits to clear and `Mask` those to set afterwards. A handler with mask
    // 11, Pattern 3 and Mask 2 keeps bit 8, loses 1 and has 2 set again, giving 10; Pattern 15
    // with Mask 0 gives 0 and removes it.
    handler->mask = (handler->mask & ~Pattern) | Mask;
    if (handler->mask == 0) {
        Remove(entry->handlerlist, handler);
        DBCFreeS(handler);
        // The last handler takes its table with it, so dispatching for that table then ends at the
        // failed search.
        if (ks_lscount(entry->handlerlist) == 0) {
            RemoveTable(hEnvironment, entry);
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

// Calls the matching handlers one after another in registration order, inside the caller's own
// call; messages they register show in the returned code.
DBCRETURN SQLDispatchEventS(DBCHANDLE hMsgQueue, EVENTENV* hEnvironment, PDSTABLE_S Table,
                            DBCHANDLE Handle, SQLEVENTMASK Mask) {
    if (hEnvironment == nullptr || Table == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    const EVENTTABLE* entry = FindTable(hEnvironment, Table->schema, DBC_NTS, Table->name, DBC_NTS);
    if (entry != nullptr) {
        // FindIn serves as a plain loop here: the visitor returns false each time, so the walk
        // goes on to the end and its result is ignored.
        FindIn<EVENTHANDLER>(entry->handlerlist, [&](const EVENTHANDLER* handler) {
            // One common bit is enough: a handler with mask 12 is called for event 4 and for event
            // 8. It receives the dispatched mask, not its own, and can so tell the events apart.
            if ((handler->mask & Mask) != 0 && handler->proc != nullptr) {
                handler->proc(hMsgQueue, Table, Handle, Mask, handler->param);
            }
            return false;
        });
    }
    return DBCGetMsgCodeS(hMsgQueue);
}
