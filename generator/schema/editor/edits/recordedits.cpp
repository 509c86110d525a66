// Recording a field or key edit and storing its preference.
#include "generator/schema/editor/edits/recordedits.h"

#include <cstring>

#include "generator/schema/lookup.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::editor {

bool RecordFieldEdit(DBCHANDLE queue, PDBSCONNECTION_S repository, ChangeTables& changes,
                     const TLMDB_FIELD_S& row) {
    TLMDB_FIELD_S field{};
    std::memcpy(field.FILE_DESCRIPTOR, row.FILE_DESCRIPTOR, sizeof field.FILE_DESCRIPTOR);
    std::memcpy(field.RECORD, row.RECORD, sizeof field.RECORD);
    field.SEQUENCE = row.SEQUENCE;
    // The row supplies just the key here; the remaining members come from the repository, so stale
    // values in the list row are not carried into the preference.
    if (!ks::schema::Found(
            queue, [&](DBCHANDLE own) { return TLMDBSelectField(own, repository, &field); })) {
        return false;
    }
    std::memcpy(field.COLUMN_NAME, row.COLUMN_NAME, sizeof field.COLUMN_NAME);
    field.SQL_TYPE = row.SQL_TYPE;
    // Any nonzero flag becomes 1, in the change table and in the preference alike.
    field.GENERATE = row.GENERATE == 0 ? 0 : 1;
    ChangedField change{};
    change.SEQUENCE = field.SEQUENCE;
    std::memcpy(change.COLUMN_NAME, field.COLUMN_NAME, sizeof change.COLUMN_NAME);
    change.SQL_TYPE = field.SQL_TYPE;
    change.GENERATE = field.GENERATE;
    // Recording comes first, so that a change that could not be recorded leaves the preference as
    // it was. False from the later store, however, means that the change is already recorded.
    if (!changes.RecordField(queue, change)) {
        return false;
    }
    const DBCRETURN stored = TLMDBSetFieldPreferences(queue, repository, &field);
    return stored >= 0;
}

// Unlike a field, the key is not read again: it goes to the preference call as the caller filled
// it.
bool RecordKeyEdit(DBCHANDLE queue, PDBSCONNECTION_S repository, ChangeTables& changes,
                   const TLMDB_KEY_S& key) {
    ChangedKey change{};
    change.SEQUENCE = key.SEQUENCE;
    std::memcpy(change.INDEX_NAME, key.INDEX_NAME, sizeof change.INDEX_NAME);
    if (!changes.RecordKey(queue, change)) {
        return false;
    }
    const DBCRETURN stored = TLMDBSetKeyPreferences(queue, repository, &key);
    return stored >= 0;
}

}  // namespace ks::editor
