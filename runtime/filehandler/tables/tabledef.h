// Table definitions read from the catalog of a connection (FHTABLEDEF): the
// table type, the fields (from the record-definition file with the
// catalog's description of their columns, or from the catalog alone) and
// the key columns of the primary key and the indexes. Definitions are kept
// for the life of the process, one per connection attributes, table and
// record-definition file, until a change of the table makes them forget it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/dbc/messages/types.h"
#include "runtime/filehandler/connection/connection.h"
#include "runtime/filehandler/settings/filespec.h"
#include "runtime/filehandler/tables/recorddef.h"

namespace ks::fh {

struct FHKEYCOLUMN {
    bool primary = false;
    bool non_unique = false;
    std::string index_name;
    std::int32_t position = 0;  // from 1
    std::string column;
};

struct FHTABLEDEF {
    ConnectionAttributes attributes;
    TableName name;                  // as the file specification gives it
    TableName catalog_name;          // as the catalog keeps it (folded, see namefolding.h)
    std::string record_definitions;  // the located file, empty without one
    std::string table_type;
    std::vector<FHFIELD> fields;
    std::vector<FHKEYCOLUMN> key_columns;
    bool from_catalog = false;  // fields from the catalog alone
};

// The cached definition of the table, loaded on first use; null when the
// table is not in the catalog (quietly) or reading it failed (the reason in
// `queue`, the driver's diagnostics in the error log).
const FHTABLEDEF* GetTableDefinition(DBCHANDLE queue, FHCONNECT& connection, const TableName& name,
                                     const std::optional<std::string>& record_definitions);

// Forgets every cached definition of the table.
void ForgetTableDefinitions(const TableName& name);

// True when the catalog of the connection lists the table.
bool TableExists(FHCONNECT& connection, const TableName& name);

}  // namespace ks::fh
