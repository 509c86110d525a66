// Preferences of records, fields, keys and redefinitions. Every call
// prepares its statements on the connection it is given and frees them
// before it returns, so no statement outlives its connection.
#include <cstring>
#include <string_view>

#include "generator/repository/access.h"
#include "generator/repository/tlmdb.h"
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::repository::preference_table {

using F = TLMDB_FILE_S;
using FD = TLMDB_FIELD_S;
using K = TLMDB_KEY_S;
using RP = TLMDB_REDEFINITION_PREFERENCE_S;

constexpr Field kFileKey[] = {KeyText(offsetof(F, FILE_DESCRIPTOR), 50),
                              KeyText(offsetof(F, RECORD), 50)};
// The source file isn't part of a file preference, so SOURCE_FILE is missing here although the
// struct has it.
constexpr Field kFileValues[] = {
    Text(offsetof(F, SCHEMA_NAME), 256), Text(offsetof(F, TABLE_NAME), 256),
    Text(offsetof(F, SCHEMA_USAGE), 100), Text(offsetof(F, PREFIX_TABLE_NAME), 100)};
// Values for SET first, then the two key texts for WHERE.
constexpr Field kFileUpdate[] = {kFileValues[0], kFileValues[1], kFileValues[2],
                                 kFileValues[3], kFileKey[0],    kFileKey[1]};
// The INSERT names no columns, so this is the column order of TLM_FILE_PREFERENCES: the key in
// front, the values behind.
constexpr Field kFileInsert[] = {kFileKey[0],    kFileKey[1],    kFileValues[0],
                                 kFileValues[1], kFileValues[2], kFileValues[3]};

constexpr Field kDescriptor = KeyText(offsetof(FD, FILE_DESCRIPTOR), 50);
constexpr Field kRecord = KeyText(offsetof(FD, RECORD), 50);
constexpr Field kFieldName = KeyText(offsetof(FD, FIELD_NAME), 50);
constexpr Field kQualifier = KeyText(offsetof(FD, QUALIFIER), 256);
constexpr Field kFillerIndex = Integer(offsetof(FD, FILLER_INDEX));
constexpr Field kIndexString = KeyText(offsetof(FD, INDEX_STRING), 128);
constexpr Field kFieldValues[] = {Text(offsetof(FD, COLUMN_NAME), 256),
                                  Integer(offsetof(FD, SQL_TYPE)), Integer(offsetof(FD, GENERATE))};
// Fillers share one name, so the name can't tell them apart; the filler index takes its place in
// the key.
constexpr Field kFillerKey[] = {kDescriptor, kRecord, kQualifier, kFillerIndex, kIndexString};
// Other fields are found by their name, and the filler index is left out of the search.
constexpr Field kNamedKey[] = {kDescriptor, kRecord, kFieldName, kQualifier, kIndexString};
// The last five entries repeat kFillerKey in its order, since the UPDATE ends in the same WHERE as
// the query. kNamedUpdate does likewise with kNamedKey.
constexpr Field kFillerUpdate[] = {kFieldValues[0], kFieldValues[1], kFieldValues[2], kDescriptor,
                                   kRecord,         kQualifier,      kFillerIndex,    kIndexString};
constexpr Field kNamedUpdate[] = {kFieldValues[0], kFieldValues[1], kFieldValues[2], kDescriptor,
                                  kRecord,         kFieldName,      kQualifier,      kIndexString};
// Serves both kinds of field: name and filler index are both written, whichever of them the later
// search uses.
constexpr Field kFieldInsert[] = {kDescriptor,     kRecord,         kFieldName,
                                  kQualifier,      kFillerIndex,    kIndexString,
                                  kFieldValues[0], kFieldValues[1], kFieldValues[2]};

// Key preferences bind the descriptor and index name as plain texts.
constexpr Field kKeyKey[] = {Text(offsetof(K, FILE_DESCRIPTOR), 50),
                             Integer(offsetof(K, SEQUENCE))};
constexpr Field kIndexName[] = {Text(offsetof(K, INDEX_NAME), 256)};
// The index name is the single value set; descriptor and sequence follow for the WHERE.
constexpr Field kKeyUpdate[] = {kIndexName[0], kKeyKey[0], kKeyKey[1]};
constexpr Field kKeyInsert[] = {kKeyKey[0], kKeyKey[1], kIndexName[0]};

// All five members form the key and there is no value beside them: a redefinition preference says
// what it has to say by existing.
constexpr Field kRedefinition[] = {
    KeyText(offsetof(RP, FILE_DESCRIPTOR), 50), KeyText(offsetof(RP, RECORD), 50),
    KeyText(offsetof(RP, REDEFINITION_NAME), 50), KeyText(offsetof(RP, QUALIFIER), 256),
    KeyText(offsetof(RP, ALTERNATIVE_NAME), 50)};

// Shared by the query and the UPDATE of fillers, so that both meet the same row. A changed
// condition here must be carried over to kFillerKey and to the end of kFillerUpdate.
#define KS_FILLER_WHERE                                                         \
    R"( WHERE "FILE_DESCRIPTOR" = ? AND "RECORD" = ? AND "QUALIFIER" = ? AND )" \
    R"("FILLER_INDEX" = ? AND "INDEX_STRING" = ?)"
// The counterpart for named fields, tied in the same way to kNamedKey and kNamedUpdate.
#define KS_NAMED_WHERE                                                           \
    R"( WHERE "FILE_DESCRIPTOR" = ? AND "RECORD" = ? AND "FIELD_NAME" = ? AND )" \
    R"("QUALIFIER" = ? AND "INDEX_STRING" = ?)"
// Used by the count and the delete, which both bind kRedefinition, so what is counted is exactly
// what would be deleted.
#define KS_REDEFINITION_WHERE                                                           \
    R"( WHERE "FILE_DESCRIPTOR" = ? AND "RECORD" = ? AND "REDEFINITION_NAME" = ? AND )" \
    R"("QUALIFIER" = ? AND "ALTERNATIVE_NAME" = ?)"

// How one kind of preference is read and written.
struct Preference {
    // Has two uses: Get reads the preference with it, and Set runs it to learn whether a row
    // exists.
    const char* get;
    // Parameters of the query above, in the order of its markers.
    Fields key;
    // Members that receive the columns of that query, in the order of its select list.
    Fields values;
    // Carries its own field list, because an UPDATE needs the values before the key.
    Statement update;
    // Again with its own list, this time with the key in front.
    Statement insert;
};

constexpr Preference kFile = {
    R"(SELECT "SCHEMA_NAME", "TABLE_NAME", "SCHEMA_USAGE", "PREFIX_TABLE_NAME" FROM )"
    R"("TLM_FILE_PREFERENCES" WHERE "FILE_DESCRIPTOR" = ? AND "RECORD" = ?)",
    kFileKey,
    kFileValues,
    {R"(UPDATE "TLM_FILE_PREFERENCES" SET "SCHEMA_NAME" = ?, "TABLE_NAME" = ?, )"
     R"("SCHEMA_USAGE" = ?, "PREFIX_TABLE_NAME" = ? WHERE "FILE_DESCRIPTOR" = ? AND "RECORD" = ?)",
     kFileUpdate},
    {R"(INSERT INTO "TLM_FILE_PREFERENCES" VALUES (?, ?, ?, ?, ?, ?))", kFileInsert}};

// Kept apart because fillers and named fields go into the same table by the same statement; they
// differ in how a row is found again.
constexpr char kFieldInsertSql[] =
    R"(INSERT INTO "TLM_FIELD_PREFERENCES" ("FILE_DESCRIPTOR", "RECORD", "FIELD_NAME", )"
    R"("QUALIFIER", "FILLER_INDEX", "INDEX_STRING", "COLUMN_NAME", "SQL_TYPE", "GENERATE") )"
    R"(VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?))";
// The WHERE macro is joined to the SQL by the compiler and starts with a blank, which separates it
// from the table name and from the last marker of SET.
constexpr Preference kFiller = {
    R"(SELECT "COLUMN_NAME", "SQL_TYPE", "GENERATE" FROM "TLM_FIELD_PREFERENCES")" KS_FILLER_WHERE,
    kFillerKey,
    kFieldValues,
    {R"(UPDATE "TLM_FIELD_PREFERENCES" SET "COLUMN_NAME" = ?, "SQL_TYPE" = ?, "GENERATE" = ?)" KS_FILLER_WHERE,
     kFillerUpdate},
    {kFieldInsertSql, kFieldInsert}};
constexpr Preference kNamed = {
    R"(SELECT "COLUMN_NAME", "SQL_TYPE", "GENERATE" FROM "TLM_FIELD_PREFERENCES")" KS_NAMED_WHERE,
    kNamedKey,
    kFieldValues,
    {R"(UPDATE "TLM_FIELD_PREFERENCES" SET "COLUMN_NAME" = ?, "SQL_TYPE" = ?, "GENERATE" = ?)" KS_NAMED_WHERE,
     kNamedUpdate},
    {kFieldInsertSql, kFieldInsert}};
// Descriptor and sequence identify the key, and the index name is all that can be preferred for
// it.
constexpr Preference kKey = {
    R"(SELECT "INDEX_NAME" FROM "TLM_KEY_PREFERENCES" WHERE "FILE_DESCRIPTOR" = ? )"
    R"(AND "SEQUENCE" = ?)",
    kKeyKey,
    kIndexName,
    {R"(UPDATE "TLM_KEY_PREFERENCES" SET "INDEX_NAME" = ? WHERE "FILE_DESCRIPTOR" = ? )"
     R"(AND "SEQUENCE" = ?)",
     kKeyUpdate},
    {R"(INSERT INTO "TLM_KEY_PREFERENCES" ("FILE_DESCRIPTOR", "SEQUENCE", "INDEX_NAME") )"
     R"(VALUES (?, ?, ?))",
     kKeyInsert}};

// Gives a number even when nothing matches, so a missing preference is a plain 0 and not an empty
// result.
constexpr char kRedefinitionCount[] =
    R"(SELECT COUNT(*) FROM "TLM_REDEFINITION_PREFERENCES")" KS_REDEFINITION_WHERE;
constexpr Statement kRedefinitionInsert = {
    R"(INSERT INTO "TLM_REDEFINITION_PREFERENCES" ("FILE_DESCRIPTOR", "RECORD", )"
    R"("REDEFINITION_NAME", "QUALIFIER", "ALTERNATIVE_NAME") VALUES (?, ?, ?, ?, ?))",
    kRedefinition};
constexpr Statement kRedefinitionDelete = {
    R"(DELETE FROM "TLM_REDEFINITION_PREFERENCES")" KS_REDEFINITION_WHERE, kRedefinition};

#undef KS_FILLER_WHERE
#undef KS_NAMED_WHERE
#undef KS_REDEFINITION_WHERE

const Preference& FieldPreference(const FD& field) {
    // strnlen stops at the end of the member, so a name that fills it without a terminator is
    // handled too. The view points into the field and copies nothing.
    std::string_view name(field.FIELD_NAME, strnlen(field.FIELD_NAME, sizeof field.FIELD_NAME));
    // Names may be padded with blanks, which would defeat the comparison below. Checking for empty
    // first keeps back() off an empty view, as with a name of blanks only.
    while (!name.empty() && name.back() == ' ') {
        name.remove_suffix(1);
    }
    // The match is exact after trimming: "FILLER   " leads to kFiller, while "FILLER-1" and
    // "filler" lead to kNamed. Both are constants of this namespace, so the returned reference
    // stays valid.
    return name == "FILLER" ? kFiller : kNamed;
}

template <typename Record>
DBCRETURN Get(DBCHANDLE q, PDBSCONNECTION_S c, const Preference& preference, Record* record) {
    // A null record has no key to search with, so the queue is given DBC_NO_DATA and that code is
    // read back. The size of the record for SelectOne follows from the template type.
    if (record == nullptr) {
        DBCRegisterMsgCodeS(q, DBC_NO_DATA);
        return DBCGetMsgCodeS(q);
    }
    return SelectOne(q, c, preference.get, record, sizeof *record, preference.key,
                     preference.values);
}

// Updates the preference when it exists, inserts it otherwise.
template <typename Record>
DBCRETURN Set(DBCHANDLE q, PDBSCONNECTION_S c, const Preference& preference, const Record* record) {
    if (record == nullptr) {
        return DBCGetMsgCodeS(q);
    }
    // The existence check stores the columns it finds into the record it is given. Run on the
    // caller's record it would replace the new values with the old ones, so it gets a copy.
    Record copy = *record;
    const bool exists =
        FetchOne(q, c, preference.get, &copy, sizeof copy, preference.key, preference.values);
    // Writes from the caller's record, not from the copy. If the table has index name X and the
    // caller passes Y, the copy now holds X while the UPDATE stores Y; without a row, the INSERT
    // stores Y.
    return Write(q, c, exists ? preference.update : preference.insert, record);
}

std::int32_t RedefinitionChosen(DBCHANDLE q, PDBSCONNECTION_S c, const RP* preference) {
    // Reduces the count to a yes or no, so more than one matching row still gives 1.
    return FetchInteger(q, c, kRedefinitionCount, preference, sizeof(RP), kRedefinition) > 0 ? 1
                                                                                             : 0;
}

// Inserting only when the row is absent makes a repeated call harmless. The alternative name
// belongs to the key, so choosing a second alternative adds a row beside the first instead of
// replacing it.
DBCRETURN ChooseRedefinition(DBCHANDLE q, PDBSCONNECTION_S c, const RP* preference) {
    if (preference != nullptr && RedefinitionChosen(q, c, preference) == 0) {
        Write(q, c, kRedefinitionInsert, preference);
    }
    // Reached on each path, also for a null preference or one already stored, so the result is the
    // state of the queue and not news of an insert.
    return DBCGetMsgCodeS(q);
}

}  // namespace ks::repository::preference_table

extern "C" {

DBCRETURN TLMDBGetFilePreferences(DBCHANDLE q, PDBSCONNECTION_S c, TLMDB_FILE_S* file) {
    namespace t = ks::repository::preference_table;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return t::Get(q, c, t::kFile, file); }, ks::dbc::ReportTo(q));
}

// Takes the same struct as TLMDBInsertFile but writes to TLM_FILE_PREFERENCES, so the file record
// itself stays as it is.
DBCRETURN TLMDBSetFilePreferences(DBCHANDLE q, PDBSCONNECTION_S c, const TLMDB_FILE_S* file) {
    namespace t = ks::repository::preference_table;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return t::Set(q, c, t::kFile, file); }, ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBGetFieldPreferences(DBCHANDLE q, PDBSCONNECTION_S c, TLMDB_FIELD_S* field) {
    namespace t = ks::repository::preference_table;
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            // A null field can't be asked for its name. kNamed is then passed just to reach the
            // null branch of Get, which registers DBC_NO_DATA; its SQL isn't run.
            return field == nullptr ? t::Get(q, c, t::kNamed, field)
                                    : t::Get(q, c, t::FieldPreference(*field), field);
        },
        ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBSetFieldPreferences(DBCHANDLE q, PDBSCONNECTION_S c, const TLMDB_FIELD_S* field) {
    namespace t = ks::repository::preference_table;
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            // The check comes before FieldPreference because that needs a field to refer to.
            // Setting registers nothing for null, in keeping with Set.
            return field == nullptr ? DBCGetMsgCodeS(q)
                                    : t::Set(q, c, t::FieldPreference(*field), field);
        },
        ks::dbc::ReportTo(q));
}

// Descriptor and sequence must be set by the caller; the preferred index name replaces the one in
// the record when a row is found.
DBCRETURN TLMDBGetKeyPreferences(DBCHANDLE q, PDBSCONNECTION_S c, TLMDB_KEY_S* key) {
    namespace t = ks::repository::preference_table;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return t::Get(q, c, t::kKey, key); }, ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBSetKeyPreferences(DBCHANDLE q, PDBSCONNECTION_S c, const TLMDB_KEY_S* key) {
    namespace t = ks::repository::preference_table;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return t::Set(q, c, t::kKey, key); }, ks::dbc::ReportTo(q));
}

// Returns 1 when this very alternative is stored for the redefinition and 0 otherwise, and 0 is
// the fallback too. The record is only read.
std::int32_t TLMDBGetRedefinitionPreferences(DBCHANDLE q, PDBSCONNECTION_S c,
                                             const TLMDB_REDEFINITION_PREFERENCE_S* preference) {
    return ks::GuardEntry(
        0, [&] { return ks::repository::preference_table::RedefinitionChosen(q, c, preference); },
        ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBSetRedefinitionPreferences(DBCHANDLE q, PDBSCONNECTION_S c,
                                          const TLMDB_REDEFINITION_PREFERENCE_S* preference) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] { return ks::repository::preference_table::ChooseRedefinition(q, c, preference); },
        ks::dbc::ReportTo(q));
}

// Removes the one alternative named in the record, as all five members take part in the search. To
// switch alternatives, delete the old one here and set the new one.
DBCRETURN TLMDBDeleteRedefinitionPreferences(DBCHANDLE q, PDBSCONNECTION_S c,
                                             const TLMDB_REDEFINITION_PREFERENCE_S* preference) {
    using ks::repository::preference_table::kRedefinitionDelete;
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Write(q, c, kRedefinitionDelete, preference); },
        ks::dbc::ReportTo(q));
}

}  // extern "C"
