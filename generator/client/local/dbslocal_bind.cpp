// Describes and bindings of a local statement.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "generator/client/dbsdiag.h"
#include "generator/client/local/dbslocal.h"
#include "generator/client/dbstypes.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

using ks::client::CopyDiagnostics;

// Caps instead of truncating. Where SQLULEN has 64 bits, a driver's size of 4294967295 becomes
// 2147483647; a plain cast would make it -1, which in `indicator` reads as NULL.
std::int32_t Clamp32(SQLULEN value) {
    return static_cast<std::int32_t>(
        std::min<SQLULEN>(value, std::numeric_limits<std::int32_t>::max()));
}

// Fresh length words for `count` entries, replacing `*lengths`; false when
// memory is short.
bool NewLengths(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S stmt, std::int32_t count,
                DBSLOCALLENGTH_S** lengths) {
    DBCFreeS(*lengths);
    *lengths = nullptr;
    // Nothing to bind counts as success with a null array, so callers must go by the returned
    // value and not by the pointer.
    if (count <= 0) {
        return true;
    }
    KSSIZE_T bytes = static_cast<KSSIZE_T>(count) * sizeof(DBSLOCALLENGTH_S);
    *lengths = static_cast<DBSLOCALLENGTH_S*>(DBCAllocS(hMsgQueue, stmt->connection->heap, bytes));
    if (*lengths == nullptr) {
        return false;
    }
    // Zeroing makes `live` start at 0, so entries a bind loop never reaches, or binds without a
    // length word, stay unmarked.
    std::memset(*lengths, 0, bytes);
    return true;
}

struct ParamShape {
    SQLSMALLINT sqltype;
    SQLULEN size;
    SQLSMALLINT digits;
    SQLSMALLINT nullable;
    bool described;
};

// Settles the SQL side of one parameter. A failing SQLDescribeParam is not reported here, unlike
// in DBSLocalDescribeParamsS: the shape is then derived from the caller's entry, and `described`
// records which source was used.
ParamShape ShapeOf(PDBSLOCALSTATEMENT_S stmt, SQLUSMALLINT number, const DBSBINDING_S& entry,
                   SQLLEN bufferLength) {
    ParamShape shape{};
    if (stmt->connection->describeparams) {
        SQLRETURN rc = SQLDescribeParam(stmt->stmt, number, &shape.sqltype, &shape.size,
                                        &shape.digits, &shape.nullable);
        shape.described = SQL_SUCCEEDED(rc);
    }
    if (!shape.described) {
        shape.sqltype = ks::client::SqlTypeOfCType(entry.ctype);
        // The fallback never yields a column size of 0. Size 0 with a 12-byte value gives 12; size
        // 0 with a NULL value gives 1.
        shape.size = entry.size > 0     ? static_cast<SQLULEN>(entry.size)
                     : bufferLength > 0 ? static_cast<SQLULEN>(bufferLength)
                                        : 1;
        shape.digits = entry.scale;
    }
    return shape;
}

}  // namespace

DBCRETURN DBSLocalDescribeParamsS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement,
                                  PDBSBINDINGS_S Bindings) {
    if (Bindings == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    SQLSMALLINT count = 0;
    if (CopyDiagnostics(hMsgQueue, SQL_HANDLE_STMT, Statement->stmt,
                        SQLNumParams(Statement->stmt, &count)) < 0) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    Bindings->count = count;
    // ODBC numbers parameters from 1 and `items` starts at 0, hence the `i - 1` below. `count` is
    // stored before the loop, so it holds the true number even when a failure ends the loop early.
    for (SQLSMALLINT i = 1; i <= count && i <= Bindings->capacity; ++i) {
        SQLSMALLINT sqltype = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (Statement->connection->describeparams &&
            CopyDiagnostics(
                hMsgQueue, SQL_HANDLE_STMT, Statement->stmt,
                SQLDescribeParam(Statement->stmt, i, &sqltype, &size, &digits, &nullable)) < 0) {
            break;
        }
        if (Bindings->items != nullptr) {
            DBSBINDING_S& entry = Bindings->items[i - 1];
            // Without SQLDescribeParam the loop still visits each entry within capacity and zeroes
            // these fields, so that no values from an earlier use of the array remain.
            bool known = Statement->connection->describeparams != 0;
            entry.ctype = known ? ks::client::CTypeOfSqlType(sqltype) : 0;
            entry.scale = known ? digits : 0;
            entry.namelength = 0;
            // This field changes meaning between calls: here it receives the column size, while a
            // parameter bind reads it as the data length. After describing a 40-character
            // parameter it holds 40, so the caller must set the real length or -1 before binding.
            entry.indicator = known ? Clamp32(size) : 0;
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DBSLocalDescribeColumnsS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement,
                                   PDBSBINDINGS_S Bindings) {
    if (Bindings == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    SQLSMALLINT count = 0;
    if (CopyDiagnostics(hMsgQueue, SQL_HANDLE_STMT, Statement->stmt,
                        SQLNumResultCols(Statement->stmt, &count)) < 0) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    Bindings->count = count;
    for (SQLSMALLINT i = 1; i <= count && i <= Bindings->capacity; ++i) {
        // A name that does not fit is cut by the driver with SQL_SUCCESS_WITH_INFO, which
        // registers a message but does not end the loop.
        SQLCHAR name[512] = {};
        SQLSMALLINT nameLength = 0, sqltype = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (CopyDiagnostics(hMsgQueue, SQL_HANDLE_STMT, Statement->stmt,
                            SQLDescribeCol(Statement->stmt, i, name, sizeof name, &nameLength,
                                           &sqltype, &size, &digits, &nullable)) < 0) {
            break;
        }
        if (ks::client::IsWideCharType(sqltype)) {
            size /= 2;
        }
        if (Bindings->items != nullptr) {
            DBSBINDING_S& entry = Bindings->items[i - 1];
            entry.ctype = ks::client::CTypeOfSqlType(sqltype);
            entry.scale = digits;
            // This is the length the driver reports for the whole name, so it can exceed the text
            // that fits into `name`.
            entry.namelength = nameLength;
            if (entry.name != nullptr) {
                DBCStrCpyS(hMsgQueue, entry.name, entry.namemax,
                           reinterpret_cast<const KSCHAR_T*>(name), DBC_NTS);
            }
            entry.indicator = Clamp32(size);
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DBSLocalBindParamsS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement,
                              PDBSBINDINGS_S Bindings) {
    Statement->params = Bindings;
    if (Bindings == nullptr || Bindings->items == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // All length words are allocated before the loop because the driver keeps a pointer to each
    // one until execution; growing the array along the way would invalidate those already bound.
    if (!NewLengths(hMsgQueue, Statement, Bindings->count, &Statement->paramlengths)) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    for (std::int32_t i = 0; i < Bindings->count; ++i) {
        const DBSBINDING_S& entry = Bindings->items[i];
        DBSLOCALLENGTH_S& length = Statement->paramlengths[i];
        auto number = static_cast<SQLUSMALLINT>(i + 1);
        bool isNull = entry.indicator == SQL_NULL_DATA;
        // A negative indicator other than NULL carries no byte count, so the capacity stands in:
        // SQL_NTS (-3) with size 20 gives 20. The length word still receives -3, which leaves
        // finding the terminator to the driver.
        SQLLEN bufferLength = isNull                 ? 0
                              : entry.indicator >= 0 ? entry.indicator
                                                     : std::max(entry.size, 0);
        ParamShape shape = ShapeOf(Statement, number, entry, bufferLength);
        // The data buffer stays bound while NULL, so a value given before a
        // later execution is read from it.
        SQLPOINTER data = entry.data;
        SQLLEN* lengthWord = &length.length;
        // SQL_NO_NULLS is 0, the same as an unfilled `nullable`, so `described` must be tested as
        // well. A NULL for such a parameter is replaced by zeros of the C type's width, four bytes
        // for C type 4, and bound without a length word, because one holding -1 would make it NULL
        // again.
        if (shape.described && isNull && shape.nullable == SQL_NO_NULLS) {
            ks::client::NullConstant constant = ks::client::NullConstantOf(entry.ctype);
            data = const_cast<void*>(constant.data);
            bufferLength = static_cast<SQLLEN>(constant.width);
            lengthWord = nullptr;
        } else {
            length.length = entry.indicator;
            length.live = 1;
        }
        SQLRETURN rc = CopyDiagnostics(
            hMsgQueue, SQL_HANDLE_STMT, Statement->stmt,
            SQLBindParameter(Statement->stmt, number, SQL_PARAM_INPUT, entry.ctype, shape.sqltype,
                             shape.size, shape.digits, data, bufferLength, lengthWord));
        // The driver's own records are already in the queue; this extra message adds which
        // parameter failed. Later parameters are not bound.
        if (rc < 0) {
            char text[32];
            std::snprintf(text, sizeof text, "Parameter: %u", static_cast<unsigned>(number));
            ks::client::RegisterError(hMsgQueue, "HY000", text);
            break;
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DBSLocalBindColumnsS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement,
                               PDBSBINDINGS_S Bindings) {
    Statement->columns = Bindings;
    // Unbinding must come before NewLengths frees the old length words, since the driver would
    // otherwise still hold pointers into freed memory.
    CopyDiagnostics(hMsgQueue, SQL_HANDLE_STMT, Statement->stmt,
                    SQLFreeStmt(Statement->stmt, SQL_UNBIND));
    // A null array, or one without items, gives count 0, so the call then only removes the
    // existing column bindings.
    std::int32_t count = Bindings != nullptr && Bindings->items != nullptr ? Bindings->count : 0;
    if (!NewLengths(hMsgQueue, Statement, count, &Statement->columnlengths)) {
        // Forgetting the array keeps `columns` from being paired with length words that do not
        // exist.
        Statement->columns = nullptr;
        return DBCGetMsgCodeS(hMsgQueue);
    }
    for (std::int32_t i = 0; i < count; ++i) {
        DBSBINDING_S& entry = Bindings->items[i];
        Statement->columnlengths[i].live = 1;
        // The driver gets the caller's `data` buffer directly and writes each fetched value there;
        // only the length goes through a separate word, as SQLLEN can be wider than `indicator`.
        if (CopyDiagnostics(
                hMsgQueue, SQL_HANDLE_STMT, Statement->stmt,
                SQLBindCol(Statement->stmt, static_cast<SQLUSMALLINT>(i + 1), entry.ctype,
                           entry.data, entry.size, &Statement->columnlengths[i].length)) < 0) {
            break;
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}
