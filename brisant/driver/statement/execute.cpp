// SQLPrepare, SQLExecute, SQLExecDirect, SQLNumParams and SQLMoreResults.
// The SQL text goes to the data-access client as the application gave it;
// every value the application binds goes as a parameter.
#include <string>
#include <string_view>
#include <utility>

#include "brisant/driver/descriptor/describe.h"
#include "brisant/driver/fetch/fetch.h"
#include "brisant/driver/statement/execution.h"
#include "brisant/driver/statement/statement.h"
#include "lib/brisant/client.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::driver {

namespace {

// Prepares SQL text into a client statement, runs it once for each parameter set and describes the
// result. The prepared and the direct path share the same steps: prepare, reset the parameter
// slots, execute the sets, finish. Progress is kept in param_set and param_cursor, so a run that
// stops with SQL_NEED_DATA is taken up again by ParamData from there. Outcomes travel through the
// statement's message queue, and fetched rows are forgotten before the client statement is
// replaced, executed or moved to its next result.
void FreeClientStatement(DRVSTMTDATA& statement) {
    ForgetFetchedRows(statement);
    ReplaceClientStatement(statement, nullptr);
    // The descriptions went with it; the next statement may take them again.
    SetDescriptorRecordsAside(*statement.ird);
}

// The client statement of `text`, described in the IRD and IPD; false when
// the prepare failed.
bool PrepareClientStatement(DRVSTMTDATA& statement, const SQLCHAR* text, SQLINTEGER length) {
    DBCHANDLE queue = statement.queue.get();
    // The attribute string of the statement before is taken again when
    // what it is made of is unchanged, as a statement sent after another is.
    AttributeInputs inputs = StatementAttributeInputs(statement);
    std::string attributes;
    const bool unchanged = statement.client_attribute_inputs == inputs;
    if (unchanged) {
        attributes = std::move(statement.client_attributes);
    }
    // Freed before the string is built, so a build that fails leaves no client statement and the
    // descriptor records set aside.
    FreeClientStatement(statement);
    if (!unchanged && !BuildStatementAttributes(queue, inputs, attributes)) {
        return false;
    }
    // Any negative length, SQL_NTS (-3) included, goes as DBC_NTS. A length of 0 or more goes as
    // it is, which lets ExecCatalogQuery pass text without a terminating NUL.
    ReplaceClientStatement(statement, BNPrepareS(queue, statement.connection->logon,
                                                 reinterpret_cast<const KSTCHAR_T*>(text),
                                                 static_cast<DBCLEN>(length < 0 ? DBC_NTS : length),
                                                 attributes.c_str(), DBC_NTS));
    const bool prepared = statement.client_statement != nullptr && DBCGetMsgCodeS(queue) >= 0;
    if (prepared) {
        // String and inputs are stored as a pair, since UpdateClientAttributes compares new
        // settings with both to decide whether the client must be told.
        statement.client_attributes = std::move(attributes);
        statement.client_attribute_inputs = std::move(inputs);
    }
    return prepared;
}

}  // namespace

// Slots are numbered as parameters are, from 1, and slot 0 stays unused: a count of 3 gives 4
// slots. A param_cursor of 0 means that no parameter waits; ExecuteParameterSets moves it to 1 for
// each set.
void ResetParameterData(DRVSTMTDATA& statement) {
    const auto slots = static_cast<std::size_t>(std::max<SQLSMALLINT>(statement.ipd->count, 0)) + 1;
    statement.param_values.assign(slots, DBCVALUE{});
    statement.param_buffers.assign(slots, std::string());
    statement.has_param_values = true;
    statement.param_set = 1;
    statement.first_param_data = true;
    statement.param_cursor = 0;
}

void RunClientExecution(DRVSTMTDATA& statement) {
    DBCHANDLE queue = statement.queue.get();
    ForgetFetchedRows(statement);
    BNExecuteS(queue, statement.client_statement);
    const bool failed = DBCGetMsgCodeS(queue) < 0;
    // A query, or an UPDATE that matched no row, leaves the flag alone: only a statement without
    // result columns that touched rows counts as a change.
    if (!failed && BNNumResultColsS(queue, statement.client_statement) == 0 &&
        BNRowCountS(queue, statement.client_statement) > 0) {
        statement.connection->changes_since_transaction_end = true;
    }
    const DRVDESCDATA& ipd = *statement.ipd;
    // param_set counts from 1 and the status array from 0, so set 1 writes element 0.
    if (ipd.array_status_ptr != nullptr) {
        ipd.array_status_ptr[statement.param_set - 1] =
            failed ? SQL_PARAM_ERROR : SQL_PARAM_SUCCESS;
    }
    if (ipd.rows_processed_ptr != nullptr) {
        *ipd.rows_processed_ptr = statement.param_set;
    }
    ++statement.param_set;
}

// Starts at param_set and not at 1, so that ParamData can call it for what remains: with 3 sets
// and set 1 just executed, it goes on with set 2, whose parameters are again read from the first.
DBCRETURN ExecuteParameterSets(DRVSTMTDATA& statement) {
    DBCHANDLE queue = statement.queue.get();
    while (statement.param_set <= statement.paramset_size) {
        statement.param_cursor = 1;
        if (SendParameterValues(statement) == SQL_NEED_DATA) {
            return SQL_NEED_DATA;
        }
        RunClientExecution(statement);
    }
    return DBCGetMsgCodeS(queue);
}

DBCRETURN FinishExecution(DRVSTMTDATA& statement) {
    DBCHANDLE queue = statement.queue.get();
    FillRowDescriptor(statement);
    if (DBCGetMsgCodeS(queue) >= 0) {
        statement.state = StatementState::kExecuted;
    }
    return DBCGetMsgCodeS(queue);
}

void Prepare(DRVSTMTDATA& statement, const SQLCHAR* text, SQLINTEGER length) {
    if (!PrepareClientStatement(statement, text, length)) {
        return;
    }
    if (FillRowDescriptor(statement) >= 0 && FillParamDescriptor(statement) >= 0) {
        statement.state = StatementState::kPrepared;
    } else {
        // Refused as a whole, as a prepare that failed in the data source.
        FreeClientStatement(statement);
    }
}

namespace {

// Attributes changed since the prepare (or the last execution) take effect;
// the same ones again would change nothing. False when they cannot be
// written.
bool UpdateClientAttributes(DRVSTMTDATA& statement) {
    DBCHANDLE queue = statement.queue.get();
    AttributeInputs inputs = StatementAttributeInputs(statement);
    if (inputs == statement.client_attribute_inputs) {
        return true;
    }
    std::string attributes;
    if (!BuildStatementAttributes(queue, inputs, attributes)) {
        return false;
    }
    // Different inputs can yield the same string. The client is then not called, and only the
    // stored inputs are renewed so that the next comparison ends early.
    if (attributes == statement.client_attributes ||
        BNSetStatementAttrsS(queue, statement.client_statement, attributes.c_str(), DBC_NTS) >= 0) {
        statement.client_attributes = std::move(attributes);
        statement.client_attribute_inputs = std::move(inputs);
    }
    return true;
}

}  // namespace

void Execute(DRVSTMTDATA& statement) {
    if (!UpdateClientAttributes(statement)) {
        return;
    }
    ResetParameterData(statement);
    statement.catalog_query = false;
    if (ExecuteParameterSets(statement) == SQL_NEED_DATA) {
        return;
    }
    FinishExecution(statement);
}

namespace {

// Unlike Prepare, this leaves the IRD to FinishExecution, which fills it once the statement has
// run. The parameters are described at once, because ResetParameterData and SendParameterValues
// read the IPD's count.
void RunDirect(DRVSTMTDATA& statement, const SQLCHAR* text, SQLINTEGER length) {
    if (!PrepareClientStatement(statement, text, length)) {
        return;
    }
    if (FillParamDescriptor(statement) < 0) {
        FreeClientStatement(statement);
        return;
    }
    ResetParameterData(statement);
    if (ExecuteParameterSets(statement) == SQL_NEED_DATA) {
        return;
    }
    FinishExecution(statement);
}

}  // namespace

void ExecDirect(DRVSTMTDATA& statement, const SQLCHAR* text, SQLINTEGER length) {
    // Set before RunDirect, which builds the attribute string: that string differs for a catalog
    // query.
    statement.catalog_query = false;
    RunDirect(statement, text, length);
}

void ExecCatalogQuery(DRVSTMTDATA& statement, std::string_view text) {
    statement.catalog_query = true;
    RunDirect(statement, reinterpret_cast<const SQLCHAR*>(text.data()),
              static_cast<SQLINTEGER>(text.size()));
}

void NumParams(DRVSTMTDATA& statement, SQLSMALLINT* count) {
    if (count != nullptr) {
        *count = DescribedNumber(BNNumParamsS(statement.queue.get(), statement.client_statement));
    }
}

void MoreResults(DRVSTMTDATA& statement) {
    DBCHANDLE queue = statement.queue.get();
    // Without a client statement there is simply no further result, which is not an error.
    if (statement.client_statement == nullptr) {
        DBCRegisterMsgCodeS(queue, SQL_NO_DATA);
        return;
    }
    ForgetFetchedRows(statement);
    const DBCRETURN rc = BNNextResultS(queue, statement.client_statement);
    if (rc < 0 || rc == SQL_NO_DATA) {
        return;
    }
    FinishExecution(statement);
}

}  // namespace ks::driver
