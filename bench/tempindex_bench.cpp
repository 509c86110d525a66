// Temporary indexed files beside std::multimap doing the same work:
// 1,000,000 records of 100 bytes with two keys (a unique 8-byte key and a
// 4-byte key with duplicates) written, read back in the order of each key,
// and read 1,000,000 times at random by the unique key.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/tempindex/tempindex.h"

namespace {

// MaxRecLen in the attribute text of RunTempFile repeats this number, so the two must change
// together.
constexpr std::uint32_t kRecordLength = 100;
using Record = std::array<char, kRecordLength>;

// The clock starts when the object is made, so the place of the declaration decides what is
// measured. Seconds() does not stop it.
struct Timer {
    std::chrono::steady_clock::time_point begin = std::chrono::steady_clock::now();
    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
};

// The ids 0 to count - 1 are each used once, in an order shuffled from a fixed seed. Keys thus
// arrive unsorted, yet the data is the same on every run with the same standard library.
std::vector<Record> MakeRecords(std::size_t count) {
    std::vector<std::uint32_t> ids(count);
    std::iota(ids.begin(), ids.end(), 0u);
    std::mt19937 random(12);
    std::shuffle(ids.begin(), ids.end(), random);
    std::vector<Record> records(count);
    for (std::size_t i = 0; i < count; ++i) {
        Record& r = records[i];
        r.fill('.');
        // Id 1234567 becomes "01234567" at offset 0 and "0567" at offset 8. The leading zeros make
        // byte order equal numeric order. Eight digits hold ids up to 99,999,999; beyond that the
        // text is cut and the first key stops being unique. Each call also writes a terminating
        // zero, so the order matters: the second call covers the one at offset 8.
        std::snprintf(r.data(), 9, "%08u", static_cast<unsigned>(ids[i]));
        std::snprintf(r.data() + 8, 5, "%04u", static_cast<unsigned>(ids[i] % 1000));
        // Replaces the terminating zero that the second key left at offset 12.
        r[12] = 'x';
    }
    return records;
}

// Times are in seconds. The checksum adds one byte of each record read, so it shows whether both
// sides delivered the same data and keeps the reads from being idle work.
struct Figures {
    double write, by_key1, by_key2, random;
    std::size_t checksum;
};

// Individual results of create, open and write are not looked at; the queue's code is examined
// once, after all the measurements.
Figures RunTempFile(const std::vector<Record>& records, const std::vector<std::uint32_t>& probes) {
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    // The offsets and lengths follow the layout written by MakeRecords. Keys are numbered from 1
    // in this order, as the read calls below use them.
    const char* attributes =
        "MaxRecLen=100;Keys={{Offset=0;Length=8},{Offset=8;Length=4;Unique=No}}";
    TEMPCreateFileS(queue, "bench", attributes);
    DBCHANDLE file = TEMPOpenFileS(queue, "bench", "", attributes);
    Figures f{};
    Record buffer;
    Timer write;
    for (const Record& r : records) {
        // TEMPWriteS is given a writable buffer, while the records are const and shared with the
        // other side.
        buffer = r;
        TEMPWriteS(queue, file, 0, kRecordLength, buffer.data());
    }
    f.write = write.Seconds();
    // Byte 7 is the last digit of the id. With 10 records each pass adds the characters '0' to
    // '9', which is 525, whatever the order of reading.
    for (int key : {1, 2}) {
        Timer read;
        for (DBCRETURN rc = TEMPReadFirstS(queue, file, key, 0, nullptr, buffer.data());
             rc == DBC_SUCCESS; rc = TEMPReadNextS(queue, file, 0, nullptr, buffer.data())) {
            f.checksum += static_cast<unsigned char>(buffer[7]);
        }
        // Running off the end of the file is how a pass finishes, so that code is cleared before
        // the next pass and the final check can take it for an error.
        DBCResetMsgCodeS(queue, DBC_NO_DATA);
        (key == 1 ? f.by_key1 : f.by_key2) = read.Seconds();
    }
    Timer random;
    for (std::uint32_t i : probes) {
        // Only the 8 key bytes are filled in. Byte 11 lies outside them, so after a successful
        // read it comes from the file and not from the probe.
        std::memcpy(buffer.data(), records[i].data(), 8);
        if (TEMPReadRandomS(queue, file, 1, 0, nullptr, buffer.data()) == DBC_SUCCESS) {
            f.checksum += static_cast<unsigned char>(buffer[11]);
        }
    }
    f.random = random.Seconds();
    if (DBCGetMsgCodeS(queue) != DBC_SUCCESS) {
        std::printf("temporary file reported code %d\n", DBCGetMsgCodeS(queue));
    }
    TEMPCloseFileS(queue, file);
    TEMPDeleteFileS(queue, "bench");
    DBCDestroyMsgQueueS(queue);
    return f;
}

// The records lie in a vector and both maps hold positions in it. Positions stay valid when the
// vector grows, where pointers would not. Its growth is part of the write time.
Figures RunMultimap(const std::vector<Record>& records, const std::vector<std::uint32_t>& probes) {
    Figures f{};
    std::vector<Record> store;
    std::multimap<std::string, std::uint32_t> key1, key2;
    Record buffer;
    Timer write;
    for (const Record& r : records) {
        auto slot = static_cast<std::uint32_t>(store.size());
        store.push_back(r);
        key1.emplace(std::string(r.data(), 8), slot);
        key2.emplace(std::string(r.data() + 8, 4), slot);
    }
    f.write = write.Seconds();
    for (auto* index : {&key1, &key2}) {
        Timer read;
        for (const auto& [key, slot] : *index) {
            // The whole record is copied, although one byte is used, to match the file side, which
            // delivers records into a buffer.
            buffer = store[slot];
            f.checksum += static_cast<unsigned char>(buffer[7]);
        }
        (index == &key1 ? f.by_key1 : f.by_key2) = read.Seconds();
    }
    Timer random;
    for (std::uint32_t i : probes) {
        auto found = key1.find(std::string(records[i].data(), 8));
        if (found != key1.end()) {
            buffer = store[found->second];
            f.checksum += static_cast<unsigned char>(buffer[11]);
        }
    }
    f.random = random.Seconds();
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    // An argument that is not a number makes `stoul` throw. A count of 0 leaves `probes` empty, so
    // the remainder below is never taken with 0.
    std::size_t count = argc > 1 ? std::stoul(argv[1]) : 1000000;
    std::vector<Record> records = MakeRecords(count);
    std::vector<std::uint32_t> probes(count);
    std::mt19937 random(34);
    for (std::uint32_t& p : probes) {
        p = static_cast<std::uint32_t>(random() % count);
    }
    // Both sides get the same records and probes, which is what makes their checksums comparable.
    Figures temp = RunTempFile(records, probes);
    Figures map = RunMultimap(records, probes);
    std::printf("%zu records of %u bytes, two keys      temp file   std::multimap   ratio\n", count,
                static_cast<unsigned>(kRecordLength));
    // The last column is file time over map time: 3 s against 2 s prints 1.50x, and above 1 the
    // file was slower.
    auto row = [](const char* what, double t, double m) {
        std::printf("%-38s %8.3f s  %10.3f s  %6.2fx\n", what, t, m, t / m);
    };
    row("write", temp.write, map.write);
    row("read in the order of key 1", temp.by_key1, map.by_key1);
    row("read in the order of key 2", temp.by_key2, map.by_key2);
    row("random reads by key 1", temp.random, map.random);
    double total_temp = temp.write + temp.by_key1 + temp.by_key2 + temp.random;
    double total_map = map.write + map.by_key1 + map.by_key2 + map.random;
    row("all", total_temp, total_map);
    // Unequal sums mean the sides did not read the same data, so the program fails even though the
    // figures are already printed.
    if (temp.checksum != map.checksum) {
        std::printf("checksums differ: %zu and %zu\n", temp.checksum, map.checksum);
        return 1;
    }
    return 0;
}
