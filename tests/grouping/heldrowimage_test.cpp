// The packed images of the rows a UNION keeps in memory: every value type
// at its edges comes back as it went in, in exactly the bytes counted.
#include "lib/sql/execution/grouping/heldrowimage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace ks::test {
namespace {

using sql::execution::PackedRowSize;
using sql::execution::PackRow;
using sql::execution::UnpackRow;

// Builds rows of DBCVALUE cells, packs each row into a byte image and unpacks it into cells filled
// with junk, then compares the two column by column. PackedRowSize has to run first, since its
// count sizes the image PackRow writes into, and UnpackRow reads that image back. Cells are
// numbered from 0 up to and including the column count passed in, so a row holds one cell more
// than that count. The small factories start from a zeroed cell and set just the type and its
// data.
DBCVALUE Of(int type) {
    DBCVALUE value{};
    value.type = type;
    return value;
}

DBCVALUE Integer(std::int32_t i) {
    DBCVALUE value = Of(DBC_VALUE_INTEGER);
    value.data.i = i;
    return value;
}

DBCVALUE Double(double f) {
    DBCVALUE value = Of(DBC_VALUE_DOUBLE);
    value.data.f = f;
    return value;
}

DBCVALUE Decimal(std::int64_t unscaled, std::int32_t scale) {
    DBCVALUE value = Of(DBC_VALUE_DECIMAL);
    value.data.decimal.unscaled = unscaled;
    value.data.decimal.scale = scale;
    return value;
}

// The cell borrows the bytes without copying them, so they must outlive it. The length is a byte
// count, or DBC_NTS for text that runs to its NUL.
DBCVALUE Text(const char* data, DBCLEN length) {
    DBCVALUE value = Of(DBC_VALUE_CHAR);
    value.data.string = {length, const_cast<char*>(data)};
    return value;
}

DBCVALUE Bytes(const KSBYTE_T* data, DBCLEN length) {
    DBCVALUE value = Of(DBC_VALUE_BINARY);
    value.data.binary = {length, const_cast<KSBYTE_T*>(data)};
    return value;
}

// The bytes a character or binary value holds, as a string.
std::string Held(const DBCVALUE& value) {
    const bool text = value.type == DBC_VALUE_CHAR;
    const DBCLEN length = text ? value.data.string.length : value.data.binary.length;
    const void* data = text ? static_cast<const void*>(value.data.string.data)
                            : static_cast<const void*>(value.data.binary.data);
    // Tested before any string is built, because std::string may not be constructed from a null
    // pointer.
    if (data == nullptr) {
        return "<null>";
    }
    // A counted length keeps NULs inside the value, while DBC_NTS stops at the first one.
    return length == DBC_NTS
               ? std::string(static_cast<const char*>(data))
               : std::string(static_cast<const char*>(data), static_cast<std::size_t>(length));
}

// The ASSERT checks leave only this function, so after a mismatch in one column the caller still
// compares the columns that follow.
void ExpectSame(const DBCVALUE& in, const DBCVALUE& out, int column) {
    SCOPED_TRACE("column " + std::to_string(column));
    // Must hold before the switch, which picks the member to read in both cells by the type of the
    // input alone.
    ASSERT_EQ(out.type, in.type);
    // An unpacked cell carries no buffer, even where the packed one had its own.
    EXPECT_EQ(out.buffer, nullptr);
    switch (in.type) {
        case DBC_VALUE_NULL:
            break;
        case DBC_VALUE_INTEGER:
            EXPECT_EQ(out.data.i, in.data.i);
            break;
        case DBC_VALUE_DOUBLE:
            // Bit for bit: negative zero and NaN payloads stay.
            EXPECT_EQ(std::memcmp(&out.data.f, &in.data.f, sizeof in.data.f), 0);
            break;
        case DBC_VALUE_DATE:
            EXPECT_EQ(std::memcmp(&out.data.d, &in.data.d, sizeof in.data.d), 0);
            break;
        case DBC_VALUE_TIME:
            EXPECT_EQ(std::memcmp(&out.data.t, &in.data.t, sizeof in.data.t), 0);
            break;
        case DBC_VALUE_TIMESTAMP:
            EXPECT_EQ(std::memcmp(&out.data.ts, &in.data.ts, sizeof in.data.ts), 0);
            break;
        case DBC_VALUE_BOOLEAN:
            EXPECT_EQ(out.data.b, in.data.b);
            break;
        case DBC_VALUE_INTERVAL:
            EXPECT_EQ(std::memcmp(&out.data.interval, &in.data.interval, sizeof in.data.interval),
                      0);
            break;
        case DBC_VALUE_DECIMAL:
            EXPECT_EQ(out.data.decimal.unscaled, in.data.decimal.unscaled);
            EXPECT_EQ(out.data.decimal.scale, in.data.decimal.scale);
            break;
        default:
            // Character and binary values: the same bytes, a null pointer
            // as no bytes, and a NUL after them.
            const std::string want = Held(in) == "<null>" ? "" : Held(in);
            EXPECT_EQ(Held(out), want);
            const char* data = out.type == DBC_VALUE_CHAR
                                   ? out.data.string.data
                                   : reinterpret_cast<const char*>(out.data.binary.data);
            // A null input pointer has to come back as a real pointer to an empty value. Stopping
            // here also keeps the next check from reading through null.
            ASSERT_NE(data, nullptr);
            // For "cut here" with length 3, want is "cut" and data[3] must be NUL, where the
            // source had a blank.
            EXPECT_EQ(data[want.size()], '\0');
            break;
    }
}

TEST(HeldRowImage, EveryValueTypeAtItsEdgesComesBackInTheBytesCounted) {
    // Four bytes that survive only if the length is obeyed: stopping at the NUL would leave "a",
    // and trimming would lose the final blank.
    static const char kNulInside[] = {'a', '\0', 'b', ' '};
    static const KSBYTE_T kBinary[] = {0x00, 0xFF, 0x80, 0x00};
    DBCVALUE date = Of(DBC_VALUE_DATE);
    date.data.d = {-4712, 12, 31};
    DBCVALUE time = Of(DBC_VALUE_TIME);
    time.data.t = {23, 59, 59};
    DBCVALUE stamp = Of(DBC_VALUE_TIMESTAMP);
    stamp.data.ts = {9999, 12, 31, 23, 59, 59, 999999999};
    DBCVALUE truth = Of(DBC_VALUE_BOOLEAN);
    truth.data.b = DBC_BOOL_TRUE;
    DBCVALUE interval = Of(DBC_VALUE_INTERVAL);
    interval.data.interval = {
        DBC_INTERVAL_DAY, DBC_INTERVAL_SECOND, 0, 0, -999999999, -23, -59, -59, -999999};
    // Text and buffer differ on purpose: "kept" must come back, while the pointer to "own" must
    // not.
    DBCVALUE with_buffer = Text("kept", DBC_NTS);
    char own[8] = "own";
    with_buffer.buffer = own;
    with_buffer.maxlength = sizeof own;
    const std::vector<DBCVALUE> row = {
        Of(DBC_VALUE_NULL),
        Integer(std::numeric_limits<std::int32_t>::min()),
        Integer(std::numeric_limits<std::int32_t>::max()),
        Double(-0.0),
        Double(std::numeric_limits<double>::denorm_min()),
        Double(std::numeric_limits<double>::max()),
        Double(std::nan("7")),
        Decimal(std::numeric_limits<std::int64_t>::min(), 18),
        Decimal(std::numeric_limits<std::int64_t>::max(), 0),
        date,
        time,
        stamp,
        truth,
        interval,
        Text("", 0),
        Text(nullptr, 0),
        Text("NTS text", DBC_NTS),
        Text(kNulInside, sizeof kNulInside),
        Text("cut here", 3),
        with_buffer,
        Bytes(kBinary, sizeof kBinary),
        Bytes(nullptr, 0),
        Of(DBC_VALUE_NULL),
    };
    // The highest index, not the number of cells: the 23 cells above give 22.
    const int columns = static_cast<int>(row.size()) - 1;
    std::size_t bytes = 0;
    // Fatal on failure, because the image is allocated from this count.
    ASSERT_TRUE(PackedRowSize(row.data(), columns, bytes));
    // The image ends where it was counted to: the guard after it stays.
    constexpr KSBYTE_T kGuard = 0xA5;
    std::vector<KSBYTE_T> image(bytes + 16, kGuard);
    PackRow(row.data(), columns, image.data());
    for (std::size_t i = bytes; i < image.size(); ++i) {
        ASSERT_EQ(image[i], kGuard) << "written past the counted " << bytes << " bytes";
    }
    std::vector<DBCVALUE> out(row.size());
    for (DBCVALUE& value : out) {
        // Junk instead of the zeros the vector starts with, so that a field UnpackRow forgets to
        // set, such as the buffer pointer, shows up as a difference.
        std::memset(static_cast<void*>(&value), 0x5A, sizeof value);
    }
    UnpackRow(image.data(), out.data(), columns);
    for (int i = 0; i <= columns; ++i) {
        ExpectSame(row[static_cast<std::size_t>(i)], out[static_cast<std::size_t>(i)], i);
    }
    // An integer row is its two type bytes and the integer.
    const std::vector<DBCVALUE> small = {Of(DBC_VALUE_NULL), Integer(7)};
    ASSERT_TRUE(PackedRowSize(small.data(), 1, bytes));
    // Two cells, columns 0 and 1: one type byte each, nothing more for the null, and four for the
    // integer, 6 bytes in all.
    EXPECT_EQ(bytes, 2 + sizeof(std::int32_t));
}

// The unpackable cell comes last, behind two that pack on their own, so the refusal must come from
// looking at the whole row up to column 2. Only the result is checked, not what the byte count
// holds afterwards.
TEST(HeldRowImage, AValueThatRefersBeyondItselfIsNotPacked) {
    DBCVALUE handle = Of(DBC_VALUE_NULL);
    handle.type = 99;
    const std::vector<DBCVALUE> row = {Of(DBC_VALUE_NULL), Integer(1), handle};
    std::size_t bytes = 0;
    EXPECT_FALSE(PackedRowSize(row.data(), 2, bytes));
}

}  // namespace
}  // namespace ks::test
