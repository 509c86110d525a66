// A data-access server's replies to the client's server kind, as the
// location "SRV" might send them: the connect, then a statement prepared,
// executed, fetched, scrolled and freed, every reply the fuzzer's bytes.
// Rows never hold more values than the result describes, described texts
// are terminated, and the calls end (an error at worst) without a crash.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/guarded_buffer.h"
#include "fuzz/served_profile.h"
#include "lib/brisant/client.h"
#include "lib/dbc/msgqueue.h"

namespace {

using ks::fuzz::Require;

void CheckDescriptions(DBCHANDLE queue, DBCHANDLE statement) {
    const int columns = BNNumResultColsS(queue, statement);
    Require(columns >= 0);
    for (int k = 1; k <= columns; ++k) {
        if (const BNCOLUMN_S* column = BNDescribeColS(queue, statement, k)) {
            Require(column->catalog == nullptr);
            for (const KSTCHAR_T* text :
                 {column->schema, column->table, column->name, column->label}) {
                Require(text != nullptr && std::strlen(text) < 256);
            }
        }
    }
    Require(BNDescribeColS(queue, statement, columns + 1) == nullptr);
    Require(BNGetParamS(queue, statement, BNNumParamsS(queue, statement) + 1) == nullptr);
}

void OnStatement(DBCHANDLE queue, DBCHANDLE statement, int choice) {
    CheckDescriptions(queue, statement);
    DBCVALUE value{};
    value.type = DBC_VALUE_INTEGER;
    value.data.i = 7;
    PDBCVALUE values[] = {nullptr, &value, &value};
    BNPutParamsS(queue, statement, 2, values);
    BNExecuteS(queue, statement);
    CheckDescriptions(queue, statement);
    for (int n = 0; n < 8; ++n) {
        const BNRESULTROW_S* row = BNFetchS(queue, statement);
        if (row != nullptr) {
            Require(row->values >= 0 && row->values <= BNNumResultColsS(queue, statement));
            for (int k = 1; k <= row->values; ++k) {
                if (const DBCVALUE* v = row->valuearray[k];
                    v != nullptr && v->type == DBC_VALUE_CHAR && v->data.string.data != nullptr) {
                    Require(std::memchr(v->data.string.data, '\0',
                                        static_cast<std::size_t>(v->data.string.length) + 1) !=
                            nullptr);
                }
            }
        }
        BNGetCursorPositionS(queue, statement);
        if (choice % 3 == 1 && n == 2) {
            BNSetCursorPositionS(queue, statement, 1);
        }
    }
    BNRowCountS(queue, statement);
    if (choice % 3 == 2) {
        BNNextResultS(queue, statement);
        BNCloseResultS(queue, statement);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ks::fuzz::ServedProfile setup(true);
    if (!setup.ServeRest(data, size)) {
        return 0;
    }
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    DBCHANDLE location = BNConnectS(queue, nullptr, "SRV", DBC_NTS, "ConnectionPooling=No", DBC_NTS,
                                    "UID=u;PWD=p", DBC_NTS);
    if (location != nullptr) {
        DBCFreeMsgsS(queue);
        DBCHANDLE statement =
            BNPrepareS(queue, location, "SELECT A FROM T WHERE B = ?  ", DBC_NTS, "", 0);
        if (statement != nullptr) {
            OnStatement(queue, statement, data[0]);
            BNFreeStatementHandleS(queue, statement);
        }
        BNDisconnectS(queue, location);
    }
    DBCDestroyMsgQueueS(queue);
    return 0;
}
