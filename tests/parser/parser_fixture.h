// Parses a request text with the parse entry and gives the trees in their
// canonical form and the messages left in the queue.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "lib/base/memory/heap.h"
#include "lib/base/containers/list.h"
#include "lib/base/containers/stream.h"
#include "lib/sqlparser/sqlparse.h"
#include "lib/sqlparser/treedump.h"
#include "tests/support/queue_records.h"

namespace ks::test {

struct Parsed {
    std::vector<std::string> trees;     // one per statement; "<none>" for a missing tree
    std::vector<std::string> messages;  // "STATE native text"
    DBCRETURN code = DBC_SUCCESS;
};

// Parses `text` in a heap of its own; `keep` receives the raw trees (valid
// while the returned request lives).
class Request {
  public:
    explicit Request(std::string text, const char* attributes = nullptr)
        : text_(std::move(text)), heap_(ks_hpcreate(16380)) {
        stream_ = ks_ststring_s(heap_, text_.data(), text_.size());
        list_ = SQLParseS(queue_, heap_, stream_, attributes);
        parsed_.code = DBCGetMsgCodeS(queue_);
        if (list_ != nullptr) {
            const int count = ks_lscount(list_);
            for (int i = 0; i < count; ++i) {
                auto* tree = static_cast<SQL_PARSE_TREE_S*>(
                    ks_lssetpos(list_, i == 0 ? KS_LS_FIRST : KS_LS_NEXT, nullptr));
                trees_.push_back(tree);
                parsed_.trees.push_back(ks::sql::DumpParseTree(tree));
            }
        }
        for (const QueueRecord& r : DrainQueue(queue_)) {
            parsed_.messages.push_back(r.state + " " + std::to_string(r.native) + " " + r.text);
        }
    }
    ~Request() {
        ks_stclose_s(stream_);
        ks_hpdestroy(heap_);
    }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    const Parsed& parsed() const { return parsed_; }
    const std::vector<SQL_PARSE_TREE_S*>& trees() const { return trees_; }
    bool listed() const { return list_ != nullptr; }

  private:
    ScopedQueue queue_;
    std::string text_;
    KSHEAP heap_;
    KSHANDLE stream_ = nullptr;
    KSLIST list_ = nullptr;
    Parsed parsed_;
    std::vector<SQL_PARSE_TREE_S*> trees_;
};

inline Parsed Parse(const std::string& text) {
    Request request(text);
    return request.parsed();
}

// A DML syntax error as the queue shows it.
inline std::string Syntax(const std::string& text) {
    return "42000 -1 " + text;
}

}  // namespace ks::test
