// A data-access server's replies to the client's server kind, as the
// location "SRV" might send them: the connect, then a statement prepared,
// executed, fetched, scrolled and freed, or the administration of tables
// and users, every reply the fuzzer's bytes. Rows never hold more values
// than the result describes, described texts are terminated, received
// users and tables are whole, and the calls end (an error at worst)
// without a crash.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/guarded_buffer.h"
#include "fuzz/served_profile.h"
#include "lib/base/memory/heap.h"
#include "lib/brisant/client.h"
#include "lib/brisant/records/adminrecords.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

using ks::fuzz::Require;

// Plays a client session against replies made of fuzzer bytes and checks what the client library
// hands back. The first input byte steers it: modulo 4, a 3 leads to the administration calls and
// the rest to a statement; modulo 3, the statement also scrolls (1) or moves to the next result
// (2). Byte 4, for example, runs a statement and scrolls. Most results of the calls are ignored on
// purpose, so later calls also run after failed ones.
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
    // Columns count from 1, so one past the end must give null: with 3 columns number 4 is asked
    // for, with none number 1. The same holds for parameters below.
    Require(BNDescribeColS(queue, statement, columns + 1) == nullptr);
    Require(BNGetParamS(queue, statement, BNNumParamsS(queue, statement) + 1) == nullptr);
}

void OnStatement(DBCHANDLE queue, DBCHANDLE statement, int choice) {
    CheckDescriptions(queue, statement);
    DBCVALUE value{};
    value.type = DBC_VALUE_INTEGER;
    value.data.i = 7;
    // Slot 0 is unused because values count from 1. Two are passed although the statement text has
    // a single marker, so the count need not match.
    PDBCVALUE values[] = {nullptr, &value, &value};
    BNPutParamsS(queue, statement, 2, values);
    BNExecuteS(queue, statement);
    CheckDescriptions(queue, statement);
    // The loop does not stop at a null row, so fetching and asking the position past the end are
    // exercised too.
    for (int n = 0; n < 8; ++n) {
        const BNRESULTROW_S* row = BNFetchS(queue, statement);
        if (row != nullptr) {
            Require(row->values >= 0 && row->values <= BNNumResultColsS(queue, statement));
            for (int k = 1; k <= row->values; ++k) {
                if (const DBCVALUE* v = row->valuearray[k];
                    v != nullptr && v->type == DBC_VALUE_CHAR && v->data.string.data != nullptr) {
                    // The search takes in one byte beyond the text: for length 5 it covers 6
                    // bytes, so the terminator may sit at index 5 at the latest.
                    Require(std::memchr(v->data.string.data, '\0',
                                        static_cast<std::size_t>(v->data.string.length) + 1) !=
                            nullptr);
                }
            }
        }
        BNGetCursorPositionS(queue, statement);
        // After the third fetch the cursor is set to position 1, and the five remaining fetches go
        // on from there.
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

void CheckUser(const BNUSER_S* user) {
    Require(user->userid != nullptr && std::strlen(user->userid) <= 255);
    Require(user->passwordlength >= 0 && user->passwordlength <= 256);
}

// The administration calls whose replies carry records, lists and counts.
void OnAdministration(DBCHANDLE queue, DBCHANDLE location) {
    KSHEAP heap = ks_hpcreate(4096);
    if (BNTABLE_S* table = BNLoadTableS(queue, location, heap, "S", DBC_NTS, "T", DBC_NTS)) {
        Require(table->attributes != nullptr && std::strlen(table->attributes) <= 4095);
        // Needs the loaded table, so it has to come before the table is freed.
        BNNumTableRowsS(queue, location, table);
        BNFreeTableS(queue, table);
    }
    if (KSLIST users = BNGetUserListS(queue, location, heap)) {
        for (void* e = ks_lssetpos(users, KS_LS_FIRST, nullptr); e != nullptr;
             e = ks_lssetpos(users, KS_LS_NEXT, nullptr)) {
            CheckUser(static_cast<const BNUSER_S*>(e));
        }
    }
    if (const BNUSER_S* user = BNLoadUserS(queue, location, heap, "U", DBC_NTS)) {
        CheckUser(user);
    }
    BNDeleteUserS(queue, location, "U", DBC_NTS);
    // The listed and loaded users were given this heap, so it goes only after their checks.
    ks_hpdestroy(heap);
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
        // Drops the messages of the connect, so the calls below start with an empty queue.
        DBCFreeMsgsS(queue);
        if (data[0] % 4 == 3) {
            OnAdministration(queue, location);
        } else if (DBCHANDLE statement = BNPrepareS(
                       queue, location, "SELECT A FROM T WHERE B = ?  ", DBC_NTS, "", 0)) {
            OnStatement(queue, statement, data[0]);
            // Released in reverse order of creation: statement, then location, then the queue they
            // both use.
            BNFreeStatementHandleS(queue, statement);
        }
        BNDisconnectS(queue, location);
    }
    DBCDestroyMsgQueueS(queue);
    return 0;
}
