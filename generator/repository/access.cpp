// The access patterns of the record families.
#include "generator/repository/access.h"

#include <cstring>
#include <vector>

#include "generator/repository/step_queue.h"

namespace ks::repository {

namespace {

// Runs SQL whose parameters and result columns are fields of plain records, each given by offset
// and size. The field lists become bindings that point straight into a record, and Run executes
// the statement with them on a StepQueue made over the caller's queue. SelectRows hands row after
// row to a callback; FetchOne reads a single row and carries SelectOne, FetchInteger and Count;
// Write and WriteAll make changes. Records and binding vectors must stay in place until the last
// execute or fetch.
constexpr std::int16_t kCChar = 1;
constexpr std::int16_t kCLong = -16;
// The width of an integer field in bytes; the field itself has size 0, which is how the code below
// tells integers from text.
constexpr std::int32_t kIntegerSize = 4;
const char kBlank[] = " ";

// A statement of the connection, freed when it goes.
class OwnStatement {
  public:
    OwnStatement(DBCHANDLE queue, PDBSCONNECTION_S connection)
        : queue_(queue), statement_(DBSAllocStatementS(queue, connection)) {}
    ~OwnStatement() {
        if (statement_ != nullptr) {
            DBSFreeStatementS(queue_, statement_);
        }
    }
    OwnStatement(const OwnStatement&) = delete;
    OwnStatement& operator=(const OwnStatement&) = delete;

    PDBSSTATEMENT_S get() const { return statement_; }

  private:
    DBCHANDLE queue_;
    PDBSSTATEMENT_S statement_;
};

// Bounded by the field's size, so a text that fills its field without a terminator is not read
// past its end.
std::size_t TextLength(const void* record, const Field& field) {
    return strnlen(static_cast<const char*>(record) + field.offset,
                   static_cast<std::size_t>(field.size));
}

// The parameter bindings of `fields` from `record`.
std::vector<DBSBINDING_S> ParameterBindings(const void* record, Fields fields) {
    std::vector<DBSBINDING_S> bindings(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Field& field = fields[i];
        void* data = const_cast<char*>(static_cast<const char*>(record) + field.offset);
        DBSBINDING_S& binding = bindings[i];
        if (field.size == 0) {
            binding.ctype = kCLong;
            binding.indicator = kIntegerSize;
            binding.data = data;
            continue;
        }
        const auto length = static_cast<DBCLEN>(TextLength(record, field));
        TLMDBSetCharParameter(static_cast<KSCHAR_T*>(data), length, field.nullable ? -1 : 0,
                              &binding);
        // An empty or null text has no positive indicator, yet still gets a size of 1; an
        // indicator of 12 gives a size of 12.
        binding.size = binding.indicator > 0 ? binding.indicator : 1;
    }
    return bindings;
}

// Text columns get the whole field as their buffer, whereas parameters are bound with the length
// of their present text.
std::vector<DBSBINDING_S> ColumnBindings(void* record, Fields fields) {
    std::vector<DBSBINDING_S> bindings(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        bindings[i].ctype = fields[i].size == 0 ? kCLong : kCChar;
        bindings[i].size = fields[i].size == 0 ? kIntegerSize : fields[i].size;
        bindings[i].data = static_cast<char*>(record) + fields[i].offset;
    }
    return bindings;
}

// The result points into the vector, which must neither be resized nor go away while the bindings
// are in use.
DBSBINDINGS_S Array(std::vector<DBSBINDING_S>& bindings) {
    const auto count = static_cast<std::int32_t>(bindings.size());
    return {count, count, bindings.data()};
}

// Prepares and executes `sql` with the bound parameters, or runs it
// directly without any; false when it failed.
bool Run(DBCHANDLE queue, PDBSSTATEMENT_S statement, const char* sql, DBSBINDINGS_S& parameters) {
    if (parameters.count == 0) {
        return DBSExecDirectS(queue, statement, sql, DBC_NTS) >= 0;
    }
    return DBSPrepareS(queue, statement, sql, DBC_NTS) >= 0 &&
           DBSBindParamsS(queue, statement, &parameters) >= 0 && DBSExecuteS(queue, statement) >= 0;
}

bool IsRow(DBCRETURN code) {
    return code == DBC_SUCCESS || code == DBC_SUCCESS_WITH_INFO;
}

}  // namespace

DBCRETURN SelectRows(DBCHANDLE hMsgQueue, PDBSCONNECTION_S connection, const char* sql,
                     const void* key, Fields parameters, Fields carried, Fields columns,
                     std::size_t record_size, TLMDBROWPROC proc, void* user, AtEnd at_end) {
    // Without a callback, or without a key for parameters that need one, nothing runs and the
    // queue's present code is returned.
    if (proc == nullptr || (key == nullptr && !parameters.empty())) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // Starts as success so that a statement that fails before its first fetch is not taken for the
    // end of the rows. It is declared outside the block because it is read after the StepQueue has
    // gone.
    DBCRETURN last_fetch = DBC_SUCCESS;
    {
        StepQueue queue(hMsgQueue);
        // Declared after the queue, so that the statement is freed first, while the queue it
        // reports to still exists.
        OwnStatement statement(queue.get(), connection);
        if (statement.get() == nullptr) {
            return DBCGetMsgCodeS(hMsgQueue);
        }
        std::vector<DBSBINDING_S> parameter_bindings = ParameterBindings(key, parameters);
        DBSBINDINGS_S parameter_array = Array(parameter_bindings);
        std::vector<char> row(record_size);
        std::vector<DBSBINDING_S> column_bindings = ColumnBindings(row.data(), columns);
        DBSBINDINGS_S column_array = Array(column_bindings);
        if (Run(queue.get(), statement.get(), sql, parameter_array) &&
            DBSBindColumnsS(queue.get(), statement.get(), &column_array) >= 0) {
            for (;;) {
                // The same buffer serves every row; without clearing it, a NULL column could show
                // the value of the row before.
                std::memset(row.data(), 0, row.size());
                // Carried fields are not selected but copied from the key, so that the callback
                // sees them filled in. They must be text: TextLength gives 0 for an integer field,
                // and nothing would be copied.
                for (const Field& field : carried) {
                    std::memcpy(row.data() + field.offset,
                                static_cast<const char*>(key) + field.offset,
                                TextLength(key, field));
                }
                last_fetch = DBSFetchS(queue.get(), statement.get());
                // A callback that returns 0 stops the reading. The last fetch was then a success,
                // so DBC_NO_DATA is not reported even for AtEnd::kNoData.
                if (!IsRow(last_fetch) || proc(row.data(), user) == 0) {
                    break;
                }
            }
        }
        DBCResetMsgCodeS(queue.get(), DBC_NO_DATA);
    }
    // Reaching the end is normal for a list, so the code is cleared from both queues and set again
    // only for callers that asked for it.
    DBCResetMsgCodeS(hMsgQueue, DBC_NO_DATA);
    if (at_end == AtEnd::kNoData && last_fetch == DBC_NO_DATA) {
        DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

bool FetchOne(DBCHANDLE hMsgQueue, PDBSCONNECTION_S connection, const char* sql, void* record,
              std::size_t record_size, Fields parameters, Fields columns) {
    StepQueue queue(hMsgQueue);
    OwnStatement statement(queue.get(), connection);
    if (statement.get() == nullptr) {
        return false;
    }
    // The parameters are read from the caller's record while the columns are written to the copy,
    // so a field may be both a parameter and a column.
    std::vector<DBSBINDING_S> parameter_bindings = ParameterBindings(record, parameters);
    DBSBINDINGS_S parameter_array = Array(parameter_bindings);
    // The caller's record with the fetched fields cleared: a NULL column
    // reads as empty text or 0, never as what the record held before.
    std::vector<char> work(static_cast<char*>(record), static_cast<char*>(record) + record_size);
    for (const Field& field : columns) {
        std::memset(work.data() + field.offset, 0,
                    field.size == 0 ? kIntegerSize : static_cast<std::size_t>(field.size));
    }
    std::vector<DBSBINDING_S> column_bindings = ColumnBindings(work.data(), columns);
    DBSBINDINGS_S column_array = Array(column_bindings);
    bool found = false;
    if (Run(queue.get(), statement.get(), sql, parameter_array) &&
        DBSBindColumnsS(queue.get(), statement.get(), &column_array) >= 0) {
        // Only the first row is fetched; further rows are ignored.
        found = IsRow(DBSFetchS(queue.get(), statement.get()));
    }
    DBCResetMsgCodeS(queue.get(), DBC_NO_DATA);
    if (found) {
        // The record changes only when a row was found; after a failure or an empty result it
        // still holds what the caller put there.
        std::memcpy(record, work.data(), work.size());
    }
    return found;
}

DBCRETURN SelectOne(DBCHANDLE hMsgQueue, PDBSCONNECTION_S connection, const char* sql, void* record,
                    std::size_t record_size, Fields parameters, Fields columns) {
    // FetchOne returns false for a failed statement as well as for a missing row, so DBC_NO_DATA
    // is registered in both cases.
    if (!FetchOne(hMsgQueue, connection, sql, record, record_size, parameters, columns)) {
        DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN Write(DBCHANDLE hMsgQueue, PDBSCONNECTION_S connection,
                std::initializer_list<const char*> sqls, const void* record, Fields parameters) {
    if (record == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    {
        StepQueue queue(hMsgQueue);
        std::vector<DBSBINDING_S> bindings = ParameterBindings(record, parameters);
        DBSBINDINGS_S array = Array(bindings);
        // All statements share one set of bindings, so each must take the same parameters in the
        // same order. Each runs on its own, without a common transaction, and a failure does not
        // stop those after it.
        for (const char* sql : sqls) {
            OwnStatement statement(queue.get(), connection);
            if (statement.get() != nullptr) {
                Run(queue.get(), statement.get(), sql, array);
                // An UPDATE or DELETE that matches no row reports DBC_NO_DATA, which is no error
                // here.
                DBCResetMsgCodeS(queue.get(), DBC_NO_DATA);
            }
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

bool WriteAll(DBCHANDLE hMsgQueue, PDBSCONNECTION_S connection, std::span<const std::string> sqls,
              const void* record, Fields parameters) {
    StepQueue queue(hMsgQueue);
    OwnStatement statement(queue.get(), connection);
    if (statement.get() == nullptr) {
        return false;
    }
    std::vector<DBSBINDING_S> bindings = ParameterBindings(record, parameters);
    DBSBINDINGS_S array = Array(bindings);
    // The result is kept because a transaction may be ended only if one was begun; the statements
    // run either way.
    const bool transaction = DBSBeginTransactionS(queue.get(), statement.get()) != 0;
    bool ran = true;
    for (const std::string& sql : sqls) {
        if (!Run(queue.get(), statement.get(), sql.c_str(), array)) {
            ran = false;
            // Unlike Write, this stops at the first failure, and the transaction is then ended
            // with 0 instead of 1.
            break;
        }
        DBCResetMsgCodeS(queue.get(), DBC_NO_DATA);
    }
    if (transaction) {
        DBSEndTransactionS(queue.get(), statement.get(), ran ? 1 : 0);
    }
    // Ending the transaction can fail too, so the queue is checked even when each statement ran.
    return ran && !queue.failed();
}

std::int32_t FetchInteger(DBCHANDLE hMsgQueue, PDBSCONNECTION_S connection, const char* sql,
                          const void* key, std::size_t key_size, Fields parameters) {
    if (key == nullptr) {
        return 0;
    }
    // The key followed by the integer, so that both live in one record.
    std::vector<char> row(key_size + kIntegerSize);
    std::memcpy(row.data(), key, key_size);
    // The integer lies directly behind the key: a key of 260 bytes gives a row of 264 with the
    // integer at offset 260.
    const Field column[] = {Integer(key_size)};
    std::int32_t value = 0;
    if (FetchOne(hMsgQueue, connection, sql, row.data(), row.size(), parameters, column)) {
        // Copied bytewise because the key's size need not be a multiple of four. When no row is
        // found or the query fails the result is 0, the same as for a stored 0.
        std::memcpy(&value, row.data() + key_size, sizeof value);
    }
    return value;
}

std::int32_t Count(DBCHANDLE hMsgQueue, PDBSCONNECTION_S connection, const char* sql) {
    std::int32_t count = 0;
    const Field column[] = {Integer(0)};
    // The counter itself is the whole record, with its only column at offset 0. It stays 0 when
    // the query fails, since FetchOne then writes nothing back.
    FetchOne(hMsgQueue, connection, sql, &count, sizeof count, {}, column);
    return count;
}

}  // namespace ks::repository
