// The redefinition and alternative rows of the editor, read from the
// repository's tables, and the selection of alternatives.
#include "generator/schema/editor/edits/alternatives.h"

#include <cstring>

#include "generator/repository/access.h"
#include "generator/schema/lookup.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::editor {

namespace {

namespace r = ks::repository;

// The record every query here binds and fetches.
struct Probe {
    // The first four members are the keys a query binds and the last three take what it fetches.
    // The array sizes must agree with the lengths in the field descriptions below.
    KSCHAR_T FILE_DESCRIPTOR[50];
    KSCHAR_T RECORD[50];
    std::int32_t REDEFINITION_INDEX;
    std::int32_t ALTERNATIVE;
    KSCHAR_T FIELD_NAME[50];
    KSCHAR_T QUALIFIER[256];
    // Receives REDEFINITION_INDEX or ALTERNATIVE, whichever the statement selects. It is apart
    // from the key members, so a fetched number does not overwrite a bound one.
    std::int32_t NUMBER;
};

constexpr r::Field kDescriptor = r::KeyText(offsetof(Probe, FILE_DESCRIPTOR), 50);
constexpr r::Field kRecord = r::KeyText(offsetof(Probe, RECORD), 50);
constexpr r::Field kIndex = r::Integer(offsetof(Probe, REDEFINITION_INDEX));
constexpr r::Field kAlternative = r::Integer(offsetof(Probe, ALTERNATIVE));
constexpr r::Field kName = r::Text(offsetof(Probe, FIELD_NAME), 50);
constexpr r::Field kQualifier = r::Text(offsetof(Probe, QUALIFIER), 256);
constexpr r::Field kNumber = r::Integer(offsetof(Probe, NUMBER));

// The entries of a key list must stand in the order of the question marks in the statement it is
// used with, and those of a column list in the order of the selected columns. A swap would bind or
// fetch the wrong member.
constexpr r::Field kRecordKey[] = {kDescriptor, kRecord};
constexpr r::Field kRedefinitionKey[] = {kDescriptor, kRecord, kIndex};
constexpr r::Field kAlternativeKey[] = {kDescriptor, kRecord, kIndex, kAlternative};
constexpr r::Field kNameAndNumber[] = {kName, kNumber};
constexpr r::Field kNumberOnly[] = {kNumber};
constexpr r::Field kNameOnly[] = {kName};
constexpr r::Field kNameAndQualifier[] = {kName, kQualifier};

// The field of a redefinition's row (A) in TLM_FILE_FIELDS (B).
#define KS_FIELD_OF_ROW                                                             \
    R"(A."FILE_DESCRIPTOR" = B."FILE_DESCRIPTOR" AND A."RECORD" = B."RECORD" AND )" \
    R"(A."SEQUENCE" = B."SEQUENCE")"

// There is no ORDER BY, so the rows come in whatever order the database gives them.
constexpr char kRedefinitions[] =
    R"(SELECT B."FIELD_NAME", A."REDEFINITION_INDEX" FROM "TLM_REDEFINITIONS" A, )"
    R"("TLM_FILE_FIELDS" B WHERE A."FILE_DESCRIPTOR" = ? AND A."RECORD" = ? AND )" KS_FIELD_OF_ROW;
// The order by SEQUENCE matters to AlternativeRows, which names an alternative after the first of
// its fields that arrives.
constexpr char kAlternatives[] =
    R"(SELECT B."FIELD_NAME", A."ALTERNATIVE" FROM "TLM_REDEFINITION_FIELDS" A, )"
    R"("TLM_FILE_FIELDS" B WHERE )" KS_FIELD_OF_ROW R"( AND A."FILE_DESCRIPTOR" = ? )"
    R"(AND A."RECORD" = ? AND A."REDEFINITION_INDEX" = ? ORDER BY A."SEQUENCE")";
constexpr char kSelected[] =
    R"(SELECT "ALTERNATIVE" FROM "TLM_SELECTED_ALTERNATIVES" WHERE "FILE_DESCRIPTOR" = ? )"
    R"(AND "RECORD" = ? AND "REDEFINITION_INDEX" = ?)";
constexpr char kRedefinedName[] =
    R"(SELECT B."FIELD_NAME" FROM "TLM_REDEFINITIONS" A, "TLM_FILE_FIELDS" B )"
    R"(WHERE A."FILE_DESCRIPTOR" = ? AND A."RECORD" = ? AND A."REDEFINITION_INDEX" = ? AND )" KS_FIELD_OF_ROW;
// An alternative can have several fields; sorting by SEQUENCE puts its first one in front, and
// that is the one StoreAlternatives uses to name the alternative.
constexpr char kFirstField[] =
    R"(SELECT B."FIELD_NAME", B."QUALIFIER" FROM "TLM_REDEFINITION_FIELDS" A, )"
    R"("TLM_FILE_FIELDS" B WHERE A."FILE_DESCRIPTOR" = ? AND A."RECORD" = ? AND )"
    R"(A."REDEFINITION_INDEX" = ? AND A."ALTERNATIVE" = ? AND )" KS_FIELD_OF_ROW
    R"( ORDER BY A."SEQUENCE")";

#undef KS_FIELD_OF_ROW

Probe ProbeOf(const TLMDB_FILE_S& file, std::int32_t redefinition_index) {
    // Starts from zeros, so the name and qualifier are empty strings until a query fills them, and
    // ALTERNATIVE is 0 until a caller sets it.
    Probe probe{};
    std::memcpy(probe.FILE_DESCRIPTOR, file.FILE_DESCRIPTOR, sizeof probe.FILE_DESCRIPTOR);
    std::memcpy(probe.RECORD, file.RECORD, sizeof probe.RECORD);
    probe.REDEFINITION_INDEX = redefinition_index;
    return probe;
}

std::vector<Probe> Rows(DBCHANDLE queue, PDBSCONNECTION_S repository, const char* sql,
                        const Probe& key, r::Fields parameters, r::Fields columns) {
    std::vector<Probe> rows;
    r::SelectRows(queue, repository, sql, &key, parameters, {}, columns, sizeof(Probe),
                  ks::schema::CollectRow<Probe>, &rows);
    return rows;
}

}  // namespace

std::vector<NamedRow> RedefinitionRows(DBCHANDLE queue, PDBSCONNECTION_S repository,
                                       const TLMDB_FILE_S& file) {
    std::vector<NamedRow> rows;
    // kRecordKey binds only the descriptor and the record, so the index 0 passed here has no
    // effect on the result.
    for (const Probe& row :
         Rows(queue, repository, kRedefinitions, ProbeOf(file, 0), kRecordKey, kNameAndNumber)) {
        rows.push_back({row.FIELD_NAME, row.NUMBER});
    }
    return rows;
}

std::vector<NamedRow> AlternativeRows(DBCHANDLE queue, PDBSCONNECTION_S repository,
                                      const TLMDB_FILE_S& file, std::int32_t redefinition_index) {
    std::vector<NamedRow> rows;
    for (const Probe& row :
         Rows(queue, repository, kAlternatives, ProbeOf(file, redefinition_index), kRedefinitionKey,
              kNameAndNumber)) {
        // Keeps the first row of each run with the same number. Fields A and B of alternative 1
        // and C of alternative 2 give the rows A, 1 and C, 2.
        if (rows.empty() || rows.back().number != row.NUMBER) {
            rows.push_back({row.FIELD_NAME, row.NUMBER});
        }
    }
    return rows;
}

std::vector<std::int32_t> SelectedAlternatives(DBCHANDLE queue, PDBSCONNECTION_S repository,
                                               const TLMDB_FILE_S& file,
                                               std::int32_t redefinition_index) {
    std::vector<std::int32_t> selected;
    for (const Probe& row : Rows(queue, repository, kSelected, ProbeOf(file, redefinition_index),
                                 kRedefinitionKey, kNumberOnly)) {
        selected.push_back(row.NUMBER);
    }
    return selected;
}

// Replaces the stored selection of one redefinition and keeps its preferences in step. The
// selection goes by alternative number, the preferences by field names, so each alternative is
// looked up to get its name. With true, false, alternative 1 is inserted and its preference set,
// while the preference of alternative 2 is deleted.
DBCRETURN StoreAlternatives(DBCHANDLE queue, PDBSCONNECTION_S repository, const TLMDB_FILE_S& file,
                            std::int32_t redefinition_index, const std::vector<bool>& checked) {
    TLMDB_SELECTED_ALTERNATIVE_S selection{};
    std::memcpy(selection.FILE_DESCRIPTOR, file.FILE_DESCRIPTOR, sizeof selection.FILE_DESCRIPTOR);
    std::memcpy(selection.RECORD, file.RECORD, sizeof selection.RECORD);
    selection.REDEFINITION_INDEX = redefinition_index;
    // The old selection goes first, so the loop only has to insert the checked alternatives and an
    // unchecked one needs no delete of its own there.
    TLMDBDeleteSelectedAlternatives(queue, repository, &selection);

    Probe redefined = ProbeOf(file, redefinition_index);
    // Preferences are filed under the name of the redefined field and not under its index, so none
    // can be written when that name is not found.
    if (!r::FetchOne(queue, repository, kRedefinedName, &redefined, sizeof redefined,
                     kRedefinitionKey, kNameOnly)) {
        return DBCGetMsgCodeS(queue);
    }
    TLMDB_REDEFINITION_PREFERENCE_S preference{};
    std::memcpy(preference.FILE_DESCRIPTOR, file.FILE_DESCRIPTOR,
                sizeof preference.FILE_DESCRIPTOR);
    std::memcpy(preference.RECORD, file.RECORD, sizeof preference.RECORD);
    // The copy takes its length from the target, so unequal arrays would read past the source or
    // cut the name; this stops the build instead.
    static_assert(sizeof preference.REDEFINITION_NAME == sizeof redefined.FIELD_NAME);
    std::memcpy(preference.REDEFINITION_NAME, redefined.FIELD_NAME,
                sizeof preference.REDEFINITION_NAME);
    // j is the alternative's number and so starts at 1, while its check stands at j - 1.
    for (std::size_t j = 1; j <= checked.size(); ++j) {
        // A new probe each time leaves the name and qualifier empty when nothing is found, instead
        // of keeping those of the alternative before.
        Probe first = ProbeOf(file, redefinition_index);
        first.ALTERNATIVE = static_cast<std::int32_t>(j);
        const bool found = r::FetchOne(queue, repository, kFirstField, &first, sizeof first,
                                       kAlternativeKey, kNameAndQualifier);
        std::memcpy(preference.ALTERNATIVE_NAME, first.FIELD_NAME,
                    sizeof preference.ALTERNATIVE_NAME);
        std::memcpy(preference.QUALIFIER, first.QUALIFIER, sizeof preference.QUALIFIER);
        if (!checked[j - 1]) {
            // Without a first field there is no name to identify the preference by, so neither the
            // delete here nor the set below is tried. The selection below needs just the number
            // and is inserted either way.
            if (found) {
                TLMDBDeleteRedefinitionPreferences(queue, repository, &preference);
            }
            continue;
        }
        selection.ALTERNATIVE = first.ALTERNATIVE;
        TLMDBInsertSelectedAlternative(queue, repository, &selection);
        if (found) {
            TLMDBSetRedefinitionPreferences(queue, repository, &preference);
        }
    }
    // Deletes that match no row and alternatives without a field are ordinary here, so DBC_NO_DATA
    // is cleared before the code is returned.
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::editor
