// The ISAM back end over the stand-in libraries: the same work gives the same
// results through D-ISAM, mbp-1K and mbp-4K on local files, and through every
// instance (C-ISAM too) on the files of a test file server.
#include "lib/files/backends/isam_backend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "tests/isam/backend_fixture.h"

namespace {

using ks::test::BoundInstance;
using ks::test::kPaths;

// The second key gives its offset and length without Components. It must be taken as a key of one
// part, which is how get_file_info writes it back at the end of the transcript.
constexpr const char* kKeys =
    "Keys={{Unique=Yes;Components={{Offset=0;Length=4}}},{Unique=No;Offset=4;Length=2}}";

// The work of a small application, with what each step answered.
std::string Transcript(BoundInstance& be, const std::string& name, const std::string& dir) {
    std::string out;
    auto note = [&](const std::string& step, DBCRETURN code) {
        out += step + ": " + be.Outcome(code) + "\n";
    };
    std::string attrs = std::string("MaxRecLen=20;") + kKeys;
    note("create", be->create_file(be.queue(), name.c_str(), attrs.c_str()));
    // The index file is looked for under the name without its extension: "cust.dat" must give
    // "cust.idx".
    note("isam name", std::filesystem::exists(dir + "/cust.idx") ? 0 : -1);
    note("create again", be->create_file(be.queue(), name.c_str(), attrs.c_str()));
    DBCHANDLE file = be->open_file(be.queue(), name.c_str(), "Mode=IO;Lock=Manual", attrs.c_str());
    note("open", file != nullptr ? 0 : -1);
    // The ids are written out of order, so that reading them in order proves the key is used.
    // Group AB gets 0003 before 0002, and reading by group must keep that order of writing among
    // duplicates.
    for (const char* row : {"0003ABcarol", "0001AAalice", "0005BAeve", "0002ABbob", "0004BBdave"}) {
        std::vector<char> record = ks::test::Record(row, 20);
        note(std::string("write ") + row, be->write(be.queue(), file, 0, 20, record.data()));
    }
    std::vector<char> record(20);
    std::uint32_t length = 0;
    // The caller makes the first read and passes its code, so one loop serves read_first and
    // read_next. Each record adds its id and length, as in "0001/20". The code that ends the loop
    // is out of scope after it, so the outcome is taken from the queue, and no other call may come
    // between.
    auto read_all = [&](DBCRETURN first) {
        std::string ids;
        for (DBCRETURN code = first; code == DBC_SUCCESS;
             code = be->read_next(be.queue(), file, 0, &length, record.data())) {
            ids += std::string(record.data(), 4) + "/" + std::to_string(length) + " ";
        }
        return ids + be.Outcome(DBCGetMsgCodeS(be.queue()));
    };
    // Key 0 is accepted by read_first and gives the order of the ids here, whereas the start on
    // key 0 further down is refused as an invalid key.
    out +=
        "first by id: " + read_all(be->read_first(be.queue(), file, 0, 0, &length, record.data())) +
        "\n";
    out += "first by group: " +
           read_all(be->read_first(be.queue(), file, 2, 0, &length, record.data())) + "\n";
    // Four blanks fill the place of the id, so that the B falls on offset 4, where key 2 begins.
    // With a length of 1 only that byte is compared: the start finds BA (0005), and reading on
    // gives BB (0004) and then the end.
    record = ks::test::Record("    B", 20);
    note("start group B partial",
         be->start(be.queue(), file, 2, 1, FH_GREATER_OR_EQUAL, record.data()));
    out += "then: " + read_all(be->read_next(be.queue(), file, 0, &length, record.data())) + "\n";
    // A start with FH_LESS answers 100, the same code as finding no record, and not an error.
    note("start less", be->start(be.queue(), file, 1, 0, FH_LESS, record.data()));
    note("start key 0", be->start(be.queue(), file, 0, 0, FH_EQUAL, record.data()));
    record = ks::test::Record("0009", 20);
    note("start missing", be->start(be.queue(), file, 1, 0, FH_EQUAL, record.data()));
    // A random read takes the key from the record buffer and puts the record found into the same
    // buffer, so the buffer is filled again before each search.
    record = ks::test::Record("0004", 20);
    note("random 0004", be->read_random(be.queue(), file, 1, 0, &length, record.data()));
    out += "got " + std::string(record.data(), 10) + "\n";
    // Random reads on the key of the last start, and after a change of key.
    record = ks::test::Record("0009", 20);
    note("random missing", be->read_random(be.queue(), file, 1, 0, &length, record.data()));
    // This moves from key 1 to key 2 without a start. BB belongs to 0004 alone, which becomes the
    // current record that the rewrite below changes.
    record = ks::test::Record("    BB", 20);
    note("random group BB", be->read_random(be.queue(), file, 2, 0, &length, record.data()));
    out += "got " + std::string(record.data(), 10) + "\n";
    // Only the text after the keys changes, from "dave" to "david", so the record keeps its place
    // on both keys.
    record = ks::test::Record("0004BBdavid", 20);
    note("rewrite", be->rewrite_current(be.queue(), file, 20, record.data()));
    // These reads go back to key 1 after the search by group. Reading on must continue after the
    // last record found, 0003, and in the order of the ids: 0004, then 0005.
    for (const char* id : {"0001", "0003"}) {
        record = ks::test::Record(id, 20);
        note(std::string("random ") + id,
             be->read_random(be.queue(), file, 1, 0, &length, record.data()));
    }
    out += "then: " + read_all(be->read_next(be.queue(), file, 0, &length, record.data())) + "\n";
    record = ks::test::Record("0002", 20);
    note("random 0002", be->read_random(be.queue(), file, 1, 0, &length, record.data()));
    // The first delete takes the current record, 0002, and leaves none current. The second
    // therefore has nothing to delete and returns the warning code 1 with status 112, not -1.
    note("delete current", be->delete_current(be.queue(), file, 20, record.data()));
    note("delete again", be->delete_current(be.queue(), file, 20, record.data()));
    // Id 0001 is taken and key 1 is unique, so the write fails and stores nothing. The listing and
    // the count below both show four records: five written, less the one deleted.
    record = ks::test::Record("0001AAdup", 20);
    note("write duplicate", be->write(be.queue(), file, 0, 20, record.data()));
    note("release", be->release(be.queue(), file));
    out +=
        "after: " + read_all(be->read_first(be.queue(), file, 1, 0, &length, record.data())) + "\n";
    note("close", be->close_file(be.queue(), file));
    // The count and the information are asked for by file name, with no handle open.
    out += "count " +
           std::to_string(be->get_record_count(be.queue(), name.c_str(), attrs.c_str())) + "\n";
    char info[512] = "";
    // Goes in as the size of the buffer and comes back as the length of the text without its
    // terminator, here 151.
    int capacity = sizeof info;
    note("info", be->get_file_info(be.queue(), name.c_str(), info, &capacity));
    out += std::string(info) + " (" + std::to_string(capacity) + ")\n";
    note("delete file", be->delete_file(be.queue(), name.c_str(), ""));
    file = be->open_file(be.queue(), name.c_str(), "", attrs.c_str());
    note("open deleted", file != nullptr ? 0 : -1);
    return out;
}

TEST(IsamBackEnd, EveryInstanceGivesTheSameResultsLocallyAndOnAServer) {
    const std::vector<std::string> transcripts =
        ks::test::TranscriptsOnEveryPath("cust.dat", Transcript);
    // Messages carry NAME in place of the file's name, so one text serves every path. It stops
    // before the status of the last open, the only place where local and server files differ.
    const std::string expected =
        "create: 0\n"
        "isam name: 0\n"
        "create again: -1 HY000 File already exists NAME|\n"
        "open: 0\n"
        "write 0003ABcarol: 0\nwrite 0001AAalice: 0\nwrite 0005BAeve: 0\n"
        "write 0002ABbob: 0\nwrite 0004BBdave: 0\n"
        "first by id: 0001/20 0002/20 0003/20 0004/20 0005/20 100\n"
        "first by group: 0001/20 0003/20 0002/20 0005/20 0004/20 100\n"
        "start group B partial: 0\n"
        "then: 0005/20 0004/20 100\n"
        "start less: 100\n"
        "start key 0: -1 HY000 Invalid key of file NAME|\n"
        "start missing: 100\n"
        "random 0004: 0\n"
        "got 0004BBdave\n"
        "random missing: 100\n"
        "random group BB: 0\n"
        "got 0004BBdave\n"
        "rewrite: 0\n"
        "random 0001: 0\n"
        "random 0003: 0\n"
        "then: 0004/20 0005/20 100\n"
        "random 0002: 0\n"
        "delete current: 0\n"
        "delete again: 1 01000 Error deleteing a record from file NAME, File Status: 112, 0|\n"
        "write duplicate: -1 23000 Error writing a record of file NAME, File Status: 100, 0|\n"
        "release: 0\n"
        "after: 0001/20 0003/20 0004/20 0005/20 100\n"
        "close: 0\n"
        "count 4\n"
        "info: 0\n"
        "Organization=Indexed;RecordingMode=Fixed;MaxRecLen=20;Keys={{Unique=Yes;Components={{"
        "Offset=0;Length=4}}},{Unique=No;Components={{Offset=4;Length=2}}}} (151)\n"
        "delete file: 0\n"
        "open deleted: -1 HY000 Error opening file NAME, File Status: ";
    // A server's refusal of an open reaches the caller as 101, 16.
    for (std::size_t i = 0; i < transcripts.size(); ++i) {
        EXPECT_EQ(transcripts[i], expected + (kPaths[i].remote ? "101, 16|\n" : "2, 0|\n"))
            << kPaths[i].label;
    }
}

}  // namespace
