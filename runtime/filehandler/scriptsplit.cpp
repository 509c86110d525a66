#include "runtime/filehandler/scriptsplit.h"

#include "lib/dbc/dbcheap.h"
#include "lib/dbc/lexer.h"
#include "lib/dbc/msgqueue.h"

namespace ks::fh {

namespace {

constexpr KSSIZE_T kScanHeap = 4096;
const DBCKEYWORD_S kNoKeywords[] = {{"", 0}};

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

// Owns the scan and what it needs: a queue of its own (the lexer's remarks
// on the script are not the caller's) and a heap.
class Scan {
  public:
    explicit Scan(std::string_view script)
        : queue_(DBCCreateMsgQueueS(nullptr)),
          heap_(DBCCreateHeapS(queue_, kScanHeap)),
          buffer_(script.size() + 1, '\0'),
          size_(static_cast<DBCLEN>(script.size())) {
        if (heap_ != nullptr) {
            scan_ = DBCScanSqlS(queue_, heap_, kNoKeywords, nullptr, script.data(),
                                static_cast<DBCLEN>(script.size()));
        }
        token_ = {-1, 0, 0, 0, static_cast<DBCLEN>(buffer_.size()), buffer_.data()};
    }
    ~Scan() {
        DBCScanCloseS(queue_, scan_);
        if (heap_ != nullptr) {
            DBCDestroyHeapS(heap_);
        }
        DBCDestroyMsgQueueS(queue_);
    }
    Scan(const Scan&) = delete;
    Scan& operator=(const Scan&) = delete;

    // The next token; false at the end of the text. A character the lexer
    // does not know ("@", "#", "$", "`") is passed over and the scan goes on
    // behind it, so that the statements after it are still cut.
    bool Next() {
        while (scan_ != nullptr) {
            DBCLEN before = DBCGetScanPosS(scan_);
            if (DBCGetSqlTokenS(queue_, scan_, &token_) != DBC_ERROR) {
                return token_.type != DBC_TOKEN_END;
            }
            DBCResetMsgCodeS(queue_, DBC_ERROR);
            if (DBCGetScanPosS(scan_) <= before || DBCGetScanPosS(scan_) >= size_) {
                return false;
            }
        }
        return false;
    }
    const DBCTOKEN_S& token() const { return token_; }

  private:
    DBCHANDLE queue_;
    KSHEAP heap_;
    DBCHANDLE scan_ = nullptr;
    std::string buffer_;
    DBCLEN size_;
    DBCTOKEN_S token_;
};

}  // namespace

std::vector<std::string> SplitScript(std::string_view script) {
    std::vector<std::string> statements;
    auto add = [&](std::string_view text) {
        if (!IsBlank(text)) {
            statements.emplace_back(text);
        }
    };
    size_t start = 0;
    Scan scan(script);
    while (scan.Next()) {
        if (scan.token().type != DBC_TOKEN_SEMICOLON) {
            continue;
        }
        size_t end = static_cast<size_t>(scan.token().pos);
        if (end < start || end > script.size()) {
            break;
        }
        add(script.substr(start, end - start));
        start = end + 1;
    }
    add(script.substr(start));
    return statements;
}

}  // namespace ks::fh
