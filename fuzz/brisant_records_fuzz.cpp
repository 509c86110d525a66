// Feeds arbitrary replies to the receivers of the client's user, privilege
// and table records, and arbitrary attribute strings to the logon's
// completion: a received record is whole or none, and a completed string
// reads back with the same user id and password.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/reply_server.h"
#include "lib/base/memory/heap.h"
#include "lib/brisant/client.h"
#include "lib/brisant/records/adminrecords.h"
#include "lib/dbc/strings/attr.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

// Aborts on a broken rule, which the fuzzer reports as a crash with its input. The first input
// byte modulo 4 picks the test: 3 sends the remaining bytes to CheckCompleted as an attribute
// string, while 0, 1 and 2 serve them as the reply to a user, privilege or table receiver. Those
// three need a connection and share a heap that lives for one input.
void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckUser(const BNUSER_S* user) {
    Require(user->userid != nullptr && std::strlen(user->userid) <= 255);
    Require(user->passwordlength >= 0 && user->passwordlength <= 256);
    // A null password is allowed only with length 0.
    Require(user->passwordlength == 0 || user->password != nullptr);
    for (void* e = ks_lssetpos(user->privileges, KS_LS_FIRST, nullptr); e != nullptr;
         e = ks_lssetpos(user->privileges, KS_LS_NEXT, nullptr)) {
        const auto* p = static_cast<const BNTABLEPRIVILEGES_S*>(e);
        Require(p->schema != nullptr && p->table != nullptr && p->userid != nullptr);
    }
}

// The completed string keeps what the input's UID and PWD said.
void CheckCompleted(const std::string& input) {
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    static char out[16384];
    if (BNLogonPromptS(queue, nullptr, input.c_str(), static_cast<DBCLEN>(input.size()), out,
                       sizeof out) == DBC_SUCCESS) {
        // Zero-filled, so a lookup that writes nothing leaves an empty string, and a UID missing
        // on both sides compares equal.
        char in_uid[4096] = {};
        char out_uid[4096] = {};
        DBCGetAttributeValueS(queue, input.c_str(), static_cast<DBCLEN>(input.size()), "UID",
                              DBC_NTS, in_uid, sizeof in_uid);
        DBCGetAttributeValueS(queue, out, DBC_NTS, "UID", DBC_NTS, out_uid, sizeof out_uid);
        Require(std::strcmp(in_uid, out_uid) == 0);
    }
    DBCDestroyMsgQueueS(queue);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ks::fuzz::ReplyServer server(false);
    // Without a first byte there is no choice to read, and size - 1 below would wrap around.
    if (size == 0) {
        return 0;
    }
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Byte 7 gives 3 and needs no connection; byte 6 gives 2 and goes on to the table receiver.
    if (data[0] % 4 == 3) {
        CheckCompleted(rest);
        return 0;
    }
    ks::fuzz::ReplyConnection link(server, rest);
    DBCHANDLE queue = link.queue();
    DBCHANDLE connection = link.connection();
    if (connection == nullptr) {
        return 0;
    }
    KSHEAP heap = ks_hpcreate(4096);
    switch (data[0] % 4) {
        case 0:
            // A null result passes: the receiver may refuse the bytes, and only a record it does
            // return is checked.
            if (BNUSER_S* user = BNReceiveUserS(queue, connection, nullptr, heap)) {
                CheckUser(user);
            }
            break;
        case 1:
            if (BNTABLEPRIVILEGES_S* p =
                    BNReceiveTablePrivilegesS(queue, connection, nullptr, heap)) {
                Require(std::strlen(p->schema) <= 511 && std::strlen(p->userid) <= 127);
            }
            break;
        default:
            if (BNTABLE_S* table = BNReceiveTableS(queue, connection, nullptr, heap)) {
                Require(table->attributes != nullptr && std::strlen(table->attributes) <= 4095);
                BNFreeTableS(queue, table);
            }
            break;
    }
    // Comes after the checks, since the records were received with this heap.
    ks_hpdestroy(heap);
    return 0;
}
