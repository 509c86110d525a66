// Writing the rows of DISTINCT, ORDER BY and UNION passes.
#include "lib/sql/execution/grouping/distinctorder.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/strings/textimage.h"
#include "lib/sql/execution/grouping/rowdata.h"

namespace ks::sql::execution {
namespace {

// A new row: kept by `keeper` when it takes it, else appended to the table.
DBCRETURN Append(DBCHANDLE queue, DBCHANDLE table, RowKeeper* keeper) {
    if (keeper != nullptr && keeper->Keep(queue, table)) {
        return DBCGetMsgCodeS(queue);
    }
    return DSInsertS(queue, table);
}

// Whether the components of `definition` cover `record` from its first
// byte on without a gap: the row key's do.
bool CoversRecord(const DSKEY_S& definition, DBCLEN length) {
    DBCLEN next = 0;
    for (int i = 1; i <= definition.components; ++i) {
        const DSCOMPONENT* component = DSComponentAt(&definition, i);
        if (component == nullptr || component->offset != next || component->length <= 0) {
            return false;
        }
        next += component->length;
    }
    return next <= length;
}

void AppendNumber(std::uint32_t number, std::string& bytes) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<char>((number >> shift) & 0xFF));
    }
}

std::string_view FieldOf(const KSBYTE_T* record, const DSCOMPONENT& component) {
    return {reinterpret_cast<const char*>(record) + component.offset,
            static_cast<std::size_t>(component.length)};
}

}  // namespace

std::string_view KeyImage(DBCHANDLE queue, const DSTABLE_S* definition, DBCHANDLE table, int key,
                          std::string& scratch) {
    const DSKEY_S* row_key = definition != nullptr ? DSKeyAt(definition, key) : nullptr;
    const KSBYTE_T* record = nullptr;
    const DBCLEN length = DSRecordBufferS(queue, table, &record);
    if (row_key == nullptr || row_key->components < 1 || !CoversRecord(*row_key, length)) {
        return {};
    }
    const DSCOMPONENT* last = DSComponentAt(row_key, row_key->components);
    const std::string_view whole(reinterpret_cast<const char*>(record),
                                 static_cast<std::size_t>(last->offset + last->length));
    bool own = true;
    for (int i = 1; i <= row_key->components && own; ++i) {
        const DSCOMPONENT* component = DSComponentAt(row_key, i);
        own = component->columns == 0 || ks::dbc::IsOwnTextImage(FieldOf(record, *component));
    }
    if (own) {
        return whole;
    }
    // A text whose image takes more room than its field is told by its sort
    // units behind the record's bytes, with its component's number and
    // their length: such an image is longer than the record.
    scratch.clear();
    std::string units;
    for (int i = 1; i <= row_key->components; ++i) {
        const DSCOMPONENT* component = DSComponentAt(row_key, i);
        const std::string_view field = FieldOf(record, *component);
        if (component->columns == 0) {
            scratch.append(field);
        } else if (!ks::dbc::AppendTextImage(field, scratch)) {
            scratch.append(field.size(), '\0');
            std::string spelt;
            ks::dbc::AppendTextUnits(field, spelt);
            AppendNumber(static_cast<std::uint32_t>(i), units);
            AppendNumber(static_cast<std::uint32_t>(spelt.size()), units);
            units.append(spelt);
        }
    }
    scratch.append(units);
    return scratch;
}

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
    std::string scratch;
    const std::string_view image =
        seen != nullptr ? KeyImage(queue, table.definition, table.handle, key, scratch)
                        : std::string_view{};
    WriteNewRow(queue, table.handle, key, image, seen, keeper);
    return DBCGetMsgCodeS(queue);
}

DBCRETURN DistinctOrderBy(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* source,
                          const DMQUERYPLAN_S* target, const PassTable& table, ImageSet* seen) {
    return WriteQueryRow(queue, unit, source, target, table, target->all == 0, target->distinctkey,
                         seen);
}

}  // namespace ks::sql::execution
