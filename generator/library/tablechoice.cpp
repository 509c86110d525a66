// The tables a user may pick from a source database, and the import of the
// picked ones with the overwrite question for those the repository holds.
#include "generator/library/catalogrows.h"
#include "generator/library/record_text.h"
#include "generator/library/tableimport.h"

namespace ks::library {

// Lists a source database's tables, skipping rows without a table name, and imports the chosen
// ones in the order given. Before each import the repository is searched for the same schema and
// name, and the caller's question decides whether a table found there is replaced, skipped or ends
// the run.
std::vector<SourceTable> ListSourceTables(DBCHANDLE queue, PDBSCONNECTION_S source) {
    std::vector<SourceTable> tables;
    EachCatalogRow(
        queue, source, 3,
        [&](PDBSSTATEMENT_S statement) {
            return DBSTablesS(queue, statement, nullptr, 0, "%", DBC_NTS, "%", DBC_NTS, "TABLE",
                              DBC_NTS);
        },
        [&](const CatalogRows& row) {
            if (!row.Text(3).empty()) {
                tables.push_back({row.Text(2), row.Text(3)});
            }
            return true;
        });
    return tables;
}

std::string TableDisplayName(const SourceTable& table) {
    const std::string quoted = '"' + table.table + '"';
    // Schema "dbo" and table "ORDERS" give "dbo"."ORDERS"; without a schema the result is "ORDERS"
    // alone.
    return table.schema.empty() ? quoted : '"' + table.schema + "\"." + quoted;
}

bool ImportChosenTables(DBCHANDLE queue, PDBSCONNECTION_S repository, PDBSCONNECTION_S source,
                        const std::vector<SourceTable>& chosen, const OverwriteQuestion& ask) {
    bool imported = false;
    bool yes_to_all = false;
    for (const SourceTable& table : chosen) {
        TLMDB_TABLE_S record{};
        PutText(queue, record.SCHEMA_NAME, table.schema, "schema name");
        PutText(queue, record.TABLE_NAME, table.table, "table name");
        // After a yes to all, neither the lookup nor the question runs again.
        if (!yes_to_all && RepositoryHoldsTable(queue, repository, record)) {
            const Overwrite answer = ask(TableDisplayName(table));
            if (answer == Overwrite::kCancel) {
                // Tables imported before a cancel stay imported, and the result still reports
                // them.
                break;
            }
            if (answer == Overwrite::kNo) {
                continue;
            }
            yes_to_all = answer == Overwrite::kYesToAll;
        }
        // Replacing is right here because any needed consent has already been given.
        imported |= ImportDatabaseTable(queue, repository, source, table.schema, table.table,
                                        ExistingTable::kReplace);
    }
    return imported;
}

}  // namespace ks::library
