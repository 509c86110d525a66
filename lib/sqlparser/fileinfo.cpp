// The data file a CREATE TABLE tree describes: file name, file type and attribute string.
#include "lib/sqlparser/fileinfo.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sqlparser/columnlength.h"

namespace {

// Turns a parsed CREATE TABLE tree into the name, type and attribute string of its data file.
// DDGetFileInfoS takes the file type and name from the table constraints and has AttributeText
// build the string. AttributeText lays the columns out as a fixed-length record with
// RecordColumns, then lets Keys resolve key columns by name against that layout. A Key holds
// pointers into the vector of Columns, so that vector must outlive the keys and must not change
// once they are built. In the tree, an element of type 1 is read as a column definition and one of
// type 2 as a table constraint.
struct Column {
    const DDCOLDEFINITION_S* definition;
    std::int64_t offset;
    std::int64_t length;
};

// `components` may be empty: a name that matches no record column is dropped, but the key itself
// is kept and written.
struct Key {
    bool unique;
    std::vector<const Column*> components;
};

// Offsets are running sums of the storage lengths, without padding: lengths 10 and 4 give offsets
// 0 and 10, and a third column would start at 14.
std::vector<Column> RecordColumns(const DDCREATETABLETREE_S& tree) {
    std::vector<Column> columns;
    std::int64_t offset = 0;
    for (const DDCOLELEMENT_S* element : *tree.colelements) {
        if (element == nullptr || element->type != 1) {
            continue;
        }
        const DDCOLDEFINITION_S* column = element->data.coldef;
        // A column skipped here has no place in the record, so a key that names it gets no
        // component for it.
        if (column->keytype == DD_KEY_RELATIVE || column->datatype == nullptr) {
            continue;
        }
        const std::int64_t length =
            ks::sql::ColumnStorageLength(column->datatype->sqltype, column->datatype->precision);
        columns.push_back({column, offset, length});
        offset += length;
    }
    return columns;
}

// The first match wins if a name occurs twice, and null names match nothing. The result points
// into `columns`.
const Column* FindColumn(const std::vector<Column>& columns, const char* name) {
    for (const Column& column : columns) {
        if (name != nullptr && column.definition->name != nullptr &&
            DBCStrCmpS(column.definition->name, DBC_NTS, name, DBC_NTS) == 0) {
            return &column;
        }
    }
    return nullptr;
}

// Table-level PRIMARY KEY clauses, PRIMARY KEY columns, UNIQUE and
// DUPLICATE clauses, then UNIQUE and DUPLICATE columns, each in text order.
std::vector<Key> Keys(const DDCREATETABLETREE_S& tree, const std::vector<Column>& columns) {
    std::vector<Key> keys;
    // Each call walks the whole element list once, so the order of the four calls below is the
    // order of the key groups in the attribute string; merging them into one pass would mix the
    // groups.
    auto each = [&](auto&& visit) {
        for (const DDCOLELEMENT_S* element : *tree.colelements) {
            if (element != nullptr) {
                visit(*element);
            }
        }
    };
    auto constraint_key = [&](const DDTABLECONSTRAINT_S& constraint) {
        // PRIMARY and UNIQUE keys both come out as unique; only DUPLICATE does not.
        Key key{constraint.keytype != DD_KEY_DUPLICATE, {}};
        if (constraint.colidlist != nullptr) {
            for (const char* name : *constraint.colidlist) {
                if (const Column* column = FindColumn(columns, name)) {
                    key.components.push_back(column);
                }
            }
        }
        keys.push_back(std::move(key));
    };
    auto column_key = [&](const DDCOLDEFINITION_S& definition) {
        Key key{definition.keytype != DD_KEY_DUPLICATE, {}};
        if (const Column* column = FindColumn(columns, definition.name)) {
            key.components.push_back(column);
        }
        keys.push_back(std::move(key));
    };
    each([&](const DDCOLELEMENT_S& e) {
        if (e.type == 2 && e.data.tableconst->type == DD_CONSTRAINT_KEY &&
            e.data.tableconst->keytype == DD_KEY_PRIMARY) {
            constraint_key(*e.data.tableconst);
        }
    });
    each([&](const DDCOLELEMENT_S& e) {
        if (e.type == 1 && e.data.coldef->keytype == DD_KEY_PRIMARY) {
            column_key(*e.data.coldef);
        }
    });
    each([&](const DDCOLELEMENT_S& e) {
        if (e.type == 2 && e.data.tableconst->type == DD_CONSTRAINT_KEY &&
            (e.data.tableconst->keytype == DD_KEY_UNIQUE ||
             e.data.tableconst->keytype == DD_KEY_DUPLICATE)) {
            constraint_key(*e.data.tableconst);
        }
    });
    each([&](const DDCOLELEMENT_S& e) {
        if (e.type == 1 && (e.data.coldef->keytype == DD_KEY_UNIQUE ||
                            e.data.coldef->keytype == DD_KEY_DUPLICATE)) {
            column_key(*e.data.coldef);
        }
    });
    return keys;
}

// The first element that carries a key decides.
const char* Organization(const DDCREATETABLETREE_S& tree) {
    for (const DDCOLELEMENT_S* element : *tree.colelements) {
        if (element == nullptr) {
            continue;
        }
        // An element without a key leaves DD_KEY_NONE here and the search goes on; if no element
        // has one, the result is "Sequential".
        int keytype = DD_KEY_NONE;
        if (element->type == 1) {
            keytype = element->data.coldef->keytype;
        } else if (element->data.tableconst->type == DD_CONSTRAINT_KEY) {
            keytype = element->data.tableconst->keytype;
        }
        if (keytype == DD_KEY_RELATIVE) {
            return "Relative";
        }
        if (keytype != DD_KEY_NONE) {
            return "Indexed";
        }
    }
    return "Sequential";
}

std::string AttributeText(const DDCREATETABLETREE_S& tree, bool protected_catalog) {
    const std::vector<Column> columns = RecordColumns(tree);
    // Columns lie without gaps, so the end of the last one is the record length: offset 10 plus
    // length 4 gives 14. The test for empty guards back(), which needs an element.
    std::int64_t record_length =
        columns.empty() ? 0 : columns.back().offset + columns.back().length;
    if (protected_catalog && tree.qualifiedname != nullptr && tree.qualifiedname->name != nullptr &&
        DBCStrCmpS(tree.qualifiedname->name, DBC_NTS, "SYSTABLES", DBC_NTS) == 0) {
        // Only the record length grows; the offsets written for the keys stay as they are.
        ++record_length;
    }
    std::string text = "Organization=";
    text += Organization(tree);
    text += ";RecordingMode=Fixed;MaxRecLen=" + std::to_string(record_length);
    for (const DDCOLELEMENT_S* element : *tree.colelements) {
        if (element != nullptr && element->type == 2 &&
            element->data.tableconst->type == DD_CONSTRAINT_DATA) {
            if (element->data.tableconst->compression != 0) {
                text += ";Compression=" + std::to_string(element->data.tableconst->compression);
            }
            // The first DATA constraint ends the search even if its compression is 0 and nothing
            // was written for it.
            break;
        }
    }
    const std::vector<Key> keys = Keys(tree, columns);
    if (!keys.empty()) {
        // A unique key on the first of two columns (lengths 10 and 4) and a duplicate key on the
        // second give
        // ;Keys={{Unique=Yes;Components={{Offset=0;Length=10}}},{Unique=No;Components={{Offset=10;Length=4}}}}.
        text += ";Keys={";
        for (std::size_t k = 0; k < keys.size(); ++k) {
            text += k == 0 ? "{" : ",{";
            text += keys[k].unique ? "Unique=Yes" : "Unique=No";
            text += ";Components={";
            for (std::size_t c = 0; c < keys[k].components.size(); ++c) {
                text += c == 0 ? "{" : ",{";
                text += "Offset=" + std::to_string(keys[k].components[c]->offset) +
                        ";Length=" + std::to_string(keys[k].components[c]->length) + "}";
            }
            text += "}}";
        }
        text += "}";
    }
    return text;
}

// The extra byte is for the terminator, which a string_view need not have. A failed allocation
// gives null, which the caller stores as its result.
KSTCHAR_T* CopyInto(DBCHANDLE queue, KSHEAP heap, std::string_view text) {
    auto* copy = static_cast<KSTCHAR_T*>(DBCAllocS(queue, heap, text.size() + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text.data(), text.size());
        copy[text.size()] = '\0';
    }
    return copy;
}

}  // namespace

DBCRETURN DDGetFileInfoS(DBCHANDLE hMsgQueue, const DDCREATETABLETREE_S* Tree, KSHEAP Heap,
                         int DefaultFileType, DBCBOOL Protected, KSTCHAR_T** FileName,
                         int* FileType, KSTCHAR_T** Attributes) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            *FileName = nullptr;
            *Attributes = nullptr;
            *FileType = DefaultFileType;
            // The outputs are set before this test, so a missing tree or element list still leaves
            // null strings and the default file type.
            if (Tree == nullptr || Tree->colelements == nullptr) {
                return DBCGetMsgCodeS(hMsgQueue);
            }
            bool typed = false;
            for (const DDCOLELEMENT_S* element : *Tree->colelements) {
                if (element == nullptr || element->type != 2) {
                    continue;
                }
                const DDTABLECONSTRAINT_S& constraint = *element->data.tableconst;
                if (constraint.type == DD_CONSTRAINT_FILETYPE && !typed) {
                    // Set before the value is looked at, so only the first FILETYPE clause counts;
                    // if it holds 0, the default stays.
                    typed = true;
                    if (constraint.filetype != 0) {
                        *FileType = constraint.filetype;
                    }
                }
                if (constraint.type == DD_CONSTRAINT_FILENAME && *FileName == nullptr &&
                    constraint.filename != nullptr) {
                    *FileName = CopyInto(hMsgQueue, Heap, constraint.filename);
                }
            }
            const std::string text = AttributeText(*Tree, Protected != 0);
            if (!text.empty()) {
                *Attributes = CopyInto(hMsgQueue, Heap, text);
            }
            return DBCGetMsgCodeS(hMsgQueue);
        },
        ks::dbc::ReportTo(hMsgQueue));
}
