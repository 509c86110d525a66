// Grouping accumulators in memory, written to the group rows at the end.
#include "lib/sql/execution/grouping/nativegroups.h"

#include <algorithm>
#include <cstdint>

#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/msgqueue.h"
#include "lib/sql/execution/grouping/emptytable.h"

namespace ks::sql::execution {

NativeGroups::NativeGroups(const DMQUERYPLAN_S* target, bool wanted) {
    ForEachOf<RESULTFUNCTION>(target->setfunctionlist, [&](RESULTFUNCTION* function) {
        if (wanted && FoldsNatively(*function)) {
            functions_.push_back(&function->base);
        } else {
            all_ = false;
        }
    });
    if (Any()) {
        marker_ = CounterColumn(*functions_.front());
    }
}

bool NativeGroups::Holds(const SQLRESULTFUNCTION_S& function) const {
    return std::find(functions_.begin(), functions_.end(), &function) != functions_.end();
}

std::size_t NativeGroups::Index(const SQLRESULTFUNCTION_S& function) const {
    return static_cast<std::size_t>(std::find(functions_.begin(), functions_.end(), &function) -
                                    functions_.begin());
}

DBCRETURN NativeGroups::Start(DBCHANDLE queue, DBCHANDLE table) {
    current_ = slots_.size();
    slots_.resize(slots_.size() + functions_.size());
    return PutCounter(queue, table, marker_,
                      static_cast<std::int64_t>(current_ / functions_.size()));
}

bool NativeGroups::FirstSlot(DBCHANDLE queue, DBCHANDLE table, std::size_t& first) const {
    std::int64_t group = 0;
    if (!ReadCounter(queue, table, marker_, group)) {
        return false;
    }
    first = static_cast<std::size_t>(group) * functions_.size();
    if (group < 0 || first >= slots_.size()) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "A group row has no accumulators");
        return false;
    }
    return true;
}

DBCRETURN NativeGroups::Enter(DBCHANDLE queue, DBCHANDLE table) {
    FirstSlot(queue, table, current_);
    return DBCGetMsgCodeS(queue);
}

DBCRETURN NativeGroups::Fold(DBCHANDLE queue, const SQLRESULTFUNCTION_S& function,
                             const DBCVALUE& value) {
    return FoldNative(queue, function, value, slots_[current_ + Index(function)]);
}

DBCRETURN NativeGroups::PutGroup(DBCHANDLE queue, DBCHANDLE table) const {
    // The marker is read before any function's columns are written over it.
    std::size_t first = 0;
    if (!FirstSlot(queue, table, first)) {
        return DBCGetMsgCodeS(queue);
    }
    for (std::size_t i = 0; i < functions_.size() && DBCGetMsgCodeS(queue) >= 0; ++i) {
        PutNative(queue, table, *functions_[i], slots_[first + i]);
    }
    return DBCGetMsgCodeS(queue) < 0 ? DBCGetMsgCodeS(queue) : DSUpdateS(queue, table);
}

DBCRETURN NativeGroups::WriteBack(DBCHANDLE queue, const PassTable& table) const {
    if (!Any()) {
        return DBCGetMsgCodeS(queue);
    }
    DBCRETURN code = FetchFirstQueryPlanRow(queue, table);
    while (code == DBC_SUCCESS || code == DBC_SUCCESS_WITH_INFO) {
        if (PutGroup(queue, table.handle) < 0) {
            return DBCGetMsgCodeS(queue);
        }
        code = DSFetchS(queue, table.handle, DS_FETCH_NEXT, 0, 0, 0, nullptr);
    }
    if (code == DBC_NO_DATA) {
        DBCResetMsgCodeS(queue, DBC_NO_DATA);
    }
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::sql::execution
