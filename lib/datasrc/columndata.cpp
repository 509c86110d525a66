// Columns of the current record as values: reading, writing, bound values,
// large objects.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/fields/fieldnumber.h"
#include "lib/datasrc/keyonly.h"
#include "lib/datasrc/tabledata.h"
#include "lib/datasrc/tables/dscodes.h"
#include "lib/datasrc/tables/dsnullfield.h"
#include "lib/dbc/config/debuglog.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/values/value.h"
#include "lib/files/fh.h"

namespace {

// Stored in a column's null indicator when a value is put. The reads here test only for 0, which
// means NULL.
constexpr KSBYTE_T kIndicatorNotNull = 0x80;

// Both ends belong to the range: 101 and 113 are intervals, 100 and 114 are not.
bool IsInterval(int sqltype) {
    return sqltype >= 101 && sqltype <= 113;
}

// Clears the data but leaves buffer and maxlength alone, which DSGetLargeDataS still needs
// afterwards. The cleared data also makes a value set to DBC_VALUE_INTEGER a plain 0.
void SetType(DBCVALUE* value, int type) {
    std::memset(&value->data, 0, sizeof(value->data));
    value->type = type;
}

// A column that a read of key bytes alone does not give: an error, never a
// value from bytes the file did not give.
void RefuseOutsideKey(DBCHANDLE queue, const TABLEDATA& t, const DSCOLUMN_S& column) {
    // A null name becomes an empty string here, because building a std::string from a null pointer
    // is undefined.
    const std::string name = std::string(t.table->name != nullptr ? t.table->name : "") + "." +
                             (column.name != nullptr ? column.name : "");
    DBCRegisterMsgS(queue, "HY000", 1, DBC_ERROR,
                    "Column outside the key whose entries alone are read: ", name.c_str());
}

// The column of the current row, or null with `value` set to "no data"
// (and the invalid handle reported).
inline COLUMNDATA* CurrentColumn(DBCHANDLE queue, DBCHANDLE handle, int icolumn, DBCVALUE* value) {
    if (handle == nullptr) {
        SetType(value, DBC_VALUE_NO_DATA);
        InvalidTableHandle(queue);
        return nullptr;
    }
    TABLEDATA& t = *static_cast<PTABLEDATA>(handle);
    COLUMNDATA* data = t.Column(icolumn);
    // No message is registered in this case: only the value's type tells the caller that there was
    // nothing to read.
    if (data == nullptr || t.NoCurrentRow()) {
        SetType(value, DBC_VALUE_NO_DATA);
        return nullptr;
    }
    if (!KeyOnlyGives(t, icolumn)) {
        SetType(value, DBC_VALUE_NO_DATA);
        RefuseOutsideKey(queue, t, *data->column);
        return nullptr;
    }
    return data;
}

// A field whose content is no value of its format: a damaged record, read
// as NULL (or 0) but never silently. The warning names the table, the
// record in reading order and the column, and goes to the debug log too.
void ReportDamagedField(DBCHANDLE queue, const TABLEDATA& t, const COLUMNDATA& data) {
    const char* table = t.table->name != nullptr ? t.table->name : "";
    const char* column = data.column->name != nullptr ? data.column->name : "";
    const std::string where =
        std::string(table) + ", record " + std::to_string(t.records_read) + ", column " + column;
    // Registered as information and not as an error, so the read of the row goes on with the
    // remaining columns.
    DBCRegisterMsgS(queue, "22018", 1, DBC_SUCCESS_WITH_INFO,
                    "Invalid numeric content in the field of table ", where.c_str());
    DBCDebugLogS("SQLLibrary", ("Invalid numeric content: table " + where).c_str());
}

// The value of a column of the current row (DSGetDataS after its checks).
void GetColumnValue(DBCHANDLE hMsgQueue, TABLEDATA& t, const COLUMNDATA& data, DBCVALUE* value) {
    const DSCOLUMN_S& column = *data.column;
    // The order of the tests matters. A relative key comes from the file handler and not from the
    // record, so it is settled before the field pointer is looked at, and the pointer before
    // anything that reads the field.
    if (column.offset == DS_RELATIVE_KEY_OFFSET) {
        SetType(value, DBC_VALUE_INTEGER);
        value->data.i = FHGetRelativeKeyS(hMsgQueue, t.handle);
    } else if (data.data == nullptr) {
        GetEmptyData(data, value);
    } else if (data.indicator != nullptr && *data.indicator == 0) {
        // The indicator outranks the field: the bytes of a NULL column are not decoded, so they
        // cannot be reported as damaged.
        SetType(value, DBC_VALUE_NULL);
    } else if (IsInterval(column.sqltype)) {
        GetIntervalData(hMsgQueue, t.settings, data, value);
    } else {
        // A false result only adds the warning; the value stays as the reader left it and still
        // passes through the NULL rule below.
        if (!ReadNativeData(hMsgQueue, t.settings, data, data.reader, value)) {
            ReportDamagedField(hMsgQueue, t, data);
        }
        // For a numeric column without a subtype, NULL turns into integer 0 unless
        // DSDamagedReadsAsNull holds. RowStepsOf works out the same condition as null_is_zero, so
        // the two must be changed together.
        if (value->type == DBC_VALUE_NULL && !DSDamagedReadsAsNull(column) && column.subtype == 0 &&
            IsNumericNativeType(column.nativetype)) {
            SetType(value, DBC_VALUE_INTEGER);
        }
    }
}

}  // namespace

// Makes one step for each column, a missing one included, so that column 3 is at index 2;
// GetRowValues relies on this. The steps point into the column data of t and must be made anew if
// that data is replaced.
std::vector<ROWSTEP> RowStepsOf(TABLEDATA& t) {
    std::vector<ROWSTEP> steps;
    for (int i = 1; i <= t.table->columns; ++i) {
        const COLUMNDATA* data = t.Column(i);
        ROWSTEP step{nullptr, data, i, ROWSTEP::Kind::kMissing, false, false};
        if (data != nullptr) {
            const DSCOLUMN_S& column = *data->column;
            // Plain means that no test is left to make for each row. A column with an indicator is
            // not plain, as its NULL state changes from record to record.
            bool plain = column.offset != DS_RELATIVE_KEY_OFFSET && data->data != nullptr &&
                         data->indicator == nullptr && !IsInterval(column.sqltype);
            step.kind = plain ? ROWSTEP::Kind::kRead : ROWSTEP::Kind::kColumn;
            step.read = data->reader.read;
            step.to_date = data->reader.to_date;
            step.null_is_zero = !DSDamagedReadsAsNull(column) && column.subtype == 0 &&
                                IsNumericNativeType(column.nativetype);
        }
        steps.push_back(step);
    }
    return steps;
}

namespace {

// DSGetDataS of the current row's column of `step`, its checks made once: a
// plain field straight by its reader.
void ReadStep(DBCHANDLE queue, TABLEDATA& t, const ROWSTEP& step, DBCVALUE* value) {
    if (step.kind == ROWSTEP::Kind::kRead) {
        if (!step.read(t.settings, *step.data, value)) {
            ReportDamagedField(queue, t, *step.data);
        }
        // The subtype conversion works on the value just read, so it has to follow the reader.
        if (step.to_date) {
            GetNativeSubtypeData(queue, t.settings, *step.data, value);
        }
        if (step.null_is_zero && value->type == DBC_VALUE_NULL) {
            SetType(value, DBC_VALUE_INTEGER);
        }
    } else if (step.kind == ROWSTEP::Kind::kColumn) {
        GetColumnValue(queue, t, *step.data, value);
    } else {
        // A missing column goes the long way, where CurrentColumn gives it the type for no data.
        DSGetDataS(queue, &t, step.icolumn, value);
    }
}

}  // namespace

void GetRowValues(DBCHANDLE hMsgQueue, TABLEDATA& t, PDBCVALUE Rowset) {
    bool current = !t.NoCurrentRow();
    // Reads of key bytes alone give the key's columns only: DSGetDataS
    // tells them.
    if (Rowset != nullptr && current && t.keyonly == 0) {
        // Steps and values advance together, so Rowset needs room for as many values as the table
        // has columns.
        DBCVALUE* value = Rowset;
        for (const ROWSTEP& step : t.rowsteps) {
            ReadStep(hMsgQueue, t, step, value++);
        }
    } else if (Rowset != nullptr) {
        for (int i = 1; i <= t.table->columns; ++i) {
            DSGetDataS(hMsgQueue, &t, i, &Rowset[i - 1]);
        }
    }
    // The columns a query reads, by the same steps.
    for (BINDDATA* bound : t.boundlist) {
        // Column 1 gives index 0. Column 0 would wrap to a huge index, so both bounds are tested,
        // and a number outside them is left to DSGetDataS.
        const auto index = static_cast<std::size_t>(bound->icolumn - 1);
        if (current && bound->icolumn >= 1 && index < t.rowsteps.size()) {
            ReadStep(hMsgQueue, t, t.rowsteps[index], &bound->value);
        } else {
            DSGetDataS(hMsgQueue, &t, bound->icolumn, &bound->value);
        }
    }
}

DBCRETURN DSGetDataS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, int iColumn, PDBCVALUE Value) {
    // Once a column comes back, the handle is known not to be null and a row to be current, so the
    // cast below needs no test of its own.
    COLUMNDATA* data = CurrentColumn(hMsgQueue, hTable, iColumn, Value);
    if (data == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    GetColumnValue(hMsgQueue, *static_cast<PTABLEDATA>(hTable), *data, Value);
    return ks::dbc::MsgCode(hMsgQueue);
}

DBCRETURN DSPutDataS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, int iColumn, const DBCVALUE* Value,
                     int cValues) {
    if (hTable == nullptr) {
        return InvalidTableHandle(hMsgQueue);
    }
    TABLEDATA& t = *static_cast<PTABLEDATA>(hTable);
    // Values beyond the last column are ignored: with 4 columns, 4 values put from column 3 on
    // fill columns 3 and 4, and the last two values are dropped.
    for (int i = 0; i < cValues && iColumn <= t.table->columns; ++i, ++iColumn) {
        const DBCVALUE& value = Value[i];
        if (COLUMNDATA* data = t.Column(iColumn)) {
            if (data->column->offset == DS_RELATIVE_KEY_OFFSET) {
                // The number goes to the file handler and not into the record buffer; a negative
                // one is passed as 0.
                std::int32_t number = 0;
                DBCGetValueLongDataS(hMsgQueue, &value, &number);
                FHSetRelativeKeyS(hMsgQueue, t.handle, number < 0 ? 0 : number);
            } else if (data->data != nullptr) {
                // Marked as not null before PutValue runs, so that a change PutValue makes to the
                // indicator stands.
                if (data->indicator != nullptr) {
                    *data->indicator = kIndicatorNotNull;
                }
                PutValue(hMsgQueue, t.settings, *data, value);
            }
        }
        // A bound value follows the put without a new read. It takes the value as given, not as
        // the field would give it back after conversion.
        auto bound = t.boundtable.find(iColumn);
        if (bound != t.boundtable.end()) {
            bound->second->value = value;
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

bool DSNegativeZeroApartS(const DSCOLUMN_S* Column) {
    return Column != nullptr && ApartNegativeZeroSign(Column->nativetype).has_value();
}

DBCRETURN DSPutNegativeZeroS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, int iColumn) {
    if (hTable == nullptr) {
        return InvalidTableHandle(hMsgQueue);
    }
    TABLEDATA& t = *static_cast<PTABLEDATA>(hTable);
    COLUMNDATA* data = t.Column(iColumn);
    if (data == nullptr || !PutNegativeZero(hMsgQueue, t.settings, *data)) {
        // The general message is added only if the queue holds no error yet, so a more exact one
        // from PutNegativeZero stays the last word.
        if (DBCGetMsgCodeS(hMsgQueue) >= 0) {
            DBCRegisterMsgS(hMsgQueue, "HY000", 1, DBC_ERROR, "Invalid parameter ");
        }
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // Set only after the write succeeded, so a refused column keeps its NULL state.
    if (data->indicator != nullptr) {
        *data->indicator = kIndicatorNotNull;
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DSSetRowS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, int Type, KSBYTE_T Byte) {
    if (hTable == nullptr) {
        return InvalidTableHandle(hMsgQueue);
    }
    TABLEDATA& t = *static_cast<PTABLEDATA>(hTable);
    if (Type == 0 || Type == DBC_VALUE_NO_DATA) {
        t.nullrow = DBC_BOOL_TRUE;
        // The type is kept because DSBindColumnS gives it to columns bound later, while the row is
        // still declared absent.
        t.nullrow_type = Type;
        for (BINDDATA* bound : t.boundlist) {
            SetType(&bound->value, Type);
        }
        // Only the indicators are cleared; the bytes of the fields stay as they are.
        for (auto& data : t.columntable) {
            if (data != nullptr && data->indicator != nullptr) {
                *data->indicator = 0;
            }
        }
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // Fills fields alone: null indicators and bound values keep what they had.
    for (auto& data : t.columntable) {
        if (data != nullptr && data->data != nullptr) {
            std::memset(data->data, Byte, static_cast<std::size_t>(data->column->length));
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

PDBCVALUE DSBindColumnS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, int iColumn) {
    if (hTable == nullptr) {
        InvalidTableHandle(hMsgQueue);
        return nullptr;
    }
    TABLEDATA& t = *static_cast<PTABLEDATA>(hTable);
    // A column number out of range gives null without a message of its own.
    if (iColumn < 1 || iColumn > t.table->columns) {
        return nullptr;
    }
    if (!KeyOnlyGives(t, iColumn)) {
        // The refusal goes to the queue only and a slot is still handed out, so a caller has to
        // look at the queue's code and not just at the pointer.
        RefuseOutsideKey(hMsgQueue, t, *t.Column(iColumn)->column);
    }
    // Binding a column again finds its slot and returns the same address. The map owns each slot
    // through a unique_ptr, so the address holds while other columns are added, and boundlist can
    // keep bare pointers.
    auto& slot = t.boundtable[iColumn];
    if (slot == nullptr) {
        slot = std::make_unique<BINDDATA>();
        std::memset(slot.get(), 0, sizeof(BINDDATA));
        slot->icolumn = iColumn;
        t.boundlist.push_back(slot.get());
        if (t.nullrow == DBC_BOOL_TRUE) {
            // Bound while the row is declared absent (the null row of an
            // outer join, where a subquery binds its outer reference): the
            // value is what every bound value got then.
            SetType(&slot->value, t.nullrow_type);
        } else if (t.state == 1) {
            // A slot new in this state is filled at once; otherwise it stays zeroed until a later
            // read or put sets it.
            DSGetDataS(hMsgQueue, hTable, iColumn, &slot->value);
        }
    }
    return &slot->value;
}

DBCRETURN DSUnbindColumnsS(DBCHANDLE hMsgQueue, DBCHANDLE hTable) {
    if (hTable == nullptr) {
        return InvalidTableHandle(hMsgQueue);
    }
    TABLEDATA& t = *static_cast<PTABLEDATA>(hTable);
    // The list goes first, as it points to slots that the map owns. Clearing the map destroys
    // them, so no pointer from DSBindColumnS may be used afterwards.
    t.boundlist.clear();
    t.boundtable.clear();
    // The next statement reads whole records until it asks otherwise.
    ks::datasrc::ReadKeyOnly(hMsgQueue, hTable, 0);
    return DBCGetMsgCodeS(hMsgQueue);
}

std::uint32_t DSGetLargeDataLengthS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, int iColumn) {
    if (hTable == nullptr) {
        InvalidTableHandle(hMsgQueue);
        return 0;
    }
    TABLEDATA& t = *static_cast<PTABLEDATA>(hTable);
    COLUMNDATA* data = t.Column(iColumn);
    // Zero answers for a missing row, a NULL and a column of another type alike, so it does not
    // tell them from an empty object.
    if (data == nullptr || t.NoCurrentRow() || data->data == nullptr ||
        (data->indicator != nullptr && *data->indicator == 0) ||
        data->column->nativetype != DS_NATIVE_LARGE_OBJECT) {
        return 0;
    }
    // The file handler is given the field's bytes from the record and finds the length of the
    // object through them.
    return FHGetLargeObjectLengthS(hMsgQueue, t.handle, 1, data->data);
}

DBCRETURN DSGetLargeDataS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, int iColumn, std::uint32_t Offset,
                          std::uint32_t Length, PDBCVALUE Value) {
    COLUMNDATA* data = CurrentColumn(hMsgQueue, hTable, iColumn, Value);
    if (data == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    TABLEDATA& t = *static_cast<PTABLEDATA>(hTable);
    if (data->data == nullptr) {
        GetEmptyData(*data, Value);
    } else if ((data->indicator != nullptr && *data->indicator == 0) ||
               data->column->nativetype != DS_NATIVE_LARGE_OBJECT) {
        SetType(Value, DBC_VALUE_NULL);
    } else {
        // The request is cut to the caller's buffer: 5000 bytes asked with a maxlength of 4096
        // become 4096, and without a positive maxlength 0. The call below takes this length and
        // returns in it the number of bytes read.
        std::uint32_t length =
            Value->maxlength > 0
                ? std::min<std::uint32_t>(Length, static_cast<std::uint32_t>(Value->maxlength))
                : 0;
        if (FHReadLargeObjectS(hMsgQueue, t.handle, 1, data->data, Offset, &length,
                               Value->buffer) < 0) {
            // Nothing was read: no bytes of the buffer may pass for the value.
            SetType(Value, DBC_VALUE_NO_DATA);
        } else if (length == 0 && data->column->nullable != 0) {
            // An empty read of a nullable column counts as NULL; a column that is not nullable
            // gives a string of length 0 instead.
            SetType(Value, DBC_VALUE_NULL);
        } else {
            SetType(Value, DBC_VALUE_CHAR);
            Value->data.string.length = static_cast<DBCLEN>(length);
            // The value points into the caller's own buffer, so it holds only until that buffer is
            // reused or freed.
            Value->data.string.data = static_cast<KSCHAR_T*>(Value->buffer);
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}
