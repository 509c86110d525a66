// Statements: prepare, execute, results, parameters, fetching and scrolling,
// each under the lock of the statement's location.
#include <memory>

#include "lib/base/platform/entryguard.h"
#include "lib/brisant/client.h"
#include "lib/brisant/client_entry.h"
#include "lib/dbc/messages/entryreport.h"

namespace {

using ks::brisant::CodeOn;
using ks::brisant::Entry;
using ks::brisant::ErrorAtEntry;
using ks::brisant::Statement;
using ks::brisant::StatementRecord;
using ks::brisant::ValueOn;

}  // namespace

// Makes the record that the other statement calls take as their handle. The caller owns it until
// BNFreeStatementHandleS. A null location gives null without adding a message.
DBCHANDLE BNPrepareS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, const KSTCHAR_T* Sql, DBCLEN cSql,
                     const KSTCHAR_T* Attributes, DBCLEN cAttributes) {
    return ks::GuardEntry<>(
        nullptr,
        [&]() -> DBCHANDLE {
            auto* location = static_cast<ks::brisant::LocationRecord*>(hLocation);
            if (location == nullptr) {
                return nullptr;
            }
            // The lock comes before the entry check and is held through Prepare, so the
            // preparation cannot overlap another call on this location.
            std::lock_guard lock(location->lock);
            if (ErrorAtEntry(hMsgQueue)) {
                return nullptr;
            }
            auto record = std::make_unique<StatementRecord>();
            // A plain pointer, not ownership: the statement borrows the location's lock through
            // it, so the location has to outlive the statement.
            record->location = location;
            record->statement =
                location->location->Prepare(hMsgQueue, ks::brisant::Text(Sql, cSql),
                                            ks::brisant::Text(Attributes, cAttributes));
            // When the preparation fails the record is freed here and the reason is in the queue,
            // so a non-null handle has a statement behind it from the start.
            return record->statement == nullptr ? nullptr : record.release();
        },
        ks::dbc::ReportTo(hMsgQueue));
}

// Skipped when the queue already holds an error, as are execute, next result, row count, close and
// the cursor calls. A chain of calls on one queue thus stops at its first failure.
DBCRETURN BNSetStatementAttrsS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement,
                               const KSTCHAR_T* Attributes, DBCLEN cAttributes) {
    return CodeOn<StatementRecord>(
        hMsgQueue, hStatement, Entry::kUnlessError, [&](Statement& statement) {
            return statement.SetAttributes(hMsgQueue, ks::brisant::Text(Attributes, cAttributes));
        });
}

DBCRETURN BNExecuteS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement) {
    return CodeOn<StatementRecord>(
        hMsgQueue, hStatement, Entry::kUnlessError,
        [&](Statement& statement) { return statement.Execute(hMsgQueue); });
}

// A null handle counts as a statement without further results: "no data" goes into the queue
// first, and then the call still runs through CodeOn.
DBCRETURN BNNextResultS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement) {
    if (hStatement == nullptr) {
        DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
    }
    return CodeOn<StatementRecord>(
        hMsgQueue, hStatement, Entry::kUnlessError,
        [&](Statement& statement) { return statement.NextResult(hMsgQueue); });
}

// Zero is also the fallback when the call is not made, so the queue has to be checked to tell an
// empty result from a failure.
std::int32_t BNRowCountS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement) {
    return ValueOn<StatementRecord>(
        hMsgQueue, hStatement, Entry::kUnlessError, std::int32_t{0},
        [&](Statement& statement) { return statement.RowCount(hMsgQueue); });
}

DBCRETURN BNCloseResultS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement) {
    // Closing nothing succeeds. This returns before the queue is looked at, so an error waiting
    // there is not reported by this call.
    if (hStatement == nullptr) {
        return DBC_SUCCESS;
    }
    return CodeOn<StatementRecord>(
        hMsgQueue, hStatement, Entry::kUnlessError,
        [&](Statement& statement) { return statement.CloseResult(hMsgQueue); });
}

// This and the column and parameter queries below use Entry::kAlways: they still answer when the
// queue holds an error, for instance while a caller is cleaning up after a failed execute.
int BNUpdatableResultS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement) {
    return ValueOn<StatementRecord>(
        hMsgQueue, hStatement, Entry::kAlways, 0,
        [&](Statement& statement) { return statement.UpdatableResult(hMsgQueue); });
}

int BNNumResultColsS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement) {
    return ValueOn<StatementRecord>(
        hMsgQueue, hStatement, Entry::kAlways, 0,
        [&](Statement& statement) { return statement.NumResultCols(hMsgQueue); });
}

// Null is the fallback when there is no statement to ask. `iColumn` is passed on unchecked, so its
// range is the implementation's to judge.
BNCOLUMN_S* BNDescribeColS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement, int iColumn) {
    return ValueOn<StatementRecord>(
        hMsgQueue, hStatement, Entry::kAlways, static_cast<BNCOLUMN_S*>(nullptr),
        [&](Statement& statement) { return statement.DescribeCol(hMsgQueue, iColumn); });
}

int BNNumParamsS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement) {
    return ValueOn<StatementRecord>(
        hMsgQueue, hStatement, Entry::kAlways, 0,
        [&](Statement& statement) { return statement.NumParams(hMsgQueue); });
}

// Follows the same pattern as BNDescribeColS, with null as the fallback and the index passed on as
// given.
BNPARAM_S* BNGetParamS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement, int iParam) {
    return ValueOn<StatementRecord>(
        hMsgQueue, hStatement, Entry::kAlways, static_cast<BNPARAM_S*>(nullptr),
        [&](Statement& statement) { return statement.GetParam(hMsgQueue, iParam); });
}

// The array is read from index 1: with a `Count` of 2 the values are Values[1] and Values[2], so
// it needs three slots. The caller keeps the values alive.
DBCRETURN BNPutParamsS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement, int Count, PDBCVALUE* Values) {
    return CodeOn<StatementRecord>(
        hMsgQueue, hStatement, Entry::kAlways, [&](Statement& statement) {
            // A null array with a positive count is stopped here, before the implementation would
            // index it, and the queue's present code is returned. With a count of 0 a null array
            // is allowed and passed on.
            return Values == nullptr && Count > 0 ? DBCGetMsgCodeS(hMsgQueue)
                                                  : statement.PutParams(hMsgQueue, Count, Values);
        });
}

DBCRETURN BNSetCursorPositionS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement, std::int32_t Position) {
    return CodeOn<StatementRecord>(
        hMsgQueue, hStatement, Entry::kUnlessError,
        [&](Statement& statement) { return statement.SetCursorPosition(hMsgQueue, Position); });
}

// As with BNRowCountS, 0 may mean either a real answer or that the call was skipped, and the queue
// tells which.
std::int32_t BNGetCursorPositionS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement) {
    return ValueOn<StatementRecord>(
        hMsgQueue, hStatement, Entry::kUnlessError, std::int32_t{0},
        [&](Statement& statement) { return statement.GetCursorPosition(hMsgQueue); });
}

// Null means that no row was delivered, and the queue says why. A null handle reports "no data",
// so a fetch loop ends normally instead of seeing an error.
BNRESULTROW_S* BNFetchS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement) {
    if (hStatement == nullptr) {
        DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
        return nullptr;
    }
    // The implementation applies the entry rule: rows already buffered on
    // the client are handed out whatever the queue holds.
    return ValueOn<StatementRecord>(
        hMsgQueue, hStatement, Entry::kAlways, static_cast<BNRESULTROW_S*>(nullptr),
        [&](Statement& statement) { return statement.Fetch(hMsgQueue); });
}

// Only the end at the data source is done in the lambda, and its code is dropped. After this call
// the handle must not be used again.
DBCRETURN BNFreeStatementHandleS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement) {
    return ks::brisant::Release<StatementRecord>(
        hMsgQueue, hStatement, [&](Statement& statement) { statement.Free(hMsgQueue); });
}

// Takes no lock, unlike the other calls here. The running call holds the location's lock, so
// waiting for it would delay the cancel until there is nothing left to stop. The caller must make
// sure that the statement is not freed at the same time.
DBCRETURN BNCancelS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement) {
    auto* record = static_cast<StatementRecord*>(hStatement);
    if (record != nullptr && record->statement != nullptr) {
        record->statement->Cancel();
    }
    // The queue is optional here, and without one the answer is success. The code says nothing
    // about whether a running call did stop.
    return hMsgQueue != nullptr ? DBCGetMsgCodeS(hMsgQueue) : DBCRETURN{DBC_SUCCESS};
}
