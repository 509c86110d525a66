// Describing a file that exists: the definition is held against what the
// file handler finds in the file, its record length and its keys. A key the
// description lacks is taken from the file where the file tells its place;
// the keys end up in the file's order, so a write reaches every index the
// file keeps. A description that contradicts the file is refused.
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "lib/datasrc/catalog/dscatalog.h"
#include "lib/datasrc/catalog/rows/catalogdata.h"
#include "lib/datasrc/catalog/rows/tablefilename.h"
#include "lib/dbc/strings/attr.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/fh.h"

namespace {

// Holds a table definition against its data file and completes the definition's keys from it.
// DSDescribeTableFileLocalS places the file name, asks the file handler for the file's type and
// attribute string, compares type and record length, and hands the keys on to MatchKeys. Keys of
// both sides are reduced to KeyShape, byte ranges of the record, so they compare without regard to
// names or to how a range is split into components. Refusals are registered in the message queue,
// whose code the entry returns. The table's key table is rewritten only once all keys have been
// matched or made.
constexpr int kAttributesMax = 8192;

struct Part {
    DBCLEN offset = 0;
    DBCLEN length = 0;
    bool operator==(const Part&) const = default;
};

// A key as bytes of the record: its parts, those that follow each other
// joined into one.
struct KeyShape {
    bool duplicates = false;
    std::vector<Part> parts;
    // A shape without parts stands for a key whose bytes are unknown; MatchKeys can pair such a
    // key only by its duplicates flag.
    bool placed() const { return !parts.empty(); }
    bool operator==(const KeyShape&) const = default;
};

// Components are counted from 1 and kept in key order. Those without a positive length are
// skipped, so a key made up only of such components yields a shape that is not placed.
KeyShape ShapeOf(const DSKEY_S& key) {
    KeyShape shape;
    shape.duplicates = key.nonunique != 0;
    for (int c = 1; c <= key.components; ++c) {
        const DSCOMPONENT* component = DSComponentAt(&key, c);
        if (component == nullptr || component->length <= 0) {
            continue;
        }
        // Offset 0 length 4 followed by offset 4 length 6 becomes one part, offset 0 length 10; a
        // further component at offset 20 opens a second part. In the reverse order, 4 then 0, the
        // two stay separate, since the order of the bytes is part of the key.
        if (!shape.parts.empty() &&
            shape.parts.back().offset + shape.parts.back().length == component->offset) {
            shape.parts.back().length += component->length;
        } else {
            shape.parts.push_back({component->offset, component->length});
        }
    }
    return shape;
}

// Lets unique_ptr release the scratch definition on every way out of FileKeys.
struct FreeTable {
    void operator()(DSTABLE_S* table) const { DSFreeTableS(nullptr, table); }
};

// The keys of the file's attribute string, through a definition of its own.
std::vector<KeyShape> FileKeys(DBCHANDLE queue, const char* attributes) {
    std::unique_ptr<DSTABLE_S, FreeTable> scratch(DSAllocTableS(queue));
    std::vector<KeyShape> keys;
    if (scratch == nullptr) {
        return keys;
    }
    // The attributes go in before DSSetTableKeysS, which works out the keys from them. A scratch
    // table takes the result so that the keys of the table being described stay as they are for
    // the comparison.
    scratch->attributes = DBCStrAllocS(queue, scratch->heap, attributes, DBC_NTS);
    DSSetTableKeysS(queue, scratch.get());
    for (int k = 1; k <= scratch->keys; ++k) {
        if (const DSKEY_S* key = DSKeyAt(scratch.get(), k)) {
            keys.push_back(ShapeOf(*key));
        }
    }
    return keys;
}

long NumberValue(DBCHANDLE queue, const char* attributes, const char* keyword) {
    // The buffer starts zeroed, so a lookup that writes nothing leaves an empty string, which
    // strtol turns into 0, the same answer as for null attributes.
    std::array<KSTCHAR_T, 32> value{};
    if (attributes == nullptr) {
        return 0;
    }
    DBCGetAttributeValueS(queue, attributes, DBC_NTS, keyword, DBC_NTS, value.data(),
                          static_cast<DBCLEN>(value.size()));
    return std::strtol(value.data(), nullptr, 10);
}

void Refuse(DBCHANDLE queue, const char* text, const std::string& detail) {
    DBCRegisterMsgS(queue, "HY000", 1, DBC_ERROR, text, detail.c_str());
}

// Takes a number counted from 1. Parts 0/4 and 10/2 with duplicates, as number 2, give "key 2
// (offset 0 length 4, offset 10 length 2, with duplicates)".
std::string KeyText(const KeyShape& shape, std::size_t number) {
    std::string text = "key " + std::to_string(number) + " (";
    for (std::size_t p = 0; p < shape.parts.size(); ++p) {
        text += (p > 0 ? ", " : "") + std::string("offset ") +
                std::to_string(shape.parts[p].offset) + " length " +
                std::to_string(shape.parts[p].length);
    }
    if (shape.parts.empty()) {
        text += "place not known";
    }
    return text + (shape.duplicates ? ", with duplicates)" : ")");
}

// A key the description lacks, made from the file's shape of it.
PDSKEY_S NewKey(DBCHANDLE queue, PDSTABLE_S table, const KeyShape& shape, int number) {
    // Key, name and components all come from the table's heap, so they live as long as the table
    // and the early returns have nothing to release.
    PDSKEY_S key = DSAllocKeyS(queue, table->heap);
    if (key == nullptr) {
        return nullptr;
    }
    key->nonunique = shape.duplicates ? 1 : 0;
    const std::string name = "IDX" + std::to_string(number);
    key->name = DBCStrAllocS(queue, table->heap, name.c_str(), DBC_NTS);
    for (const Part& part : shape.parts) {
        PDSCOMPONENT component = DSAllocComponentS(queue, table->heap);
        if (component == nullptr) {
            return nullptr;
        }
        component->offset = part.offset;
        component->length = part.length;
        // Inserting at components + 1 appends, which keeps the parts in the file's order.
        DSInsertComponentS(queue, key, key->components + 1, component);
    }
    return key;
}

// The description's keys in the file's order, those it lacks taken from the
// file; false with the reason when they cannot be.
bool MatchKeys(DBCHANDLE queue, PDSTABLE_S table, const std::vector<KeyShape>& file) {
    // The pointers are gathered before anything changes, because the last loop overwrites the same
    // slots of the key table.
    std::vector<PDSKEY_S> described;
    for (int k = 1; k <= table->keys; ++k) {
        described.push_back(DSKeyAt(table, k));
    }
    // One described key can answer for one key of the file only; two file keys over the same bytes
    // need two described keys.
    std::vector<bool> taken(described.size(), false);
    // Returns the first free match in the description's order. A search by place ignores the
    // duplicates flag on purpose: a key that differs only there is still paired, and is then
    // refused with the exact reason below.
    const auto take = [&](const KeyShape& wanted, bool by_place) -> PDSKEY_S {
        for (std::size_t d = 0; d < described.size(); ++d) {
            if (taken[d] || described[d] == nullptr) {
                continue;
            }
            const KeyShape shape = ShapeOf(*described[d]);
            if (by_place ? shape.parts == wanted.parts : shape.duplicates == wanted.duplicates) {
                taken[d] = true;
                return described[d];
            }
        }
        return nullptr;
    };
    // Keys by their place first, so that a key the file cannot place takes
    // only what no placed key claims.
    std::vector<PDSKEY_S> chosen(file.size(), nullptr);
    // Say file key 1 is not placed, key 2 lies at 0/4, both unique, and the table describes X at
    // 0/4 and Y at 10/2. Going by file order alone, key 1 would take X; with placed keys first,
    // key 2 gets X and key 1 gets Y.
    for (bool placed : {true, false}) {
        for (std::size_t f = 0; f < file.size(); ++f) {
            if (file[f].placed() == placed) {
                chosen[f] = take(file[f], placed);
            }
        }
    }
    std::vector<PDSKEY_S> ordered;
    for (std::size_t f = 0; f < file.size(); ++f) {
        PDSKEY_S key = chosen[f];
        // Only a placed key can fail here, as the others were paired by this very flag.
        if (key != nullptr && (key->nonunique != 0) != file[f].duplicates) {
            Refuse(queue, "The table's key differs from the file's in allowing duplicates: ",
                   KeyText(file[f], f + 1));
            return false;
        }
        if (key == nullptr && !file[f].placed()) {
            Refuse(queue, "The file's key cannot be placed in the record; name it in the table: ",
                   KeyText(file[f], f + 1));
            return false;
        }
        // The check above has left only placed keys without a partner, so the file's shape has the
        // parts NewKey needs.
        if (key == nullptr) {
            key = NewKey(queue, table, file[f], static_cast<int>(f));
        }
        if (key == nullptr) {
            return false;
        }
        ordered.push_back(key);
    }
    // A described key nobody took has no index in the file. With keys described at 0/4 and 10/2
    // and a file that has just 0/4, the second is refused by name.
    for (std::size_t d = 0; d < described.size(); ++d) {
        if (!taken[d] && described[d] != nullptr) {
            Refuse(queue, "The table has a key the file does not have: ",
                   described[d]->name != nullptr ? described[d]->name : "");
            return false;
        }
    }
    for (int k = 1; k <= static_cast<int>(ordered.size()); ++k) {
        ks_tbput(table->keytable, k, ordered[static_cast<std::size_t>(k - 1)]);
    }
    // The count may have grown by keys taken from the file, so it is set before DSSetKeyColumnsS
    // works on the table.
    table->keys = static_cast<int>(ordered.size());
    return DSSetKeyColumnsS(queue, table) >= 0;
}

}  // namespace

DBCRETURN DSDescribeTableFileLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDSTABLE_S Table) {
    return ks::catalog::Guard(hMsgQueue, [&] {
        PCATALOGDATA catalog = ks::catalog::CatalogOf(hMsgQueue, hCatalog);
        if (catalog == nullptr || Table == nullptr) {
            return DBCGetMsgCodeS(hMsgQueue);
        }
        if (Table->filename == nullptr || *Table->filename == '\0') {
            Refuse(hMsgQueue, "The table names no file to describe: ",
                   Table->name != nullptr ? Table->name : "");
            return DBCGetMsgCodeS(hMsgQueue);
        }
        // Placing comes first because Table->filename is what the file handler is given below.
        if (!ks::catalog::PlaceTableFile(hMsgQueue, *catalog, Table)) {
            return DBCGetMsgCodeS(hMsgQueue);
        }
        std::vector<KSTCHAR_T> attributes(kAttributesMax, '\0');
        int capacity = kAttributesMax;
        int type = 0;
        const DBCRETURN found =
            FHGetFileInfoS(hMsgQueue, &type, Table->filename,
                           ks::catalog::FileMode(*catalog).c_str(), attributes.data(), &capacity);
        if (found == DBC_NO_DATA) {
            // The no-data code is reset before the error is registered, so that the code returned
            // from the queue is that of the refusal.
            DBCResetMsgCodeS(hMsgQueue, DBC_NO_DATA);
            Refuse(hMsgQueue, "The file to describe is not there or not readable: ",
                   Table->filename);
            return DBCGetMsgCodeS(hMsgQueue);
        }
        if (found < 0) {
            return found;
        }
        if (type != Table->filetype) {
            Refuse(hMsgQueue, "The file is not of the table's file type: ", Table->filename);
            return DBCGetMsgCodeS(hMsgQueue);
        }
        const long file_length = NumberValue(hMsgQueue, attributes.data(), "MaxRecLen");
        const long table_length = NumberValue(hMsgQueue, Table->attributes, "MaxRecLen");
        // A file that states no length passes unchecked. A file stating 120 is refused against a
        // table stating 100, and also against a table without attributes, which counts as 0.
        if (file_length > 0 && file_length != table_length) {
            Refuse(hMsgQueue, "The record length of the file differs from the table's: ",
                   std::to_string(file_length) + " bytes in the file, " +
                       std::to_string(table_length) + " in the table");
            return DBCGetMsgCodeS(hMsgQueue);
        }
        MatchKeys(hMsgQueue, Table, FileKeys(hMsgQueue, attributes.data()));
        return DBCGetMsgCodeS(hMsgQueue);
    });
}
