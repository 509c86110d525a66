// Statements compiled against a small in-memory catalog: tables made from
// CREATE TABLE texts, catalogs that may be protected, and the rights the
// logged-on user holds. The catalog handle the compiler is given is the
// TableSource itself, so tests running side by side share nothing.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "lib/base/heap.h"
#include "lib/base/stream.h"
#include "lib/datasrc/tables/dstreetable.h"
#include "lib/sql/compiler/query/tablesource.h"
#include "lib/sql/compiler/statement/accessplan.h"
#include "tests/parser/parser_fixture.h"
#include "tests/support/queue_records.h"

namespace ks::test {

inline std::string Upper(std::string text) {
    for (char& ch : text) {
        ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
    }
    return text;
}

class TableSource {
  public:
    // Adds the table of a CREATE TABLE text to the catalog `connstr` ("" is
    // the connection's own).
    TableSource& Table(const std::string& create, const std::string& connstr = "") {
        Request request(create);
        EXPECT_TRUE(request.parsed().messages.empty())
            << create << ": "
            << (request.parsed().messages.empty() ? "" : request.parsed().messages[0]);
        const auto* tree = request.trees().at(0);
        tables_[connstr][Upper(tree->data.createtable->qualifiedname->name)] = create;
        return *this;
    }
    TableSource& Protect(const std::string& connstr = "") {
        protected_.insert(connstr);
        return *this;
    }
    TableSource& Grant(const std::string& table, const std::string& mode) {
        grants_.insert(Upper(table) + "/" + mode);
        return *this;
    }
    // Marks a column whose key bytes sort as its values do (as the data
    // dictionary records it).
    TableSource& IndexSort(const std::string& table, const std::string& column) {
        index_sorted_.insert(Upper(table) + "." + Upper(column));
        return *this;
    }
    DBCHANDLE handle() { return this; }

    static const DM_TABLE_SOURCE_S& Hooks() {
        static const DM_TABLE_SOURCE_S hooks{Load, IsProtected, Verify};
        return hooks;
    }

  private:
    static TableSource& Of(DBCHANDLE catalog) { return *static_cast<TableSource*>(catalog); }

    static PDSTABLE_S Load(DBCHANDLE queue, DBCHANDLE catalog, const KSTCHAR_T* connstr,
                           const KSTCHAR_T* /*schema*/, const KSTCHAR_T* name,
                           KSTCHAR_T* attributes, DBCLEN max) {
        auto& tables = Of(catalog).tables_;
        const auto found_catalog = tables.find(connstr != nullptr ? connstr : "");
        if (found_catalog == tables.end()) {
            return nullptr;
        }
        const auto found = found_catalog->second.find(Upper(name));
        if (found == found_catalog->second.end()) {
            return nullptr;
        }
        Request request(found->second);
        PDSTABLE_S table = DSGetTableFromParseTreeS(queue, nullptr, 1, 0, request.trees().at(0));
        for (int i = 1; table != nullptr && i <= table->columns; ++i) {
            PDSCOLUMN_S column = DSColumnAt(table, i);
            column->indexsort =
                Of(catalog).index_sorted_.count(Upper(name) + "." + Upper(column->name)) != 0;
        }
        if (table != nullptr && attributes != nullptr && max > 0) {
            const std::string text = table->attributes != nullptr ? table->attributes : "";
            const std::size_t size = std::min(text.size(), static_cast<std::size_t>(max - 1));
            text.copy(attributes, size);
            attributes[size] = '\0';
        }
        return table;
    }
    static int IsProtected(DBCHANDLE, DBCHANDLE catalog, const KSTCHAR_T* connstr) {
        return Of(catalog).protected_.count(connstr != nullptr ? connstr : "") != 0 ? 1 : 0;
    }
    static int Verify(DBCHANDLE, DBCHANDLE catalog, const KSTCHAR_T*, const KSTCHAR_T* name,
                      const KSTCHAR_T* mode) {
        return Of(catalog).grants_.count(Upper(name) + "/" + mode) != 0 ? 1 : 0;
    }

    std::map<std::string, std::map<std::string, std::string>> tables_;
    std::set<std::string> protected_;
    std::set<std::string> grants_;
    std::set<std::string> index_sorted_;
};

// A request compiled into a statement, or the messages that refused it.
class Compiled {
  public:
    Compiled(TableSource& source, std::string text, const char* attributes = nullptr)
        : text_(std::move(text)), heap_(ks_hpcreate(4096)) {
        static const bool registered = [] {
            const SQL_STATEMENT_PLANNER_S planner = DMGetStatementPlannerS();
            SQLSetStatementPlannerS(&planner);
            DMSetTableSourceS(&TableSource::Hooks());
            return true;
        }();
        (void)registered;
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
        return p != nullptr ? p->plan.select.query : nullptr;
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
