// The row cache of a table's open query (FHROWCACHE): the rows returned, to step back and forth.
#include "runtime/filehandler/cursor/rowcache.h"

#include <limits>

#include "lib/dbc/messages/msgqueue.h"

namespace ks::fh {

void FHROWCACHE::Configure(int kind, std::size_t row_size) {
    if (kind != kind_ || row_size != size_) {
        // Rows lie at multiples of the row size in a store of one kind, so a change of either
        // drops the store and Append makes another.
        store_.reset();
        kind_ = kind;
        size_ = row_size;
    }
    Empty();
}

bool FHROWCACHE::Append(DBCHANDLE queue, const KSBYTE_T* record) {
    if (!store_) {
        store_.reset(DBCCreateVMemS(queue, kind_));
        if (!store_) {
            return false;
        }
    }
    // Positions are 32 bits wide.
    if ((rows_ + 1) * size_ > std::numeric_limits<std::uint32_t>::max()) {
        DBCRegisterMsgS(queue, "HY001", 0, DBC_ERROR, "Not enough memory", "");
        return false;
    }
    // Row n starts at byte n times the row size: with 200-byte records the third row fills bytes
    // 400 to 599.
    if (DBCPutVMemS(queue, store_.get(), static_cast<std::uint32_t>(rows_ * size_),
                    static_cast<std::uint32_t>(size_), record) != 0) {
        return false;
    }
    // Counted only once the store has taken the row, so a failed write leaves the cache as it was.
    ++rows_;
    return true;
}

FHROWCACHE::Move FHROWCACHE::Forward(DBCHANDLE queue, KSBYTE_T* record) {
    // At the last row the step still moves one past it: with 3 rows, 2 becomes 3 and the answer is
    // none. The next Append fills that place and so makes its row the current one, while Backward
    // returns to row 2. Further calls stay at 3.
    if (current_ >= rows_ || ++current_ >= rows_) {
        return Move::kNone;
    }
    return Read(queue, record);
}

FHROWCACHE::Move FHROWCACHE::Backward(DBCHANDLE queue, KSBYTE_T* record) {
    if (current_ == 0) {
        return Move::kNone;
    }
    --current_;
    return Read(queue, record);
}

FHROWCACHE::Move FHROWCACHE::Again(DBCHANDLE queue, KSBYTE_T* record) {
    return current_ < rows_ ? Read(queue, record) : Move::kNone;
}

void FHROWCACHE::Empty() {
    rows_ = 0;
    current_ = 0;
}

FHROWCACHE::Move FHROWCACHE::Read(DBCHANDLE queue, KSBYTE_T* record) {
    if (DBCGetVMemS(queue, store_.get(), static_cast<std::uint32_t>(current_ * size_),
                    static_cast<std::uint32_t>(size_), record) != 0) {
        return Move::kFailed;
    }
    return Move::kRow;
}

}  // namespace ks::fh
