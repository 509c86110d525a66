// The columns of a table in COLUMNS: the generated fields of its file
// records, by descriptor, record and field order, the first field of a
// column name winning and the fields of unselected alternatives left out.
#include <cstring>
#include <string>
#include <vector>

#include "generator/repository/lookup.h"
#include "generator/schema/defgen/builder/builder.h"
#include "generator/schema/defgen/builder/table_fields.h"
#include "generator/schema/defgen/builder/worktables.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::defgen {

namespace {

// The generated fields of one file record, in field order.
std::vector<ColumnRow> GeneratedFields(DBCHANDLE queue, PDBSCONNECTION_S repository,
                                       const TLMDB_FILE_S& file) {
    return RecordRows<ColumnRow>(
        queue, repository, file,
        R"(SELECT "COLUMN_NAME", "OFFSET", "SIZE", "PRECISION", "SCALE", "NATIVE_TYPE", )"
        R"("SQL_TYPE", "RECORD", "SEQUENCE" FROM "TLM_FILE_FIELDS" )"
        R"(WHERE "FILE_DESCRIPTOR" = ? AND "RECORD" = ? AND "GENERATE" <> 0 ORDER BY "SEQUENCE")",
        kColumnRow);
}

void DeriveColumns(DBCHANDLE queue, PDBSCONNECTION_S repository, const std::string& schema,
                   const std::string& table) {
    StepWork work(queue);
    if (work.get() == nullptr) {
        return;
    }
    for (const TLMDB_FILE_S& file : TableFiles(work.queue(), repository, schema, table)) {
        for (const ColumnRow& row : GeneratedFields(work.queue(), repository, file)) {
            if (IsUngenerated(work.queue(), work.get(), row.FILE_DESCRIPTOR, row.RECORD,
                              row.FIELD_SEQUENCE) ||
                HasColumn(work.queue(), work.get(), row.COLUMN_NAME)) {
                continue;
            }
            ks::repository::Write(work.queue(), work.get(),
                                  {R"(INSERT INTO "COLUMNS" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?))"},
                                  &row, kColumnRow);
        }
    }
}

}  // namespace

}  // namespace ks::defgen

DBCRETURN DefGenDeriveColumns(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                              const KSCHAR_T* SchemaName, const KSCHAR_T* TableName) {
    if (TableName != nullptr) {
        ks::defgen::DeriveColumns(hMsgQueue, Connection, SchemaName != nullptr ? SchemaName : "",
                                  TableName);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}
