// One system table of a catalog opened by DDL.
#include "lib/sql/execution/ddl/systemtable.h"

#include <algorithm>

#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/facade/dsfacade.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/execution/ddl/targetcatalog.h"

namespace ks::sql::execution {

// Loads a system table's definition and gives row access to its file. The SystemTable constructor
// loads the definition and maps column names to numbers, Open must then succeed before rows are
// written or read, and the destructor releases both. A new row goes through ClearRow, Put and
// Insert; reading goes through Fetch, then Text or FirstByte. LoadDefinition collects messages in
// a scratch queue before moving them to the caller's.
PDSTABLE_S LoadDefinition(DBCHANDLE queue, DBCHANDLE catalog, const char* schema, const char* name,
                          KSTCHAR_T* attributes, DBCLEN attributes_max) {
    ScratchQueue scratch;
    PDSTABLE_S table = DSLoadTableDefinitionS(scratch.get(), catalog, schema, DBC_NTS, name,
                                              DBC_NTS, attributes, attributes_max);
    DBCMoveMessagesS(queue, scratch.get());
    return table;
}

SystemTable::SystemTable(DBCHANDLE queue, DBCHANDLE catalog, const char* name,
                         std::initializer_list<const char*> columns)
    : queue_(queue), numbers_(columns.size(), 0) {
    table_ = LoadDefinition(queue, catalog, nullptr, name, nullptr, 0);
    if (table_ == nullptr) {
        return;
    }
    std::vector<const KSTCHAR_T*> names(columns);
    // The null ends the name list, as no count is passed along.
    names.push_back(nullptr);
    DSGetColumnIndexesS(queue, table_, names.data(), numbers_.data());
}

SystemTable::~SystemTable() {
    // The open file is closed before the definition it was opened from is freed.
    if (handle_ != nullptr) {
        DSCloseTableS(queue_, handle_);
    }
    if (table_ != nullptr) {
        DSFreeTableS(queue_, table_);
    }
}

bool SystemTable::Open(const SQLSTATEMENT_S* statement, std::string_view mode) {
    if (table_ == nullptr) {
        return false;
    }
    const std::string attributes = SetMode(statement, mode);
    handle_ = DSOpenTableS(queue_, table_, attributes.c_str(), DBC_NTS);
    return handle_ != nullptr;
}

void SystemTable::ClearRow() {
    DSSetRowS(queue_, handle_, 4, 0);
}

void SystemTable::Put(std::size_t column, std::string_view text) {
    if (!Has(column)) {
        return;
    }
    std::string copy(text);
    DBCVALUE value{};
    value.type = DBC_VALUE_CHAR;
    value.data.string.length = static_cast<DBCLEN>(copy.size());
    value.data.string.data = copy.data();
    DSPutDataS(queue_, handle_, numbers_[column], &value, 1);
}

bool SystemTable::Insert() {
    // Put returns nothing, so an error it queued is caught here and the incomplete row is not
    // inserted.
    return DBCGetMsgCodeS(queue_) >= 0 && DSInsertS(queue_, handle_) >= 0;
}

bool SystemTable::Fetch(bool first) {
    const DBCRETURN rc =
        DSFetchS(queue_, handle_, first ? DS_FETCH_POSITION : DS_FETCH_NEXT, 0, 0, 0, nullptr);
    if (rc == DBC_NO_DATA) {
        // Takes back the end-of-data code, so that callers who check the queue after their loop do
        // not see it.
        DBCResetMsgCodeS(queue_, DBC_NO_DATA);
    }
    return rc == DBC_SUCCESS || rc == DBC_SUCCESS_WITH_INFO;
}

bool SystemTable::Delete() {
    return DSDeleteS(queue_, handle_) >= 0;
}

std::string SystemTable::Text(std::size_t column, std::size_t max) {
    DBCVALUE value{};
    if (!Has(column) || DSGetDataS(queue_, handle_, numbers_[column], &value) < 0 ||
        value.type != DBC_VALUE_CHAR || value.data.string.data == nullptr) {
        return {};
    }
    std::string_view text(value.data.string.data,
                          static_cast<std::size_t>(std::max<DBCLEN>(value.data.string.length, 0)));
    return std::string(text.substr(0, max));
}

// Gives 0 to 255, and 0 also for a missing column, a failed read or an empty value.
int SystemTable::FirstByte(std::size_t column) {
    DBCVALUE value{};
    if (!Has(column) || DSGetDataS(queue_, handle_, numbers_[column], &value) < 0) {
        return 0;
    }
    if (value.type == DBC_VALUE_BINARY && value.data.binary.data != nullptr &&
        value.data.binary.length > 0) {
        return value.data.binary.data[0];
    }
    if (value.type == DBC_VALUE_CHAR && value.data.string.data != nullptr &&
        value.data.string.length > 0) {
        // Where char is signed, byte 0x80 would otherwise come back as -128 instead of 128.
        return static_cast<unsigned char>(value.data.string.data[0]);
    }
    return 0;
}

}  // namespace ks::sql::execution
