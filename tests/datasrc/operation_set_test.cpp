// The record files' operation set under the data sources: the table of
// every local back end, temporary files, D-ISAM, mbp-1K and mbp-4K over
// their stand-ins, and Micro Focus files through the bridge where GnuCOBOL
// is at hand. One script, one expected transcript of records and codes
// (message texts are each back end's own).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/process/process.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/backend.h"
#include "tests/datasrc/table_files.h"
#include "tests/support/queue_records.h"

namespace {
namespace operation_set {

using ks::test::BesideProgram;

// One back end to run the script against. The library path goes into the named environment
// variable for the length of its run, and the steps in lacks are taken out of the expected
// transcript.
struct Kind {
    const char* label;
    FHFILETYPE type;
    const char* variable;  // the setting naming its library, or null
    std::string library;
    std::set<std::string> lacks;  // steps whose entry the back end has not
};

// Lists the back ends this build can test. Temporary files need no library; the bridge is added
// only when the build defines KS_COBC.
std::vector<Kind> Kinds() {
#if defined(_WIN32)
    // On Windows the bridge is looked for beside the test program; elsewhere KS_BRIDGE is used as
    // it stands.
    const std::string bridge = BesideProgram(KS_BRIDGE);
#else
    const std::string bridge = KS_BRIDGE;
#endif
    std::vector<Kind> kinds = {
        {"Temp", FH_TEMP, nullptr, "", {"initialize", "terminate", "count", "info"}},
        {"DISAM", FH_DISAM, "KESTRUM_LIBRARY_WRAP32", BesideProgram(KS_ISAM_DISAM_FILE), {}},
        {"MBP1K", FH_MBP1K, "KESTRUM_LIBRARY_VCIS1X32", BesideProgram(KS_ISAM_MBP1K_FILE), {}},
        {"MBP4K", FH_MBP4K, "KESTRUM_LIBRARY_VCISX32", BesideProgram(KS_ISAM_MBP4K_FILE), {}},
    };
#if defined(KS_COBC)
    kinds.push_back({"MF", FH_MICRO_FOCUS, "KESTRUM_LIBRARY_MFBRIDGE32", bridge, {}});
#else
    // Without the bridge case the variable has no use, and this keeps the compiler from warning
    // about it.
    static_cast<void>(bridge);
#endif
    return kinds;
}

// The first key is unique over bytes 0 to 3, the second allows duplicates and is the single byte
// 4. In "0001Aaaa" they are "0001" and "A".
constexpr const char* kAttributes =
    "Organization=Indexed;MaxRecLen=8;"
    "Keys={{Unique=Yes;Offset=0;Length=4},{Unique=No;Offset=4;Length=1}}";
// Must agree with MaxRecLen above, since the record buffer of Script has this size.
constexpr std::uint32_t kLength = 8;

// Steps as "<step>: <code> [record]", one a line.
class Script {
  public:
    // A step the back end has: its code and, where it read, the record.
    template <typename Entry, typename... Args>
    void Step(const char* step, Entry entry, Args... args) {
        // An entry the back end does not have is noted by name and writes no line. RunScript
        // compares these names with the ones the kind declares.
        if (entry == nullptr) {
            lacking_.insert(step);
            return;
        }
        const auto code = entry(queue_, args...);
        out_ << step << ": " << code << "\n";
        Clear();
    }
    void Read(const char* step, DBCRETURN code) {
        out_ << step << ": " << code;
        // The record is written only after a successful read; otherwise the buffer still holds the
        // search key or an earlier record. The length follows after a slash.
        if (code == DBC_SUCCESS) {
            out_ << " " << std::string(record_, kLength) << "/" << length_;
        }
        out_ << "\n";
        Clear();
    }
    void Note(const std::string& line) {
        out_ << line << "\n";
        Clear();
    }
    // Fills the shared buffer with a record or a search key and returns it, padded with blanks:
    // "0002" becomes that and four blanks. Text beyond eight characters is cut. The next Put or
    // read overwrites it, so two results cannot be in use at once.
    char* Put(const char* text) {
        std::fill_n(record_, kLength, ' ');
        std::copy_n(text, std::min<std::size_t>(kLength, std::char_traits<char>::length(text)),
                    record_);
        return record_;
    }

    DBCHANDLE queue() const { return queue_; }
    // Forgets what the last step left in the queue.
    void Clear() {
        // The message texts differ between back ends and are thrown away; the codes are reset too,
        // so each step starts with a clean queue.
        DBCFreeMsgsS(queue_);
        for (DBCRETURN code : {DBC_ERROR, DBC_NO_DATA, DBC_SUCCESS_WITH_INFO}) {
            DBCResetMsgCodeS(queue_, code);
        }
    }
    std::uint32_t* length() { return &length_; }
    char* record() { return record_; }
    std::string text() const { return out_.str(); }
    const std::set<std::string>& lacking() const { return lacking_; }

  private:
    ks::test::ScopedQueue queue_;
    std::ostringstream out_;
    std::set<std::string> lacking_;
    // Has no terminator, so it has to be used together with kLength.
    char record_[kLength] = {};
    std::uint32_t length_ = 0;
};

// Runs the steps in a fixed order, and later ones build on the records and the position left by
// earlier ones. Reads are called directly and their code handed to Read, because they fill the
// script's buffer; the other entries go through Step, which also copes with a missing one.
std::string RunScript(const Kind& kind, const std::string& name) {
    const ks::files::BackEnd& be = *ks::files::BackEndOf(kind.type);
    Script s;
    const char* file = name.c_str();
    s.Step("initialize", be.initialize);
    s.Step("create", be.create_file, file, kAttributes);
    DBCHANDLE h = be.open_file(s.queue(), file, "Mode=IO;Lock=Manual", kAttributes);
    s.Note(std::string("open: ") + (h != nullptr ? "handle" : "null"));
    // Written out of order for both keys, so that an ordered walk proves the index is used. The
    // two records with "A" in the second key test duplicates.
    for (const char* row : {"0003Cccc", "0001Aaaa", "0002Bbbb", "0004Addd"}) {
        s.Step("write", be.write, h, 0u, kLength, s.Put(row));
    }
    // Writes the first read's result and then reads on until a code other than success, which is
    // written as well. The end of the file is thus a line of the transcript.
    auto walk = [&](const char* step, DBCRETURN first) {
        for (DBCRETURN code = first;;
             code = be.read_next(s.queue(), h, 0, s.length(), s.record())) {
            s.Read(step, code);
            if (code != DBC_SUCCESS) {
                return;
            }
        }
    };
    walk("first by key 1", be.read_first(s.queue(), h, 1, 0, s.length(), s.record()));
    walk("first by key 2", be.read_first(s.queue(), h, 2, 0, s.length(), s.record()));
    // Start only sets the position; the record itself comes with the next read, which must return
    // 0002 and not the one after it.
    s.Step("start key 1 >= 0002", be.start, h, 1u, 0u, FH_GREATER_OR_EQUAL, s.Put("0002"));
    s.Read("next", be.read_next(s.queue(), h, 0, s.length(), s.record()));
    s.Step("start key 1 = 0009", be.start, h, 1u, 0u, FH_EQUAL, s.Put("0009"));
    s.Read("random 0003", be.read_random(s.queue(), h, 1, 1, s.length(), s.Put("0003")));
    // Works on the record just read. The second key changes from "C" to "Z" while the unique key
    // stays, so the second index has to be brought up to date.
    s.Step("rewrite 0003", be.rewrite_current, h, kLength, s.Put("0003Zccc"));
    s.Read("random 0001", be.read_random(s.queue(), h, 1, 1, s.length(), s.Put("0001")));
    s.Step("delete current", be.delete_current, h, kLength, s.record());
    s.Read("random 0001 gone", be.read_random(s.queue(), h, 1, 0, s.length(), s.Put("0001")));
    s.Step("write duplicate", be.write, h, 0u, kLength, s.Put("0002Xxxx"));
    // A record longer than the file's is refused whole, never cut to fit.
    char longer[kLength + 1] = {'0', '0', '0', '5', 'E', 'e', 'e', 'e', '!'};
    s.Step("write too long", be.write, h, 0u, kLength + 1, longer);
    // Shows that the refused writes left 0002 as it was, and makes it the current record for the
    // rewrite below.
    s.Read("random 0002", be.read_random(s.queue(), h, 1, 1, s.length(), s.Put("0002")));
    // The key becomes 0002, that of the current record. A changed key can then not be the cause of
    // the refusal, just the ninth byte.
    longer[0] = '0', longer[3] = '2';
    s.Step("rewrite too long", be.rewrite_current, h, kLength + 1, longer);
    s.Step("release", be.release, h);
    walk("after by key 2", be.read_first(s.queue(), h, 2, 0, s.length(), s.record()));
    s.Step("close", be.close_file, h);
    // Four records were written and one deleted, so the count is 3. Without the entry, Step notes
    // it as lacking.
    if (be.get_record_count != nullptr) {
        s.Note("count: " + std::to_string(be.get_record_count(s.queue(), file, kAttributes)));
    } else {
        s.Step("count", be.get_record_count, file, kAttributes);
    }
    char info[512] = "";
    int capacity = sizeof info;
    // The text differs between back ends, so just the code goes into the transcript. The capacity
    // is passed by address and must hold the buffer's size before the call.
    s.Step("info", be.get_file_info, file, info, &capacity);
    s.Step("delete file", be.delete_file, file, kAttributes);
    // A null handle proves that the file is gone, and that opening for input does not create it
    // again.
    h = be.open_file(s.queue(), file, "Mode=Input", kAttributes);
    s.Note(std::string("open deleted: ") + (h != nullptr ? "handle" : "null"));
    s.Step("terminate", be.terminate);
    // Compared exactly: a back end that gains one of these entries fails here until its list is
    // shortened.
    EXPECT_EQ(s.lacking(), kind.lacks) << kind.label;
    return s.text();
}

// What every back end answers; a back end lacking a step has no line for it.
constexpr const char* kExpected[] = {
    "initialize: 0",
    "create: 0",
    "open: handle",
    "write: 0",
    "write: 0",
    "write: 0",
    "write: 0",
    "first by key 1: 0 0001Aaaa/8",
    "first by key 1: 0 0002Bbbb/8",
    "first by key 1: 0 0003Cccc/8",
    "first by key 1: 0 0004Addd/8",
    "first by key 1: 100",
    "first by key 2: 0 0001Aaaa/8",
    "first by key 2: 0 0004Addd/8",
    "first by key 2: 0 0002Bbbb/8",
    "first by key 2: 0 0003Cccc/8",
    "first by key 2: 100",
    "start key 1 >= 0002: 0",
    "next: 0 0002Bbbb/8",
    "start key 1 = 0009: 100",
    "random 0003: 0 0003Cccc/8",
    "rewrite 0003: 0",
    "random 0001: 0 0001Aaaa/8",
    "delete current: 0",
    "random 0001 gone: 100",
    "write duplicate: -1",
    "write too long: -1",
    "random 0002: 0 0002Bbbb/8",
    "rewrite too long: -1",
    "release: 0",
    "after by key 2: 0 0004Addd/8",
    "after by key 2: 0 0002Bbbb/8",
    "after by key 2: 0 0003Zccc/8",
    "after by key 2: 100",
    "close: 0",
    "count: 3",
    "info: 0",
    "delete file: 0",
    "open deleted: null",
    "terminate: 0",
};

std::string ExpectedFor(const Kind& kind) {
    std::string text;
    for (std::string line : kExpected) {
        // The part before the colon is the step name, "count" in "count: 3", and is looked up
        // among the lacking steps. Step names must therefore not contain a colon.
        if (kind.lacks.count(line.substr(0, line.find(':'))) == 0) {
            text += line + "\n";
        }
    }
    return text;
}

TEST(OperationSet, EveryLocalBackEndGivesTheSameRecordsAndCodes) {
    ks::os::ScopedTempDirectory dir;
    // Temporary files get a plain name instead of a path in the directory. The counter makes it a
    // new one, "ops0.t" and then "ops1.t", when the test is repeated in one process.
    static std::atomic<int> counter{0};
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.label);
        // Lives for one round of the loop, so the setting for one library has ended before the
        // next back end is tried.
        std::optional<ks::os::ScopedEnv> library;
        if (kind.variable != nullptr) {
            library.emplace(kind.variable, kind.library);
        }
        std::string name = kind.type == FH_TEMP ? "ops" + std::to_string(counter++) + ".t"
                                                : dir.File(std::string(kind.label) + ".dat");
        // Compares the whole transcripts, so a missing, extra or reordered line fails as well as a
        // wrong code.
        EXPECT_EQ(RunScript(kind, name), ExpectedFor(kind));
    }
}

}  // namespace operation_set
}  // namespace
