// In-process locations on catalogs of temporary files in a private
// directory, reached through the data-access client.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "lib/brisant/client.h"
#include "lib/brisant/records/adminrecords.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/msgqueue.h"
#include "tests/support/queue_records.h"

namespace ks::brisant::testing {

struct QueueDeleter {
    void operator()(void* queue) const { DBCDestroyMsgQueueS(queue); }
};
using Queue = std::unique_ptr<void, QueueDeleter>;

struct HeapDeleter {
    void operator()(void* heap) const { DBCDestroyHeapS(static_cast<KSHEAP>(heap)); }
};
using Heap = std::unique_ptr<void, HeapDeleter>;

// The queue's records as "STATE text", oldest first, then "code N"; the
// queue is emptied.
inline std::vector<std::string> Drain(DBCHANDLE queue) {
    const DBCRETURN last = DBCGetMsgCodeS(queue);
    std::vector<std::string> records;
    for (const ks::test::QueueRecord& record : ks::test::DrainQueue(queue)) {
        records.push_back(record.state + " " + record.text);
    }
    records.push_back("code " + std::to_string(last));
    DBCFreeMsgsS(queue);
    return records;
}

inline std::string Str(const KSTCHAR_T* text) {
    return text != nullptr ? text : "";
}

inline KSTCHAR_T* CopyToHeap(DBCHANDLE queue, KSHEAP heap, const std::string& text) {
    auto* copy = static_cast<KSTCHAR_T*>(DBCAllocS(queue, heap, text.size() + 1));
    std::copy(text.c_str(), text.c_str() + text.size() + 1, copy);
    return copy;
}

// A user in `heap` whose password is the stored form of `password` (8
// bytes), with the flags (delete, insert, select, update) on each table of
// `grants`.
inline BNUSER_S* MakeUser(DBCHANDLE queue, KSHEAP heap, const std::string& id,
                          const std::string& password, bool administrator,
                          std::vector<std::pair<std::string, std::vector<int>>> grants = {}) {
    BNUSER_S* user = BNAllocUserS(queue, heap);
    user->userid = CopyToHeap(queue, heap, id);
    user->passwordlength = 8;
    user->password = static_cast<KSBYTE_T*>(DBCAllocS(queue, heap, 8));
    BNEncodePasswordS(id.c_str(), DBC_NTS, password.c_str(), DBC_NTS, user->password, 8);
    user->administrator = administrator ? 1 : 0;
    for (auto& [table, flags] : grants) {
        BNTABLEPRIVILEGES_S* entry = BNAllocTablePrivilegesS(queue, heap);
        entry->schema = CopyToHeap(queue, heap, "");
        entry->table = CopyToHeap(queue, heap, table);
        entry->userid = CopyToHeap(queue, heap, id);
        entry->del = flags.at(0);
        entry->ins = flags.at(1);
        entry->sel = flags.at(2);
        entry->upd = flags.at(3);
        ks_lsinsert(user->privileges, KS_LS_TAIL, entry);
    }
    return user;
}

// A catalog directory of its own; the attribute strings that reach it.
class InProcessTest : public ::testing::Test {
  protected:
    std::string Attributes(const std::string& more = "",
                           const std::string& layout = "Version5") const {
        return "Qualifier=" + dir_.path() + ";FileType=Temp;Layout=" + layout + more;
    }
    // A file's path in the catalog's directory.
    std::string CatalogFile(const std::string& name) const { return dir_.File(name); }
    // A protected catalog whose administrator is ADMIN with password "s3cret".
    void CreateProtected(const std::string& layout = "Version5") {
        ASSERT_EQ(BNCreateCatalogS(
                      queue(), "", 0, nullptr, 0,
                      Attributes(";Protected=Yes;UID=ADMIN;PWD=s3cret", layout).c_str(), DBC_NTS),
                  DBC_SUCCESS)
            << ::testing::PrintToString(Drain(queue()));
    }
    DBCHANDLE Connect(const std::string& more, const std::string& layout = "Version5") {
        return BNConnectS(queue(), nullptr, "", 0, nullptr, 0, Attributes(more, layout).c_str(),
                          DBC_NTS);
    }
    DBCHANDLE queue() const { return queue_.get(); }
    KSHEAP heap() const { return static_cast<KSHEAP>(heap_.get()); }

    // A user in the test's heap (see MakeUser below).
    BNUSER_S* MakeUser(const std::string& id, const std::string& password, bool administrator,
                       std::vector<std::pair<std::string, std::vector<int>>> grants = {}) {
        return ks::brisant::testing::MakeUser(queue(), heap(), id, password, administrator,
                                              std::move(grants));
    }

  private:
    ks::os::ScopedTempDirectory dir_{"inprocess"};
    Queue queue_{DBCCreateMsgQueueS(nullptr)};
    Heap heap_{DBCCreateHeapS(nullptr, 1024)};
};

// "table:flags" of each privilege entry of `user` ("T:D-S-" for DELETE and
// SELECT), in list order.
inline std::vector<std::string> Grants(const BNUSER_S* user) {
    std::vector<std::string> grants;
    for (void* e = ks_lssetpos(user->privileges, KS_LS_FIRST, nullptr); e != nullptr;
         e = ks_lssetpos(user->privileges, KS_LS_NEXT, nullptr)) {
        const auto& p = *static_cast<const BNTABLEPRIVILEGES_S*>(e);
        grants.push_back(Str(p.table) + ":" + (p.del ? "D" : "-") + (p.ins ? "I" : "-") +
                         (p.sel ? "S" : "-") + (p.upd ? "U" : "-"));
    }
    return grants;
}

}  // namespace ks::brisant::testing
