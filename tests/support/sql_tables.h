// A small catalog for compiling statements: tables made from CREATE TABLE
// texts, in the connection's catalog or in catalogs a qualifier names, and
// the columns whose key bytes sort as their values. The catalog
// handle the compiler is given is the source itself, so compilations side
// by side share nothing; each load hands out a copy of the definition, as a
// data dictionary would.
#pragma once

#include <algorithm>
#include <map>
#include <string>

#include "lib/base/memory/heap.h"
#include "lib/base/containers/list.h"
#include "lib/base/containers/stream.h"
#include "lib/datasrc/tables/dstreetable.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/compiler/query/tablesource.h"
#include "lib/sqlparser/sqlparse.h"

namespace ks::test {

inline std::string Upper(std::string text) {
    for (char& ch : text) {
        ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
    }
    return text;
}

class SqlTables {
  public:
    SqlTables() = default;
    SqlTables(const SqlTables&) = delete;
    SqlTables& operator=(const SqlTables&) = delete;
    ~SqlTables() {
        for (auto& [connstr, tables] : tables_) {
            for (auto& [name, table] : tables) {
                DSFreeTableS(nullptr, table);
            }
        }
    }

    // Adds the table of a CREATE TABLE text to the catalog `connstr` ("" is
    // the connection's own); a text that makes no table is counted.
    SqlTables& Table(std::string create, const std::string& connstr = "") {
        DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
        KSHEAP heap = ks_hpcreate(4096);
        KSHANDLE stream = ks_ststring_s(heap, create.data(), create.size());
        KSLIST trees = SQLParseS(queue, heap, stream, nullptr);
        auto* tree = trees != nullptr && ks_lscount(trees) == 1
                         ? static_cast<SQL_PARSE_TREE_S*>(ks_lssetpos(trees, KS_LS_FIRST, nullptr))
                         : nullptr;
        PDSTABLE_S table = nullptr;
        if (DBCGetMsgCodeS(queue) == DBC_SUCCESS && tree != nullptr &&
            tree->type == SQL_TREE_CREATE_TABLE) {
            table = DSGetTableFromParseTreeS(queue, nullptr, 1, 0, tree);
        }
        ks_stclose_s(stream);
        ks_hpdestroy(heap);
        DBCDestroyMsgQueueS(queue);
        if (table == nullptr) {
            ++refused_;
            return *this;
        }
        PDSTABLE_S& slot = tables_[connstr][Upper(table->name)];
        DSFreeTableS(nullptr, slot);
        slot = table;
        return *this;
    }
    // CREATE TABLE texts that made no table.
    int refused() const { return refused_; }
    // Marks a column of the connection's catalog whose key bytes sort as its
    // values do.
    SqlTables& IndexSort(const std::string& table, const std::string& column) {
        const auto found = tables_[""].find(Upper(table));
        if (found != tables_[""].end()) {
            if (PDSCOLUMN_S c =
                    DSGetColumnByNameS(nullptr, found->second, column.c_str(), DBC_NTS)) {
                c->indexsort = 1;
            }
        }
        return *this;
    }
    DBCHANDLE handle() { return this; }
    // The definition of a table of the connection's catalog, or null.
    PDSTABLE_S Definition(const std::string& table) {
        const auto found = tables_[""].find(Upper(table));
        return found != tables_[""].end() ? found->second : nullptr;
    }

    static const DM_TABLE_SOURCE_S& Hooks() {
        static const DM_TABLE_SOURCE_S hooks{Load};
        return hooks;
    }

  private:
    static SqlTables& Of(DBCHANDLE catalog) { return *static_cast<SqlTables*>(catalog); }

    static PDSTABLE_S Load(DBCHANDLE queue, DBCHANDLE catalog, const KSTCHAR_T* connstr,
                           const KSTCHAR_T* /*schema*/, const KSTCHAR_T* name,
                           KSTCHAR_T* attributes, DBCLEN max) {
        const auto& tables = Of(catalog).tables_;
        const auto in_catalog = tables.find(connstr != nullptr ? connstr : "");
        if (in_catalog == tables.end()) {
            return nullptr;
        }
        const auto found = in_catalog->second.find(Upper(name));
        if (found == in_catalog->second.end()) {
            return nullptr;
        }
        if (attributes != nullptr && max > 0) {
            const std::string text =
                found->second->attributes != nullptr ? found->second->attributes : "";
            const std::size_t size = std::min(text.size(), static_cast<std::size_t>(max - 1));
            text.copy(attributes, size);
            attributes[size] = '\0';
        }
        return DSCopyTableS(queue, found->second);
    }

    std::map<std::string, std::map<std::string, PDSTABLE_S>> tables_;
    int refused_ = 0;
};

}  // namespace ks::test
