/*
 * Supplies the shared list of edge values and the readable form of a value that the tests compare
 * and print. Describe prints the stored fields as they are, without normalizing or checking them,
 * so a wrong field shows up in a failure message. Its output is also the expected text in the
 * interval tests, so changing the format of a kind can break cases there.
 */
#include "tests/values/value_builders.h"

#include <climits>
#include <limits>
#include <sstream>

namespace ks::test {

std::vector<DBCVALUE> EdgeValues() {
    constexpr double kMax = std::numeric_limits<double>::max();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // Several entries are close or equal across types on purpose of comparison: 1, 1.0 and 100
    // with scale 2 are the same number, while 2147483647.5 lies just above the largest integer.
    // The texts and bytes point at string literals, so they stay valid after the return.
    return {
        Null(),
        NoData(),
        Int(0),
        Int(1),
        Int(-1),
        Int(INT_MIN),
        Int(INT_MAX),
        Dbl(0.0),
        Dbl(-0.0),
        Dbl(1.0),
        Dbl(0.5),
        Dbl(2147483647.0),
        Dbl(2147483647.5),
        Dbl(-2147483648.0),
        Dbl(-2147483648.5),
        Dbl(kMax),
        Dbl(-kMax),
        Dbl(std::numeric_limits<double>::denorm_min()),
        Dbl(kInfinity),
        Dbl(-kInfinity),
        Dbl(std::numeric_limits<double>::quiet_NaN()),
        Dec(0, 0),
        Dec(100, 2),
        Dec(150, 2),
        Dec(-5, 1),
        Dec(1, 18),
        Dec(std::numeric_limits<std::int64_t>::max(), 0),
        Dec(std::numeric_limits<std::int64_t>::min(), 18),
        Chars(""),
        Chars("   "),
        Chars("A"),
        Chars("A  "),
        Chars("a"),
        Chars("B"),
        Chars("AB"),
        Chars("\xC4"),
        Chars("A\0B", 3),
        Chars("A\0C", 3),
        Chars(nullptr, 0),
        Bytes("A"),
        Bytes("AB"),
        Date(2024, 2, 29),
        Date(1, 1, 1),
        Time(23, 59, 59),
        Stamp(2024, 2, 29, 0, 0, 0),
        Stamp(9999, 12, 31, 23, 59, 59, 999999999),
    };
}

std::string Describe(const DBCVALUE& v) {
    std::ostringstream out;
    switch (v.type) {
        case DBC_VALUE_NULL:
            return "NULL";
        case DBC_VALUE_NO_DATA:
            return "100";
        case DBC_VALUE_INTEGER:
            out << "int " << v.data.i;
            break;
        case DBC_VALUE_DOUBLE:
            // The stream's default of six significant digits applies, so 2147483647.0 and
            // 2147483647.5 both print as 2.14748e+09.
            out << "double " << v.data.f;
            break;
        case DBC_VALUE_DECIMAL:
            // The scale stays visible: 100 with scale 2 prints as 100e-2, not as 1.
            out << "decimal " << v.data.decimal.unscaled << "e-" << v.data.decimal.scale;
            break;
        case DBC_VALUE_BOOLEAN:
            out << "bool " << v.data.b;
            break;
        case DBC_VALUE_DATE:
            out << "date " << v.data.d.year << "-" << v.data.d.month << "-" << v.data.d.day;
            break;
        case DBC_VALUE_TIME:
            out << "time " << v.data.t.hour << ":" << v.data.t.minute << ":" << v.data.t.second;
            break;
        case DBC_VALUE_TIMESTAMP:
            out << "timestamp " << v.data.ts.year << "-" << v.data.ts.month << "-" << v.data.ts.day
                << " " << v.data.ts.hour << ":" << v.data.ts.minute << ":" << v.data.ts.second
                << "." << v.data.ts.fraction;
            break;
        case DBC_VALUE_CHAR: {
            DBCLEN length = v.data.string.length;
            // A null pointer is replaced by an empty text, because a std::string must not be built
            // from null.
            const char* text = v.data.string.data != nullptr ? v.data.string.data : "";
            out << "char '"
                << (length == DBC_NTS ? std::string(text)
                                      : std::string(text, length > 0 ? length : 0))
                << "'";
            break;
        }
        case DBC_VALUE_BINARY: {
            out << "binary ";
            static const char kHex[] = "0123456789ABCDEF";
            for (DBCLEN i = 0; i < v.data.binary.length; ++i) {
                // High half first, then low half: 0x41 gives "41".
                out << kHex[v.data.binary.data[i] >> 4] << kHex[v.data.binary.data[i] & 15];
            }
            break;
        }
        case DBC_VALUE_INTERVAL: {
            const DBCINTERVAL& iv = v.data.interval;
            out << "interval " << iv.start << "," << iv.end << ": " << iv.year << " " << iv.month
                << " " << iv.day << " " << iv.hour << " " << iv.minute << " " << iv.second << " "
                << iv.fraction;
            break;
        }
        default:
            out << "type " << v.type;
            break;
    }
    return out.str();
}

}  // namespace ks::test
