// Record and row conversion: SQL values through COBOL fields of every field
// type code and back, NULL contents of every null mapping, the date formats,
// the text conversions, and the values that do not fit their targets.
#include "runtime/filehandler/conversion/convert.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/filehandler/conversion/convert_text.h"
#include "runtime/filehandler/settings/typemap.h"
#include "tests/filehandler/convert_fixture.h"
#include "tests/support/queue_records.h"

namespace {

using namespace ks::fh;
using ks::test::ConvertTable;
using ks::test::Hex;
using ks::test::MakeField;
using Record = std::vector<KSBYTE_T>;

// Sets the field's slot from `text` as a driver would fetch a value of the
// field's C type: numbers in decimal, dates "YYYY-MM-DD", times "HH:MM:SS",
// timestamps both, binaries and GUIDs as their text forms, "<null>" NULL.
void Fetch(const FHFILE& file, FHFIELD& field, const std::string& text) {
    // NULL is settled before the C type is looked at, so a field of whatever kind can be fetched
    // as NULL. It also means that the literal text "<null>" cannot serve as a column value in
    // these tests.
    if (text == "<null>") {
        ks::test::FetchNull(field);
        return;
    }
    // The ASSERT and FAIL macros leave only this function. After a text that does not parse, the
    // caller goes on with the slot as it was before, and the test is marked as failed.
    switch (field.c_type) {
        case SQL_C_CHAR:
            ks::test::FetchText(file, field, text);
            return;
        // The bytes go through FetchText, which also writes a NUL behind them, so the text must be
        // shorter than the slot's buffer. The indicator carries the length without that NUL.
        case SQL_C_BINARY:
            ks::test::FetchText(file, field, text);
            return;
        // The integer arms parse in a wider type and then cast without a range check. A test text
        // must lie within the range of the C type, because a larger one would silently become a
        // different number.
        case SQL_C_STINYINT:
            return ks::test::FetchScalar(field, static_cast<SQLSCHAR>(std::stoi(text)));
        case SQL_C_SSHORT:
            return ks::test::FetchScalar(field, static_cast<SQLSMALLINT>(std::stoi(text)));
        case SQL_C_SLONG:
            return ks::test::FetchScalar(field, static_cast<SQLINTEGER>(std::stol(text)));
        case SQL_C_SBIGINT:
            return ks::test::FetchScalar(field, static_cast<std::int64_t>(std::stoll(text)));
        case SQL_C_BIT:
            return ks::test::FetchScalar(field, static_cast<unsigned char>(std::stoi(text)));
        case SQL_C_FLOAT:
            return ks::test::FetchScalar(field, std::stof(text));
        case SQL_C_DOUBLE:
            return ks::test::FetchScalar(field, std::stod(text));
        // The date, time, timestamp and GUID arms rely on the same parsers that the conversions
        // offer. The DateTexts test checks the date and time parsers on their own, so look there
        // first when many cases fail together.
        case SQL_C_TYPE_DATE: {
            SQL_DATE_STRUCT date{};
            ASSERT_TRUE(ParseDate(text, date)) << text;
            return ks::test::FetchScalar(field, date);
        }
        case SQL_C_TYPE_TIME: {
            SQL_TIME_STRUCT time{};
            ASSERT_TRUE(ParseTime(text, time)) << text;
            return ks::test::FetchScalar(field, time);
        }
        case SQL_C_TYPE_TIMESTAMP: {
            SQL_TIMESTAMP_STRUCT timestamp{};
            ASSERT_TRUE(ParseTimestamp(text, timestamp)) << text;
            return ks::test::FetchScalar(field, timestamp);
        }
        case SQL_C_GUID: {
            SQLGUID guid{};
            ASSERT_TRUE(ParseGuid(text, guid)) << text;
            return ks::test::FetchScalar(field, guid);
        }
        default:
            FAIL() << "no C type";
    }
}

// The slot's value in the forms Fetch reads.
std::string Value(const FHVALUE& slot) {
    // The NULL test comes first because FetchNull sets just the C type and the indicator. What the
    // slot's storage holds then says nothing about the column.
    if (slot.is_null()) {
        return "<null>";
    }
    // 64 bytes are enough for the forms built here: a timestamp takes 19 characters before its
    // fraction, a GUID 36, and the shortest form of a double at most 24.
    char text[64] = "";
    switch (slot.c_type) {
        case SQL_C_CHAR:
            return ks::test::SlotText(slot);
        case SQL_C_BINARY:
            return std::string(slot.buffer.data(), static_cast<size_t>(slot.indicator));
        // std::to_string promotes the one-byte types to int, so -128 or a BIT of 1 comes out as
        // digits and not as a character.
        case SQL_C_STINYINT:
            return std::to_string(slot.Get<SQLSCHAR>());
        case SQL_C_SSHORT:
            return std::to_string(slot.Get<SQLSMALLINT>());
        case SQL_C_SLONG:
            return std::to_string(slot.Get<SQLINTEGER>());
        case SQL_C_SBIGINT:
            return std::to_string(slot.Get<std::int64_t>());
        case SQL_C_BIT:
            return std::to_string(slot.Get<unsigned char>());
        // Without a precision, std::to_chars gives the shortest text that reads back to the same
        // float, so 1.5 stays "1.5". It writes no terminator, hence the NUL stored at the returned
        // end pointer.
        case SQL_C_FLOAT:
            *std::to_chars(text, text + sizeof text, slot.Get<float>()).ptr = '\0';
            return text;
        // The same holds for double: -0.1 comes back as "-0.1" and not with the seventeen digits
        // of its binary value, which lets the tables compare texts directly.
        case SQL_C_DOUBLE:
            *std::to_chars(text, text + sizeof text, slot.Get<double>()).ptr = '\0';
            return text;
        case SQL_C_TYPE_DATE:
            return std::string(text, FormatDate(slot.Get<SQL_DATE_STRUCT>(), text));
        case SQL_C_TYPE_TIME:
            return std::string(text, FormatTime(slot.Get<SQL_TIME_STRUCT>(), text));
        case SQL_C_TYPE_TIMESTAMP: {
            auto timestamp = slot.Get<SQL_TIMESTAMP_STRUCT>();
            // The result must be copied out before the fraction is printed, because snprintf
            // reuses the same array. The fraction counts nanoseconds and is printed with nine
            // digits, so 03.5 seconds come back as "03.500000000". A zero fraction adds nothing.
            std::string result(text, FormatTimestamp(timestamp, text));
            if (timestamp.fraction != 0) {
                std::snprintf(text, sizeof text, ".%09u",
                              static_cast<unsigned>(timestamp.fraction));
                result += text;
            }
            return result;
        }
        case SQL_C_GUID:
            return std::string(text, FormatGuid(slot.Get<SQLGUID>(), text));
        default:
            return "?";
    }
}

// Shared ground for the conversion tests. ToRecord drives a value from the column slot into record
// bytes, ToValue drives record bytes into a fresh slot, and both give back a string so that tables
// can state results and failures alike. GoogleTest builds a new fixture for every test, so changes
// to file.fields or file.dbms_kind do not reach other tests.
class ConvertTest : public ::testing::Test {
  protected:
    ConvertTable table;
    // A reference into `table`, which therefore has to be declared first: members are initialised
    // in the order of their declaration.
    FHFILE& file = table.file;

    // SQL value -> record: the field's bytes, or the failure's SQLSTATE.
    std::string ToRecord(FHFIELD& field, const std::string& value, Record& record) {
        // The fetch overwrites field.value, which is why the field is taken by non-const
        // reference. The caller sizes the record, since the conversion checks the field's place
        // against that size.
        Fetch(file, field, value);
        ConvertResult result = ColumnToField(file, field, record);
        // A success and a failure cannot be confused here: hexadecimal text has an even number of
        // characters, while an SQLSTATE has five.
        return result.ok() ? Hex(record) : SqlState(result.status);
    }
    // Record -> SQL value: the slot's value, or the failure's SQLSTATE.
    std::string ToValue(const FHFIELD& field, const Record& record, bool null_test = false) {
        // The slot starts out fresh, so the conversion itself has to set its C type. Value
        // switches on that type, and the expectation below would otherwise be the first thing to
        // break.
        FHVALUE slot;
        ConvertResult result = FieldToValue(file, field, slot, record, null_test);
        if (result.ok()) {
            EXPECT_EQ(slot.c_type, field.c_type);
        }
        return result.ok() ? Value(slot) : SqlState(result.status);
    }
};

// One table row for the tests that go both ways. An empty `back` stands for "the same as value",
// so a row cannot express that an empty string is read back.
struct RoundTrip {
    std::int32_t type;
    std::uint16_t length;
    std::uint16_t scale;
    std::int16_t c_type;
    std::int16_t sql_type;
    std::string value;
    std::string bytes;      // the record in hexadecimal
    std::string back = {};  // the value read back, when not `value`
};

// SQL -> record -> SQL -> record over every field type code: each value
// gives the bytes, the bytes give the value, and that value the same bytes.
TEST_F(ConvertTest, RoundTripsOverEveryFieldTypeCode) {
    // Scale moves the decimal point before storing. Type 3 with scale 2 turns -1.5 into -150,
    // which is FFFFFF6A with the high byte first; type 7 turns -1234.5 into the digits 0123450 and
    // a sign nibble D. Type 6 with scale 2 stores 2.5 as it is. Type 4 depends on its length: two
    // bytes give binary FED4 for -300, six bytes give digits with the sign in the last one,
    // 303030333070.
    const RoundTrip cases[] = {
        {1, 8, 0, SQL_C_CHAR, SQL_VARCHAR, "Abc", "4162632020202020"},
        {1, 4, 0, SQL_C_BINARY, SQL_BINARY, "A\x01", "41010000", std::string("A\x01\0\0", 4)},
        {1, 6, 0, SQL_C_SLONG, SQL_INTEGER, "-42", "2D3432202020"},
        {1, 6, 0, SQL_C_STINYINT, SQL_TINYINT, "-128", "2D3132382020"},
        {1, 8, 0, SQL_C_DOUBLE, SQL_DOUBLE, "0.125", "302E313235202020"},
        {1, 10, 0, SQL_C_TYPE_DATE, SQL_TYPE_DATE, "2024-02-29", "323032342D30322D3239"},
        {1, 8, 0, SQL_C_TYPE_TIME, SQL_TYPE_TIME, "23:59:58", "32333A35393A3538"},
        {1, 19, 0, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, "2024-02-29 12:30:45",
         "323032342D30322D32392031323A33303A3435"},
        {1, 36, 0, SQL_C_GUID, SQL_GUID, "01234567-89AB-CDEF-0123-456789ABCDEF",
         "30313233343536372D383941422D434445462D303132332D343536373839414243444546"},
        {2, 2, 0, SQL_C_SSHORT, SQL_SMALLINT, "-2", "FFFE"},
        {3, 4, 2, SQL_C_CHAR, SQL_DECIMAL, "-1.5", "FFFFFF6A"},
        {4, 2, 0, SQL_C_SSHORT, SQL_SMALLINT, "-300", "FED4"},
        {4, 6, 0, SQL_C_SLONG, SQL_INTEGER, "-300", "303030333070"},
        {5, 4, 0, SQL_C_FLOAT, SQL_REAL, "1.5", "0000C03F"},
        {6, 8, 0, SQL_C_DOUBLE, SQL_DOUBLE, "-0.1", "9A9999999999B9BF"},
        {6, 8, 2, SQL_C_CHAR, SQL_DECIMAL, "2.5", "0000000000000440"},
        {7, 4, 2, SQL_C_CHAR, SQL_DECIMAL, "-1234.5", "0123450D", "-1234.5"},
        {8, 4, 0, SQL_C_SLONG, SQL_INTEGER, "2147483647", "7FFFFFFF"},
        {9, 4, 0, SQL_C_SLONG, SQL_INTEGER, "-2147483648", "00000080"},
        {9, 8, 0, SQL_C_SBIGINT, SQL_BIGINT, "-9223372036854775808", "0000000000000080"},
        {10, 3, 0, SQL_C_SLONG, SQL_INTEGER, "123456", "123456"},
        {11, 2, 1, SQL_C_DOUBLE, SQL_DOUBLE, "-0.5", "FBFF"},
        {12, 5, 0, SQL_C_SLONG, SQL_INTEGER, "-12", "3030303172"},
        {13, 5, 0, SQL_C_SLONG, SQL_INTEGER, "-12", "7030303132"},
        {14, 6, 0, SQL_C_SLONG, SQL_INTEGER, "-12", "30303031322D"},
        {15, 6, 0, SQL_C_SLONG, SQL_INTEGER, "12", "2B3030303132"},
        {16, 3, 0, SQL_C_SSHORT, SQL_SMALLINT, "-7", "00007D"},
        {17, 2, 0, SQL_C_SLONG, SQL_INTEGER, "65535", "FFFF"},
        {18, 1, 0, SQL_C_BIT, SQL_BIT, "1", "01"},
        {19, 3, 0, SQL_C_SLONG, SQL_INTEGER, "12345", "12345F"},
        {20, 8, 0, SQL_C_CHAR, SQL_NUMERIC, "18446744073709551615", "FFFFFFFFFFFFFFFF"},
        {21, 3, 0, SQL_C_SLONG, SQL_INTEGER, "16777215", "FFFFFF"},
        {22, 2, 0, SQL_C_SLONG, SQL_INTEGER, "258", "0201"},
        {23, 8, 0, SQL_C_CHAR, SQL_DECIMAL, "20240229", "3230323430323239"},
        {24, 2, 0, SQL_C_STINYINT, SQL_TINYINT, "99", "099F"},
        {100, 6, 0, SQL_C_TYPE_DATE, SQL_TYPE_DATE, "2024-02-29", "E80702001D00"},
        {101, 6, 0, SQL_C_TYPE_TIME, SQL_TYPE_TIME, "23:59:58", "17003B003A00"},
        {102, 16, 0, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, "2024-02-29 01:02:03.5",
         "E80702001D000100020003000065CD1D", "2024-02-29 01:02:03.500000000"},
        {103, 16, 0, SQL_C_GUID, SQL_GUID, "01234567-89AB-CDEF-0123-456789ABCDEF",
         "67452301AB89EFCD0123456789ABCDEF"},
        {200, 4, 0, SQL_C_TYPE_DATE, SQL_TYPE_DATE, "2024-02-29", "1D02E807"},
        {200, 4, 0, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, "1999-12-31 00:00:00", "1F0CCF07"},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.value);
        FHFIELD field = MakeField(c.type, c.length, c.scale, c.c_type, c.sql_type);
        // The filler 0xEE makes a byte that the conversion forgot to write show up in the
        // hexadecimal text, for example where a short value must be padded.
        Record record(c.length, 0xEE);
        // A wrong record ends the test here, because the steps below read the value back from
        // these very bytes.
        ASSERT_EQ(ToRecord(field, c.value, record), c.bytes);
        std::string back = ToValue(field, record);
        EXPECT_EQ(back, c.back.empty() ? c.value : c.back);
        // A second record with new filler is used so that the bytes of the first pass cannot hide
        // something left unwritten in the second. The value fed in is the one read back, so
        // "A\x01" returns here as four bytes with its padding.
        Record again(c.length, 0xEE);
        EXPECT_EQ(ToRecord(field, back, again), c.bytes);
    }
}

// Boundaries: the largest values of 18 and 31 digits, an integer scaled into
// a binary field, negative zero, halves.
TEST_F(ConvertTest, Boundaries) {
    // Halves go towards positive infinity: 12.5 becomes 13 and -12.5 becomes -12, while -12.51
    // becomes -13. The double 1.005 lies slightly below its decimal text and still gives 1.01 at
    // scale 2, so rounding follows the decimal form. Type 9 with scale 2 stores -5 as -500, low
    // byte first: 0CFEFFFF. A negative zero loses its sign.
    const RoundTrip cases[] = {
        {12, 18, 0, SQL_C_CHAR, SQL_DECIMAL, "-999999999999999999",
         "393939393939393939393939393939393979"},
        {12, 18, 0, SQL_C_SBIGINT, SQL_BIGINT, "999999999999999999",
         "393939393939393939393939393939393939"},
        {7, 16, 2, SQL_C_CHAR, SQL_DECIMAL, "-99999999999999999999999999999.99",
         "9999999999999999999999999999999D"},
        {23, 31, 0, SQL_C_CHAR, SQL_DECIMAL, "1234567890123456789012345678901",
         "31323334353637383930313233343536373839303132333435363738393031"},
        {9, 8, 0, SQL_C_SBIGINT, SQL_BIGINT, "9223372036854775807", "FFFFFFFFFFFFFF7F"},
        {9, 4, 2, SQL_C_SLONG, SQL_INTEGER, "-5", "0CFEFFFF"},
        {12, 3, 0, SQL_C_CHAR, SQL_DECIMAL, "-0", "303030", "0"},
        {7, 2, 0, SQL_C_CHAR, SQL_DECIMAL, "-0.0", "000C", "0"},
        {12, 3, 0, SQL_C_CHAR, SQL_DECIMAL, "12.5", "303133", "13"},
        {12, 3, 0, SQL_C_CHAR, SQL_DECIMAL, "-12.5", "303172", "-12"},
        {12, 3, 0, SQL_C_CHAR, SQL_DECIMAL, "-12.51", "303173", "-13"},
        {12, 3, 0, SQL_C_DOUBLE, SQL_DOUBLE, "1.005E2", "313031", "101"},
        {12, 4, 2, SQL_C_DOUBLE, SQL_DOUBLE, "1.005", "30313031", "1.01"},
        {12, 4, 2, SQL_C_CHAR, SQL_DECIMAL, "1.2E1", "31323030", "12"},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.value);
        FHFIELD field = MakeField(c.type, c.length, c.scale, c.c_type, c.sql_type);
        Record record(c.length, 0xEE);
        ASSERT_EQ(ToRecord(field, c.value, record), c.bytes);
        EXPECT_EQ(ToValue(field, record), c.back.empty() ? c.value : c.back);
    }
}

// The worked examples of the conversion rules.
TEST_F(ConvertTest, WorkedExamples) {
    // DECIMAL 123.456 into DISPLAY of 6 with scale 2, and into COMP-3 of 4.
    FHFIELD display = MakeField(12, 6, 2, SQL_C_CHAR, SQL_DECIMAL);
    Record record(6);
    // Scale 2 turns 123.456 into 12345.6, which rounds to 12346 and is then filled with zeros on
    // the left up to the length of the field.
    EXPECT_EQ(ToRecord(display, "123.456", record), Hex(std::string("012346")));
    FHFIELD packed = MakeField(7, 4, 2, SQL_C_CHAR, SQL_DECIMAL);
    record.assign(4, 0);
    EXPECT_EQ(ToRecord(packed, "123.456", record), "0012346C");

    // 00123- with scale 1: -12 to an INTEGER column, -12.3 to a CHAR one.
    FHFIELD separate = MakeField(14, 6, 1, SQL_C_SLONG, SQL_INTEGER);
    record.assign({'0', '0', '1', '2', '3', '-'});
    EXPECT_EQ(ToValue(separate, record), "-12");
    // Just the target changes, not the record: the same six bytes now keep their decimal digit,
    // because a character slot can hold a fraction.
    separate.c_type = SQL_C_CHAR;
    separate.sql_type = SQL_CHAR;
    EXPECT_EQ(ToValue(separate, record), "-12.3");

    // FF FF FF: unsigned 16777215, signed -1.
    record.assign(3, 0xFF);
    EXPECT_EQ(ToValue(MakeField(21, 3, 0, SQL_C_SLONG, SQL_INTEGER), record), "16777215");
    EXPECT_EQ(ToValue(MakeField(9, 3, 0, SQL_C_SLONG, SQL_INTEGER), record), "-1");

    // Text to TIME, and a date text that is not checked.
    record.assign({'1', '2', ':', '3', '0', ':', '4', '5'});
    EXPECT_EQ(ToValue(MakeField(1, 8, 0, SQL_C_TYPE_TIME, SQL_TYPE_TIME), record), "12:30:45");
    Record date = {'2', '0', '2', '4', '-', '0', '2', '-', '3', '0'};
    EXPECT_EQ(ToValue(MakeField(1, 10, 0, SQL_C_TYPE_DATE, SQL_TYPE_DATE), date), "2024-02-30");

    // A TIMESTAMP in an alphanumeric field of 10 keeps its date.
    FHFIELD text = MakeField(1, 10, 0, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP);
    record.assign(10, 0);
    // The field has room for the 10 characters of the date and not for the 19 of the whole
    // timestamp, so the time part is left out without an error. With a length of 9 the same kind
    // of column fails with 22001, as ValuesThatDoNotFitFail shows.
    EXPECT_EQ(ToRecord(text, "2024-02-29 12:30:45", record), Hex(std::string("2024-02-29")));
}

// One row for either direction of failure. Going into a record, `value` is the column's text and
// the expected state stands in a separate array; coming from a record, `record` holds the bytes
// and `value` the expected state.
struct Failure {
    const char* what;
    std::int32_t type;
    std::uint16_t length;
    std::uint16_t scale;
    std::int16_t c_type;
    std::int16_t sql_type;
    std::string value;  // into the record; or, with `record`, what the record gives
    std::string record = {};
};

// Nothing is cut or wrapped: a value that does not fit fails with its
// SQLSTATE, and the field keeps what it held.
TEST_F(ConvertTest, ValuesThatDoNotFitFail) {
    // The numbers sit just past a limit. 1000 at scale 2 needs the six digits 100000, but three
    // packed bytes hold five. 16777217 is 2^24 + 1 and 9007199254740993 is 2^53 + 1, the first
    // integers that a float and a double cannot hold exactly; they fail instead of being rounded.
    const Failure into_record[] = {
        {"more digits than the field", 12, 5, 0, SQL_C_CHAR, SQL_DECIMAL, "123456"},
        {"more digits after scaling", 7, 3, 2, SQL_C_CHAR, SQL_DECIMAL, "1000"},
        {"sign into unsigned display", 23, 5, 0, SQL_C_SLONG, SQL_INTEGER, "-5"},
        {"sign into unsigned packed", 19, 3, 0, SQL_C_SLONG, SQL_INTEGER, "-5"},
        {"sign into COMP-6", 10, 3, 0, SQL_C_SLONG, SQL_INTEGER, "-5"},
        {"sign into unsigned binary", 21, 2, 0, SQL_C_SLONG, SQL_INTEGER, "-1"},
        {"binary beyond two bytes", 9, 2, 0, SQL_C_SLONG, SQL_INTEGER, "32768"},
        {"binary below two bytes", 9, 2, 0, SQL_C_SLONG, SQL_INTEGER, "-32769"},
        {"unsigned binary beyond", 17, 1, 0, SQL_C_SLONG, SQL_INTEGER, "256"},
        {"text into a number", 12, 5, 0, SQL_C_CHAR, SQL_VARCHAR, "12a"},
        {"empty text into a number", 12, 5, 0, SQL_C_CHAR, SQL_VARCHAR, ""},
        {"text longer than the field", 1, 5, 0, SQL_C_CHAR, SQL_VARCHAR, "ABCDEF"},
        {"number longer than the field", 1, 3, 0, SQL_C_SLONG, SQL_INTEGER, "-100"},
        {"double into a short text", 1, 3, 0, SQL_C_DOUBLE, SQL_DOUBLE, "0.125"},
        {"double beyond COMP-1", 5, 4, 0, SQL_C_DOUBLE, SQL_DOUBLE, "1e300"},
        {"integer beyond COMP-1 digits", 5, 4, 0, SQL_C_SLONG, SQL_INTEGER, "16777217"},
        {"integer beyond COMP-2 digits", 6, 8, 0, SQL_C_SBIGINT, SQL_BIGINT, "9007199254740993"},
        {"huge exponent", 12, 18, 0, SQL_C_CHAR, SQL_DECIMAL, "1e50"},
        {"41 significant digits", 12, 45, 0, SQL_C_CHAR, SQL_DECIMAL,
         "12345678901234567890123456789012345678901"},
        {"date without format", 23, 8, 0, SQL_C_TYPE_DATE, SQL_TYPE_DATE, "2024-02-29"},
        {"time with a date format", 23, 8, 0, SQL_C_TYPE_TIME, SQL_TYPE_TIME, "12:00:00"},
        {"date shorter than its text", 1, 8, 0, SQL_C_TYPE_DATE, SQL_TYPE_DATE, "2024-02-29"},
        {"timestamp shorter than its date", 1, 9, 0, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP,
         "2024-02-29 00:00:00"},
        {"binary longer than the field", 1, 2, 0, SQL_C_BINARY, SQL_BINARY, "ABC"},
        {"time into a date structure", 100, 6, 0, SQL_C_TYPE_TIME, SQL_TYPE_TIME, "12:00:00"},
    };
    // The states belong to the rows above by position, so a row inserted there needs its state at
    // the same index here. Numbers that do not fit give 22003, texts that are no number 22018,
    // texts or bytes too long 22001, and dates or times the field cannot take 22007.
    const char* const states[] = {"22003", "22003", "22003", "22003", "22003", "22003", "22003",
                                  "22003", "22003", "22018", "22018", "22001", "22003", "22003",
                                  "22003", "22003", "22003", "22003", "22003", "22007", "22007",
                                  "22001", "22001", "22001", "22007"};
    // This catches a missing or surplus state, but not two states in the wrong order.
    static_assert(std::size(into_record) == std::size(states));
    for (size_t i = 0; i < std::size(into_record); ++i) {
        const Failure& c = into_record[i];
        SCOPED_TRACE(c.what);
        FHFIELD field = MakeField(c.type, c.length, c.scale, c.c_type, c.sql_type);
        Record record(c.length, 0xEE);
        EXPECT_EQ(ToRecord(field, c.value, record), states[i]);
        // For the other types the filler must survive a failure untouched. Type 1 is left out, so
        // this test promises nothing about the bytes of such a field after an error.
        if (c.type != 1) {
            EXPECT_EQ(record, Record(c.length, 0xEE));
        }
    }
}

TEST_F(ConvertTest, FieldsThatDoNotFitTheirColumnFail) {
    // In "4000y" the last byte carries both the digit 9 and the minus sign, so the field reads
    // -40009, below the SMALLINT minimum of -32768. Eight bytes of FF in type 22 are 2^64 - 1, too
    // large for a signed 64-bit slot. In "\x1A\x2C" the nibble A stands where a digit belongs,
    // which is bad content (22018) and not a range error.
    const Failure into_value[] = {
        {"beyond TINYINT", 23, 3, 0, SQL_C_STINYINT, SQL_TINYINT, "22003", "128"},
        {"beyond SMALLINT", 12, 5, 0, SQL_C_SSHORT, SQL_SMALLINT, "22003", "4000y"},
        {"beyond INTEGER", 1, 11, 0, SQL_C_SLONG, SQL_INTEGER, "22003", "99999999999"},
        {"beyond BIT", 23, 1, 0, SQL_C_BIT, SQL_BIT, "22003", "2"},
        {"beyond BIGINT", 22, 8, 0, SQL_C_SBIGINT, SQL_BIGINT, "22003", std::string(8, '\xFF')},
        {"text for a number", 1, 5, 0, SQL_C_SLONG, SQL_INTEGER, "22018", "12x  "},
        {"blank for a number", 1, 5, 0, SQL_C_SLONG, SQL_INTEGER, "22018", "     "},
        {"text for a date", 1, 10, 0, SQL_C_TYPE_DATE, SQL_TYPE_DATE, "22007", "tomorrow  "},
        {"letter among digits", 23, 5, 0, SQL_C_SLONG, SQL_INTEGER, "22018", "12A45"},
        {"nibble beyond 9", 7, 2, 0, SQL_C_SLONG, SQL_INTEGER, "22018", "\x1A\x2C"},
        {"bad separate sign", 14, 3, 0, SQL_C_SLONG, SQL_INTEGER, "22018", "12*"},
        {"41 digits", 23, 41, 0, SQL_C_CHAR, SQL_DECIMAL, "22003", std::string(41, '9')},
        {"number without format", 23, 8, 0, SQL_C_TYPE_DATE, SQL_TYPE_DATE, "22007", "20240229"},
    };
    for (const Failure& c : into_value) {
        SCOPED_TRACE(c.what);
        FHFIELD field = MakeField(c.type, c.length, c.scale, c.c_type, c.sql_type);
        EXPECT_EQ(ToValue(field, Record(c.record.begin(), c.record.end())), c.value);
    }
    // The largest unsigned 64-bit number as text.
    FHFIELD field = MakeField(22, 8, 0, SQL_C_CHAR, SQL_NUMERIC);
    // The same eight bytes fail for BIGINT in the table above. They succeed here because a
    // character slot can take the twenty digits.
    EXPECT_EQ(ToValue(field, Record(8, 0xFF)), "18446744073709551615");
    // Blank text for a number is NULL where the column takes one.
    field = MakeField(1, 5, 0, SQL_C_SLONG, SQL_INTEGER);
    field.nullable = 1;
    // With `nullable` at 0 the same five blanks give 22018, as in the table above. No null mapping
    // is set and null_test is false, so the result comes from the number conversion itself.
    EXPECT_EQ(ToValue(field, Record(5, ' ')), "<null>");
}

TEST_F(ConvertTest, FieldsBeyondTheRecordFail) {
    // Offset 8 plus length 4 ends at byte 12 of a record of 10, and both directions have to refuse
    // it before touching memory.
    FHFIELD field = MakeField(23, 4, 0, SQL_C_SLONG, SQL_INTEGER, 8);
    Record record(10, '0');
    EXPECT_EQ(ToValue(field, record), "HY000");
    EXPECT_EQ(ToRecord(field, "1", record), "HY000");
    // Now 6 + 4 = 10 would fit exactly. The indicator byte stands in front of the value and raises
    // the end to 11. The column has to be nullable for this, since the indicator byte exists only
    // then.
    field.offset = 6;
    field.null_mapping = kNullIndicator;
    field.nullable = 1;
    EXPECT_EQ(ToValue(field, record), "HY000");  // the indicator byte moves it out
}

struct NullCase {
    std::int32_t type;
    std::uint16_t length;
    std::int32_t null_mapping;
    std::string content;  // hexadecimal; what a NULL column leaves in the field
};

// A NULL column writes the content of its null mapping, and that content
// reads back as NULL; values whose content differs stay values.
TEST_F(ConvertTest, NullMappings) {
    // Zero content follows the storage form of the field. Type 4 gives binary zeros for two bytes
    // but the characters "000" for three; type 7 ends in a sign nibble C and type 19 in F; types
    // 12 and 13 carry a signed zero, 70, in the last or first byte. An unknown type such as 99 is
    // filled with character zeros, and the unknown mapping 7 with blanks.
    const NullCase cases[] = {
        {1, 4, kNullSpaces, "20202020"},
        {9, 4, kNullSpaces, "20202020"},
        {1, 3, kNullLowValues, "000000"},
        {12, 3, kNullLowValues, "000000"},
        {1, 3, kNullZero, "303030"},
        {2, 2, kNullZero, "0000"},
        {4, 2, kNullZero, "0000"},
        {4, 3, kNullZero, "303030"},
        {5, 4, kNullZero, "00000000"},
        {6, 8, kNullZero, "0000000000000000"},
        {7, 3, kNullZero, "00000C"},
        {16, 1, kNullZero, "0C"},
        {19, 3, kNullZero, "00000F"},
        {24, 2, kNullZero, "000F"},
        {10, 2, kNullZero, "0000"},
        {9, 4, kNullZero, "00000000"},
        {12, 5, kNullZero, "3030303070"},
        {13, 3, kNullZero, "703030"},
        {14, 3, kNullZero, "30302B"},
        {15, 3, kNullZero, "2B3030"},
        {23, 3, kNullZero, "303030"},
        {100, 6, kNullZero, "000000000000"},
        {200, 4, kNullZero, "00000000"},
        {99, 2, kNullZero, "3030"},
        {12, 3, 7, "202020"},
    };
    for (const NullCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.null_mapping));
        FHFIELD field = MakeField(c.type, c.length, 0, SQL_C_CHAR, SQL_VARCHAR);
        field.null_mapping = c.null_mapping;
        field.nullable = 1;
        // The vector holds a copy of `field`. RowToRecord reads the slots in file.fields, so the
        // NULL has to be fetched into file.fields[0]; the local `field` serves the reading checks
        // below.
        file.fields = {field};
        Fetch(file, file.fields[0], "<null>");
        Record record(c.length, 0xEE);
        ASSERT_TRUE(RowToRecord(file, record).ok());
        EXPECT_EQ(Hex(record), c.content);
        // For the unknown mapping 7 and the unknown type 99 content is written, but it is not
        // recognised as NULL when read, so those two rows go one way only.
        bool testable = c.null_mapping != 7 && c.type != 99;
        EXPECT_EQ(IsNullContent(field, record), testable);
        if (testable) {
            EXPECT_EQ(ToValue(field, record, true), "<null>");
        }
        // A column that takes no NULL never has NULL content, even when the bytes match its
        // mapping exactly.
        field.nullable = 0;
        EXPECT_FALSE(IsNullContent(field, record));
    }
}

TEST_F(ConvertTest, ZeroTestsOfShortAndSignedFields) {
    struct Case {
        std::int32_t type;
        std::string bytes;
        bool zero;
    };
    // What counts as zero is wider than what a NULL writes. Type 12 accepts a plain "0" as well as
    // the signed "p", and types 7 and 19 accept the sign nibble D. With a length of 1, types 14
    // and 15 have a sign position and no digits, so they count as zero whatever that byte is. The
    // float with only its sign bit set is a negative zero. In type 1 a blank among the zeros makes
    // it a value.
    const Case cases[] = {
        {14, "-", true},
        {15, "x", true},
        {7, "\x0D", true},
        {7, "\x1C", false},
        {12, "0", true},
        {12, "p", true},
        {12, "1", false},
        {13, "p00", true},
        {14, "00-", true},
        {14, "01-", false},
        {5, std::string("\0\0\0\x80", 4), true},
        {19, std::string("\0\x0D", 2), true},
        {19, std::string("\0\x1D", 2), false},
        {1, "000", true},
        {1, "00 ", false},
        {100, std::string(6, '\0'), true},
    };
    for (const Case& c : cases) {
        // The length comes from the byte string, so rows with embedded zero bytes must give their
        // size explicitly; a bare literal would end at the first NUL.
        FHFIELD field = MakeField(c.type, static_cast<std::uint16_t>(c.bytes.size()), 0, SQL_C_CHAR,
                                  SQL_VARCHAR);
        field.null_mapping = kNullZero;
        field.nullable = 1;
        EXPECT_EQ(IsNullContent(field, Record(c.bytes.begin(), c.bytes.end())), c.zero)
            << c.type << " " << Hex(c.bytes);
    }
}

TEST_F(ConvertTest, NullIndicatorByte) {
    // Offset 1 leaves byte 0 as a guard. The indicator takes byte 1 and the four value bytes
    // follow at 2 to 5, which makes the record of 6 bytes an exact fit.
    FHFIELD field = MakeField(9, 4, 0, SQL_C_SLONG, SQL_INTEGER, 1);
    field.null_mapping = kNullIndicator;
    field.nullable = 1;
    file.fields = {field};
    Record record(6, 0xEE);
    Fetch(file, file.fields[0], "<null>");
    ASSERT_TRUE(RowToRecord(file, record).ok());
    // A NULL writes 00 into the indicator and leaves the four value bytes as they were, so a
    // program must not read them without checking the indicator.
    EXPECT_EQ(Hex(record), "EE00EEEEEEEE");
    EXPECT_EQ(ToValue(field, record, true), "<null>");
    Fetch(file, file.fields[0], "7");
    ASSERT_TRUE(RowToRecord(file, record).ok());
    // A value sets the indicator to 80 and stores 7 behind it with the low byte first. Byte 0
    // still holds its filler.
    EXPECT_EQ(Hex(record), "EE8007000000");
    EXPECT_EQ(ToValue(field, record, true), "7");
    // The value bytes still hold 7, but 7F in the indicator reads as NULL. A nonzero indicator
    // alone is therefore not enough to mark a value.
    record[1] = 0x7F;
    EXPECT_EQ(ToValue(field, record, true), "<null>");
    // Without nulls the column has no indicator and a NULL writes nothing.
    file.fields[0].nullable = 0;
    Fetch(file, file.fields[0], "<null>");
    record.assign(6, 0xEE);
    ASSERT_TRUE(RowToRecord(file, record).ok());
    EXPECT_EQ(Hex(record), "EEEEEEEEEEEE");
}

// Overlapping fields: the values win over NULL contents, and a failing field
// does not stop the others.
TEST_F(ConvertTest, RowToRecordConvertsEveryField) {
    // The first two fields share bytes 0 and 1, two number fields follow at 6 and 8, and the last
    // field, at 10, has C type 0 and is never fetched. The filler '*' shows which bytes were left
    // alone.
    file.fields = {MakeField(1, 6, 0, SQL_C_CHAR, SQL_VARCHAR, 0),
                   MakeField(1, 2, 0, SQL_C_CHAR, SQL_VARCHAR, 0),
                   MakeField(23, 2, 0, SQL_C_SLONG, SQL_INTEGER, 6),
                   MakeField(23, 2, 0, SQL_C_SLONG, SQL_INTEGER, 8),
                   MakeField(23, 2, 0, 0, SQL_INTEGER, 10)};
    // `nullable` stays 0 here, and the blanks are written all the same. That differs from the
    // indicator mapping, which writes nothing for a column without nulls.
    file.fields[0].null_mapping = kNullSpaces;
    file.fields[1].column = "SHORT";
    file.fields[3].column = "WIDE";
    Fetch(file, file.fields[0], "<null>");
    Fetch(file, file.fields[1], "AB");
    Fetch(file, file.fields[2], "12");
    // Three digits do not fit the two-digit field, so this is the one failure that RowToRecord has
    // to report.
    Fetch(file, file.fields[3], "123");
    Record record(12, '*');
    ConvertResult result = RowToRecord(file, record);
    EXPECT_EQ(result.status, ConvertStatus::kOutOfRange);
    ASSERT_NE(result.field, nullptr);
    EXPECT_EQ(result.field->column, "WIDE");
    // "AB" from the short field wins over the blanks of the NULL in the long one, whichever of
    // them comes first in the list. "12" is stored, and the bytes of the failing field and of the
    // field without a C type keep their filler.
    EXPECT_EQ(std::string(record.begin(), record.end()), "AB    12****");
}

// One row of the date tests. The first table goes both ways, with `digits` as the field's contents
// and `back` for a value that returns changed. The second table only reads: there `value` is what
// the digits must give, "<null>" included.
struct DateCase {
    std::int32_t format;
    std::int32_t split_year;
    std::int16_t c_type;
    std::string value;
    std::string digits;  // the field, or "<null>" when the digits are no date
    std::string back = {};
};

TEST_F(ConvertTest, DateFormats) {
    const DateCase cases[] = {
        {1, 0, SQL_C_TYPE_DATE, "2024-02-29", "20240229"},
        {2, 30, SQL_C_TYPE_DATE, "2029-12-31", "00291231"},
        {2, 30, SQL_C_TYPE_DATE, "1930-01-01", "00300101"},
        {2, 0, SQL_C_TYPE_DATE, "2024-02-29", "00240229", "1924-02-29"},
        {3, 0, SQL_C_TYPE_DATE, "2024-12-31", "02024366"},
        {3, 0, SQL_C_TYPE_DATE, "2023-12-31", "02023365"},
        {3, 0, SQL_C_TYPE_DATE, "1900-03-01", "01900060"},
        {3, 0, SQL_C_TYPE_DATE, "2000-03-01", "02000061"},
        {4, 50, SQL_C_TYPE_DATE, "2000-02-29", "00000060"},
        {5, 0, SQL_C_TYPE_DATE, "2024-02-29", "29022024"},
        {6, 30, SQL_C_TYPE_DATE, "2024-02-29", "00290224"},
        {7, 0, SQL_C_TYPE_DATE, "2024-03-01", "00612024"},
        {8, 30, SQL_C_TYPE_DATE, "2024-03-01", "00006124"},
        {1, 0, SQL_C_TYPE_TIMESTAMP, "2024-02-29 00:00:00", "20240229"},
        {9, 0, SQL_C_TYPE_TIME, "23:59:58", "00235958"},
        {10, 0, SQL_C_TYPE_TIME, "12:30:00", "00001230"},
    };
    // Formats 3, 4, 7 and 8 use the day of the year: 2024-12-31 is day 366, and March 1 is day 60
    // in 1900 but 61 in 2000. With two-digit years, those below split_year belong to 20xx and the
    // rest to 19xx: at 30, "29" gives 2029 and "30" gives 1930, while at 0 the year 2024 returns
    // as 1924. Format 10 stores no seconds. Shorter forms are filled with zeros on the left.
    for (const DateCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " " + c.value);
        FHFIELD field = MakeField(23, 8, 0, c.c_type, SQL_TYPE_DATE);
        field.format = c.format;
        field.split_year = c.split_year;
        Record record(8);
        ASSERT_EQ(ToRecord(field, c.value, record), Hex(c.digits));
        EXPECT_EQ(ToValue(field, record), c.back.empty() ? c.value : c.back);
    }
    // Digits that are no date: NULL. The day is checked against 31 only.
    const DateCase invalid[] = {
        {1, 0, SQL_C_TYPE_DATE, "<null>", "20241301"},
        {1, 0, SQL_C_TYPE_DATE, "2024-02-30", "20240230"},
        {1, 0, SQL_C_TYPE_DATE, "<null>", "20240100"},
        {3, 0, SQL_C_TYPE_DATE, "<null>", "02023366"},
        {3, 0, SQL_C_TYPE_DATE, "<null>", "02023000"},
        {9, 0, SQL_C_TYPE_TIME, "<null>", "00240000"},
        {1, 0, SQL_C_TYPE_DATE, "2024-02-29", "99999999120240229"},
    };
    // Month 13, day 0, hour 24 and day 366 of 2023 are no dates or times, but February 30 passes.
    // The last row has 17 digits, of which the final eight count: 20240229 is read and the nines
    // before it are ignored.
    for (const DateCase& c : invalid) {
        SCOPED_TRACE(c.digits);
        auto length = static_cast<std::uint16_t>(c.digits.size());
        FHFIELD field = MakeField(23, length, 0, c.c_type, SQL_TYPE_DATE);
        field.format = c.format;
        // The result is NULL and not an error, although the column is not nullable here. Blank
        // text for a number behaves differently and needs a nullable column.
        EXPECT_EQ(ToValue(field, Record(c.digits.begin(), c.digits.end())), c.value);
    }
    // The date structures and the Btrieve date: invalid contents are NULL.
    Record date = {0xE8, 0x07, 13, 0, 1, 0};
    // The structure types are checked in the same way: month 13 here, hour 24 in the next record,
    // and day 0 of February 2024 in the last one.
    EXPECT_EQ(ToValue(MakeField(100, 6, 0, SQL_C_TYPE_DATE, SQL_TYPE_DATE), date), "<null>");
    Record time = {24, 0, 0, 0, 0, 0};
    EXPECT_EQ(ToValue(MakeField(101, 6, 0, SQL_C_TYPE_TIME, SQL_TYPE_TIME), time), "<null>");
    Record btrieve = {0, 2, 0xE8, 0x07};
    EXPECT_EQ(ToValue(MakeField(200, 4, 0, SQL_C_TYPE_DATE, SQL_TYPE_DATE), btrieve), "<null>");
}

TEST_F(ConvertTest, TextConversionModes) {
    FHFIELD field = MakeField(1, 3, 0, SQL_C_CHAR, SQL_VARCHAR);
    field.text_conversion = 1;
    Record record(3);
    // The literal is split because a hexadecimal escape takes in as many hex digits as follow it;
    // "\xFCa" would be read as one escape.
    EXPECT_EQ(ToRecord(field,
                       "\xC4\xFC"
                       "a",
                       record),
              "8E8161");  // Ä ü a in OEM
    EXPECT_EQ(ToValue(field, record),
              "\xC4\xFC"
              "a");
    field.text_conversion = 2;
    record = {0x84, 0x41, ' '};
    // Mode 2 reads the same OEM bytes but gives UTF-8, so 84 becomes the two bytes C3 A4. The
    // trailing blank of the VARCHAR field is dropped.
    EXPECT_EQ(ToValue(field, record),
              "\xC3\xA4"
              "A");
    record = {0xE1, 0x94, 0x99};
    // Three record bytes become six in the slot, so the slot's buffer cannot be sized by the
    // length of the field alone.
    EXPECT_EQ(ToValue(field, record), "\xC3\x9F\xC3\xB6\xC3\x96");
}

TEST_F(ConvertTest, BlankTexts) {
    FHFIELD field = MakeField(1, 4, 0, SQL_C_CHAR, SQL_VARCHAR);
    Record blank(4, ' ');
    EXPECT_EQ(ToValue(field, blank), "");
    field.sql_type = SQL_CHAR;
    EXPECT_EQ(ToValue(field, blank), "    ");
    // The setting stays in force for the rest of this test. Oracle treats an empty string as NULL,
    // so a blank VARCHAR field must arrive there as a single blank to remain a value, while a CHAR
    // column keeps its full width as before.
    file.dbms_kind = DbmsKind::kOracle;
    EXPECT_EQ(ToValue(field, blank), "    ");
    field.sql_type = SQL_VARCHAR;
    EXPECT_EQ(ToValue(field, blank), " ");
    // Trailing blanks of a fetched text may be dropped, other characters not.
    Record record(4);
    EXPECT_EQ(ToRecord(field, "AB      ", record), Hex(std::string("AB  ")));
    // The last character is not a blank, so dropping it would lose data, and the whole conversion
    // is refused.
    EXPECT_EQ(ToRecord(field, "AB     C", record), "22001");
}

TEST_F(ConvertTest, ValueBuffers) {
    struct Case {
        std::int16_t c_type;
        std::int16_t sql_type;
        std::int32_t column_size;
        std::uint16_t length;
        size_t size;
        SQLLEN driver;
    };
    // Character columns get four bytes per character and a NUL: 4 * 30 + 1 = 121 and 4 * 5 + 1 =
    // 21. A DECIMAL of 12 gets 15. Binary columns have no NUL, and long columns are capped however
    // large the column is. For LONGVARCHAR the driver is told 1025 of 2049 bytes. A scalar lives
    // in the slot itself and needs no buffer.
    const Case cases[] = {
        // A text column's characters may take up to four bytes each.
        {SQL_C_CHAR, SQL_VARCHAR, 30, 10, 121, 121},
        {SQL_C_CHAR, SQL_VARCHAR, 5, 10, 21, 21},
        {SQL_C_CHAR, SQL_WCHAR, 6, 6, 25, 25},
        {SQL_C_CHAR, SQL_DECIMAL, 12, 7, 15, 15},
        {SQL_C_CHAR, SQL_LONGVARCHAR, 5000, 100, 2049, 1025},
        {SQL_C_BINARY, SQL_VARBINARY, 20, 8, 20, 20},
        {SQL_C_BINARY, SQL_LONGVARBINARY, 9000, 8, 1024, 1024},
        {SQL_C_SLONG, SQL_INTEGER, 10, 4, 0, 0},
    };
    for (const Case& c : cases) {
        FHFIELD field = MakeField(1, c.length, 0, c.c_type, c.sql_type);
        field.column_size = c.column_size;
        FHVALUE slot;
        // The C type goes into the slot before the buffer is requested, the same order as in
        // FetchText.
        slot.c_type = c.c_type;
        ASSERT_TRUE(AllocateValueBuffer(file, field, slot));
        EXPECT_EQ(slot.buffer.size(), c.size) << c.sql_type;
        EXPECT_EQ(slot.buffer_length, c.driver) << c.sql_type;
    }
}

// A fixed-length column of six characters of two and three bytes, padded
// by the database, fills a field of six bytes; six characters of two
// bytes do not fit, and are an error rather than a cut.
TEST_F(ConvertTest, PaddedWideTextFitsItsFieldOrFails) {
    FHFIELD field = MakeField(1, 6, 0, SQL_C_CHAR, SQL_WCHAR);
    // Six characters give a buffer of 4 * 6 + 1 = 25 bytes, which leaves FetchText room for the 12
    // bytes of the second text.
    field.column_size = 6;
    Record record(6);
    // Three characters of 2, 3 and 1 bytes make exactly the six bytes of the field. The three
    // blanks of padding behind them are what may be dropped; the six two-byte characters below
    // have no blanks to give up.
    const std::string kept = "\xC3\x84\xE2\x82\xAC" "x";
    EXPECT_EQ(ToRecord(field, kept + "   ", record), Hex(kept));
    EXPECT_EQ(ToRecord(field, "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84", record),
              "22001");
}

TEST_F(ConvertTest, NumberBuffersHoldEveryValueOfTheField) {
    // SQLite's catalog reports a DECIMAL(9,2) column as VARCHAR of size 2.
    struct Case {
        std::int32_t type;
        std::uint16_t length;
        std::uint16_t scale;
        std::string_view largest;
    };
    const Case cases[] = {
        {7, 5, 2, "-9999999.99"},              // S9(7)V99 COMP-3
        {12, 9, 2, "-9999999.99"},             // S9(7)V99
        {14, 10, 2, "-9999999.99"},            // S9(7)V99 SIGN TRAILING SEPARATE
        {9, 8, 0, "-9223372036854775808"},     // S9(18) COMP-5
        {21, 8, 0, "18446744073709551615"},    // 9(18) COMP-5
        {7, 9, 0, "-99999999999999999"},       // S9(17) COMP-3
        {10, 9, 0, "999999999999999999"},      // COMP-6
        {6, 8, 0, "-1.7976931348623157E308"},  // COMP-2
        {5, 4, 0, "-1.1754944E-38"},           // COMP-1
    };
    for (const Case& c : cases) {
        FHFIELD field = MakeField(c.type, c.length, c.scale, SQL_C_CHAR, SQL_VARCHAR);
        // Sized by the column alone, the buffer would be 4 * 2 + 1 = 9 bytes, too small for the 11
        // characters of "-9999999.99". The allocation therefore has to take the digits, scale and
        // sign of the field into account too.
        field.column_size = 2;
        FHVALUE slot;
        slot.c_type = SQL_C_CHAR;
        ASSERT_TRUE(AllocateValueBuffer(file, field, slot));
        // The comparison is strict because the buffer must hold the terminating NUL as well as the
        // text.
        EXPECT_GT(slot.buffer_length, static_cast<SQLLEN>(c.largest.size())) << c.type;
    }
}

TEST_F(ConvertTest, AValueTheDriverCutIsAnError) {
    struct Case {
        std::int16_t c_type;
        std::int16_t sql_type;
        SQLLEN beyond;  // the indicator after the buffer_length's bytes
        const char* state;
    };
    const Case cases[] = {
        {SQL_C_CHAR, SQL_VARCHAR, 0, "22001"},  // the NUL took the last byte
        {SQL_C_CHAR, SQL_VARCHAR, 100, "22001"},   {SQL_C_CHAR, SQL_VARCHAR, -1, "00000"},
        {SQL_C_BINARY, SQL_VARBINARY, 1, "22001"}, {SQL_C_BINARY, SQL_VARBINARY, 0, "00000"},
    };
    for (const Case& c : cases) {
        FHFIELD field = MakeField(1, 10, 0, c.c_type, c.sql_type);
        field.column_size = 10;
        field.value.c_type = c.c_type;
        ASSERT_TRUE(AllocateValueBuffer(file, field, field.value));
        // Blanks keep the character rows free of another cause for 22001: trailing blanks may be
        // dropped to fit the ten-byte field. What remains to decide the outcome is the indicator.
        std::fill(field.value.buffer.begin(), field.value.buffer.end(),
                  c.c_type == SQL_C_CHAR ? ' ' : 0);
        // The indicator is the full length of the column value. With a character buffer of 41
        // bytes, 40 characters and the NUL fit, so 40 passes and 41 means a cut. A binary buffer
        // has no NUL, so an indicator equal to its length is still complete.
        field.value.indicator = field.value.buffer_length + c.beyond;
        Record record(10);
        EXPECT_STREQ(SqlState(ColumnToField(file, field, record).status), c.state)
            << c.c_type << " " << c.beyond;
    }
    FHFIELD field = MakeField(1, 10, 0, SQL_C_CHAR, SQL_VARCHAR);
    ks::test::FetchText(file, field, "no total");
    // SQL_NO_TOTAL is negative without meaning NULL: the driver cut the value and cannot tell its
    // full length. It has to fail even though the eight characters in the buffer would fit the
    // field.
    field.value.indicator = SQL_NO_TOTAL;
    Record record(10);
    EXPECT_STREQ(SqlState(ColumnToField(file, field, record).status), "22001");
}

TEST_F(ConvertTest, SavedValuesAreCopies) {
    FHFIELD text = MakeField(1, 8, 0, SQL_C_CHAR, SQL_VARCHAR);
    Fetch(file, text, "Key1");
    FHVALUE saved;
    ASSERT_TRUE(SaveColumnValue(file, text, saved));
    // Fetching again into the same field shows that the saved slot does not follow the column. The
    // pointer comparison below confirms that the two do not share a buffer.
    Fetch(file, text, "Other");
    EXPECT_EQ(Value(saved), "Key1");
    EXPECT_NE(saved.buffer.data(), text.value.buffer.data());

    FHFIELD number = MakeField(9, 4, 0, SQL_C_SLONG, SQL_INTEGER);
    Fetch(file, number, "-17");
    // The slot that held a text is reused on purpose: saving must replace its C type together with
    // the value, or Value would read the number as characters. The later NULL must likewise
    // replace the number.
    ASSERT_TRUE(SaveColumnValue(file, number, saved));
    EXPECT_EQ(Value(saved), "-17");
    Fetch(file, number, "<null>");
    ASSERT_TRUE(SaveColumnValue(file, number, saved));
    EXPECT_EQ(Value(saved), "<null>");
}

TEST_F(ConvertTest, EmptyFieldIsNull) {
    // A field of length 0 gives NULL without a null mapping, without null_test and for a column
    // that is not nullable. No byte of the empty record is read for it.
    EXPECT_EQ(ToValue(MakeField(12, 0, 0, SQL_C_SLONG, SQL_INTEGER), Record{}), "<null>");
}

// Date texts as the database writes them, and nothing else: no blanks
// around or inside, no signs, a fraction only with digits.
TEST(DateTexts, OnlyTheWrittenFormsRead) {
    SQL_TIMESTAMP_STRUCT timestamp{};
    ASSERT_TRUE(ParseTimestamp("2024-02-29 01:02:03.1234567891", timestamp));
    EXPECT_EQ(timestamp.second, 3);
    // The fraction has ten digits in the text and nanoseconds hold nine, so the tenth is dropped.
    EXPECT_EQ(timestamp.fraction, 123456789u);
    // The structure still holds 01:02:03 from the call before. A text with just a date must set
    // the time to zero and not leave the old hour behind.
    ASSERT_TRUE(ParseTimestamp("2024-02-29", timestamp));
    EXPECT_EQ(timestamp.day, 29);
    EXPECT_EQ(timestamp.hour, 0);
    // The refused forms include a time without seconds, a point without digits behind it, a year
    // of five digits and the letter T as separator.
    for (const char* text :
         {" 2024-02-29", "2024-02-29 ", "+2024-02-29", "2024-02-29  01:02:03",
          "2024-02-29 01:02:03.", "2024-02-29 01:02", "20245-02-29", "2024-02-29T01:02:03"}) {
        EXPECT_FALSE(ParseTimestamp(text, timestamp)) << text;
    }
    SQL_DATE_STRUCT date{};
    for (const char* text : {"2024-02-29 01:02:03", "2024-2-9x", " 2024-02-29", "2024- 02-29"}) {
        EXPECT_FALSE(ParseDate(text, date)) << text;
    }
    // Month and day may have one digit. The similar "2024-2-9x" above fails because of the
    // character left over at the end.
    EXPECT_TRUE(ParseDate("2024-2-9", date));
    SQL_TIME_STRUCT time{};
    for (const char* text : {"01:02:03 ", "01:02", "-1:02:03", "01:02:03.5"}) {
        EXPECT_FALSE(ParseTime(text, time)) << text;
    }
}

TEST(ReportConversion, NamesStateAndColumn) {
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    FHFIELD field = MakeField(12, 5, 0, SQL_C_SLONG, SQL_INTEGER);
    field.column = "AMOUNT";
    // A default result counts as success and must post nothing; the record count of 1 below
    // depends on it.
    ReportConversion(queue, {});
    // The result points to the field, and the message takes the column name from there, so the
    // field has to outlive the call.
    ReportConversion(queue, {ConvertStatus::kOutOfRange, &field});
    auto records = ks::test::DrainQueue(queue);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, "22003");
    EXPECT_EQ(records[0].code, DBC_ERROR);
    EXPECT_EQ(records[0].text,
              "[KESTRUM][SQLRECIO]Numeric value out of range for the column AMOUNT");
    DBCDestroyMsgQueueS(queue);
}

}  // namespace
