// Statements compiled against a small in-memory catalog
// (tests/support/sql_tables.h), with their messages.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/base/memory/heap.h"
#include "lib/base/containers/stream.h"
#include "lib/sql/planner/statementplan.h"
#include "lib/sql/sqlservice.h"
#include "tests/support/queue_records.h"
#include "tests/support/sql_tables.h"

namespace ks::test {

using TableSource = SqlTables;

// Statement creation plans with the query compiler, whose tables come from
// the catalog handle (a SqlTables); once per process.
inline void UseQueryCompiler() {
    static const bool registered = [] {
        DMSetTableSourceS(&TableSource::Hooks());
        return true;
    }();
    (void)registered;
}

// A request compiled into a statement, or the messages that refused it.
class Compiled {
  public:
    Compiled(TableSource& source, std::string text, const char* attributes = nullptr)
        : text_(std::move(text)), heap_(ks_hpcreate(4096)) {
        UseQueryCompiler();
        stream_ = ks_ststring_s(heap_, text_.data(), text_.size());
        statement_ = SQLCreateStatementS(queue_, source.handle(), stream_, attributes, DBC_NTS);
        for (const QueueRecord& r : DrainQueue(queue_)) {
            messages_.push_back(r.state + " " + std::to_string(r.native) + " " + r.text);
        }
    }
    ~Compiled() {
        SQLDestroyStatementS(queue_, statement_);
        ks_stclose_s(stream_);
        ks_hpdestroy(heap_);
    }
    Compiled(const Compiled&) = delete;
    Compiled& operator=(const Compiled&) = delete;

    const std::vector<std::string>& messages() const { return messages_; }
    SQLSTATEMENT_S* statement() const { return statement_; }
    SQL_ACCESS_PLAN_S* plan(int index = 0) const {
        if (statement_ == nullptr) {
            return nullptr;
        }
        int n = index + 1;
        return static_cast<SQL_ACCESS_PLAN_S*>(ks_lssetpos(statement_->planlist, KS_LS_NUMBER, &n));
    }
    // The query of a SELECT or SELECT FOR UPDATE plan.
    DMQUERYPLAN_S* query() const {
        SQL_ACCESS_PLAN_S* p = plan();
        return p != nullptr ? p->data.select.query : nullptr;
    }

  private:
    ScopedQueue queue_;
    std::string text_;
    KSHEAP heap_;
    KSHANDLE stream_ = nullptr;
    SQLSTATEMENT_S* statement_ = nullptr;
    std::vector<std::string> messages_;
};

// A compiler message as the queue shows it.
inline std::string Refusal(const std::string& text, const std::string& state = "42000") {
    return state + " -1 " + text;
}

// The elements of a list.
template <typename T>
std::vector<T*> Items(KSLIST list) {
    std::vector<T*> items;
    const int count = list != nullptr ? ks_lscount(list) : 0;
    for (int i = 0; i < count; ++i) {
        items.push_back(
            static_cast<T*>(ks_lssetpos(list, i == 0 ? KS_LS_FIRST : KS_LS_NEXT, nullptr)));
    }
    return items;
}

}  // namespace ks::test
