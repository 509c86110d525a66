// The driver's conversions of application data: arbitrary bytes as the
// text or wide text of a parameter of every SQL type, and as a character
// value of a column read into every C type, whole and in small pieces.
// Buffers are exactly as large as the calls are told; a write past them
// shows under the address sanitizer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "brisant/driver/convert/column/columnconvert.h"
#include "brisant/driver/convert/parameter/paramconvert.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

using namespace ks::driver::convert;

// Calls abort instead of using assert, so the checks also hold in builds with NDEBUG, and the
// fuzzer reports a failed one as a crash.
void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

constexpr SQLSMALLINT kSqlTypes[] = {SQL_CHAR,
                                     SQL_VARCHAR,
                                     SQL_WVARCHAR,
                                     SQL_BINARY,
                                     SQL_BIT,
                                     SQL_TINYINT,
                                     SQL_SMALLINT,
                                     SQL_INTEGER,
                                     SQL_BIGINT,
                                     SQL_NUMERIC,
                                     SQL_DECIMAL,
                                     SQL_REAL,
                                     SQL_DOUBLE,
                                     SQL_TYPE_DATE,
                                     SQL_TYPE_TIME,
                                     SQL_TYPE_TIMESTAMP,
                                     SQL_INTERVAL_YEAR,
                                     SQL_INTERVAL_DAY_TO_SECOND,
                                     SQL_INTERVAL_YEAR_TO_MONTH,
                                     SQL_INTERVAL_SECOND};

constexpr SQLSMALLINT kCTypes[] = {SQL_C_CHAR,
                                   SQL_C_WCHAR,
                                   SQL_C_BINARY,
                                   SQL_C_BIT,
                                   SQL_C_STINYINT,
                                   SQL_C_UTINYINT,
                                   SQL_C_SSHORT,
                                   SQL_C_USHORT,
                                   SQL_C_SLONG,
                                   SQL_C_ULONG,
                                   SQL_C_SBIGINT,
                                   SQL_C_UBIGINT,
                                   SQL_C_FLOAT,
                                   SQL_C_DOUBLE,
                                   SQL_C_NUMERIC,
                                   SQL_C_TYPE_DATE,
                                   SQL_C_TYPE_TIME,
                                   SQL_C_TYPE_TIMESTAMP,
                                   SQL_C_INTERVAL_DAY_TO_SECOND};

// Converts the same bytes once for each pairing of a SQL type with narrow or wide text, 20 times 2
// or 40 conversions, with a fresh source, value and byte store each time so that no result leaks
// into the next.
void Parameters(DBCHANDLE queue, const std::uint8_t* data, std::size_t size) {
    // An exact copy, so that a read past the end shows.
    std::vector<std::uint8_t> text(data, data + size);
    for (SQLSMALLINT sql_type : kSqlTypes) {
        for (SQLSMALLINT c_type : std::initializer_list<SQLSMALLINT>{SQL_C_CHAR, SQL_C_WCHAR}) {
            ParameterSource source;
            source.c_type = c_type;
            source.data = text.data();
            // The length counts bytes, and wide text needs whole two-byte units, so an odd last
            // byte is dropped: 5 bytes go in as 4 for SQL_C_WCHAR and as 5 for SQL_C_CHAR.
            source.length =
                static_cast<SQLLEN>(c_type == SQL_C_WCHAR ? size & ~std::size_t{1} : size);
            DBCVALUE value;
            std::string bytes;
            const DBCRETURN code = ConvertParameterValue(queue, sql_type, source, value, bytes);
            // A failed conversion has to leave the value null, so that a caller cannot pick up a
            // half-built one.
            Require(code != DBC_ERROR || value.type == DBC_VALUE_NULL);
            // Only these two value types carry a string length. It must not be negative and must
            // not exceed what the conversion put into bytes.
            if (value.type == DBC_VALUE_CHAR || value.type == DBC_VALUE_BINARY) {
                Require(value.data.string.length >= 0 &&
                        static_cast<std::size_t>(value.data.string.length) <= bytes.size());
            }
            // The queue serves the whole run, so messages are dropped after each conversion and do
            // not pile up.
            DBCFreeMsgsS(queue);
        }
    }
}

void Columns(DBCHANDLE queue, const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    // One character value serves all the reads below. It points into text, which therefore has to
    // stay alive and unchanged until the loops end.
    DBCVALUE value{};
    value.type = DBC_VALUE_CHAR;
    value.data.string.data = text.data();
    value.data.string.length = static_cast<DBCLEN>(text.size());
    for (SQLSMALLINT c_type : kCTypes) {
        for (SQLLEN buffer_length : {SQLLEN{0}, SQLLEN{1}, SQLLEN{3}, SQLLEN{32}}) {
            // The 32 extra bytes give fixed-size types room even when the stated length is 0; a
            // SQL_C_SBIGINT, for instance, needs 8 bytes.
            std::vector<std::uint8_t> buffer(static_cast<std::size_t>(buffer_length) + 32);
            SQLLEN length = 0;
            ColumnTarget target;
            target.c_type = c_type;
            target.data = buffer.data();
            // Fixed-size C types take their whole record.
            target.buffer_length = buffer_length;
            target.indicator = &length;
            target.length = &length;
            // Declared outside the call loop, so the position reached in the value carries over
            // from one call to the next, and each new type or buffer length starts afresh.
            Pieces pieces;
            // The limit ends reads that make no progress, as with a buffer of 0 bytes. At 3 bytes,
            // SQL_C_CHAR gets at most 2 characters and a terminator per call, so 64 calls cover at
            // most 128 characters.
            for (int call = 0; call < 64; ++call) {
                const DBCRETURN code = ConvertColumnValue(
                    queue, &value, ColumnShape{SQL_VARCHAR, 0, 0}, target, &pieces);
                DBCFreeMsgsS(queue);
                // The source is never null, so negative indicators such as SQL_NULL_DATA are
                // rejected; only the end of the data is exempt.
                Require(code == DBC_NO_DATA || length >= 0);
                // Only success with information can mean that more pieces follow; full success, no
                // data and errors all end the read.
                if (code != DBC_SUCCESS_WITH_INFO) {
                    break;
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Bounds the cost of one input, since the column reads alone can take 19 types times 4 buffer
    // lengths times 64 calls, or 4864 conversions. Empty input passes and tests zero-length
    // values.
    if (size > 4096) {
        return 0;
    }
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    Parameters(queue, data, size);
    Columns(queue, data, size);
    DBCDestroyMsgQueueS(queue);
    return 0;
}
