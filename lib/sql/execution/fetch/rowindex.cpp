// unity: alone
// The index of a table's rows by one column or expression, in the run
// unit's heap.
#include "lib/sql/execution/fetch/rowindex.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/values/value.h"
#include "lib/sql/execution/fetch/lentqueue.h"
#include "lib/sql/execution/fetch/rowfetcher.h"

namespace ks::sql::execution {
namespace {

// Above this many bytes of rows the table is read again for every value
// (by key, where key plans read it).
constexpr std::size_t kMaxIndexBytes = std::size_t{256} << 20;

// A table read by key turns to its index once the records its keyed starts
// have earned cover the table: each start earns this many (a record read
// in key order costs a third to a half of a keyed start), so that where
// the index never pays, the records read for it cost at most about half
// the keyed reads. A start that finds its row among the records read so
// far earns as many again for the keyed read it spares.
constexpr std::uint64_t kRecordsPerStart = 1;
// The records earned before the table is read on: each step after the
// first places the key once more.
constexpr std::uint64_t kStepRecords = 256;

const DBCVALUE kNoValue{};

struct Entry {
    DBCVALUE value;  // the column's value, its bytes in the heap
    const KSBYTE_T* record;
    DBCLEN length;
    std::uint32_t order;  // the row's place in the table, which keeps equal values in it
};

DBCEXECINTPTR* Cell(DBCHANDLE queue, PRUNUNIT unit, DBCLEN offset) {
    return static_cast<DBCEXECINTPTR*>(DBCGetDataAddressS(queue, unit, offset));
}

void* CellPointer(DBCHANDLE queue, PRUNUNIT unit, DBCLEN offset) {
    DBCEXECINTPTR* cell = Cell(queue, unit, offset);
    return cell != nullptr ? cell->p : nullptr;
}

bool Numeric(int type) {
    return type == DBC_VALUE_INTEGER || type == DBC_VALUE_DOUBLE || type == DBC_VALUE_DECIMAL;
}

// Whether the comparison orders a value of type `probe` against values of
// type `stored` without an error.
bool Comparable(int probe, int stored) {
    return probe == DBC_VALUE_NULL || stored == DBC_VALUE_NULL || probe == stored ||
           (Numeric(probe) && Numeric(stored)) ||
           ((probe == DBC_VALUE_TIMESTAMP || stored == DBC_VALUE_TIMESTAMP) &&
            (probe == DBC_VALUE_DATE || probe == DBC_VALUE_TIME || stored == DBC_VALUE_DATE ||
             stored == DBC_VALUE_TIME));
}

// The rows' bytes and their entries, in the run unit's heap: bytes are
// handed out one after another from blocks of kBlockBytes (no header per
// row), and the entries grow by doubling, each smaller array given back to
// the heap, which hands its memory out again for the blocks after it.
class Store {
  public:
    Store(DBCHANDLE queue, KSHEAP heap) : queue_(queue), heap_(heap) {}

    // A copy of `length` bytes; null when memory is short.
    KSBYTE_T* Copy(const void* bytes, DBCLEN length) {
        const auto size = static_cast<std::size_t>(std::max<DBCLEN>(length, 1));
        if (size > kBlockBytes / 4) {
            return Place(Block(size), bytes, length);
        }
        if (size > left_) {
            block_ = Block(kBlockBytes);
            left_ = block_ != nullptr ? kBlockBytes : 0;
            if (block_ == nullptr) {
                return nullptr;
            }
        }
        KSBYTE_T* copy = block_;
        block_ += size;
        left_ -= size;
        return Place(copy, bytes, length);
    }

    // Appends `entry`; false when memory is short.
    bool Add(const Entry& entry) {
        if (count_ == capacity_) {
            const std::size_t capacity = std::max<std::size_t>(2 * capacity_, 1024);
            auto* grown = static_cast<Entry*>(DBCAllocS(queue_, heap_, capacity * sizeof(Entry)));
            if (grown == nullptr) {
                return false;
            }
            std::copy(entries_, entries_ + count_, grown);
            DBCFreeS(entries_);
            entries_ = grown;
            capacity_ = capacity;
        }
        entries_[count_++] = entry;
        return true;
    }

    Entry* entries() const { return entries_; }
    std::size_t count() const { return count_; }
    KSHEAP heap() const { return heap_; }

    // Gives every block and the entries back to the heap.
    void Release() {
        while (blocks_ != nullptr) {
            void* block = blocks_;
            std::memcpy(&blocks_, block, sizeof blocks_);
            DBCFreeS(block);
        }
        DBCFreeS(entries_);
        *this = Store(queue_, heap_);
    }

  private:
    static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

    // `size` bytes behind a link to the block before, or null.
    KSBYTE_T* Block(std::size_t size) {
        auto* block = static_cast<KSBYTE_T*>(DBCAllocS(queue_, heap_, sizeof(void*) + size));
        if (block == nullptr) {
            return nullptr;
        }
        std::memcpy(block, &blocks_, sizeof blocks_);
        blocks_ = block;
        return block + sizeof(void*);
    }

    static KSBYTE_T* Place(KSBYTE_T* copy, const void* bytes, DBCLEN length) {
        if (copy != nullptr && length > 0) {
            std::memcpy(copy, bytes, static_cast<std::size_t>(length));
        }
        return copy;
    }

    DBCHANDLE queue_;
    KSHEAP heap_;
    void* blocks_ = nullptr;  // the last block taken, linked to those before
    KSBYTE_T* block_ = nullptr;
    std::size_t left_ = 0;
    Entry* entries_ = nullptr;
    std::size_t count_ = 0;
    std::size_t capacity_ = 0;
};

// The index being read while key plans serve the table.
struct Filling {
    Store store;
    std::size_t bytes = 0;
    std::uint64_t credit = 0;        // records earned that no step has read yet
    const KSBYTE_T* last = nullptr;  // the record the last step ended with; null before
    DBCLEN last_length = 0;
    // Whether the entries read so far can be searched for an integer: the
    // table's first key is the indexed column alone (one record a value)
    // and every value read in its order is an integer above the one before.
    bool ascending = false;
};

// The run of equal integers of an index that begins at `first`: a slot of
// an open-addressing table, empty while `count` is 0. The run's first
// record is kept beside its value, so that a probe of a unique value
// touches the slot and the record alone, not the entry between them.
struct Slot {
    const KSBYTE_T* record;
    std::int32_t value;
    std::uint32_t first;
    std::uint32_t count;
    DBCLEN length;
};

// Where integers are sought: each probe of a binary search of a large index
// is a miss of the processor's cache, a slot one or two.
struct Slots {
    Slot* slots;
    std::size_t mask;  // slots - 1, a power of two less one
    int shift;         // 64 less the bits of `mask`

    std::size_t Home(std::int32_t value) const {
        return static_cast<std::size_t>(
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(value)) *
             0x9E3779B97F4A7C15ULL) >>
            shift);
    }
};

struct Rows {
    enum State { kUnusable, kOrdered, kFilling };
    State state;
    int type;  // the type of every value that is not NULL; NULL when all are
    Entry* entries;
    std::size_t count;
    std::size_t next;  // the range handed out
    std::size_t end;
    Filling* filling;  // while kFilling
    bool exact;        // the rows handed out equal the value: no test of the equality
    Slots slots;       // over an index of integers (slots null otherwise)
    const KSBYTE_T* record = nullptr;  // the record of the row at `next` when its slot gave it
    DBCLEN length = 0;
    bool partial = false;  // while kFilling: this start's row was among the entries read so far
};

// A copy of `value` whose bytes lie in `store`; false when memory is short.
bool CopyValue(Store& store, const DBCVALUE& value, DBCVALUE& copy) {
    copy = value;
    copy.buffer = nullptr;
    copy.maxlength = 0;
    if (value.type == DBC_VALUE_CHAR) {
        const DBCLEN length = value.data.string.length == DBC_NTS
                                  ? static_cast<DBCLEN>(std::strlen(value.data.string.data))
                                  : value.data.string.length;
        auto* bytes = store.Copy(value.data.string.data, length);
        copy.data.string.data = reinterpret_cast<KSCHAR_T*>(bytes);
        copy.data.string.length = length;
        return bytes != nullptr;
    }
    if (value.type == DBC_VALUE_BINARY) {
        const DBCLEN length = value.data.binary.length == DBC_NTS
                                  ? static_cast<DBCLEN>(std::strlen(
                                        reinterpret_cast<const char*>(value.data.binary.data)))
                                  : value.data.binary.length;
        copy.data.binary.data = store.Copy(value.data.binary.data, length);
        copy.data.binary.length = length;
        return copy.data.binary.data != nullptr;
    }
    return true;
}

// The value a row is indexed by: its column's, or its expression's, which
// is computed with `scratch` taking its messages (null then).
const DBCVALUE* IndexedValue(DBCHANDLE scratch, PRUNUNIT unit, const DMROWINDEX_S& index,
                             const DBCVALUE* column) {
    if (index.column != nullptr) {
        return column;
    }
    const DBCVALUE* value = EvaluateValue(scratch, unit, index.tested);
    return value != nullptr && DBCGetMsgCodeS(scratch) >= 0 ? value : nullptr;
}

// Whether the current row passes the WHERE terms of the table alone; true
// when one cannot be computed (the fetcher's test meets it where a plain
// read would), `scratch` then emptied.
bool Kept(DBCHANDLE scratch, PRUNUNIT unit, KSLIST filters) {
    for (auto* node = filters != nullptr ? filters->first : nullptr; node != nullptr;
         node = node->next) {
        const auto* conjunct = static_cast<const DMCONJUNCT_S*>(node->element);
        const bool passes = EvaluateFilter(scratch, unit, conjunct->code);
        if (DBCGetMsgCodeS(scratch) < 0) {
            DBCFreeMsgsS(scratch);
            return true;
        }
        if (!passes) {
            return false;
        }
    }
    return true;
}

// How a step of reading the table into the index ended.
enum class Step {
    kEnd,       // every record read: the index is whole
    kMore,      // the step's records read, more lie behind them
    kUnusable,  // a value without an order, too many bytes, a row more than its record
    kFailed,    // an error, in the queue
};

// Reads the records of the table that pass its own WHERE terms into
// `filling`: all of them in the file's order, or with `limit` (not 0) that
// many records in the order of its first key (a unique one), going on
// after the record the step before ended with.
Step Fill(DBCHANDLE queue, PRUNUNIT unit, const DMBASETABLE_S& base, Rows& rows, Filling& filling,
          std::uint64_t limit) {
    DBCHANDLE handle = CellPointer(queue, unit, base.handle);
    const DMROWINDEX_S& index = *base.rowindex;
    const bool lookup = index.predicate != nullptr;
    const auto* column =
        index.column != nullptr
            ? static_cast<const DBCVALUE*>(CellPointer(queue, unit, index.column->value))
            : nullptr;
    if (handle == nullptr || (index.column != nullptr && column == nullptr)) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR,
                        "Row index of a table not open: ", base.name != nullptr ? base.name : "");
        return Step::kFailed;
    }
    DBCHANDLE scratch = nullptr;
    if (((lookup && index.column == nullptr) || index.filters != nullptr) &&
        (scratch = DBCCreateMsgQueueS(queue)) == nullptr) {
        return Step::kFailed;
    }
    const std::unique_ptr<void, void (*)(void*)> scratch_owner(scratch, [](void* q) {
        if (q != nullptr) {
            DBCDestroyMsgQueueS(q);
        }
    });
    Store& store = filling.store;
    bool usable = true;
    DBCRETURN code;
    if (limit == 0) {
        code = DSFetchS(queue, handle, DS_FETCH_POSITION, 0, 0, DS_POS_FIRST, nullptr);
    } else if (filling.last == nullptr) {
        code = DSFetchS(queue, handle, DS_FETCH_POSITION, 1, 0, DS_POS_FIRST, nullptr);
    } else {
        code = DSSetCurrentRecordS(queue, handle, filling.last, filling.last_length);
        if (code >= 0) {
            code = DSFetchS(queue, handle, DS_FETCH_POSITION, 1, 0, DS_POS_GREATER, nullptr);
        }
    }
    std::uint64_t read = 0;
    while (usable && (code == DBC_SUCCESS || code == DBC_SUCCESS_WITH_INFO)) {
        const KSBYTE_T* record = nullptr;
        const DBCLEN length = DSCurrentRecordS(queue, handle, &record);
        ++read;
        if (length < 0 || Kept(scratch, unit, index.filters)) {
            const DBCVALUE* value = lookup ? IndexedValue(scratch, unit, index, column) : &kNoValue;
            usable = length >= 0 && value != nullptr &&
                     (value->type == DBC_VALUE_NULL ||
                      (ks::dbc::IsOrderedType(value->type) &&
                       (rows.type == DBC_VALUE_NULL || value->type == rows.type)));
            filling.bytes += static_cast<std::size_t>(std::max<DBCLEN>(length, 0)) + sizeof(Entry);
            usable = usable && filling.bytes <= kMaxIndexBytes && store.count() < UINT32_MAX;
            if (!usable) {
                break;
            }
            if (value->type != DBC_VALUE_NULL) {
                rows.type = value->type;
            }
            filling.ascending = filling.ascending && value->type == DBC_VALUE_INTEGER &&
                                (store.count() == 0 ||
                                 store.entries()[store.count() - 1].value.data.i < value->data.i);
            Entry entry{
                {}, store.Copy(record, length), length, static_cast<std::uint32_t>(store.count())};
            if (entry.record == nullptr || !CopyValue(store, *value, entry.value) ||
                !store.Add(entry)) {
                return Step::kFailed;
            }
        }
        if (limit != 0 && read >= limit) {
            // The next step goes on after this record.
            filling.bytes += static_cast<std::size_t>(length);
            filling.last = store.Copy(record, length);
            filling.last_length = length;
            return filling.last != nullptr ? Step::kMore : Step::kFailed;
        }
        code = DSFetchS(queue, handle, DS_FETCH_NEXT, 0, 0, 0, nullptr);
    }
    if (code == DBC_NO_DATA || !usable) {
        DBCResetMsgCodeS(queue, DBC_NO_DATA);
    }
    if (DBCGetMsgCodeS(queue) < 0 || DBCGetMsgCodeS(queue) == DBC_STILL_EXECUTING) {
        return Step::kFailed;
    }
    return usable ? Step::kEnd : Step::kUnusable;
}

// The slots of the runs of equal integers of `entries` (sorted, NULLs
// first), at most half of them taken; none (null) when they would take the
// index past its bytes or memory is short.
Slots SlotsOf(DBCHANDLE queue, KSHEAP heap, const Entry* entries, std::size_t count,
              std::size_t bytes) {
    const Slots none{nullptr, 0, 64};
    std::size_t runs = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (entries[i].value.type == DBC_VALUE_INTEGER &&
            (runs == 0 || i == 0 || entries[i - 1].value.type != DBC_VALUE_INTEGER ||
             entries[i - 1].value.data.i != entries[i].value.data.i)) {
            ++runs;
        }
    }
    if (runs == 0) {
        return none;
    }
    std::size_t size = 2;
    int bits = 1;
    while (size < 2 * runs) {
        size *= 2;
        ++bits;
    }
    if (bytes + size * sizeof(Slot) > kMaxIndexBytes) {
        return none;
    }
    // Without memory for them the index is searched as it is: the message
    // goes to a queue of its own.
    DBCHANDLE scratch = DBCCreateMsgQueueS(queue);
    auto* slots = scratch != nullptr
                      ? static_cast<Slot*>(DBCAllocS(scratch, heap, size * sizeof(Slot)))
                      : nullptr;
    if (scratch != nullptr) {
        DBCDestroyMsgQueueS(scratch);
    }
    if (slots == nullptr) {
        return none;
    }
    std::fill(slots, slots + size, Slot{nullptr, 0, 0, 0, 0});
    Slots table{slots, size - 1, 64 - bits};
    for (std::size_t i = 0; i < count;) {
        std::size_t end = i + 1;
        if (entries[i].value.type != DBC_VALUE_INTEGER) {
            i = end;
            continue;
        }
        const std::int32_t value = entries[i].value.data.i;
        while (end < count && entries[end].value.data.i == value) {
            ++end;
        }
        std::size_t at = table.Home(value);
        while (slots[at].count != 0) {
            at = (at + 1) & table.mask;
        }
        slots[at] = Slot{entries[i].record, value, static_cast<std::uint32_t>(i),
                         static_cast<std::uint32_t>(end - i), entries[i].length};
        i = end;
    }
    return table;
}

// Makes the rows read the index: sorted by the indexed value where they
// lie, equal values in the order read, as a scan gives them (in the order
// read without a lookup). Integers read rising lie sorted already.
void Complete(DBCHANDLE queue, const DMROWINDEX_S& index, Rows& rows, Filling& filling) {
    Store& store = filling.store;
    if (index.predicate != nullptr && !filling.ascending) {
        std::sort(store.entries(), store.entries() + store.count(),
                  [&](const Entry& a, const Entry& b) {
                      const int order = DBCCompareS(queue, &a.value, &b.value);
                      return order != 0 ? order < 0 : a.order < b.order;
                  });
    }
    rows.entries = store.entries();
    rows.count = store.count();
    rows.state = Rows::kOrdered;
    rows.filling = nullptr;
    if (index.predicate != nullptr && rows.type == DBC_VALUE_INTEGER) {
        rows.slots = SlotsOf(queue, store.heap(), rows.entries, rows.count, filling.bytes);
    }
}

// Whether the table's first key is the indexed column's field alone, so
// that the table holds one record at most for each of its values.
bool FirstKeyIsTheColumn(const DMBASETABLE_S& base) {
    const DSCOLUMN_S* column =
        base.rowindex->column != nullptr ? base.rowindex->column->column : nullptr;
    const DSKEY_S* key =
        base.table != nullptr && base.table->keys > 0 ? DSKeyAt(base.table, 1) : nullptr;
    const DSCOMPONENT* component = key != nullptr && key->nonunique == 0 && key->components == 1
                                       ? DSComponentAt(key, 1)
                                       : nullptr;
    return column != nullptr && component != nullptr && column->indicator == 0 &&
           component->offset == column->offset && component->length == column->length;
}

// The index of this run: read whole at once (kOrdered, or kUnusable when a
// value has no order or cannot be computed, the rows are too many or a row
// is more than its record: the plain read then meets the error, if the
// conditions before it let the row reach it), or for a table key plans
// read, to be read step by step as they earn it (kFilling). Null on error.
Rows* RowsOf(DBCHANDLE queue, PRUNUNIT unit, const DMBASETABLE_S& base) {
    DMROWINDEX_S* index = base.rowindex;
    // A run unit's heap is emptied for its next run: an index of an
    // earlier one is gone.
    if (index->rows != nullptr && index->run == unit->run) {
        return static_cast<Rows*>(index->rows);
    }
    KSHEAP heap = DBCRunUnitGetHeapS(queue, unit);
    void* rows_block = heap != nullptr ? DBCAllocS(queue, heap, sizeof(Rows)) : nullptr;
    void* filling_block = rows_block != nullptr ? DBCAllocS(queue, heap, sizeof(Filling)) : nullptr;
    if (filling_block == nullptr) {
        DBCFreeS(rows_block);
        if (DBCGetMsgCodeS(queue) >= 0) {
            DBCRegisterMsgS(queue, "HY001", 0, DBC_ERROR, "Not enough memory for a row index");
        }
        return nullptr;
    }
    auto* filling = new (filling_block) Filling{Store(queue, heap)};
    filling->ascending = index->keyed != 0 && FirstKeyIsTheColumn(base);
    auto* rows = new (rows_block) Rows{
        Rows::kFilling, DBC_VALUE_NULL, nullptr, 0, 0, 0, filling, false, Slots{nullptr, 0, 64}};
    if (index->keyed == 0) {
        const Step step = Fill(queue, unit, base, *rows, *filling, 0);
        if (step == Step::kFailed) {
            filling->store.Release();
            return nullptr;
        }
        if (step == Step::kEnd) {
            Complete(queue, *index, *rows, *filling);
        } else {
            filling->store.Release();
            rows->state = Rows::kUnusable;
        }
    }
    index->rows = rows;
    index->run = unit->run;
    return rows;
}

// The rows whose value equals `probe`; all of them when the comparison
// cannot order it against theirs, so that the table's condition decides as
// on a plain read.
void Find(DBCHANDLE queue, Rows& rows, const DBCVALUE* probe) {
    rows.next = 0;
    rows.end = rows.count;
    rows.exact = false;
    rows.record = nullptr;
    if (probe == nullptr || !Comparable(probe->type, rows.type)) {
        return;
    }
    const Entry* first = rows.entries;
    const Entry* last = rows.entries + rows.count;
    if (probe->type == DBC_VALUE_INTEGER && rows.slots.slots != nullptr) {
        rows.exact = true;
        rows.end = 0;
        for (std::size_t at = rows.slots.Home(probe->data.i); rows.slots.slots[at].count != 0;
             at = (at + 1) & rows.slots.mask) {
            const Slot& slot = rows.slots.slots[at];
            if (slot.value == probe->data.i) {
                rows.next = slot.first;
                rows.end = std::size_t{slot.first} + slot.count;
                rows.record = slot.record;
                rows.length = slot.length;
                break;
            }
        }
        return;
    }
    if (probe->type == DBC_VALUE_INTEGER && rows.type == DBC_VALUE_INTEGER) {
        // Integers among integers and NULLs, which sort first: the rows
        // found equal the probe, no test needed.
        struct Order {
            static bool Below(const DBCVALUE& a, std::int64_t b) {
                return a.type == DBC_VALUE_NULL || a.data.i < b;
            }
            bool operator()(const Entry& a, std::int64_t b) const { return Below(a.value, b); }
            bool operator()(std::int64_t a, const Entry& b) const {
                return b.value.type != DBC_VALUE_NULL && a < b.value.data.i;
            }
        };
        const auto range =
            std::equal_range(first, last, static_cast<std::int64_t>(probe->data.i), Order{});
        rows.next = static_cast<std::size_t>(range.first - first);
        rows.end = static_cast<std::size_t>(range.second - first);
        rows.exact = true;
        return;
    }
    const auto range = std::equal_range(first, last, *probe, [&](const auto& a, const auto& b) {
        if constexpr (std::is_same_v<std::decay_t<decltype(a)>, Entry>) {
            return DBCCompareS(queue, &a.value, &b) < 0;
        } else {
            return DBCCompareS(queue, &a, &b.value) < 0;
        }
    });
    rows.next = static_cast<std::size_t>(range.first - first);
    rows.end = static_cast<std::size_t>(range.second - first);
}

// Whether the entries read so far into `filling` hold the row whose
// integer equals the value of the index's equality: `rows` then hands it
// out, and the keyed read it spares earns the index a record more. A row
// the table's own WHERE terms leave out is not among them, nor one not
// read yet, and a value computed with any report is left to the keyed read
// to compute again: the start then reads by key as before.
bool FindRead(PRUNUNIT unit, const DMBASETABLE_S& base, Rows& rows, Filling& filling) {
    if (!filling.ascending || filling.store.count() == 0) {
        return false;
    }
    const LentQueue lent(unit);
    DBCHANDLE scratch = lent.get();
    const DBCVALUE* probe = scratch != nullptr
                                ? EvaluateValue(scratch, unit, base.rowindex->predicate->data.code)
                                : nullptr;
    if (probe == nullptr || DBCGetMsgCodeS(scratch) != DBC_SUCCESS ||
        probe->type != DBC_VALUE_INTEGER) {
        return false;
    }
    const Entry* first = filling.store.entries();
    const Entry* last = first + filling.store.count();
    const Entry* found =
        std::lower_bound(first, last, probe->data.i,
                         [](const Entry& e, std::int32_t v) { return e.value.data.i < v; });
    if (found == last || found->value.data.i != probe->data.i) {
        return false;
    }
    rows.next = 0;
    rows.end = 1;
    rows.exact = true;
    rows.record = found->record;
    rows.length = found->length;
    rows.partial = true;
    filling.credit += kRecordsPerStart;
    return true;
}

}  // namespace

bool UsesRowIndex(DBCHANDLE queue, PRUNUNIT unit, const DMBASETABLE_S& base) {
    if (base.rowindex == nullptr) {
        return false;
    }
    Rows* rows = RowsOf(queue, unit, base);
    if (rows == nullptr || rows->state != Rows::kFilling) {
        return rows != nullptr && rows->state == Rows::kOrdered;
    }
    // Only a start of the table changes how it is read.
    const DBCEXECINTPTR* positioned = Cell(queue, unit, base.positioned);
    if (positioned == nullptr || positioned->i != 0) {
        // A start the entries read so far served goes on with them.
        return positioned != nullptr && rows->partial;
    }
    rows->partial = false;
    Filling& filling = *rows->filling;
    filling.credit += kRecordsPerStart;
    if (filling.credit < kStepRecords) {
        return FindRead(unit, base, *rows, filling);
    }
    const Step step = Fill(queue, unit, base, *rows, filling, filling.credit);
    filling.credit = 0;
    switch (step) {
        case Step::kEnd:
            Complete(queue, *base.rowindex, *rows, filling);
            return true;
        case Step::kMore:
            return FindRead(unit, base, *rows, filling);
        case Step::kUnusable:
            // Past the index's bounds the key plans go on alone.
            filling.store.Release();
            rows->state = Rows::kUnusable;
            rows->filling = nullptr;
            return false;
        case Step::kFailed:
            break;
    }
    return false;
}

DBCRETURN FetchWithRowIndex(DBCHANDLE queue, PRUNUNIT unit, const DMBASETABLE_S& base) {
    Rows* rows = RowsOf(queue, unit, base);
    DBCHANDLE handle = CellPointer(queue, unit, base.handle);
    DBCEXECINTPTR* positioned = Cell(queue, unit, base.positioned);
    if (rows == nullptr || handle == nullptr || positioned == nullptr) {
        return DBCGetMsgCodeS(queue);
    }
    // Without a lookup every row is handed out, the table's conditions
    // testing them where the fetcher reads it.
    const DMACCESSPREDICATE_S* predicate = base.rowindex->predicate;
    if (positioned->i == 0 && !(rows->state == Rows::kFilling && rows->partial)) {
        const DBCVALUE* probe =
            predicate != nullptr ? EvaluateValue(queue, unit, predicate->data.code) : nullptr;
        if (predicate != nullptr && probe == nullptr) {
            return DBCGetMsgCodeS(queue);
        }
        Find(queue, *rows, probe);
    }
    while (rows->next < rows->end) {
        const KSBYTE_T* record = rows->record;
        DBCLEN length = rows->length;
        if (record == nullptr) {
            const Entry& entry = rows->entries[rows->next];
            record = entry.record;
            length = entry.length;
        }
        ++rows->next;
        rows->record = nullptr;
        if (DSSetCurrentRecordS(queue, handle, record, length) < 0) {
            return DBCGetMsgCodeS(queue);
        }
        positioned->i = 1;
        if (predicate == nullptr || rows->exact ||
            EvaluateFilter(queue, unit, predicate->predicate)) {
            return DBCGetMsgCodeS(queue);
        }
        if (DBCGetMsgCodeS(queue) < 0) {
            return DBCGetMsgCodeS(queue);
        }
    }
    DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
    return DBCGetMsgCodeS(queue);
}

bool RowIndexSpent(DBCHANDLE queue, PRUNUNIT unit, const DMBASETABLE_S& base) {
    const DMROWINDEX_S* index = base.rowindex;
    if (index == nullptr || index->rows == nullptr || index->run != unit->run) {
        return false;
    }
    const auto& rows = *static_cast<const Rows*>(index->rows);
    const DBCEXECINTPTR* positioned = Cell(queue, unit, base.positioned);
    return (rows.state == Rows::kOrdered || (rows.state == Rows::kFilling && rows.partial)) &&
           positioned != nullptr && positioned->i != 0 && rows.next >= rows.end;
}

const DMPREDICATE_S* RowIndexMatched(const DMBASETABLE_S& base, PRUNUNIT unit) {
    const DMROWINDEX_S* index = base.rowindex;
    if (index == nullptr || index->predicate == nullptr || index->rows == nullptr ||
        index->run != unit->run) {
        return nullptr;
    }
    // Once ordered, the index hands out every row of the table; `exact`
    // rows were found equal to the value, integer to integer.
    const auto& rows = *static_cast<const Rows*>(index->rows);
    const bool serving =
        rows.state == Rows::kOrdered || (rows.state == Rows::kFilling && rows.partial);
    return serving && rows.exact ? index->predicate->source : nullptr;
}

}  // namespace ks::sql::execution
