// The fields of a record: one per data item and occurrence, each with a
// column name that is unique within the record, and stored back as the
// field's preference.
#include <cstring>
#include <string>
#include <vector>

#include "generator/schema/import/import_state.h"

namespace ks::schema {

namespace {

// Tries before a column name counts as impossible to make unique.
constexpr int kMaxRenames = 1000;

std::string Joined(const std::vector<std::string>& names, std::string_view separator) {
    std::string out;
    for (const std::string& name : names) {
        if (!out.empty()) {
            out += separator;
        }
        out += name;
    }
    return out;
}

bool IsFiller(const CBLNODE* item) {
    return item->name.empty() || item->name == "FILLER";
}

// Whether the record already has a field of the column name `field` carries.
bool ColumnNameTaken(RecordImport& s, const TLMDB_FIELD_S& field) {
    TLMDB_FIELD_S probe = field;
    return Found(s.queue, [&](DBCHANDLE own) {
        return TLMDBSelectFieldFromColumnName(own, s.repository, &probe);
    });
}

// Inserts the field, renaming its column while another field of the record
// has that name: first with the names of the enclosing items below the
// record, then with a counter.
void InsertUnique(RecordImport& s, const CBLNODE* item, TLMDB_FIELD_S& field) {
    DBCHANDLE own = DBCCreateMsgQueueS(s.queue);
    if (own == nullptr) {
        return;
    }
    const std::string base = field.COLUMN_NAME;
    const std::string suffix = Underscored(Joined(EnclosingNames(item, true), "_"));
    bool suffix_tried = false;
    int counter = 0;
    int tries = 0;
    while (TLMDBInsertField(own, s.repository, &field) < 0) {
        if (!ColumnNameTaken(s, field)) {
            break;
        }
        if (++tries > kMaxRenames) {
            DBCFreeMsgsS(own);
            const std::string reason = "no unique column name found for the field " + base +
                                       " of the record " + s.file.RECORD;
            DBCRegisterMsgS(own, "HY000", 0, DBC_ERROR, reason.c_str());
            break;
        }
        std::string name;
        if (suffix.empty()) {
            name = base + "_" + std::to_string(++counter);
        } else if (!suffix_tried) {
            name = base + "_" + suffix;
            suffix_tried = true;
        } else {
            name = base + "_" + suffix + "_" + std::to_string(++counter);
        }
        PutText(s.queue, field.COLUMN_NAME, name, "column name");
        DBCFreeMsgsS(own);
    }
    DBCMoveMessagesS(s.queue, own);
    DBCDestroyMsgQueueS(own);
}

// Takes what the stored preference of the field says, as far as the
// switches ask for it.
void ApplyPreference(RecordImport& s, TLMDB_FIELD_S& field) {
    TLMDB_FIELD_S preference = field;
    if (!Found(s.queue, [&](DBCHANDLE own) {
            return TLMDBGetFieldPreferences(own, s.repository, &preference);
        })) {
        return;
    }
    if (s.use_column_name) {
        std::memcpy(field.COLUMN_NAME, preference.COLUMN_NAME, sizeof field.COLUMN_NAME);
    }
    if (s.use_sql_type && preference.SQL_TYPE != 0) {
        field.SQL_TYPE = preference.SQL_TYPE;
    }
    if (s.use_generate) {
        field.GENERATE = preference.GENERATE;
    }
}

void StoreField(RecordImport& s, const CBLNODE* item, int32_t index, int32_t displacement,
                const std::string& index_text) {
    TLMDB_FIELD_S field{};
    const bool group = item->usage == CBL_USAGE_GROUP;
    CopyRecordKey(field, s.file);
    PutText(s.queue, field.QUALIFIER, QualifierOf(item), "qualifier");
    PutText(s.queue, field.INDEX_STRING, index_text, "index text");
    field.SQL_TYPE = DefaultSqlTypeOf(*item, s.overrides);
    if (IsFiller(item)) {
        PutText(s.queue, field.FIELD_NAME, "FILLER", "field name");
        field.FILLER_INDEX = ++s.filler;
        PutText(s.queue, field.COLUMN_NAME, "FILLER_" + std::to_string(field.FILLER_INDEX),
                "column name");
        field.GENERATE = 0;
    } else {
        PutText(s.queue, field.FIELD_NAME, item->name, "field name");
        PutText(s.queue, field.COLUMN_NAME, Underscored(item->name) + index_text, "column name");
        field.GENERATE = group ? 0 : 1;
    }
    ApplyPreference(s, field);
    field.SEQUENCE = ++s.sequence;
    field.LEVEL = item->level;
    field.FIELD_ID = item->id;
    field.REDEFINES_ID = item->redefines != nullptr ? item->redefines->id : 0;
    field.INDEX = index;
    field.REDEFINITION_ID = 0;
    field.GROUP = group ? 1 : 0;
    field.NATIVE_TYPE = NativeTypeOf(*item);
    field.OFFSET = item->offset + displacement;
    field.SIZE = item->size_one;
    field.PRECISION = PrecisionOf(*item);
    field.SCALE = item->scale;
    InsertUnique(s, item, field);
    TLMDBSetFieldPreferences(s.queue, s.repository, &field);
}

void ImportItem(RecordImport& s, const CBLNODE* item, int32_t index, int32_t displacement,
                const std::string& index_text) {
    const auto& members = s.nodes.MembersOf(item);
    if (item->occurs <= 1) {
        StoreField(s, item, index, displacement, index_text);
        for (const CBLNODE* member : members) {
            ImportItem(s, member, index, displacement, index_text);
        }
        return;
    }
    const bool group = item->usage == CBL_USAGE_GROUP;
    for (int32_t i = 1; i <= item->occurs; ++i) {
        const std::string text = index_text + "_" + std::to_string(i);
        const int32_t shifted = displacement + (i - 1) * item->size_one;
        StoreField(s, item, group ? index : i, shifted, text);
        for (const CBLNODE* member : members) {
            ImportItem(s, member, i, shifted, text);
        }
    }
}

}  // namespace

void ImportRecordFields(RecordImport& s) {
    ImportItem(s, s.record, 0, 0, "");
}

}  // namespace ks::schema
