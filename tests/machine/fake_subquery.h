// A subquery whose rows are a list of values, counting how it is used.
#pragma once

#include <utility>
#include <vector>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/machine/subquery.h"

namespace ks::test {

class ListSubquery : public ks::sql::machine::SubqueryPlan {
  public:
    explicit ListSubquery(std::vector<DBCVALUE> rows) : rows_(std::move(rows)) {}

    DBCRETURN Prepare(DBCHANDLE, PRUNUNIT, void*) override {
        ++prepared;
        return DBC_SUCCESS;
    }
    DBCRETURN Fetch(DBCHANDLE queue, PRUNUNIT, bool first) override {
        // The first fetch rewinds, so the list can be run again. With two rows the position goes
        // 0, 1, then 2, which is past the end.
        next_ = first ? 0 : next_ + 1;
        ++fetched;
        if (next_ >= rows_.size()) {
            DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
            return DBC_NO_DATA;
        }
        return DBC_SUCCESS;
    }
    // Call it only after a Fetch that returned DBC_SUCCESS, as the position is not checked. The
    // pointer refers to the list's own element.
    const DBCVALUE* FirstColumn(DBCHANDLE, PRUNUNIT) override { return &rows_[next_]; }

    int prepared = 0;
    int fetched = 0;

  private:
    std::vector<DBCVALUE> rows_;
    std::size_t next_ = 0;
};

}  // namespace ks::test
