// Rows of an open table: positioning and reading, the end of a key range,
// inserting, rewriting and deleting records.
#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/recordsread.h"
#include "lib/datasrc/tabledata.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/fh.h"
#include "lib/files/keyreads.h"

namespace {

std::atomic<std::uint64_t> system_table_writes{0};

bool IsSystemTable(const TABLEDATA& t) {
    const KSTCHAR_T* name = t.table != nullptr ? t.table->name : nullptr;
    if (name == nullptr) {
        return false;
    }
    for (const char letter : {'S', 'Y', 'S'}) {
        if (std::toupper(static_cast<unsigned char>(*name++)) != letter) {
            return false;
        }
    }
    return true;
}

// Counts a write to a system table when it is over, whatever its outcome.
class SystemTableWrite {
  public:
    explicit SystemTableWrite(const TABLEDATA& t) : counted_(IsSystemTable(t)) {}
    ~SystemTableWrite() {
        if (counted_) {
            system_table_writes.fetch_add(1, std::memory_order_acq_rel);
        }
    }
    SystemTableWrite(const SystemTableWrite&) = delete;
    SystemTableWrite& operator=(const SystemTableWrite&) = delete;

  private:
    bool counted_;
};

int LockOf(const TABLEDATA& t) {
    return t.mode == DS_MODE_SELECT ? 0 : 1;
}

int RelationOf(int vPos) {
    switch (vPos) {
        case DS_POS_GREATER_OR_EQUAL:
            return FH_GREATER_OR_EQUAL;
        case DS_POS_GREATER:
            return FH_GREATER;
        case DS_POS_LESS_OR_EQUAL:
            return FH_LESS_OR_EQUAL;
        case DS_POS_LESS:
            return FH_LESS;
        default:
            return FH_EQUAL;
    }
}

void ClearRecord(TABLEDATA& t) {
    std::fill(t.record.begin(), t.record.end(), KSBYTE_T{0});
}

// Every record is kept; a filter of records read would go here.
bool IgnoreRecord(const TABLEDATA& /*t*/) {
    return false;
}

void CountRead(TABLEDATA& t, DBCRETURN rc) {
    if (rc >= 0 && rc != DBC_NO_DATA && rc != DBC_STILL_EXECUTING) {
        ks::datasrc::CountRecordRead(t.records_read);
    }
}

DBCRETURN ReadNext(DBCHANDLE queue, TABLEDATA& t) {
    DBCRETURN rc = DBC_SUCCESS;
    do {
        ClearRecord(t);
        rc = FHReadNextS(queue, t.handle, LockOf(t), &t.record_length, t.record.data());
        CountRead(t, rc);
    } while (rc == DBC_SUCCESS && IgnoreRecord(t));
    return rc;
}

// Whether the first `length` key bytes (0: the whole key) of key `key`, its
// components in order, are the same in both images.
bool SameKeyPrefix(const TABLEDATA& t, int key, DBCLEN length, const KSBYTE_T* left,
                   const KSBYTE_T* right) {
    const DSKEY_S* definition = DSKeyAt(t.table, key);
    DBCLEN left_to_compare = length > 0 ? length : std::numeric_limits<DBCLEN>::max();
    for (int c = 1; definition != nullptr && c <= definition->components && left_to_compare > 0;
         ++c) {
        const DSCOMPONENT* component = DSComponentAt(definition, c);
        if (component == nullptr || component->offset < 0 || component->length <= 0 ||
            component->offset + component->length > t.maxreclen) {
            continue;
        }
        const DBCLEN bytes = std::min<DBCLEN>(component->length, left_to_compare);
        if (std::memcmp(left + component->offset, right + component->offset,
                        static_cast<std::size_t>(bytes)) != 0) {
            return false;
        }
        left_to_compare -= bytes;
    }
    return true;
}

// A value sought over the whole of a key: a keyed read finds the record
// that holds it, the first of its run on a key with duplicates, and places
// the reads of the next record there as a start would.
bool WholeKey(const TABLEDATA& t, int key, DBCLEN cbKey) {
    const DSKEY_S* definition = DSKeyAt(t.table, key);
    if (definition == nullptr) {
        return false;
    }
    DBCLEN length = 0;
    for (int c = 1; c <= definition->components; ++c) {
        const DSCOMPONENT* component = DSComponentAt(definition, c);
        length += component != nullptr ? component->length : 0;
    }
    return cbKey <= 0 || cbKey >= length;
}

// The fields of columns `columns` of `t`: false where a read would not
// leave a record's bytes as the file holds them (converted characters),
// the row is more than its record (the system table of indexes), a column
// is not a field inside the record, or there are more columns than
// PassedFields holds.
bool FieldsOf(TABLEDATA& t, const int* columns, int count, PassedFields& fields) {
    if (ConvertsRecords(t) || t.sysindexes.is_sysindexes != 0 || columns == nullptr || count <= 0 ||
        static_cast<std::size_t>(count) > PassedFields::kMost) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const COLUMNDATA* data = t.Column(columns[i]);
        const DSCOLUMN_S* column = data != nullptr ? data->column : nullptr;
        if (column == nullptr || data->data == nullptr || column->length <= 0) {
            return false;
        }
        const DBCLEN first = column->offset - (column->indicator != 0 ? 1 : 0);
        const DBCLEN end = column->offset + column->length;
        if (first < 0 || end > static_cast<DBCLEN>(t.record.size())) {
            return false;
        }
        fields.spans[fields.count++] = {static_cast<std::uint32_t>(first),
                                        static_cast<std::uint32_t>(end - first)};
    }
    return true;
}

// The record of that value by one keyed read; the buffer keeps the value
// when there is none. Asked by DSFetchKeyPassingS, the file may make the
// pass of the fields the next read will pass in the same trip.
DBCRETURN ReadByKey(DBCHANDLE queue, TABLEDATA& t, int key) {
    const PassedFields* passing = t.passing_ask;
    t.sought.assign(t.record.begin(), t.record.end());
    const auto number = static_cast<std::uint32_t>(key);
    const bool with_pass =
        passing != nullptr && LockOf(t) == 0 &&
        ks::files::ReadByKeyPassing(queue, t.handle, number, &t.record_length, t.record.data(),
                                    passing->spans.data(), passing->count);
    const DBCRETURN rc = with_pass ? DBCGetMsgCodeS(queue)
                                   : FHReadRandomS(queue, t.handle, number, LockOf(t),
                                                   &t.record_length, t.record.data());
    if (with_pass && rc == DBC_SUCCESS) {
        t.passing_read = *passing;
    }
    CountRead(t, rc);
    if (rc == DBC_SUCCESS && IgnoreRecord(t)) {
        DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
    }
    if (DBCGetMsgCodeS(queue) < 0 || DBCGetMsgCodeS(queue) == DBC_NO_DATA) {
        std::copy(t.sought.begin(), t.sought.end(), t.record.begin());
    }
    return DBCGetMsgCodeS(queue);
}

// GnuCOBOL's file handler finds an equal key of a Micro Focus file only on
// the file's first record; there an equal start over the whole key is one
// keyed read, and over a prefix a start on the first key not below the
// value, whose record must hold the value.
DBCRETURN FirstEqualByGreaterOrEqual(DBCHANDLE queue, TABLEDATA& t, int key, DBCLEN cbKey) {
    if (WholeKey(t, key, cbKey)) {
        return ReadByKey(queue, t, key);
    }
    t.sought.assign(t.record.begin(), t.record.end());
    DBCRETURN rc = FHStartS(queue, t.handle, static_cast<std::uint32_t>(key),
                            static_cast<std::uint32_t>(std::max<DBCLEN>(cbKey, 0)),
                            FH_GREATER_OR_EQUAL, t.record.data());
    if (rc == DBC_STILL_EXECUTING) {
        return rc;
    }
    if (rc >= 0 && rc != DBC_NO_DATA) {
        rc = ReadNext(queue, t);
    }
    if (rc == DBC_SUCCESS && !SameKeyPrefix(t, key, cbKey, t.sought.data(), t.record.data())) {
        DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
    }
    if (rc < 0 || DBCGetMsgCodeS(queue) == DBC_NO_DATA) {
        // The buffer keeps the key value sought, as after any start that
        // finds nothing.
        std::copy(t.sought.begin(), t.sought.end(), t.record.begin());
    }
    return DBCGetMsgCodeS(queue);
}

DBCRETURN FirstRecord(DBCHANDLE queue, TABLEDATA& t, int key, DBCLEN cbKey, int vPos) {
    if (vPos == DS_POS_EQUAL && t.table->filetype == FH_MICRO_FOCUS) {
        return FirstEqualByGreaterOrEqual(queue, t, key, cbKey);
    }
    if (vPos == DS_POS_FIRST) {
        ClearRecord(t);
        DBCRETURN rc =
            FHReadFirstS(queue, t.handle, key, LockOf(t), &t.record_length, t.record.data());
        CountRead(t, rc);
        while (rc == DBC_SUCCESS && IgnoreRecord(t)) {
            rc = ReadNext(queue, t);
        }
        return DBCGetMsgCodeS(queue);
    }
    DBCRETURN rc = FHStartS(queue, t.handle, static_cast<std::uint32_t>(key),
                            static_cast<std::uint32_t>(std::max<DBCLEN>(cbKey, 0)),
                            RelationOf(vPos), t.record.data());
    if (rc >= 0 && rc != DBC_NO_DATA) {
        ReadNext(queue, t);
    } else if (rc != DBC_STILL_EXECUTING) {
        // The buffer keeps the key value sought, in the program's characters
        // again, so that a further start can be made from it.
        ConvertFromFile(queue, t, t.record.data());
    }
    return DBCGetMsgCodeS(queue);
}

void SetAll(TABLEDATA& t, PDBCVALUE rowset, int type) {
    if (rowset != nullptr) {
        for (int i = 0; i < t.table->columns; ++i) {
            rowset[i].type = type;
        }
    }
    for (BINDDATA* bound : t.boundlist) {
        bound->value.type = type;
    }
}

std::string KeyText(int key) {
    return std::to_string(static_cast<unsigned>(key));
}

// Whether a byte of any key component differs between the two images.
bool KeyChanged(const TABLEDATA& t, const KSBYTE_T* left, const KSBYTE_T* right) {
    for (int k = 1; k <= t.table->keys; ++k) {
        if (!SameKeyPrefix(t, k, 0, left, right)) {
            return true;
        }
    }
    return false;
}

}  // namespace

namespace {

// The record in the buffer becomes the current row: its values are read.
void MakeCurrent(DBCHANDLE queue, TABLEDATA& t, PDBCVALUE rowset) {
    t.status = DBC_SUCCESS;  // a row read makes it current, even after a failed fetch
    t.nullrow = 0;
    ReadSysindexes(queue, t);
    GetRowValues(queue, t, rowset);
    t.saverec = t.record;
    if (t.state == 0) {
        t.prevrec = t.record;
    }
}

// What follows a read of DSFetchS, whose code is `rc`: the record converted
// from the file's characters and made current, or the row set to none.
DBCRETURN FinishFetch(DBCHANDLE queue, TABLEDATA& t, DBCRETURN rc, PDBCVALUE rowset) {
    if (rc >= 0 && rc != DBC_NO_DATA && rc != DBC_STILL_EXECUTING &&
        !ConvertFromFile(queue, t, t.record.data())) {
        rc = DBCGetMsgCodeS(queue);
    }
    if (rc == DBC_STILL_EXECUTING) {
        t.status = DBC_STILL_EXECUTING;
    } else if (rc < 0) {
        t.status = DBC_NO_DATA;
        SetAll(t, rowset, DBC_VALUE_NO_DATA);
    } else if (rc == DBC_NO_DATA) {
        t.status = DBC_NO_DATA;
        SetAll(t, rowset, DBC_VALUE_NULL);
    } else {
        MakeCurrent(queue, t, rowset);
    }
    t.state = 1;
    return ks::dbc::MsgCode(queue);
}

// The fields of columns `columns` of `t` with a current record: false
// where no record is current, or where FieldsOf refuses them.
bool PassableFields(TABLEDATA& t, const int* columns, int count, PassedFields& fields) {
    return t.status == DBC_SUCCESS && t.nullrow == 0 && t.state != 0 &&
           FieldsOf(t, columns, count, fields);
}

// The passing read of the file layer, where it serves the file: true with
// the buffers and counts as reading record by record leaves them. The
// record read last is compared from the previous record's buffer, where
// the file layer puts the last record passed after its last comparison.
// Where the file layer ended at the run's last record (`run_ended`), that
// record is current and no other was read.
bool PassOnInFile(DBCHANDLE queue, TABLEDATA& t, const PassedFields& fields, std::int64_t& passed,
                  bool& run_ended) {
    if (LockOf(t) != 0) {
        return false;
    }
    const std::uint32_t length = t.record_length;
    std::uint64_t count = 0;
    t.prevrec = t.record;
    ClearRecord(t);
    if (!ks::files::ReadNextPassing(queue, t.handle, fields.spans.data(), fields.count,
                                    t.prevrec.data(), length, count, &t.record_length,
                                    t.record.data(), t.prevrec.data(), run_ended)) {
        // The fields point into the buffer: it keeps its place.
        std::copy(t.prevrec.begin(), t.prevrec.end(), t.record.begin());
        return false;
    }
    ks::datasrc::CountRecordsRead(t.records_read, count);
    if (!run_ended) {
        CountRead(t, DBCGetMsgCodeS(queue));
    }
    passed += static_cast<std::int64_t>(count);
    return true;
}

// The pass of `fields` the file made with the keyed read of
// DSFetchKeyPassingS, where it ended at the run's last entry and the
// record read is still current: its records counted as read and into
// `passed`, none made current. False where there is none (the fields or
// the record's bytes in them differ, another fetch came between, the pass
// ended otherwise): the read passes as ever.
bool TakeEndedPass(TABLEDATA& t, const PassedFields& fields, std::int64_t& passed) {
    if (t.passing_read.count == 0) {
        return false;
    }
    const PassedFields held = t.passing_read;
    t.passing_read.count = 0;
    std::uint64_t count = 0;
    if (t.status != DBC_SUCCESS || t.nullrow != 0 ||
        !ks::files::SameSpanList(fields.spans.data(), fields.count, held.spans.data(),
                                 held.count) ||
        !ks::files::SameSpans(t.record.data(), t.sought.data(), fields.spans.data(),
                              fields.count) ||
        !ks::files::TakeEndedPass(t.handle, fields.spans.data(), fields.count, count)) {
        return false;
    }
    ks::datasrc::CountRecordsRead(t.records_read, count);
    passed += static_cast<std::int64_t>(count);
    return true;
}

}  // namespace

DBCRETURN DSFetchS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, int fOrientation, int iKey, DBCLEN cbKey,
                   int vPos, PDBCVALUE Rowset) {
    if (hTable == nullptr) {
        return InvalidTableHandle(hMsgQueue);
    }
    TABLEDATA& t = *static_cast<PTABLEDATA>(hTable);
    t.passing_read.count = 0;
    if (t.status == DBC_STILL_EXECUTING) {
        t.status = DBC_SUCCESS;
    } else {
        t.prevrec = t.record;
    }
    DBCRETURN rc = DBC_SUCCESS;
    if (fOrientation == DS_FETCH_POSITION) {
        t.status = DBC_SUCCESS;
        ResetSysindexes(t);
        if (iKey == 0) {
            rc = FirstRecord(hMsgQueue, t, 0, 0, DS_POS_FIRST);
        } else if (iKey < 0 || iKey > t.table->keys) {
            DBCRegisterMsgS(hMsgQueue, "HY000", 1, DBC_ERROR, "Invalid key for reading the table ",
                            KeyText(iKey).c_str());
            rc = DBCGetMsgCodeS(hMsgQueue);
        } else if (DSKeyAt(t.table, iKey) == nullptr) {
            DBCRegisterMsgS(hMsgQueue, "HY000", 1, DBC_ERROR,
                            "The required kay or key component is not allocated ",
                            KeyText(iKey).c_str());
            rc = DBCGetMsgCodeS(hMsgQueue);
        } else if (ConvertToFile(hMsgQueue, t, t.record.data())) {
            rc = FirstRecord(hMsgQueue, t, iKey, cbKey, vPos);
        } else {
            rc = DBCGetMsgCodeS(hMsgQueue);
        }
    } else if (fOrientation == DS_FETCH_NEXT) {
        ReadNext(hMsgQueue, t);
        rc = ks::dbc::MsgCode(hMsgQueue);
    } else {
        DBCRegisterMsgS(hMsgQueue, "HY000", 1, DBC_ERROR, "Invalid parameter ");
        rc = DBCGetMsgCodeS(hMsgQueue);
    }
    return FinishFetch(hMsgQueue, t, rc, Rowset);
}

DBCRETURN DSFetchKeyPassingS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, int iKey, DBCLEN cbKey,
                             const int* Columns, int cColumns) {
    auto* t = static_cast<PTABLEDATA>(hTable);
    PassedFields fields;
    if (t == nullptr || !FieldsOf(*t, Columns, cColumns, fields)) {
        return DSFetchS(hMsgQueue, hTable, DS_FETCH_POSITION, iKey, cbKey, DS_POS_EQUAL, nullptr);
    }
    t->passing_ask = &fields;
    const DBCRETURN rc =
        DSFetchS(hMsgQueue, hTable, DS_FETCH_POSITION, iKey, cbKey, DS_POS_EQUAL, nullptr);
    t->passing_ask = nullptr;
    return rc;
}

bool DSPassesWithReadS(DBCHANDLE hTable, int iKey) {
    const auto* t = static_cast<const TABLEDATA*>(hTable);
    return t != nullptr && iKey > 0 && t->keyonly == iKey && LockOf(*t) == 0 &&
           t->table->filetype == FH_MICRO_FOCUS;
}

bool DSConvertsRecordsS(DBCHANDLE hTable) {
    const auto* t = static_cast<const TABLEDATA*>(hTable);
    return t == nullptr || ConvertsRecords(*t);
}

bool DSTakeEndedPassS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, std::int64_t* Passed) {
    auto* t = static_cast<PTABLEDATA>(hTable);
    return t != nullptr && t->passing_read.count != 0 && Passed != nullptr &&
           DBCGetMsgCodeS(hMsgQueue) == DBC_SUCCESS &&
           TakeEndedPass(*t, PassedFields(t->passing_read), *Passed);
}

DBCRETURN DSFetchNextPassingS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, const int* Columns,
                              int cColumns, std::int64_t* Passed, bool* RunEnded) {
    bool run_ended = false;
    if (RunEnded != nullptr) {
        *RunEnded = false;
    }
    if (hTable == nullptr) {
        return InvalidTableHandle(hMsgQueue);
    }
    TABLEDATA& t = *static_cast<PTABLEDATA>(hTable);
    PassedFields fields;
    if (Passed == nullptr || !PassableFields(t, Columns, cColumns, fields)) {
        return DSFetchS(hMsgQueue, hTable, DS_FETCH_NEXT, 0, 0, DS_POS_FIRST, nullptr);
    }
    if (t.passing_read.count != 0 && DBCGetMsgCodeS(hMsgQueue) == DBC_SUCCESS &&
        TakeEndedPass(t, fields, *Passed)) {
        if (RunEnded != nullptr) {
            *RunEnded = true;
        }
        return DBCGetMsgCodeS(hMsgQueue);
    }
    if (DBCGetMsgCodeS(hMsgQueue) == DBC_SUCCESS &&
        PassOnInFile(hMsgQueue, t, fields, *Passed, run_ended)) {
        if (RunEnded != nullptr) {
            *RunEnded = run_ended;
        }
        return FinishFetch(hMsgQueue, t, DBCGetMsgCodeS(hMsgQueue), nullptr);
    }
    // Each read leaves the buffers as DSFetchS (1, ...) would; only the
    // last record read becomes current.
    for (;;) {
        const std::uint32_t length = t.record_length;
        t.prevrec = t.record;
        if (ReadNext(hMsgQueue, t) != DBC_SUCCESS || DBCGetMsgCodeS(hMsgQueue) != DBC_SUCCESS ||
            t.record_length != length ||
            !ks::files::SameSpans(t.record.data(), t.prevrec.data(), fields.spans.data(),
                                  fields.count)) {
            break;
        }
        ++*Passed;
    }
    return FinishFetch(hMsgQueue, t, DBCGetMsgCodeS(hMsgQueue), nullptr);
}

DBCLEN DSCurrentRecordS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, const KSBYTE_T** Record) {
    if (hTable == nullptr || Record == nullptr) {
        InvalidTableHandle(hMsgQueue);
        return -1;
    }
    const TABLEDATA& t = *static_cast<PTABLEDATA>(hTable);
    if (t.sysindexes.is_sysindexes != 0) {
        return -1;
    }
    if (t.keyonly != 0) {
        // The buffer holds one key's bytes, not the record.
        DBCRegisterMsgS(hMsgQueue, "HY000", 1, DBC_ERROR,
                        "Record asked of a table whose key entries alone are read: ",
                        t.table->name != nullptr ? t.table->name : "");
        return -1;
    }
    *Record = t.record.data();
    return static_cast<DBCLEN>(std::min<std::size_t>(t.record_length, t.record.size()));
}

DBCLEN DSRecordBufferS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, const KSBYTE_T** Record) {
    if (hTable == nullptr || Record == nullptr) {
        InvalidTableHandle(hMsgQueue);
        return -1;
    }
    const TABLEDATA& t = *static_cast<PTABLEDATA>(hTable);
    *Record = t.record.data();
    return static_cast<DBCLEN>(t.record.size());
}

DBCRETURN DSSetCurrentRecordS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, const KSBYTE_T* Record,
                              DBCLEN Length) {
    if (hTable == nullptr) {
        return InvalidTableHandle(hMsgQueue);
    }
    TABLEDATA& t = *static_cast<PTABLEDATA>(hTable);
    if (Record == nullptr || Length < 0 || static_cast<std::size_t>(Length) > t.record.size()) {
        DBCRegisterMsgS(hMsgQueue, "HY000", 1, DBC_ERROR, "Invalid parameter ");
        return DBCGetMsgCodeS(hMsgQueue);
    }
    t.prevrec = t.record;
    std::copy(Record, Record + Length, t.record.begin());
    t.record_length = static_cast<std::uint32_t>(Length);
    MakeCurrent(hMsgQueue, t, nullptr);
    t.state = 1;
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DSReadBufferBackS(DBCHANDLE hMsgQueue, DBCHANDLE hTable) {
    if (hTable == nullptr) {
        return InvalidTableHandle(hMsgQueue);
    }
    TABLEDATA& t = *static_cast<PTABLEDATA>(hTable);
    if (t.sysindexes.is_sysindexes != 0 || t.keyonly != 0) {
        DBCRegisterMsgS(hMsgQueue, "HY000", 1, DBC_ERROR, "Invalid parameter ");
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // The round trip of InsertRecord, and the length it writes.
    if (!ConvertToFile(hMsgQueue, t, t.record.data()) ||
        !ConvertFromFile(hMsgQueue, t, t.record.data())) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    t.record_length = static_cast<std::uint32_t>(std::max<DBCLEN>(t.minreclen, 0));
    MakeCurrent(hMsgQueue, t, nullptr);
    t.state = 1;
    return DBCGetMsgCodeS(hMsgQueue);
}

int DSKeyChangedS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, int iKey, DBCLEN cbKey) {
    if (hTable == nullptr) {
        InvalidTableHandle(hMsgQueue);
        return 0;
    }
    TABLEDATA& t = *static_cast<PTABLEDATA>(hTable);
    if (iKey < 1 || iKey > t.table->keys || cbKey <= 0 || t.status == DBC_NO_DATA) {
        DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
        return 0;
    }
    bool changed = false;
    ForKeyBytes(t, iKey, cbKey, [&](DBCLEN offset, DBCLEN count) {
        changed = std::memcmp(t.record.data() + offset, t.prevrec.data() + offset,
                              static_cast<std::size_t>(count)) != 0;
        return !changed;
    });
    return changed ? 1 : 0;
}

DBCLEN DSKeyBytesS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, int iKey, DBCLEN cbKey, KSBYTE_T* Bytes) {
    if (hTable == nullptr) {
        InvalidTableHandle(hMsgQueue);
        return -1;
    }
    TABLEDATA& t = *static_cast<PTABLEDATA>(hTable);
    if (iKey < 1 || iKey > t.table->keys || cbKey <= 0 || Bytes == nullptr) {
        return -1;
    }
    DBCLEN copied = 0;
    const bool inside = ForKeyBytes(t, iKey, cbKey, [&](DBCLEN offset, DBCLEN count) {
        std::memcpy(Bytes + copied, t.record.data() + offset, static_cast<std::size_t>(count));
        copied += count;
        return true;
    });
    return inside ? copied : -1;
}

namespace {

// Writes the record buffer through `write` (given the record length),
// converted to the file's characters for the write.
template <typename Write>
DBCRETURN InsertRecord(DBCHANDLE queue, DBCHANDLE hTable, Write write) {
    if (hTable == nullptr) {
        return InvalidTableHandle(queue);
    }
    TABLEDATA& t = *static_cast<PTABLEDATA>(hTable);
    const SystemTableWrite counted(t);
    const KeyBytesWrite noted(t, t.record.data());
    if (!ConvertToFile(queue, t, t.record.data())) {
        return DBCGetMsgCodeS(queue);
    }
    DBCLEN length = t.minreclen - (t.sysindexes.is_sysindexes != 0 ? 3 : 0);
    write(t, static_cast<std::uint32_t>(std::max<DBCLEN>(length, 0)));
    // The buffer holds the program's characters again for further puts.
    ConvertFromFile(queue, t, t.record.data());
    return DBCGetMsgCodeS(queue);
}

}  // namespace

DBCRETURN DSInsertS(DBCHANDLE hMsgQueue, DBCHANDLE hTable) {
    return InsertRecord(hMsgQueue, hTable, [&](TABLEDATA& t, std::uint32_t length) {
        FHWriteS(hMsgQueue, t.handle, 0, length, t.record.data());
    });
}

DBCRETURN DSInsertNewS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, int iKey) {
    return InsertRecord(hMsgQueue, hTable, [&](TABLEDATA& t, std::uint32_t) {
        FHWriteNewS(hMsgQueue, t.handle, static_cast<std::uint32_t>(std::max(iKey, 0)),
                    t.record.data());
    });
}

DBCRETURN DSDeleteS(DBCHANDLE hMsgQueue, DBCHANDLE hTable) {
    if (hTable == nullptr) {
        return InvalidTableHandle(hMsgQueue);
    }
    TABLEDATA& t = *static_cast<PTABLEDATA>(hTable);
    const SystemTableWrite counted(t);
    if (!ConvertToFile(hMsgQueue, t, t.record.data())) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    FHDeleteCurrentS(hMsgQueue, t.handle, t.record_length, t.record.data());
    ConvertFromFile(hMsgQueue, t, t.record.data());
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DSEmptyTableS(DBCHANDLE hMsgQueue, DBCHANDLE hTable) {
    if (hTable == nullptr) {
        return InvalidTableHandle(hMsgQueue);
    }
    TABLEDATA& t = *static_cast<PTABLEDATA>(hTable);
    const SystemTableWrite counted(t);
    if (FHEmptyFileS(hMsgQueue, t.handle) >= 0) {
        t.status = DBC_NO_DATA;
        SetAll(t, nullptr, DBC_VALUE_NULL);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

namespace {

// The length of the updated record: the length read, or, where the update
// changed a column (or its indicator byte) that ends beyond it, the end of
// the last such column. A variable record read shorter than its columns
// keeps the values set there only so.
std::uint32_t UpdatedLength(const TABLEDATA& t) {
    std::size_t end = t.record_length;
    // A record read whole (every fixed record) has no column beyond it.
    if (end >= std::min(t.record.size(), t.saverec.size())) {
        return t.record_length;
    }
    for (int i = 1; i <= t.table->columns; ++i) {
        const DSCOLUMN_S* column = DSColumnAt(t.table, i);
        if (column == nullptr || column->offset == DS_RELATIVE_KEY_OFFSET) {
            continue;
        }
        const auto first = static_cast<std::size_t>(column->offset - (column->indicator ? 1 : 0));
        const std::size_t last = std::min(static_cast<std::size_t>(column->offset + column->length),
                                          std::min(t.record.size(), t.saverec.size()));
        if (last > end && first < last &&
            !std::equal(t.record.begin() + static_cast<std::ptrdiff_t>(first),
                        t.record.begin() + static_cast<std::ptrdiff_t>(last),
                        t.saverec.begin() + static_cast<std::ptrdiff_t>(first))) {
            end = last;
        }
    }
    return static_cast<std::uint32_t>(end);
}

}  // namespace

DBCRETURN DSUpdateS(DBCHANDLE hMsgQueue, DBCHANDLE hTable) {
    if (hTable == nullptr) {
        return InvalidTableHandle(hMsgQueue);
    }
    TABLEDATA& t = *static_cast<PTABLEDATA>(hTable);
    const SystemTableWrite counted(t);
    const KeyBytesWrite noted(t, t.record.data());
    const bool key_changed = KeyChanged(t, t.record.data(), t.saverec.data());
    const std::uint32_t read_length = t.record_length;
    const std::uint32_t length = UpdatedLength(t);
    if (!ConvertToFile(hMsgQueue, t, t.record.data())) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    if (!key_changed) {
        if (FHRewriteCurrentS(hMsgQueue, t.handle, length, t.record.data()) >= 0) {
            t.record_length = length;
        }
        ConvertFromFile(hMsgQueue, t, t.record.data());
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // The old record in the file's code page, to delete it by its old key
    // and to write it back should the new one be refused; it was read, so
    // every character of it has its counterpart.
    std::vector<KSBYTE_T> old_record = t.saverec;
    ConvertToFile(hMsgQueue, t, old_record.data());
    DBCRETURN rc = FHDeleteCurrentS(hMsgQueue, t.handle, read_length, old_record.data());
    if (rc >= 0 && rc != DBC_NO_DATA) {
        rc = FHWriteS(hMsgQueue, t.handle, 0, length, t.record.data());
        if (rc >= 0 && rc != DBC_NO_DATA) {
            t.record_length = length;
        } else {
            DBCHANDLE restore_queue = DBCCreateMsgQueueS(nullptr);
            DBCRETURN restored = restore_queue != nullptr ? FHWriteS(restore_queue, t.handle, 0,
                                                                     read_length, old_record.data())
                                                          : DBC_ERROR;
            if (restored < 0 || restored == DBC_NO_DATA) {
                DBCRegisterMsgS(hMsgQueue, "HY000", 1, DBC_ERROR,
                                "The old record could not be written back after the failed update; "
                                "it is lost ");
                DBCMoveMessagesS(hMsgQueue, restore_queue);
            }
            DBCDestroyMsgQueueS(restore_queue);
        }
    }
    ConvertFromFile(hMsgQueue, t, t.record.data());
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DSCommitS(DBCHANDLE hMsgQueue, DBCHANDLE hTable) {
    if (hTable == nullptr) {
        return InvalidTableHandle(hMsgQueue);
    }
    return FHReleaseS(hMsgQueue, static_cast<PTABLEDATA>(hTable)->handle);
}

int DSCompareS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, const DBCVALUE* Value1,
               const DBCVALUE* Value2) {
    if (hTable == nullptr) {
        return InvalidTableHandle(hMsgQueue);
    }
    return FHCompareS(hMsgQueue, static_cast<PTABLEDATA>(hTable)->handle, Value1, Value2);
}

std::uint64_t DSSystemTableWritesS() {
    return system_table_writes.load(std::memory_order_acquire);
}
