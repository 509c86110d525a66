// The indexes of a table in INDEXES: per key of the file descriptor, the
// columns that lie wholly within the bytes of its key fields (a group key
// field gives the columns of its elementary fields), each once per key, in
// key-field and field order.
#include <cstring>
#include <string>
#include <vector>

#include "generator/repository/lookup.h"
#include "generator/schema/defgen/builder/builder.h"
#include "generator/schema/defgen/builder/steps.h"
#include "generator/schema/defgen/builder/table_fields.h"
#include "generator/schema/defgen/builder/worktables.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::defgen {

namespace {

using ks::repository::Field;
using ks::repository::Integer;
using ks::repository::KeyText;

// A key field where it lies in a record, with its key; QUALIFIER is the
// record the key names it in (empty when it names none).
struct KeyFieldRange {
    // One struct serves as query key and as result row for both selects here, so the array sizes
    // must agree with the lengths given in the KeyText entries: 50 for the names, 256 for the
    // column name.
    KSCHAR_T FILE_DESCRIPTOR[50];
    KSCHAR_T RECORD[50];
    std::int32_t OFFSET;
    // The select puts the field's size here; KeyFieldRanges then adds OFFSET, and from there on it
    // is the first byte after the field.
    std::int32_t END;
    std::int32_t KEY_INDEX;
    std::int32_t UNIQUE;
    KSCHAR_T QUALIFIER[50];
    // Filled only by ColumnsInRange; rows from KeyFieldRanges leave it empty.
    KSCHAR_T COLUMN_NAME[256];
};

// Joins key fields, file fields and keys of one descriptor into one row per key field and record
// that has a field of that name. The ORDER BY matters to DeriveIndexes, which numbers columns as
// the rows arrive and expects the rows of one key to be adjacent.
std::vector<KeyFieldRange> KeyFieldRanges(DBCHANDLE queue, PDBSCONNECTION_S repository,
                                          const TLMDB_FILE_S& file) {
    constexpr Field kDescriptor[] = {KeyText(offsetof(KeyFieldRange, FILE_DESCRIPTOR), 50)};
    constexpr Field kColumns[] = {KeyText(offsetof(KeyFieldRange, RECORD), 50),
                                  Integer(offsetof(KeyFieldRange, OFFSET)),
                                  Integer(offsetof(KeyFieldRange, END)),
                                  Integer(offsetof(KeyFieldRange, KEY_INDEX)),
                                  Integer(offsetof(KeyFieldRange, UNIQUE)),
                                  KeyText(offsetof(KeyFieldRange, QUALIFIER), 50)};
    KeyFieldRange key{};
    std::memcpy(key.FILE_DESCRIPTOR, file.FILE_DESCRIPTOR, sizeof key.FILE_DESCRIPTOR);
    std::vector<KeyFieldRange> rows;
    // The descriptor is passed twice: once for the marker and once to be carried into each row.
    // The select list does not return it, yet ColumnsInRange binds it from the row.
    ks::repository::SelectRows(
        queue, repository,
        R"(SELECT B."RECORD", B."OFFSET", B."SIZE", A."KEY_INDEX", C."UNIQUE", A."RECORD" )"
        R"(FROM "TLM_KEY_FIELDS" A, "TLM_FILE_FIELDS" B, "TLM_KEYS" C )"
        R"(WHERE A."FILE_DESCRIPTOR" = B."FILE_DESCRIPTOR" )"
        R"(AND B."FILE_DESCRIPTOR" = C."FILE_DESCRIPTOR" AND A."FILE_DESCRIPTOR" = ? )"
        R"(AND A."FIELD_NAME" = B."FIELD_NAME" AND A."KEY_INDEX" = C."SEQUENCE" )"
        R"(ORDER BY A."KEY_INDEX", A."SEQUENCE", B."RECORD", B."SEQUENCE")",
        &key, kDescriptor, kDescriptor, kColumns, sizeof key,
        ks::repository::CollectRow<KeyFieldRange>, &rows);
    for (KeyFieldRange& row : rows) {
        // Turns the size into an end: offset 10 with size 4 gives 14, so the field covers bytes 10
        // to 13.
        row.END += row.OFFSET;
    }
    // A key field the key names in one record is not the field of that name
    // in another.
    std::erase_if(rows, [](const KeyFieldRange& row) {
        // Both names are trimmed, since a missing qualifier may come back as a blank and would
        // otherwise match no record.
        const std::string qualifier = TrimmedText(row.QUALIFIER);
        return !qualifier.empty() && qualifier != TrimmedText(row.RECORD);
    });
    return rows;
}

// The column names of the generated fields within the key field's bytes.
std::vector<KeyFieldRange> ColumnsInRange(DBCHANDLE queue, PDBSCONNECTION_S repository,
                                          const KeyFieldRange& range) {
    // The entries follow the order of the four markers in the statement: descriptor, record, lower
    // bound, upper bound.
    constexpr Field kRange[] = {KeyText(offsetof(KeyFieldRange, FILE_DESCRIPTOR), 50),
                                KeyText(offsetof(KeyFieldRange, RECORD), 50),
                                Integer(offsetof(KeyFieldRange, OFFSET)),
                                Integer(offsetof(KeyFieldRange, END))};
    constexpr Field kName[] = {KeyText(offsetof(KeyFieldRange, COLUMN_NAME), 256)};
    std::vector<KeyFieldRange> rows;
    // A column must start and end inside the range. For 10 to 14, a field at 10 with size 2 ends
    // at 12 and counts, while one at 12 with size 4 ends at 16 and does not. Fields whose GENERATE
    // is not above zero are left out.
    ks::repository::SelectRows(
        queue, repository,
        R"(SELECT "COLUMN_NAME" FROM "TLM_FILE_FIELDS" WHERE "FILE_DESCRIPTOR" = ? )"
        R"(AND "RECORD" = ? AND "OFFSET" >= ? AND "OFFSET" + "SIZE" <= ? AND "GENERATE" > 0 )"
        R"(ORDER BY "SEQUENCE")",
        &range, kRange, {}, kName, sizeof range, ks::repository::CollectRow<KeyFieldRange>, &rows);
    return rows;
}

// Looks among the rows DeriveIndexes has already inserted on the same work connection, so a column
// reached through two fields of one key is found the second time.
bool KeyHasColumn(DBCHANDLE queue, PDBSCONNECTION_S work, const IndexRow& index) {
    constexpr Field kKey[] = {KeyText(offsetof(IndexRow, COLUMN_NAME), 256),
                              Integer(offsetof(IndexRow, NUMBER))};
    constexpr Field kFound[] = {Integer(offsetof(IndexRow, SEQUENCE))};
    // The fetch writes the found SEQUENCE into its record, so it works on a copy and leaves the
    // caller's row as it was.
    IndexRow probe = index;
    return ks::repository::FetchOne(
        queue, work, R"(SELECT "SEQUENCE" FROM "INDEXES" WHERE "COLUMN_NAME" = ? AND "NUMBER" = ?)",
        &probe, sizeof probe, kKey, kFound);
}

// Reads ranges and columns from the repository and writes INDEXES on the work connection. COLUMNS
// must be filled beforehand, because a name it lacks gets no index row.
void DeriveIndexes(DBCHANDLE queue, PDBSCONNECTION_S repository, const TLMDB_FILE_S& file) {
    // The order is that of the columns in CREATE TABLE "INDEXES", as the INSERT names none.
    constexpr Field kIndexRow[] = {
        KeyText(offsetof(IndexRow, COLUMN_NAME), 256), Integer(offsetof(IndexRow, NUMBER)),
        Integer(offsetof(IndexRow, SEQUENCE)), Integer(offsetof(IndexRow, UNIQUE))};
    StepWork work(queue);
    if (work.get() == nullptr) {
        return;
    }
    std::int32_t key = 0;
    std::int32_t position = 0;
    for (const KeyFieldRange& range : KeyFieldRanges(work.queue(), repository, file)) {
        // Positions restart with each key. A first key numbered 0 needs no restart, as position is
        // 0 already.
        if (range.KEY_INDEX != key) {
            key = range.KEY_INDEX;
            position = 0;
        }
        for (const KeyFieldRange& inside : ColumnsInRange(work.queue(), repository, range)) {
            IndexRow index{};
            std::memcpy(index.COLUMN_NAME, inside.COLUMN_NAME, sizeof index.COLUMN_NAME);
            index.NUMBER = key;
            index.UNIQUE = range.UNIQUE;
            // Skips names that are not columns of this build and names the key already has.
            // KeyHasColumn compares name and number, so the same column may still appear under
            // another key.
            if (!HasColumn(work.queue(), work.get(), index.COLUMN_NAME) ||
                KeyHasColumn(work.queue(), work.get(), index)) {
                continue;
            }
            // Counted only after the checks, so skipped names leave no gap: fields giving A, B, A,
            // C are stored as A 1, B 2, C 3.
            index.SEQUENCE = ++position;
            ks::repository::Write(work.queue(), work.get(),
                                  {R"(INSERT INTO "INDEXES" VALUES (?, ?, ?, ?))"}, &index,
                                  kIndexRow);
        }
    }
}

}  // namespace

}  // namespace ks::defgen

DBCRETURN DefGenDeriveIndexes(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                              const TLMDB_FILE_S* File) {
    // DeriveIndexes ends its StepWork before it returns, so the step's messages are on the
    // caller's queue when RunStep reads the code.
    return ks::defgen::RunStep(hMsgQueue, File, [&](const TLMDB_FILE_S& file) {
        ks::defgen::DeriveIndexes(hMsgQueue, Connection, file);
    });
}
