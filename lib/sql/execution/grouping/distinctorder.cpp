// Writing the rows of DISTINCT, ORDER BY and UNION passes.
#include "lib/sql/execution/grouping/distinctorder.h"

#include <string_view>

#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/msgqueue.h"
#include "lib/sql/execution/grouping/rowdata.h"

namespace ks::sql::execution {
namespace {

// Whether the record in the buffer of `table` is one `seen` holds (the
// same bytes make the same key); a new one is remembered.
bool WrittenBefore(DBCHANDLE queue, const PassTable& table, ImageSet* seen) {
    const KSBYTE_T* record = nullptr;
    const DBCLEN length =
        seen != nullptr ? DSRecordBufferS(queue, table.handle, &record) : DBCLEN{-1};
    return length >= 0 && seen->SeenBefore(std::string_view(reinterpret_cast<const char*>(record),
                                                            static_cast<std::size_t>(length)));
}

}  // namespace

DBCRETURN WriteQueryRow(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* source,
                        const DMQUERYPLAN_S* target, const PassTable& table, bool drop_duplicates,
                        int key, ImageSet* seen) {
    if (PutRowData(queue, unit, source, target, table) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    if (drop_duplicates && key > 0) {
        if (WrittenBefore(queue, table, seen)) {
            return DBCGetMsgCodeS(queue);
        }
        // One search of the key both finds an equal row, and then writes
        // nothing, and places a new one.
        if (DSInsertNewS(queue, table.handle, key) == DBC_NO_DATA) {
            DBCResetMsgCodeS(queue, DBC_NO_DATA);
        }
        return DBCGetMsgCodeS(queue);
    }
    return DSInsertS(queue, table.handle);
}

DBCRETURN DistinctOrderBy(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* source,
                          const DMQUERYPLAN_S* target, const PassTable& table, ImageSet* seen) {
    return WriteQueryRow(queue, unit, source, target, table, target->all == 0, target->distinctkey,
                         seen);
}

}  // namespace ks::sql::execution
