// A statement of a server location: every call one request, except what the
// descriptions kept on the client answer; rows come in rowsets that the
// client hands out one at a time.
#include <optional>

#include "lib/brisant/server/serverconnection.h"
#include "lib/brisant/server/serverreplies.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::brisant::server {
namespace {

// Runs a prepared statement through requests on its connection's channel, naming it by the id the
// server gave at the prepare. PrepareOnServer gets that id and has Describe fill the parameter and
// prepared column tables before the statement is handed out. Execute sends the values kept by
// PutParams, runs the statement and describes its result; Fetch then hands out rows from a
// buffered rowset and asks for another once that is used up. Execute, NextResult and CloseResult
// drop the buffered rowset and set result_, so that no row of an earlier result is handed out.
bool Stopped(DBCRETURN code) {
    return code == DBC_ERROR || code == DBC_INVALID_HANDLE || code == DBC_NO_DATA;
}

// Columns and parameters are numbered from 1, so both kinds of table and the value list carry an
// unused entry 0 and are one longer than what they describe.
class ServerStatement final : public Statement {
  public:
    ServerStatement(std::shared_ptr<Connection> connection, std::string id)
        : connection_(std::move(connection)), id_(std::move(id)) {}

    // Requests 6 and 11 after the prepare.
    DBCRETURN Describe(DBCHANDLE queue) {
        {
            // The inner block ends the request, and its destructor hands the records to the
            // caller's queue before the code of that queue is read below.
            ServerRequest request(queue, channel(), Request::kParameterDescriptions);
            request.String(id_);
            if (request.End() && ReadParameters(request, parameters_)) {
                request.ReceiveMessages();
            }
        }
        return Stopped(DBCGetMsgCodeS(queue)) ? DBCGetMsgCodeS(queue)
                                              : DescribeColumns(queue, prepared_columns_);
    }

    DBCRETURN SetAttributes(DBCHANDLE queue, std::string_view) override {
        return DBCGetMsgCodeS(queue);
    }

    DBCRETURN Execute(DBCHANDLE queue) override {
        // Dropped before anything is sent, so a failed execute leaves neither old rows nor the old
        // result's columns in use.
        rowset_.reset();
        result_ = false;
        if (SendParameters(queue) < 0) {
            return DBCGetMsgCodeS(queue);
        }
        DBCRETURN code = DBC_SUCCESS;
        {
            ServerRequest request(queue, channel(), Request::kExecute);
            request.String(id_);
            if (request.End()) {
                ServeEvents(request, *connection_);
                request.ReceiveMessages();
            }
            // Taken from the request's own queue while it still holds the records; the caller's
            // queue may also carry the outcome of the parameter request.
            code = DBCGetMsgCodeS(request.queue());
        }
        // End of data (100) passes this test, so such an execute still has a result to describe;
        // NextResult treats the same code as having none.
        if (code >= 0) {
            result_ = true;
            DescribeColumns(queue, result_columns_);
        }
        return DBCGetMsgCodeS(queue);
    }

    DBCRETURN NextResult(DBCHANDLE queue) override {
        rowset_.reset();
        DBCRETURN code = Simple(queue, Request::kNextResult);
        result_ = !Stopped(code);
        if (result_) {
            code = DescribeColumns(queue, result_columns_);
        }
        return code;
    }

    std::int32_t RowCount(DBCHANDLE queue) override { return AskLong(queue, Request::kRowCount); }

    DBCRETURN CloseResult(DBCHANDLE queue) override {
        rowset_.reset();
        result_ = false;
        return Simple(queue, Request::kCloseResult);
    }

    int UpdatableResult(DBCHANDLE) override { return 0; }

    int NumResultCols(DBCHANDLE) override {
        return columns().empty() ? 0 : static_cast<int>(columns().size() - 1);
    }
    // The record stays owned by the table that result_ selects, so the same column number can
    // yield another record after an execute or a close.
    BNCOLUMN_S* DescribeCol(DBCHANDLE, int column) override {
        if (column < 1 || static_cast<std::size_t>(column) >= columns().size() ||
            columns()[static_cast<std::size_t>(column)] == nullptr) {
            return nullptr;
        }
        return &columns()[static_cast<std::size_t>(column)]->record;
    }
    int NumParams(DBCHANDLE) override {
        return parameters_.empty() ? 0 : static_cast<int>(parameters_.size() - 1);
    }
    BNPARAM_S* GetParam(DBCHANDLE, int param) override {
        if (param < 1 || static_cast<std::size_t>(param) >= parameters_.size()) {
            return nullptr;
        }
        return &parameters_[static_cast<std::size_t>(param)];
    }
    // Keeps the pointers only: the values are read when Execute sends them, so they must live
    // until then. A call replaces the whole earlier set; a count of 2 gives three entries, with
    // values[0] never read.
    DBCRETURN PutParams(DBCHANDLE queue, int count, PDBCVALUE* values) override {
        values_.assign(static_cast<std::size_t>(std::max(count, 0)) + 1, nullptr);
        for (int k = 1; k <= count && values != nullptr; ++k) {
            values_[static_cast<std::size_t>(k)] = values[k];
        }
        return DBCGetMsgCodeS(queue);
    }

    // A position the server refuses leaves its cursor where it was, and so
    // the rows buffered before it stay to be handed out.
    DBCRETURN SetCursorPosition(DBCHANDLE queue, std::int32_t position) override {
        // With the rowset set aside, success or a broken channel lets it go on return, and only a
        // refusal on a working channel puts it back.
        std::unique_ptr<Rowset> buffered = std::move(rowset_);
        ServerRequest request(queue, channel(), Request::kSetCursorPosition);
        request.String(id_).Long(position);
        if (request.End()) {
            request.ReceiveMessages();
        }
        if (request.ok() || channel().broken()) {
            return request.Finish();
        }
        rowset_ = std::move(buffered);
        return request.Finish();
    }

    std::int32_t GetCursorPosition(DBCHANDLE queue) override {
        // Answered without a request while rows are buffered: with a first position of 10 and
        // three rows handed out, the position is 13.
        if (rowset_ != nullptr) {
            return rowset_->first_position + rowset_->handed_out;
        }
        return AskLong(queue, Request::kGetCursorPosition);
    }

    BNRESULTROW_S* Fetch(DBCHANDLE queue) override {
        if (rowset_ != nullptr) {
            auto& rows = rowset_->rows();
            // An end row stays current, so further fetches report 100 again without asking the
            // server.
            if (rows[rowset_->current]->code == DBC_NO_DATA) {
                DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
                return nullptr;
            }
            // current names the row handed out last. After the third of three rows it moves from 2
            // to 3, the size, and the rowset is dropped so that the next one is fetched.
            if (++rowset_->current == rows.size()) {
                rowset_.reset();
            }
        }
        if (rowset_ == nullptr && !FetchRowset(queue)) {
            return nullptr;
        }
        RowData& row = *rowset_->rows()[rowset_->current];
        if (row.code == DBC_NO_DATA) {
            DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
            return nullptr;
        }
        // A row that carries an error is counted too, which keeps GetCursorPosition in step
        // although no row is returned. A returned row lies in the rowset and lasts only as long as
        // it.
        ++rowset_->handed_out;
        return row.code < 0 ? nullptr : &row.row;
    }

    DBCRETURN Free(DBCHANDLE queue) override {
        const DBCRETURN code = Simple(queue, Request::kFreeStatement);
        rowset_.reset();
        return code;
    }

  private:
    Channel& channel() { return connection_->channel; }

    // A request on the statement whose reply is the queue alone.
    DBCRETURN Simple(DBCHANDLE queue, Request code) {
        ServerRequest request(queue, channel(), code);
        request.String(id_);
        if (request.End()) {
            request.ReceiveMessages();
        }
        return request.Finish();
    }

    // A request on the statement whose reply is a long.
    std::int32_t AskLong(DBCHANDLE queue, Request code) {
        ServerRequest request(queue, channel(), code);
        request.String(id_);
        std::int32_t answer = 0;
        if (request.End()) {
            answer = request.ReceiveLong();
            request.ReceiveMessages();
        }
        return answer;
    }

    // The same request fills either table; what the server describes depends on whether it is sent
    // after the prepare or after a result.
    DBCRETURN DescribeColumns(DBCHANDLE queue, ColumnTable& columns) {
        ServerRequest request(queue, channel(), Request::kColumnDescriptions);
        request.String(id_);
        if (request.End() && ReadColumns(request, columns)) {
            request.ReceiveMessages();
        }
        return request.Finish();
    }

    // Request 7: every stored value, then the number 0.
    DBCRETURN SendParameters(DBCHANDLE queue) {
        const int count = NumParams(queue);
        ServerRequest request(queue, channel(), Request::kParameterValues);
        request.String(id_).Long(count);
        // Entries without a value are skipped, as each value goes with its number. Three
        // parameters with values for 1 and 3 are sent as 3, 1, value, 3, value, 0.
        for (int k = 1; k <= count && static_cast<std::size_t>(k) < values_.size(); ++k) {
            if (values_[static_cast<std::size_t>(k)] != nullptr) {
                request.Long(k).Value(values_[static_cast<std::size_t>(k)]);
            }
        }
        request.Long(0);
        if (request.End()) {
            request.ReceiveMessages();
        }
        return request.Finish();
    }

    // Asks the position, then a new rowset; false (with 100 when the
    // result has no more rows) when there is no row to hand out.
    bool FetchRowset(DBCHANDLE queue) {
        // rowset_ is null here, so the server is asked. This has to come before the fetch request,
        // since the answer becomes the position of the new rowset's first row.
        const std::int32_t position = GetCursorPosition(queue);
        // Filled apart from rowset_ and moved there only once it has a row, so after a failure the
        // next Fetch asks the server again.
        auto rowset = std::make_unique<Rowset>(queue);
        bool read = false;
        {
            ServerRequest request(queue, channel(), Request::kFetchRowset);
            request.String(id_);
            if (request.End() && ReadRows(request, NumResultCols(queue), *rowset)) {
                read = request.ReceiveMessages() || request.going();
            }
        }
        // The request has ended, so its records are in the caller's queue. An incomplete read
        // without an error there goes on to the check for rows.
        if (!read && DBCGetMsgCodeS(queue) < 0) {
            return false;
        }
        if (rowset->rows().empty() || rowset->rows().front()->code == DBC_NO_DATA) {
            DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
            return false;
        }
        rowset->first_position = position;
        rowset_ = std::move(rowset);
        return true;
    }

    // Shared ownership keeps the channel alive for as long as the statement exists.
    std::shared_ptr<Connection> connection_;
    std::string id_;
    ParameterTable parameters_;
    // What the prepared statement describes, and the current result's
    // columns. Without a current result (before the execute, after the
    // last result or its close) the statement describes its prepared form,
    // as in process.
    ColumnTable prepared_columns_;
    ColumnTable result_columns_;
    bool result_ = false;
    const ColumnTable& columns() const { return result_ ? result_columns_ : prepared_columns_; }
    // Not owned; filled by PutParams and read by SendParameters.
    std::vector<PDBCVALUE> values_;
    std::unique_ptr<Rowset> rowset_;
};

}  // namespace

std::unique_ptr<Statement> PrepareOnServer(DBCHANDLE queue,
                                           const std::shared_ptr<Connection>& connection,
                                           std::string_view location_id, std::string_view sql,
                                           std::string_view attributes) {
    std::string id;
    {
        std::string_view trimmed = sql;
        while (!trimmed.empty() && trimmed.back() == ' ') {
            trimmed.remove_suffix(1);
        }
        ServerRequest request(queue, connection->channel, Request::kPrepare);
        request.String(location_id)
            .Long(static_cast<std::int32_t>(trimmed.size()))
            .String(sql)
            .String(attributes);
        if (request.End()) {
            id = request.ReceiveString(kIdCapacity);
            request.ReceiveMessages();
        }
        // An empty id or "0" means that no statement was made. The request's own queue is tested,
        // so an error already in the caller's queue does not count here.
        if (DBCGetMsgCodeS(request.queue()) < 0 || id.empty() || id == "0") {
            return nullptr;
        }
    }
    auto statement = std::make_unique<ServerStatement>(connection, id);
    if (statement->Describe(queue) < 0) {
        // The server already holds the statement, and its id would be lost with this object.
        statement->Free(queue);
        return nullptr;
    }
    return statement;
}

}  // namespace ks::brisant::server
