// An equal start by a key whose cursor already stands on the first record
// of the wanted value (a run read through, then the next value started)
// takes that record without a search: it must deliver what a search from
// nowhere delivers, and leave the cursor where the search would.

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/filetypes.h"
#include "tests/tempindex/tempfile_support.h"

namespace {

using ks::test::TempFile;

// Key 1: bytes 0-3, unique; key 2: bytes 4-5, duplicates; key 3: bytes 4-5
// descending, duplicates.
constexpr const char* kInPlaceKeys =
    "{Offset=0;Length=4},{Offset=4;Length=2;Unique=No},"
    "{Offset=4;Length=2;Order=Desc;Unique=No}";
constexpr std::uint32_t kInPlaceLength = 8;

// What a call gave: its code, and the record after a success.
struct CallOutcome {
    DBCRETURN code;
    std::string record;
    bool operator==(const CallOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CallOutcome& outcome) {
    return out << outcome.code << " '" << outcome.record << "'";
}

class KeyReader {
  public:
    KeyReader(TempFile& file, DBCHANDLE handle) : file_(file), handle_(handle) {}

    CallOutcome Start(int key, const std::string& value, std::uint32_t length) {
        std::string probe = file_.Record("    " + value);
        const DBCRETURN code = TEMPStartS(file_.queue(), handle_, static_cast<std::uint32_t>(key),
                                          length, FH_EQUAL, probe.data());
        DBCResetMsgCodeS(file_.queue(), DBC_NO_DATA);
        return {code, ""};
    }
    CallOutcome ReadByKey(int key, const std::string& value) {
        std::string record = file_.Record("    " + value);
        const DBCRETURN code = TEMPReadRandomS(
            file_.queue(), handle_, static_cast<std::uint32_t>(key), 0, nullptr, record.data());
        DBCResetMsgCodeS(file_.queue(), DBC_NO_DATA);
        return {code, code == DBC_SUCCESS ? TempFile::Trimmed(record) : ""};
    }
    CallOutcome Next(bool forward = true) {
        std::string record(kInPlaceLength, '\0');
        const DBCRETURN code = (forward ? TEMPReadNextS : TEMPReadPreviousS)(
            file_.queue(), handle_, 0, nullptr, record.data());
        DBCResetMsgCodeS(file_.queue(), DBC_NO_DATA);
        return {code, code == DBC_SUCCESS ? TempFile::Trimmed(record) : ""};
    }
    // Three reads on from the current place: where the cursor stands.
    std::vector<CallOutcome> Following() { return {Next(), Next(), Next()}; }
    // Reads by key 1 alone: the next start by another key searches.
    void Elsewhere() {
        std::string record(kInPlaceLength, '\0');
        TEMPReadFirstS(file_.queue(), handle_, 1, 0, nullptr, record.data());
        DBCResetMsgCodeS(file_.queue(), DBC_NO_DATA);
    }

  private:
    TempFile& file_;
    DBCHANDLE handle_;
};

std::string ValueText(int n) {
    return std::to_string(10 + n);
}

// Writes `count` records, numbered from `first`, with values 0 to `values`
// - 1 in a scattered order, so that equal values lie apart in the slots.
void WriteScattered(TempFile& file, int first, int count, int values) {
    for (int i = 0; i < count; ++i) {
        const int number = first + i;
        ASSERT_EQ(file.Write(std::to_string(1000 + number) + ValueText(number * 7 % values)),
                  DBC_SUCCESS);
    }
}

// The wanted value's first record against a search: after a run read through
// (the next value and one skipped), on the run's first record (the same
// value again), on its second (the first must come, not the current), by
// the ascending and the descending key, the whole key and its first byte.
TEST(TempIndexStartInPlace, StartsWhereTheReadsStandDeliverWhatASearchDelivers) {
    TempFile file(kInPlaceLength, kInPlaceKeys);
    WriteScattered(file, 0, 40, 8);
    DBCHANDLE reference_handle = file.Open();
    KeyReader reader(file, file.handle());
    KeyReader reference(file, reference_handle);
    struct Case {
        const char* name;
        int key;
        int reads;        // reads of the next record after the first start
        int value_delta;  // the second start's value against the first's
        std::uint32_t length;
    };
    const Case cases[] = {
        {"next value after its run", 2, 5, 1, 0},
        {"value after the next", 2, 5, 2, 0},
        {"same value on its first record", 2, 0, 0, 0},
        {"same value on its second record", 2, 1, 0, 0},
        {"previous value", 2, 5, -1, 0},
        {"descending key, next value", 3, 5, -1, 0},
        {"descending key, same value on its second", 3, 1, 0, 0},
        {"first byte of the key", 2, 5, 1, 1},
    };
    for (const Case& c : cases) {
        for (int first = 0; first < 8; ++first) {
            SCOPED_TRACE(std::string(c.name) + ", value " + ValueText(first));
            const std::string second = ValueText((first + c.value_delta + 8) % 8);
            ASSERT_EQ(reader.Start(c.key, ValueText(first), 0).code, DBC_SUCCESS);
            for (int r = 0; r <= c.reads; ++r) {
                reader.Next();
            }
            reference.Elsewhere();
            EXPECT_EQ(reader.Start(c.key, second, c.length),
                      reference.Start(c.key, second, c.length));
            EXPECT_EQ(reader.Following(), reference.Following());
        }
    }
}

// Random reads, starts and keyed reads on one handle while another writes,
// deletes and rewrites records: every equal start delivers, and reads on
// from, what the same start delivers on a handle that searches.
TEST(TempIndexStartInPlace, RandomCallsAgreeWithASearchingHandle) {
    TempFile file(kInPlaceLength, kInPlaceKeys);
    WriteScattered(file, 0, 60, 12);
    DBCHANDLE writer = file.Open();
    DBCHANDLE reference_handle = file.Open();
    KeyReader reader(file, file.handle());
    KeyReader reference(file, reference_handle);
    std::mt19937 random(20261216);
    int written = 60;
    std::string last_value = ValueText(0);
    int key = 2;  // of the starts
    for (int step = 0; step < 4000; ++step) {
        SCOPED_TRACE(step);
        // Reads and starts (0 to 7); a write (8) or a delete or rewrite (9)
        // through the other handle one call in ten.
        const int roll = static_cast<int>(random() % 20);
        const int op = roll < 18 ? roll % 8 : 8 + roll % 2;
        if (op <= 3) {
            // A read back or on; or on to the next value's first record, as
            // a join reads through a run, and a start of that value (below).
            CallOutcome read = reader.Next(op != 0);
            while (op == 3 && read.code == DBC_SUCCESS && read.record.substr(4, 2) == last_value) {
                read = reader.Next();
            }
            if (read.code == DBC_SUCCESS) {
                last_value = read.record.substr(4, 2);
            }
        }
        if (op >= 3 && op <= 6) {
            // The value read last, the one after it in the key's order, or any.
            const int last = std::stoi(last_value) - 10;
            const int value = op <= 4   ? last
                              : op == 5 ? last + (key == 2 ? 1 : -1)
                                        : static_cast<int>(random() % 13);
            // Now and then by the other key.
            if (random() % 8 == 0) {
                key = 5 - key;
            }
            const std::uint32_t length = random() % 5 == 0 ? 1 : 0;
            reference.Elsewhere();
            const CallOutcome started = reader.Start(key, ValueText(value), length);
            ASSERT_EQ(started, reference.Start(key, ValueText(value), length));
            // After a start that finds nothing the place is each handle's own.
            if (started.code != DBC_SUCCESS) {
                continue;
            }
            const CallOutcome read = reader.Next();
            ASSERT_EQ(read, reference.Next());
            last_value = read.record.substr(4, 2);
            if (random() % 3 == 0) {
                ASSERT_EQ(reader.Following(), reference.Following());
            }
        } else if (op == 7) {
            reference.Elsewhere();
            const std::string value = ValueText(static_cast<int>(random() % 13));
            const CallOutcome read = reader.ReadByKey(key, value);
            ASSERT_EQ(read, reference.ReadByKey(key, value));
            if (read.code == DBC_SUCCESS) {
                last_value = value;
            }
        } else if (op == 8) {
            WriteScattered(file, written++, 1, 12);
        } else {
            // Deletes or rewrites a record through the other handle.
            KeyReader other(file, writer);
            const CallOutcome found =
                other.ReadByKey(2, ValueText(static_cast<int>(random() % 12)));
            if (found.code != DBC_SUCCESS) {
                continue;
            }
            std::string record = file.Record(found.record);
            if (random() % 2 == 0) {
                ASSERT_EQ(TEMPDeleteCurrentS(file.queue(), writer, kInPlaceLength, record.data()),
                          DBC_SUCCESS);
            } else {
                record.replace(4, 2, ValueText(static_cast<int>(random() % 12)));
                ASSERT_EQ(TEMPRewriteCurrentS(file.queue(), writer, kInPlaceLength, record.data()),
                          DBC_SUCCESS);
            }
        }
    }
}

}  // namespace
