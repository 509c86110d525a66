// Data at execution: SQLParamData hands out the token of the parameter that
// waits, SQLPutData fills its value piece by piece, and the next
// SQLParamData goes on with the following parameters and sets.
#include <string_view>

#include "brisant/driver/convert/parameter/paramconvert.h"
#include "brisant/driver/descriptor/typetables.h"
#include "brisant/driver/statement/execution.h"
#include "brisant/driver/statement/statement.h"
#include "lib/brisant/client.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::driver {

namespace {

bool Waiting(const DRVSTMTDATA& statement) {
    return statement.has_param_values && statement.param_cursor >= 1 &&
           statement.param_cursor <= statement.ipd->count &&
           static_cast<std::size_t>(statement.param_cursor) < statement.param_values.size();
}

// Appends a piece, refused when the parameter's declared length would be
// exceeded (0: no limit).
bool AppendPiece(DBCHANDLE queue, std::string& bytes, std::string_view piece, SQLULEN limit) {
    if (limit != 0 && bytes.size() + piece.size() > limit) {
        DBCRegisterMsgS(queue, "22001", 0, DBC_ERROR, "String data, right truncated");
        return false;
    }
    bytes += piece;
    return true;
}

}  // namespace

bool AwaitsData(const DRVSTMTDATA& statement) {
    return Waiting(statement);
}

void EndDataAtExecution(DRVSTMTDATA& statement) {
    statement.param_cursor = 0;
    statement.first_param_data = false;
}

void ParamData(DRVSTMTDATA& statement, SQLPOINTER* token) {
    DBCHANDLE queue = statement.queue.get();
    if (!Waiting(statement)) {
        return;
    }
    if (statement.first_param_data) {
        statement.first_param_data = false;
        DBCRegisterMsgCodeS(queue, SQL_NEED_DATA);
    } else {
        ++statement.param_cursor;
        SendParameterValues(statement);
    }
    if (DBCGetMsgCodeS(queue) == SQL_NEED_DATA) {
        DRVDESCREC* record =
            statement.param_cursor <= statement.apd->count
                ? GetDescriptorRecord(queue, *statement.apd, statement.param_cursor)
                : nullptr;
        if (record == nullptr) {
            DBCRegisterMsgS(queue, "07002", 1, DBC_ERROR, "Missing value for a dynamic parameter");
            return;
        }
        if (token != nullptr) {
            *token = record->data_ptr;
        }
        // The next call hands out this token only once.
        return;
    }
    if (DBCGetMsgCodeS(queue) < 0) {
        return;
    }
    RunClientExecution(statement);
    if (ExecuteParameterSets(statement) == SQL_NEED_DATA) {
        // A later set waits for data: its first SQLParamData hands out the
        // token, as for the first set.
        statement.first_param_data = true;
        return;
    }
    FinishExecution(statement);
}

void PutData(DRVSTMTDATA& statement, SQLPOINTER data, SQLLEN length) {
    DBCHANDLE queue = statement.queue.get();
    if (!Waiting(statement) || statement.first_param_data) {
        return;  // no parameter waits for data
    }
    const auto slot = static_cast<std::size_t>(statement.param_cursor);
    DBCVALUE& value = statement.param_values[slot];
    std::string& bytes = statement.param_buffers[slot];
    if (length == SQL_NULL_DATA || length == SQL_DEFAULT_PARAM) {
        value = DBCVALUE{};
        bytes.clear();
        return;
    }
    DRVDESCREC* apd = GetDescriptorRecord(queue, *statement.apd, statement.param_cursor);
    DRVDESCREC* ipd = GetDescriptorRecord(queue, *statement.ipd, statement.param_cursor);
    if (apd == nullptr || ipd == nullptr) {
        return;
    }
    if (data == nullptr) {
        DBCRegisterMsgS(queue, "HY009", 0, DBC_ERROR, "Invalid use of null pointer");
        return;
    }
    DBCVALUE datum{};
    std::string piece;
    const convert::ParameterSource source{apd->concise_type, data, length, apd->scale};
    if (convert::ConvertParameterValue(queue, ipd->concise_type, source, datum, piece) < 0) {
        return;
    }
    // Characters and bytes join the pieces before them; any other datum
    // (a number as text among them) replaces the value.
    SQLSMALLINT c_type = apd->concise_type;
    if (c_type == SQL_C_DEFAULT) {
        c_type = DefaultCType(ipd->concise_type).concise;
    }
    const bool joins = (c_type == SQL_C_CHAR || c_type == SQL_C_WCHAR || c_type == SQL_C_BINARY) &&
                       (datum.type == DBC_VALUE_CHAR || datum.type == DBC_VALUE_BINARY);
    if (!joins) {
        value = datum;
        bytes = std::move(piece);
        return;
    }
    if (value.type != datum.type) {
        value = datum;
        bytes.clear();
    }
    AppendPiece(queue, bytes, piece, ipd->length);
}

}  // namespace ks::driver
