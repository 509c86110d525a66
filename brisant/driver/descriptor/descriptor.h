// Descriptors: the four every statement owns (implicit) and those an
// application allocates on a connection (explicit). Records are numbered
// from 1; record 0 is the bookmark record held in the handle.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "brisant/driver/diag/diagarea.h"
#include "brisant/driver/handles/ownedqueue.h"
#include "lib/odbc/odbcapi.h"

namespace ks::driver {

struct DRVCONNDATA;
struct DRVSTMTDATA;

// One record, its fields at the widths ODBC gives them on this platform.
// Strings are owned copies; an empty one is "none".
struct DRVDESCREC {
    SQLINTEGER auto_unique_value = 0;
    std::string base_column_name;
    std::string base_table_name;
    SQLINTEGER case_sensitive = 0;
    std::string catalog_name;
    SQLSMALLINT concise_type = 0;
    SQLPOINTER data_ptr = nullptr;
    SQLSMALLINT datetime_interval_code = 0;
    SQLINTEGER datetime_interval_precision = 0;
    SQLLEN display_size = 0;
    SQLSMALLINT fixed_prec_scale = 0;
    SQLLEN* indicator_ptr = nullptr;
    std::string label;
    SQLULEN length = 0;
    std::string literal_prefix;
    std::string literal_suffix;
    std::string local_type_name;
    std::string name;
    SQLSMALLINT nullable = 0;
    SQLINTEGER num_prec_radix = 0;
    SQLLEN octet_length = 0;
    SQLLEN* octet_length_ptr = nullptr;
    SQLSMALLINT parameter_type = 0;
    SQLSMALLINT precision = 0;
    SQLSMALLINT scale = 0;
    std::string schema_name;
    SQLSMALLINT searchable = 0;
    std::string table_name;
    SQLSMALLINT type = 0;
    std::string type_name;
    SQLSMALLINT unnamed = 0;
    SQLSMALLINT is_unsigned = 0;
    SQLSMALLINT updatable = 0;
};

// A result column's description as the data-access client gave it, kept
// beside the IRD record filled from it (absent texts as empty ones).
struct ColumnSource {
    std::string schema;
    std::string table;
    std::string name;
    std::string label;
    int sql_type = 0;
    SQLLEN length = 0;
    SQLLEN precision = 0;
    int scale = 0;
    int nullable = 0;
};

struct DRVDESCDATA {
    static constexpr SQLSMALLINT kHandleType = SQL_HANDLE_DESC;
    DRVDESCDATA(DBCHANDLE parent_queue, SQLSMALLINT allocation)
        : queue(parent_queue), alloc_type(allocation) {}
    bool ready() const { return queue.valid(); }
    OwnedQueue queue;
    DRVDIAGDATA diag;
    SQLSMALLINT alloc_type;  // SQL_DESC_ALLOC_AUTO or SQL_DESC_ALLOC_USER
    SQLULEN array_size = 1;
    SQLUSMALLINT* array_status_ptr = nullptr;
    SQLLEN* bind_offset_ptr = nullptr;
    SQLINTEGER bind_type = SQL_BIND_BY_COLUMN;
    SQLSMALLINT count = 0;
    SQLULEN* rows_processed_ptr = nullptr;
    // Records 1.. by number; a null slot comes into being on first access.
    std::vector<std::unique_ptr<DRVDESCREC>> records;
    // An IRD's: the column descriptions its records were filled from, one
    // per record; emptied when the records change otherwise.
    std::vector<ColumnSource> sources;
    // An IRD's records and their sources set aside when its statement went,
    // for the next statement whose columns are described the same (as
    // statements sent one after another on a handle often are).
    std::vector<std::unique_ptr<DRVDESCREC>> spare_records;
    std::vector<ColumnSource> spare_sources;
    DRVDESCREC bookmark;
    std::vector<DRVSTMTDATA*> statements;  // using it as ARD or APD
    DRVCONNDATA* connection = nullptr;     // an explicit descriptor's
};

// A new descriptor, or null with "HY001" in `queue`.
std::unique_ptr<DRVDESCDATA> DriverAllocDescriptor(DBCHANDLE queue, SQLSMALLINT alloc_type);

// SQLAllocHandle and SQLFreeHandle of explicit descriptors. An explicit
// descriptor is listed on its connection and freed with it at the latest.
DRVDESCDATA* AllocExplicitDescriptor(DRVCONNDATA& connection);
SQLRETURN FreeExplicitDescriptor(DRVDESCDATA* descriptor);

void ClearDescriptorRecords(DRVDESCDATA& descriptor);
// Empties the records of an IRD as ClearDescriptorRecords does, setting
// them aside when they were all filled from column descriptions.
void SetDescriptorRecordsAside(DRVDESCDATA& descriptor);
void AttachStatementToDescriptor(DRVDESCDATA* descriptor, DRVSTMTDATA* statement);
void DetachStatementFromDescriptor(DRVDESCDATA* descriptor, DRVSTMTDATA* statement);

// Record `number` (0: the bookmark record), made on first access; null with
// "07009" in `queue` for a number above the count.
DRVDESCREC* GetDescriptorRecord(DBCHANDLE queue, DRVDESCDATA& descriptor, SQLSMALLINT number);
// The same, raising the count to `number` first.
DRVDESCREC* GrowDescriptorRecord(DBCHANDLE queue, DRVDESCDATA& descriptor, SQLSMALLINT number);

// The descriptor functions (descfields.cpp).
void GetDescField(DRVDESCDATA& descriptor, SQLSMALLINT number, SQLSMALLINT identifier,
                  SQLPOINTER value, SQLINTEGER buffer_length, SQLINTEGER* string_length);
void SetDescField(DRVDESCDATA& descriptor, SQLSMALLINT number, SQLSMALLINT identifier,
                  SQLPOINTER value, SQLINTEGER buffer_length);
// SQL_NO_DATA for a record number above the count, else the queue's code.
SQLRETURN GetDescRec(DRVDESCDATA& descriptor, SQLSMALLINT number, SQLCHAR* name,
                     SQLSMALLINT buffer_length, SQLSMALLINT* name_length, SQLSMALLINT* type,
                     SQLSMALLINT* subtype, SQLLEN* length, SQLSMALLINT* precision,
                     SQLSMALLINT* scale, SQLSMALLINT* nullable);
void SetDescRec(DRVDESCDATA& descriptor, SQLSMALLINT number, SQLSMALLINT type, SQLSMALLINT subtype,
                SQLLEN length, SQLSMALLINT precision, SQLSMALLINT scale, SQLPOINTER data,
                SQLLEN* string_length, SQLLEN* indicator);

}  // namespace ks::driver
