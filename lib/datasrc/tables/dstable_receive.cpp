// Receiving a table definition. The peer decides every count and position,
// so the items are collected first, each checked against what the "Table"
// and "Index" items announce, and the definition is put together at "End"
// only when it has arrived whole: memory follows what was received, never
// what was announced.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "lib/datasrc/tables/dscodes.h"
#include "lib/datasrc/tables/dstable_wire.h"
#include "lib/dbc/strings/attr.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/dbctable.h"
#include "lib/dbc/messages/dbctree.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/wire/dbccomm.h"
#include "lib/wire/wire_io.h"

namespace {

// Turns a stream of tagged texts back into a table definition in two phases. ReadItems parses each
// text into ItemPairs and files the result in maps keyed by position; Assemble then moves the
// entries into the table's own lists and resolves column names. The stream order matters: "Table"
// sets the bounds for "Column" and "Index", an "Index" has to come before its "Component" items,
// and a "Component" before its "ComponentColumns". A step that fails returns false, with a reason
// in `fault_` when the peer's data is to blame, and DSReceiveTableS then frees the table.
constexpr DBCLEN kTagMax = 128;
// Counts the terminating zero, so 4095 characters fit. DSSendTableS cuts its texts at 2047, well
// below this.
constexpr DBCLEN kItemTextMax = 4096;
// Longer than any 64-bit decimal needs: the longest, -9223372036854775808, has 20 characters.
constexpr std::size_t kNumberTextMax = 31;

// The pairs of one item text.
class ItemPairs {
  public:
    // Copies every keyword and value into strings of its own, so Text can hand out references
    // after the cursor is closed.
    ItemPairs(DBCHANDLE queue, const std::string& text) {
        DBCHANDLE cursor =
            DBCOpenAttributeStringS(queue, text.data(), static_cast<DBCLEN>(text.size()));
        // Without a cursor the object stays usable but empty: each Text is then empty and each
        // Number reads as 0.
        if (cursor == nullptr) {
            return;
        }
        while (PDBCATTR_S pair = DBCNextAttributeS(queue, cursor)) {
            pairs_.emplace_back(std::string(pair->keyword, pair->ckeyword),
                                std::string(pair->value, pair->cvalue));
        }
        DBCCloseAttributeStringS(queue, cursor);
    }
    // The value of the first pair whose keyword equals `keyword`; empty when none.
    const std::string& Text(const char* keyword) const {
        // The search runs in order of arrival, so of two pairs with the same keyword the first one
        // counts. The reference returned is good only as long as this object lives.
        for (const auto& [name, value] : pairs_) {
            if (DBCStrCmpS(name.c_str(), DBC_NTS, keyword, DBC_NTS) == 0) {
                return value;
            }
        }
        return empty_;
    }
    // A decimal value within [low, high]; an empty value is 0. False for
    // anything else.
    template <typename T>
    bool Number(const char* keyword, T& out, T low = std::numeric_limits<T>::min(),
                T high = std::numeric_limits<T>::max()) const {
        const std::string& text = Text(keyword);
        // A missing keyword and an empty value look the same here. The range still applies: a
        // missing "Sequence", whose low bound is 1, fails, while a missing "EmptyForNull" is a
        // valid 0.
        if (text.empty()) {
            out = 0;
            return low <= 0 && 0 <= high;
        }
        if (text.size() > kNumberTextMax) {
            return false;
        }
        std::int64_t value = 0;
        const char* end = text.data() + text.size();
        auto [stop, error] = std::from_chars(text.data(), end, value);
        // The text is read in 64 bits and compared before the cast, so a value too large for T is
        // refused, not wrapped. `stop != end` rejects trailing characters: "12x" stops after two
        // digits and fails.
        if (error != std::errc{} || stop != end || value < low || value > high) {
            return false;
        }
        out = static_cast<T>(value);
        return true;
    }

  private:
    std::vector<std::pair<std::string, std::string>> pairs_;
    std::string empty_;
};

// Null and empty names become one: the sender leaves out both, and both arrive here as null.
KSTCHAR_T* NameOrNull(DBCHANDLE queue, KSHEAP heap, const std::string& name) {
    return name.empty() ? nullptr : DBCStrAllocS(queue, heap, name.c_str(), DBC_NTS);
}

// The definition as it arrives: entries by their announced positions.
class Receiver {
  public:
    Receiver(DBCHANDLE queue, PDSTABLE_S table) : queue_(queue), table_(table) {}

    // Reads items up to "End"; false with the reason in `fault_` (or the
    // stream's own fault in the queue).
    bool ReadItems(DBCHANDLE connection, DBCHANDLE codes) {
        for (;;) {
            KSTCHAR_T tag[kTagMax];
            const auto tag_read =
                ks::wire::ReceiveWireString(queue_, connection, codes, tag, kTagMax);
            if (!tag_read.ok) {
                return false;
            }
            // "End" has no text after it, so it must be recognised before the next read, which
            // would otherwise take bytes that belong to whatever follows the definition.
            if (std::strcmp(tag, "End") == 0) {
                return true;
            }
            std::string text(kItemTextMax, '\0');
            const auto text_read =
                ks::wire::ReceiveWireString(queue_, connection, codes, text.data(), kItemTextMax);
            if (!text_read.ok) {
                return false;
            }
            // A cut text must not be parsed: pairs lost at its end would read as 0 or as null
            // names and pass for real values.
            if (text_read.cut) {
                return Fail("an item text longer than 4095 characters");
            }
            // Drops the zero padding of the buffer, so that text.size() is the length received.
            text.resize(std::strlen(text.c_str()));
            // The temporary ItemPairs lives until ReadItem returns, which is long enough for the
            // references that the item methods take from Text.
            if (!ReadItem(tag, ItemPairs(queue_, text))) {
                return false;
            }
        }
    }

    // Puts the collected entries into the definition; false when any is missing.
    bool Assemble() {
        // Comparing sizes is enough to find holes: positions are unique and lie between 1 and the
        // announced count. With "Columns=3", three entries can only be 1, 2 and 3.
        if (!table_seen_ || static_cast<int>(columns_.size()) != table_->columns ||
            static_cast<int>(keys_.size()) != table_->keys) {
            return Fail("a definition with missing columns or keys");
        }
        for (auto& [sequence, column] : columns_) {
            // The lookup has to come before this column is inserted, or it could find the column
            // itself. All columns go in before the first key, because AssembleKey looks them up by
            // name.
            if (DSGetColumnByNameS(queue_, table_, column->name != nullptr ? column->name : "",
                                   DBC_NTS) != nullptr) {
                return Fail("a definition with two columns of one name");
            }
            // The same column object is entered twice, by number in `columntable` and in
            // `columntree`; nothing is copied.
            DBCPutTableS(queue_, table_->columntable, sequence, column);
            DBCInsertTreeS(queue_, table_->columntree, column);
        }
        for (auto& [number, key] : keys_) {
            if (!AssembleKey(number, key)) {
                return false;
            }
            DBCPutTableS(queue_, table_->keytable, number, key);
        }
        // The results of the put and insert calls above are not looked at, so an error they
        // registered shows only in the queue.
        return DBCGetMsgCodeS(queue_) != DBC_ERROR;
    }

    // Null when the failure came from the stream or from an allocation; the caller then adds no
    // protocol error of its own.
    const char* fault() const { return fault_; }

  private:
    using ComponentPlace = std::pair<int, int>;

    // Returns false so that a check can record its reason and leave in one statement. The text is
    // kept as a pointer, so it has to be a literal or live as long as the receiver.
    bool Fail(const char* reason) {
        fault_ = reason;
        return false;
    }

    bool ReadItem(const char* tag, const ItemPairs& item) {
        if (std::strcmp(tag, "Table") == 0) {
            return ReceiveTableData(item);
        }
        if (std::strcmp(tag, "Column") == 0) {
            return ReceiveColumnData(item);
        }
        if (std::strcmp(tag, "Index") == 0) {
            return ReceiveIndexData(item);
        }
        if (std::strcmp(tag, "Component") == 0) {
            return ReceiveComponentData(item);
        }
        if (std::strcmp(tag, "ComponentColumns") == 0) {
            return ReceiveComponentColumnData(item);
        }
        return true;  // an item of a later version: read and ignored
    }

    bool ReceiveTableData(const ItemPairs& item) {
        // A second item would change the bounds after columns and keys had already been checked
        // against the first ones.
        if (table_seen_) {
            return Fail("a second \"Table\" item");
        }
        table_seen_ = true;
        const std::string& filetype = item.Text("FileType");
        table_->schema = NameOrNull(queue_, table_->heap, item.Text("Schema"));
        table_->name = NameOrNull(queue_, table_->heap, item.Text("Name"));
        table_->filename = NameOrNull(queue_, table_->heap, item.Text("FileName"));
        table_->attributes = NameOrNull(queue_, table_->heap, item.Text("Attributes"));
        table_->filetype =
            DSFileTypeFromStringS(filetype.c_str(), static_cast<DBCLEN>(filetype.size()));
        // Columns and Keys have a low bound of 0 because they serve as upper bounds for positions;
        // Rows takes the full range of its type.
        if (!item.Number("Columns", table_->columns, 0) || !item.Number("Keys", table_->keys, 0) ||
            !item.Number("Rows", table_->rows)) {
            return Fail("a \"Table\" item with a count that is no number or negative");
        }
        return true;
    }

    bool ReceiveColumnData(const ItemPairs& item) {
        int sequence = 0;
        // With "Columns=5" the positions 1 to 5 pass, once each. A missing "Sequence" reads as 0
        // and fails.
        if (!item.Number("Sequence", sequence, 1, table_->columns) || columns_.contains(sequence)) {
            return Fail("a \"Column\" item outside the announced columns or sent twice");
        }
        PDSCOLUMN_S column = DSAllocColumnS(queue_, table_->heap);
        // An allocation failure is not the peer's fault, so it leaves `fault_` null.
        if (column == nullptr) {
            return false;
        }
        column->sequence = sequence;
        column->name = NameOrNull(queue_, table_->heap, item.Text("Name"));
        // The byte fields name the template argument explicitly, since the literals 0 and 1 are
        // ints and T could not be deduced from both them and the field.
        const KSBYTE_T kByteMax = std::numeric_limits<KSBYTE_T>::max();
        if (!item.Number("Offset", column->offset) || !item.Number("SqlType", column->sqltype) ||
            !item.Number("Length", column->length) ||
            !item.Number("Precision", column->precision) || !item.Number("Scale", column->scale) ||
            !item.Number("Nullable", column->nullable) ||
            !item.Number("NativeType", column->nativetype) ||
            !item.Number("SubType", column->subtype) ||
            !item.Number<KSBYTE_T>("IndexSort", column->indexsort, 0, kByteMax) ||
            !item.Number<KSBYTE_T>("NoTranslation", column->notranslation, 0, kByteMax) ||
            !item.Number<KSBYTE_T>("NullDefault", column->nulldefault, 0, kByteMax) ||
            !item.Number<KSBYTE_T>("EmptyForNull", column->emptyfornull, 0, 1)) {
            return Fail("a \"Column\" item with a field that does not fit");
        }
        columns_.emplace(sequence, column);
        return true;
    }

    bool ReceiveIndexData(const ItemPairs& item) {
        int number = 0;
        if (!item.Number("Key", number, 1, table_->keys) || keys_.contains(number)) {
            return Fail("an \"Index\" item outside the announced keys or sent twice");
        }
        PDSKEY_S key = DSAllocKeyS(queue_, table_->heap);
        if (key == nullptr) {
            return false;
        }
        key->name = NameOrNull(queue_, table_->heap, item.Text("Name"));
        // The component count is only stored here. It bounds the "Component" items of this key,
        // and AssembleKey later demands that each of them came.
        if (!item.Number("NonUnique", key->nonunique) ||
            !item.Number("Components", key->components, 0)) {
            return Fail("an \"Index\" item with a field that does not fit");
        }
        keys_.emplace(number, key);
        return true;
    }

    bool ReceiveComponentData(const ItemPairs& item) {
        int number = 0;
        int position = 0;
        if (!item.Number("Key", number)) {
            return Fail("a \"Component\" item without a key number");
        }
        // Only keys already received are found. Skipping the item hides nothing: should the
        // "Index" come later and announce this component, AssembleKey finds it missing and fails.
        auto key = keys_.find(number);
        if (key == keys_.end()) {
            return true;  // a component of a key that is not there
        }
        if (!item.Number("Component", position, 1, key->second->components) ||
            components_.contains({number, position})) {
            return Fail("a \"Component\" item outside the announced components or sent twice");
        }
        PDSCOMPONENT component = DSAllocComponentS(queue_, table_->heap);
        if (component == nullptr) {
            return false;
        }
        // "Columns" is a promise about the "ComponentColumns" item still to come; AssembleKey
        // compares the two.
        if (!item.Number("Offset", component->offset) ||
            !item.Number("Length", component->length) ||
            !item.Number("Cardinality", component->cardinality) ||
            !item.Number("Columns", component->columns, 0)) {
            return Fail("a \"Component\" item with a field that does not fit");
        }
        components_.emplace(ComponentPlace{number, position}, component);
        return true;
    }

    bool ReceiveComponentColumnData(const ItemPairs& item) {
        ComponentPlace place;
        if (!item.Number("Key", place.first) || !item.Number("Component", place.second)) {
            return Fail("a \"ComponentColumns\" item without its component");
        }
        if (!components_.contains(place)) {
            return true;  // columns of a component that is not there
        }
        if (component_columns_.contains(place)) {
            return Fail("a \"ComponentColumns\" item sent twice");
        }
        std::vector<std::string> names;
        const std::string& list = item.Text("Columns");
        DBCHANDLE cursor =
            DBCOpenSeparatedListS(queue_, list.data(), static_cast<DBCLEN>(list.size()));
        if (cursor == nullptr) {
            return false;
        }
        while (PDBCSTRING_S name = DBCNextSeparatedItemS(queue_, cursor)) {
            // An item without data is kept as an empty name, so the number of names and their
            // positions stay those of the list.
            names.emplace_back(name->data != nullptr ? std::string(name->data, name->length) : "");
        }
        DBCCloseSeparatedListS(queue_, cursor);
        component_columns_.emplace(place, std::move(names));
        return true;
    }

    // The key's components, each with the columns its names give.
    bool AssembleKey(int number, PDSKEY_S key) {
        // A huge announced count costs little: with "Components=1000000" and one item received,
        // the loop ends at c = 2.
        for (int c = 1; c <= key->components; ++c) {
            auto found = components_.find({number, c});
            if (found == components_.end()) {
                return Fail("a key with missing components");
            }
            PDSCOMPONENT component = found->second;
            auto names = component_columns_.find({number, c});
            // No "ComponentColumns" item counts as zero names, which matches a component that
            // announced "Columns=0"; the sender writes no such item for it.
            const std::size_t count = names != component_columns_.end() ? names->second.size() : 0;
            if (count != static_cast<std::size_t>(component->columns)) {
                return Fail("a component whose column list does not match its count");
            }
            for (std::size_t j = 0; j < count; ++j) {
                const std::string& name = names->second[j];
                // The lookup gives the column object already in the table, so the component shares
                // it. A column renamed or moved later is seen through both.
                PDSCOLUMN_S column = DSGetColumnByNameS(queue_, table_, name.c_str(), DBC_NTS);
                if (column == nullptr) {
                    return Fail("a component column that the definition does not hold");
                }
                DBCPutTableS(queue_, component->columntable, static_cast<int>(j) + 1, column);
            }
            DBCPutTableS(queue_, key->componenttable, c, component);
        }
        return true;
    }

    DBCHANDLE queue_;
    // Not owned: the receiver fills it, and DSReceiveTableS frees or returns it.
    PDSTABLE_S table_;
    bool table_seen_ = false;
    const char* fault_ = nullptr;
    std::map<int, PDSCOLUMN_S> columns_;
    std::map<int, PDSKEY_S> keys_;
    std::map<ComponentPlace, PDSCOMPONENT> components_;
    // Holds names, not columns, because a key's items may arrive before the columns they refer to;
    // they are resolved in AssembleKey.
    std::map<ComponentPlace, std::vector<std::string>> component_columns_;
};

}  // namespace

PDSTABLE_S DSReceiveTableS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable) {
    const std::int32_t follows = DBCReceiveLongS(hMsgQueue, hConnect, hCodeTable);
    if (follows == 0 || DBCGetMsgCodeS(hMsgQueue) == DBC_ERROR) {
        return nullptr;
    }
    PDSTABLE_S table = DSAllocTableS(hMsgQueue);
    if (table == nullptr) {
        return nullptr;
    }
    Receiver receiver(hMsgQueue, table);
    // Assemble runs only after "End" was read, so its checks see the complete set of items.
    const bool whole = receiver.ReadItems(hConnect, hCodeTable) && receiver.Assemble();
    if (!whole && receiver.fault() != nullptr) {
        ks::wire::ReportProtocolError(hMsgQueue, receiver.fault());
    }
    // The queue is asked as well, since a failed string allocation, for instance, need not have
    // made any step return false.
    if (!whole || DBCGetMsgCodeS(hMsgQueue) == DBC_ERROR) {
        DSFreeTableS(hMsgQueue, table);
        return nullptr;
    }
    return table;
}
