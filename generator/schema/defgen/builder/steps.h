// What the builder's steps share: the entry form of a step over a file
// record, and the interface-table mapping of the record's effective names
// (which the record-definition writer reads too).
#pragma once

#include "generator/repository/tlmdb.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::defgen {

// Runs `step` with the record, when there is one: the queue's code.
template <typename Step>
DBCRETURN RunStep(DBCHANDLE queue, const TLMDB_FILE_S* file, Step&& step) {
    if (file != nullptr) {
        step(*file);
    }
    return DBCGetMsgCodeS(queue);
}

// The mapping of the record's file descriptor to the table of its schema
// and table names, as stored; `found` tells whether it is.
TLMDB_INTERFACE_TABLE_MAPPING_S MappingOf(DBCHANDLE queue, PDBSCONNECTION_S repository,
                                          const TLMDB_FILE_S& file, bool* found);

}  // namespace ks::defgen
