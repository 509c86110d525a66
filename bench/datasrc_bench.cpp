// Table access over a file of 1,000,000 records of ten columns: a full scan
// through the data-source layer with every column converted to its SQL
// value, beside the bare back end reading the same file without conversion;
// and the layer's conversion of the same fields (a call per value, and a
// row at once as a fetch makes it) beside two C loops decoding them by
// hand: one without checks, one with the layer's checks giving the layer's
// values (compared on every record). On GnuCOBOL indexed files (the Micro
// Focus back end, where cobc is at hand), the stand-in D-ISAM library and
// temporary files. Each figure is the best of five passes, the layer and
// its peer alternating, so that a loaded machine shifts both alike.
//   datasrc_bench [GnuCOBOL|D-ISAM|Temp|all [records]]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/process/process.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/tabledata.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/fh.h"
#include "tests/datasrc/datasrc_fixture.h"
#include "tests/datasrc/field_cases.h"

namespace {

int record_count = 1000000;  // a second argument sets another count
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
    for (int i = 0; i < record_count; ++i) {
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
    double amount = static_cast<double>((r[40] & 0x0F) == 0x0D ? -packed : packed) / 100.0;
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

// The same decoding with the checks the layer makes, into the same values:
// every digit byte and packed nibble checked, the zones of an embedded sign
// and the packed sign nibble, the date's month and day; content that is no
// number reads as NULL. Text values point into the record as the layer's do.
bool CheckedDigits(const unsigned char* p, int n, long long& out) {
    long long value = 0;
    for (int i = 0; i < n; ++i) {
        unsigned digit = p[i] - static_cast<unsigned>('0');
        if (digit > 9) {
            return false;
        }
        value = value * 10 + digit;
    }
    out = value;
    return true;
}

// The last digit of a DISPLAY field: a digit nibble under the zone 3 or 7.
bool CheckedZoned(unsigned char byte, long long& value) {
    if ((byte & 0x0F) > 9 || ((byte >> 4) != 0x3 && (byte >> 4) != 0x7)) {
        return false;
    }
    value = value * 10 + (byte & 0x0F);
    return true;
}

// Packed digits and sign nibble; `negative` set by the sign.
bool CheckedPacked(const unsigned char* p, int n, long long& out, bool& negative) {
    unsigned sign = p[n - 1] & 0x0Fu;
    if (sign != 0x0C && sign != 0x0F && sign != 0x0D && sign != 0x0B) {
        return false;
    }
    long long value = 0;
    for (int i = 0; i < n; ++i) {
        unsigned high = p[i] >> 4, low = p[i] & 0x0Fu;
        if (high > 9 || (i < n - 1 && low > 9)) {
            return false;
        }
        value = value * 10 + high;
        if (i < n - 1) {
            value = value * 10 + low;
        }
    }
    out = value;
    negative = sign == 0x0D || sign == 0x0B;
    return true;
}

void Put(DBCVALUE& v, int type) {
    std::memset(&v.data, 0, sizeof v.data);
    v.type = type;
}
void PutLong(DBCVALUE& v, long long number) {
    Put(v, DBC_VALUE_INTEGER);
    v.data.i = static_cast<std::int32_t>(number);
}
void PutDouble(DBCVALUE& v, double number) {
    Put(v, DBC_VALUE_DOUBLE);
    v.data.f = number + 0.0;
}
void PutText(DBCVALUE& v, unsigned char* p, int n) {
    n = TrimmedLength(p, n);
    Put(v, n == 0 ? DBC_VALUE_NULL : DBC_VALUE_CHAR);
    if (n > 0) {
        v.data.string.data = reinterpret_cast<KSCHAR_T*>(p);
        v.data.string.length = n;
    }
}

void CheckedDecode(unsigned char* r, DBCVALUE* row) {
    PutText(row[0], r, 8);
    PutText(row[1], r + 8, 20);
    long long n = 0;
    bool negative = false;
    if (CheckedDigits(r + 28, 6, n) && CheckedZoned(r[34], n)) {
        PutLong(row[2], r[34] & 0x40 ? -n : n);
    } else {
        Put(row[2], DBC_VALUE_NULL);
    }
    if (CheckedPacked(r + 35, 6, n, negative)) {
        PutDouble(row[3], static_cast<double>(negative ? -n : n) / 100.0);
    } else {
        Put(row[3], DBC_VALUE_NULL);
    }
    PutLong(row[4], static_cast<std::int32_t>(static_cast<std::uint32_t>(r[41]) << 24 |
                                              r[42] << 16 | r[43] << 8 | r[44]));
    std::int32_t native = 0;
    std::memcpy(&native, r + 45, 4);
    if (native < 0) {  // a negative host-order number of 4 or more digits is a double
        PutDouble(row[5], native);
    } else {
        PutLong(row[5], native);
    }
    if (CheckedPacked(r + 49, 3, n, negative)) {
        PutLong(row[6], negative ? -n : n);
    } else {
        Put(row[6], DBC_VALUE_NULL);
    }
    if (CheckedDigits(r + 53, 4, n) && CheckedZoned(r[57], n)) {
        PutLong(row[7], r[52] == '-' ? -n : n);
    } else {
        Put(row[7], DBC_VALUE_NULL);
    }
    long long month = 0, day = 0;
    if (CheckedDigits(r + 58, 7, n) && CheckedZoned(r[65], n) && n > 0 &&
        (month = n / 100 % 100) >= 1 && month <= 12 && (day = n % 100) >= 1 && day < 32) {
        Put(row[8], DBC_VALUE_DATE);
        row[8].data.d.year = static_cast<std::int16_t>(n / 10000);
        row[8].data.d.month = static_cast<std::uint16_t>(month);
        row[8].data.d.day = static_cast<std::uint16_t>(day);
    } else {
        Put(row[8], DBC_VALUE_NULL);
    }
    double rate = 0;
    std::memcpy(&rate, r + 66, 8);
    PutDouble(row[9], rate);
}

// Whether two rows hold the same values.
bool SameRow(const DBCVALUE* left, const DBCVALUE* right) {
    for (int c = 0; c < kColumns; ++c) {
        if (left[c].type != right[c].type ||
            std::memcmp(&left[c].data, &right[c].data, sizeof left[c].data) != 0) {
            return false;
        }
    }
    return true;
}

std::vector<unsigned char> LoadRecords(DBCHANDLE queue, int filetype, const std::string& file) {
    std::vector<unsigned char> all;
    all.reserve(static_cast<std::size_t>(record_count) * kRecordLength);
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
    double bare = 1e9, layer = 1e9, convert = 1e9, rowwise = 1e9, hand = 1e9, checked = 1e9;
};

// Each record put into the table's buffer in turn and `decode` run over
// it; its sums go to `checksum`.
template <typename Decode>
double OverRecords(DBCHANDLE handle, const std::vector<unsigned char>& records, long long& checksum,
                   Decode decode) {
    TABLEDATA& t = *static_cast<PTABLEDATA>(handle);
    auto start = Clock::now();
    for (std::size_t at = 0; at < records.size(); at += kRecordLength) {
        std::memcpy(t.record.data(), &records[at], kRecordLength);
        checksum += decode(t);
    }
    return Seconds(start);
}

long long RowSum(const DBCVALUE* row) {
    long long sum = 0;
    for (int c = 0; c < kColumns; ++c) {
        sum += Sum(row[c]);
    }
    return sum;
}

// Whether the checked hand-written decoder gives the layer's values on
// every record, so that both do the same work.
long Disagreements(DBCHANDLE queue, DBCHANDLE handle, const std::vector<unsigned char>& records) {
    TABLEDATA& t = *static_cast<PTABLEDATA>(handle);
    DBCVALUE layer[kColumns]{}, hand[kColumns]{};
    long differing = 0;
    for (std::size_t at = 0; at < records.size(); at += kRecordLength) {
        std::memcpy(t.record.data(), &records[at], kRecordLength);
        GetRowValues(queue, t, layer);
        CheckedDecode(t.record.data(), hand);
        differing += SameRow(layer, hand) ? 0 : 1;
    }
    return differing;
}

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
    long long bare_sum = 0, layer_sum = 0, convert_sum = 0, row_sum = 0, hand_sum = 0,
              checked_sum = 0;
    int rows = 0;
    long differing = -1;
    for (int pass = 0; pass < kPasses; ++pass) {
        best.bare = std::min(best.bare, BareScan(queue, filetype, file, bare_sum));
        best.layer = std::min(best.layer, LayerScan(queue, table, layer_sum, rows));

        // Conversion alone: the records put into the table's buffer one by
        // one and every column converted, beside the hand-written loops over
        // the same buffer.
        DBCHANDLE handle = DSOpenTableS(queue, table, "Mode=Select", DBC_NTS);
        DSFetchS(queue, handle, 0, 1, 0, 0, nullptr);
        if (differing < 0) {
            differing = Disagreements(queue, handle, records);
        }
        // Every column converted: a call per value (DSGetDataS), or the row
        // at once as a fetch does it; beside the hand-written loops,
        // without checks and with the layer's checks into the same values.
        DBCVALUE row[kColumns]{};
        auto per_value = [&](TABLEDATA&) {
            for (int c = 1; c <= kColumns; ++c) {
                DSGetDataS(queue, handle, c, &row[c - 1]);
            }
            return RowSum(row);
        };
        auto per_row = [&](TABLEDATA& t) {
            GetRowValues(queue, t, row);
            return RowSum(row);
        };
        auto unchecked = [](TABLEDATA& t) { return HandDecode(t.record.data()); };
        auto checked = [&](TABLEDATA& t) {
            CheckedDecode(t.record.data(), row);
            return RowSum(row);
        };
        best.convert = std::min(best.convert, OverRecords(handle, records, convert_sum, per_value));
        best.hand = std::min(best.hand, OverRecords(handle, records, hand_sum, unchecked));
        best.rowwise = std::min(best.rowwise, OverRecords(handle, records, row_sum, per_row));
        best.checked = std::min(best.checked, OverRecords(handle, records, checked_sum, checked));
        DSCloseTableS(queue, handle);
    }
    double fields = static_cast<double>(rows) * kColumns;
    auto per_field = [&](double seconds) { return seconds / fields * 1e9; };
    std::printf(
        "%-12s %d rows: bare read %.3f s, through the layer %.3f s (%.2fx, +%.0f ns per row)\n",
        label, rows, best.bare, best.layer, best.layer / best.bare,
        (best.layer - best.bare) / rows * 1e9);
    std::printf(
        "%-12s conversion per value %.1f ns per field, per row %.1f ns; hand-written %.1f ns "
        "unchecked (%.2fx, %.2fx), %.1f ns checked (%.2fx, %.2fx)\n",
        "", per_field(best.convert), per_field(best.rowwise), per_field(best.hand),
        best.convert / best.hand, best.rowwise / best.hand, per_field(best.checked),
        best.convert / best.checked, best.rowwise / best.checked);
    std::printf(
        "%-12s checked hand-written values differing from the layer's: %ld of %zu rows  "
        "[%lld %lld %lld %lld %lld %lld]\n",
        "", differing, records.size() / kRecordLength, bare_sum % 7, layer_sum % 7, convert_sum % 7,
        row_sum % 7, hand_sum % 7, checked_sum % 7);
}

std::string BesideProgram(const char* file) {
    std::string program = ks::os::ProgramFileName();
    return program.substr(0, program.find_last_of("\\/") + 1) + file;
}

}  // namespace

int main(int argc, char** argv) {
    // An argument names the one file type to measure (GnuCOBOL, D-ISAM, Temp).
    // A second one sets the number of records (a smaller run for a profiler).
    auto wanted = [&](const char* label) {
        return argc < 2 || std::string(argv[1]) == label || std::string(argv[1]) == "all";
    };
    if (argc > 2) {
        record_count = std::max(1, std::atoi(argv[2]));
    }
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
