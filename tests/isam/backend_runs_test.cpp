// A passing read of a key's run (ks::files::IsamReadNextPassing) counts and
// leaves what reading record by record would: on the local stand-in
// libraries it passes the run in one call wherever the spans are the first
// bytes of the key read by, and elsewhere (spans of other bytes, a file on a
// server, a file whose reads lock) it declines, leaving the reads to the
// caller.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib/files/backends/isam_backend.h"
#include "lib/files/keyreads.h"
#include "tests/isam/backend_fixture.h"

namespace {

using ks::files::RecordSpan;
using ks::test::BoundInstance;
using ks::test::kPaths;

constexpr std::uint32_t kPassReclen = 12;

// Key 1: 4 bytes of text, unique; key 2: two bytes of text, duplicates.
constexpr const char* kPassAttributes =
    "MaxRecLen=12;Keys={{Unique=Yes;Components={{Offset=0;Length=4}}},"
    "{Unique=No;Components={{Offset=4;Length=2}}}}";

// By key 2: AA 0010; BB 0030, 0040, 0080; CC 0045, 0050, 0070.
const char* const kPassRows[] = {"0010AAten",   "0030BBthirty",  "0040BBforty", "0045CCfifty-4",
                                 "0050CCfifty", "0070CCseventy", "0080BBeighty"};

struct RunCase {
    const char* label;
    int key;
    const char* sought;  // an equal start on the whole key, then a read
    std::vector<RecordSpan> spans;
    bool by_library;  // where the library can pass runs
};

const RunCase kRunCases[] = {
    {"duplicates", 2, "    BB", {{4, 2}}, true},
    {"the same span twice", 2, "    BB", {{4, 2}, {4, 2}}, true},
    {"the key's first byte", 2, "    BB", {{4, 1}}, true},
    {"up to the end of the key", 2, "    CC", {{4, 2}}, true},
    {"none passed", 2, "    AA", {{4, 2}}, true},
    {"not the key's first byte", 2, "    BB", {{5, 1}}, false},
    {"a unique key's first bytes", 1, "0040", {{0, 3}}, true},
    {"its first bytes, split", 1, "0010", {{1, 1}, {0, 1}}, true},
    {"a byte beyond the key", 1, "0040", {{0, 4}, {4, 1}}, false},
};

std::string Text(const std::vector<char>& record) {
    std::string text(record.data(), kPassReclen);
    std::replace(text.begin(), text.end(), '\0', '.');
    return text;
}

// For each case: the records passed, the first other record (or the code
// at the end) and the record after it, whether the library passed the run
// or the records were read one by one; `by_library` counts the cases it
// passed.
std::string RunsTranscript(BoundInstance& be, FHFILETYPE type, const std::string& name,
                           int& by_library) {
    std::string out;
    EXPECT_EQ(be->create_file(be.queue(), name.c_str(), kPassAttributes), DBC_SUCCESS);
    DBCHANDLE file =
        be->open_file(be.queue(), name.c_str(), "Mode=IO;Lock=Manual", kPassAttributes);
    EXPECT_NE(file, nullptr);
    if (file == nullptr) {
        return be.Outcome(DBC_ERROR);
    }
    for (const char* row : kPassRows) {
        std::vector<char> record = ks::test::Record(row, kPassReclen);
        EXPECT_EQ(be->write(be.queue(), file, 0, kPassReclen, record.data()), DBC_SUCCESS) << row;
    }
    std::vector<char> record(kPassReclen);
    std::uint32_t length = 0;
    // The record read next, or the outcome where there is none.
    auto read = [&](bool* read_one = nullptr) {
        const DBCRETURN code = be->read_next(be.queue(), file, 0, &length, record.data());
        if (read_one != nullptr) {
            *read_one = code == DBC_SUCCESS;
        }
        return code == DBC_SUCCESS ? Text(record) : be.Outcome(code);
    };
    auto pass = [&](const std::vector<RecordSpan>& spans, const std::vector<char>& current,
                    std::uint64_t& passed, bool& ended) {
        return ks::files::IsamReadNextPassing(type, be.queue(), file, spans.data(), spans.size(),
                                              current.data(), kPassReclen, passed, &length,
                                              record.data(), nullptr, ended);
    };
    for (const RunCase& c : kRunCases) {
        out += std::string(c.label) + ":";
        record = ks::test::Record(c.sought, kPassReclen);
        const DBCRETURN started = be->start(be.queue(), file, static_cast<std::uint32_t>(c.key), 0,
                                            FH_EQUAL, record.data());
        out += " start " + be.Outcome(started) + " | " + read();
        const std::vector<char> current = record;
        std::uint64_t passed = 0;
        bool ended = false;
        std::string other;
        if (pass(c.spans, current, passed, ended)) {
            ++by_library;
            EXPECT_TRUE(c.by_library) << c.label;
            EXPECT_EQ(ended, passed > 0) << c.label;
            const DBCRETURN code = DBCGetMsgCodeS(be.queue());
            // The run's last record is current: the next read is the other.
            other = ended ? read() : code == DBC_SUCCESS ? Text(record) : be.Outcome(code);
        } else {
            auto same = [&] {
                return ks::files::SameSpans(reinterpret_cast<const KSBYTE_T*>(record.data()),
                                            reinterpret_cast<const KSBYTE_T*>(current.data()),
                                            c.spans.data(), c.spans.size());
            };
            bool read_one = false;
            for (other = read(&read_one); read_one && same(); other = read(&read_one)) {
                ++passed;
            }
        }
        out += " | passed " + std::to_string(passed) + " | " + other + " | " + read() + "\n";
    }
    be->close_file(be.queue(), file);
    // A file whose reads lock each record read: none is passed.
    file = be->open_file(be.queue(), name.c_str(), "Mode=IO;Lock=Automatic", kPassAttributes);
    EXPECT_NE(file, nullptr);
    record = ks::test::Record("    BB", kPassReclen);
    const DBCRETURN started = be->start(be.queue(), file, 2, 0, FH_EQUAL, record.data());
    out += "locking: start " + be.Outcome(started) + " | ";
    out += read();
    std::uint64_t passed = 0;
    bool ended = false;
    out += pass({{4, 2}}, record, passed, ended) ? " | passed\n" : " | declined\n";
    be->close_file(be.queue(), file);
    return out;
}

TEST(IsamBackEnd, APassingReadOfARunLeavesWhatReadingRecordByRecordLeaves) {
    std::vector<int> by_library;
    const std::vector<std::string> transcripts = ks::test::TranscriptsOnEveryPath(
        "runs.dat", [&](BoundInstance& be, const std::string& name, const std::string&) {
            const FHFILETYPE type = kPaths[by_library.size()].instance.type;
            by_library.push_back(0);
            return RunsTranscript(be, type, name, by_library.back());
        });
    const std::string expected =
        "duplicates: start 0 | 0030BBthirty | passed 2 | 0045CCfifty- | 0050CCfifty.\n"
        "the same span twice: start 0 | 0030BBthirty | passed 2 | 0045CCfifty- | 0050CCfifty.\n"
        "the key's first byte: start 0 | 0030BBthirty | passed 2 | 0045CCfifty- | 0050CCfifty.\n"
        "up to the end of the key: start 0 | 0045CCfifty- | passed 2 | 100 | 100\n"
        "none passed: start 0 | 0010AAten... | passed 0 | 0030BBthirty | 0040BBforty.\n"
        "not the key's first byte: start 0 | 0030BBthirty | passed 2 | 0045CCfifty- | "
        "0050CCfifty.\n"
        "a unique key's first bytes: start 0 | 0040BBforty. | passed 1 | 0050CCfifty. | "
        "0070CCsevent\n"
        "its first bytes, split: start 0 | 0010AAten... | passed 6 | 100 | 100\n"
        "a byte beyond the key: start 0 | 0040BBforty. | passed 0 | 0045CCfifty- | 0050CCfifty.\n"
        "locking: start 0 | 0030BBthirty | declined\n";
    ASSERT_EQ(transcripts.size(), std::size(kPaths));
    std::size_t passing = 0;
    for (const RunCase& c : kRunCases) {
        passing += c.by_library ? 1 : 0;
    }
    for (std::size_t i = 0; i < transcripts.size(); ++i) {
        EXPECT_EQ(transcripts[i], expected) << kPaths[i].label;
        // The stand-in libraries pass runs of local files only.
        EXPECT_EQ(by_library[i], kPaths[i].remote ? 0 : static_cast<int>(passing))
            << kPaths[i].label;
    }
}

}  // namespace
