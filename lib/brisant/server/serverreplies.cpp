// The server's replies read: parameter and column descriptions (6, 11) and rowsets (12), bounded.
#include "lib/brisant/server/serverreplies.h"

#include "lib/dbc/messages/dbcheap.h"

namespace ks::brisant::server {
namespace {

// The block size of a rowset's heap.
constexpr KSSIZE_T kRowsetHeapBlock = 30000;

// The count that opens a reply 6 or 11, within 0..kMaxDescribed.
bool ReadCount(ServerRequest& request, std::int32_t& count) {
    count = request.ReceiveLong();
    // Must come before the range check: a failed read can yield 0, which would pass as a valid
    // count of no descriptions.
    if (!request.going()) {
        return false;
    }
    // The callers size their tables from this number, so it is bounded first: 32767 passes, while
    // -1 and 32768 are refused.
    if (count < 0 || count > kMaxDescribed) {
        request.ProtocolError("a count of descriptions beyond the client's bounds");
        return false;
    }
    return true;
}

// The next element's number, 0 at the end; a number outside 1..count is a
// protocol error (-1).
std::int32_t ReadNumber(ServerRequest& request, std::int32_t count, const char* what) {
    const std::int32_t number = request.ReceiveLong();
    if (!request.going()) {
        // A failure gives -1 rather than 0, because the callers take 0 as the regular end of the
        // descriptions.
        return -1;
    }
    if (number < 0 || number > count) {
        request.ProtocolError(what);
        return -1;
    }
    return number;
}

SQL_TYPE_DESC ReadType(ServerRequest& request) {
    SQL_TYPE_DESC type{};
    // The five reads follow the order on the wire. After a failure the remaining ones return 0
    // without touching the connection, and the caller notices at its next ReadNumber.
    type.sqltype = request.ReceiveLong();
    type.length = request.ReceiveLong();
    type.precision = request.ReceiveLong();
    type.scale = request.ReceiveLong();
    type.nullable = request.ReceiveLong();
    return type;
}

// The values of one row with `n` values, pairs of a column number and a
// value up to the number 0. Numbers outside 1..n are read and dropped; more
// pairs than `n` is a protocol error.
bool ReadValues(ServerRequest& request, std::int32_t n, Rowset& rowset, RowData& row) {
    // One element more than `n`, so that column numbers index directly and element 0 stays unused.
    // Neither vector is resized while the row is read, which keeps the pointers into `values`
    // valid.
    row.pointers.assign(static_cast<std::size_t>(n) + 1, nullptr);
    row.values.assign(static_cast<std::size_t>(n) + 1, DBCVALUE{});
    for (std::int32_t pairs = 0;; ++pairs) {
        const std::int32_t column = request.ReceiveLong();
        if (!request.going()) {
            return false;
        }
        if (column == 0) {
            break;
        }
        // Tested after the end marker: with n = 2, two pairs and a 0 are fine, but a third nonzero
        // number fails before its value is read. Repeated and dropped numbers count too, so the
        // loop is bounded.
        if (pairs == n) {
            request.ProtocolError("more values in a row than it has columns");
            return false;
        }
        DBCVALUE dropped{};
        const bool kept = column >= 1 && column <= n;
        // A value for an unknown column must still be read, or the next number would be taken from
        // the middle of it. Its data goes into the rowset's heap like that of the others.
        DBCVALUE& value = kept ? row.values[static_cast<std::size_t>(column)] : dropped;
        if (!request.ReceiveValue(value, rowset.heap())) {
            return false;
        }
        if (kept) {
            // Set only after a complete read; columns the server left out keep a null pointer. If
            // a number repeats, the last value stands.
            row.pointers[static_cast<std::size_t>(column)] = &value;
        }
    }
    row.row.values = n;
    // Points into the row's own vector, so `row.row` is usable only as long as this RowData
    // exists.
    row.row.valuearray = row.pointers.data();
    return true;
}

}  // namespace

Rowset::Rowset(DBCHANDLE queue) : heap_(DBCCreateHeapS(queue, kRowsetHeapBlock)) {}

Rowset::~Rowset() {
    if (heap_ != nullptr) {
        // The data of received values lies in this heap, so no value of a row may be used after
        // its rowset is gone.
        DBCDestroyHeapS(heap_);
    }
}

bool ReadParameters(ServerRequest& request, ParameterTable& parameters) {
    std::int32_t count = 0;
    if (!ReadCount(request, count)) {
        return false;
    }
    // Parameters the server leaves out keep this zeroed description.
    parameters.assign(static_cast<std::size_t>(count) + 1, BNPARAM_S{});
    for (std::int32_t read = 0;; ++read) {
        const std::int32_t number =
            ReadNumber(request, count, "a parameter number beyond the described count");
        if (number <= 0) {
            return number == 0;
        }
        // Bounds the loop even when numbers repeat: with a count of 2, a third description is
        // refused whatever its number.
        if (read == count) {
            request.ProtocolError("more parameter descriptions than the described count");
            return false;
        }
        const SQL_TYPE_DESC type = ReadType(request);
        parameters[static_cast<std::size_t>(number)] = {type.sqltype, type.length, type.precision,
                                                        type.scale, type.nullable};
    }
}

bool ReadColumns(ServerRequest& request, ColumnTable& columns) {
    std::int32_t count = 0;
    if (!ReadCount(request, count)) {
        return false;
    }
    // Clearing first matters when the table is reused: resize alone would keep the old
    // descriptions for numbers this reply leaves out.
    columns.clear();
    columns.resize(static_cast<std::size_t>(count) + 1);
    for (std::int32_t read = 0;; ++read) {
        const std::int32_t number =
            ReadNumber(request, count, "a column number beyond the described count");
        if (number <= 0) {
            return number == 0;
        }
        if (read == count) {
            request.ProtocolError("more column descriptions than the described count");
            return false;
        }
        // Allocated separately so that its strings keep their address when the pointer moves into
        // the table; the record's name pointers refer to those strings.
        auto column = std::make_unique<DescribedColumn>();
        column->schema = request.ReceiveString(kColumnNameCapacity);
        column->table = request.ReceiveString(kColumnNameCapacity);
        column->name = request.ReceiveString(kColumnNameCapacity);
        column->label = request.ReceiveString(kColumnNameCapacity);
        column->record.type = ReadType(request);
        // The reply carries no catalog name.
        column->record.catalog = nullptr;
        column->record.schema = column->schema.c_str();
        column->record.table = column->table.c_str();
        column->record.name = column->name.c_str();
        column->record.label = column->label.c_str();
        // A repeated number replaces the earlier description and frees it.
        columns[static_cast<std::size_t>(number)] = std::move(column);
    }
}

bool ReadRows(ServerRequest& request, std::int32_t columns, Rowset& rowset) {
    if (rowset.heap() == nullptr) {
        return false;
    }
    for (;;) {
        const std::int32_t announced = request.ReceiveLong();
        if (!request.going()) {
            return false;
        }
        // Any nonzero number announces a row. The going() test above has already ruled out a 0
        // that only stands for a failed read.
        if (announced == 0) {
            return true;
        }
        if (rowset.rows().size() == static_cast<std::size_t>(kMaxRowsetRows)) {
            request.ProtocolError("more rows in a rowset than the client takes");
            return false;
        }
        auto row = std::make_unique<RowData>();
        // Only the low 16 bits count, as a signed number: 65535 and -1 both become -1.
        row->code = static_cast<DBCRETURN>(static_cast<std::int16_t>(request.ReceiveLong()));
        // Rows with these codes carry neither a count nor values; they are still stored, with
        // their arrays left empty.
        if (row->code != DBC_ERROR && row->code != DBC_INVALID_HANDLE && row->code != DBC_NO_DATA) {
            const std::int32_t n = request.ReceiveLong();
            if (!request.going()) {
                return false;
            }
            // A row may hold fewer values than the result has columns, so readers must check a
            // column against `row.values` before using `valuearray`.
            if (n < 0 || n > columns) {
                request.ProtocolError("a row with more values than the result has columns");
                return false;
            }
            if (!ReadValues(request, n, rowset, *row)) {
                return false;
            }
        }
        // Catches a failed read of the code itself when the branch above was skipped.
        if (!request.going()) {
            return false;
        }
        // Only complete rows are added; after a later failure the earlier ones remain in the
        // rowset.
        rowset.rows().push_back(std::move(row));
    }
}

}  // namespace ks::brisant::server
