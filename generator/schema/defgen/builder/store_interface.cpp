// The interface of a table's file descriptor and the interface's mapping to
// the table: made when missing, else left as they are.
#include <string>

#include "generator/library/record_text.h"
#include "generator/repository/lookup.h"
#include "generator/schema/defgen/builder/builder.h"
#include "generator/schema/defgen/builder/steps.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::defgen {

namespace {

using ks::library::PutText;
using ks::repository::Found;

// Looks the interface up by the descriptor, which serves as both its name and its file descriptor,
// and inserts it only when the lookup finds none.
void StoreInterface(DBCHANDLE queue, PDBSCONNECTION_S repository, const TLMDB_FILE_S& file) {
    TLMDB_INTERFACE_S record {};
    PutText(queue, record.INTERFACE_NAME, file.FILE_DESCRIPTOR, "interface name");
    PutText(queue, record.FILE_DESCRIPTOR, file.FILE_DESCRIPTOR, "file descriptor");
    // The select fills a copy, so the record to be inserted holds only the values set here.
    TLMDB_INTERFACE_S stored = record;
    if (!Found(queue,
               [&](DBCHANDLE own) { return TLMDBSelectInterface(own, repository, &stored); })) {
        // Set only for a new interface: descriptor CUSTOMER gives the program id TLMIF-CUSTOMER.
        // An existing interface keeps the one it has.
        PutText(queue, record.PROGRAM_ID, std::string("TLMIF-") + file.FILE_DESCRIPTOR,
                "program id");
        TLMDBInsertInterface(queue, repository, &record);
    }
}

}  // namespace

// Fills the three names as the key and lets the select complete the same record. SEQUENCE starts
// at 0, which StoreColumns takes to mean that there is no mapping.
TLMDB_INTERFACE_TABLE_MAPPING_S MappingOf(DBCHANDLE queue, PDBSCONNECTION_S repository,
                                          const TLMDB_FILE_S& file, bool* found) {
    TLMDB_INTERFACE_TABLE_MAPPING_S mapping{};
    PutText(queue, mapping.INTERFACE_NAME, file.FILE_DESCRIPTOR, "interface name");
    PutText(queue, mapping.SCHEMA_NAME, file.SCHEMA_NAME, "schema name");
    PutText(queue, mapping.TABLE_NAME, file.TABLE_NAME, "table name");
    const bool exists = Found(queue, [&](DBCHANDLE own) {
        return TLMDBSelectInterfaceTableMapping(own, repository, &mapping);
    });
    // Callers that judge by SEQUENCE alone pass null for found.
    if (found != nullptr) {
        *found = exists;
    }
    return mapping;
}

}  // namespace ks::defgen

DBCRETURN DefGenStoreInterface(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                               const TLMDB_FILE_S* File) {
    return ks::defgen::RunStep(hMsgQueue, File, [&](const TLMDB_FILE_S& file) {
        ks::defgen::StoreInterface(hMsgQueue, Connection, file);
    });
}

DBCRETURN DefGenStoreInterfaceTableMapping(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                           const TLMDB_FILE_S* File) {
    return ks::defgen::RunStep(hMsgQueue, File, [&](const TLMDB_FILE_S& file) {
        bool found = false;
        // When nothing is stored, the returned record still holds the interface, schema and table
        // names, so it can be inserted once it has a sequence.
        TLMDB_INTERFACE_TABLE_MAPPING_S mapping =
            ks::defgen::MappingOf(hMsgQueue, Connection, file, &found);
        if (!found) {
            // A new mapping goes after the interface's existing ones: with 2 as the highest
            // sequence it gets 3.
            mapping.SEQUENCE = TLMDBGetMaxInterfaceTableMappingSequence(hMsgQueue, Connection,
                                                                        mapping.INTERFACE_NAME) +
                               1;
            TLMDBInsertInterfaceTableMapping(hMsgQueue, Connection, &mapping);
        }
    });
}
