// One statement on a client-layer connection, its parameters and columns bound, with its own queue.
#include "generator/cobol/worktables/workstatement.h"

#include <algorithm>
#include <cstring>

#include "lib/dbc/messages/msgqueue.h"

namespace ks::cobolgen {

namespace {

// Carries one statement from binding to reading: parameters and result columns are collected as
// bindings that point into storage the object owns, Run or RunCatalog executes, and each Fetch
// refills the same buffers for Text, Integer and IsNull to read. Columns must be declared before
// the first Fetch, which binds them once; the next row overwrites the one before. Client calls
// report into queue_, which is the object's own queue or, when that could not be created, the
// caller's.
constexpr std::int16_t kCChar = 1;
constexpr std::int16_t kCSlong = -16;
constexpr std::int32_t kIntegerBytes = 4;
constexpr std::int32_t kNullIndicator = -1;

bool Succeeded(DBCRETURN code) {
    return code == DBC_SUCCESS || code == DBC_SUCCESS_WITH_INFO;
}

}  // namespace

WorkStatement::WorkStatement(DBCHANDLE queue, PDBSCONNECTION_S connection)
    : caller_(queue), own_(DBCCreateMsgQueueS(queue)), queue_(own_ != nullptr ? own_ : queue) {
    if (connection != nullptr) {
        statement_ = DBSAllocStatementS(queue_, connection);
    }
}

// The statement is freed first, so that messages from freeing it still land in own_ and move to
// the caller with the rest. Until then the caller's queue lacks what this statement reported.
WorkStatement::~WorkStatement() {
    if (statement_ != nullptr) {
        DBSFreeStatementS(queue_, statement_);
    }
    if (own_ != nullptr) {
        DBCMoveMessagesS(caller_, own_);
        DBCDestroyMsgQueueS(own_);
    }
}

void WorkStatement::BindText(std::string_view text) {
    // A deque leaves its elements in place as it grows, so the data pointers of earlier bindings
    // stay valid while more texts are added.
    std::string& kept = texts_.emplace_back(text);
    DBSBINDING_S binding{};
    binding.ctype = kCChar;
    binding.data = kept.data();
    binding.indicator = static_cast<std::int32_t>(kept.size());
    // "ABC" gives indicator 3 and size 3; an empty text gives indicator 0 but still a size of 1.
    binding.size = std::max<std::int32_t>(binding.indicator, 1);
    parameters_.push_back(binding);
}

void WorkStatement::BindInteger(std::int32_t value) {
    std::int32_t& kept = integers_.emplace_back(value);
    DBSBINDING_S binding{};
    binding.ctype = kCSlong;
    binding.data = &kept;
    binding.indicator = kIntegerBytes;
    binding.size = kIntegerBytes;
    parameters_.push_back(binding);
}

bool WorkStatement::Run(std::string_view sql) {
    if (statement_ == nullptr) {
        return false;
    }
    const auto length = static_cast<DBCLEN>(sql.size());
    if (parameters_.empty()) {
        // Only a negative result is a failure, so a statement that answers no-data (100) still
        // counts as run.
        return DBSExecDirectS(queue_, statement_, sql.data(), length) >= 0;
    }
    const auto count = static_cast<std::int32_t>(parameters_.size());
    parameter_array_ = {count, count, parameters_.data()};
    return DBSPrepareS(queue_, statement_, sql.data(), length) >= 0 &&
           DBSBindParamsS(queue_, statement_, &parameter_array_) >= 0 &&
           DBSExecuteS(queue_, statement_) >= 0;
}

bool WorkStatement::RunCatalog(const std::function<DBCRETURN(DBCHANDLE, PDBSSTATEMENT_S)>& call) {
    return statement_ != nullptr && call(queue_, statement_) >= 0;
}

void WorkStatement::ColumnText(std::int32_t capacity) {
    buffers_.emplace_back(static_cast<std::size_t>(capacity));
    DBSBINDING_S binding{};
    binding.ctype = kCChar;
    binding.size = capacity;
    columns_.push_back(binding);
}

void WorkStatement::ColumnInteger() {
    buffers_.emplace_back(kIntegerBytes);
    DBSBINDING_S binding{};
    binding.ctype = kCSlong;
    binding.size = kIntegerBytes;
    columns_.push_back(binding);
}

// The addresses are taken only here because adding a column may reallocate columns_. A column
// declared after a successful bind would not be part of the bound array.
bool WorkStatement::BindColumns() {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        columns_[i].data = buffers_[i].data();
    }
    const auto count = static_cast<std::int32_t>(columns_.size());
    column_array_ = {count, count, columns_.data()};
    columns_bound_ = DBSBindColumnsS(queue_, statement_, &column_array_) >= 0;
    return columns_bound_;
}

bool WorkStatement::Fetch() {
    if (statement_ == nullptr || (!columns_bound_ && !BindColumns())) {
        return false;
    }
    for (std::size_t i = 0; i < buffers_.size(); ++i) {
        std::fill(buffers_[i].begin(), buffers_[i].end(), '\0');
        columns_[i].indicator = 0;
    }
    if (!Succeeded(DBSFetchS(queue_, statement_))) {
        return false;
    }
    for (const DBSBINDING_S& column : columns_) {
        // The indicator gives the value's full length, and one byte goes to the terminator: with
        // capacity 255 a value of 254 passes, while one of 255 is refused rather than handed on
        // cut short. The -1 of a NULL passes.
        if (column.ctype == kCChar && column.indicator >= column.size) {
            const std::string room = std::to_string(column.size - 1);
            DBCRegisterMsgS(queue_, "22001", 0, DBC_ERROR, "A catalog or work table value is longer than ",
                            room.c_str(), " characters");
            return false;
        }
    }
    return true;
}

bool WorkStatement::IsNull(std::size_t column) const {
    return columns_.at(column).indicator == kNullIndicator;
}

std::string WorkStatement::Text(std::size_t column) const {
    const std::vector<char>& buffer = buffers_.at(column);
    if (IsNull(column)) {
        return {};
    }
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

std::int32_t WorkStatement::Integer(std::size_t column) const {
    if (IsNull(column)) {
        return 0;
    }
    std::int32_t value = 0;
    std::memcpy(&value, buffers_.at(column).data(), sizeof value);
    return value;
}

DBCRETURN EndOfRows(DBCHANDLE queue) {
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::cobolgen
