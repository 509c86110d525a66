// One statement on a connection of the database client layer: parameters
// bound as texts with their length or as 32-bit integers, result columns
// bound as texts of a given capacity or as 32-bit integers, freed when it
// goes. Its calls report into a queue of its own, so that each is judged by
// its own result (not by what a row handler reported meanwhile); the
// messages join the caller's queue when it goes.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/client/dbsclient.h"

namespace ks::cobolgen {

class WorkStatement {
  public:
    WorkStatement(DBCHANDLE queue, PDBSCONNECTION_S connection);
    ~WorkStatement();
    WorkStatement(const WorkStatement&) = delete;
    WorkStatement& operator=(const WorkStatement&) = delete;

    bool valid() const { return statement_ != nullptr; }
    PDBSSTATEMENT_S get() const { return statement_; }

    void BindText(std::string_view text);
    void BindInteger(std::int32_t value);

    // Prepares `sql`, binds the parameters given so far and executes it
    // (without parameters: runs it directly). False when a step failed.
    bool Run(std::string_view sql);
    // Runs a catalog function on the statement. False when it failed.
    bool RunCatalog(const std::function<DBCRETURN(DBCHANDLE, PDBSSTATEMENT_S)>& call);

    // Result columns, in order from the first; bound before the first fetch.
    void ColumnText(std::int32_t capacity);
    void ColumnInteger();
    // The next row into the columns (each cleared first); false at the end
    // or on an error.
    bool Fetch();
    // A column of the row fetched last: NULL reads as "" or 0.
    std::string Text(std::size_t column) const;
    std::int32_t Integer(std::size_t column) const;
    bool IsNull(std::size_t column) const;

  private:
    bool BindColumns();

    DBCHANDLE caller_;
    DBCHANDLE own_;
    DBCHANDLE queue_;
    PDBSSTATEMENT_S statement_ = nullptr;
    std::deque<std::string> texts_;
    std::deque<std::int32_t> integers_;
    std::vector<DBSBINDING_S> parameters_;
    DBSBINDINGS_S parameter_array_{};
    std::vector<std::vector<char>> buffers_;
    std::vector<DBSBINDING_S> columns_;
    DBSBINDINGS_S column_array_{};
    bool columns_bound_ = false;
};

// What a statement's outcome leaves in the queue: the queue's code, its
// no-data code removed.
DBCRETURN EndOfRows(DBCHANDLE queue);

}  // namespace ks::cobolgen
