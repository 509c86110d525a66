// Prints the cost of the file handler's record conversions for a record of
// 20 fields of mixed storage (display, packed, binary, float, text, dates),
// row to record and record to values, in nanoseconds per field; beside them
// a plain peer that does comparable work for the same values with strtod and
// snprintf (one parse and one format a field and direction).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/filehandler/conversion/convert.h"
#include "runtime/filehandler/conversion/convert_text.h"
#include "runtime/filehandler/settings/environment.h"
#include "runtime/filehandler/settings/typemap.h"

namespace {

using namespace ks::fh;

// Times conversions between a row of typed values and a 138-byte record, then a plain text peer
// over the same columns. main lays out the fields from kColumns, Fetch fills their value slots
// once, and each timed loop then repeats one direction 200,000 times. The loops depend on their
// order: FieldToValue reads the record that RowToRecord has just written, and the peer's second
// direction likewise reads what its first one left.
class Stopwatch {
  public:
    // Measures from construction to this call without stopping the clock. For example, 0.2 s over
    // 4,000,000 fields gives 50 ns.
    double NanosecondsPer(std::size_t operations) const {
        std::chrono::duration<double, std::nano> elapsed =
            std::chrono::steady_clock::now() - start_;
        return elapsed.count() / static_cast<double>(operations);
    }

  private:
    // Timing starts when the object is created, so each Stopwatch is declared right before its
    // loop, after all setup.
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// One field of the test record. `length` is its size in record bytes, `c_type` selects how Fetch
// stores `value`, and `format` stays 0 unless a row sets it.
struct Column {
    std::int32_t type;
    std::uint16_t length;
    std::uint16_t scale;
    std::int16_t c_type;
    std::int16_t sql_type;
    const char* value;
    std::int32_t format = 0;
};

// Values must fit their fields. For example, -1234567.89 has nine digits, which with the sign
// nibble take exactly the five packed bytes given.
const Column kColumns[] = {
    {kAlphanumeric, 20, 0, SQL_C_CHAR, SQL_VARCHAR, "Customer name"},
    {kAlphanumeric, 10, 0, SQL_C_CHAR, SQL_CHAR, "ABC"},
    {kDisplayTrailing, 9, 2, SQL_C_CHAR, SQL_DECIMAL, "-12345.67"},
    {kDisplayTrailing, 5, 0, SQL_C_SLONG, SQL_INTEGER, "42"},
    {kDisplayLeading, 7, 0, SQL_C_SLONG, SQL_INTEGER, "-1234567"},
    {kDisplayTrailingSeparate, 8, 2, SQL_C_CHAR, SQL_DECIMAL, "12345.67"},
    {kDisplayLeadingSeparate, 6, 0, SQL_C_SLONG, SQL_INTEGER, "-99999"},
    {kDisplay, 8, 0, SQL_C_SLONG, SQL_INTEGER, "20240229"},
    {kComp3Signed, 5, 2, SQL_C_CHAR, SQL_DECIMAL, "-1234567.89"},
    {kComp3Signed, 10, 0, SQL_C_CHAR, SQL_DECIMAL, "123456789012345678"},
    {kComp3, 3, 0, SQL_C_SLONG, SQL_INTEGER, "12345"},
    {kComp5Signed, 4, 0, SQL_C_SLONG, SQL_INTEGER, "-2000000000"},
    {kComp5, 2, 0, SQL_C_SSHORT, SQL_SMALLINT, "9999"},
    {kComp5Signed, 8, 0, SQL_C_SBIGINT, SQL_BIGINT, "-9000000000000000000"},
    {kCompSigned, 4, 2, SQL_C_CHAR, SQL_DECIMAL, "-1234.56"},
    {kBinary, 4, 0, SQL_C_SLONG, SQL_INTEGER, "123456"},
    {kComp2, 8, 0, SQL_C_DOUBLE, SQL_DOUBLE, "3.14159"},
    {kOdbcDate, 6, 0, SQL_C_TYPE_DATE, SQL_TYPE_DATE, "2024-02-29"},
    {kDisplay, 8, 0, SQL_C_TYPE_DATE, SQL_TYPE_DATE, "2024-02-29", 1},
    {kComp6, 3, 0, SQL_C_SLONG, SQL_INTEGER, "123456"},
};
// The loops and offsets follow this count, but the labels printed by main spell out 20 and must be
// changed by hand.
constexpr std::size_t kFields = std::size(kColumns);

// The slot as a driver fetches the value.
void Fetch(const FHFILE& file, FHFIELD& field, const char* text) {
    FHVALUE& slot = field.value;
    slot.c_type = field.c_type;
    AllocateValueBuffer(file, field, slot);
    switch (field.c_type) {
        case SQL_C_CHAR:
            // The buffer needs room for the terminator too: 19 bytes for the longest number here,
            // which has 18 digits.
            std::strcpy(slot.buffer.data(), text);
            slot.indicator = static_cast<SQLLEN>(std::strlen(text));
            // Returns early so that the text length is not overwritten by the indicator set after
            // the switch.
            return;
        case SQL_C_SSHORT:
            slot.Set(static_cast<SQLSMALLINT>(std::atoi(text)));
            break;
        case SQL_C_SLONG:
            slot.Set(static_cast<SQLINTEGER>(std::atol(text)));
            break;
        case SQL_C_SBIGINT:
            slot.Set(static_cast<std::int64_t>(std::atoll(text)));
            break;
        case SQL_C_DOUBLE:
            slot.Set(std::atof(text));
            break;
        // Both date columns arrive here. A column with another C type needs its own case, or its
        // text would be parsed as a date.
        default: {
            SQL_DATE_STRUCT date{};
            ParseDate(text, date);
            slot.Set(date);
            break;
        }
    }
    // In ODBC a NULL is marked by a negative indicator, so one non-negative number serves all the
    // fixed-size types.
    slot.indicator = 8;
}

void Report(const char* what, std::size_t fields, double ns) {
    std::printf("%-46s %10zu fields %8.1f ns/field\n", what, fields, ns);
}

// The peer: every value as text, read with strtod and written with
// snprintf, in both directions.
struct Peer {
    std::vector<std::string> texts;
    std::vector<char> record;

    void RowToRecord() {
        std::size_t at = 0;
        for (std::size_t i = 0; i < kFields; ++i) {
            double value = std::strtod(texts[i].c_str(), nullptr);
            char digits[64];
            // The width is a minimum, so n is at least the field length and the copy below never
            // starts before `digits`. Longer output loses its leading characters: -1234567.89
            // becomes -123456789, of which a five-byte field keeps 56789. Text that is no number
            // reads as 0.
            int n = std::snprintf(digits, sizeof digits, "%0*.0f", kColumns[i].length, value * 100);
            std::memcpy(record.data() + at, digits + n - kColumns[i].length, kColumns[i].length);
            at += kColumns[i].length;
        }
    }
    void RecordToRow() {
        std::size_t at = 0;
        for (std::size_t i = 0; i < kFields; ++i) {
            char digits[64];
            std::memcpy(digits, record.data() + at, kColumns[i].length);
            digits[kColumns[i].length] = '\0';
            double value = std::strtod(digits, nullptr) / 100;
            // Prints into the string's own storage, so its size stays 40 and the terminator marks
            // where the text ends. The next strtod stops there.
            std::snprintf(texts[i].data(), texts[i].size() + 1, "%.*f", kColumns[i].scale, value);
            at += kColumns[i].length;
        }
    }
};

}  // namespace

int main() {
    FHENV env;
    LoadTypeMap(kHandlerKindMicroFocus, env.type_map);
    FHFILE file;
    // The file holds a plain pointer to env, which is declared first and so outlives it.
    file.env = &env;
    std::uint16_t offset = 0;
    for (const Column& column : kColumns) {
        FHFIELD field;
        field.column = "C";
        field.type = column.type;
        field.length = column.length;
        field.scale = column.scale;
        field.offset = offset;
        field.format = column.format;
        field.c_type = column.c_type;
        field.sql_type = column.sql_type;
        field.column_size = 20;
        field.nullable = 0;
        // The sum is computed as int, hence the cast. After the last column the offset is the
        // record length.
        offset = static_cast<std::uint16_t>(offset + column.length);
        file.fields.push_back(field);
    }
    for (std::size_t i = 0; i < kFields; ++i) {
        // Filled before any timing starts; RowToRecord is passed no row and finds the values in
        // the fields themselves.
        Fetch(file, file.fields[i], kColumns[i].value);
    }
    std::vector<KSBYTE_T> record(offset, ' ');
    // Separate slots receive the values read back, so the source values in the fields are not the
    // target.
    std::vector<FHVALUE> slots(kFields);

    constexpr std::size_t kRecords = 200000;
    {
        Stopwatch watch;
        for (std::size_t r = 0; r < kRecords; ++r) {
            // A failure ends the program with 1, so no figure is printed for a conversion that did
            // not succeed.
            if (!RowToRecord(file, record).ok()) {
                std::fprintf(stderr, "row to record failed\n");
                return 1;
            }
        }
        Report("RowToRecord (20 fields)", kRecords * kFields,
               watch.NanosecondsPer(kRecords * kFields));
    }
    {
        Stopwatch watch;
        for (std::size_t r = 0; r < kRecords; ++r) {
            for (std::size_t i = 0; i < kFields; ++i) {
                if (!FieldToValue(file, file.fields[i], slots[i], record, true).ok()) {
                    std::fprintf(stderr, "record to value failed at %zu\n", i);
                    return 1;
                }
            }
        }
        Report("FieldToValue (20 fields)", kRecords * kFields,
               watch.NanosecondsPer(kRecords * kFields));
    }
    Peer peer;
    for (const Column& column : kColumns) {
        // Forty characters give RecordToRow room to print, as it takes its limit from the string's
        // size.
        peer.texts.emplace_back(40, ' ');
        std::snprintf(peer.texts.back().data(), 41, "%s", column.value);
    }
    // The peer's record has the same length and field widths as the real one, but holds digits in
    // every field.
    peer.record.assign(offset, '0');
    {
        Stopwatch watch;
        for (std::size_t r = 0; r < kRecords; ++r) {
            peer.RowToRecord();
        }
        Report("peer strtod+snprintf, row to record", kRecords * kFields,
               watch.NanosecondsPer(kRecords * kFields));
    }
    {
        Stopwatch watch;
        for (std::size_t r = 0; r < kRecords; ++r) {
            peer.RecordToRow();
        }
        Report("peer strtod+snprintf, record to row", kRecords * kFields,
               watch.NanosecondsPer(kRecords * kFields));
    }
    return 0;
}
