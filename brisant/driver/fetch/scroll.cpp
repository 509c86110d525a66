// SQLFetch, SQLFetchScroll and SQLExtendedFetch: the rowset is placed in
// the client's cursor (position 0 before the first row, n on row n, -1 on
// the last row) and fetched from there.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "brisant/driver/fetch/fetch.h"
#include "brisant/driver/fetch/rowset.h"
#include "lib/brisant/client.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::driver {

namespace {

// Performs one move. Each successful path puts the cursor just before the first wanted row,
// records that row in `rowset_start` and lets FetchRowset read on from there. Prior and Relative
// count from `rowset_start`, because fetching has already carried the cursor past it.
class Scroller {
  public:
    // The rowset size is held between 1 and the largest 32-bit value, the range of the client's
    // positions; an array size of 0 counts as 1.
    explicit Scroller(DRVSTMTDATA& statement)
        : statement_(statement),
          queue_(statement.queue.get()),
          rowset_(
              static_cast<SQLLEN>(std::min<SQLULEN>(std::max<SQLULEN>(statement.ard->array_size, 1),
                                                    std::numeric_limits<std::int32_t>::max()))) {}

    DBCRETURN Move(SQLSMALLINT orientation, SQLLEN offset) {
        switch (orientation) {
            case SQL_FETCH_NEXT:
                return Next();
            case SQL_FETCH_FIRST:
                return Set(0) ? Next() : Code();
            case SQL_FETCH_LAST:
                return Last();
            case SQL_FETCH_PRIOR:
                return Prior();
            case SQL_FETCH_ABSOLUTE:
                return Absolute(offset);
            case SQL_FETCH_RELATIVE:
                return Relative(offset);
            default:
                DBCRegisterMsgS(queue_, "HYC00", 0, DBC_ERROR, "Unsupported FETCH direction");
                return Code();
        }
    }

  private:
    DBCRETURN Code() const { return DBCGetMsgCodeS(queue_); }
    SQLLEN Position() const { return BNGetCursorPositionS(queue_, statement_.client_statement); }

    // Places the cursor on row `row` (0 before the first, -1 on the last);
    // false when the client refused or the row lies beyond the rows.
    bool Set(SQLLEN row) {
        // Clamping keeps a large offset from wrapping in the cast. Anything below -1 would mean
        // the last row, so callers rule out moves before the start first.
        const auto clamped = static_cast<std::int32_t>(
            std::clamp<SQLLEN>(row, -1, std::numeric_limits<std::int32_t>::max()));
        const DBCRETURN code = BNSetCursorPositionS(queue_, statement_.client_statement, clamped);
        return code >= 0 && code != DBC_NO_DATA;
    }

    // The rowset from the row after the cursor.
    DBCRETURN Next() {
        // Must be read before fetching, which moves the cursor: on row 10, the next rowset starts
        // at 11.
        statement_.rowset_start = Position() + 1;
        return FetchRowset(statement_);
    }

    // The no-data code is registered before FetchRowset on purpose: seeing it, FetchRowset reads
    // no row but still clears the current row, stores a count of 0 and marks the rows
    // SQL_ROW_NOROW.
    DBCRETURN BeforeStart() {
        Set(0);
        statement_.rowset_start = Position();
        DBCRegisterMsgCodeS(queue_, DBC_NO_DATA);
        return FetchRowset(statement_);
    }

    // Leaves `rowset_start` one past the last row, so that a following Prior gets the final
    // rowset: with 10 rows and a rowset of 3, start 11 leads back to row 8.
    DBCRETURN AfterEnd() {
        Set(-1);
        statement_.rowset_start = Position() + 1;
        DBCRegisterMsgCodeS(queue_, DBC_NO_DATA);
        return FetchRowset(statement_);
    }

    // The first rowset, when a move would start before row 1.
    DBCRETURN FromFirstRow() {
        // Registered as information, so FetchRowset still goes ahead.
        DBCRegisterMsgS(queue_, "01S06", 0, DBC_SUCCESS_WITH_INFO,
                        "Attempt to fetch before the beginning of the result set");
        return Set(0) ? Next() : Code();
    }

    // The rowset starting at row `start` (at least 1).
    DBCRETURN StartAt(SQLLEN start) { return Set(start - 1) ? Next() : Code(); }

    DBCRETURN Last() {
        if (!Set(-1)) {
            return Code();
        }
        const SQLLEN past_last = Position() + 1;
        // With 10 rows and a rowset of 3, 11 - 3 starts at row 8; a rowset of 20 starts at row 1.
        return StartAt(past_last <= rowset_ ? 1 : past_last - rowset_);
    }

    DBCRETURN Prior() {
        const SQLLEN start = statement_.rowset_start;
        if (start <= 1) {
            return BeforeStart();
        }
        // With a rowset of 5, start 6 goes back to row 1 exactly, while starts 2 to 5 would land
        // before it and take the first rowset with a warning.
        if (start <= rowset_) {
            return FromFirstRow();
        }
        return StartAt(start - rowset_);
    }

    DBCRETURN Absolute(SQLLEN offset) {
        if (offset == 0) {
            return BeforeStart();
        }
        if (offset > 0) {
            if (!Set(offset - 1)) {
                // A negative code is a real failure and is returned; any other refusal means the
                // row lies past the end.
                return Code() < 0 ? Code() : AfterEnd();
            }
            return Next();
        }
        if (!Set(-1)) {
            return Code();
        }
        // Negative offsets count from the end. With 10 rows this is 11: -3 starts at row 8 and -10
        // at row 1. -11 takes the first rowset, and -12 does so when the rowset has at least 12
        // rows, else it ends before the start.
        const SQLLEN past_last = Position() + 1;
        const SQLLEN magnitude = -offset;
        if (magnitude < past_last) {
            return StartAt(past_last + offset);
        }
        if (magnitude <= rowset_ || magnitude == past_last) {
            return FromFirstRow();
        }
        return BeforeStart();
    }

    DBCRETURN Relative(SQLLEN offset) {
        const SQLLEN start = statement_.rowset_start;
        // Before the first row there is no rowset to count from, so a positive offset is taken as
        // an absolute row.
        if (start == 0) {
            return offset > 0 ? Absolute(offset) : BeforeStart();
        }
        // Must come before the next test, which would answer -1 from row 1 with the first rowset.
        if (start == 1 && offset < 0) {
            return BeforeStart();
        }
        // The target would lie before row 1: from start 4, -5 gives the first rowset when the
        // rowset size is 10, but ends before the start when it is 3.
        if (offset < 1 - start) {
            return -offset > rowset_ ? BeforeStart() : FromFirstRow();
        }
        // From start 11, offset 2 sets the cursor on 12 and fetches from 13; offset 0 fetches the
        // same rowset again.
        if (!Set(start + offset - 1)) {
            return Code() < 0 ? Code() : AfterEnd();
        }
        return Next();
    }

    DRVSTMTDATA& statement_;
    DBCHANDLE queue_;
    SQLLEN rowset_;
};

}  // namespace

DBCRETURN SetScrollPosition(DRVSTMTDATA& statement, SQLSMALLINT orientation, SQLLEN offset) {
    return Scroller(statement).Move(orientation, offset);
}

void Fetch(DRVSTMTDATA& statement) {
    // The returned code is dropped here; the outcome stays in the statement's queue.
    SetScrollPosition(statement, SQL_FETCH_NEXT, 0);
}

void FetchScroll(DRVSTMTDATA& statement, SQLSMALLINT orientation, SQLLEN offset) {
    SetScrollPosition(statement, orientation, offset);
}

void ExtendedFetch(DRVSTMTDATA& statement, SQLUSMALLINT orientation, SQLLEN offset,
                   SQLULEN* row_count, SQLUSMALLINT* row_status) {
    // FetchRowset fills these beside the IRD's own arrays. They are lent for this call and reset
    // afterwards, or a later fetch would write through the caller's old pointers.
    statement.lent_row_count = row_count;
    statement.lent_row_status = row_status;
    SetScrollPosition(statement, static_cast<SQLSMALLINT>(orientation), offset);
    statement.lent_row_count = nullptr;
    statement.lent_row_status = nullptr;
}

}  // namespace ks::driver
