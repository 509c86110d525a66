// Rows of one system table: lookup by key, typed reads and writes, inserts taken back on failure.
#include "lib/datasrc/catalog/rows/systablerows.h"

#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/tabledata.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::catalog {

// Every entry of columns_ starts at 0, which means absent; for a table the layout lacks they stay
// so, and Has answers false for each name.
SystemRows::SystemRows(DBCHANDLE queue, CATALOGDATA& catalog, std::string_view table,
                       std::string_view access, std::span<const char* const> names)
    : queue_(queue),
      catalog_(catalog),
      name_(table),
      table_(GetCatalogTable(catalog, table)),
      mode_(SetMode(catalog, access)),
      reading_(access == "Select"),
      columns_(names.size(), 0),
      local_(DBCCreateMsgQueueS(queue)) {
    if (table_ == nullptr) {
        return;
    }
    // The call gets no count, so a null pointer ends the list of names.
    std::vector<const KSTCHAR_T*> list(names.begin(), names.end());
    list.push_back(nullptr);
    DSGetColumnIndexesS(queue_, table_, list.data(), columns_.data());
    // Only reading may borrow the handle the catalog keeps. own_ stays false for it, so the
    // destructor leaves it open for the next reader.
    if (reading_) {
        if (DBCHANDLE* kept = KeptHandle(catalog_, table)) {
            handle_ = *kept;
        }
    }
}

// Closing can report too, so its messages are moved to the caller's queue before the local queue
// is destroyed.
SystemRows::~SystemRows() {
    if (own_ && handle_ != nullptr) {
        DSCloseTableS(local_, handle_);
        Report();
    }
    DBCDestroyMsgQueueS(local_);
}

// Operations report into local_ first, so the code returned belongs to the last one alone and not
// to something already in the caller's queue. It is read before the messages are moved and freed.
DBCRETURN SystemRows::Report() {
    const DBCRETURN rc = DBCGetMsgCodeS(local_);
    DBCMoveMessagesS(queue_, local_);
    DBCFreeMsgsS(local_);
    return rc;
}

// Can be called again: a handle borrowed or opened before is used on. After a failed open own_
// stays false, and the next call tries again.
bool SystemRows::Open() {
    if (handle_ == nullptr && table_ != nullptr) {
        handle_ = DSOpenTableS(local_, table_, mode_.c_str(), DBC_NTS);
        own_ = handle_ != nullptr;
        Report();
    }
    return handle_ != nullptr;
}

// A negative `catalog` or `schema` leaves that column out, and the catalog column counts only
// together with the schema column. The order of the names is the order of the key's components
// asked for.
bool SystemRows::UseKey(int catalog, int schema, std::initializer_list<int> rest, bool any) {
    std::vector<int> names;
    if (schema >= 0 && Has(schema)) {
        if (catalog >= 0 && Has(catalog)) {
            names.push_back(catalog);
        }
        names.push_back(schema);
    }
    names.insert(names.end(), rest.begin(), rest.end());
    std::vector<int> numbers;
    key_length_ = 0;
    for (int name : names) {
        const int number = columns_[static_cast<std::size_t>(name)];
        const DSCOLUMN_S* column = number != 0 ? DSColumnAt(table_, number) : nullptr;
        // With key_ at 0 a later Fetch answers DBC_NO_DATA instead of searching by a key chosen
        // earlier.
        if (column == nullptr) {
            key_ = 0;
            DBCRegisterMsgCodeS(queue_, DBC_NO_DATA);
            return false;
        }
        numbers.push_back(number);
        // A column with a null indicator takes one more byte in the key: a nullable column of 20
        // bytes and a plain one of 30 give 21 + 30 = 51.
        key_length_ += column->length + (column->indicator != 0 ? 1 : 0);
    }
    numbers.push_back(0);
    key_ = any ? DSGetKeyS(table_, numbers.data()) : DSGetUniqueKeyS(table_, numbers.data());
    if (key_ == 0) {
        DBCRegisterMsgCodeS(queue_, DBC_NO_DATA);
    }
    return key_ != 0;
}

// Starts a new row, so a value refused for the row before no longer blocks Insert.
void SystemRows::ClearRow() {
    refused_ = false;
    DSSetRowS(local_, handle_, 4, 0);
    Report();
}

// A column the layout lacks is passed over without a message, so callers can put the same values
// whatever the layout.
void SystemRows::Put(int name, std::string_view text) {
    if (Has(name)) {
        DBCVALUE value{};
        value.type = DBC_VALUE_CHAR;
        value.data.string.data = const_cast<KSCHAR_T*>(text.data());
        value.data.string.length = static_cast<DBCLEN>(text.size());
        DSPutDataS(local_, handle_, columns_[static_cast<std::size_t>(name)], &value, 1);
        // Report stands first in the condition so that it runs even when refused_ is already set;
        // one refusal then lasts until ClearRow.
        refused_ = Report() == DBC_ERROR || refused_;
    }
}

void SystemRows::Put(int name, std::int32_t number) {
    if (Has(name)) {
        DBCVALUE value{};
        value.type = DBC_VALUE_INTEGER;
        value.data.i = number;
        DSPutDataS(local_, handle_, columns_[static_cast<std::size_t>(name)], &value, 1);
        refused_ = Report() == DBC_ERROR || refused_;
    }
}

void SystemRows::PutBinary(int name, const KSBYTE_T* bytes, DBCLEN length) {
    if (Has(name)) {
        DBCVALUE value{};
        value.type = DBC_VALUE_BINARY;
        value.data.binary.data = const_cast<KSBYTE_T*>(bytes);
        value.data.binary.length = length;
        DSPutDataS(local_, handle_, columns_[static_cast<std::size_t>(name)], &value, 1);
        refused_ = Report() == DBC_ERROR || refused_;
    }
}

void SystemRows::PutNull(int name) {
    if (Has(name)) {
        DBCVALUE value{};
        value.type = DBC_VALUE_NULL;
        DSPutDataS(local_, handle_, columns_[static_cast<std::size_t>(name)], &value, 1);
        refused_ = Report() == DBC_ERROR || refused_;
    }
}

// The search compares the first key_length_ bytes of the key with the values put into the row, so
// UseKey, Open, ClearRow and Put come before it.
DBCRETURN SystemRows::Fetch() {
    if (key_ == 0) {
        return DBC_NO_DATA;
    }
    DSFetchS(local_, handle_, DS_FETCH_POSITION, key_, key_length_, DS_POS_EQUAL, nullptr);
    return Report();
}

// Takes no key, but Next passes whatever key_ holds: the walk goes on in file order only while
// UseKey has chosen none.
DBCRETURN SystemRows::FetchFirst() {
    DSFetchS(local_, handle_, DS_FETCH_POSITION, 0, 0, DS_POS_FIRST, nullptr);
    return Report();
}

DBCRETURN SystemRows::Next() {
    DSFetchS(local_, handle_, DS_FETCH_NEXT, key_, key_length_, DS_POS_EQUAL, nullptr);
    return Report();
}

// False for an absent column or a negative code; a read with a mere warning still delivers its
// value.
bool SystemRows::Get(int name, DBCVALUE& value) {
    if (!Has(name)) {
        return false;
    }
    DSGetDataS(local_, handle_, columns_[static_cast<std::size_t>(name)], &value);
    return Report() >= 0;
}

// Absent, null and unreadable columns all give an empty text, so the caller cannot tell them from
// a blank one.
std::string SystemRows::Text(int name) {
    DBCVALUE value{};
    if (!Get(name, value)) {
        return {};
    }
    std::string text;
    if (value.type == DBC_VALUE_CHAR && value.data.string.data != nullptr) {
        text.assign(value.data.string.data,
                    value.data.string.length == DBC_NTS
                        ? std::char_traits<char>::length(value.data.string.data)
                        : static_cast<std::size_t>(value.data.string.length));
    } else if (value.type == DBC_VALUE_BINARY && value.data.binary.data != nullptr) {
        // Long texts are kept as bytes, padded with blanks or zeros.
        text.assign(reinterpret_cast<const char*>(value.data.binary.data),
                    static_cast<std::size_t>(value.data.binary.length));
        // Cuts at the first zero byte: the bytes 'a', 'b', 0, 0 become "ab".
        text.resize(std::char_traits<char>::length(text.c_str()));
    }
    // For a text of blanks only, the search gives npos and npos + 1 is 0, so everything is erased;
    // "AB  " is cut from position 2.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::int32_t SystemRows::Long(int name) {
    DBCVALUE value{};
    if (!Get(name, value)) {
        return 0;
    }
    switch (value.type) {
        case DBC_VALUE_INTEGER:
            return value.data.i;
        case DBC_VALUE_DOUBLE:
            // The fraction is dropped toward zero, so 2.9 gives 2.
            return static_cast<std::int32_t>(value.data.f);
        case DBC_VALUE_NULL:
            return 0;
        default:
            DBCRegisterMsgS(queue_, "HY000", 1, DBC_ERROR,
                            "A column of a system table has an invalid type ");
            return 0;
    }
}

// Unlike Text, keeps zeros and blanks at the end, since they may belong to the data.
std::vector<KSBYTE_T> SystemRows::Binary(int name) {
    DBCVALUE value{};
    if (!Get(name, value)) {
        return {};
    }
    if (value.type == DBC_VALUE_BINARY && value.data.binary.data != nullptr) {
        return {value.data.binary.data, value.data.binary.data + value.data.binary.length};
    }
    if (value.type != DBC_VALUE_NULL) {
        DBCRegisterMsgS(queue_, "HY000", 1, DBC_ERROR,
                        "A column of a system table has an invalid type ");
    }
    return {};
}

// Comes from the table's definition, so the table need not be open; a null indicator is not
// counted, as it is in key_length_.
DBCLEN SystemRows::Length(int name) const {
    const int number = columns_[static_cast<std::size_t>(name)];
    const DSCOLUMN_S* column = number != 0 ? DSColumnAt(table_, number) : nullptr;
    return column != nullptr ? column->length : 0;
}

// After a refused value nothing is written; the reason already went to the caller's queue with the
// Put. The journal gets a copy of the record after the write, also when the insert gave a warning.
DBCRETURN SystemRows::Insert(Journal* journal) {
    if (refused_ || handle_ == nullptr) {
        return DBC_ERROR;
    }
    DSInsertS(local_, handle_);
    const DBCRETURN rc = Report();
    if (journal != nullptr && rc != DBC_ERROR) {
        journal->push_back({name_, static_cast<PTABLEDATA>(handle_)->record});
    }
    return rc;
}

// Each entry opens its table anew for deleting. A row that cannot be found or whose table does not
// open is skipped, and the older ones are still tried.
void TakeBack(DBCHANDLE queue, CATALOGDATA& catalog, const Journal& journal) {
    for (auto row = journal.rbegin(); row != journal.rend(); ++row) {
        SystemRows rows(queue, catalog, row->table, "Delete", {});
        if (!rows.Open()) {
            continue;
        }
        auto& data = *static_cast<PTABLEDATA>(rows.handle_);
        int key = 1;
        // Ends on the first unique key: when key 1 allows duplicates and key 2 does not, key is 2.
        // With no unique key it ends at keys + 1, and the row is skipped below.
        while (key <= data.table->keys && DSKeyAt(data.table, key)->nonunique != 0) {
            ++key;
        }
        if (key > data.table->keys || row->record.size() != data.record.size()) {
            continue;
        }
        DBCLEN length = 0;
        const DSKEY_S* unique = DSKeyAt(data.table, key);
        for (int c = 1; c <= unique->components; ++c) {
            length += DSComponentAt(unique, c)->length;
        }
        // The search takes its key values from the record buffer, so the noted row is put there
        // first; the size check above keeps the layout the same.
        data.record = row->record;
        DSFetchS(rows.local_, rows.handle_, DS_FETCH_POSITION, key, length, DS_POS_EQUAL, nullptr);
        if (Found(rows.Report())) {
            rows.Delete();
        }
    }
}

DBCRETURN SystemRows::Update() {
    DSUpdateS(local_, handle_);
    return Report();
}

DBCRETURN SystemRows::Delete() {
    DSDeleteS(local_, handle_);
    return Report();
}

// Needed after UseKey fails, because it registers the code straight in the caller's queue and not
// through Report.
void ClearNoData(DBCHANDLE queue) {
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
}

}  // namespace ks::catalog
