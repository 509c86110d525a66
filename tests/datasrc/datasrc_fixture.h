// Table definitions built in a line, and the queue's messages as texts.
#pragma once

#include <string>
#include <vector>

#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "tests/support/queue_records.h"

namespace ks::test {

using Texts = std::vector<std::string>;

// "STATE native text" of every record, emptying the queue and its codes.
inline Texts Messages(DBCHANDLE queue) {
    Texts texts;
    for (const QueueRecord& r : DrainQueue(queue)) {
        texts.push_back(r.state + " " + std::to_string(r.native) + " " + r.text);
    }
    // Clears what draining the records leaves behind, so that the next call reports new messages
    // only.
    DBCFreeMsgsS(queue);
    return texts;
}

// An aggregate with defaults: name, offset and length are enough for a plain column, and later
// members are given in this order.
struct ColumnSpec {
    const char* name;
    DBCLEN offset;
    DBCLEN length;
    int nativetype = 1;
    int sqltype = 1;
    // 0 stands for "same as length", so a spec cannot ask for a precision of 0 itself.
    DBCLEN precision = 0;
    int scale = 0;
    int nullable = 1;
    int subtype = 0;
    int indicator = 0;
};

// A definition owning its columns; freed at the end of the scope.
class TableDef {
  public:
    TableDef(DBCHANDLE queue, const std::vector<ColumnSpec>& columns,
             const std::string& attributes = "", const char* name = "T", int filetype = 11,
             const std::string& filename = "")
        : queue_(queue), table_(DSAllocTableS(queue)) {
        // Strings and columns are allocated on the table's own heap, so the arguments may be
        // temporaries.
        table_->name = DBCStrAllocS(queue, table_->heap, name, DBC_NTS);
        table_->filetype = filetype;
        if (!filename.empty()) {
            table_->filename = DBCStrAllocS(queue, table_->heap, filename.c_str(), DBC_NTS);
        }
        if (!attributes.empty()) {
            table_->attributes = DBCStrAllocS(queue, table_->heap, attributes.c_str(), DBC_NTS);
        }
        for (const ColumnSpec& spec : columns) {
            PDSCOLUMN_S column = DSAllocColumnS(queue, table_->heap);
            column->name = DBCStrAllocS(queue, table_->heap, spec.name, DBC_NTS);
            column->offset = spec.offset;
            column->length = spec.length;
            column->nativetype = spec.nativetype;
            column->sqltype = spec.sqltype;
            column->precision = spec.precision == 0 ? spec.length : spec.precision;
            column->scale = spec.scale;
            column->nullable = spec.nullable;
            column->subtype = spec.subtype;
            column->indicator = spec.indicator;
            // Positions count from 1. Inserting at columns + 1 appends, which keeps the order of
            // the specs.
            DSInsertColumnS(queue, table_, table_->columns + 1, column);
        }
        // Runs last, when the attributes and the full list of columns are in place.
        DSSetTableKeysS(queue, table_);
    }
    ~TableDef() { DSFreeTableS(queue_, table_); }
    // A copy would hold the same table and free it twice.
    TableDef(const TableDef&) = delete;
    TableDef& operator=(const TableDef&) = delete;

    PDSTABLE_S get() const { return table_; }
    DSTABLE_S* operator->() const { return table_; }

  private:
    // Kept for the destructor, so the queue must outlive this object.
    DBCHANDLE queue_;
    PDSTABLE_S table_;
};

// Names in component order, such as "A,B"; a component without columns gives an empty text.
inline std::string ColumnNames(const DSCOMPONENT* component) {
    std::string names;
    for (int j = 1; j <= component->columns; ++j) {
        names += (j > 1 ? "," : "") + std::string(DSComponentColumnAt(component, j)->name);
    }
    return names;
}

}  // namespace ks::test
