// The record keys of every SELECT entry, replacing those stored before;
// their index names survive as the key preferences.
#include <string>

#include "generator/schema/import/import_state.h"

namespace ks::schema {

namespace {

// Stores one key and its components. The index name comes from the stored preference if there is
// one, else from the key's name in the source, else from its number, as in "INDEX_2". The
// preference is looked up by file and sequence number, so it belongs to the key's position, not to
// its name.
void StoreKey(DBCHANDLE queue, PDBSCONNECTION_S repository, const CBLNODE* select,
              std::int32_t number, const CBLKEY& source_key) {
    TLMDB_KEY_S key{};
    PutText(queue, key.FILE_DESCRIPTOR, select->file_name, "file name");
    key.SEQUENCE = number;
    TLMDB_KEY_S preference = key;
    if (Found(queue, [&](DBCHANDLE own) {
            return TLMDBGetKeyPreferences(own, repository, &preference);
        })) {
        PutText(queue, key.INDEX_NAME, Underscored(preference.INDEX_NAME), "index name");
    } else {
        const std::string name = source_key.name.empty()
                                      ? "INDEX_" + std::to_string(number)
                                      : source_key.name;
        PutText(queue, key.INDEX_NAME, Underscored(name), "index name");
    }
    PutText(queue, key.KEY_NAME, source_key.name, "key name");
    key.UNIQUE = source_key.unique;
    TLMDBInsertKey(queue, repository, &key);
    // Stores the chosen index name as the preference, so the next import finds it although the key
    // rows are deleted first.
    TLMDBSetKeyPreferences(queue, repository, &key);
    std::int32_t position = 0;
    for (const CBLKEYCOMPONENT& component : source_key.components) {
        TLMDB_KEY_FIELD_S field{};
        std::memcpy(field.FILE_DESCRIPTOR, key.FILE_DESCRIPTOR, sizeof field.FILE_DESCRIPTOR);
        field.KEY_INDEX = number;
        field.SEQUENCE = ++position;
        // The names run from the field outwards: for {ID, GROUP, REC} the field is ID and the
        // record REC, with GROUP left out. A single name gives an empty record.
        const auto& names = component.qualified_name;
        PutText(queue, field.RECORD, names.size() > 1 ? names.back() : std::string(), "record");
        PutText(queue, field.FIELD_NAME, names.empty() ? std::string() : names.front(),
                "field name");
        TLMDBInsertKeyField(queue, repository, &field);
    }
}

}  // namespace

void ImportKeys(DBCHANDLE queue, PDBSCONNECTION_S repository, const SourceNodes& nodes) {
    for (const CBLNODE* select : nodes.all) {
        if (HasError(queue)) {
            return;
        }
        if (select->kind != CBL_NODE_FILE_CONTROL) {
            continue;
        }
        // Runs once for each SELECT entry and before its first insert, so an entry that no longer
        // has keys loses its old ones too.
        TLMDBDeleteKeys(queue, repository, select->file_name.c_str());
        std::int32_t number = 0;
        for (const CBLKEY& key : select->keys) {
            if (HasError(queue)) {
                return;
            }
            StoreKey(queue, repository, select, ++number, key);
        }
    }
}

}  // namespace ks::schema
