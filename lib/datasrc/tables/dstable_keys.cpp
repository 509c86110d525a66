// Keys and their components, the "Keys" attribute text, the file attribute
// text, the rule that maps a component onto the columns covering it, and the
// order in which a file compares a key's components.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/datasrc/tables/dscodes.h"
#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/strings/attr.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/dbctable.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

// Area size handed to DBCCreateTableS for a key's component table and for a component's column
// table alike.
constexpr int kComponentArea = 10;
// Buffer size for each value AttributeValue reads, from the whole "Keys" list down to a single
// "Offset". The list needs the most room, as it holds the text of all keys.
constexpr DBCLEN kKeysValueMax = 4096;

// Inserts `item` at `pos` of a table holding `count` entries (appends
// beyond the count, 1 when below 1) and counts it.
DBCRETURN InsertCounted(DBCHANDLE queue, KSTABLE table, int& count, int pos, void* item) {
    // A position beyond the end becomes count + 1, so the entries stay without gaps: with 3
    // entries, an insert at 9 lands at 4.
    DBCRETURN rc = pos > count
                       ? DBCPutTableS(queue, table, count + 1, item)
                       : DBCInsertTableElementS(queue, table, count + 1, pos < 1 ? 1 : pos, item);
    // The count grows only when the entry went in. The return value is the queue's message code,
    // not `rc`, so MoveCounted looks at the count to learn whether its insert worked.
    if (rc == DBC_SUCCESS) {
        ++count;
    }
    return DBCGetMsgCodeS(queue);
}

// Takes the entry at `pos` out and closes the gap; a position out of range or without an entry
// changes nothing.
DBCRETURN DeleteCounted(DBCHANDLE queue, KSTABLE table, int& count, int pos) {
    if (pos >= 1 && pos <= count && ks_tbget(table, pos) != nullptr) {
        DBCDeleteTableElementS(queue, table, count, pos);
        // The former last slot is cleared, so that no pointer stays behind beyond the new count:
        // deleting position 2 of 4 leaves slot 4 null and the count at 3.
        ks_tbput(table, count, nullptr);
        --count;
    }
    return DBCGetMsgCodeS(queue);
}

// Moves the entry at `from` of one counted table to `to` of another (or of
// the same one: both places must then be occupied positions). Between
// tables the entry is inserted first, so a failed insert loses nothing.
DBCRETURN MoveCounted(DBCHANDLE queue, KSTABLE source, int& source_count, int from, KSTABLE target,
                      int& target_count, int to) {
    if (from < 1 || from > source_count) {
        return DBCGetMsgCodeS(queue);
    }
    if (source == target) {
        // Reordering leaves the count as it is, so `to` has to be an occupied place here. Between
        // two tables, a `to` beyond the end appends instead, through InsertCounted.
        if (to >= 1 && to <= source_count && to != from) {
            DBCMoveTableElementS(queue, source, source_count, from, to);
        }
        return DBCGetMsgCodeS(queue);
    }
    void* item = ks_tbget(source, from);
    if (item == nullptr) {
        return DBCGetMsgCodeS(queue);
    }
    int before = target_count;
    InsertCounted(queue, target, target_count, to, item);
    // A grown target count is the sign that the insert worked. Until the delete, both tables hold
    // the same pointer; without this test a failed insert would drop the entry from both.
    if (target_count != before) {
        DeleteCounted(queue, source, source_count, from);
    }
    return DBCGetMsgCodeS(queue);
}

std::string AttributeValue(DBCHANDLE queue, const char* attributes, DBCLEN length,
                           const char* name) {
    // The buffer starts out as zeros, so when the call writes nothing the result is an empty
    // string. AddKey relies on this to tell an absent "Components" from a given one.
    std::vector<char> value(kKeysValueMax);
    DBCGetAttributeValueS(queue, attributes, length, name, DBC_NTS, value.data(),
                          static_cast<DBCLEN>(value.size()));
    return value.data();
}

// The items of a separated list.
std::vector<std::string> ListItems(DBCHANDLE queue, const std::string& list) {
    std::vector<std::string> items;
    DBCHANDLE cursor = DBCOpenSeparatedListS(queue, list.data(), static_cast<DBCLEN>(list.size()));
    // A list that can't be opened counts as one without items.
    if (cursor == nullptr) {
        return items;
    }
    while (PDBCSTRING_S item = DBCNextSeparatedItemS(queue, cursor)) {
        // Each item is copied into a string of its own before the next one is fetched. An item
        // without data is kept as an empty string, so it still counts as an item.
        items.emplace_back(item->data != nullptr ? std::string(item->data, item->length) : "");
    }
    DBCCloseSeparatedListS(queue, cursor);
    return items;
}

// Text that doesn't begin with a number gives 0, and reading stops at the first character that is
// no digit: "12;" gives 12. A component without a "Length" therefore gets length 0, and
// MapComponent gives it no columns.
DBCLEN Decimal(const std::string& text) {
    return static_cast<DBCLEN>(std::strtol(text.c_str(), nullptr, 10));
}

// The new component has its byte range but no columns yet; MapComponent finds them once all keys
// are read.
PDSCOMPONENT NewComponent(DBCHANDLE queue, KSHEAP heap, DBCLEN offset, DBCLEN length) {
    PDSCOMPONENT component = DSAllocComponentS(queue, heap);
    if (component != nullptr) {
        component->offset = offset;
        component->length = length;
    }
    return component;
}

// Turns one item of the "Keys" list into a key and appends it to the table. An item either holds a
// "Components" list, each part with its own offset and length, or gives one "Offset" and "Length"
// directly, which makes a key of a single component. A key that can't be allocated is left out,
// and so is a component.
void AddKey(DBCHANDLE queue, PDSTABLE_S table, const std::string& item) {
    const char* text = item.c_str();
    auto length = static_cast<DBCLEN>(item.size());
    PDSKEY_S key = DSAllocKeyS(queue, table->heap);
    if (key == nullptr) {
        return;
    }
    // Just the exact text "No" makes the key nonunique; a missing or different value leaves it
    // unique.
    key->nonunique = AttributeValue(queue, text, length, "Unique") == "No" ? 1 : 0;
    std::string components = AttributeValue(queue, text, length, "Components");
    if (!components.empty()) {
        for (const std::string& part : ListItems(queue, components)) {
            auto part_length = static_cast<DBCLEN>(part.size());
            PDSCOMPONENT component =
                NewComponent(queue, table->heap,
                             Decimal(AttributeValue(queue, part.c_str(), part_length, "Offset")),
                             Decimal(AttributeValue(queue, part.c_str(), part_length, "Length")));
            if (component != nullptr) {
                DSInsertComponentS(queue, key, key->components + 1, component);
            }
        }
    } else {
        // Short form: the key item itself carries the range of its one component.
        PDSCOMPONENT component =
            NewComponent(queue, table->heap, Decimal(AttributeValue(queue, text, length, "Offset")),
                         Decimal(AttributeValue(queue, text, length, "Length")));
        if (component != nullptr) {
            DSInsertComponentS(queue, key, 1, component);
        }
    }
    // The name uses the count before the insert, so it is one less than the key's position: the
    // key at position 1 is "IDX0".
    std::string name = "IDX" + std::to_string(table->keys);
    key->name = DBCStrAllocS(queue, table->heap, name.c_str(), DBC_NTS);
    DSInsertKeyS(queue, table, table->keys + 1, key);
}

// The component-to-column rule: columns of positive length starting at
// `offset`, in sequence order.
std::vector<PDSCOLUMN_S> CandidatesAt(const DSTABLE_S* table, DBCLEN offset) {
    // Several columns may start at the same offset when fields overlay one another. Columns of
    // length 0 must stay out: choosing one would move neither the offset nor the rest, and neither
    // MapComponent's loop nor the recursion below would end.
    std::vector<PDSCOLUMN_S> found;
    for (int i = 1; i <= table->columns; ++i) {
        PDSCOLUMN_S column = DSColumnAt(table, i);
        if (column != nullptr && column->length > 0 && column->offset == offset) {
            found.push_back(column);
        }
    }
    return found;
}

// Declared ahead because CoverLength, BestCandidate and Remainder call each other in a circle. The
// recursion ends because each candidate has a positive length, so each round works on a shorter
// rest.
DBCLEN CoverLength(const DSTABLE_S* table, DBCLEN offset, DBCLEN length);

// What of `length` stays uncovered when `column` starts the chain at `offset`.
DBCLEN Remainder(const DSTABLE_S* table, const DSCOLUMN_S* column, DBCLEN offset, DBCLEN length) {
    // A positive result is a count of uncovered bytes, a negative one means that the chain runs
    // past the end. For length 10, a column of 4 followed by one of 6 leaves 10 - 4 - 6 = 0; a
    // column of 12 alone leaves -2.
    DBCLEN rest = length - column->length;
    if (rest > 0) {
        rest -= CoverLength(table, offset + column->length, rest);
    }
    return rest;
}

// The candidate whose chain leaves the smallest remainder (an exact cover at
// once; the earlier candidate on ties), and that remainder.
PDSCOLUMN_S BestCandidate(const DSTABLE_S* table, const std::vector<PDSCOLUMN_S>& candidates,
                          DBCLEN offset, DBCLEN length, DBCLEN& remainder) {
    PDSCOLUMN_S choice = candidates.front();
    remainder = Remainder(table, choice, offset, length);
    // The search stops at the first exact cover, so a later candidate that would also fit exactly
    // isn't tried.
    for (std::size_t i = 1; i < candidates.size() && remainder != 0; ++i) {
        DBCLEN rest = Remainder(table, candidates[i], offset, length);
        // Too short and too long weigh the same: -2 beats 3, while 2 and -2 tie and the earlier
        // column stays.
        if (rest == 0 || std::labs(rest) < std::labs(remainder)) {
            choice = candidates[i];
            remainder = rest;
        }
    }
    return choice;
}

// Gives the number of bytes the best chain from `offset` covers, 0 when no column starts there. It
// can exceed `length`: a column of 8 for a length of 6 leaves remainder -2 and so gives 8, which
// Remainder turns back into -2 for its caller.
DBCLEN CoverLength(const DSTABLE_S* table, DBCLEN offset, DBCLEN length) {
    if (length <= 0) {
        return 0;
    }
    std::vector<PDSCOLUMN_S> candidates = CandidatesAt(table, offset);
    if (candidates.empty()) {
        return 0;
    }
    DBCLEN remainder = 0;
    BestCandidate(table, candidates, offset, length, remainder);
    return length - remainder;
}

void MapComponent(DBCHANDLE queue, const DSTABLE_S* table, PDSCOMPONENT component) {
    // The old references are cleared first, so that mapping can be repeated after the columns have
    // changed.
    for (int j = 1; j <= component->columns; ++j) {
        ks_tbput(component->columntable, j, nullptr);
    }
    component->columns = 0;
    DBCLEN offset = component->offset;
    DBCLEN length = component->length;
    // Builds the chain column by column, judging each candidate by how well the whole rest can be
    // covered. For offset 0 and length 6 with A (offset 0, length 4), B (offset 4, length 2) and C
    // (offset 0, length 6), in that sequence, A already leads to an exact cover through B, so the
    // result is A, B and not C.
    while (length > 0) {
        std::vector<PDSCOLUMN_S> candidates = CandidatesAt(table, offset);
        // At a gap the mapping ends, and the columns found up to there stay in the component.
        if (candidates.empty()) {
            return;
        }
        DBCLEN remainder = 0;
        PDSCOLUMN_S choice = BestCandidate(table, candidates, offset, length, remainder);
        DSInsertComponentColumnS(queue, component, component->columns + 1, choice);
        // When the last column reaches past the component, `length` turns negative and the loop
        // ends; that column still belongs to the mapping.
        offset += choice->length;
        length -= choice->length;
    }
}

bool AmongColumns(const int* numbers, int sequence) {
    for (const int* n = numbers; *n != 0; ++n) {
        if (*n == sequence) {
            return true;
        }
    }
    return false;
}

// Works on the mapped columns, so DSSetKeyColumnsS must have run before. The order of the given
// numbers plays no part: 3, 1 finds a key over columns 1 and 3. An absent key entry ends the
// search with 0.
int FindKey(const DSTABLE_S* table, const int* key_columns, bool unique_only) {
    int given = 0;
    while (key_columns[given] != 0) {
        ++given;
    }
    for (int k = 1; k <= table->keys; ++k) {
        const DSKEY_S* key = DSKeyAt(table, k);
        if (key == nullptr) {
            return 0;
        }
        // The counts must agree because the loop below checks one direction only, that the key's
        // columns are among the given ones. Without this test a key over column 1 alone would
        // match 1, 2.
        if ((unique_only && key->nonunique != 0) || GetKeyColumnCount(key) != given) {
            continue;
        }
        bool all = true;
        for (int c = 1; all && c <= key->components; ++c) {
            const DSCOMPONENT* component = DSComponentAt(key, c);
            if (component == nullptr) {
                return 0;
            }
            for (int j = 1; all && j <= component->columns; ++j) {
                const DSCOLUMN_S* column = DSComponentColumnAt(component, j);
                all = column != nullptr && AmongColumns(key_columns, column->sequence);
            }
        }
        if (all) {
            return k;
        }
    }
    return 0;
}

// Compared with a definition's `filetype`; it has nothing to do with the `fileformat` code 11 in
// DSGetFileAttributesS. IntegerColumnOf finds no integer for other file types, so their components
// compare as bytes.
constexpr int kTemporaryFileType = 11;

// A signed binary field (COMP, or COMP-5 in host order) without a null
// indicator, of a length whose least value a 32-bit integer holds.
bool IsSignedBinary(const DSCOLUMN_S& column) {
    return (column.nativetype == DS_NATIVE_COMP4 || column.nativetype == DS_NATIVE_COMP5) &&
           column.indicator == 0 && column.subtype == 0 &&
           (column.length == 1 || column.length == 2 || column.length == 4);
}

// Meaningful only for a column that passed IsSignedBinary: COMP4 is then read most significant
// byte first, and the one other type, COMP5, least significant first.
bool IsBigEndian(const DSCOLUMN_S& column) {
    return column.nativetype == DS_NATIVE_COMP4;
}

// A signed integer of `length` bytes, least or most significant first.
std::int64_t LoadInteger(const KSBYTE_T* bytes, DBCLEN length, bool big_endian) {
    // Collected unsigned, so that shifting bytes in can't overflow a signed value. `length` must
    // be 1 to 8, as 0 would mean a shift by all 64 bits; the columns admitted by IsSignedBinary
    // have 1, 2 or 4.
    std::uint64_t value = 0;
    for (DBCLEN i = 0; i < length; ++i) {
        value = (value << 8) | bytes[big_endian ? i : length - 1 - i];
    }
    // Moves the field's sign bit to the top and back down, which fills the upper bits with the
    // sign. The bytes FF FE, most significant first, give 0xFFFE; shifted by 48 both ways that is
    // -2, not 65534.
    const unsigned shift = static_cast<unsigned>(64 - 8 * length);
    return static_cast<std::int64_t>(value << shift) >> shift;
}

// The signed binary column that alone covers the component's bytes, or null;
// read from the table's columns, so that it holds before the component is
// mapped onto them.
const DSCOLUMN_S* IntegerColumnOf(const DSTABLE_S* Table, const DSCOMPONENT* Component) {
    if (Table == nullptr || Component == nullptr || Table->filetype != kTemporaryFileType) {
        return nullptr;
    }
    const DSCOLUMN_S* found = nullptr;
    for (int i = 1; i <= Table->columns; ++i) {
        const DSCOLUMN_S* column = DSColumnAt(Table, i);
        // Skips columns that don't touch the component's bytes. For offset 4 and length 4, a
        // column at 0 of length 4 ends just before and is skipped, while one at 6 of length 2
        // overlaps and rules the integer out in the next test.
        if (column == nullptr || column->offset + column->length <= Component->offset ||
            column->offset >= Component->offset + Component->length) {
            continue;
        }
        // Every column over these bytes must read them as the same integer.
        if (!IsSignedBinary(*column) || column->offset != Component->offset ||
            column->length != Component->length ||
            (found != nullptr && found->nativetype != column->nativetype)) {
            return nullptr;
        }
        // Several columns may pass when they agree in place and type. The last is returned, which
        // makes no difference to the callers: they look at the byte order or at whether there is
        // one.
        found = column;
    }
    return found;
}

}  // namespace

PDSKEY_S DSAllocKeyS(DBCHANDLE hMsgQueue, KSHEAP Heap) {
    auto* key = static_cast<PDSKEY_S>(DBCAllocS(hMsgQueue, Heap, sizeof(DSKEY_S)));
    if (key != nullptr) {
        // Zeroed, the key is unique, has no name and counts no components, so the first insert
        // goes to position 1.
        std::memset(key, 0, sizeof(DSKEY_S));
        key->componenttable = DBCCreateTableS(hMsgQueue, Heap, kComponentArea);
    }
    return key;
}

PDSCOMPONENT DSAllocComponentS(DBCHANDLE hMsgQueue, KSHEAP Heap) {
    auto* component = static_cast<PDSCOMPONENT>(DBCAllocS(hMsgQueue, Heap, sizeof(DSCOMPONENT)));
    if (component != nullptr) {
        // Zeroed as well: `columns` must be 0 before MapComponent or an insert works with the
        // table.
        std::memset(component, 0, sizeof(DSCOMPONENT));
        component->columntable = DBCCreateTableS(hMsgQueue, Heap, kComponentArea);
    }
    return component;
}

PDSCOMPONENT DSCopyComponentS(DBCHANDLE hMsgQueue, KSHEAP Heap, const DSCOMPONENT* Component) {
    PDSCOMPONENT copy = DSAllocComponentS(hMsgQueue, Heap);
    if (copy != nullptr) {
        copy->offset = Component->offset;
        copy->length = Component->length;
        copy->cardinality = Component->cardinality;
        copy->columns = Component->columns;
        for (int j = 1; j <= Component->columns; ++j) {
            // Only the references are copied, so the copy still points at the source's columns. A
            // copy meant for another definition has to be mapped again with DSSetKeyColumnsS, or
            // it would refer to columns in the other definition's heap.
            DBCPutTableS(hMsgQueue, copy->columntable, j, DSComponentColumnAt(Component, j));
        }
    }
    return copy;
}

// Copies the name and the components into `Heap`, while the column references still lead to the
// source's columns, as in DSCopyComponentS.
PDSKEY_S DSCopyKeyS(DBCHANDLE hMsgQueue, KSHEAP Heap, const DSKEY_S* Key) {
    PDSKEY_S copy = DSAllocKeyS(hMsgQueue, Heap);
    if (copy == nullptr) {
        return nullptr;
    }
    copy->name = Key->name != nullptr ? DBCStrAllocS(hMsgQueue, Heap, Key->name, DBC_NTS) : nullptr;
    copy->nonunique = Key->nonunique;
    for (int c = 1; c <= Key->components; ++c) {
        const DSCOMPONENT* component = DSComponentAt(Key, c);
        // An absent component stays null at its position, so the numbers of the others and the
        // count match the source.
        PDSCOMPONENT own =
            component != nullptr ? DSCopyComponentS(hMsgQueue, Heap, component) : nullptr;
        DBCPutTableS(hMsgQueue, copy->componenttable, c, own);
    }
    copy->components = Key->components;
    return copy;
}

// The key should come from the table's own heap, since the table refers to it until the definition
// is freed.
DBCRETURN DSInsertKeyS(DBCHANDLE hMsgQueue, PDSTABLE_S Table, int iKey, PDSKEY_S Key) {
    return InsertCounted(hMsgQueue, Table->keytable, Table->keys, iKey, Key);
}

DBCRETURN DSInsertComponentS(DBCHANDLE hMsgQueue, PDSKEY_S Key, int iComponent,
                             PDSCOMPONENT Component) {
    return InsertCounted(hMsgQueue, Key->componenttable, Key->components, iComponent, Component);
}

DBCRETURN DSInsertComponentColumnS(DBCHANDLE hMsgQueue, PDSCOMPONENT Component, int iColumn,
                                   PDSCOLUMN_S Column) {
    return InsertCounted(hMsgQueue, Component->columntable, Component->columns, iColumn, Column);
}

// Later keys move up by one position but keep their names, so a name such as "IDX1" needn't match
// its key's place afterwards.
DBCRETURN DSDeleteKeyS(DBCHANDLE hMsgQueue, PDSTABLE_S Table, int iKey) {
    return DeleteCounted(hMsgQueue, Table->keytable, Table->keys, iKey);
}

DBCRETURN DSDeleteComponentS(DBCHANDLE hMsgQueue, PDSKEY_S Key, int iComponent) {
    return DeleteCounted(hMsgQueue, Key->componenttable, Key->components, iComponent);
}

// Drops the component's reference; the column itself remains in the table. The next
// DSSetKeyColumnsS maps the component anew and may bring the reference back.
DBCRETURN DSDeleteComponentColumnS(DBCHANDLE hMsgQueue, PDSCOMPONENT Component, int iColumn) {
    return DeleteCounted(hMsgQueue, Component->columntable, Component->columns, iColumn);
}

DBCRETURN DSMoveKeyS(DBCHANDLE hMsgQueue, PDSTABLE_S Table, int iKeySource, int iKeyTarget) {
    // Source and target are the same table, so MoveCounted reorders in place and both count
    // references mean `Table->keys`.
    return MoveCounted(hMsgQueue, Table->keytable, Table->keys, iKeySource, Table->keytable,
                       Table->keys, iKeyTarget);
}

DBCRETURN DSMoveComponentS(DBCHANDLE hMsgQueue, PDSTABLE_S Table, int iKeySource, int iCompSource,
                           int iKeyTarget, int iCompTarget) {
    PDSKEY_S source =
        iKeySource >= 1 && iKeySource <= Table->keys ? DSKeyAt(Table, iKeySource) : nullptr;
    PDSKEY_S target =
        iKeyTarget >= 1 && iKeyTarget <= Table->keys ? DSKeyAt(Table, iKeyTarget) : nullptr;
    // Both keys must exist; the component positions are left to MoveCounted. Within one key the
    // target must be an occupied place, while in another key a target beyond its last component
    // appends.
    if (source == nullptr || target == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    return MoveCounted(hMsgQueue, source->componenttable, source->components, iCompSource,
                       target->componenttable, target->components, iCompTarget);
}

DBCRETURN DSMoveComponentColumnS(DBCHANDLE hMsgQueue, PDSTABLE_S Table, int iKeySource,
                                 int iCompSource, int iColSource, int iKeyTarget, int iCompTarget,
                                 int iColTarget) {
    // Checks the key number and then the component number, and gives null when either is out of
    // range or its entry is absent.
    auto component_at = [Table](int iKey, int iComp) -> PDSCOMPONENT {
        PDSKEY_S key = iKey >= 1 && iKey <= Table->keys ? DSKeyAt(Table, iKey) : nullptr;
        return key != nullptr && iComp >= 1 && iComp <= key->components ? DSComponentAt(key, iComp)
                                                                        : nullptr;
    };
    PDSCOMPONENT source = component_at(iKeySource, iCompSource);
    PDSCOMPONENT target = component_at(iKeyTarget, iCompTarget);
    if (source == nullptr || target == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // The byte ranges of both components stay as they were, so a later DSSetKeyColumnsS replaces
    // what was moved here.
    return MoveCounted(hMsgQueue, source->columntable, source->columns, iColSource,
                       target->columntable, target->columns, iColTarget);
}

// Counts mapped columns, so a key whose components haven't been mapped gives 0. One absent
// component also makes the result 0, whatever the others hold.
int GetKeyColumnCount(const DSKEY_S* Key) {
    int count = 0;
    for (int c = 1; c <= Key->components; ++c) {
        const DSCOMPONENT* component = DSComponentAt(Key, c);
        if (component == nullptr) {
            return 0;
        }
        count += component->columns;
    }
    return count;
}

int DSGetKeyS(const DSTABLE_S* Table, const int* KeyColumns) {
    return FindKey(Table, KeyColumns, false);
}

int DSGetUniqueKeyS(const DSTABLE_S* Table, const int* KeyColumns) {
    return FindKey(Table, KeyColumns, true);
}

DBCRETURN DSSetTableKeysS(DBCHANDLE hMsgQueue, PDSTABLE_S Table) {
    // Starts from an empty key table, so keys inserted by other means are dropped as well. The old
    // keys' memory stays in the definition's heap until the definition is freed.
    for (int k = Table->keys; k >= 1; --k) {
        ks_tbput(Table->keytable, k, nullptr);
    }
    Table->keys = 0;
    if (Table->attributes == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    std::string keys = AttributeValue(hMsgQueue, Table->attributes, DBC_NTS, "Keys");
    for (const std::string& item : ListItems(hMsgQueue, keys)) {
        AddKey(hMsgQueue, Table, item);
    }
    // The columns must be in the table by now, because the mapping searches them. When columns
    // change later, DSSetKeyColumnsS has to run again.
    return DSSetKeyColumnsS(hMsgQueue, Table);
}

DBCRETURN DSSetKeyColumnsS(DBCHANDLE hMsgQueue, PDSTABLE_S Table) {
    for (int k = 1; k <= Table->keys; ++k) {
        PDSKEY_S key = DSKeyAt(Table, k);
        for (int c = 1; key != nullptr && c <= key->components; ++c) {
            if (PDSCOMPONENT component = DSComponentAt(key, c)) {
                MapComponent(hMsgQueue, Table, component);
            }
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

// Writes the form AddKey reads. One unique key over the first 4 bytes gives
// "Keys={{Unique=Yes;Components={{Offset=0;Length=4}}}}". Key names aren't part of the text, so
// keys read back from it are named by position.
DBCRETURN DSGetKeyAttributesS(DBCHANDLE hMsgQueue, const DSTABLE_S* Table, KSTCHAR_T* Attributes,
                              DBCLEN cAttributesMax) {
    std::string text;
    if (Table->keys > 0) {
        text = "Keys={";
        for (int k = 1; k <= Table->keys; ++k) {
            const DSKEY_S* key = DSKeyAt(Table, k);
            if (key == nullptr) {
                continue;
            }
            text += k > 1 ? ",{Unique=" : "{Unique=";
            text += key->nonunique != 0 ? "No" : "Yes";
            text += ";Components={";
            for (int c = 1; c <= key->components; ++c) {
                const DSCOMPONENT* component = DSComponentAt(key, c);
                if (component == nullptr) {
                    continue;
                }
                text += c > 1 ? ",{Offset=" : "{Offset=";
                text += std::to_string(component->offset) +
                        ";Length=" + std::to_string(component->length);
                // Worked out from the columns each time, not stored in the component; AddKey
                // doesn't read "DataType" back.
                if (const DSCOLUMN_S* integer = IntegerColumnOf(Table, component)) {
                    text += IsBigEndian(*integer) ? ";DataType=BigEndianInteger"
                                                  : ";DataType=Integer";
                }
                text += "}";
            }
            text += "}}";
        }
        text += "}";
    }
    DBCStrCpyS(hMsgQueue, Attributes, cAttributesMax, text.c_str(),
               static_cast<DBCLEN>(text.size()));
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DSGetFileAttributesS(DBCHANDLE hMsgQueue, int FileType, const DSFILEINFO_S* FileInfo,
                               KSTCHAR_T* Attributes, DBCLEN cAttributesMax) {
    static constexpr const char* kOrganizations[] = {"LineSequential", "Sequential", "Indexed",
                                                     "Relative"};
    int organization = FileInfo->organization;
    std::string text = "Organization=";
    // The range test guards the array index; other values are written as "Undefined".
    text += organization >= 0 && organization <= 3 ? kOrganizations[organization] : "Undefined";
    // For other record modes the text leaves "RecordingMode" out altogether.
    if (FileInfo->recmode == 'F' || FileInfo->recmode == 'V') {
        text += FileInfo->recmode == 'F' ? ";RecordingMode=Fixed" : ";RecordingMode=Variable";
    }
    text += ";MaxRecLen=" + std::to_string(FileInfo->maxreclen);
    // A minimum is given for variable records only. An indexed file of mode 'V' with lengths 50 to
    // 200 gives "Organization=Indexed;RecordingMode=Variable;MaxRecLen=200;MinRecLen=50", plus the
    // format for file type 1.
    if (FileInfo->recmode == 'V') {
        text += ";MinRecLen=" + std::to_string(FileInfo->minreclen);
    }
    // The format applies to file type 1 alone; codes without a case of their own, such as 0 or 7,
    // give "Default".
    if (FileType == 1) {
        const char* format = "Default";
        switch (FileInfo->fileformat) {
            case 1:
                format = "C-ISAM";
                break;
            case 2:
                format = "Level II";
                break;
            case 3:
                format = "This System";
                break;
            case 4:
                format = "IDXFORMAT(4)";
                break;
            case 5:
                format = "Btrieve with ANSI";
                break;
            case 6:
                format = "Btrieve without ANSI";
                break;
            case 8:
                format = "IDXFORMAT(8)";
                break;
            case 11:
                format = "Print";
                break;
            default:
                break;
        }
        text += ";Format=";
        text += format;
    }
    DBCStrCpyS(hMsgQueue, Attributes, cAttributesMax, text.c_str(),
               static_cast<DBCLEN>(text.size()));
    return DBCGetMsgCodeS(hMsgQueue);
}


bool DSComponentIsIntegerS(const DSTABLE_S* Table, const DSCOMPONENT* Component) {
    return IntegerColumnOf(Table, Component) != nullptr;
}

bool DSKeyOrdersColumnByValueS(const DSTABLE_S* Table, const DSKEY_S* Key,
                               const DSCOLUMN_S* Column) {
    if (Key == nullptr || Column == nullptr || !IsSignedBinary(*Column)) {
        return false;
    }
    // The first component with exactly the column's offset and length decides. A column that is
    // just a part of a longer component isn't ordered by value, as that component compares as
    // bytes.
    for (int c = 1; c <= Key->components; ++c) {
        const DSCOMPONENT* component = DSComponentAt(Key, c);
        if (component != nullptr && component->offset == Column->offset &&
            component->length == Column->length) {
            // The column being signed binary isn't enough: the file type must fit, and no other
            // column may read the same bytes differently.
            return DSComponentIsIntegerS(Table, component);
        }
    }
    return false;
}

// The images hold the components one after another without the record's gaps, so `at` advances by
// component length: with lengths 4 and 2 the second starts at byte 4, wherever its field lies in
// the record. The first component that differs decides.
int DSCompareKeyBytesS(const DSTABLE_S* Table, int iKey, DBCLEN cbKey, const KSBYTE_T* Left,
                       const KSBYTE_T* Right) {
    const DSKEY_S* key = Table != nullptr ? DSKeyAt(Table, iKey) : nullptr;
    DBCLEN at = 0;
    for (int c = 1; key != nullptr && c <= key->components && at < cbKey; ++c) {
        const DSCOMPONENT* component = DSComponentAt(key, c);
        if (component == nullptr) {
            break;
        }
        // `cbKey` may end inside a component, and then just the bytes present are compared.
        const DBCLEN count = std::min(cbKey - at, component->length);
        int order = 0;
        const DSCOLUMN_S* integer = IntegerColumnOf(Table, component);
        // An integer is compared by value only when all its bytes are there; a cut one falls back
        // to byte order. The difference matters for negative values: in COMP5, -1 is FF FF FF FF
        // and 1 is 01 00 00 00, so bytes would put -1 after 1.
        if (count == component->length && integer != nullptr) {
            const bool big = IsBigEndian(*integer);
            const std::int64_t left = LoadInteger(Left + at, count, big);
            const std::int64_t right = LoadInteger(Right + at, count, big);
            order = left < right ? -1 : (right < left ? 1 : 0);
        } else {
            order = std::memcmp(Left + at, Right + at, static_cast<std::size_t>(count));
        }
        if (order != 0) {
            // memcmp promises just the sign of its result, so it is brought to -1 or 1 here.
            return order < 0 ? -1 : 1;
        }
        at += count;
    }
    // Bytes that no component accounts for are compared as they stand: those beyond the last
    // component, those from an absent component on, or all of them when there is no table or key.
    const int rest = at < cbKey ? std::memcmp(Left + at, Right + at,
                                              static_cast<std::size_t>(cbKey - at))
                                : 0;
    return rest < 0 ? -1 : (rest > 0 ? 1 : 0);
}
