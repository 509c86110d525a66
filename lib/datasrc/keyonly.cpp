// Reads of a table's key bytes alone, and the columns such reads give.
#include "lib/datasrc/keyonly.h"

#include <algorithm>
#include <vector>

#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/tabledata.h"
#include "lib/files/keyreads.h"

namespace ks::datasrc {

namespace {

// Whether the bytes [first, end) lie inside one component of `key`.
bool InsideComponent(const DSKEY_S* key, DBCLEN first, DBCLEN end) {
    for (int c = 1; key != nullptr && c <= key->components; ++c) {
        const DSCOMPONENT* component = DSComponentAt(key, c);
        if (component != nullptr && first >= component->offset &&
            end <= component->offset + component->length) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool KeyHoldsColumn(const DSTABLE_S& table, int key, const DSCOLUMN_S& column) {
    const DSKEY_S* definition = DSKeyAt(&table, key);
    if (definition == nullptr || column.offset < 0 || column.length <= 0) {
        return false;
    }
    // The null indicator is the byte before the field.
    const DBCLEN first = column.offset - (column.indicator != 0 ? 1 : 0);
    const DBCLEN end = column.offset + column.length;
    // An entry of another key names its record by the record key (key 1).
    return InsideComponent(definition, first, end) ||
           (key > 1 && InsideComponent(DSKeyAt(&table, 1), first, end));
}

bool ReadKeyOnly(DBCHANDLE queue, DBCHANDLE table, int key) {
    if (table == nullptr) {
        InvalidTableHandle(queue);
        return false;
    }
    TABLEDATA& t = *static_cast<PTABLEDATA>(table);
    if (key == t.keyonly) {
        return true;
    }
    if (key != 0) {
        if (t.mode != DS_MODE_SELECT || t.sysindexes.is_sysindexes != 0 ||
            DSKeyAt(t.table, key) == nullptr) {
            return false;
        }
        for (const BINDDATA* bound : t.boundlist) {
            const COLUMNDATA* data = t.Column(bound->icolumn);
            if (data == nullptr || !KeyHoldsColumn(*t.table, key, *data->column)) {
                return false;
            }
        }
    }
    if (key != 0) {
        std::vector<bool> held(t.columntable.size(), false);
        for (int i = 1; i < static_cast<int>(held.size()); ++i) {
            held[static_cast<std::size_t>(i)] =
                t.Column(i) != nullptr && KeyHoldsColumn(*t.table, key, *t.Column(i)->column);
        }
        t.keyonly_held = std::move(held);
        if (t.keyonly == 0) {
            // Bytes of the records read before are no part of what comes now.
            std::fill(t.record.begin(), t.record.end(), KSBYTE_T{0});
        }
    }
    // The buffer holds no row of the new mode (key bytes and zeros, or a
    // record the key's reads will not give): no row is current until the
    // next read, so a column bound before it (a kept handle's next
    // statement) reads nothing from those bytes.
    t.status = DBC_NO_DATA;
    t.state = 0;
    t.keyonly = key;
    ks::files::ReadKeysOnly(t.handle, key);
    return true;
}

int KeyOnlyReads(DBCHANDLE table) {
    return table != nullptr ? static_cast<PTABLEDATA>(table)->keyonly : 0;
}

}  // namespace ks::datasrc
