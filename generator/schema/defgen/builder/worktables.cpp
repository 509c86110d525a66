// COLUMNS and INDEXES live from the creation to the drop within one build;
// what a build that ended early left behind is dropped before they are made
// again, so one failed build does not spoil the next.
#include "generator/schema/defgen/builder/worktables.h"

#include <cstring>

#include "generator/schema/defgen/builder/builder.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::defgen {

namespace {

// Two statements in one text. The column order is a contract: kColumnRow follows it for COLUMNS,
// and the INSERT in DeriveIndexes for INDEXES. The primary key allows a column name only once in
// COLUMNS, which is why HasColumn can search by name alone.
constexpr char kCreateColumnTables[] =
    R"(CREATE TABLE "COLUMNS" ("COLUMN_NAME" VARCHAR(254) NOT NULL, "OFFSET" INTEGER, )"
    R"("SIZE" INTEGER, "PRECISION" INTEGER, "SCALE" INTEGER, "NATIVE_TYPE" INTEGER, )"
    R"("SQL_TYPE" INTEGER, "RECORD" VARCHAR(50), "FIELD_SEQUENCE" INTEGER, )"
    R"(PRIMARY KEY ("COLUMN_NAME"), FILETYPE 'TEMP');)"
    R"(CREATE TABLE "INDEXES" ("COLUMN_NAME" VARCHAR(254), "NUMBER" INTEGER, )"
    R"("SEQUENCE" INTEGER, "UNIQUE" INTEGER, FILETYPE 'TEMP'))";
// Kept apart so that each drop runs as its own statement and a missing COLUMNS does not keep a
// leftover INDEXES from being dropped.
constexpr const char* kDropEach[] = {R"(DROP TABLE "COLUMNS")", R"(DROP TABLE "INDEXES")"};
constexpr char kDropColumnTables[] = R"(DROP TABLE "COLUMNS";DROP TABLE "INDEXES";)";

// Key and result in one record: the name goes in, and the FIELD_SEQUENCE that is found comes back
// in SEQUENCE.
struct NameProbe {
    KSCHAR_T COLUMN_NAME[256];
    std::int32_t SEQUENCE;
};

struct FieldProbe {
    KSCHAR_T FILE_DESCRIPTOR[50];
    KSCHAR_T RECORD[50];
    std::int32_t SEQUENCE;
};

}  // namespace

bool HasColumn(DBCHANDLE queue, PDBSCONNECTION_S work, const KSCHAR_T* name) {
    using ks::repository::Field;
    constexpr Field kName[] = {ks::repository::KeyText(offsetof(NameProbe, COLUMN_NAME), 256)};
    constexpr Field kFound[] = {ks::repository::Integer(offsetof(NameProbe, SEQUENCE))};
    NameProbe probe{};
    // One byte is held back in the zeroed array, so the copy stays terminated even for a name that
    // fills it.
    std::strncpy(probe.COLUMN_NAME, name, sizeof probe.COLUMN_NAME - 1);
    return ks::repository::FetchOne(
        queue, work, R"(SELECT "FIELD_SEQUENCE" FROM "COLUMNS" WHERE "COLUMN_NAME" = ?)", &probe,
        sizeof probe, kName, kFound);
}

// A field is identified by descriptor, record and sequence together, as sequences repeat from
// record to record.
bool IsUngenerated(DBCHANDLE queue, PDBSCONNECTION_S work, const KSCHAR_T* descriptor,
                   const KSCHAR_T* record, std::int32_t sequence) {
    using ks::repository::Field;
    constexpr Field kKey[] = {ks::repository::KeyText(offsetof(FieldProbe, FILE_DESCRIPTOR), 50),
                              ks::repository::KeyText(offsetof(FieldProbe, RECORD), 50),
                              ks::repository::Integer(offsetof(FieldProbe, SEQUENCE))};
    FieldProbe probe{};
    std::strncpy(probe.FILE_DESCRIPTOR, descriptor, sizeof probe.FILE_DESCRIPTOR - 1);
    std::strncpy(probe.RECORD, record, sizeof probe.RECORD - 1);
    probe.SEQUENCE = sequence;
    // The result reuses the third key entry, so the SEQUENCE found lands in the member it was
    // searched by; only whether a row came back matters.
    return ks::repository::FetchOne(queue, work,
                                    R"(SELECT "SEQUENCE" FROM "TLM_UNGENERATED_FIELDS" )"
                                    R"(WHERE "FILE_DESCRIPTOR" = ? AND "RECORD" = ? )"
                                    R"(AND "SEQUENCE" = ?)",
                                    &probe, sizeof probe, kKey, {kKey + 2, 1});
}

}  // namespace ks::defgen

// Must run before the steps that fill or read COLUMNS and INDEXES.
DBCRETURN DefGenCreateColumnWorkTables(DBCHANDLE hMsgQueue) {
    {
        // The inner block ends the StepWork, and so passes its messages to the caller's queue,
        // before the code is read below. Without the block the returned code would miss what
        // happened here.
        ks::defgen::StepWork work(hMsgQueue);
        if (work.get() != nullptr) {
            for (const char* drop : ks::defgen::kDropEach) {
                // On a first build there is nothing to drop, so a failure here is expected and
                // must not count against the step.
                ks::library::ExecuteQuietly(work.queue(), work.get(), drop);
            }
            ks::library::ExecuteDirect(work.queue(), work.get(), ks::defgen::kCreateColumnTables);
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DefGenDropColumnWorkTables(DBCHANDLE hMsgQueue) {
    {
        ks::defgen::StepWork work(hMsgQueue);
        if (work.get() != nullptr) {
            // Unlike the drops before creation, this one is not run quietly: the tables should
            // exist at this point, so a failure belongs in the result.
            ks::library::ExecuteDirect(work.queue(), work.get(), ks::defgen::kDropColumnTables);
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}
