// Converting the bound parameters of one parameter set and handing them to
// the data-access client. A parameter bound for data at execution stops the
// conversion: its value is filled by SQLPutData.
#include <algorithm>
#include <cstddef>

#include "brisant/driver/convert/parameter/paramconvert.h"
#include "brisant/driver/descriptor/bound.h"
#include "brisant/driver/descriptor/typetables.h"
#include "brisant/driver/statement/statement.h"
#include "lib/brisant/client.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::driver {

namespace {

bool AtExecution(SQLLEN length) {
    return length == SQL_DATA_AT_EXEC || length <= SQL_LEN_DATA_AT_EXEC_OFFSET;
}

// The C type the record's data is read as.
SQLSMALLINT CTypeOf(const DRVDESCREC& apd, const DRVDESCREC& ipd) {
    return apd.concise_type == SQL_C_DEFAULT ? DefaultCType(ipd.concise_type).concise
                                             : apd.concise_type;
}

void RegisterMissingValue(DBCHANDLE queue, const char* text) {
    DBCRegisterMsgS(queue, "07002", 1, DBC_ERROR, text);
}

}  // namespace

DBCRETURN SendParameterValues(DRVSTMTDATA& statement) {
    DBCHANDLE queue = statement.queue.get();
    DRVDESCDATA& apd = *statement.apd;
    const SQLSMALLINT count = statement.ipd->count;
    for (; statement.param_cursor <= count; ++statement.param_cursor) {
        const SQLSMALLINT number = statement.param_cursor;
        if (number > apd.count) {
            RegisterMissingValue(queue, "Missing value for a dynamic parameter");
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
        const SQLSMALLINT c_type = CTypeOf(*record, *described);
        const BoundRecord bound =
            BoundRecordAt(apd, *record, static_cast<std::size_t>(statement.param_set - 1), c_type);
        if (bound.octet_length != nullptr && AtExecution(*bound.octet_length)) {
            // SQLPutData fills it; without data it stays null.
            value = DBCVALUE{};
            bytes.clear();
            DBCRegisterMsgCodeS(queue, SQL_NEED_DATA);
            return SQL_NEED_DATA;
        }
        if (bound.indicator != nullptr && *bound.indicator == SQL_NULL_DATA) {
            value = DBCVALUE{};
            continue;
        }
        if (bound.data == nullptr) {
            RegisterMissingValue(queue, "The pointer for parameter data is NULL");
            return DBCGetMsgCodeS(queue);
        }
        // Without a length, text ends at its NUL and bytes fill the buffer.
        const SQLLEN length = bound.octet_length != nullptr ? *bound.octet_length
                              : c_type == SQL_C_BINARY      ? record->octet_length
                                                            : SQLLEN{SQL_NTS};
        const convert::ParameterSource source{record->concise_type, bound.data, length,
                                              record->scale};
        if (convert::ConvertParameterValue(queue, described->concise_type, source, value, bytes) <
            0) {
            return DBCGetMsgCodeS(queue);
        }
    }
    std::vector<PDBCVALUE> values(statement.param_values.size(), nullptr);
    for (std::size_t n = 1; n < values.size(); ++n) {
        convert::AttachParameterBytes(statement.param_values[n], statement.param_buffers[n]);
        values[n] = &statement.param_values[n];
    }
    BNPutParamsS(queue, statement.client_statement, static_cast<int>(values.size()) - 1,
                 values.data());
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::driver
