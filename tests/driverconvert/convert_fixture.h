// Engine values, byte images and a queue for the conversion tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/datatypes/value_types.h"
#include "lib/odbc/odbcapi.h"
#include "tests/support/queue_state_list.h"

namespace ks::test::driverconvert {

using Bytes = std::vector<unsigned char>;

// Copies the object representation as it lies in memory, in host byte order and with any padding,
// so T has to be trivially copyable. The tests use it both to build application buffers and to
// compare structures in one step.
template <typename T>
Bytes ImageOf(const T& datum) {
    Bytes bytes(sizeof datum);
    std::memcpy(bytes.data(), &datum, sizeof datum);
    return bytes;
}

// Adds no terminator, so a case using these bytes has to pass an explicit length.
inline Bytes TextBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// UTF-16 text as the application's bytes.
inline Bytes WideBytes(std::u16string_view text) {
    // One UTF-16 unit takes two bytes, so three units give six; memcpy keeps the host's byte
    // order.
    Bytes bytes(text.size() * 2);
    std::memcpy(bytes.data(), text.data(), bytes.size());
    return bytes;
}

// Text with its NUL, as a character buffer holds it.
inline Bytes Z(std::string_view text) {
    Bytes bytes = TextBytes(text);
    bytes.push_back(0);
    return bytes;
}
// The terminator is one whole UTF-16 unit, hence two zero bytes: WZ(u"a") is four bytes long.
inline Bytes WZ(std::u16string_view text) {
    Bytes bytes = WideBytes(text);
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// The states of the queue's records joined with blanks; the queue is
// emptied.
inline std::string States(DBCHANDLE queue) {
    std::string joined;
    for (const std::string& state : StateList(queue)) {
        // The blank goes in only before the second and later states: two records give "01004
        // 22003", an empty queue gives "".
        joined += (joined.empty() ? "" : " ") + state;
    }
    // Has to come after the records are read; without it the states of one check would show up
    // again in the next.
    DBCFreeMsgsS(queue);
    return joined;
}

// An engine value holding its own characters or bytes.
struct Value {
    // Zero-initialised, so a value whose factory sets nothing, as Null() does, has type 0.
    DBCVALUE value{};
    // Owns the payload of Char and Binary values. The record points here only once get() has run.
    std::string storage;

    static Value Null() { return {}; }
    static Value Integer(std::int32_t i) {
        Value v;
        v.value.type = DBC_VALUE_INTEGER;
        v.value.data.i = i;
        return v;
    }
    static Value Double(double f) {
        Value v;
        v.value.type = DBC_VALUE_DOUBLE;
        v.value.data.f = f;
        return v;
    }
    // The number is unscaled divided by ten to the power of scale: Decimal(-999999999999999999, 2)
    // is -9999999999999999.99.
    static Value Decimal(std::int64_t unscaled, std::int32_t scale) {
        Value v;
        v.value.type = DBC_VALUE_DECIMAL;
        v.value.data.decimal.unscaled = unscaled;
        v.value.data.decimal.scale = scale;
        return v;
    }
    // Sets only the type and the storage; the pointer and length in the record stay zero until
    // get() fills them.
    static Value Char(std::string_view text) {
        Value v;
        v.storage = text;
        v.value.type = DBC_VALUE_CHAR;
        return v;
    }
    static Value Binary(const Bytes& bytes) {
        Value v;
        v.storage.assign(bytes.begin(), bytes.end());
        v.value.type = DBC_VALUE_BINARY;
        return v;
    }
    static Value Date(std::int16_t y, std::uint16_t m, std::uint16_t d) {
        Value v;
        v.value.type = DBC_VALUE_DATE;
        v.value.data.d = {y, m, d};
        return v;
    }
    static Value Time(std::uint16_t h, std::uint16_t m, std::uint16_t s) {
        Value v;
        v.value.type = DBC_VALUE_TIME;
        v.value.data.t = {h, m, s};
        return v;
    }
    static Value Timestamp(const DBCTIMESTAMP& ts) {
        Value v;
        v.value.type = DBC_VALUE_TIMESTAMP;
        v.value.data.ts = ts;
        return v;
    }
    static Value Boolean(DBCBOOL b) {
        Value v;
        v.value.type = DBC_VALUE_BOOLEAN;
        v.value.data.b = b;
        return v;
    }
    static Value Interval(const DBCINTERVAL& interval) {
        Value v;
        v.value.type = DBC_VALUE_INTERVAL;
        v.value.data.interval = interval;
        return v;
    }

    // The record, pointing at this value's own storage.
    const DBCVALUE* get() {
        // Set afresh on every call, because copying a Value copies the record's pointer, which
        // would still lead to the storage of the object copied from. The result holds only while
        // this Value lives and its storage is unchanged.
        if (value.type == DBC_VALUE_CHAR) {
            value.data.string.data = storage.data();
            value.data.string.length = static_cast<DBCLEN>(storage.size());
        } else if (value.type == DBC_VALUE_BINARY) {
            value.data.binary.data = reinterpret_cast<KSBYTE_T*>(storage.data());
            value.data.binary.length = static_cast<DBCLEN>(storage.size());
        }
        return &value;
    }
};

// GoogleTest builds a new fixture object for each test, so tests share no queue and no leftover
// records.
class ConvertTest : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running without a queue.
    void SetUp() override { ASSERT_NE(queue_, nullptr); }
    void TearDown() override { DBCDestroyMsgQueueS(queue_); }

    DBCHANDLE queue_ = DBCCreateMsgQueueS(nullptr);
};

}  // namespace ks::test::driverconvert
