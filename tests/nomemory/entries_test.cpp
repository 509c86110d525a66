// Every entry that allocates through the standard library, made to run out
// of memory at each of its allocations in turn: no exception leaves it, it
// gives its failure value, and an entry with a message queue finds "HY001"
// there.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "lib/base/platform/threads/basemutex.h"
#include "lib/dbc/config/debugsink.h"
#include "lib/base/platform/process/environment.h"
#include "lib/base/memory/heap.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/base/containers/vmem.h"
#include "lib/dbc/strings/attr.h"
#include "lib/dbc/config/codetable.h"
#include "lib/dbc/config/debuglog.h"
#include "lib/dbc/config/handles.h"
#include "lib/dbc/sqllexer/lexer.h"
#include "lib/dbc/config/profile.h"
#include "lib/dbc/values/value.h"
#include "lib/remote/ksstdio.h"
#include "tests/nomemory/failing_new.h"
#include "tests/support/queue_records.h"
#include "tests/support/scratch_files.h"
#include "tests/values/value_builders.h"

namespace {

using ks::test::DrainQueue;
using ks::test::FailingAllocations;
using ks::test::ScopedQueue;

// Long enough that no string keeps it inside its own object.
const std::string kLongText(80, 'x');

struct Files {
    ks::os::ScopedTempDirectory dir{"ksnomemory"};
    std::string profile = dir.File("test.ini");
    std::string table = dir.File("letters.tab");
    std::string debug_config = dir.File("debug.ini");

    Files() {
        ks::test::WriteFileBytes(profile,
                                 "[Section]\nKey=" + kLongText + "\n[" + kLongText + "]\n");
        ks::test::WriteFileBytes(table, "65:97 66:98\n");
        ks::test::WriteFileBytes(debug_config,
                                 "[Flags]\nAll=on\n[Output]\nFile=" + dir.File("debug.log") + "\n");
    }
};

const Files& TheFiles() {
    static const Files files;
    return files;
}

// How an entry tells a failure.
enum class Outcome {
    kNone,            // it has no result
    kResult,          // its failure value
    kResultAndQueue,  // its failure value, and "HY001" in its queue
    kQueue,           // "HY001" in its queue
};

// One entry: runs it with the queue (which it may ignore) and tells whether
// it gave its failure value. `prepare` sets the queue up beforehand.
struct Entry {
    const char* name;
    Outcome outcome;
    std::function<bool(DBCHANDLE)> failed;
    std::function<void(DBCHANDLE)> prepare = [](DBCHANDLE) {};
    // Allocates only while setting up what the process keeps, so only the
    // first run of the program sees it.
    bool first_use_only = false;
};

// A queue whose one record has a UTF-16 text, the only kind whose reading
// allocates.
void AddWideRecord(DBCHANDLE queue) {
    DBCRegisterMsgNoPrefixS(queue, "01000", 0, DBC_SUCCESS_WITH_INFO, "narrow");
    auto* record = static_cast<PSQLERR>(static_cast<PMSGQUEUE>(queue)->errors->first->element);
    constexpr std::size_t kLength = 40;
    auto* text = static_cast<char16_t*>(
        ks_hpalloc(static_cast<PMSGQUEUE>(queue)->heap, (kLength + 1) * sizeof(char16_t)));
    ASSERT_NE(text, nullptr);
    std::fill(text, text + kLength, u'w');
    text[kLength] = 0;
    ks_hpfree(record->errmsg);
    record->errmsg = reinterpret_cast<KSTCHAR_T*>(text);
    record->unicode = 1;
}

// A queue holding one wide record, for the life of the program.
DBCHANDLE WideSource() {
    static const ScopedQueue source;
    static const bool filled = [] {
        AddWideRecord(source);
        return true;
    }();
    return filled ? source.get() : nullptr;
}

bool HoldsNoMemory(DBCHANDLE queue) {
    for (const ks::test::QueueRecord& record : DrainQueue(queue)) {
        if (record.state == "HY001") {
            return true;
        }
    }
    return false;
}

std::vector<Entry> Entries() {
    const Files& f = TheFiles();
    const DBCHANDLE source = WideSource();
    return {
        {"DBCGetProfileStringS", Outcome::kResult,
         [&f](DBCHANDLE) {
             char value[128];
             return DBCGetProfileStringS("Section", "Key", "", value, sizeof value,
                                         f.profile.c_str()) == 0 &&
                    value[0] == '\0';
         }},
        {"DBCGetProfileStringS listing", Outcome::kResult,
         [&f](DBCHANDLE) {
             char names[256];
             return DBCGetProfileStringS(nullptr, nullptr, "", names, sizeof names,
                                         f.profile.c_str()) == 0;
         }},
        {"DBCFirstProfileLineS", Outcome::kResult,
         [&f](DBCHANDLE) {
             char line[128];
             DBCHANDLE lines =
                 DBCFirstProfileLineS("Section", line, sizeof line, f.profile.c_str());
             DBCCloseProfileS(lines);
             return lines == nullptr;
         }},
        {"DBCLoadTranslationTableS", Outcome::kResultAndQueue,
         [&f](DBCHANDLE queue) {
             return DBCLoadTranslationTableS(queue, f.table.c_str()) == nullptr;
         }},
        {"ks_fsetcp_s", Outcome::kResult,
         [&f](DBCHANDLE) {
             std::FILE* file = ks_fopen_s(f.profile.c_str(), "r");
             const bool failed = file == nullptr || ks_fsetcp_s(f.table.c_str(), file) != 0;
             ks_fclose_s(file);
             return failed;
         }},
        {"DBCDebugLogS", Outcome::kNone,
         [](DBCHANDLE) {
             DBCDebugLogInitializeS();
             DBCDebugLogS("Category", kLongText.c_str());
             return false;
         }},
        {"ks_dbglog", Outcome::kNone,
         [](DBCHANDLE) {
             ks_dbglog(kLongText.c_str());
             return false;
         }},
        {"DBCGetProcessHandleIdS", Outcome::kResultAndQueue,
         [](DBCHANDLE queue) { return DBCGetProcessHandleIdS(queue, "NoMemoryTest") == 0; },
         [](DBCHANDLE) {}, true},
        {"ks_mucreate", Outcome::kResult,
         [](DBCHANDLE) {
             KSMUTEX mutex = ks_mucreate(0);
             ks_mudestroy(mutex);
             return mutex == nullptr;
         }},
        {"DBCQueryMsgS", Outcome::kResultAndQueue,
         [](DBCHANDLE queue) {
             char text[128];
             return DBCQueryMsgS(queue, nullptr, nullptr, nullptr, text, sizeof text, nullptr) ==
                    DBC_ERROR;
         },
         AddWideRecord},
        {"DBCCopyMessagesS", Outcome::kQueue,
         [source](DBCHANDLE queue) {
             DBCCopyMessagesS(queue, source);
             return false;
         }},
        {"DBCReplaceAttributeValueS", Outcome::kResultAndQueue,
         [](DBCHANDLE queue) {
             char out[256];
             return DBCReplaceAttributeValueS(queue, "A=1;B=2", DBC_NTS, out, sizeof out, "B",
                                              DBC_NTS, kLongText.c_str(), DBC_NTS) == DBC_ERROR;
         }},
        {"DBCGetSqlTokenS", Outcome::kResultAndQueue,
         [sql = "SELECT '" + kLongText + "' FROM T WHERE A <= 1.5E3"](DBCHANDLE queue) {
             KSHEAP heap = ks_hpcreate(2048);
             DBCHANDLE scan = DBCScanSqlS(queue, heap, nullptr, nullptr, sql.c_str(), DBC_NTS);
             char buffer[128];
             DBCTOKEN_S token{-1, 0, 0, 0, sizeof buffer, buffer};
             DBCRETURN result = scan != nullptr ? DBC_SUCCESS : DBC_ERROR;
             while (result == DBC_SUCCESS && token.type != DBC_TOKEN_END) {
                 result = DBCGetSqlTokenS(queue, scan, &token);
             }
             DBCScanCloseS(queue, scan);
             ks_hpdestroy(heap);
             return result == DBC_ERROR;
         }},
        {"ks_vmcreate", Outcome::kResult,
         [](DBCHANDLE) {
             KSVMEM vmem = ks_vmcreate(KS_VM_FILE);
             ks_vmdestroy(vmem);
             return vmem == nullptr;
         }},
    };
}

TEST(NoMemory, EveryAllocationOfAnEntryMayFail) {
    ks::os::ScopedEnv config("KSDEBUGCONF", TheFiles().debug_config);
    static int runs = 0;
    const bool first_run = ++runs == 1;
    for (const Entry& entry : Entries()) {
        SCOPED_TRACE(entry.name);
        long refusals = 0;
        long no_memory_reports = 0;
        for (long spared = 0;; ++spared) {
            ScopedQueue queue;
            entry.prepare(queue);
            bool failed = false;
            bool refused = false;
            bool escaped = false;
            {
                FailingAllocations failing(spared);
                try {
                    failed = entry.failed(queue);
                } catch (...) {
                    escaped = true;
                }
                refused = failing.refused();
            }
            ASSERT_FALSE(escaped) << "an exception left the entry at allocation " << spared;
            if (!refused) {
                // Enough memory this time: the entry did its work.
                EXPECT_FALSE(failed);
                break;
            }
            ++refusals;
            if (entry.outcome == Outcome::kResult || entry.outcome == Outcome::kResultAndQueue) {
                EXPECT_TRUE(failed) << "allocation " << spared;
            }
            if (entry.outcome == Outcome::kResultAndQueue || entry.outcome == Outcome::kQueue) {
                // Mostly "HY001"; a resource that the library names in its
                // own message (a mutex) may report itself instead.
                EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_ERROR) << "allocation " << spared;
                no_memory_reports += HoldsNoMemory(queue) ? 1 : 0;
            }
        }
        if (entry.first_use_only && !first_run) {
            continue;
        }
        EXPECT_GT(refusals, 0) << "the entry allocated nothing";
        if (entry.outcome == Outcome::kResultAndQueue || entry.outcome == Outcome::kQueue) {
            EXPECT_GT(no_memory_reports, 0);
        }
    }
    ks::debug::SetDebugOutput({});
}

// LIKE needs no memory at all: with every allocation refused it still
// answers, and reports nothing.
TEST(NoMemory, LikeAllocatesNothing) {
    ScopedQueue queue;
    const std::string text = kLongText + "xAxBx";
    const DBCVALUE value = ks::test::Chars(text);
    const DBCVALUE pattern = ks::test::Chars("%x%x_x%");
    const DBCVALUE other = ks::test::Chars("%y%");
    ks::test::FailingAllocations failing(0);
    EXPECT_EQ(DBCLikeS(queue, &value, &pattern, nullptr), DBC_BOOL_TRUE);
    EXPECT_EQ(DBCLikeS(queue, &value, &other, nullptr), DBC_BOOL_FALSE);
    EXPECT_FALSE(failing.refused());
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_SUCCESS);
}

}  // namespace
