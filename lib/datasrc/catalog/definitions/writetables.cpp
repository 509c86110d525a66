// Writing a definition's SYSTABLES, SYSCOLUMNS and SYSINDEXES rows.
#include <cstdlib>
#include <string>

#include "lib/datasrc/catalog/definitions/definitionrows.h"
#include "lib/datasrc/catalog/rows/sysnames.h"
#include "lib/datasrc/catalog/rows/tablefilename.h"
#include "lib/datasrc/tables/dscodes.h"
#include "lib/datasrc/tables/dsnullfield.h"
#include "lib/dbc/strings/attr.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/backends/mf_backend_file.h"
#include "lib/sqlparser/sqltypenames.h"

namespace ks::catalog {
namespace {

// Pairs an attribute word with the number stored for it; Choose accepts any array whose elements
// have `name` and `value`.
struct Word {
    const char* name;
    int value;
};

constexpr Word kOrganizations[] = {
    {"LineSequential", 0}, {"Sequential", 1}, {"Indexed", 2}, {"Relative", 3}};
std::string Attribute(DBCHANDLE queue, const DSTABLE_S& table, const char* key) {
    // Starts empty, so a table without an attribute string yields an empty value, which the
    // callers treat as "keep the default".
    char value[256] = "";
    if (table.attributes != nullptr) {
        DBCGetAttributeValueS(queue, table.attributes, DBC_NTS, key, DBC_NTS, value, sizeof value);
    }
    return value;
}

// Leaves `field` alone when no word matches, so the caller must set the default first. "Indexed"
// sets an organization to 2; an unknown word keeps what was there.
template <typename Named, std::size_t N>
void Choose(const Named (&words)[N], const std::string& value, int& field) {
    for (const Named& word : words) {
        if (DBCStrCmpS(value.c_str(), DBC_NTS, word.name, DBC_NTS) == 0) {
            field = word.value;
        }
    }
}

DSFILEINFO_S GetFileInfo(DBCHANDLE queue, const DSTABLE_S& table) {
    // These values stand when the attributes say nothing: lengths 0, a blank recording mode,
    // organization -1 and the format that follows from the file type.
    DSFILEINFO_S info{0, 0, ' ', -1, GetFileFormat(table.filetype)};
    // atoi gives 0 for empty text or text that does not start with a number, the same as the
    // default.
    info.maxreclen = std::atoi(Attribute(queue, table, "MaxRecLen").c_str());
    info.minreclen = std::atoi(Attribute(queue, table, "MinRecLen").c_str());
    const std::string mode = Attribute(queue, table, "RecordingMode");
    if (DBCStrCmpS(mode.c_str(), DBC_NTS, "Fixed", DBC_NTS) == 0) {
        info.recmode = 'F';
    } else if (DBCStrCmpS(mode.c_str(), DBC_NTS, "Variable", DBC_NTS) == 0) {
        info.recmode = 'V';
    }
    Choose(kOrganizations, Attribute(queue, table, "Organization"), info.organization);
    // The file formats are those of the Micro Focus files.
    Choose(ks::files::mf::kFormatNames, Attribute(queue, table, "Format"), info.fileformat);
    return info;
}

// Chosen by the SQL type number alone: 4 and -6 give 10, -7 gives 2, and 12 falls through to 0.
int GetRadix(int sql_type) {
    if ((sql_type >= 2 && sql_type <= 8) || sql_type == -6) {
        return 10;
    }
    return sql_type == -7 ? 2 : 0;
}

KSBYTE_T GetColumnFlags(const DSCOLUMN_S& column) {
    KSBYTE_T flags = 0;
    if (column.indicator != 0) {
        flags |= kColumnIndicator;
    }
    if (column.indexsort != 0) {
        flags |= kColumnIndexSort;
    }
    if (column.notranslation != 0) {
        flags |= kColumnNoTranslation;
    }
    // The one inverted test here: the bit is set when nulldefault is zero, while the others are
    // set when their field is not.
    if (column.nulldefault == 0) {
        flags |= kColumnOwnNullable;
    }
    if (column.emptyfornull != 0) {
        flags |= kColumnEmptyForNull;
    }
    return flags;
}

// The table's own columns of every row.
template <typename Names>
void PutTable(Definition& d, SystemRows& rows, Names qualifier, Names owner, Names name,
              Names schema, Names catalog) {
    // Column numbers differ between the system tables, so the caller passes its own. All five
    // parameters share one type, so the compiler will not notice two that are swapped.
    rows.Put(qualifier, "");
    rows.Put(owner, "");
    rows.Put(catalog, "");
    rows.Put(name, d.name);
    rows.Put(schema, d.schema);
}

}  // namespace

void WriteTableDefinitions(Definition& d, KSBYTE_T flags) {
    namespace t = tables;
    SystemRows rows(d.queue, d.catalog, "SYSTABLES", "Insert", t::kNames);
    if (!rows.defined() || !rows.Open()) {
        return;
    }
    const DSFILEINFO_S info = GetFileInfo(d.queue, *d.table);
    // Decided by name alone: a table named like one of the catalog's system tables is recorded as
    // such, whatever its schema.
    const bool system = GetCatalogTable(d.catalog, d.name) != nullptr;
    rows.ClearRow();
    PutTable(d, rows, t::TABLE_QUALIFIER, t::TABLE_OWNER, t::TABLE_NAME, t::TABLE_SCHEMA,
             t::TABLE_CATALOG);
    rows.Put(t::REMARKS, "");
    rows.Put(t::TABLE_TYPE, system ? "SYSTEM TABLE" : "TABLE");
    rows.Put(t::FILE_NAME, StoredFileName(d.catalog, TextOf(d.table->filename)));
    rows.Put(t::NO_OF_INDEXES, d.table->keys);
    rows.Put(t::MAX_RECORD_LENGTH, info.maxreclen);
    rows.Put(t::MIN_RECORD_LENGTH, info.minreclen);
    // recmode is a single character without a terminator, so the view is given its length of 1.
    rows.Put(t::RECORDING_MODE, std::string_view(&info.recmode, 1));
    rows.Put(t::FILE_ORGANIZATION, info.organization);
    rows.Put(t::FILE_FORMAT, info.fileformat);
    rows.PutBinary(t::FLAGS, &flags, 1);
    rows.Insert(d.journal);
}

void WriteColumnDefinitions(Definition& d) {
    namespace c = columns;
    SystemRows rows(d.queue, d.catalog, "SYSCOLUMNS", "Insert", c::kNames);
    if (!rows.defined() || !rows.Open()) {
        return;
    }
    for (int i = 1; i <= d.table->columns; ++i) {
        // An empty slot is skipped but still counts: with slot 2 empty, the rows carry
        // SEQ_IN_TABLE 1 and 3.
        if (DSColumnAt(d.table, i) == nullptr) {
            continue;
        }
        // Stored as it reads back: a nullable field that holds no NULL is
        // written as a column without NULLs.
        DSCOLUMN_S stored = *DSColumnAt(d.table, i);
        // Works on the copy, so the caller's definition keeps its own nullability. It comes before
        // the row is filled because NULLABLE and the flags below are both taken from the copy.
        DSMarkEmptyForNull(stored);
        const DSCOLUMN_S* column = &stored;
        rows.ClearRow();
        PutTable(d, rows, c::TABLE_QUALIFIER, c::TABLE_OWNER, c::TABLE_NAME, c::TABLE_SCHEMA,
                 c::TABLE_CATALOG);
        rows.Put(c::REMARKS, "");
        rows.Put(c::COLUMN_NAME, TextOf(column->name));
        rows.Put(c::DATA_TYPE, column->sqltype);
        std::string type_name = SQLGetSqlTypeNameS(column->sqltype, column->nativetype);
        // The type name is cut to the width this catalog's layout gives the column; the minimum
        // keeps a shorter name from being padded.
        type_name.resize(std::min<std::size_t>(
            type_name.size(), static_cast<std::size_t>(rows.Length(c::TYPE_NAME))));
        rows.Put(c::TYPE_NAME, type_name);
        rows.Put(c::PRECISION, column->precision);
        rows.Put(c::LENGTH, column->length);
        rows.Put(c::SCALE, column->scale);
        rows.Put(c::RADIX, GetRadix(column->sqltype));
        rows.Put(c::NULLABLE, column->nullable);
        rows.Put(c::SEQ_IN_TABLE, i);
        rows.Put(c::OFFSET, column->offset);
        rows.Put(c::INDEX_COMPONENT, 0);
        rows.Put(c::SCOPE, 0);
        rows.Put(c::PSEUDO_COLUMN, 0);
        // Kept as an int because GetCobolType takes its address and may alter it. The narrowing to
        // a byte must therefore wait until after that call.
        int flags = GetColumnFlags(*column);
        // The COBOL_TYPE byte goes into a signed one-byte column: 0xFF (no
        // COBOL type) is stored as -1.
        const int cobol = GetCobolType(column->nativetype, column->subtype, &flags);
        // Only the low byte counts, read as signed: 0x7F is stored as 127 and 0x80 as -128.
        rows.Put(c::COBOL_TYPE, static_cast<std::int32_t>(static_cast<std::int8_t>(cobol & 0xFF)));
        const auto byte = static_cast<KSBYTE_T>(flags);
        rows.PutBinary(c::FLAGS, &byte, 1);
        rows.Insert(d.journal);
    }
}

void WriteIndexDefinitions(Definition& d) {
    namespace x = indexes;
    SystemRows rows(d.queue, d.catalog, "SYSINDEXES", "Insert", x::kNames);
    if (!rows.defined() || !rows.Open()) {
        return;
    }
    // Fills a whole SYSINDEXES row, so the row for the table and the rows for its keys set the
    // same columns. A null `component` stores offset and length 0.
    auto put_row = [&](int non_unique, std::string_view index_name, int index_type, int seq,
                       std::string_view column, std::string_view collation,
                       std::int32_t cardinality, int reference, const DSCOMPONENT* component,
                       DBCLEN valid, int seq_in_component) {
        static constexpr KSBYTE_T kValid = 0x01;
        rows.ClearRow();
        PutTable(d, rows, x::TABLE_QUALIFIER, x::TABLE_OWNER, x::TABLE_NAME, x::TABLE_SCHEMA,
                 x::TABLE_CATALOG);
        rows.Put(x::INDEX_QUALIFIER, "");
        rows.Put(x::FILTER_CONDITION, "");
        rows.Put(x::NON_UNIQUE, non_unique);
        rows.Put(x::INDEX_NAME, index_name);
        rows.Put(x::INDEX_TYPE, index_type);
        rows.Put(x::SEQ_IN_INDEX, seq);
        rows.Put(x::COLUMN_NAME, column);
        rows.Put(x::COLLATION, collation);
        rows.Put(x::CARDINALITY, cardinality);
        rows.Put(x::PAGES, 0);
        rows.Put(x::INDEX_OF_REFERENCE, reference);
        rows.Put(x::COMPONENT_OFFSET, component != nullptr ? component->offset : 0);
        rows.Put(x::COMPONENT_LENGTH, component != nullptr ? component->length : 0);
        // `valid` is the number of bytes written, not the value: 1 stores the byte kValid, 0
        // stores a value of no bytes.
        rows.PutBinary(x::VALID_INDEX, &kValid, valid);
        rows.Put(x::SEQ_IN_COMPONENT, seq_in_component);
        rows.Insert(d.journal);
    };
    // The first row stands for the table itself: index type 0, no name or column, and the table's
    // row count as its cardinality.
    put_row(0, "", 0, 0, "", "", d.table->rows, 0, nullptr, 0, 0);
    for (int k = 1; k <= d.table->keys; ++k) {
        const DSKEY_S* key = DSKeyAt(d.table, k);
        // The null test sits in the loop condition, so an empty key slot gives no rows and the
        // next key follows.
        for (int c = 1; key != nullptr && c <= key->components; ++c) {
            const DSCOMPONENT* component = DSComponentAt(key, c);
            if (component == nullptr) {
                continue;
            }
            // A component tied to no column still gets one row, with an empty column name, so that
            // its offset and length are recorded.
            const int columns = component->columns > 0 ? component->columns : 1;
            for (int n = 1; n <= columns; ++n) {
                const DSCOLUMN_S* column =
                    component->columns > 0 ? DSComponentColumnAt(component, n) : nullptr;
                // One row per column of each component. If key 2 has a component of two columns
                // and then one of none, SEQ_IN_INDEX and SEQ_IN_COMPONENT run 1/1, 1/2, 2/1, and
                // INDEX_OF_REFERENCE is 1 in all three, as it counts keys from 0.
                put_row(key->nonunique, TextOf(key->name), 3, c,
                        column != nullptr ? TextOf(column->name) : "", "A", component->cardinality,
                        k - 1, component, 1, n);
            }
        }
    }
}

}  // namespace ks::catalog
