// unity: alone
// Logon to a protected catalog.
#include "lib/brisant/inprocess/logon.h"

#include "lib/brisant/inprocess/userrows.h"
#include "lib/brisant/records/storedpassword.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::brisant::inprocess {
namespace {

struct HeapDeleter {
    void operator()(void* heap) const { DBCDestroyHeapS(static_cast<KSHEAP>(heap)); }
};

}  // namespace

bool LogOn(DBCHANDLE queue, Session& session, std::string_view user_id, std::string_view password) {
    // What the lookup reports stays out of the caller's queue: a refusal
    // must look the same whatever its reason.
    DBCHANDLE scratch = DBCCreateMsgQueueS(queue);
    if (scratch == nullptr) {
        return false;
    }
    std::unique_ptr<void, HeapDeleter> heap(DBCCreateHeapS(scratch, 1024));
    BNUSER_S* user = user_id.empty() || heap == nullptr
                         ? nullptr
                         : ReadUser(scratch, session, static_cast<KSHEAP>(heap.get()), user_id);
    PasswordCheck check = PasswordCheck::kRefused;
    if (user == nullptr) {
        SpendCheckTime(password);
    } else {
        check = CheckPassword(user_id, password,
                              std::span<const std::uint8_t>(
                                  user->password, static_cast<std::size_t>(user->passwordlength)));
    }
    if (check == PasswordCheck::kRefused) {
        DBCDestroyMsgQueueS(scratch);
        return false;
    }
    session.user_id = std::string(user_id);
    session.administrator = user->administrator != 0;
    if (check == PasswordCheck::kMatchesLegacyForm) {
        const auto capacity = static_cast<std::size_t>(PasswordCapacity(scratch, session));
        if (capacity >= kHashedFormLength) {
            const std::vector<std::uint8_t> stored = StorePassword(user_id, password, capacity);
            if (!stored.empty()) {
                StorePasswordBytes(scratch, session, user_id, stored);
            }
        }
        // A failed re-store keeps the old form, which still logs on.
    }
    DBCDestroyMsgQueueS(scratch);
    return true;
}

}  // namespace ks::brisant::inprocess
