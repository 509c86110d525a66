// Data at execution: SQLParamData hands out the token of the parameter that
// waits, SQLPutData fills its value piece by piece, and the next
// SQLParamData goes on with the following parameters and sets.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "brisant/driver/descriptor/typetables.h"
#include "brisant/driver/statement/execution.h"
#include "brisant/driver/statement/paramvalue.h"
#include "brisant/driver/statement/statement.h"
#include "lib/brisant/client.h"
#include "lib/dbc/convert.h"
#include "lib/dbc/msgqueue.h"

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

// Hexadecimal text, two digits a byte, as bytes; a lone last digit would
// be lost and is refused.
bool HexToBytes(DBCHANDLE queue, std::string_view text, std::string& out) {
    if (text.size() % 2 != 0) {
        DBCRegisterMsgS(queue, "22018", 0, DBC_ERROR,
                        "Invalid character value for cast specification");
        return false;
    }
    out.assign(text.size() / 2, '\0');
    return DBCCharToBinaryS(queue, reinterpret_cast<KSBYTE_T*>(out.data()),
                            static_cast<DBCLEN>(out.size()), text.data(),
                            static_cast<DBCLEN>(text.size())) >= 0;
}

// A number read for a character parameter, as text.
void NumberAsText(DBCVALUE& value, std::string& bytes) {
    char text[64];
    if (value.type == DBC_VALUE_INTEGER) {
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(value.data.i));
    } else if (value.type == DBC_VALUE_DOUBLE) {
        std::snprintf(text, sizeof text, "%.15g", value.data.f);
    } else {
        return;
    }
    bytes = text;
    value.type = DBC_VALUE_CHAR;
}

std::string_view Piece(SQLPOINTER data, SQLLEN length) {
    const auto* bytes = static_cast<const char*>(data);
    return length == SQL_NTS || length < 0
               ? std::string_view(bytes)
               : std::string_view(bytes, static_cast<std::size_t>(length));
}

}  // namespace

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
    if (apd == nullptr || ipd == nullptr || data == nullptr) {
        return;
    }
    SQLSMALLINT c_type = apd->concise_type;
    if (c_type == SQL_C_DEFAULT) {
        c_type = DefaultCType(ipd->concise_type).concise;
    }
    const SQLSMALLINT sql_type = ipd->concise_type;
    const bool pieces = c_type == SQL_C_CHAR || c_type == SQL_C_BINARY;
    if (IsCharacterType(sql_type) && pieces) {
        if (value.type != DBC_VALUE_CHAR) {
            value = DBCVALUE{};
            value.type = DBC_VALUE_CHAR;
            bytes.clear();
        }
        AppendPiece(queue, bytes, Piece(data, length), ipd->length);
        return;
    }
    if (IsBinaryType(sql_type) && pieces) {
        if (value.type != DBC_VALUE_BINARY) {
            value = DBCVALUE{};
            value.type = DBC_VALUE_BINARY;
            bytes.clear();
        }
        std::string piece;
        if (c_type == SQL_C_CHAR) {
            if (!HexToBytes(queue, Piece(data, length), piece)) {
                return;
            }
        } else {
            piece = Piece(data, length);
        }
        AppendPiece(queue, bytes, piece, ipd->length);
        return;
    }
    // Any other datum replaces the value; a number for a character
    // parameter goes as its text.
    DBCVALUE datum{};
    std::string datum_bytes;
    if (!ReadParameterDatum(queue, c_type, data, length, datum, datum_bytes)) {
        return;
    }
    if (IsCharacterType(sql_type)) {
        NumberAsText(datum, datum_bytes);
    }
    value = datum;
    bytes = std::move(datum_bytes);
}

}  // namespace ks::driver
