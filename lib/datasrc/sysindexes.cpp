// The derived columns of SYSINDEXES: ORDINAL_POSITION counts the rows of one
// index as they are read, PRIMARY_KEY marks the rows of the first unique
// index of a table. They live in three bytes behind the file's record.
#include <array>
#include <cstring>
#include <string>

#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/tabledata.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/values/value.h"

namespace {

// Longest name ColumnText makes room for; its buffer has one element more for the terminating
// zero.
constexpr DBCLEN kNameMax = 256;

PDSCOLUMN_S Find(DBCHANDLE queue, const TABLEDATA& t, const char* name) {
    return DSGetColumnByNameS(queue, t.table, name, DBC_NTS);
}

// Writes into the current record through DSPutDataS. The column must not be null, since its
// sequence is read unchecked, so ReadSysindexes tests each column first.
void PutLong(DBCHANDLE queue, TABLEDATA& t, const DSCOLUMN_S* column, std::int32_t number) {
    DBCVALUE value{};
    value.type = DBC_VALUE_INTEGER;
    value.data.i = number;
    DSPutDataS(queue, &t, column->sequence, &value, 1);
}

COLUMNDATA* DataOf(TABLEDATA& t, const DSCOLUMN_S* column) {
    return column != nullptr ? t.Column(column->sequence) : nullptr;
}

// The column of the record as text; false when it has no field.
bool ColumnText(DBCHANDLE queue, TABLEDATA& t, const DSCOLUMN_S* column, std::string& text) {
    COLUMNDATA* data = DataOf(t, column);
    if (data == nullptr || data->data == nullptr) {
        return false;
    }
    DBCVALUE value{};
    GetNativeData(queue, t.settings, *data, &value);
    std::array<KSTCHAR_T, kNameMax + 1> buffer{};
    // The buffer starts zeroed, so a NULL column gives an empty text and still counts as read.
    if (value.type != DBC_VALUE_NULL) {
        DBCGetValueTextDataS(queue, &value, buffer.data(), static_cast<DBCLEN>(buffer.size()), 0);
    }
    text = buffer.data();
    return true;
}

// A missing column, one without a field and a NULL all give 0, so a NULL in NON_UNIQUE counts as a
// unique index below.
int ColumnInt(DBCHANDLE queue, TABLEDATA& t, const DSCOLUMN_S* column) {
    COLUMNDATA* data = DataOf(t, column);
    if (data == nullptr || data->data == nullptr) {
        return 0;
    }
    DBCVALUE value{};
    GetNativeData(queue, t.settings, *data, &value);
    int number = 0;
    if (value.type != DBC_VALUE_NULL) {
        DBCGetValueIntDataS(queue, &value, &number);
    }
    return number;
}

}  // namespace

void InitializeSysindexes(DBCHANDLE hMsgQueue, TABLEDATA& t) {
    SYSINDEXES_DATA& s = t.sysindexes;
    // Cleared before the name is compared, so for any other table is_sysindexes stays 0 and
    // ReadSysindexes returns at once.
    s = SYSINDEXES_DATA{};
    if (t.table->name == nullptr ||
        DBCStrCmpS(t.table->name, DBC_NTS, "SYSINDEXES", DBC_NTS) != 0) {
        return;
    }
    s.is_sysindexes = 1;
    s.table_name_column = Find(hMsgQueue, t, "TABLE_NAME");
    s.index_name_column = Find(hMsgQueue, t, "INDEX_NAME");
    s.ordinal_position_column = Find(hMsgQueue, t, "ORDINAL_POSITION");
    s.non_unique_column = Find(hMsgQueue, t, "NON_UNIQUE");
    s.index_of_reference_column = Find(hMsgQueue, t, "INDEX_OF_REFERENCE");
    s.primary_key_column = Find(hMsgQueue, t, "PRIMARY_KEY");
    s.ordinal_position.type = DBC_VALUE_INTEGER;
}

// Forgets the running counts but keeps the columns found by InitializeSysindexes, so numbering can
// start over without looking them up again.
void ResetSysindexes(TABLEDATA& t) {
    SYSINDEXES_DATA& s = t.sysindexes;
    s.table_name.clear();
    s.index_name.clear();
    s.ordinal_position.data.i = 0;
    s.primary_key = 0;
}

// Compares each row with the names kept from the row before, so the rows of one index must come
// together: index names A, A, B within a table are numbered 1, 2, 1.
void ReadSysindexes(DBCHANDLE hMsgQueue, TABLEDATA& t) {
    SYSINDEXES_DATA& s = t.sysindexes;
    if (s.is_sysindexes == 0 || s.table_name_column == nullptr || s.index_name_column == nullptr) {
        return;
    }
    std::string index;
    if (s.primary_key_column != nullptr) {
        PutLong(hMsgQueue, t, s.primary_key_column, 0);
    }
    std::string table;
    if (!ColumnText(hMsgQueue, t, s.table_name_column, table)) {
        return;
    }
    // The count restarts here too, because the next table may begin with an index of the same
    // name, which the comparison of index names would not notice.
    if (table != s.table_name) {
        s.table_name = table;
        s.ordinal_position.data.i = 0;
        s.primary_key = 0;
    }
    // The name is read before the ordinal column is tested, since the primary key step needs it
    // even without that column.
    if (ColumnText(hMsgQueue, t, s.index_name_column, index) &&
        s.ordinal_position_column != nullptr) {
        if (index != s.index_name) {
            s.index_name = index;
            s.ordinal_position.data.i = 0;
        }
        if (index.empty()) {
            PutLong(hMsgQueue, t, s.ordinal_position_column, 0);
        } else {
            ++s.ordinal_position.data.i;
            PutLong(hMsgQueue, t, s.ordinal_position_column, s.ordinal_position.data.i);
        }
    }
    if (s.non_unique_column != nullptr && s.index_of_reference_column != nullptr &&
        s.primary_key_column != nullptr && ColumnInt(hMsgQueue, t, s.non_unique_column) == 0) {
        int reference = ColumnInt(hMsgQueue, t, s.index_of_reference_column);
        // Kept as the reference plus one, so that 0 can mean none chosen yet. If the first named
        // unique index has reference 2, 3 is kept; a later row with reference 4 gives 5 and keeps
        // the 0 written at the start.
        if (s.primary_key == 0 && !index.empty()) {
            s.primary_key = reference + 1;
        }
        if (reference + 1 == s.primary_key) {
            PutLong(hMsgQueue, t, s.primary_key_column, index.empty() ? 0 : 1);
        }
    }
}
