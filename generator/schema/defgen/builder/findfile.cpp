// The file description a selected table stands for, and the fields of its
// records that lie in an alternative not selected.
#include <cstring>
#include <string>

#include "generator/schema/defgen/builder/builder.h"
#include "generator/schema/defgen/builder/steps.h"
#include "generator/schema/defgen/builder/table_fields.h"
#include "generator/schema/defgen/builder/worktables.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::defgen {

namespace {

// The first file record of the table: the one its interface is named after.
bool FindFile(DBCHANDLE queue, PDBSCONNECTION_S repository, TLMDB_FILE_S& file) {
    // The names in the record are the search key, so the caller must fill both before the call.
    const std::vector<TLMDB_FILE_S> files =
        TableFiles(queue, repository, file.SCHEMA_NAME, file.TABLE_NAME);
    if (files.empty()) {
        return false;
    }
    const TLMDB_FILE_S& found = files.front();
    // Only these five members are taken over. SCHEMA_NAME and TABLE_NAME keep the selected names,
    // by which later steps look the table up again.
    std::memcpy(file.FILE_DESCRIPTOR, found.FILE_DESCRIPTOR, sizeof file.FILE_DESCRIPTOR);
    std::memcpy(file.RECORD, found.RECORD, sizeof file.RECORD);
    std::memcpy(file.SOURCE_FILE, found.SOURCE_FILE, sizeof file.SOURCE_FILE);
    std::memcpy(file.SCHEMA_USAGE, found.SCHEMA_USAGE, sizeof file.SCHEMA_USAGE);
    std::memcpy(file.PREFIX_TABLE_NAME, found.PREFIX_TABLE_NAME, sizeof file.PREFIX_TABLE_NAME);
    return true;
}

// Every record of the table, not only the first: a field of an unselected
// alternative is no column whichever record it lies in.
void CollectUngenerated(DBCHANDLE queue, PDBSCONNECTION_S repository, const TLMDB_FILE_S& file) {
    using ks::repository::Field;
    constexpr Field kRecordKey[] = {
        ks::repository::KeyText(offsetof(TLMDB_FIELD_S, FILE_DESCRIPTOR), 50),
        ks::repository::KeyText(offsetof(TLMDB_FIELD_S, RECORD), 50)};
    // The record key plus the field number, in the order of the three values of the INSERT.
    constexpr Field kFieldKey[] = {kRecordKey[0], kRecordKey[1],
                                   ks::repository::Integer(offsetof(TLMDB_FIELD_S, SEQUENCE))};
    StepWork work(queue);
    if (work.get() == nullptr) {
        return;
    }
    for (const TLMDB_FILE_S& record :
         TableFiles(work.queue(), repository, file.SCHEMA_NAME, file.TABLE_NAME)) {
        // One row serves as the parameters of both statements; only its SEQUENCE changes from
        // field to field.
        TLMDB_FIELD_S field{};
        std::memcpy(field.FILE_DESCRIPTOR, record.FILE_DESCRIPTOR, sizeof field.FILE_DESCRIPTOR);
        std::memcpy(field.RECORD, record.RECORD, sizeof field.RECORD);
        // Must come before the inserts: the check below would otherwise find rows of an earlier
        // build and keep outdated ones.
        ks::repository::Write(work.queue(), work.get(),
                              {R"(DELETE FROM "TLM_UNGENERATED_FIELDS" )"
                               R"(WHERE "FILE_DESCRIPTOR" = ? AND "RECORD" = ?)"},
                              &field, kRecordKey);
        for (const std::int32_t sequence : UngeneratedSequences(work.queue(), repository, record)) {
            field.SEQUENCE = sequence;
            // A sequence number listed twice for a record is stored once, as the second pass finds
            // the row of the first.
            if (!IsUngenerated(work.queue(), work.get(), field.FILE_DESCRIPTOR, field.RECORD,
                               sequence)) {
                ks::repository::Write(work.queue(), work.get(),
                                      {R"(INSERT INTO "TLM_UNGENERATED_FIELDS" VALUES (?, ?, ?))"},
                                      &field, kFieldKey);
            }
        }
    }
}

}  // namespace

}  // namespace ks::defgen

// Gives the queue's code, which an earlier message can influence; BuildDescribed therefore calls
// it with a fresh step queue.
DBCRETURN DefGenFindFileDescription(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                    TLMDB_FILE_S* File) {
    if (File == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // Declared outside the block so that the step queue has ended before no-data is registered in
    // the caller's queue.
    bool found = false;
    {
        ks::repository::StepQueue step(hMsgQueue);
        found = ks::defgen::FindFile(step.get(), Connection, *File);
    }
    if (!found) {
        DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

// Has to run before DefGenDeriveColumns, which skips the fields recorded here, and while File
// still holds the selected names: BuildDescribed later overwrites them with the effective ones,
// which TableFiles is not meant to be asked for here.
DBCRETURN DefGenCollectUngeneratedFields(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                         const TLMDB_FILE_S* File) {
    return ks::defgen::RunStep(hMsgQueue, File, [&](const TLMDB_FILE_S& file) {
        ks::defgen::CollectUngenerated(hMsgQueue, Connection, file);
    });
}
