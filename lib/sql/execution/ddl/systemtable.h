// One system table of a catalog opened by DDL: its definition loaded by
// name, its file opened in a mode, its columns found by name. Closed and
// freed with the object.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/types.h"
#include "lib/sql/machine/statement.h"

namespace ks::sql::execution {

// A queue whose messages nobody reads: for clean-up after an error that is
// already reported, and for probes.
class ScratchQueue {
  public:
    ScratchQueue() : queue_(DBCCreateMsgQueueS(nullptr)) {}
    ~ScratchQueue() { DBCDestroyMsgQueueS(queue_); }
    ScratchQueue(const ScratchQueue&) = delete;
    ScratchQueue& operator=(const ScratchQueue&) = delete;
    DBCHANDLE get() const { return queue_; }

  private:
    DBCHANDLE queue_;
};

// The definition of `name` (free with DSFreeTableS), or null. A table that
// does not exist leaves nothing in the queue; errors stay there.
PDSTABLE_S LoadDefinition(DBCHANDLE queue, DBCHANDLE catalog, const char* schema, const char* name,
                          KSTCHAR_T* attributes, DBCLEN attributes_max);

class SystemTable {
  public:
    // Loads `name`; `columns` are the names later calls use by position.
    SystemTable(DBCHANDLE queue, DBCHANDLE catalog, const char* name,
                std::initializer_list<const char*> columns);
    ~SystemTable();
    SystemTable(const SystemTable&) = delete;
    SystemTable& operator=(const SystemTable&) = delete;

    bool defined() const { return table_ != nullptr; }
    // Opens the file for `mode` ("Insert", "Delete", "Select"); false after
    // an error.
    bool Open(const SQLSTATEMENT_S* statement, std::string_view mode);
    // Whether the table has the column of position `column` in the list.
    bool Has(std::size_t column) const { return numbers_.at(column) != 0; }

    // A new row, every field cleared, and a text put into a column (nothing
    // for a column the table lacks).
    void ClearRow();
    void Put(std::size_t column, std::string_view text);
    bool Insert();

    // The first row, then each next: false at the end (the end is not left
    // in the queue) or after an error.
    bool Fetch(bool first);
    bool Delete();
    // A column's text (at most `max` characters) or its first byte.
    std::string Text(std::size_t column, std::size_t max = 511);
    int FirstByte(std::size_t column);

  private:
    DBCHANDLE queue_;
    PDSTABLE_S table_ = nullptr;
    DBCHANDLE handle_ = nullptr;
    std::vector<int> numbers_;
};

}  // namespace ks::sql::execution
