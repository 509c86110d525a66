// SQLBindCol and SQLBindParameter: records of the current ARD, APD and the
// IPD.
#include "brisant/driver/descriptor/describe.h"
#include "brisant/driver/descriptor/typetables.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::driver {

namespace {

// A column or parameter number as a record number; numbers beyond the
// record numbers are refused as any number above the count.
SQLSMALLINT RecordNumber(SQLUSMALLINT number) {
    // A number above 32767 turns negative here: 40000 becomes -25536. GrowDescriptorRecord then
    // leaves the count alone, and GetDescriptorRecord, which compares unsigned, refuses it with
    // 07009.
    return static_cast<SQLSMALLINT>(number);
}

}  // namespace

// Binding may raise the ARD's count to the column, while column 0 reaches the bookmark record and
// leaves the count as it is.
void BindCol(DRVSTMTDATA& statement, SQLUSMALLINT column, SQLSMALLINT c_type, SQLPOINTER target,
             SQLLEN buffer_length, SQLLEN* indicator) {
    DRVDESCREC* record =
        GrowDescriptorRecord(statement.queue.get(), *statement.ard, RecordNumber(column));
    if (record == nullptr) {
        return;
    }
    // A C type without a row keeps the record's earlier types; the addresses are stored either
    // way.
    if (auto row = FindCType(c_type)) {
        SetTypes(*record, *row);
    }
    record->data_ptr = target;
    record->octet_length = buffer_length;
    // One address serves as both indicator and length, since SQLBindCol has a single argument for
    // the two.
    record->indicator_ptr = indicator;
    record->octet_length_ptr = indicator;
}

void BindParameter(DRVSTMTDATA& statement, SQLUSMALLINT number, SQLSMALLINT io_type,
                   SQLSMALLINT c_type, SQLSMALLINT sql_type, SQLULEN column_size,
                   SQLSMALLINT digits, SQLPOINTER value, SQLLEN buffer_length, SQLLEN* indicator) {
    // Both records are fetched before either is written, so a refused number changes no fields.
    DBCHANDLE queue = statement.queue.get();
    DRVDESCREC* apd = GrowDescriptorRecord(queue, *statement.apd, RecordNumber(number));
    DRVDESCREC* ipd = GrowDescriptorRecord(queue, *statement.ipd, RecordNumber(number));
    if (apd == nullptr || ipd == nullptr) {
        return;
    }
    ipd->parameter_type = io_type;
    // The default C type depends on the SQL type, so it is taken from sql_type and not looked up
    // by its own code.
    if (c_type == SQL_C_DEFAULT) {
        SetTypes(*apd, DefaultCType(sql_type));
    } else if (auto row = FindCType(c_type)) {
        SetTypes(*apd, *row);
    }
    if (auto row = FindSqlType(sql_type)) {
        SetTypes(*ipd, *row);
    }
    // The type field holds the verbose type, so SQL_DATETIME covers dates, times and timestamps
    // here; the concise type tells them apart further down.
    switch (ipd->type) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
        case SQL_DATETIME:
        case SQL_INTERVAL:
            ipd->length = column_size;
            break;
        case SQL_NUMERIC:
        case SQL_DECIMAL:
        case SQL_FLOAT:
        case SQL_REAL:
        case SQL_DOUBLE:
            // Tested before the cast to 16 bits: 38 fits, but 40000 would be stored as -25536. The
            // APD's addresses are not yet stored when this returns.
            if (column_size > 32767) {
                DBCRegisterMsgS(queue, "HY104", 0, DBC_ERROR, "Invalid precision or scale value");
                return;
            }
            ipd->precision = static_cast<SQLSMALLINT>(column_size);
            break;
        default:
            break;
    }
    // The digits are a scale for exact numerics, but the precision of the seconds for times,
    // timestamps and intervals.
    if (ipd->type == SQL_NUMERIC || ipd->type == SQL_DECIMAL) {
        ipd->scale = digits;
    } else if (ipd->type == SQL_INTERVAL || ipd->concise_type == SQL_TYPE_TIME ||
               ipd->concise_type == SQL_TYPE_TIMESTAMP) {
        ipd->precision = digits;
    }
    apd->data_ptr = value;
    apd->indicator_ptr = indicator;
    apd->octet_length_ptr = indicator;
    // A buffer length of -1 is stored as SQL_NTS, any other as given.
    apd->octet_length = buffer_length == -1 ? SQL_NTS : buffer_length;
}

}  // namespace ks::driver
