// An open table (FHFILE): its environment (whose type mapping caps long
// values), its connection and the DBMS kind of it, the table it stands for,
// the fields with their exchange slots (where each column lies in the
// record), its keys and row key. tableopen.h opens and creates it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/filehandler/connection/dialect.h"
#include "runtime/filehandler/settings/filespec.h"
#include "runtime/filehandler/tables/recorddef.h"

namespace ks::fh {

struct FHENV;
struct FHCONNECT;
struct FHTYPEINFO;
// Reads, changes and their statements (cursor/cursor.h).
struct FHCURSOR;

struct FHKEY {
    std::optional<std::string> index_name;  // none for a simulated key
    bool non_unique = false;
    std::vector<std::uint16_t> columns;  // field numbers, from 0
    bool primary = false;                // the table's primary key
    // The program declares the key WITH DUPLICATES: WRITE and REWRITE tell
    // when they repeat its value.
    bool reports_duplicates = false;
};

// The row is identified by a unique key, or by all its columns.
inline constexpr int kRowByUniqueKey = 0;
inline constexpr int kRowByAllColumns = -1;

struct FHFILE {
    FHENV* env = nullptr;
    FHCONNECT* connection = nullptr;
    DbmsKind dbms_kind = DbmsKind::kOther;  // of the connection
    TableName name;
    std::string table_type;
    std::optional<std::string> script_name;
    std::optional<std::string> record_definitions;
    int share_mode = 0;
    int row_identification = kRowByAllColumns;
    bool auto_unique = false;
    std::vector<FHFIELD> fields;
    // Per field: the connection's type-list entry (null when none matches)
    // and the C type its values are exchanged in.
    std::vector<const FHTYPEINFO*> type_infos;
    std::vector<std::int16_t> c_types;
    std::vector<FHKEY> keys;
    std::vector<std::uint16_t> row_key;  // field numbers
    std::uint16_t record_length = 0;
    // False when the record-definition file's MaxRecLen is no record length.
    bool record_length_valid = true;
    // True when OPEN OUTPUT emptied the table instead of dropping it.
    bool emptied = false;
    // The program set no lock mode: a REWRITE or DELETE of the record read
    // last finds its row only while the row holds what was read, so that
    // two programs changing one record lose neither change (the second gets
    // a lock conflict and reads again).
    bool guards_changes = false;
    std::shared_ptr<FHCURSOR> cursor;
};

}  // namespace ks::fh
