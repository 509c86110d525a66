// Table definitions from CREATE TABLE trees: columns laid out, keys, reordering, key attributes.
#include "lib/datasrc/tables/dstreetable.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/platform/entryguard.h"
#include "lib/datasrc/tables/dscodes.h"
#include "lib/dbc/strings/attr.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/dbclist.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sqlparser/fileinfo.h"

namespace {

using Columns = std::vector<PDSCOLUMN_S>;

// Builds a table definition from a CREATE TABLE tree and writes key attribute text. BuildTable
// fetches the file details first, because column lengths depend on the file type; GetTreeColumns
// then assigns offsets, and KeyBuilder copies them into key components. If the file type wants
// keys contiguous and they are not, ReorderColumns chains the key columns, moves them, and
// refreshes component offsets and attributes, in that order. Errors are registered in the message
// queue while work goes on, so several can be reported, and BuildTable frees the table if the
// queue holds one.
void Fail(DBCHANDLE queue, const char* text, const char* name) {
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, text, name);
}

// The file type matters only for SQL type 3: it gives 28 for file types 2 and 3, 26 for 4 and 5,
// and 15 otherwise. VerifyRelativeKeyColumnType relies on these results: SQL type 4 becomes 13 and
// may be a relative key, while 12 becomes 1 and may not.
int GetNativeType(int file_type, int sql_type) {
    if (sql_type >= 101 && sql_type <= 113) {
        return 13;
    }
    switch (sql_type) {
        case 1:
        case 12:
            return 1;
        case 2:
            return 11;
        case 3:
            if (file_type == 2 || file_type == 3) {
                return 28;
            }
            return file_type == 4 || file_type == 5 ? 26 : 15;
        case 4:
        case 5:
        case -6:
            return 13;
        case 6:
        case 8:
            return 22;
        case 7:
            return 21;
        case 9:
        case 91:
            return 40;
        case 10:
        case 92:
            return 41;
        case 11:
        case 93:
            return 42;
        case -7:
            return 12;
        default:
            return 4;
    }
}

// 0: the file type keeps each key in one contiguous byte range.
int GetKeyType(int file_type) {
    // With 1, MustReorder answers no without looking at the keys.
    return file_type == 2 || file_type == 3 || file_type == 9 ? 0 : 1;
}

// A file name that stays below the data source's directory.
bool StaysInDirectory(std::string_view name) {
    // Refuses an empty name, a leading slash of either kind and a colon anywhere, so the name can
    // only be a relative path.
    if (name.empty() || name.front() == '/' || name.front() == '\\' ||
        name.find(':') != std::string_view::npos) {
        return false;
    }
    while (!name.empty()) {
        // Goes through the parts between slashes of both kinds. Only a part that is exactly ".."
        // is refused: "a/../b" fails at its second part, while "a..b" passes. Without a further
        // slash the rest becomes empty and the loop ends.
        const std::size_t end = name.find_first_of("/\\");
        if (name.substr(0, end) == "..") {
            return false;
        }
        name = end == std::string_view::npos ? std::string_view{} : name.substr(end + 1);
    }
    return true;
}

void GetTreeColumns(DBCHANDLE queue, PDSTABLE_S table, const DDCREATETABLETREE_S& tree) {
    DBCLEN offset = 0;
    for (const DDCOLELEMENT_S* element : *tree.colelements) {
        // Only column definitions are laid out here; KeyBuilder reads the key constraints in its
        // own passes.
        if (element == nullptr || element->type != 1) {
            continue;
        }
        const DDCOLDEFINITION_S& def = *element->data.coldef;
        PDSCOLUMN_S column = DSAllocColumnS(queue, table->heap);
        if (column == nullptr) {
            return;
        }
        column->name = DBCStrAllocS(queue, table->heap, def.name, DBC_NTS);
        column->sequence = table->columns + 1;
        column->sqltype = def.datatype->sqltype;
        // The parser reads a precision as a 32-bit number.
        column->precision = static_cast<DBCLEN>(def.datatype->precision);
        column->scale = def.datatype->scale;
        // The length depends on the file type, so table->filetype has to be set before this
        // function runs.
        column->length =
            DSGetColumnLengthS(table->filetype, column->sqltype, column->precision, column->scale);
        column->nullable = def.nullable;
        column->nativetype = GetNativeType(table->filetype, column->sqltype);
        // The relative record number is not part of the record: such a column
        // takes no room, and the columns after it start where it would have.
        if (def.keytype == DD_KEY_RELATIVE) {
            column->offset = DS_RELATIVE_KEY_OFFSET;
        } else {
            // Offsets run on without gaps: columns of length 10, 4 and 6 start at 0, 10 and 14.
            column->offset = offset;
            offset += column->length;
        }
        // Checked before the insertion, or the column would find itself. The offset has already
        // moved past the duplicate, which does no harm: the error registered here makes BuildTable
        // drop the table. The loop goes on so that further duplicates are reported too.
        if (DSGetColumnByNameS(queue, table, def.name, DBC_NTS) != nullptr) {
            Fail(queue, "Column defined more than once ", def.name);
            DSFreeColumnS(queue, column);
            continue;
        }
        DSInsertColumnS(queue, table, table->columns + 1, column);
    }
}

// Adds the keys in three passes over the tree's elements and counts them by kind on the way. The
// columns must already be in the table with their offsets.
class KeyBuilder {
  public:
    KeyBuilder(DBCHANDLE queue, PDSTABLE_S table) : queue_(queue), table_(table) {}

    void Build(const DDCREATETABLETREE_S& tree) {
        for (const DDCOLELEMENT_S* element : *tree.colelements) {
            if (const DDCOLDEFINITION_S* def = ColumnDefinition(element, DD_KEY_PRIMARY)) {
                // A primary key may be written on the column or as a table clause; both add to one
                // count, so one of each is also reported as multiple.
                ++primary_;
                AddKey(DD_KEY_PRIMARY, {def->name});
            } else if (const DDTABLECONSTRAINT_S* key = KeyConstraint(element)) {
                if (key->keytype == DD_KEY_PRIMARY) {
                    ++primary_;
                    AddKey(DD_KEY_PRIMARY, Names(*key));
                }
            }
        }
        for (const DDCOLELEMENT_S* element : *tree.colelements) {
            const DDTABLECONSTRAINT_S* key = KeyConstraint(element);
            // The range must not include DD_KEY_PRIMARY, or primary keys would be added a second
            // time here.
            if (key != nullptr && key->keytype >= DD_KEY_RELATIVE &&
                key->keytype <= DD_KEY_DUPLICATE) {
                AddKey(key->keytype, Names(*key));
            }
        }
        for (const DDCOLELEMENT_S* element : *tree.colelements) {
            // 0 asks for a column definition whatever its key type.
            const DDCOLDEFINITION_S* def = ColumnDefinition(element, 0);
            if (def != nullptr && def->keytype >= DD_KEY_RELATIVE &&
                def->keytype <= DD_KEY_DUPLICATE) {
                AddKey(def->keytype, {def->name});
            }
        }
        if (primary_ > 1) {
            Fail(queue_, "Multiple primary keys defined for table ", table_->name);
        }
        if (relative_ > 1) {
            Fail(queue_, "Multiple relative keys defined for table ", table_->name);
        }
        // A relative key tolerates no other key beside it: one relative and one unique key already
        // fail.
        if (relative_ > 0 && primary_ + other_ > 0) {
            Fail(queue_, "Duplicate file type ", table_->name);
        }
    }

  private:
    static const DDCOLDEFINITION_S* ColumnDefinition(const DDCOLELEMENT_S* element, int keytype) {
        if (element == nullptr || element->type != 1) {
            return nullptr;
        }
        const DDCOLDEFINITION_S* def = element->data.coldef;
        // A keytype of 0 matches every column definition, including those without a key.
        return keytype == 0 || def->keytype == keytype ? def : nullptr;
    }
    static const DDTABLECONSTRAINT_S* KeyConstraint(const DDCOLELEMENT_S* element) {
        if (element == nullptr || element->type != 2 ||
            element->data.tableconst->type != DD_CONSTRAINT_KEY) {
            return nullptr;
        }
        return element->data.tableconst;
    }
    static std::vector<const char*> Names(const DDTABLECONSTRAINT_S& key) {
        // The names are pointers into the parse tree, not copies, so the tree has to outlive the
        // vector. A clause without a list gives no names.
        std::vector<const char*> names;
        if (key.colidlist != nullptr) {
            names.assign(key.colidlist->begin(), key.colidlist->end());
        }
        return names;
    }

    // Null means that the error is already registered; callers skip the name and go on to the
    // next.
    PDSCOLUMN_S Column(const char* name) {
        PDSCOLUMN_S column = DSGetColumnByNameS(queue_, table_, name, DBC_NTS);
        if (column == nullptr) {
            Fail(queue_, "Undefined key column ", name);
        }
        return column;
    }
    PDSCOLUMN_S VerifyRelativeKeyColumnType(const char* name) {
        PDSCOLUMN_S column = Column(name);
        // Of the types GetNativeType gives, only 12 and 13 pass. The column is returned even after
        // the message, as the error in the queue is enough to stop the build.
        if (column != nullptr && column->nativetype != 12 && column->nativetype != 13 &&
            column->nativetype != 19 && column->nativetype != 20) {
            Fail(queue_, "The relative key column has to be of INTEGER data type ", name);
        }
        return column;
    }

    // Each component made here holds one column. Offset and length are parameters because a
    // relative key does not take them from its column.
    void AddComponent(PDSKEY_S key, PDSCOLUMN_S column, DBCLEN offset, DBCLEN length) {
        PDSCOMPONENT component = DSAllocComponentS(queue_, table_->heap);
        if (component == nullptr) {
            return;
        }
        component->offset = offset;
        component->length = length;
        DSInsertComponentColumnS(queue_, component, 1, column);
        DSInsertComponentS(queue_, key, key->components + 1, component);
    }

    void AddKey(int keytype, const std::vector<const char*>& names) {
        if (keytype == DD_KEY_RELATIVE) {
            ++relative_;
        } else if (keytype != DD_KEY_PRIMARY) {
            ++other_;
        }
        PDSKEY_S key = DSAllocKeyS(queue_, table_->heap);
        if (key == nullptr) {
            return;
        }
        // The number is the count of keys before this one, so the key at position 1 is IDX0 and
        // the one at position 2 is IDX1.
        key->name = DBCStrAllocS(queue_, table_->heap,
                                 ("IDX" + std::to_string(table_->keys)).c_str(), DBC_NTS);
        key->nonunique = keytype == DD_KEY_DUPLICATE ? 1 : 0;
        if (keytype == DD_KEY_RELATIVE) {
            if (!names.empty()) {
                if (PDSCOLUMN_S column = VerifyRelativeKeyColumnType(names[0])) {
                    // The component gets the marker offset and a fixed length of 4, not the
                    // column's own values; MoveComponents recognises the marker and leaves it
                    // alone.
                    AddComponent(key, column, DS_RELATIVE_KEY_OFFSET, 4);
                }
            }
            if (names.size() > 1) {
                // The second name is looked up only for the messages it may cause; no component is
                // made from it.
                VerifyRelativeKeyColumnType(names[1]);
                Fail(queue_, "The relative key of a table may only consist of one component ",
                     table_->name);
            }
        } else {
            for (const char* name : names) {
                if (PDSCOLUMN_S column = Column(name)) {
                    // These are copies of the column's values at this moment; once columns are
                    // moved, MoveComponents has to bring the offsets up to date.
                    AddComponent(key, column, column->offset, column->length);
                }
            }
        }
        DSInsertKeyS(queue_, table_, table_->keys + 1, key);
    }

    DBCHANDLE queue_;
    PDSTABLE_S table_;
    int primary_ = 0;
    int relative_ = 0;
    int other_ = 0;
};

// The keys of the tree: primary keys first, then the key clauses of the
// table, then the keys of column definitions, named IDX0, IDX1, ...
void GetTreeKeys(DBCHANDLE queue, PDSTABLE_S table, const DDCREATETABLETREE_S& tree) {
    KeyBuilder(queue, table).Build(tree);
}

// The columns of a key, all components' columns in order.
Columns CreateKeyColumnList(const DSKEY_S* key) {
    Columns columns;
    for (int c = 1; c <= key->components; ++c) {
        const DSCOMPONENT* component = DSComponentAt(key, c);
        for (int i = 1; component != nullptr && i <= component->columns; ++i) {
            // The list holds the table's own columns, so the address of a column serves as its
            // identity in the chains.
            columns.push_back(DSComponentColumnAt(component, i));
        }
    }
    return columns;
}

bool MustReorder(const DSTABLE_S* table) {
    if (GetKeyType(table->filetype) != 0) {
        return false;
    }
    for (int k = 1; k <= table->keys; ++k) {
        const Columns columns = CreateKeyColumnList(DSKeyAt(table, k));
        for (std::size_t i = 1; i < columns.size(); ++i) {
            // Each key column must start where the one before it ends. With A at 0 (length 4), B
            // at 4 (length 10) and C at 14, the key (A, B) is fine, but (A, C) needs a reorder
            // since 14 is not 4. A key of one column never does.
            if (columns[i]->offset != columns[i - 1]->offset + columns[i - 1]->length) {
                return true;
            }
        }
    }
    return false;
}

// Chains of columns that must follow one another in the record.
class FixedColumnLists {
  public:
    // False after "Invalid column combinations within the keys ".
    bool Merge(DBCHANDLE queue, const Columns& key) {
        if (key.empty()) {
            return true;
        }
        for (std::size_t i = 0; i < key.size(); ++i) {
            // A column that occurs twice in one key cannot follow itself, so such a key has no
            // possible layout.
            if (std::find(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(i), key[i]) !=
                key.begin() + static_cast<std::ptrdiff_t>(i)) {
                return Invalid(queue, key[i]);
            }
        }
        // The key's first column is in no chain yet. The leading free columns are counted until
        // one is found that a chain already holds; if none is, the key becomes a chain of its own.
        if (ChainOf(key[0]) == nullptr) {
            std::size_t lead = 0;
            while (lead < key.size() && ChainOf(key[lead]) == nullptr) {
                ++lead;
            }
            if (lead == key.size()) {
                chains_.push_back(key);
                return true;
            }
            Columns* chain = ChainOf(key[lead]);
            // The free columns can only go in front of the chain. With the chain (B, C), the key
            // (A, B) makes it (A, B, C), but (A, C) fails because B already precedes C.
            if (chain->front() != key[lead]) {
                return Invalid(queue, key[lead]);
            }
            chain->insert(chain->begin(), key.begin(),
                          key.begin() + static_cast<std::ptrdiff_t>(lead));
        }
        // From here the first column is certain to be in a chain, and the rest of the key is
        // compared with what follows it there.
        Columns* chain = ChainOf(key[0]);
        std::size_t place = static_cast<std::size_t>(
            std::find(chain->begin(), chain->end(), key[0]) - chain->begin());
        for (std::size_t i = 1; i < key.size(); ++i, ++place) {
            // Inside the chain the next column must be the key's next one; past its end the key
            // may extend it. With (A, B), the key (B, C) gives (A, B, C), while (A, C) fails at B.
            if (place + 1 < chain->size()) {
                if ((*chain)[place + 1] != key[i]) {
                    // Columns may already have been added to a chain when this fails, so the
                    // chains are of no use after a false result.
                    return Invalid(queue, key[i]);
                }
            } else if (ChainOf(key[i]) != nullptr) {
                return Invalid(queue, key[i]);
            } else {
                chain->push_back(key[i]);
            }
        }
        return true;
    }

    const std::vector<Columns>& chains() const { return chains_; }

  private:
    // The pointer leads into `chains_` and is good only until a chain is added.
    Columns* ChainOf(PDSCOLUMN_S column) {
        for (Columns& chain : chains_) {
            if (std::find(chain.begin(), chain.end(), column) != chain.end()) {
                return &chain;
            }
        }
        return nullptr;
    }
    static bool Invalid(DBCHANDLE queue, PDSCOLUMN_S column) {
        Fail(queue, "Invalid column combinations within the keys ", column->name);
        return false;
    }

    std::vector<Columns> chains_;
};

// Moves `moved` so that it starts at `target` (or, moving towards the end,
// ends there); the columns in between make room or close the gap.
void MoveColumn(PDSTABLE_S table, PDSCOLUMN_S moved, DBCLEN target) {
    // The old place is kept because the loop compares the other columns with it. Take A at 0
    // (length 4), B at 4 (length 10) and C at 14 (length 4). Moving C to target 4 pushes B to 14
    // and puts C at 4. Moving A to target 18 pulls B to 0 and C to 10, and A starts at 14.
    const DBCLEN old = moved->offset;
    const DBCLEN length = moved->length;
    for (int i = 1; i <= table->columns; ++i) {
        PDSCOLUMN_S column = DSColumnAt(table, i);
        if (column == moved) {
            continue;
        }
        if (target < old && column->offset >= target && column->offset < old) {
            column->offset += length;
        } else if (target > old && column->offset >= old &&
                   column->offset + column->length <= target) {
            column->offset -= length;
        }
    }
    if (target < old) {
        moved->offset = target;
    } else if (target > old) {
        // The target was measured before the gap closed, so the moved column starts its own length
        // earlier.
        moved->offset = target - length;
    }
}

void MoveComponents(PDSTABLE_S table) {
    for (int k = 1; k <= table->keys; ++k) {
        PDSKEY_S key = DSKeyAt(table, k);
        for (int c = 1; c <= key->components; ++c) {
            PDSCOMPONENT component = DSComponentAt(key, c);
            // A relative key's offset is a marker and not a place in the record, so it must not be
            // overwritten.
            if (component->columns > 0 && component->offset != DS_RELATIVE_KEY_OFFSET) {
                component->offset = DSComponentColumnAt(component, 1)->offset;
            }
        }
    }
}

// The key attribute text of the table's keys ("Keys={{Unique=Yes;Components=...}}").
std::string SetKeys(DBCHANDLE queue, const DSTABLE_S* table) {
    // An estimate of the space for the text: 64, and for each key 48 plus 80 per component. Two
    // keys of one component each give 64 + 2 * 128 = 320.
    std::size_t size = 64;
    for (int k = 1; k <= table->keys; ++k) {
        size += 48 + 80 * static_cast<std::size_t>(DSKeyAt(table, k)->components);
    }
    std::string keys(size, '\0');
    DSGetKeyAttributesS(queue, table, keys.data(), static_cast<DBCLEN>(keys.size()));
    // Removes the unused zero bytes; this needs at least one zero left in the buffer.
    keys.resize(keys.find('\0'));
    return keys;
}

// Writes the table's attribute text again, its "Keys" pair from the keys.
void UpdateAttributes(DBCHANDLE queue, PDSTABLE_S table) {
    // A table without attribute text has nothing to rewrite, and none is created.
    if (table->attributes == nullptr) {
        return;
    }
    // A scratch heap for the parsed pairs only. The new text is built in a std::string, so it
    // survives the destruction of the heap below.
    KSHEAP heap = DBCCreateHeapS(queue, 4096);
    if (heap == nullptr) {
        return;
    }
    KSLIST pairs = DBCCreateListS(queue, heap);
    std::string text;
    if (pairs != nullptr &&
        DBCParseAttributeStringS(queue, heap, pairs, table->attributes, DBC_NTS) >= 0) {
        const int count = ks_lscount(pairs);
        for (int n = 1; n <= count; ++n) {
            const auto* pair = static_cast<const DBCATTR_S*>(ks_lssetpos(pairs, KS_LS_NUMBER, &n));
            if (n > 1) {
                text += ';';
            }
            if (pair->keyword != nullptr &&
                DBCStrCmpS(pair->keyword, DBC_NTS, "Keys", DBC_NTS) == 0) {
                // SetKeys gives the whole pair with its keyword, so no "=" is added. Pairs keep
                // their order, and a text without a "Keys" pair does not gain one.
                text += SetKeys(queue, table);
            } else {
                text += std::string(pair->keyword != nullptr ? pair->keyword : "") + "=" +
                        (pair->value != nullptr ? pair->value : "");
            }
        }
    }
    DBCDestroyHeapS(heap);
    // Leaves the old attribute text in place when parsing or the key text failed.
    if (DBCGetMsgCodeS(queue) == DBC_ERROR) {
        return;
    }
    // 1023 characters are still accepted; one more is an error, and BuildTable then gives up the
    // table.
    if (text.size() > 1023) {
        Fail(queue, "The table attributes are too long for ", table->name);
        return;
    }
    table->attributes = DBCStrAllocS(queue, table->heap, text.c_str(), DBC_NTS);
}

bool ComparesAnIntegerKey(const DSTABLE_S* table) {
    for (int k = 1; k <= table->keys; ++k) {
        const DSKEY_S* key = DSKeyAt(table, k);
        for (int c = 1; key != nullptr && c <= key->components; ++c) {
            // One integer component in any key is enough, so the search ends at the first.
            if (DSComponentIsIntegerS(table, DSComponentAt(key, c))) {
                return true;
            }
        }
    }
    return false;
}

// The chains of columns that the keys need adjacent, each key merged in
// turn; false after "Invalid column combinations within the keys ".
bool CreateFixedColumnLists(DBCHANDLE queue, const DSTABLE_S* table, FixedColumnLists& lists) {
    // Keys are merged in their order in the table, each against the chains the earlier ones left,
    // so a conflict is reported for the later key.
    for (int k = 1; k <= table->keys; ++k) {
        if (!lists.Merge(queue, CreateKeyColumnList(DSKeyAt(table, k)))) {
            return false;
        }
    }
    return true;
}

void ReorderColumns(DBCHANDLE queue, PDSTABLE_S table) {
    FixedColumnLists lists;
    if (!CreateFixedColumnLists(queue, table, lists)) {
        return;  // the columns stay as they were
    }
    for (const Columns& chain : lists.chains()) {
        for (std::size_t i = 1; i < chain.size(); ++i) {
            // Puts each column directly behind its predecessor, from the chain's start to its end.
            // The predecessor's offset is read anew each time because an earlier move may have
            // shifted it.
            MoveColumn(table, chain[i], chain[i - 1]->offset + chain[i - 1]->length);
        }
    }
    // Only after the last move are the offsets final; the attribute text is written from the keys
    // and so comes after this.
    MoveComponents(table);
    UpdateAttributes(queue, table);
}

PDSTABLE_S BuildTable(DBCHANDLE queue, int file_type, DBCBOOL is_protected,
                      const SQL_PARSE_TREE_S* parse) {
    if (parse == nullptr || parse->type != SQL_TREE_CREATE_TABLE ||
        parse->data.createtable == nullptr) {
        return nullptr;
    }
    const DDCREATETABLETREE_S& tree = *parse->data.createtable;
    PDSTABLE_S table = DSAllocTableS(queue);
    if (table == nullptr) {
        return nullptr;
    }
    DDGetFileInfoS(queue, &tree, table->heap, file_type, is_protected, &table->filename,
                   &table->filetype, &table->attributes);
    // Registers the error without leaving, so faults in the columns and keys are reported in the
    // same run; the check at the end discards the table.
    if (table->filename != nullptr && !StaysInDirectory(table->filename)) {
        Fail(queue, "The file name leaves the directory of the data source ", table->filename);
    }
    if (tree.qualifiedname != nullptr && tree.qualifiedname->name != nullptr) {
        table->name = DBCStrAllocS(queue, table->heap, tree.qualifiedname->name, DBC_NTS);
    }
    if (tree.colelements != nullptr) {
        GetTreeColumns(queue, table, tree);
        GetTreeKeys(queue, table, tree);
        // The layout is examined only if columns and keys were built without error. ReorderColumns
        // writes the attributes itself, so the second branch is needed only when no column has to
        // move.
        if (DBCGetMsgCodeS(queue) != DBC_ERROR && MustReorder(table)) {
            ReorderColumns(queue, table);
        } else if (DBCGetMsgCodeS(queue) != DBC_ERROR && ComparesAnIntegerKey(table)) {
            // The file must learn which components it compares as integers.
            UpdateAttributes(queue, table);
        }
    }
    // The single place where errors from all the steps above take effect; the table is either
    // returned complete or freed.
    if (DBCGetMsgCodeS(queue) == DBC_ERROR) {
        DSFreeTableS(queue, table);
        return nullptr;
    }
    return table;
}

}  // namespace

PDSTABLE_S DSGetTableFromParseTreeS(DBCHANDLE hMsgQueue, DBCHANDLE /*hCatalog*/, int FileType,
                                    DBCBOOL Protected, const SQL_PARSE_TREE_S* Tree) {
    PDSTABLE_S table = nullptr;
    // The false passed first is the result for a build that did not finish, which then gives null
    // to the caller.
    const bool done = ks::GuardEntry(
        false,
        [&] {
            table = BuildTable(hMsgQueue, FileType, Protected, Tree);
            return true;
        },
        ks::dbc::ReportTo(hMsgQueue));
    return done ? table : nullptr;
}

DBCRETURN DSSetTableKeyAttributesS(DBCHANDLE hMsgQueue, const DSTABLE_S* Table,
                                   KSTCHAR_T* Attributes, DBCLEN cAttributesMax) {
    if (Table == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            const std::string keys = SetKeys(hMsgQueue, Table);
            // The key text is appended to what `Attributes` already holds, so the buffer must
            // contain a terminated string on entry, if only an empty one.
            const DBCLEN length = static_cast<DBCLEN>(std::char_traits<char>::length(Attributes));
            return DBCStrCatS(hMsgQueue, Attributes, cAttributesMax, length, keys.c_str(),
                              static_cast<DBCLEN>(keys.size()));
        },
        ks::dbc::ReportTo(hMsgQueue));
}
