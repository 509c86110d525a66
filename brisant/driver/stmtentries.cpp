// The statement-level ODBC entries: each runs the statement's frame (its
// mutex held for the whole call) around an internal function.
#include "brisant/driver/descriptor/describe.h"
#include "brisant/driver/handles/callframe.h"
#include "brisant/driver/statement/statement.h"

using ks::GuardEntry;
using ks::driver::DRVSTMTDATA;
using ks::driver::RunFramed;

extern "C" {

// Passes ODBC statement calls on to the driver's internal functions. GuardEntry, given SQL_ERROR,
// is the outer wrapper; RunFramed inside it takes the raw handle and hands the body a DRVSTMTDATA
// reference. Arguments are forwarded unchecked, so nulls, lengths and ranges are left to the
// internal functions. SQLCancel alone goes without the frame. The mutex is free again between
// calls, so what one call prepares for the next has to live in the statement record.
KS_EXPORT SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT StatementHandle, SQLINTEGER Attribute,
                                           SQLPOINTER Value, SQLINTEGER /*BufferLength*/,
                                           SQLINTEGER* /*StringLength*/) {
    return GuardEntry(SQL_ERROR, [&] {
        // This lambda returns nothing, so the SQLRETURN is worked out by RunFramed; a value
        // returned by GetStmtAttr would be lost here.
        return RunFramed<DRVSTMTDATA>(StatementHandle, [&](DRVSTMTDATA& statement) {
            // GetStmtAttr sees neither length argument: Value has to point at storage large enough
            // for the attribute's own type, and the caller's StringLength variable stays as it
            // was.
            ks::driver::GetStmtAttr(statement, Attribute, Value);
        });
    });
}

KS_EXPORT SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT StatementHandle, SQLINTEGER Attribute,
                                           SQLPOINTER Value, SQLINTEGER /*StringLength*/) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVSTMTDATA>(StatementHandle, [&](DRVSTMTDATA& statement) {
            // ODBC passes an integer attribute in Value itself, not behind it, so Value must not
            // be dereferenced until Attribute has told which kind it is.
            ks::driver::SetStmtAttr(statement, Attribute, Value);
        });
    });
}

KS_EXPORT SQLRETURN SQL_API SQLSetCursorName(SQLHSTMT StatementHandle, SQLCHAR* CursorName,
                                             SQLSMALLINT NameLength) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVSTMTDATA>(StatementHandle, [&](DRVSTMTDATA& statement) {
            ks::driver::SetCursorName(statement, CursorName, NameLength);
        });
    });
}

KS_EXPORT SQLRETURN SQL_API SQLGetCursorName(SQLHSTMT StatementHandle, SQLCHAR* CursorName,
                                             SQLSMALLINT BufferLength, SQLSMALLINT* NameLength) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVSTMTDATA>(StatementHandle, [&](DRVSTMTDATA& statement) {
            // The name is copied out with the mutex held, so an SQLSetCursorName from another
            // thread cannot change it halfway.
            ks::driver::GetCursorName(statement, CursorName, BufferLength, NameLength);
        });
    });
}

KS_EXPORT SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT StatementHandle, SQLUSMALLINT Option) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVSTMTDATA>(StatementHandle, [&](DRVSTMTDATA& statement) {
            // The frame still holds the statement's mutex when FreeStmt returns, so the record has
            // to outlive this call whatever the option.
            ks::driver::FreeStmt(statement, Option);
        });
    });
}

// A frame would block on the mutex until the running call had ended, leaving nothing to cancel.
// Cancel therefore gets the raw handle, has to find the statement itself and cannot count on the
// mutex being held.
KS_EXPORT SQLRETURN SQL_API SQLCancel(SQLHSTMT StatementHandle) {
    // Never waits for a call running on the statement: it stops it.
    return GuardEntry(SQL_ERROR, [&] { return ks::driver::Cancel(StatementHandle); });
}

KS_EXPORT SQLRETURN SQL_API SQLPrepare(SQLHSTMT StatementHandle, SQLCHAR* StatementText,
                                       SQLINTEGER TextLength) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVSTMTDATA>(StatementHandle, [&](DRVSTMTDATA& statement) {
            ks::driver::Prepare(statement, StatementText, TextLength);
        });
    });
}

KS_EXPORT SQLRETURN SQL_API SQLExecute(SQLHSTMT StatementHandle) {
    // Execute needs only the statement, so it is the body itself; unlike with the lambdas,
    // whatever it returns does reach RunFramed.
    return GuardEntry(SQL_ERROR,
                      [&] { return RunFramed<DRVSTMTDATA>(StatementHandle, ks::driver::Execute); });
}

KS_EXPORT SQLRETURN SQL_API SQLExecDirect(SQLHSTMT StatementHandle, SQLCHAR* StatementText,
                                          SQLINTEGER TextLength) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVSTMTDATA>(StatementHandle, [&](DRVSTMTDATA& statement) {
            // Preparing and running share one frame, so no other framed call can slip in between,
            // as it can between SQLPrepare and SQLExecute.
            ks::driver::ExecDirect(statement, StatementText, TextLength);
        });
    });
}

KS_EXPORT SQLRETURN SQL_API SQLNumParams(SQLHSTMT StatementHandle, SQLSMALLINT* ParameterCount) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVSTMTDATA>(StatementHandle, [&](DRVSTMTDATA& statement) {
            ks::driver::NumParams(statement, ParameterCount);
        });
    });
}

// Two parameters supplied at execution take SQLParamData, SQLPutData, SQLParamData, SQLPutData and
// a last SQLParamData that completes the execution. Each call enters and leaves the frame on its
// own, so the position in this sequence must be kept in the statement.
KS_EXPORT SQLRETURN SQL_API SQLParamData(SQLHSTMT StatementHandle, SQLPOINTER* Value) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVSTMTDATA>(StatementHandle, [&](DRVSTMTDATA& statement) {
            ks::driver::ParamData(statement, Value);
        });
    });
}

KS_EXPORT SQLRETURN SQL_API SQLPutData(SQLHSTMT StatementHandle, SQLPOINTER Data,
                                       SQLLEN StrLen_or_Ind) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVSTMTDATA>(StatementHandle, [&](DRVSTMTDATA& statement) {
            ks::driver::PutData(statement, Data, StrLen_or_Ind);
        });
    });
}

KS_EXPORT SQLRETURN SQL_API SQLMoreResults(SQLHSTMT StatementHandle) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVSTMTDATA>(StatementHandle, ks::driver::MoreResults);
    });
}

// ODBC bindings are deferred: later fetches write through TargetValue and StrLen_or_Ind, so both
// must stay valid after this call. The mutex does not protect that memory.
KS_EXPORT SQLRETURN SQL_API SQLBindCol(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber,
                                       SQLSMALLINT TargetType, SQLPOINTER TargetValue,
                                       SQLLEN BufferLength, SQLLEN* StrLen_or_Ind) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVSTMTDATA>(StatementHandle, [&](DRVSTMTDATA& statement) {
            ks::driver::BindCol(statement, ColumnNumber, TargetType, TargetValue, BufferLength,
                                StrLen_or_Ind);
        });
    });
}

// Input buffers are read at execution, so a value changed between two SQLExecute calls is sent
// without binding again.
KS_EXPORT SQLRETURN SQL_API SQLBindParameter(SQLHSTMT StatementHandle, SQLUSMALLINT ParameterNumber,
                                             SQLSMALLINT InputOutputType, SQLSMALLINT ValueType,
                                             SQLSMALLINT ParameterType, SQLULEN ColumnSize,
                                             SQLSMALLINT DecimalDigits, SQLPOINTER ParameterValue,
                                             SQLLEN BufferLength, SQLLEN* StrLen_or_Ind) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVSTMTDATA>(StatementHandle, [&](DRVSTMTDATA& statement) {
            ks::driver::BindParameter(statement, ParameterNumber, InputOutputType, ValueType,
                                      ParameterType, ColumnSize, DecimalDigits, ParameterValue,
                                      BufferLength, StrLen_or_Ind);
        });
    });
}

KS_EXPORT SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber,
                                           SQLCHAR* ColumnName, SQLSMALLINT BufferLength,
                                           SQLSMALLINT* NameLength, SQLSMALLINT* DataType,
                                           SQLULEN* ColumnSize, SQLSMALLINT* DecimalDigits,
                                           SQLSMALLINT* Nullable) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVSTMTDATA>(StatementHandle, [&](DRVSTMTDATA& statement) {
            // BufferLength bounds ColumnName alone; the other outputs have fixed sizes.
            ks::driver::DescribeCol(statement, ColumnNumber, ColumnName, BufferLength, NameLength,
                                    DataType, ColumnSize, DecimalDigits, Nullable);
        });
    });
}

KS_EXPORT SQLRETURN SQL_API SQLDescribeParam(SQLHSTMT StatementHandle, SQLUSMALLINT ParameterNumber,
                                             SQLSMALLINT* DataType, SQLULEN* ParameterSize,
                                             SQLSMALLINT* DecimalDigits, SQLSMALLINT* Nullable) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVSTMTDATA>(StatementHandle, [&](DRVSTMTDATA& statement) {
            ks::driver::DescribeParam(statement, ParameterNumber, DataType, ParameterSize,
                                      DecimalDigits, Nullable);
        });
    });
}

}  // extern "C"
