// A statement of the fake: plays the executions of its prepare step and
// answers describing, fetching and scrolling from the current result, the
// way the engine does.
#include <algorithm>
#include <string>

#include "lib/dbc/messages/msgqueue.h"
#include "tests/support/brisantfake/fake_state.h"

namespace ks::brisant::fake {
namespace {

// Column descriptions pointing at texts this record owns.
class Described {
  public:
    Described() = default;
    // Copies the columns first and then describes the copies, so the pointers stay good for the
    // life of this object whatever happens to the caller's list.
    explicit Described(const std::vector<Column>& columns) : columns_(columns) {
        for (auto& column : columns_) {
            if (column.label.empty()) {
                // Done before the pointers are taken, because assigning to a string can move its
                // characters.
                column.label = column.name;
            }
            descriptions_.push_back(
                {Text(column.catalog),
                 Text(column.schema),
                 Text(column.table),
                 Text(column.name),
                 Text(column.label),
                 {column.sqltype, column.length, column.precision, column.scale, column.nullable}});
        }
    }
    // A copy's descriptions would still point at the texts of the object it was copied from.
    Described(const Described&) = delete;
    Described& operator=(const Described&) = delete;

    int count() const { return static_cast<int>(descriptions_.size()); }
    BNCOLUMN_S* at(int column) {
        // Columns count from 1, so 0 and `count() + 1` both give null.
        return column < 1 || column > count() ? nullptr : &descriptions_[column - 1];
    }

  private:
    static KSTCHAR_T* Text(std::string& text) { return text.data(); }

    std::vector<Column> columns_;
    std::vector<BNCOLUMN_S> descriptions_;
};

// PutParams keeps the caller's value pointers, Execute reads through them and takes the next
// execution of the prepare step, and NextResult, Fetch and the cursor calls then move through that
// execution's results. The results stay in the script; the statement only points at them, which
// works because the script is not changed once the fake is built.
class FakeStatement final : public Statement {
  public:
    // Runs inside FakeLocation::Prepare, which holds the fake's mutex, so it must not lock it.
    // `values_` has one slot more than there are parameters, letting parameter numbers index it
    // directly: two parameters give slots 0 to 2.
    FakeStatement(std::shared_ptr<FakeLocationState> location, std::size_t step, int number)
        : location_(std::move(location)),
          fake_(*location_->fake),
          step_(step),
          number_(number),
          prepared_(fake_.script.prepares[step].columns),
          params_(fake_.script.prepares[step].params),
          values_(params_.size() + 1, nullptr) {}

    DBCRETURN SetAttributes(DBCHANDLE queue, std::string_view attributes) override {
        Busy busy(*this, queue);
        Log("SetStatementAttrs", attributes);
        return DBCGetMsgCodeS(queue);
    }

    DBCRETURN Execute(DBCHANDLE queue) override {
        Busy busy(*this, queue);
        Log("Execute", {});
        // Comes before every check, so an execution that fails leaves no current result and the
        // columns are again those of the prepare.
        DropResults();
        // A parameter without a value fails here, before the script is touched: no execution is
        // used up or recorded.
        for (std::size_t i = 1; i < values_.size(); ++i) {
            if (values_[i] == nullptr) {
                DBCRegisterMsgS(queue, "07002", 0, DBC_ERROR,
                                "Missing value assignment for a dynamic parameter");
                return DBCGetMsgCodeS(queue);
            }
        }
        // The values are read now and not in PutParams, so a caller may change the bound memory
        // between executions without passing the pointers again.
        std::vector<Cell> received;
        for (std::size_t i = 1; i < values_.size(); ++i) {
            received.push_back(Cell::Of(values_[i]));
        }
        const ExecuteStep* step = nullptr;
        {
            // Held only while the script and records are used. Event handlers run further down and
            // may call into the fake, which would deadlock if this lock were still held.
            std::lock_guard lock(fake_.mutex);
            // Recorded before the script is consulted, so ExecutedParams() also shows the values
            // of an execution that turns out not to match.
            fake_.executed_params.push_back(received);
            const auto& executions = fake_.script.prepares[step_].executions;
            std::size_t& done = fake_.executions_done[step_];
            if (done == executions.size()) {
                return fake_.Mismatch(queue, "execution " + std::to_string(done + 1) + " of \"" +
                                                 fake_.script.prepares[step_].sql + "\"");
            }
            // Counted before the parameters are compared, so wrong parameters use up the execution
            // and the next call plays the following one. The pointer stays usable after the lock
            // is released.
            step = &executions[done++];
            if (step->params.has_value() && *step->params != received) {
                return fake_.Mismatch(queue, "parameters " + Describe(received) + " instead of " +
                                                 Describe(*step->params));
            }
        }
        // A failing diagnostic ends the call here: neither the events nor the results of the step
        // are played.
        if (Reply(queue, step->diagnostics)) {
            return DBCGetMsgCodeS(queue);
        }
        if (location_->events != nullptr) {
            for (const auto& event : step->events) {
                location_->events->Deliver(queue, event);
            }
        }
        results_ = &step->results;
        // A step without results leaves `current_` null, just as before an execution.
        StartResult(0);
        return DBCGetMsgCodeS(queue);
    }

    DBCRETURN NextResult(DBCHANDLE queue) override {
        Busy busy(*this, queue);
        Log("NextResult", {});
        // The null check comes first because `results_` is null whenever `current_` was dropped.
        // With two results, the first call moves to index 1; the second finds 1 + 1 >= 2, drops
        // everything and reports DBC_NO_DATA.
        if (current_ == nullptr || current_index_ + 1 >= results_->size()) {
            DropResults();
            DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
        } else {
            StartResult(current_index_ + 1);
        }
        return DBCGetMsgCodeS(queue);
    }

    std::int32_t RowCount(DBCHANDLE queue) override {
        Busy busy(*this, queue);
        if (current_ == nullptr) {
            return 0;
        }
        // A scripted 0 is returned as it is; only a negative count falls back to the number of
        // rows.
        return current_->row_count >= 0 ? current_->row_count
                                        : static_cast<std::int32_t>(current_->rows.size());
    }

    DBCRETURN CloseResult(DBCHANDLE queue) override {
        Busy busy(*this, queue);
        Log("CloseResult", {});
        // Drops the remaining results along with the current one, so NextResult afterwards reports
        // DBC_NO_DATA.
        DropResults();
        return DBCGetMsgCodeS(queue);
    }

    int UpdatableResult(DBCHANDLE queue) override {
        Busy busy(*this, queue);
        return IsTable() && current_->updatable ? 1 : 0;
    }

    int NumResultCols(DBCHANDLE queue) override {
        Busy busy(*this, queue);
        // With no current result the columns come from the prepare step. A current result that is
        // only a row count has none, hence the 0 below.
        if (current_ == nullptr) {
            return prepared_.count();
        }
        return IsTable() ? described_->count() : 0;
    }

    BNCOLUMN_S* DescribeCol(DBCHANDLE queue, int column) override {
        Busy busy(*this, queue);
        if (current_ == nullptr) {
            return prepared_.at(column);
        }
        return IsTable() ? described_->at(column) : nullptr;
    }

    int NumParams(DBCHANDLE queue) override {
        Busy busy(*this, queue);
        return static_cast<int>(params_.size());
    }

    BNPARAM_S* GetParam(DBCHANDLE queue, int param) override {
        Busy busy(*this, queue);
        // Parameters count from 1, as in `values_`, but `params_` has no spare element, hence the
        // minus one.
        return param < 1 || static_cast<std::size_t>(param) > params_.size() ? nullptr
                                                                             : &params_[param - 1];
    }

    // `values` is indexed from 1 like `values_`, and its element 0 is not read. Only the pointers
    // are stored, so the values must live until Execute. A count of 1 for two parameters leaves
    // the second as it was, a count above the number of parameters is cut, and a null pointer
    // makes Execute fail with "07002".
    DBCRETURN PutParams(DBCHANDLE queue, int count, PDBCVALUE* values) override {
        Busy busy(*this, queue);
        for (std::size_t i = 1; i < values_.size() && i <= static_cast<std::size_t>(count); ++i) {
            values_[i] = values[i];
        }
        return DBCGetMsgCodeS(queue);
    }

    // The position is the row the cursor stands on, and Fetch returns the one after it. With 5
    // rows, position 2 makes Fetch return the third row, 0 starts over, and -1 stands on row 5, so
    // that Fetch finds no more data.
    DBCRETURN SetCursorPosition(DBCHANDLE queue, std::int32_t position) override {
        Busy busy(*this, queue);
        Log("SetCursorPosition", std::to_string(position));
        if (!HasCursor(queue)) {
            return DBCGetMsgCodeS(queue);
        }
        if (!current_->scrollable) {
            DBCRegisterMsgS(queue, "HY106", 0, DBC_ERROR, "Unable to position the cursor.");
            return DBCGetMsgCodeS(queue);
        }
        const auto rows = static_cast<std::int32_t>(current_->rows.size());
        if (position == -1) {
            position_ = rows;
        } else if (position < -1) {
            // The cursor stays where it was, unlike a position beyond the end, which moves it to
            // the last row.
            DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
        } else if (position > rows) {
            position_ = rows;
            DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
        } else {
            position_ = position;
        }
        return DBCGetMsgCodeS(queue);
    }

    std::int32_t GetCursorPosition(DBCHANDLE queue) override {
        Busy busy(*this, queue);
        return current_ == nullptr ? 0 : position_;
    }

    // The returned row lives in this statement and is overwritten by the next successful Fetch,
    // while its character and binary values point at the script's cells.
    BNRESULTROW_S* Fetch(DBCHANDLE queue) override {
        Busy busy(*this, queue);
        // An error already in the queue stops the fetch before the cursor moves.
        if (ks::dbc::MsgCode(queue) < 0 || !HasCursor(queue)) {
            return nullptr;
        }
        if (static_cast<std::size_t>(position_) >= current_->rows.size()) {
            DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
            return nullptr;
        }
        // The cursor moves on before the diagnostics are played, so a row scripted to fail is
        // passed over and the next Fetch continues behind it.
        const Row& row = current_->rows[position_++];
        if (Reply(queue, row.diagnostics)) {
            return nullptr;
        }
        const int columns = described_->count();
        if (row.cells.size() > static_cast<std::size_t>(columns)) {
            // Mismatch expects its caller to hold the mutex, and Fetch does not hold it otherwise.
            std::lock_guard lock(fake_.mutex);
            fake_.Mismatch(queue, "a row of " + std::to_string(row.cells.size()) + " values for " +
                                      std::to_string(columns) + " columns");
            return nullptr;
        }
        // Both lists get their full size before addresses are taken, as growing them later would
        // invalidate the pointers. For 3 columns and a row of 2 cells there are 4 slots: 1 and 2
        // are filled, while 0 and 3 stay null.
        row_values_.assign(columns + 1, DBCVALUE{});
        row_pointers_.assign(columns + 1, nullptr);
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            if (row.cells[i].present()) {
                row_values_[i + 1] = row.cells[i].value();
                row_pointers_[i + 1] = &row_values_[i + 1];
            }
        }
        row_ = {columns, row_pointers_.data()};
        return &row_;
    }

    // Only records the call; the memory goes when the owner of the statement destroys it.
    DBCRETURN Free(DBCHANDLE queue) override {
        Busy busy(*this, queue);
        Log("FreeStatement", {});
        return DBCGetMsgCodeS(queue);
    }

  private:
    struct Busy : OverlapWatch::Busy {
        Busy(FakeStatement& statement, DBCHANDLE queue)
            : OverlapWatch::Busy(statement.location_->watch, statement.fake_, queue) {}
    };

    static std::string Describe(const std::vector<Cell>& cells) {
        std::string text = "(";
        for (const auto& cell : cells) {
            // A size above 1 means that something follows the bracket already. An INTEGER 5 and a
            // NULL give "(INTEGER 5, NULL)", and an empty list gives "()".
            text += (text.size() > 1 ? ", " : "") + cell.Describe();
        }
        return text + ")";
    }

    // Takes the mutex itself, so it must not be called where the lock is already held.
    void Log(std::string operation, std::string_view argument) {
        std::lock_guard lock(fake_.mutex);
        fake_.Log(std::move(operation), argument, number_);
    }

    bool IsTable() const { return current_ != nullptr && !current_->columns.empty(); }

    // A result table to fetch from, else "24000".
    bool HasCursor(DBCHANDLE queue) {
        if (IsTable()) {
            return true;
        }
        DBCRegisterMsgS(queue, "24000", 0, DBC_ERROR, "No open cursor to fetch from");
        return false;
    }

    // `results_` must be set before this is called. Descriptions handed out for the previous
    // result become invalid, because `described_` is replaced.
    void StartResult(std::size_t index) {
        current_index_ = index;
        current_ = index < results_->size() ? &(*results_)[index] : nullptr;
        position_ = 0;
        described_ = current_ == nullptr ? nullptr : std::make_unique<Described>(current_->columns);
    }

    void DropResults() {
        results_ = nullptr;
        current_ = nullptr;
        described_.reset();
        position_ = 0;
    }

    // Declared ahead of `fake_`, which is initialised through it; this pointer also keeps the
    // state behind that reference alive.
    std::shared_ptr<FakeLocationState> location_;
    Fake::State& fake_;
    std::size_t step_;
    int number_;
    Described prepared_;
    std::vector<BNPARAM_S> params_;
    std::vector<PDBCVALUE> values_;  // by parameter number, element 0 unused

    const std::vector<ResultSet>* results_ = nullptr;  // of the last execution
    const ResultSet* current_ = nullptr;
    std::size_t current_index_ = 0;
    std::unique_ptr<Described> described_;
    std::int32_t position_ = 0;  // 0 before the first row, n on row n
    std::vector<DBCVALUE> row_values_;
    std::vector<PDBCVALUE> row_pointers_;
    BNRESULTROW_S row_{};
};

}  // namespace

std::unique_ptr<Statement> MakeFakeStatement(std::shared_ptr<FakeLocationState> location,
                                             std::size_t step, int number) {
    return std::make_unique<FakeStatement>(std::move(location), step, number);
}

}  // namespace ks::brisant::fake
