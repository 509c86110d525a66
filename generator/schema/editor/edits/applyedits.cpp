// Applying the sheet's edits to the repository.
#include "generator/schema/editor/edits/applyedits.h"

#include <cstring>

#include "generator/library/tlmgen.h"
#include "generator/schema/lookup.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::editor {

namespace {

// The table a file record stands for: its effective schema and its name.
TLMDB_TABLE_S TableOf(DBCHANDLE queue, PDBSCONNECTION_S repository, const TLMDB_FILE_S& file) {
    // The members not set below stay zero, so the rename is given nothing but a schema and a table
    // name.
    TLMDB_TABLE_S table{};
    TLMGENGetEffectiveSchemaName(queue, repository, file.SCHEMA_USAGE, file.SCHEMA_NAME,
                                 table.SCHEMA_NAME, sizeof table.SCHEMA_NAME);
    std::memcpy(table.TABLE_NAME, file.TABLE_NAME, sizeof table.TABLE_NAME);
    return table;
}

// Renames the table, judged on a queue of its own.
bool RenameTable(DBCHANDLE queue, PDBSCONNECTION_S repository, const TLMDB_FILE_S& as_read,
                 const TLMDB_FILE_S& edited) {
    const TLMDB_TABLE_S old_table = TableOf(queue, repository, as_read);
    // Both tables are worked out the same way, so a changed SCHEMA_USAGE, SCHEMA_NAME or
    // TABLE_NAME each finds its way into the new table.
    const TLMDB_TABLE_S new_table = TableOf(queue, repository, edited);
    DBCHANDLE own = DBCCreateMsgQueueS(queue);
    // Without a queue no rename is tried, and false keeps ApplyEdits from updating the file
    // record.
    if (own == nullptr) {
        return false;
    }
    const DBCRETURN code = TLMDBRenameTable(own, repository, &old_table, &new_table);
    // The messages move before the queue is destroyed, and on success too, so warnings of the
    // rename also reach the caller.
    DBCMoveMessagesS(queue, own);
    // ApplyEdits takes its result from the caller's queue, so a failing code has to be registered
    // there and not just returned as false.
    if (code < 0) {
        DBCRegisterMsgCodeS(queue, code);
    }
    DBCDestroyMsgQueueS(own);
    return code >= 0;
}

// Joins descriptor and record of the file with the sequence of each change to address a field. The
// file passed in must therefore still carry the descriptor and record under which its fields are
// stored.
void ApplyFieldEdits(DBCHANDLE queue, PDBSCONNECTION_S repository, const ChangeTables& changes,
                     const TLMDB_FILE_S& file) {
    for (const ChangedField& change : changes.Fields(queue)) {
        TLMDB_FIELD_S field{};
        std::memcpy(field.FILE_DESCRIPTOR, file.FILE_DESCRIPTOR, sizeof field.FILE_DESCRIPTOR);
        std::memcpy(field.RECORD, file.RECORD, sizeof field.RECORD);
        field.SEQUENCE = change.SEQUENCE;
        // The select fills in the rest of the stored field. The update below then writes back the
        // other members as read and changes just the name, type and generate flag.
        if (ks::schema::Found(
                queue, [&](DBCHANDLE own) { return TLMDBSelectField(own, repository, &field); })) {
            std::memcpy(field.COLUMN_NAME, change.COLUMN_NAME, sizeof field.COLUMN_NAME);
            field.SQL_TYPE = change.SQL_TYPE;
            field.GENERATE = change.GENERATE;
            TLMDBUpdateField(queue, repository, &field);
        }
    }
}

// Works like ApplyFieldEdits, except that a key is addressed by descriptor and sequence without a
// record, and takes over one value, its index name.
void ApplyKeyEdits(DBCHANDLE queue, PDBSCONNECTION_S repository, const ChangeTables& changes,
                   const TLMDB_FILE_S& file) {
    for (const ChangedKey& change : changes.Keys(queue)) {
        TLMDB_KEY_S key{};
        std::memcpy(key.FILE_DESCRIPTOR, file.FILE_DESCRIPTOR, sizeof key.FILE_DESCRIPTOR);
        key.SEQUENCE = change.SEQUENCE;
        if (ks::schema::Found(
                queue, [&](DBCHANDLE own) { return TLMDBSelectKey(own, repository, &key); })) {
            std::memcpy(key.INDEX_NAME, change.INDEX_NAME, sizeof key.INDEX_NAME);
            TLMDBUpdateKey(queue, repository, &key);
        }
    }
}

}  // namespace

DBCRETURN ApplyEdits(DBCHANDLE queue, PDBSCONNECTION_S repository, const ChangeTables& changes,
                     const TLMDB_FILE_S& as_read, const TLMDB_FILE_S& edited) {
    // The file record changes with its table, so that both keep one name.
    if (RenameTable(queue, repository, as_read, edited)) {
        TLMDBUpdateFile(queue, repository, &edited);
        TLMDBSetFilePreferences(queue, repository, &edited);
    }
    ApplyFieldEdits(queue, repository, changes, edited);
    ApplyKeyEdits(queue, repository, changes, edited);
    // The reset must come after the last edit and before the code is read, or an edit that met no
    // row could turn into the result of the whole call.
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::editor
