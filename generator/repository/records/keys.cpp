// The keys of file descriptors and their fields (TLM_KEYS, TLM_KEY_FIELDS).
#include "generator/repository/access.h"
#include "generator/repository/tlmdb.h"
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::repository::key_table {

using K = TLMDB_KEY_S;
using KF = TLMDB_KEY_FIELD_S;

constexpr Field kDescriptor = KeyText(offsetof(K, FILE_DESCRIPTOR), 50);
constexpr Field kSequence = Integer(offsetof(K, SEQUENCE));
// Parameter order of the WHERE in TLMDBSelectKey. A key is identified by its descriptor together
// with its sequence, so equal sequences under different descriptors are separate keys.
constexpr Field kKey[] = {kDescriptor, kSequence};
constexpr Field kAttributes[] = {Text(offsetof(K, KEY_NAME), 50), Integer(offsetof(K, UNIQUE)),
                                 Text(offsetof(K, INDEX_NAME), 256)};
// Result columns of TLMDBSelectKeys, whose select list starts with the sequence and leaves out the
// descriptor the caller already supplied.
constexpr Field kSequenceAndAttributes[] = {kSequence, kAttributes[0], kAttributes[1],
                                            kAttributes[2]};
// Order of the INSERT, with the key in front. The UPDATE needs the next array instead, in which
// the descriptor and sequence move behind the attributes to meet the WHERE markers 4 and 5.
constexpr Field kAll[] = {kDescriptor, kSequence, kAttributes[0], kAttributes[1], kAttributes[2]};
constexpr Field kAttributesThenKey[] = {kAttributes[0], kAttributes[1], kAttributes[2], kDescriptor,
                                        kSequence};
// The order repeats the column list in TLMDBInsertKeyField. These offsets belong to
// TLMDB_KEY_FIELD_S, so the fields above, taken from TLMDB_KEY_S, can't be reused even where the
// names agree.
constexpr Field kKeyField[] = {KeyText(offsetof(KF, FILE_DESCRIPTOR), 50),
                               Integer(offsetof(KF, KEY_INDEX)), Integer(offsetof(KF, SEQUENCE)),
                               Text(offsetof(KF, RECORD), 50), Text(offsetof(KF, FIELD_NAME), 50)};
// For calls that get a bare descriptor text instead of a struct, so the value begins at offset 0.
constexpr Field kDescriptorText[] = {KeyText(0, 50)};

}  // namespace ks::repository::key_table

extern "C" {

DBCRETURN TLMDBSelectKey(DBCHANDLE q, PDBSCONNECTION_S c, TLMDB_KEY_S* key) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            // Descriptor and sequence must be set in the record beforehand; the name, the unique
            // flag and the index name are then stored beside them. UNIQUE is a reserved word in
            // SQL and has to stay quoted as a column name.
            return ks::repository::SelectOne(
                q, c,
                R"(SELECT "KEY_NAME", "UNIQUE", "INDEX_NAME" FROM "TLM_KEYS" )"
                R"(WHERE "FILE_DESCRIPTOR" = ? AND "SEQUENCE" = ?)",
                key, sizeof(TLMDB_KEY_S), ks::repository::key_table::kKey,
                ks::repository::key_table::kAttributes);
        },
        ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBSelectKeys(DBCHANDLE q, PDBSCONNECTION_S c, const KSCHAR_T* descriptor,
                          TLMDBROWPROC proc, void* user) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            // The query has one marker, filled from the descriptor text. The same field list is
            // passed a second time, in the place where the queries without parameters pass an
            // empty one. Rows have the size of a TLMDB_KEY_S and arrive by ascending sequence.
            return ks::repository::SelectRows(
                q, c,
                R"(SELECT "SEQUENCE", "KEY_NAME", "UNIQUE", "INDEX_NAME" FROM "TLM_KEYS" )"
                R"(WHERE "FILE_DESCRIPTOR" = ? ORDER BY "SEQUENCE")",
                descriptor, ks::repository::key_table::kDescriptorText,
                ks::repository::key_table::kDescriptorText,
                ks::repository::key_table::kSequenceAndAttributes, sizeof(TLMDB_KEY_S), proc, user);
        },
        ks::dbc::ReportTo(q));
}

DBCRETURN TLMDBInsertKey(DBCHANDLE q, PDBSCONNECTION_S c, const TLMDB_KEY_S* key) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            // Write is qualified here because a braced statement has no type through which
            // argument-dependent lookup could find it.
            return ks::repository::Write(
                q, c,
                {R"(INSERT INTO "TLM_KEYS" ("FILE_DESCRIPTOR", "SEQUENCE", "KEY_NAME", "UNIQUE", )"
                 R"("INDEX_NAME") VALUES(?, ?, ?, ?, ?))"},
                key, ks::repository::key_table::kAll);
        },
        ks::dbc::ReportTo(q));
}

// The sequence is part of the search and not of the change, so a key can't be moved to another
// position with this call.
DBCRETURN TLMDBUpdateKey(DBCHANDLE q, PDBSCONNECTION_S c, const TLMDB_KEY_S* key) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            return ks::repository::Write(
                q, c,
                {R"(UPDATE "TLM_KEYS" SET "KEY_NAME" = ?, "UNIQUE" = ?, "INDEX_NAME" = ? )"
                 R"(WHERE "FILE_DESCRIPTOR" = ? AND "SEQUENCE" = ?)"},
                key, ks::repository::key_table::kAttributesThenKey);
        },
        ks::dbc::ReportTo(q));
}

// Removes the keys of a descriptor together with their fields, whatever records still exist.
// TLMDBDeleteFile differs in that it drops keys just when the last record of the descriptor is
// gone.
DBCRETURN TLMDBDeleteKeys(DBCHANDLE q, PDBSCONNECTION_S c, const KSCHAR_T* descriptor) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            return ks::repository::Write(
                q, c,
                {R"(DELETE FROM "TLM_KEYS" WHERE "FILE_DESCRIPTOR" = ?)",
                 R"(DELETE FROM "TLM_KEY_FIELDS" WHERE "FILE_DESCRIPTOR" = ?)"},
                descriptor, ks::repository::key_table::kDescriptorText);
        },
        ks::dbc::ReportTo(q));
}

// Stores one field of a key, so a key made of three fields takes three calls, each with its own
// row. The key row itself is written separately by TLMDBInsertKey.
DBCRETURN TLMDBInsertKeyField(DBCHANDLE q, PDBSCONNECTION_S c, const TLMDB_KEY_FIELD_S* field) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            return ks::repository::Write(
                q, c,
                {R"(INSERT INTO "TLM_KEY_FIELDS" ("FILE_DESCRIPTOR", "KEY_INDEX", "SEQUENCE", )"
                 R"("RECORD", "FIELD_NAME") VALUES(?, ?, ?, ?, ?))"},
                field, ks::repository::key_table::kKeyField);
        },
        ks::dbc::ReportTo(q));
}

}  // extern "C"
