// Table access over a file of 1,000,000 records of ten columns: a full scan
// through the data-source layer with every column converted to its SQL
// value, beside the bare back end reading the same file without conversion;
// and the layer's conversion of the same fields beside a C loop decoding
// them with hand-written code. On GnuCOBOL indexed files (the Micro Focus
// back end, where cobc is at hand), the stand-in D-ISAM library and
// temporary files. Each figure is the best of five passes, the layer and its
// peer alternating, so that a loaded machine shifts both alike.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/base/environment.h"
#include "lib/base/process.h"
#include "lib/base/tempfile.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/tabledata.h"
#include "lib/dbc/dbcstring.h"
#include "lib/dbc/msgqueue.h"
#include "lib/files/fh.h"
#include "tests/datasrc/datasrc_fixture.h"
#include "tests/datasrc/field_cases.h"

namespace {

constexpr int kRecords = 1000000;
constexpr int kColumns = 10;
constexpr int kPasses = 5;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

using ks::test::ColumnSpec;
using ks::test::Texts;

// KEY X(8), NAME X(20), S9(7) trailing sign, S9(9)V99 COMP-3, S9(9) COMP,
// S9(9) COMP-5, 9(5) COMP-3, S9(5) SIGN LEADING SEPARATE, 9(8) date, COMP-2.
const std::vector<ColumnSpec> kTable = {
    {"KEY", 0, 8, 1, DBC_SQL_CHAR},
    {"NAME", 8, 20, 1, DBC_SQL_CHAR},
    {"QTY", 28, 7, 15, DBC_SQL_DECIMAL, 7},
    {"AMOUNT", 35, 6, 11, DBC_SQL_DECIMAL, 11, 2},
    {"BIN", 41, 4, 13, DBC_SQL_INTEGER, 9},
    {"NATIVE", 45, 4, 20, DBC_SQL_INTEGER, 9},
    {"CODE", 49, 3, 10, DBC_SQL_DECIMAL, 5},
    {"DELTA", 52, 6, 18, DBC_SQL_DECIMAL, 5},
    {"DAY", 58, 8, 14, DBC_SQL_TYPE_DATE, 8, 0, 1, 1},
    {"RATE", 66, 8, 22, DBC_SQL_DOUBLE, 15},
};
constexpr int kRecordLength = 74;
const char* kAttributes =
    "Organization=Indexed;RecordingMode=Fixed;MaxRecLen=74;Keys={{Offset=0;Length=8}}";

using ks::test::DoubleValue;
using ks::test::LongValue;
using ks::test::TextValue;

bool Fill(DBCHANDLE queue, PDSTABLE_S table) {
    DBCHANDLE handle = DSOpenTableS(queue, table, "Mode=Insert", DBC_NTS);
    if (handle == nullptr) {
        return false;
    }
    char key[16];
    for (int i = 0; i < kRecords; ++i) {
        std::snprintf(key, sizeof key, "%08d", i);
        DBCVALUE row[kColumns] = {TextValue(key),
                                  TextValue("CUSTOMER NAME"),
                                  LongValue(i % 2 ? -i : i),
                                  DoubleValue((i % 1000000) * 1.25 - 5000),
                                  LongValue(-i),
                                  LongValue(i * 3),
                                  LongValue(i % 100000),
                                  LongValue(i % 99999 - 50000),
                                  LongValue(20240101 + i % 28),
                                  DoubleValue(i / 7.0)};
        DSSetRowS(queue, handle, 4, ' ');
        DSPutDataS(queue, handle, 1, row, kColumns);
        DSInsertS(queue, handle);
    }
    DSCloseTableS(queue, handle);
    return DBCGetMsgCodeS(queue) >= 0;
}

// The bare back end: every record read, nothing converted.
double BareScan(DBCHANDLE queue, int filetype, const std::string& file, long long& checksum) {
    DBCHANDLE handle =
        FHOpenFileS(queue, filetype, file.c_str(), "Mode=Input;Access=Dynamic", kAttributes);
    std::vector<char> record(kRecordLength);
    std::uint32_t length = 0;
    auto start = Clock::now();
    for (DBCRETURN rc = FHReadFirstS(queue, handle, 1, 0, &length, record.data()); rc == 0;
         rc = FHReadNextS(queue, handle, 0, &length, record.data())) {
        checksum += record[7];
    }
    double seconds = Seconds(start);
    FHCloseFileS(queue, handle);
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
    return seconds;
}

long long Sum(const DBCVALUE& v) {
    switch (v.type) {
        case DBC_VALUE_INTEGER:
            return v.data.i;
        case DBC_VALUE_DOUBLE:
            return static_cast<long long>(v.data.f);
        case DBC_VALUE_CHAR:
            return v.data.string.length;
        case DBC_VALUE_DATE:
            return v.data.d.day;
        default:
            return 1000;
    }
}

// The layer: each record fetched with every column converted.
double LayerScan(DBCHANDLE queue, PDSTABLE_S table, long long& checksum, int& rows) {
    DBCHANDLE handle = DSOpenTableS(queue, table, "Mode=Select", DBC_NTS);
    DBCVALUE row[kColumns];
    rows = 0;
    auto start = Clock::now();
    for (DBCRETURN rc = DSFetchS(queue, handle, 0, 1, 0, 0, row); rc == 0;
         rc = DSFetchS(queue, handle, 1, 0, 0, 0, row)) {
        for (const DBCVALUE& v : row) {
            checksum += Sum(v);
        }
        ++rows;
    }
    double seconds = Seconds(start);
    DSCloseTableS(queue, handle);
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
    return seconds;
}

// Hand-written decoders of the same fields, as a C programmer would write them.
int TrimmedLength(const unsigned char* p, int n) {
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == 0)) {
        --n;
    }
    return n;
}

long long HandDecode(const unsigned char* r) {
    long long sum = TrimmedLength(r, 8) + TrimmedLength(r + 8, 20);
    long qty = 0;  // trailing embedded sign
    for (int i = 0; i < 7; ++i) {
        qty = qty * 10 + (r[28 + i] & 0x0F);
    }
    if (r[34] & 0x40) {
        qty = -qty;
    }
    long long packed = 0;  // S9(9)V99 COMP-3
    for (int i = 0; i < 6; ++i) {
        packed = packed * 10 + (r[35 + i] >> 4);
        if (i < 5) {
            packed = packed * 10 + (r[35 + i] & 0x0F);
        }
    }
    double amount = ((r[40] & 0x0F) == 0x0D ? -packed : packed) / 100.0;
    std::int32_t bin = static_cast<std::int32_t>(static_cast<std::uint32_t>(r[41]) << 24 |
                                                 r[42] << 16 | r[43] << 8 | r[44]);
    std::int32_t native = 0;
    std::memcpy(&native, r + 45, 4);
    long code = (r[49] >> 4) * 10000 + (r[49] & 15) * 1000 + (r[50] >> 4) * 100 +
                (r[50] & 15) * 10 + (r[51] >> 4);
    long delta = 0;  // leading separate sign
    for (int i = 1; i < 6; ++i) {
        delta = delta * 10 + (r[52 + i] - '0');
    }
    if (r[52] == '-') {
        delta = -delta;
    }
    long day = 0;
    for (int i = 0; i < 8; ++i) {
        day = day * 10 + (r[58 + i] - '0');
    }
    double rate = 0;
    std::memcpy(&rate, r + 66, 8);
    return sum + qty + static_cast<long long>(amount) + bin + native + code + delta + day % 100 +
           static_cast<long long>(rate);
}

std::vector<unsigned char> LoadRecords(DBCHANDLE queue, int filetype, const std::string& file) {
    std::vector<unsigned char> all;
    all.reserve(static_cast<std::size_t>(kRecords) * kRecordLength);
    DBCHANDLE handle =
        FHOpenFileS(queue, filetype, file.c_str(), "Mode=Input;Access=Dynamic", kAttributes);
    std::vector<unsigned char> record(kRecordLength);
    std::uint32_t length = 0;
    for (DBCRETURN rc = FHReadFirstS(queue, handle, 1, 0, &length, record.data()); rc == 0;
         rc = FHReadNextS(queue, handle, 0, &length, record.data())) {
        all.insert(all.end(), record.begin(), record.end());
    }
    FHCloseFileS(queue, handle);
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
    return all;
}

struct Figures {
    double bare = 1e9, layer = 1e9, convert = 1e9, hand = 1e9;
};

void Measure(const char* label, int filetype, const std::string& file) {
    ks::test::ScopedQueue queue;
    ks::test::TableDef definition(queue, kTable, kAttributes, "BENCH", filetype, file);
    PDSTABLE_S table = definition.get();
    if (FHCreateFileS(queue, filetype, file.c_str(), "", kAttributes) < 0 || !Fill(queue, table)) {
        Texts messages = ks::test::Messages(queue);
        std::printf("%-12s could not be written: %s\n", label,
                    messages.empty() ? "" : messages[0].c_str());
        return;
    }
    std::vector<unsigned char> records = LoadRecords(queue, filetype, file);
    Figures best;
    long long bare_sum = 0, layer_sum = 0, convert_sum = 0, hand_sum = 0;
    int rows = 0;
    for (int pass = 0; pass < kPasses; ++pass) {
        best.bare = std::min(best.bare, BareScan(queue, filetype, file, bare_sum));
        best.layer = std::min(best.layer, LayerScan(queue, table, layer_sum, rows));

        // Conversion alone: the records put into the table's buffer one by
        // one and every column converted, beside the hand-written loop over
        // the same buffer.
        DBCHANDLE handle = DSOpenTableS(queue, table, "Mode=Select", DBC_NTS);
        DSFetchS(queue, handle, 0, 1, 0, 0, nullptr);
        TABLEDATA& t = *static_cast<PTABLEDATA>(handle);
        DBCVALUE value{};
        auto start = Clock::now();
        for (std::size_t at = 0; at < records.size(); at += kRecordLength) {
            std::memcpy(t.record.data(), &records[at], kRecordLength);
            for (int c = 1; c <= kColumns; ++c) {
                DSGetDataS(queue, handle, c, &value);
                convert_sum += Sum(value);
            }
        }
        best.convert = std::min(best.convert, Seconds(start));
        start = Clock::now();
        for (std::size_t at = 0; at < records.size(); at += kRecordLength) {
            std::memcpy(t.record.data(), &records[at], kRecordLength);
            hand_sum += HandDecode(t.record.data());
        }
        best.hand = std::min(best.hand, Seconds(start));
        DSCloseTableS(queue, handle);
    }
    double fields = static_cast<double>(rows) * kColumns;
    std::printf(
        "%-12s %d rows: bare read %.3f s, through the layer %.3f s (%.2fx, +%.0f ns per row)\n",
        label, rows, best.bare, best.layer, best.layer / best.bare,
        (best.layer - best.bare) / rows * 1e9);
    std::printf(
        "%-12s conversion %.1f ns per field, hand-written %.1f ns per field (%.2fx)  [%lld %lld "
        "%lld %lld]\n",
        "", best.convert / fields * 1e9, best.hand / fields * 1e9, best.convert / best.hand,
        bare_sum % 7, layer_sum % 7, convert_sum % 7, hand_sum % 7);
}

std::string BesideProgram(const char* file) {
    std::string program = ks::os::ProgramFileName();
    return program.substr(0, program.find_last_of("\\/") + 1) + file;
}

}  // namespace

int main(int argc, char** argv) {
    // An argument names the one file type to measure (GnuCOBOL, D-ISAM, Temp).
    auto wanted = [&](const char* label) { return argc < 2 || std::string(argv[1]) == label; };
    ks::os::SetEnv("KESTRUM_LIBRARY_WRAP32", BesideProgram(KS_ISAM_DISAM_FILE));
    ks::os::ScopedTempDirectory dir;
#if defined(KS_BRIDGE)
    ks::os::SetEnv("KESTRUM_LIBRARY_MFBRIDGE32", KS_BRIDGE);
    if (wanted("GnuCOBOL")) {
        Measure("GnuCOBOL", 1, dir.File("bench.dat"));
    }
#endif
    if (wanted("D-ISAM")) {
        Measure("D-ISAM", 8, dir.File("isambench"));
    }
    if (wanted("Temp")) {
        Measure("Temp", 11, "bench.tmp");
    }
    return 0;
}
