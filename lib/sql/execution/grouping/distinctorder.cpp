// Writing the rows of DISTINCT, ORDER BY and UNION passes.
#include "lib/sql/execution/grouping/distinctorder.h"

#include <string_view>

#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/execution/grouping/rowdata.h"

namespace ks::sql::execution {
namespace {

// The bytes key `key` of `table` compares in the record buffer: the key of
// equal rows is one span of the record without columns, which the file
// compares byte for byte. Null when the key is not such a span.
std::string_view KeyImage(DBCHANDLE queue, const PassTable& table, int key) {
    const DSKEY_S* definition =
        table.definition != nullptr ? DSKeyAt(table.definition, key) : nullptr;
    const DSCOMPONENT* span = definition != nullptr && definition->components == 1
                                  ? DSComponentAt(definition, 1)
                                  : nullptr;
    const KSBYTE_T* record = nullptr;
    const DBCLEN length = DSRecordBufferS(queue, table.handle, &record);
    if (span == nullptr || span->columns != 0 || span->offset < 0 || span->length <= 0 ||
        span->offset + span->length > length) {
        return {};
    }
    return {reinterpret_cast<const char*>(record) + span->offset,
            static_cast<std::size_t>(span->length)};
}

// A new row: kept by `keeper` when it takes it, else appended to the table.
DBCRETURN Append(DBCHANDLE queue, DBCHANDLE table, RowKeeper* keeper) {
    if (keeper != nullptr && keeper->Keep(queue, table)) {
        return DBCGetMsgCodeS(queue);
    }
    return DSInsertS(queue, table);
}

}  // namespace

DBCRETURN WriteNewRow(DBCHANDLE queue, DBCHANDLE table, int key, std::string_view image,
                      ImageSet* seen, RowKeeper* keeper) {
    const bool known = seen != nullptr && image.data() != nullptr;
    if (known && seen->SeenBefore(image)) {
        return DBC_NO_DATA;
    }
    if (known && !seen->full()) {
        // Every row written before is held, this one too: it is new, and
        // appended without a search of the key, which takes it late.
        return Append(queue, table, keeper);
    }
    // The search below sees the table alone: the rows kept must be held by
    // `seen`, and no row is kept after this one.
    if (keeper != nullptr) {
        keeper->Stop();
    }
    // One search of the key both finds an equal row, and then writes
    // nothing, and places a new one.
    if (DSInsertNewS(queue, table, key) == DBC_NO_DATA) {
        DBCResetMsgCodeS(queue, DBC_NO_DATA);
        return DBC_NO_DATA;
    }
    return DBCGetMsgCodeS(queue);
}

DBCRETURN WriteQueryRow(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* source,
                        const DMQUERYPLAN_S* target, const PassTable& table, bool drop_duplicates,
                        int key, ImageSet* seen, RowKeeper* keeper) {
    if (PutRowData(queue, unit, source, target, table) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    if (!drop_duplicates || key <= 0) {
        return Append(queue, table.handle, keeper);
    }
    const std::string_view image =
        seen != nullptr ? KeyImage(queue, table, key) : std::string_view{};
    WriteNewRow(queue, table.handle, key, image, seen, keeper);
    return DBCGetMsgCodeS(queue);
}

DBCRETURN DistinctOrderBy(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* source,
                          const DMQUERYPLAN_S* target, const PassTable& table, ImageSet* seen) {
    return WriteQueryRow(queue, unit, source, target, table, target->all == 0, target->distinctkey,
                         seen);
}

}  // namespace ks::sql::execution
