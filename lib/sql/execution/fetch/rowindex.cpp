// unity: alone
// The index of a table's rows by one column or expression, in the run
// unit's heap.
#include "lib/sql/execution/fetch/rowindex.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/values/value.h"
#include "lib/sql/execution/fetch/rowfetcher.h"

namespace ks::sql::execution {
namespace {

// Above this many bytes of rows the table is read again for every value.
constexpr std::size_t kMaxIndexBytes = std::size_t{256} << 20;

const DBCVALUE kNoValue{};

struct Entry {
    DBCVALUE value;  // the column's value, its bytes in the heap
    const KSBYTE_T* record;
    DBCLEN length;
    std::uint32_t order;  // the row's place in the table, which keeps equal values in it
};

struct Rows {
    enum State { kUnusable, kOrdered };
    State state;
    int type;  // the type of every value that is not NULL; NULL when all are
    Entry* entries;
    std::size_t count;
    std::size_t next;  // the range handed out
    std::size_t end;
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
            return Place(static_cast<KSBYTE_T*>(DBCAllocS(queue_, heap_, size)), bytes, length);
        }
        if (size > left_) {
            block_ = static_cast<KSBYTE_T*>(DBCAllocS(queue_, heap_, kBlockBytes));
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

  private:
    static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

    static KSBYTE_T* Place(KSBYTE_T* copy, const void* bytes, DBCLEN length) {
        if (copy != nullptr && length > 0) {
            std::memcpy(copy, bytes, static_cast<std::size_t>(length));
        }
        return copy;
    }

    DBCHANDLE queue_;
    KSHEAP heap_;
    KSBYTE_T* block_ = nullptr;
    std::size_t left_ = 0;
    Entry* entries_ = nullptr;
    std::size_t count_ = 0;
    std::size_t capacity_ = 0;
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

// Reads every row of the table that passes its own WHERE terms into
// `rows`, ordered by the indexed value (in the order read without a
// lookup); kUnusable when a value has no
// order or cannot be computed (the plain read meets the error, if the
// conditions before it let the row reach it), the rows are too many or a
// row is more than its record. False on error.
bool Build(DBCHANDLE queue, PRUNUNIT unit, const DMBASETABLE_S& base, Rows& rows) {
    KSHEAP heap = DBCRunUnitGetHeapS(queue, unit);
    DBCHANDLE handle = CellPointer(queue, unit, base.handle);
    const DMROWINDEX_S& index = *base.rowindex;
    const bool lookup = index.predicate != nullptr;
    const auto* column =
        index.column != nullptr
            ? static_cast<const DBCVALUE*>(CellPointer(queue, unit, index.column->value))
            : nullptr;
    if (heap == nullptr || handle == nullptr || (index.column != nullptr && column == nullptr)) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR,
                        "Row index of a table not open: ", base.name != nullptr ? base.name : "");
        return false;
    }
    DBCHANDLE scratch = nullptr;
    if (((lookup && index.column == nullptr) || index.filters != nullptr) &&
        (scratch = DBCCreateMsgQueueS(queue)) == nullptr) {
        return false;
    }
    const std::unique_ptr<void, void (*)(void*)> scratch_owner(scratch, [](void* q) {
        if (q != nullptr) {
            DBCDestroyMsgQueueS(q);
        }
    });
    Store store(queue, heap);
    std::size_t bytes = 0;
    bool usable = true;
    rows.type = DBC_VALUE_NULL;
    DBCRETURN code = DSFetchS(queue, handle, DS_FETCH_POSITION, 0, 0, DS_POS_FIRST, nullptr);
    while (usable && (code == DBC_SUCCESS || code == DBC_SUCCESS_WITH_INFO)) {
        const KSBYTE_T* record = nullptr;
        const DBCLEN length = DSCurrentRecordS(queue, handle, &record);
        if (length >= 0 && !Kept(scratch, unit, index.filters)) {
            code = DSFetchS(queue, handle, DS_FETCH_NEXT, 0, 0, 0, nullptr);
            continue;
        }
        const DBCVALUE* value = lookup ? IndexedValue(scratch, unit, index, column) : &kNoValue;
        usable = length >= 0 && value != nullptr &&
                 (value->type == DBC_VALUE_NULL ||
                  (ks::dbc::IsOrderedType(value->type) &&
                   (rows.type == DBC_VALUE_NULL || value->type == rows.type)));
        bytes += static_cast<std::size_t>(std::max<DBCLEN>(length, 0)) + sizeof(Entry);
        usable = usable && bytes <= kMaxIndexBytes && store.count() < UINT32_MAX;
        if (!usable) {
            break;
        }
        if (value->type != DBC_VALUE_NULL) {
            rows.type = value->type;
        }
        Entry entry{
            {}, store.Copy(record, length), length, static_cast<std::uint32_t>(store.count())};
        if (entry.record == nullptr || !CopyValue(store, *value, entry.value) ||
            !store.Add(entry)) {
            return false;
        }
        code = DSFetchS(queue, handle, DS_FETCH_NEXT, 0, 0, 0, nullptr);
    }
    if (code == DBC_NO_DATA || !usable) {
        DBCResetMsgCodeS(queue, DBC_NO_DATA);
    }
    if (DBCGetMsgCodeS(queue) < 0 || DBCGetMsgCodeS(queue) == DBC_STILL_EXECUTING) {
        return false;
    }
    rows.state = usable ? Rows::kOrdered : Rows::kUnusable;
    if (!usable) {
        DBCFreeS(store.entries());
        return true;
    }
    // Sorted where they lie; equal values keep the order read, as a scan
    // gives them.
    if (lookup) {
        std::sort(store.entries(), store.entries() + store.count(),
                  [&](const Entry& a, const Entry& b) {
                      const int order = DBCCompareS(queue, &a.value, &b.value);
                      return order != 0 ? order < 0 : a.order < b.order;
                  });
    }
    rows.entries = store.entries();
    rows.count = store.count();
    return true;
}

Rows* RowsOf(DBCHANDLE queue, PRUNUNIT unit, const DMBASETABLE_S& base) {
    DMROWINDEX_S* index = base.rowindex;
    // A run unit's heap is emptied for its next run: an index of an
    // earlier one is gone.
    if (index->rows == nullptr || index->run != unit->run) {
        auto* rows =
            static_cast<Rows*>(DBCAllocS(queue, DBCRunUnitGetHeapS(queue, unit), sizeof(Rows)));
        if (rows == nullptr) {
            return nullptr;
        }
        *rows = Rows{Rows::kUnusable, DBC_VALUE_NULL, nullptr, 0, 0, 0};
        if (!Build(queue, unit, base, *rows)) {
            return nullptr;
        }
        index->rows = rows;
        index->run = unit->run;
    }
    return static_cast<Rows*>(index->rows);
}

// The rows whose value equals `probe`; all of them when the comparison
// cannot order it against theirs, so that the table's condition decides as
// on a plain read.
void Find(DBCHANDLE queue, Rows& rows, const DBCVALUE* probe) {
    rows.next = 0;
    rows.end = rows.count;
    if (probe == nullptr || !Comparable(probe->type, rows.type)) {
        return;
    }
    const Entry* first = rows.entries;
    const Entry* last = rows.entries + rows.count;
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

}  // namespace

bool UsesRowIndex(DBCHANDLE queue, PRUNUNIT unit, const DMBASETABLE_S& base) {
    if (base.rowindex == nullptr) {
        return false;
    }
    const Rows* rows = RowsOf(queue, unit, base);
    return rows != nullptr && rows->state == Rows::kOrdered;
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
    if (positioned->i == 0) {
        const DBCVALUE* probe =
            predicate != nullptr ? EvaluateValue(queue, unit, predicate->data.code) : nullptr;
        if (predicate != nullptr && probe == nullptr) {
            return DBCGetMsgCodeS(queue);
        }
        Find(queue, *rows, probe);
    }
    while (rows->next < rows->end) {
        const Entry& entry = rows->entries[rows->next++];
        if (DSSetCurrentRecordS(queue, handle, entry.record, entry.length) < 0) {
            return DBCGetMsgCodeS(queue);
        }
        positioned->i = 1;
        if (predicate == nullptr || EvaluateFilter(queue, unit, predicate->predicate)) {
            return DBCGetMsgCodeS(queue);
        }
        if (DBCGetMsgCodeS(queue) < 0) {
            return DBCGetMsgCodeS(queue);
        }
    }
    DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::sql::execution
