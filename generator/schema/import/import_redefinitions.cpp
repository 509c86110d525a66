// The RENAMES entries of a record, stored as fields, and its redefinitions
// with their alternatives and the alternatives selected for generation.
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "generator/repository/access.h"
#include "generator/schema/import/import_state.h"
#include "lib/cobol/fieldtypes.h"

namespace ks::schema {

namespace {

using ks::repository::Field;
using ks::repository::Integer;
using ks::repository::KeyText;
using ks::repository::Text;

// A field of a redefinition with its name, as the selection reads them.
struct AlternativeRow {
    KSCHAR_T FILE_DESCRIPTOR[50];
    KSCHAR_T RECORD[50];
    // Numbers the redefinition within its record, counting from 1.
    std::int32_t REDEFINITION_INDEX;
    KSCHAR_T FIELD_NAME[100];
    // Numbers the alternative within the redefinition; 1 is the redefined item itself.
    std::int32_t ALTERNATIVE;
};

// These entries stand in the order of the "?" marks in the statement of SequenceOf. A change to
// one needs the same change in the other.
constexpr Field kFieldOfItem[] = {KeyText(offsetof(TLMDB_FIELD_S, FILE_DESCRIPTOR), 50),
                                  KeyText(offsetof(TLMDB_FIELD_S, RECORD), 50),
                                  Integer(offsetof(TLMDB_FIELD_S, FIELD_ID))};
// Follows the four "?" marks of StoredChoices: descriptor, record, item name, qualifier. The
// qualifier keeps apart items of the same name in different groups.
constexpr Field kPreferenceKey[] = {
    KeyText(offsetof(TLMDB_REDEFINITION_PREFERENCE_S, FILE_DESCRIPTOR), 50),
    KeyText(offsetof(TLMDB_REDEFINITION_PREFERENCE_S, RECORD), 50),
    KeyText(offsetof(TLMDB_REDEFINITION_PREFERENCE_S, REDEFINITION_NAME), 50),
    KeyText(offsetof(TLMDB_REDEFINITION_PREFERENCE_S, QUALIFIER), 256)};
constexpr Field kPreferenceName[] = {
    Text(offsetof(TLMDB_REDEFINITION_PREFERENCE_S, ALTERNATIVE_NAME), 50)};
constexpr Field kAlternativeKey[] = {KeyText(offsetof(AlternativeRow, FILE_DESCRIPTOR), 50),
                                     KeyText(offsetof(AlternativeRow, RECORD), 50),
                                     Integer(offsetof(AlternativeRow, REDEFINITION_INDEX))};
// Matches the SELECT list of AlternativeFields, name first and then alternative.
constexpr Field kAlternativeColumns[] = {Text(offsetof(AlternativeRow, FIELD_NAME), 100),
                                         Integer(offsetof(AlternativeRow, ALTERNATIVE))};

// The first field sequence of the item within the record.
std::int32_t SequenceOf(RecordImport& s, const CBLNODE* item) {
    TLMDB_FIELD_S key{};
    CopyRecordKey(key, s.file);
    key.FIELD_ID = item->id;
    // Sorting by sequence puts the lowest number first when an item has several field rows. The
    // item must already be stored as a field, so ImportRecordFields has to run earlier.
    return ks::repository::FetchInteger(
        s.queue, s.repository,
        R"(SELECT "SEQUENCE" FROM "TLM_FILE_FIELDS" WHERE "FILE_DESCRIPTOR" = ? )"
        R"(AND "RECORD" = ? AND "FIELD_ID" = ? ORDER BY "SEQUENCE")",
        &key, sizeof key, kFieldOfItem);
}

// Calls `visit` with the item and every data item below it, in list order.
void PreOrder(const SourceNodes& nodes, const CBLNODE* item,
              const std::function<void(const CBLNODE*)>& visit) {
    // The item comes before its members: a group A with B (holding C) and D is visited as A, B, C,
    // D.
    visit(item);
    for (const CBLNODE* member : nodes.MembersOf(item)) {
        PreOrder(nodes, member, visit);
    }
}

// The alternative names stored for the redefined item.
std::vector<TLMDB_REDEFINITION_PREFERENCE_S> StoredChoices(
    RecordImport& s, const TLMDB_REDEFINITION_PREFERENCE_S& key) {
    std::vector<TLMDB_REDEFINITION_PREFERENCE_S> rows;
    ks::repository::SelectRows(
        s.queue, s.repository,
        R"(SELECT "ALTERNATIVE_NAME" FROM "TLM_REDEFINITION_PREFERENCES" )"
        R"(WHERE "FILE_DESCRIPTOR" = ? AND "RECORD" = ? AND "REDEFINITION_NAME" = ? )"
        R"(AND "QUALIFIER" = ? ORDER BY "ALTERNATIVE_NAME")",
        &key, kPreferenceKey, kPreferenceKey, kPreferenceName, sizeof key,
        CollectRow<TLMDB_REDEFINITION_PREFERENCE_S>, &rows);
    return rows;
}

// Lists the fields of the redefinition that `s.redefinition` currently numbers. The join on the
// sequence number supplies the name, which the redefinition rows do not hold. It finds only rows
// already inserted, so StoreRedefinition calls on it after its loop.
std::vector<AlternativeRow> AlternativeFields(RecordImport& s) {
    AlternativeRow key{};
    CopyRecordKey(key, s.file);
    key.REDEFINITION_INDEX = s.redefinition;
    std::vector<AlternativeRow> rows;
    ks::repository::SelectRows(
        s.queue, s.repository,
        R"(SELECT B."FIELD_NAME", A."ALTERNATIVE" FROM "TLM_REDEFINITION_FIELDS" A, )"
        R"("TLM_FILE_FIELDS" B WHERE A."FILE_DESCRIPTOR" = B."FILE_DESCRIPTOR" )"
        R"(AND A."RECORD" = B."RECORD" AND A."SEQUENCE" = B."SEQUENCE" )"
        R"(AND A."FILE_DESCRIPTOR" = ? AND A."RECORD" = ? AND A."REDEFINITION_INDEX" = ? )"
        R"(ORDER BY A."SEQUENCE")",
        &key, kAlternativeKey, kAlternativeKey, kAlternativeColumns, sizeof key,
        CollectRow<AlternativeRow>, &rows);
    return rows;
}

// The default choice (the redefined item itself) where none is stored, then
// the stored choices as selected alternatives.
void SelectAlternatives(RecordImport& s, const CBLNODE* redefined) {
    TLMDB_REDEFINITION_PREFERENCE_S key{};
    CopyRecordKey(key, s.file);
    // An unnamed item is looked up as "FILLER", the same word EnclosingNames uses in qualifiers.
    const std::string name = redefined->name.empty() ? "FILLER" : redefined->name;
    PutText(s.queue, key.REDEFINITION_NAME, name, "redefined item");
    PutText(s.queue, key.QUALIFIER, QualifierOf(redefined), "qualifier");
    std::vector<TLMDB_REDEFINITION_PREFERENCE_S> choices = StoredChoices(s, key);
    // Without a stored choice the redefined item is chosen under its own name. That is saved as
    // the preference and added to `choices`, so the loop below treats both cases alike.
    if (choices.empty()) {
        std::memcpy(key.ALTERNATIVE_NAME, key.REDEFINITION_NAME, sizeof key.ALTERNATIVE_NAME);
        TLMDBSetRedefinitionPreferences(s.queue, s.repository, &key);
        choices.push_back(key);
    }
    const std::vector<AlternativeRow> fields = AlternativeFields(s);
    for (const TLMDB_REDEFINITION_PREFERENCE_S& choice : choices) {
        for (const AlternativeRow& field : fields) {
            // The choice may name a field at any depth of an alternative; the number of that
            // alternative is what gets selected. The first match in sequence order wins, and a
            // name that matches no field selects nothing.
            if (std::strcmp(field.FIELD_NAME, choice.ALTERNATIVE_NAME) == 0) {
                TLMDB_SELECTED_ALTERNATIVE_S selected{};
                CopyRecordKey(selected, s.file);
                selected.REDEFINITION_INDEX = s.redefinition;
                selected.ALTERNATIVE = field.ALTERNATIVE;
                TLMDBInsertSelectedAlternative(s.queue, s.repository, &selected);
                break;
            }
        }
    }
}

// Stores the redefinition of `redefined` with every alternative that the
// siblings after it give.
void StoreRedefinition(RecordImport& s, const CBLNODE* redefined,
                       const std::vector<const CBLNODE*>& alternatives) {
    TLMDB_REDEFINITION_S redefinition{};
    CopyRecordKey(redefinition, s.file);
    // Advances the shared counter first, since SelectAlternatives and AlternativeFields read the
    // current redefinition from it.
    redefinition.REDEFINITION_INDEX = ++s.redefinition;
    redefinition.SEQUENCE = SequenceOf(s, redefined);
    TLMDBInsertRedefinition(s.queue, s.repository, &redefinition);
    std::int32_t alternative = 0;
    for (const CBLNODE* item : alternatives) {
        ++alternative;
        // Stores a row for the item and for each data item below it, all with the same alternative
        // number. For A, B REDEFINES A and C REDEFINES A, the items of A get 1, those of B 2 and
        // those of C 3.
        PreOrder(s.nodes, item, [&](const CBLNODE* below) {
            TLMDB_REDEFINITION_FIELD_S field{};
            CopyRecordKey(field, s.file);
            field.REDEFINITION_INDEX = redefinition.REDEFINITION_INDEX;
            field.SEQUENCE = SequenceOf(s, below);
            field.ALTERNATIVE = alternative;
            TLMDBInsertRedefinitionField(s.queue, s.repository, &field);
        });
    }
    // Has to follow the inserts, because the choices are matched against the rows just stored.
    SelectAlternatives(s, redefined);
}

}  // namespace

// Walks the full node list, because SourceNodes files only data items under their parents and
// MembersOf would not show RENAMES entries. The record pointer picks out the entries of the
// current record.
void ImportRenames(RecordImport& s) {
    for (const CBLNODE* node : s.nodes.all) {
        if (node->kind != CBL_NODE_RENAMES || node->record != s.record) {
            continue;
        }
        TLMDB_FIELD_S field{};
        CopyRecordKey(field, s.file);
        // Continues the numbering of the record's fields, so these entries come after them.
        field.SEQUENCE = ++s.sequence;
        PutText(s.queue, field.FIELD_NAME, node->name, "field name");
        // 66 is the level number COBOL reserves for RENAMES.
        field.LEVEL = 66;
        field.FIELD_ID = node->id;
        PutText(s.queue, field.COLUMN_NAME, Underscored(node->name), "column name");
        field.NATIVE_TYPE = ks::cobol::kAlphanumeric;
        // An entry whose start is not resolved keeps offset and size zero from the initialization.
        if (const CBLNODE* from = node->renames_from; from != nullptr) {
            field.OFFSET = from->offset;
            const CBLNODE* thru = node->renames_thru;
            // The range runs from the start of the first item to the end of the last. With `from`
            // at offset 10 and `thru` at offset 20 with size 5, the size is 20 - 10 + 5 = 15.
            field.SIZE = thru != nullptr ? thru->offset - from->offset + thru->size_one
                                         : from->size_one;
        }
        field.PRECISION = field.SIZE;
        field.SQL_TYPE = -3;  // VARBINARY
        TLMDBInsertField(s.queue, s.repository, &field);
    }
}

// Visits the record and every data item below it, and asks of each whether the siblings right
// after it redefine it. After an error the remaining visits return at once.
void ImportRedefinitions(RecordImport& s) {
    PreOrder(s.nodes, s.record, [&](const CBLNODE* item) {
        if (HasError(s.queue) || item->parent == nullptr) {
            return;
        }
        const auto& siblings = s.nodes.MembersOf(item->parent);
        std::vector<const CBLNODE*> alternatives;
        for (std::size_t i = 0; i < siblings.size(); ++i) {
            if (siblings[i] != item) {
                continue;
            }
            // The redefined item itself goes first, which makes it alternative 1 in
            // StoreRedefinition.
            alternatives.push_back(item);
            // Stops at the first sibling that does not redefine this item. For A, B REDEFINES A, C
            // REDEFINES A, D, visiting A collects A, B and C; visiting B collects only B, because
            // C points to A.
            for (std::size_t j = i + 1; j < siblings.size() && siblings[j]->redefines == item; ++j) {
                alternatives.push_back(siblings[j]);
            }
            break;
        }
        // A list of one means that nothing redefines the item, so no redefinition is stored.
        if (alternatives.size() > 1) {
            StoreRedefinition(s, item, alternatives);
        }
    });
}

}  // namespace ks::schema
