// Temporary-table definitions: columns behind one indicator byte each, keys
// as attribute lists and as key records of the definition.
#include "lib/sql/planner/keys/temptable.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "lib/datasrc/tables/dscodes.h"
#include "lib/dbc/datatypes/value_decimal.h"
#include "lib/dbc/datatypes/value_types.h"
#include "lib/dbc/messages/dbclist.h"

namespace ks::sql::planner {

namespace {

// Bounds the search for a free name in TempColumnName. Numbers up to this one fit the six digits
// Numbered pads to, so all suffixes tried have the same length.
constexpr int kMaxNameSuffix = 99999;
constexpr DBCLEN kDoubleLength = 8;
constexpr DBCLEN kInteger64Length = 8;
constexpr int kTemporaryFileType = 11;

// A copy of `text` in the definition's heap; null when memory is short.
KSTCHAR_T* HeapCopy(const DSTABLE_S* table, const std::string& text) {
    // The extra byte holds the terminating zero, which the copy below takes over from c_str().
    auto* copy = static_cast<KSTCHAR_T*>(ks_hpalloc(table->heap, text.size() + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text.c_str(), text.size() + 1);
    }
    return copy;
}

// Exact numbers of more digits than a double holds keep them as a 64-bit
// integer of their scale (which orders them by value as well).
bool HeldAsInteger(const SQL_TYPE_DESC& type) {
    return (type.sqltype == DBC_SQL_NUMERIC || type.sqltype == DBC_SQL_DECIMAL) &&
           ks::dbc::HeldExactly(type.precision, type.scale);
}

// A value kept as characters, which a key compares as text.
bool HeldAsText(const DSCOLUMN_S& column) {
    // The length test leaves out columns without bytes, so that CreateRowKey makes no text
    // component of length 0.
    return std::string_view(GetComponentType(column.sqltype)) == "Char" &&
           column.nativetype != DS_NATIVE_COMP5 && column.length > 0;
}

// Goes by the SQL type alone, so it is also true for the NUMERIC and DECIMAL columns that
// HeldAsInteger claims. Code that picks a storage form must ask HeldAsInteger first.
bool HeldAsDouble(int sqltype) {
    return sqltype == DBC_SQL_NUMERIC || sqltype == DBC_SQL_DECIMAL || sqltype == DBC_SQL_FLOAT ||
           sqltype == DBC_SQL_REAL || sqltype == DBC_SQL_DOUBLE;
}

// `prefix` followed by `number` (from 1) in at least six digits.
std::string Numbered(std::string_view prefix, int number) {
    // 7 becomes 000007, while a number of seven digits or more is written whole.
    std::string digits = std::to_string(number);
    if (digits.size() < 6) {
        digits.insert(0, 6 - digits.size(), '0');
    }
    return std::string(prefix) + digits;
}

// The column's name: its label, else its name, else a numbered one; made
// unique within the table by a numbered suffix.
std::string TempColumnName(const DSTABLE_S* table, const RESULTCOLUMN* column, int sequence) {
    const SQLRESCOLDESC_S& desc = column->base.desc;
    std::string name = compiler::Given(desc.label)  ? desc.label
                       : compiler::Given(desc.name) ? desc.name
                                                    : Numbered("ResultColumn___", sequence);
    // The new column is not in the table yet, so only columns inserted earlier can clash with it.
    if (DSGetColumnByNameS(nullptr, table, name.c_str(), DBC_NTS) == nullptr) {
        return name;
    }
    // The suffix starts at 2 because the plain name counts as the first: a second column Total
    // becomes Total_000002, a third Total_000003.
    for (int i = 2; i <= kMaxNameSuffix; ++i) {
        std::string candidate = Numbered(name + "_", i);
        if (DSGetColumnByNameS(nullptr, table, candidate.c_str(), DBC_NTS) == nullptr) {
            return candidate;
        }
    }
    // An empty name tells CreateTempTableColumn that no free one was found, and it then makes no
    // column.
    return {};
}

std::string Pair(const char* key, std::string_view value) {
    return std::string(key) + "=" + std::string(value);
}

// For 40 bytes and no uniqueness this gives
// Offset=0;Length=40;Unique=No;Order=Asc;DataType=Binary. A key of one span is written without a
// Components list.
std::string WholeRowKey(DBCLEN length, bool unique) {
    return Pair("Offset", "0") + ";" + Pair("Length", std::to_string(length)) + ";" +
           Pair("Unique", unique ? "Yes" : "No") + ";" + Pair("Order", "Asc") + ";" +
           Pair("DataType", "Binary");
}

std::string Component(DBCLEN offset, DBCLEN length, bool asc, const char* type) {
    return "{" + Pair("Offset", std::to_string(offset)) + ";" +
           Pair("Length", std::to_string(length)) + ";" + Pair("Order", asc ? "Asc" : "Desc") +
           ";" + Pair("DataType", type) + "}";
}

// A key record of the definition; its number, 0 on failure.
int AddKey(const Compile& c, DSTABLE_S* table, bool unique) {
    PDSKEY_S key = DSAllocKeyS(c.queue, table->heap);
    if (key == nullptr) {
        return 0;
    }
    // The definition stores the opposite of what the caller passes: 0 stands for a unique key.
    key->nonunique = unique ? 0 : 1;
    if (DSInsertKeyS(c.queue, table, table->keys + 1, key) < 0) {
        return 0;
    }
    // The key was inserted behind the existing ones, so the new count is its number. Numbers start
    // at 1, which leaves 0 free to mean failure.
    return table->keys;
}

// Appends one span of bytes to key number `ikey`. Components follow one another in the order of
// the calls, so callers must add them from the most significant to the least. A null `column`
// makes a span that names no column.
void AddComponent(const Compile& c, DSTABLE_S* table, int ikey, DBCLEN offset, DBCLEN length,
                  PDSCOLUMN_S column) {
    PDSKEY_S key = DSKeyAt(table, ikey);
    PDSCOMPONENT component = DSAllocComponentS(c.queue, table->heap);
    if (key == nullptr || component == nullptr) {
        return;
    }
    component->offset = offset;
    component->length = length;
    if (column != nullptr) {
        DSInsertComponentColumnS(c.queue, component, 1, column);
    }
    DSInsertComponentS(c.queue, key, key->components + 1, component);
}

// The key is made twice, as a record in the definition and as text in `keys`. Both must describe
// the same span, and the text is added only once the record exists.
int WholeRow(const Compile& c, DMBASETABLE_S* base, DBCLEN length, bool unique,
             std::vector<std::string>& keys) {
    const int ikey = AddKey(c, base->table, unique);
    if (ikey != 0) {
        AddComponent(c, base->table, ikey, 0, length, nullptr);
        keys.push_back(WholeRowKey(length, unique));
    }
    return ikey;
}

// A key over columns: per column its indicator byte, then its value.
template <typename Each>
int ColumnKey(const Compile& c, DMBASETABLE_S* base, bool unique, std::vector<std::string>& keys,
              Each each) {
    // The record comes first, so that a failure returns before any text is added to `keys`.
    const int ikey = AddKey(c, base->table, unique);
    if (ikey == 0) {
        return 0;
    }
    std::string components;
    // `each` calls the function it is given once per key column, most significant first. That call
    // extends the text and the key record together, which keeps their components in step.
    each([&](int icolumn, bool asc) {
        PDSCOLUMN_S column = DSColumnAt(base->table, icolumn);
        if (column == nullptr) {
            // A number that names no column is passed over in both the text and the record.
            return;
        }
        if (!components.empty()) {
            components += ",";
        }
        // The indicator lies in the byte just before the value and is compared ahead of it: a
        // value at offset 12 has its indicator at 11. Both parts take the column's sort direction.
        if (column->indicator != 0) {
            components += Component(column->offset - 1, 1, asc, "Binary") + ",";
            AddComponent(c, base->table, ikey, column->offset - 1, 1, column);
        }
        // The native type is asked first, because a DECIMAL held as a 64-bit integer would be
        // called Double by its SQL type and its bytes compared in the wrong form.
        components += Component(
            column->offset, column->length, asc,
            column->nativetype == DS_NATIVE_COMP5 ? "Integer" : GetComponentType(column->sqltype));
        AddComponent(c, base->table, ikey, column->offset, column->length, column);
    });
    keys.push_back(Pair("Unique", unique ? "Yes" : "No") + ";" +
                   Pair("Components", "{" + components + "}"));
    return ikey;
}

}  // namespace

// Gives the DataType word of a key component from the SQL type alone. A NUMERIC or DECIMAL gives
// Double even where the column is held as an integer, so callers look at the native type as well.
const char* GetComponentType(int sqltype) {
    switch (sqltype) {
        case DBC_SQL_CHAR:
        case DBC_SQL_VARCHAR:
        case DBC_SQL_LONGVARCHAR:
            return "Char";
        case DBC_SQL_INTEGER:
        case DBC_SQL_SMALLINT:
        case DBC_SQL_TINYINT:
            return "Integer";
        case DBC_SQL_DATE:
        case DBC_SQL_TYPE_DATE:
            return "Date";
        case DBC_SQL_TIME:
        case DBC_SQL_TYPE_TIME:
            return "Time";
        case DBC_SQL_TIMESTAMP:
        case DBC_SQL_TYPE_TIMESTAMP:
            return "Timestamp";
        default:
            return HeldAsDouble(sqltype) ? "Double" : "Binary";
    }
}

// The end of the last column is the end of the record, since CreateTempTableColumn places each
// column behind the one before. A table without columns gives 0.
DBCLEN TempRecordLength(const DSTABLE_S* table) {
    const DSCOLUMN_S* last = table->columns > 0 ? DSColumnAt(table, table->columns) : nullptr;
    return last != nullptr ? last->offset + last->length : 0;
}

PDSCOLUMN_S CreateTempTableColumn(const Compile& c, DSTABLE_S* table, const RESULTCOLUMN* column,
                                  int sequence) {
    const std::string name = TempColumnName(table, column, sequence);
    PDSCOLUMN_S made = DSAllocColumnS(c.queue, table->heap);
    if (made == nullptr || name.empty()) {
        return nullptr;
    }
    made->name = HeapCopy(table, name);
    if (made->name == nullptr) {
        return nullptr;
    }
    const SQL_TYPE_DESC& type = column->base.desc.type;
    made->sequence = sequence;
    // Must be taken before the column is inserted, while the record still ends at the previous
    // column. The added byte is the indicator's: a first column of 10 bytes lies at 1 to 10, the
    // record is then 11 long, and the next column has its indicator at 11 and its value at 12.
    made->offset = TempRecordLength(table) + 1;
    made->sqltype = type.sqltype;
    made->precision = type.precision;
    made->scale = type.scale;
    made->nullable = type.nullable;
    // Non-integer numbers are held as doubles, so that a key orders them by
    // value and a DECIMAL of any precision keeps its digits.
    if (HeldAsInteger(type)) {
        // This branch stands before the one for doubles, which would take the same SQL types and
        // lose digits.
        made->length = kInteger64Length;
        made->nativetype = DS_NATIVE_COMP5;
    } else if (HeldAsDouble(type.sqltype)) {
        made->length = kDoubleLength;
        made->nativetype = DS_NATIVE_COMP2;
    } else {
        // Other types keep the length and native form of the result column.
        made->length = column->valuelength;
        made->nativetype = GetDescriptorNativeType(&column->descriptor);
    }
    made->subtype = 0;
    // Makes ColumnKey put the indicator byte in front of the value in its keys.
    made->indicator = 1;
    return DSInsertColumnS(c.queue, table, table->columns + 1, made) < 0 ? nullptr : made;
}

DMBASETABLE_S* CreateTempTable(const Compile& c, const std::vector<const RESULTCOLUMN*>& columns) {
    PDSTABLE_S table = DSAllocTableS(c.queue);
    auto* base = c.New<DMBASETABLE_S>();
    if (table == nullptr || base == nullptr) {
        // The statement does not know the definition yet, so it is released here. The failures
        // after the registration below only return.
        DSFreeTableS(c.queue, table);
        return nullptr;
    }
    base->table = table;
    base->mode = c.Copy(compiler::kModeUpdate);
    base->handle = c.Cell();
    base->positioned = c.Cell();
    // Registered first, so that the statement frees the definition.
    compiler::AppendStatementTable(c, base);
    // The registration is checked by its effect: the last entry of the statement's list must now
    // be the one for this definition.
    auto* last = static_cast<SQL_BASE_TABLE_S*>(
        c.statement->tablelist->last != nullptr ? c.statement->tablelist->last->element : nullptr);
    if (last == nullptr || last->table != table) {
        return nullptr;
    }
    if (c.statement->temptablelist == nullptr) {
        c.statement->temptablelist = c.List();
    }
    c.Append(c.statement->temptablelist, last);
    // The address of the definition, written in decimal, serves as file name: no two definitions
    // that exist at once share it.
    table->filename = HeapCopy(table, std::to_string(reinterpret_cast<std::uintptr_t>(table)));
    table->filetype = kTemporaryFileType;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] == nullptr ||
            CreateTempTableColumn(c, table, columns[i], static_cast<int>(i) + 1) == nullptr) {
            return nullptr;
        }
    }
    // Set after the columns, because the record length in the text comes from the last of them.
    // Once keys are made, SetTempTableAttributes is called again with their texts.
    SetTempTableAttributes(c, base, {});
    return base;
}

// Takes the plan's extra columns too, numbered on from its result columns. A number without a
// column enters the list as null, which makes the other overload fail.
DMBASETABLE_S* CreateTempTable(const Compile& c, const DMQUERYPLAN_S* plan) {
    std::vector<const RESULTCOLUMN*> columns;
    for (int i = 1; i <= plan->columns + plan->extracolumns; ++i) {
        columns.push_back(DMQueryColumnAt(plan, i));
    }
    return CreateTempTable(c, columns);
}

// Text values compare as texts; the other bytes of the row (indicators,
// other values in their stored form) byte for byte, in spans as long as
// they run. The text components name their column.
int CreateRowKey(const Compile& c, DMBASETABLE_S* base, DBCLEN rowsize,
                 std::vector<std::string>& keys) {
    std::vector<const DSCOLUMN_S*> texts;
    for (int i = 1; i <= base->table->columns; ++i) {
        const DSCOLUMN_S* column = DSColumnAt(base->table, i);
        // Only text columns that lie wholly within `rowsize` count, so a caller can key the front
        // part of a longer record.
        if (column != nullptr && column->offset + column->length <= rowsize &&
            HeldAsText(*column)) {
            texts.push_back(column);
        }
    }
    if (texts.empty()) {
        return WholeRow(c, base, rowsize, false, keys);
    }
    const int ikey = AddKey(c, base->table, false);
    if (ikey == 0) {
        return 0;
    }
    std::string components;
    auto add = [&](DBCLEN offset, DBCLEN length, const DSCOLUMN_S* column) {
        components += (components.empty() ? "" : ",") +
                      Component(offset, length, true, column != nullptr ? "Char" : "Binary");
        AddComponent(c, base->table, ikey, offset, length, const_cast<PDSCOLUMN_S>(column));
    };
    // Everything before `from` is covered by components already. With a text at 1 to 10, an
    // integer at 12 to 15 and a row of 16 bytes, the spans are 0 to 0 binary, 1 to 10 text and 11
    // to 15 binary. This needs the texts in offset order, which is the column order they were
    // gathered in.
    DBCLEN from = 0;
    for (const DSCOLUMN_S* column : texts) {
        if (column->offset > from) {
            add(from, column->offset - from, nullptr);
        }
        add(column->offset, column->length, column);
        from = column->offset + column->length;
    }
    // The bytes behind the last text, such as the integer and its indicator in the example.
    if (rowsize > from) {
        add(from, rowsize - from, nullptr);
    }
    keys.push_back(Pair("Unique", "No") + ";" + Pair("Components", "{" + components + "}"));
    return ikey;
}

// Not unique, since several rows may have equal sort values. Each column keeps its own direction.
int CreateOrderKey(const Compile& c, DMBASETABLE_S* base, KSLIST order,
                   std::vector<std::string>& keys) {
    return ColumnKey(c, base, false, keys, [&](auto add) {
        compiler::ForEach<DMSORTCOLUMN_S>(
            order, [&](DMSORTCOLUMN_S* sort) { add(sort->icolumn, sort->asc != 0); });
    });
}

// Declared unique over the group's columns, all ascending.
int CreateGroupKey(const Compile& c, DMBASETABLE_S* base, KSLIST group,
                   std::vector<std::string>& keys) {
    return ColumnKey(c, base, true, keys, [&](auto add) {
        compiler::ForEach<int>(group, [&](int* icolumn) { add(*icolumn, true); });
    });
}

namespace {

// The table's attribute string, in the definition and where it is opened.
void ApplyAttributes(const Compile& c, DMBASETABLE_S* base, const std::string& text) {
    // The table entry and the statement's entries share this copy, while the definition gets one
    // in its own heap.
    KSTCHAR_T* copy = c.Copy(text);
    base->attributes = copy;
    base->table->attributes = HeapCopy(base->table, text);
    compiler::ForEach<SQL_BASE_TABLE_S>(c.statement->tablelist, [&](SQL_BASE_TABLE_S* entry) {
        if (entry->table == base->table) {
            entry->attributes = copy;
        }
    });
}

std::string RecordAttributes(const DMBASETABLE_S* base) {
    return Pair("MaxRecLen", std::to_string(TempRecordLength(base->table))) + ";" +
           Pair("Type", "Memory");
}

}  // namespace

// Writes the whole string anew, so `keys` must hold the text of every key the table is to have,
// not just the added ones. Two keys give ;Keys={{first},{second}} behind the record attributes.
void SetTempTableAttributes(const Compile& c, DMBASETABLE_S* base,
                            const std::vector<std::string>& keys) {
    std::string text = RecordAttributes(base);
    if (!keys.empty()) {
        text += ";Keys={";
        for (std::size_t i = 0; i < keys.size(); ++i) {
            text += (i == 0 ? "{" : ",{") + keys[i] + "}";
        }
        text += "}";
    }
    ApplyAttributes(c, base, text);
}

// For a table whose columns changed after its attributes were set: the record length is worked out
// again, and the key texts stay as they were made.
void ReplaceRecordLength(const Compile& c, DMBASETABLE_S* base) {
    const std::string old = base->attributes != nullptr ? base->attributes : "";
    // The keys are the last attribute SetTempTableAttributes writes, so all from here to the end
    // belongs to them. Without keys, only the record attributes are written.
    const std::size_t keys = old.find(";Keys=");
    ApplyAttributes(c, base,
                    RecordAttributes(base) + (keys != std::string::npos ? old.substr(keys) : ""));
}

}  // namespace ks::sql::planner
