// The schema record of the catalog.
#pragma once

#include <cstdint>

#include "lib/base/memory/heap.h"
#include "lib/dbc/messages/types.h"

struct tagDS_SCHEMA_S {
    KSTCHAR_T* schema_name;
    KSTCHAR_T* schema_owner;
    std::int32_t schema_id;
};
using DS_SCHEMA_S = tagDS_SCHEMA_S;
using PDS_SCHEMA_S = tagDS_SCHEMA_S*;

// A zeroed record in `Heap`, or null.
PDS_SCHEMA_S DSAllocSchemaS(DBCHANDLE hMsgQueue, KSHEAP Heap);
// Frees the two names and the record; null is accepted.
DBCRETURN DSFreeSchemaS(DBCHANDLE hMsgQueue, PDS_SCHEMA_S Schema);
