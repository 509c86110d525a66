// A start followed by a read gives what a start and a read give, whether
// the back end read the record ahead at the start or not: a start on a key
// the file already reads by, on the whole key or its first bytes, equal,
// greater or not less, finding a record or none, and followed by the read,
// a locking read, a write, a rewrite or a delete of the current record. On
// every instance, locally and on a test file server.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib/files/backends/isam_backend.h"
#include "tests/isam/backend_fixture.h"

namespace {

using ks::test::BoundInstance;
using ks::test::kPaths;

// Key 1: 4 bytes of text, unique; key 2: two bytes of text, duplicates.
constexpr const char* kAttributes =
    "MaxRecLen=12;Keys={{Unique=Yes;Components={{Offset=0;Length=4}}},"
    "{Unique=No;Components={{Offset=4;Length=2}}}}";

struct Step {
    const char* label;
    int key;
    int length;  // of the key sought; 0: the whole key
    int relation;
    const char* sought;
    // After the start: 'r' reads on, 'l' reads on with a lock, 'w' writes
    // `extra`, 'u' rewrites the current record, 'd' deletes it.
    const char* then;
    const char* extra = "";
};

// Starts twice in a row for every step, so that the second start is on a
// key the file reads by already.
const Step kSteps[] = {
    {"equal whole", 1, 0, FH_EQUAL, "0030", "rr"},
    {"equal whole, none", 1, 0, FH_EQUAL, "0035", "r"},
    {"not less whole", 1, 0, FH_GREATER_OR_EQUAL, "0035", "rr"},
    {"greater whole", 1, 0, FH_GREATER, "0030", "rr"},
    {"greater whole, past the last", 1, 0, FH_GREATER, "0090", "r"},
    {"equal on 3 bytes", 1, 3, FH_EQUAL, "004", "rrr"},
    {"equal on 3 bytes, none", 1, 3, FH_EQUAL, "006", "r"},
    {"equal on 2 bytes, past the last", 1, 2, FH_EQUAL, "01", "r"},
    {"not less on 3 bytes", 1, 3, FH_GREATER_OR_EQUAL, "006", "rr"},
    {"greater on 3 bytes", 1, 3, FH_GREATER, "004", "rr"},
    {"greater on 2 bytes, none", 1, 2, FH_GREATER, "00", "r"},
    {"duplicates, equal", 2, 0, FH_EQUAL, "    BB", "rrrr"},
    {"duplicates, equal on 1 byte", 2, 1, FH_EQUAL, "    C", "rrr"},
    {"then a locking read", 1, 0, FH_EQUAL, "0050", "l"},
    {"then a write before the record found", 1, 0, FH_GREATER_OR_EQUAL, "0065", "wr", "0066BBnew"},
    {"then a rewrite", 1, 0, FH_EQUAL, "0070", "u", "0070CCredone"},
    {"then a delete", 1, 0, FH_EQUAL, "0070", "d"},
    {"after the rewrite and delete", 1, 0, FH_GREATER_OR_EQUAL, "0060", "rrrr"},
};

std::string StartsTranscript(BoundInstance& be, const std::string& name) {
    std::string out;
    EXPECT_EQ(be->create_file(be.queue(), name.c_str(), kAttributes), DBC_SUCCESS);
    DBCHANDLE file = be->open_file(be.queue(), name.c_str(), "Mode=IO;Lock=Manual", kAttributes);
    // Meets a lock once, without waiting (the pause does nothing).
    DBCHANDLE other =
        be->open_file(be.queue(), name.c_str(), "Mode=IO;Lock=Manual;RetryTimeout=1", kAttributes);
    EXPECT_NE(file, nullptr);
    EXPECT_NE(other, nullptr);
    if (file == nullptr || other == nullptr) {
        return be.Outcome(DBC_ERROR);
    }
    for (const char* row : {"0010AAten", "0030BBthirty", "0040BBforty", "0045CCfifty-4",
                            "0050CCfifty", "0070CCseventy", "0080BBeighty"}) {
        std::vector<char> record = ks::test::Record(row, 12);
        EXPECT_EQ(be->write(be.queue(), file, 0, 12, record.data()), DBC_SUCCESS) << row;
    }
    std::vector<char> record(12);
    std::uint32_t length = 0;
    auto read = [&](int lock) {
        DBCRETURN code = be->read_next(be.queue(), file, lock, &length, record.data());
        if (code != DBC_SUCCESS) {
            return be.Outcome(code);
        }
        std::string text(record.data(), 12);
        std::replace(text.begin(), text.end(), '\0', '.');
        return text;
    };
    for (const Step& step : kSteps) {
        for (int turn = 1; turn <= 2; ++turn) {
            out += std::string(step.label) + " #" + std::to_string(turn) + ":";
            record = ks::test::Record(step.sought, 12);
            const DBCRETURN started =
                be->start(be.queue(), file, static_cast<std::uint32_t>(step.key),
                          static_cast<std::uint32_t>(step.length), step.relation, record.data());
            out += " start " + be.Outcome(started);
            for (const char* then = step.then; started == DBC_SUCCESS && *then != '\0'; ++then) {
                std::vector<char> extra = ks::test::Record(step.extra, 12);
                switch (*then) {
                    case 'r':
                        out += " | " + read(0);
                        break;
                    case 'l': {
                        out += " | " + read(1);
                        std::vector<char> probe = ks::test::Record(step.sought, 12);
                        // Another open of the file meets the lock.
                        const DBCRETURN code =
                            be->read_random(be.queue(), other, 1, 1, &length, probe.data());
                        out += " | other " + be.Outcome(code);
                        be->release(be.queue(), file);
                        break;
                    }
                    case 'w':
                        out += " | write " +
                               be.Outcome(be->write(be.queue(), file, 0, 12, extra.data()));
                        break;
                    case 'u':
                        out += " | rewrite " +
                               be.Outcome(be->rewrite_current(be.queue(), file, 12, extra.data()));
                        break;
                    case 'd':
                        out += " | delete " +
                               be.Outcome(be->delete_current(be.queue(), file, 12, record.data()));
                        break;
                }
            }
            out += "\n";
            // A write made on the first turn stays: the second turn starts
            // where the first did and meets it again.
        }
    }
    be->close_file(be.queue(), other);
    be->close_file(be.queue(), file);
    return out;
}

void NoPause(int) {}

TEST(IsamBackEnd, AStartAndItsReadGiveTheSameOnEveryInstanceAndEveryTurn) {
    const ks::files::IsamPause previous = ks::files::SetIsamPause(NoPause);
    const std::vector<std::string> transcripts = ks::test::TranscriptsOnEveryPath(
        "ahead.dat", [](BoundInstance& be, const std::string& name, const std::string&) {
            return StartsTranscript(be, name);
        });
    // What a start and then a read give where nothing is read ahead: a
    // record locked is 107 to the other open, and a write after the start
    // leaves the position where the start placed it.
    const std::string expected =
        "equal whole #1: start 0 | 0030BBthirty | 0040BBforty.\n"
        "equal whole #2: start 0 | 0030BBthirty | 0040BBforty.\n"
        "equal whole, none #1: start 100\n"
        "equal whole, none #2: start 100\n"
        "not less whole #1: start 0 | 0040BBforty. | 0045CCfifty-\n"
        "not less whole #2: start 0 | 0040BBforty. | 0045CCfifty-\n"
        "greater whole #1: start 0 | 0040BBforty. | 0045CCfifty-\n"
        "greater whole #2: start 0 | 0040BBforty. | 0045CCfifty-\n"
        "greater whole, past the last #1: start 100\n"
        "greater whole, past the last #2: start 100\n"
        "equal on 3 bytes #1: start 0 | 0040BBforty. | 0045CCfifty- | 0050CCfifty.\n"
        "equal on 3 bytes #2: start 0 | 0040BBforty. | 0045CCfifty- | 0050CCfifty.\n"
        "equal on 3 bytes, none #1: start 100\n"
        "equal on 3 bytes, none #2: start 100\n"
        "equal on 2 bytes, past the last #1: start 100\n"
        "equal on 2 bytes, past the last #2: start 100\n"
        "not less on 3 bytes #1: start 0 | 0070CCsevent | 0080BBeighty\n"
        "not less on 3 bytes #2: start 0 | 0070CCsevent | 0080BBeighty\n"
        "greater on 3 bytes #1: start 0 | 0050CCfifty. | 0070CCsevent\n"
        "greater on 3 bytes #2: start 0 | 0050CCfifty. | 0070CCsevent\n"
        "greater on 2 bytes, none #1: start 100\n"
        "greater on 2 bytes, none #2: start 100\n"
        "duplicates, equal #1: start 0 | 0030BBthirty | 0040BBforty. | 0080BBeighty | "
        "0045CCfifty-\n"
        "duplicates, equal #2: start 0 | 0030BBthirty | 0040BBforty. | 0080BBeighty | "
        "0045CCfifty-\n"
        "duplicates, equal on 1 byte #1: start 0 | 0045CCfifty- | 0050CCfifty. | 0070CCsevent\n"
        "duplicates, equal on 1 byte #2: start 0 | 0045CCfifty- | 0050CCfifty. | 0070CCsevent\n"
        "then a locking read #1: start 0 | 0050CCfifty. | other -1 HY000 Error reading a record of "
        "file NAME, File Status: 107, 0|\n"
        "then a locking read #2: start 0 | 0050CCfifty. | other -1 HY000 Error reading a record of "
        "file NAME, File Status: 107, 0|\n"
        "then a write before the record found #1: start 0 | write 0 | 0070CCsevent\n"
        "then a write before the record found #2: start 0 | write -1 23000 Error writing a record "
        "of file NAME, File Status: 100, 0| | 0066BBnew...\n"
        "then a rewrite #1: start 0 | rewrite -1 HY000 Error writing a record of file NAME, File "
        "Status: 112, 0|\n"
        "then a rewrite #2: start 0 | rewrite -1 HY000 Error writing a record of file NAME, File "
        "Status: 112, 0|\n"
        "then a delete #1: start 0 | delete 1 01000 Error deleteing a record from file NAME, File "
        "Status: 112, 0|\n"
        "then a delete #2: start 0 | delete 1 01000 Error deleteing a record from file NAME, File "
        "Status: 112, 0|\n"
        "after the rewrite and delete #1: start 0 | 0066BBnew... | 0070CCsevent | 0080BBeighty | "
        "100\n"
        "after the rewrite and delete #2: start 0 | 0066BBnew... | 0070CCsevent | 0080BBeighty | "
        "100\n";
    for (std::size_t i = 0; i < transcripts.size(); ++i) {
        EXPECT_EQ(transcripts[i], expected) << kPaths[i].label;
    }
    ks::files::SetIsamPause(previous);
}

}  // namespace
