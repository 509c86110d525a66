// Converting the bound parameters of one parameter set and handing them to
// the data-access client. A parameter bound for data at execution stops the
// conversion: its value is filled by SQLPutData.
#include <algorithm>
#include <cstddef>

#include "brisant/driver/descriptor/typetables.h"
#include "brisant/driver/statement/paramvalue.h"
#include "brisant/driver/statement/statement.h"
#include "lib/brisant/client.h"
#include "lib/dbc/msgqueue.h"

namespace ks::driver {

namespace {

// The address of element `index` of a bound array, each element `stride`
// bytes on, moved by the bind offset when one is set.
template <typename T>
T* Bound(T* pointer, const DRVDESCDATA& apd, std::size_t index, std::size_t stride) {
    if (pointer == nullptr) {
        return pointer;
    }
    const SQLLEN offset = apd.bind_offset_ptr == nullptr ? 0 : *apd.bind_offset_ptr;
    return reinterpret_cast<T*>(reinterpret_cast<char*>(pointer) + offset + index * stride);
}

// Bytes from one element of a bound array to the next: the row size when
// bound by rows, else the element's own size.
std::size_t Stride(const DRVDESCDATA& apd, std::size_t element) {
    return apd.bind_type != SQL_PARAM_BIND_BY_COLUMN ? static_cast<std::size_t>(apd.bind_type)
                                                     : element;
}

bool AtExecution(SQLLEN indicator) {
    return indicator == SQL_DATA_AT_EXEC || indicator <= SQL_LEN_DATA_AT_EXEC_OFFSET;
}

// The C type the record's data is read as.
SQLSMALLINT CTypeOf(const DRVDESCREC& apd, const DRVDESCREC& ipd) {
    return apd.concise_type == SQL_C_DEFAULT ? DefaultCType(ipd.concise_type).concise
                                             : apd.concise_type;
}

}  // namespace

DBCRETURN SendParameterValues(DRVSTMTDATA& statement) {
    DBCHANDLE queue = statement.queue.get();
    DRVDESCDATA& apd = *statement.apd;
    const SQLSMALLINT count = statement.ipd->count;
    for (; statement.param_cursor <= count; ++statement.param_cursor) {
        const SQLSMALLINT number = statement.param_cursor;
        if (number > apd.count) {
            DBCRegisterMsgS(queue, "07002", 1, DBC_ERROR, "Missing value for a dynamic parameter");
            return DBCGetMsgCodeS(queue);
        }
        DRVDESCREC* record = GetDescriptorRecord(queue, apd, number);
        DRVDESCREC* described = GetDescriptorRecord(queue, *statement.ipd, number);
        if (record == nullptr || described == nullptr) {
            return DBCGetMsgCodeS(queue);
        }
        const auto slot = static_cast<std::size_t>(number);
        if (statement.param_values.size() <= slot) {
            statement.param_values.resize(slot + 1);
            statement.param_buffers.resize(slot + 1);
        }
        DBCVALUE& value = statement.param_values[slot];
        std::string& bytes = statement.param_buffers[slot];
        // Parameter set n reads element n of the bound arrays.
        const auto index = static_cast<std::size_t>(statement.param_set - 1);
        const SQLLEN* indicator =
            Bound(record->indicator_ptr, apd, index, Stride(apd, sizeof(SQLLEN)));
        if (indicator != nullptr && AtExecution(*indicator)) {
            // SQLPutData fills it; without data it stays null.
            value = DBCVALUE{};
            bytes.clear();
            DBCRegisterMsgCodeS(queue, SQL_NEED_DATA);
            return SQL_NEED_DATA;
        }
        if (indicator != nullptr && *indicator == SQL_NULL_DATA) {
            value = DBCVALUE{};
            continue;
        }
        const SQLSMALLINT c_type = CTypeOf(*record, *described);
        const std::size_t element = CTypeSize(c_type);
        const void* data = Bound(
            record->data_ptr, apd, index,
            Stride(apd, element != 0
                            ? element
                            : static_cast<std::size_t>(std::max<SQLLEN>(record->octet_length, 0))));
        if (data == nullptr) {
            DBCRegisterMsgS(queue, "07002", 1, DBC_ERROR, "Missing value for a dynamic parameter");
            return DBCGetMsgCodeS(queue);
        }
        // Without a length, text ends at its NUL and bytes fill the buffer.
        const SQLLEN* length =
            Bound(record->octet_length_ptr, apd, index, Stride(apd, sizeof(SQLLEN)));
        const SQLLEN size = length != nullptr        ? *length
                            : c_type == SQL_C_BINARY ? record->octet_length
                                                     : SQLLEN{SQL_NTS};
        if (!ReadParameterDatum(queue, c_type, data, size, value, bytes)) {
            return DBCGetMsgCodeS(queue);
        }
    }
    std::vector<PDBCVALUE> values(statement.param_values.size(), nullptr);
    for (std::size_t n = 1; n < values.size(); ++n) {
        PointAtBytes(statement.param_values[n], statement.param_buffers[n]);
        values[n] = &statement.param_values[n];
    }
    BNPutParamsS(queue, statement.client_statement, static_cast<int>(values.size()) - 1,
                 values.data());
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::driver
