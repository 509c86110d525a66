// A scan of an SQL text with the SQL lexer on a queue and heap of its own.
#include "runtime/filehandler/sql/sqlscan.h"

#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::fh {

namespace {

constexpr KSSIZE_T kScanHeap = 4096;
const DBCKEYWORD_S kNoKeywords[] = {{"", 0}};

}  // namespace

// The heap is created on the queue, so `queue_` must stay declared before `heap_`. The buffer has
// one byte more than the text, room for a token as long as the whole text and its terminator.
SqlScan::SqlScan(std::string_view text, bool brackets)
    : queue_(DBCCreateMsgQueueS(nullptr)),
      heap_(DBCCreateHeapS(queue_, kScanHeap)),
      buffer_(text.size() + 1, '\0'),
      size_(static_cast<DBCLEN>(text.size())) {
    if (heap_ != nullptr) {
        scan_ = DBCScanSqlS(queue_, heap_, kNoKeywords, nullptr, text.data(), size_);
    }
    if (scan_ != nullptr) {
        DBCSetScanAttrS(scan_, DBC_SCAN_ATTR_KEEP_CASE, 1);
        DBCSetScanAttrS(scan_, DBC_SCAN_ATTR_BRACKETS, brackets ? 1 : 0);
    }
    // The token points into `buffer_`, so text() is valid only until the next call of Next().
    token_ = {-1, 0, 0, 0, static_cast<DBCLEN>(buffer_.size()), buffer_.data()};
}

SqlScan::~SqlScan() {
    // Released in reverse order of creation: the scan, its heap, then the queue.
    DBCScanCloseS(queue_, scan_);
    if (heap_ != nullptr) {
        DBCDestroyHeapS(heap_);
    }
    DBCDestroyMsgQueueS(queue_);
}

bool SqlScan::Next() {
    while (scan_ != nullptr) {
        DBCLEN before = DBCGetScanPosS(scan_);
        if (DBCGetSqlTokenS(queue_, scan_, &token_) != DBC_ERROR) {
            return token_.type != DBC_TOKEN_END;
        }
        // Clears the error of the character passed over, so that it does not linger on the queue.
        DBCResetMsgCodeS(queue_, DBC_ERROR);
        // Goes on only if the lexer moved forward and text is left; without this check an error
        // that consumes nothing would loop forever.
        if (DBCGetScanPosS(scan_) <= before || DBCGetScanPosS(scan_) >= size_) {
            return false;
        }
    }
    return false;
}

}  // namespace ks::fh
