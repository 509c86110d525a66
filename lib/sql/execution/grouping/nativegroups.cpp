// Grouping accumulators in memory, written to the group rows at the end.
#include "lib/sql/execution/grouping/nativegroups.h"

#include <algorithm>
#include <cstdint>

#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/execution/grouping/emptytable.h"

namespace ks::sql::execution {

// Without `wanted`, any set function in the list makes All() false; a plan with an empty list
// keeps it true, though Any() is false.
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

// Functions are told apart by address, so callers must pass the object in the plan's own list, not
// a copy.
bool NativeGroups::Holds(const SQLRESULTFUNCTION_S& function) const {
    return std::find(functions_.begin(), functions_.end(), &function) != functions_.end();
}

// Gives functions_.size() for a function that is not held, which would reach into the next group's
// slots; ask Holds first.
std::size_t NativeGroups::Index(const SQLRESULTFUNCTION_S& function) const {
    return static_cast<std::size_t>(std::find(functions_.begin(), functions_.end(), &function) -
                                    functions_.begin());
}

// Needs Any(), since it divides by the number of functions. With two functions and three groups
// present, current_ becomes 6, the slots grow to 8 and the row gets number 3, which FirstSlot
// turns back into 3 * 2 = 6. InsertRow calls this before inserting, so the number is written with
// the row.
DBCRETURN NativeGroups::Start(DBCHANDLE queue, DBCHANDLE table) {
    current_ = slots_.size();
    // Growing may move the slots, which is why groups are remembered by index and not by pointer.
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
    // A negative number has already wrapped in the unsigned product, so its sign is tested on its
    // own.
    if (group < 0 || first >= slots_.size()) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "A group row has no accumulators");
        return false;
    }
    return true;
}

// Leaves the groups unkeyed when the key is missing or has no length; rows then find their group
// by searching the table. KeyGroups calls this only if no row has to be rewritten during the pass,
// because a group found by its bytes leaves the table off its row.
void NativeGroups::KeyBy(const DSTABLE_S* definition, int key) {
    const DSKEY_S* group = definition != nullptr ? DSKeyAt(definition, key) : nullptr;
    if (!Any() || group == nullptr) {
        return;
    }
    DBCLEN length = 0;
    for (int c = 1; c <= group->components; ++c) {
        const DSCOMPONENT* component = DSComponentAt(group, c);
        length += component != nullptr ? component->length : 0;
    }
    if (length > 0) {
        key_ = key;
        bytes_.assign(static_cast<std::size_t>(length), '\0');
    }
}

// The reference is to the shared buffer bytes_, which the next call overwrites; known_ stores its
// own copy.
const std::string& NativeGroups::KeyBytes(DBCHANDLE queue, DBCHANDLE table) {
    const DBCLEN copied = DSKeyBytesS(queue, table, key_, static_cast<DBCLEN>(bytes_.size()),
                                      reinterpret_cast<KSBYTE_T*>(bytes_.data()));
    if (copied != static_cast<DBCLEN>(bytes_.size())) {
        // Not the whole key: no row is known by it.
        key_ = 0;
        known_.clear();
    }
    return bytes_;
}

bool NativeGroups::EnterKnown(DBCHANDLE queue, DBCHANDLE table) {
    if (!Keyed()) {
        return false;
    }
    const auto found = known_.find(KeyBytes(queue, table));
    // KeyBytes may have turned keying off during this very lookup, so Keyed() is asked again. A
    // false answer is no error: the caller searches the table instead.
    if (found == known_.end() || !Keyed()) {
        return false;
    }
    current_ = found->second;
    return true;
}

DBCRETURN NativeGroups::Enter(DBCHANDLE queue, DBCHANDLE table) {
    // FirstSlot sets current_ itself from the marker of the row; if it fails, its error is in the
    // queue and is what gets returned.
    if (FirstSlot(queue, table, current_) && Keyed()) {
        known_.emplace(KeyBytes(queue, table), current_);
    }
    return DBCGetMsgCodeS(queue);
}

DBCRETURN NativeGroups::Fold(DBCHANDLE queue, const SQLRESULTFUNCTION_S& function,
                             const DBCVALUE& value) {
    // For the second of two functions in group number 3 this is slot 6 + 1 = 7.
    return FoldNative(queue, function, value, slots_[current_ + Index(function)]);
}

// Afterwards the marker column holds a real counter and no longer the group's number, so each row
// can be written back only once.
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
    // Running out of rows is the normal end of the scan, so its code is cleared; any other code
    // stays for the caller.
    if (code == DBC_NO_DATA) {
        DBCResetMsgCodeS(queue, DBC_NO_DATA);
    }
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::sql::execution
