// unity: alone
// Reading a definition from its SYSTABLES, SYSCOLUMNS and SYSINDEXES rows.
#include <string>

#include "lib/datasrc/catalog/definitions/definitionrows.h"
#include "lib/datasrc/catalog/rows/sysnames.h"
#include "lib/datasrc/catalog/rows/tablefilename.h"
#include "lib/datasrc/tables/dscodes.h"
#include "lib/datasrc/tables/dsnullfield.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::catalog {
namespace {

// Rebuilds a table from its catalog rows: name, file and options from SYSTABLES, columns from
// SYSCOLUMNS, and keys with their components from SYSINDEXES. The readers fill the same table
// object and depend on their order, since key columns are resolved by name among the columns
// already inserted. Rows are fetched one by one by running numbers, and the first missing number
// ends a level. A missing row and a failed fetch look alike to the loops, so the readers judge
// errors by the queue's code at the end.
KSTCHAR_T* Copy(Definition& d, const std::string& text) {
    return DBCStrAllocS(d.queue, d.table->heap, text.c_str(), static_cast<DBCLEN>(text.size()));
}

// The file type a FILE_FORMAT stands for.
int FileTypeOfFormat(int format) {
    // Several formats can share a file type, as 5 and 6 both give 6; a format not listed gives 0.
    switch (format) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 8:
        case 11:
            return 1;
        case 5:
        case 6:
            return 6;
        case 40:
            return 3;
        case 41:
            return 2;
        case 50:
            return 8;
        case 60:
            return 5;
        case 61:
            return 4;
        case 70:
            return 7;
        case 71:
            return 13;
        case 80:
            return 10;
        case 90:
            return 9;
        case 100:
            return 11;
        default:
            return 0;
    }
}

// Stores the file type and the file attributes of the file information.
void PutFileInfo(Definition& d, const DSFILEINFO_S& info) {
    // The file type is stored first because the attribute text below is made for that type.
    d.table->filetype = FileTypeOfFormat(info.fileformat);
    KSTCHAR_T attributes[2048] = "";
    DSGetFileAttributesS(d.queue, d.table->filetype, &info, attributes, sizeof attributes);
    d.table->attributes = Copy(d, attributes);
}

}  // namespace

bool ReadTableDefinitions(Definition& d, bool& found, std::string& options) {
    namespace t = tables;
    found = false;
    SystemRows rows(d.queue, d.catalog, "SYSTABLES", "Select", t::kNames);
    if (!rows.UseKey(t::TABLE_CATALOG, t::TABLE_SCHEMA, {t::TABLE_NAME}) || !rows.Open()) {
        return false;
    }
    // A missing row is not a failure: the result is true with `found` still false, which
    // LoadDefinition turns into no data. It is false when the fetch left an error in the queue.
    if (!FindTableRow(d, rows, t::TABLE_CATALOG, t::TABLE_SCHEMA, t::TABLE_NAME, {}, {})) {
        return DBCGetMsgCodeS(d.queue) != DBC_ERROR;
    }
    found = true;
    // The name comes from the row, while the schema below is the one the caller asked for; an
    // empty schema leaves the field untouched.
    d.table->name = Copy(d, rows.Text(t::TABLE_NAME));
    if (!d.schema.empty()) {
        d.table->schema = Copy(d, d.schema);
    }
    std::string file;
    if (!LoadedFileName(d.queue, d.catalog, rows.Text(t::FILE_NAME), file)) {
        return false;
    }
    d.table->filename = Copy(d, file);
    DSFILEINFO_S info{};
    info.maxreclen = rows.Long(t::MAX_RECORD_LENGTH);
    info.minreclen = rows.Long(t::MIN_RECORD_LENGTH);
    const std::string mode = rows.Text(t::RECORDING_MODE);
    // Only a text of exactly one character is taken as the mode: "V" gives 'V', while an empty or
    // longer text gives a blank.
    info.recmode = mode.size() == 1 ? mode[0] : ' ';
    info.organization = rows.Long(t::FILE_ORGANIZATION);
    info.fileformat = rows.Long(t::FILE_FORMAT);
    // Has to follow the assignments above, since the attribute text is made from the whole
    // structure.
    PutFileInfo(d, info);
    const std::vector<KSBYTE_T> flags = rows.Binary(t::FLAGS);
    // An empty FLAGS value counts as no flags set.
    options = PutFlags(flags.empty() ? 0 : flags[0], rows.Text(t::TABLE_TYPE));
    return DBCGetMsgCodeS(d.queue) != DBC_ERROR;
}

bool ReadColumnDefinitions(Definition& d) {
    namespace c = columns;
    SystemRows rows(d.queue, d.catalog, "SYSCOLUMNS", "Select", c::kNames);
    if (!rows.UseKey(c::TABLE_CATALOG, c::TABLE_SCHEMA, {c::TABLE_NAME, c::SEQ_IN_TABLE}) ||
        !rows.Open()) {
        return false;
    }
    for (std::int32_t seq = 1; FindTableRow(d, rows, c::TABLE_CATALOG, c::TABLE_SCHEMA,
                                            c::TABLE_NAME, {c::SEQ_IN_TABLE}, {seq});
         ++seq) {
        PDSCOLUMN_S column = DSAllocColumnS(d.queue, d.table->heap);
        if (column == nullptr) {
            return false;
        }
        column->nullable = 2;
        column->name = Copy(d, rows.Text(c::COLUMN_NAME));
        column->sqltype = rows.Long(c::DATA_TYPE);
        column->precision = rows.Long(c::PRECISION);
        column->length = rows.Long(c::LENGTH);
        column->scale = rows.Long(c::SCALE);
        column->nullable = rows.Long(c::NULLABLE);
        column->offset = rows.Long(c::OFFSET);
        // The first byte holds the flags, and an empty value counts as 0. A byte of 0x48 sets
        // `indicator` and clears `nulldefault`, as 0x08 and 0x40 are both present; `indexsort` and
        // `notranslation` become 0.
        const std::vector<KSBYTE_T> bytes = rows.Binary(c::FLAGS);
        const int flags = bytes.empty() ? 0 : bytes[0];
        column->indicator = (flags & kColumnIndicator) != 0 ? 1 : 0;
        column->indexsort = (flags & kColumnIndexSort) != 0 ? 1 : 0;
        column->notranslation = (flags & kColumnNoTranslation) != 0 ? 1 : 0;
        column->nulldefault = (flags & kColumnOwnNullable) != 0 ? 0 : 1;
        if (column->nulldefault != 0) {
            // Without the kColumnOwnNullable bit the value read from NULLABLE gives way to the
            // catalog's setting.
            column->nullable = d.catalog.nullable;
        }
        // -1 stands for a system table without COBOL_TYPE and must get past the mask unchanged.
        // Other values are reduced to their byte, so -3 becomes 253.
        int cobol = rows.Has(c::COBOL_TYPE) ? rows.Long(c::COBOL_TYPE) : -1;
        if (cobol != -1) {
            cobol &= 0xFF;  // the byte as written, whatever the column's sign
        }
        // Derived from the SQL type and the flags read above together with the catalog's layout
        // and data format, so those must be set first.
        column->nativetype =
            GetNativeType(column->sqltype, d.catalog.layout, d.catalog.dataformat, cobol, flags);
        column->subtype = GetSubType(d.catalog.layout, cobol);
        column->emptyfornull = (flags & kColumnEmptyForNull) != 0 ? 1 : 0;
        // Tables described before such columns were told apart.
        DSMarkEmptyForNull(*column);
        // Inserting at `columns + 1` appends, which keeps the columns in the order of
        // SEQ_IN_TABLE.
        if (DSInsertColumnS(d.queue, d.table, d.table->columns + 1, column) == DBC_ERROR) {
            return false;
        }
    }
    return DBCGetMsgCodeS(d.queue) != DBC_ERROR;
}

void AddVirtualColumnDefinitions(Definition& d) {
    // Applies to the table named SYSINDEXES alone, and needs at least one column read because the
    // offsets continue from the last one.
    if (DBCStrCmpS(d.name.c_str(), DBC_NTS, "SYSINDEXES", DBC_NTS) != 0 || d.table->columns == 0) {
        return;
    }
    const DSCOLUMN_S* last = DSColumnAt(d.table, d.table->columns);
    // The added columns lie directly behind the last stored one. If that starts at 100 with length
    // 4, ORDINAL_POSITION gets offset 104 and, being 2 long, puts PRIMARY_KEY at 106.
    DBCLEN offset = last->offset + last->length;
    struct Virtual {
        const char* name;
        int sqltype;
        DBCLEN length;
        DBCLEN precision;
    };
    for (const Virtual& v :
         {Virtual{"ORDINAL_POSITION", 5, 2, 5}, Virtual{"PRIMARY_KEY", -6, 1, 3}}) {
        PDSCOLUMN_S column = DSAllocColumnS(d.queue, d.table->heap);
        if (column == nullptr) {
            return;
        }
        column->name = Copy(d, v.name);
        column->sqltype = v.sqltype;
        column->length = v.length;
        column->precision = v.precision;
        column->nullable = 2;
        column->nativetype = 13;
        column->offset = offset;
        offset += v.length;
        DSInsertColumnS(d.queue, d.table, d.table->columns + 1, column);
    }
}

bool ReadIndexDefinitions(Definition& d) {
    namespace x = indexes;
    IndexRows index(d, "Select");
    if (!index.ready()) {
        return false;
    }
    SystemRows& rows = index.rows();
    auto find = [&](std::int32_t reference, std::int32_t seq, std::int32_t seq_in_component) {
        return index.Find(reference, seq, seq_in_component);
    };
    // The row numbered 0, 0, 0 describes the table itself, and its cardinality is the table's row
    // count. When it is missing the count stays as allocated.
    if (find(0, 0, 0)) {
        d.table->rows = rows.Long(x::CARDINALITY);
    }
    // Keys are numbered from 1 in the table but from 0 in INDEX_OF_REFERENCE, hence `k - 1`. The
    // successful lookup leaves the key's first row current, and the name and NON_UNIQUE are read
    // from it.
    for (std::int32_t k = 1; find(k - 1, 1, 1); ++k) {
        PDSKEY_S key = DSAllocKeyS(d.queue, d.table->heap);
        if (key == nullptr) {
            return false;
        }
        key->name = Copy(d, rows.Text(x::INDEX_NAME));
        key->nonunique = rows.Long(x::NON_UNIQUE);
        DSInsertKeyS(d.queue, d.table, k, key);
        // For the first component this fetches the row again that the key loop found; after that,
        // each pass moves to the first column of the next component.
        for (std::int32_t c = 1; find(k - 1, c, 1); ++c) {
            PDSCOMPONENT component = DSAllocComponentS(d.queue, d.table->heap);
            if (component == nullptr) {
                return false;
            }
            component->offset = rows.Long(x::COMPONENT_OFFSET);
            component->length = rows.Long(x::COMPONENT_LENGTH);
            component->cardinality = rows.Long(x::CARDINALITY);
            DSInsertComponentS(d.queue, key, c, component);
            // The component loop has already fetched column 1, so the lookup starts at 2. A
            // component over A and B takes A from the current row, finds B at 2, and ends when 3
            // is missing.
            for (std::int32_t n = 1; n == 1 || find(k - 1, c, n); ++n) {
                const std::string name = rows.Text(x::COLUMN_NAME);
                PDSCOLUMN_S column =
                    name.empty() ? nullptr
                                 : DSGetColumnByNameS(d.queue, d.table, name.c_str(), DBC_NTS);
                // A row whose column name is empty or unknown to the table adds no column, but the
                // component keeps the offset and length read above.
                if (column != nullptr) {
                    DSInsertComponentColumnS(d.queue, component, component->columns + 1, column);
                }
            }
        }
    }
    return DBCGetMsgCodeS(d.queue) != DBC_ERROR;
}

}  // namespace ks::catalog
