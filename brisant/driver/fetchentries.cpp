// The ODBC entries that fetch, scroll and describe results: each runs the
// statement's frame (its mutex held for the whole call) around an internal
// function.
#include "brisant/driver/descriptor/describe.h"
#include "brisant/driver/fetch/fetch.h"
#include "brisant/driver/handles/callframe.h"

using ks::GuardEntry;
using ks::driver::DRVSTMTDATA;
using ks::driver::RunFramed;

extern "C" {

// Exports nine ODBC calls on statements, each a thin shell that hands its arguments to an internal
// function. The path is the same throughout: GuardEntry wraps RunFramed, which pins and locks the
// statement, runs the body, turns the queued messages into diagnostics and returns the queue's
// code. A value returned by the body is dropped, so an internal function reports failure through
// the statement's queue. Position, row copies and SQLGetData progress stay in the statement record
// between calls, while the mutex is held for one call at a time.
KS_EXPORT SQLRETURN SQL_API SQLFetch(SQLHSTMT StatementHandle) {
    return GuardEntry(SQL_ERROR,
                      [&] { return RunFramed<DRVSTMTDATA>(StatementHandle, ks::driver::Fetch); });
}

KS_EXPORT SQLRETURN SQL_API SQLFetchScroll(SQLHSTMT StatementHandle, SQLSMALLINT FetchOrientation,
                                           SQLLEN FetchOffset) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVSTMTDATA>(StatementHandle, [&](DRVSTMTDATA& statement) {
            // The lambda may capture the arguments by reference because RunFramed runs the body
            // before it returns.
            ks::driver::FetchScroll(statement, FetchOrientation, FetchOffset);
        });
    });
}

KS_EXPORT SQLRETURN SQL_API SQLExtendedFetch(SQLHSTMT StatementHandle,
                                             SQLUSMALLINT FetchOrientation, SQLLEN FetchOffset,
                                             SQLULEN* RowCountPtr, SQLUSMALLINT* RowStatusArray) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVSTMTDATA>(StatementHandle, [&](DRVSTMTDATA& statement) {
            // The count and status pointers belong to this call alone; the statement keeps them
            // apart from its own rows_fetched_ptr and row_status_ptr, in lent_row_count and
            // lent_row_status.
            ks::driver::ExtendedFetch(statement, FetchOrientation, FetchOffset, RowCountPtr,
                                      RowStatusArray);
        });
    });
}

KS_EXPORT SQLRETURN SQL_API SQLSetPos(SQLHSTMT StatementHandle, SQLSETPOSIROW RowNumber,
                                      SQLUSMALLINT Operation, SQLUSMALLINT LockType) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVSTMTDATA>(StatementHandle, [&](DRVSTMTDATA& statement) {
            ks::driver::SetPos(statement, RowNumber, Operation, LockType);
        });
    });
}

KS_EXPORT SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT StatementHandle) {
    return GuardEntry(SQL_ERROR, [&] {
        // If the statement was freed while this call waited for the mutex, the frame answers
        // SQL_INVALID_HANDLE and CloseCursor does not run.
        return RunFramed<DRVSTMTDATA>(StatementHandle, ks::driver::CloseCursor);
    });
}

KS_EXPORT SQLRETURN SQL_API SQLRowCount(SQLHSTMT StatementHandle, SQLLEN* RowCount) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVSTMTDATA>(StatementHandle, [&](DRVSTMTDATA& statement) {
            // The frame checks only the handle; RowCount receives the output pointer exactly as
            // the application gave it.
            ks::driver::RowCount(statement, RowCount);
        });
    });
}

KS_EXPORT SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT StatementHandle, SQLSMALLINT* ColumnCount) {
    return GuardEntry(SQL_ERROR, [&] {
        // The frame clears the previous call's diagnostics first, so even this query discards the
        // records of a failed fetch before it.
        return RunFramed<DRVSTMTDATA>(StatementHandle, [&](DRVSTMTDATA& statement) {
            ks::driver::NumResultCols(statement, ColumnCount);
        });
    });
}

KS_EXPORT SQLRETURN SQL_API SQLGetData(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber,
                                       SQLSMALLINT TargetType, SQLPOINTER TargetValue,
                                       SQLLEN BufferLength, SQLLEN* StrLen_or_Ind) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVSTMTDATA>(StatementHandle, [&](DRVSTMTDATA& statement) {
            // Successive calls are tied together by getdata_column and getdata_pieces in the
            // statement, not by anything held here.
            ks::driver::GetData(statement, ColumnNumber, TargetType, TargetValue, BufferLength,
                                StrLen_or_Ind);
        });
    });
}

KS_EXPORT SQLRETURN SQL_API SQLColAttribute(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber,
                                            SQLUSMALLINT FieldIdentifier,
                                            SQLPOINTER CharacterAttribute, SQLSMALLINT BufferLength,
                                            SQLSMALLINT* StringLength, SQLLEN* NumericAttribute) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVSTMTDATA>(StatementHandle, [&](DRVSTMTDATA& statement) {
            // NumericAttribute points to an SQLLEN, which is eight bytes wide on 64-bit platforms,
            // so it must not be narrowed on the way through.
            ks::driver::ColAttribute(statement, ColumnNumber, FieldIdentifier, CharacterAttribute,
                                     BufferLength, StringLength, NumericAttribute);
        });
    });
}

}  // extern "C"
