// The rows of a catalog function read through the database client, every column as text.
#include "generator/library/catalogrows.h"

#include <cstdlib>

#include "lib/dbc/messages/msgqueue.h"

namespace ks::library {

namespace {
// Binds all columns of an executed statement as text once, then Next moves row by row through the
// same buffers, which Text, IsNull and Integer read. Values must be taken before the following
// Next.
constexpr std::int16_t kCChar = 1;
constexpr std::int32_t kNullData = -1;
}  // namespace

CatalogRows::CatalogRows(DBCHANDLE queue, PDBSSTATEMENT_S statement, int columns)
    : queue_(queue),
      statement_(statement),
      buffers_(static_cast<std::size_t>(columns), std::vector<KSCHAR_T>(kWidth)),
      bindings_(static_cast<std::size_t>(columns)) {
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        // The vectors got their full size above and are not resized here, so these addresses hold
        // for later fetches.
        bindings_[i] = {kCChar, 0, 0, 0, nullptr, kWidth, 0, buffers_[i].data()};
    }
    array_ = {columns, columns, bindings_.data()};
    failed_ = DBSBindColumnsS(queue_, statement_, &array_) < 0;
}

bool CatalogRows::Next() {
    if (failed_) {
        return false;
    }
    for (auto& buffer : buffers_) {
        buffer[0] = '\0';
    }
    const DBCRETURN fetched = DBSFetchS(queue_, statement_);
    if (fetched == DBC_NO_DATA) {
        DBCResetMsgCodeS(queue_, DBC_NO_DATA);
        return false;
    }
    // An error is remembered, so later calls return false without fetching again; its messages
    // stay in the queue.
    failed_ = fetched < 0;
    return !failed_;
}

// Column numbers count from 1 and are not checked against the number bound.
std::string CatalogRows::Text(int number) const {
    return IsNull(number) ? std::string() : std::string(buffers_[number - 1].data());
}

bool CatalogRows::IsNull(int number) const {
    return bindings_[number - 1].indicator == kNullData;
}

std::int32_t CatalogRows::Integer(int number) const {
    return IsNull(number) ? 0 : static_cast<std::int32_t>(std::strtol(Text(number).c_str(), nullptr, 10));
}

}  // namespace ks::library
