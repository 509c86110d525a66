// The state behind a table handle.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/base/platform/files/filestamp.h"
#include "lib/datasrc/fields/fieldconvert.h"
#include "lib/datasrc/tables/dstable.h"
#include "lib/files/keyreads.h"

// A byte range of the record that holds text.
struct tagCHARAREA {
    DBCLEN offset;
    DBCLEN length;
};
using CHARAREA = tagCHARAREA;

// A value the table keeps equal to a column of the current row.
struct tagBINDDATA {
    int icolumn;
    DBCVALUE value;
};
using BINDDATA = tagBINDDATA;

// The running state of the derived columns of SYSINDEXES.
struct tagSYSINDEXES_DATA {
    int is_sysindexes;
    PDSCOLUMN_S table_name_column;
    PDSCOLUMN_S index_name_column;
    std::string table_name;
    std::string index_name;
    PDSCOLUMN_S ordinal_position_column;
    DBCVALUE ordinal_position;
    PDSCOLUMN_S non_unique_column;
    PDSCOLUMN_S index_of_reference_column;
    PDSCOLUMN_S primary_key_column;
    int primary_key;
};
using SYSINDEXES_DATA = tagSYSINDEXES_DATA;

// One column's part of reading a row, fixed when the table opens: a field
// inside the record without null indicator is read by its reader straight
// away; any other column takes the checks of DSGetDataS.
struct tagROWSTEP {
    enum class Kind : KSBYTE_T { kRead, kColumn, kMissing };
    FieldReader read;
    const COLUMNDATA* data;  // null for kMissing
    int icolumn;
    Kind kind;
    bool to_date;       // the number read becomes a date
    bool null_is_zero;  // a numeric column without NULLs reads NULL as 0
};
using ROWSTEP = tagROWSTEP;

// The fields a passing read compares (DSFetchNextPassingS), with their
// null indicators.
struct PassedFields {
    static constexpr std::size_t kMost = 8;
    std::array<ks::files::RecordSpan, kMost> spans;
    std::size_t count = 0;
};

// What a handle knows of the bytes the records of its file hold in one key
// (storedforms.cpp): whether some record holds, at a byte of the key, a
// byte with other forms in an equal text (ks::dbc::HasOtherForms).
struct KeyBytesSeen {
    int asks = 0;                   // lookups that asked while nothing was known
    bool learned = false;           // the key's records were read, and every write since noted
    std::uint64_t changes = 0;      // a temporary file's count of changes then
    ks::os::FileStamp stamp;        // a D-ISAM data file's status then
    std::vector<bool> other_forms;  // by key byte
    std::uint64_t records = 0;      // read when it last learned, kept when it forgets
    // The bytes last asked about and the answer, while other_forms stays as
    // it was then (asked_count 0: none).
    DBCLEN asked_from = 0;
    DBCLEN asked_count = 0;
    bool asked_one_form = false;
};

struct tagTABLEDATA {
    PDSTABLE_S table = nullptr;
    DBCHANDLE handle = nullptr;      // the open file
    DBCHANDLE hcodetable = nullptr;  // code translation table, or null
    int mode = 0;
    int autocommit = 1;
    int state = 0;  // 1 once a fetch has run
    FIELDSETTINGS settings{' ', 0, 1900, 0};
    DBCLEN maxreclen = 0;
    DBCLEN minreclen = 0;
    bool variable = false;
    std::string filemode;
    std::vector<KSBYTE_T> record;
    std::vector<KSBYTE_T> saverec;
    std::vector<KSBYTE_T> prevrec;
    std::vector<KSBYTE_T> sought;  // the key value of a keyed read, put back when none is found
    std::vector<std::unique_ptr<COLUMNDATA>> columntable;  // index 0 unused
    std::vector<ROWSTEP> rowsteps;                         // one per column, in column order
    std::vector<CHARAREA> chararealist;
    std::map<int, std::unique_ptr<BINDDATA>> boundtable;
    std::vector<BINDDATA*> boundlist;  // in the order bound
    DBCRETURN status = 0;
    std::uint32_t record_length = 0;
    DBCBOOL nullrow = 0;
    int nullrow_type = 0;  // what the columns of the row set by DSSetRowS read: NULL or no data
    SYSINDEXES_DATA sysindexes{};
    std::uint64_t records_read = 0;  // records the file layer delivered
    int keyonly = 0;                 // reads bring only this key's bytes (keyonly.h); 0: none
    std::vector<bool> keyonly_held;  // by column number: whether key `keyonly` holds it
    // The fields of the keyed read DSFetchKeyPassingS made last, whose file
    // may hold the pass of the run it found (`sought` keeps their value);
    // none once another fetch begins.
    PassedFields passing_read;
    // The fields DSFetchKeyPassingS asks its keyed read to pass, during
    // that call.
    const PassedFields* passing_ask = nullptr;
    std::vector<KeyBytesSeen> keys_seen;  // by key number less one
    bool held = false;                    // kept after a statement for another (DSTableHeldS)
    // A D-ISAM data file's status as this statement read it (once, and
    // again after the handle's own writes); unset until read.
    std::optional<ks::os::FileStamp> data_stamp;
    bool data_stamp_settled = false;

    COLUMNDATA* Column(int i) {
        return i >= 1 && i < static_cast<int>(columntable.size()) ? columntable[i].get() : nullptr;
    }
    // Whether the columns have no values: no row read, or the null row set.
    bool NoCurrentRow() const {
        return status < 0 || status == DBC_NO_DATA || status == DBC_STILL_EXECUTING ||
               nullrow == DBC_BOOL_TRUE;
    }
};
using TABLEDATA = tagTABLEDATA;
using PTABLEDATA = tagTABLEDATA*;

// Calls `visit(offset, count)` for each piece of the record that the first
// `cbKey` bytes of key `iKey` cover, in key order, while it answers true;
// false when the key or a piece lies outside the record.
template <typename Visit>
bool ForKeyBytes(const TABLEDATA& t, int iKey, DBCLEN cbKey, Visit visit) {
    const DSKEY_S* key = DSKeyAt(t.table, iKey);
    if (key == nullptr) {
        return false;
    }
    DBCLEN remaining = cbKey;
    for (int c = 1; c <= key->components && remaining > 0; ++c) {
        const DSCOMPONENT* component = DSComponentAt(key, c);
        if (component == nullptr) {
            return false;
        }
        DBCLEN count = std::min(remaining, component->length);
        if (component->offset < 0 || count < 0 || component->offset + count > t.maxreclen) {
            return false;
        }
        if (!visit(component->offset, count)) {
            return true;
        }
        remaining -= count;
    }
    return true;
}

// Notes a record the handle writes, before the write, in what the handle
// knows of the bytes of its keys (storedforms.cpp), and when it has been
// written, the temporary file's count of changes the write moved.
class KeyBytesWrite {
  public:
    KeyBytesWrite(TABLEDATA& t, const KSBYTE_T* record);
    ~KeyBytesWrite();
    KeyBytesWrite(const KeyBytesWrite&) = delete;
    KeyBytesWrite& operator=(const KeyBytesWrite&) = delete;

  private:
    TABLEDATA& t_;
    bool in_step_ = false;
};

// The steps that read a row of the table's columns as they are placed.
std::vector<ROWSTEP> RowStepsOf(TABLEDATA& Table);

// The values of the row just read, as DSGetDataS gives them: every column
// into `Rowset` (when not null), then the bound columns.
void GetRowValues(DBCHANDLE hMsgQueue, TABLEDATA& Table, PDBCVALUE Rowset);

// Whole-record code conversion (code table, OEM code page, EBCDIC, overpunch
// signs) after a read and before a write; `record` is one of the handle's
// buffers. False, with "22018" registered, when a text holds a character the
// target code page lacks; before a write the record then stays as it was.
bool ConvertToFile(DBCHANDLE hMsgQueue, TABLEDATA& Table, KSBYTE_T* Record);
bool ConvertRecordFromFile(DBCHANDLE hMsgQueue, TABLEDATA& Table, KSBYTE_T* Record);

// Whether records of the table change on their way to and from its file.
inline bool ConvertsRecords(const TABLEDATA& Table) {
    constexpr KSBYTE_T kConverting = DS_FLAG_OEM_TO_ANSI | DS_FLAG_EBCDIC | DS_FLAG_SIGN_EBCDIC;
    return Table.hcodetable != nullptr || (Table.settings.flags & kConverting) != 0;
}

// After every read: most tables convert nothing, and pay no call for it.
inline bool ConvertFromFile(DBCHANDLE hMsgQueue, TABLEDATA& Table, KSBYTE_T* Record) {
    return !ConvertsRecords(Table) || ConvertRecordFromFile(hMsgQueue, Table, Record);
}

// The derived columns of SYSINDEXES.
void InitializeSysindexes(DBCHANDLE hMsgQueue, TABLEDATA& Table);
void ResetSysindexes(TABLEDATA& Table);
void ReadSysindexes(DBCHANDLE hMsgQueue, TABLEDATA& Table);

// Whether the current row gives column `column`: every column of a whole
// record, only those of its key after a read of key bytes alone
// (keyonly.h).
inline bool KeyOnlyGives(const TABLEDATA& t, int column) {
    return t.keyonly == 0 ||
           (column >= 1 && static_cast<std::size_t>(column) < t.keyonly_held.size() &&
            t.keyonly_held[static_cast<std::size_t>(column)]);
}

// Registers "HY000" "Invalid table handle" and gives the queue's code.
DBCRETURN InvalidTableHandle(DBCHANDLE hMsgQueue);
